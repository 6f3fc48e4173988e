#pragma once

// The syntax tree of one expression text and the recursive-descent parser that builds it (the
// grammar is written in ExpressionEvaluator.h).

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qor
{
namespace expr_detail
{
struct Node;
using NodePtr = std::unique_ptr<Node>;

struct Node
{
    enum class Kind
    {
        number,  // value, units
        name,    // name: a named expression or a variable
        locator, // name at locator
        call,    // name with arguments
        negate,  // operands[0]
        sum,     // operands with signs (true: subtracted)
        product, // operands with signs (true: divided by)
        power    // operands[0] ^ operands[1]
    };

    Kind kind = Kind::number;
    double value = 0.0;
    std::string units;
    std::string name;
    std::string locator;
    std::vector<NodePtr> operands;
    std::vector<bool> inverted;
};

// A text that does not follow the grammar, or nests too deeply; the detail completes the
// evaluator's message "... cannot be evaluated: %detail.".
class SyntaxError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Parses the whole text; nesting is bounded by p_maxDepth levels.
NodePtr parseExpression(const std::string& p_text, int p_maxDepth);

bool isBuiltinFunction(const std::string& p_name);
} // namespace expr_detail
} // namespace qor
