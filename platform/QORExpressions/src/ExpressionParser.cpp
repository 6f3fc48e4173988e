/*
 * Turns expression text into a tree of Node objects by recursive descent, without computing
 * anything or looking up names. Control runs from parseSum through parseProduct, parseUnary and
 * parsePower to parsePrimary, so operators handled later in that path bind tighter; parentheses
 * and call arguments start again at parseSum. All functions share the position m_pos and the
 * nesting count m_depth. Any error throws SyntaxError with a position and ends the parse.
 */
#include "ExpressionParser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <set>
#include <system_error>

namespace qor
{
namespace expr_detail
{
namespace
{
bool isSpace(char p_char)
{
    return p_char == ' ' || p_char == '\t' || p_char == '\n' || p_char == '\r' || p_char == '\v' ||
           p_char == '\f';
}

// The cast is required: the character functions of the C library have undefined behaviour for
// negative values, which a plain char may hold.
bool isDigit(char p_char)
{
    return std::isdigit(static_cast<unsigned char>(p_char)) != 0;
}

bool startsName(char p_char)
{
    return std::isalpha(static_cast<unsigned char>(p_char)) != 0 || p_char == '_';
}

bool continuesName(char p_char)
{
    return std::isalnum(static_cast<unsigned char>(p_char)) != 0 || p_char == '_';
}

// One pass over the text; every parse function leaves m_pos on the next token.
class Parser
{
public:
    Parser(const std::string& p_text, int p_maxDepth) : m_text(p_text), m_maxDepth(p_maxDepth) {}

    NodePtr parseAll()
    {
        NodePtr root = parseSum();
        skipSpace();
        // Text left after a complete sum is an error; for "1 2" the message names '2' at position
        // 3.
        if (m_pos < m_text.size())
            fail("unexpected '" + std::string(1, m_text[m_pos]) + "'");
        return root;
    }

private:
    // Counts one nesting level for as long as it lives.
    class Level
    {
    public:
        explicit Level(Parser& p_parser) : m_parser(p_parser)
        {
            // Bounds the recursion, and with it the stack used, for input such as a long run of
            // opening parentheses.
            if (++m_parser.m_depth > m_parser.m_maxDepth)
                m_parser.fail("nested deeper than " + std::to_string(m_parser.m_maxDepth) +
                              " levels");
        }
        ~Level() { --m_parser.m_depth; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;

    private:
        Parser& m_parser;
    };

    [[noreturn]] void fail(const std::string& p_what) const
    {
        // Positions are counted from 1 and in chars. m_pos is whatever the caller left, so a bad
        // number is reported at its first character.
        throw SyntaxError(p_what + " at position " + std::to_string(m_pos + 1));
    }

    void skipSpace()
    {
        while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
            ++m_pos;
    }

    // Skips spaces even when it returns false, so callers may test for one character after
    // another.
    bool accept(char p_char)
    {
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == p_char) {
            ++m_pos;
            return true;
        }
        return false;
    }

    void expect(char p_char)
    {
        if (!accept(p_char))
            fail(m_pos < m_text.size() ? "expected '" + std::string(1, p_char) + "' instead of '" +
                                             std::string(1, m_text[m_pos]) + "'"
                                       : "expected '" + std::string(1, p_char) + "'");
    }

    // A flat list of operands joined by one precedence level's two operators.
    template <class Next>
    NodePtr parseChain(Node::Kind p_kind, char p_plain, char p_inverted, Next p_next)
    {
        NodePtr first = (this->*p_next)();
        skipSpace();
        // A single operand is returned as it is, so sum and product nodes have at least two
        // operands.
        if (m_pos >= m_text.size() || (m_text[m_pos] != p_plain && m_text[m_pos] != p_inverted))
            return first;
        auto chain = std::make_unique<Node>();
        chain->kind = p_kind;
        chain->operands.push_back(std::move(first));
        // Keeps inverted the same length as operands, because the evaluator uses one index for
        // both. For "a - b + c" it holds false, true, false.
        chain->inverted.push_back(false);
        while (m_pos < m_text.size() && (m_text[m_pos] == p_plain || m_text[m_pos] == p_inverted)) {
            const bool inverted = m_text[m_pos++] == p_inverted;
            // The loop keeps a long sum flat: a thousand terms are one node and add no nesting.
            chain->operands.push_back((this->*p_next)());
            chain->inverted.push_back(inverted);
            skipSpace();
        }
        return chain;
    }

    NodePtr parseSum() { return parseChain(Node::Kind::sum, '+', '-', &Parser::parseProduct); }
    NodePtr parseProduct()
    {
        return parseChain(Node::Kind::product, '*', '/', &Parser::parseUnary);
    }

    NodePtr parseUnary()
    {
        // Each recursive path, be it a sign, an exponent, a parenthesis or an argument, comes
        // through here, so counting in this one place is enough.
        Level level(*this);
        if (accept('-')) {
            auto node = std::make_unique<Node>();
            node->kind = Node::Kind::negate;
            // The sign is applied to a whole power, so -2^2 is -(2^2), or -4.
            node->operands.push_back(parseUnary());
            return node;
        }
        if (accept('+'))
            return parseUnary();
        return parsePower();
    }

    NodePtr parsePower()
    {
        NodePtr base = parsePrimary();
        if (!accept('^'))
            return base;
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::power;
        node->operands.push_back(std::move(base));
        // Parsing the exponent as a unary allows 2^-1 and groups to the right: 2^3^2 is 2^(3^2),
        // or 512.
        node->operands.push_back(parseUnary());
        return node;
    }

    NodePtr parsePrimary()
    {
        skipSpace();
        if (m_pos >= m_text.size())
            fail("unexpected end");
        const char next = m_text[m_pos];
        if (next == '(') {
            ++m_pos;
            NodePtr inner = parseSum();
            expect(')');
            return inner;
        }
        if (isDigit(next) || next == '.')
            return parseNumber();
        if (startsName(next) || next == '\'')
            return parseNamed();
        fail("unexpected '" + std::string(1, next) + "'");
    }

    std::size_t skipDigits(std::size_t p_pos) const
    {
        while (p_pos < m_text.size() && isDigit(m_text[p_pos]))
            ++p_pos;
        return p_pos;
    }

    // Finds the end without moving m_pos. Digits are needed on at least one side of the point:
    // "5." and ".5" are numbers, "." alone is not.
    std::size_t scanNumberEnd() const
    {
        std::size_t end = skipDigits(m_pos);
        bool digits = end > m_pos;
        if (end < m_text.size() && m_text[end] == '.') {
            const std::size_t fraction = skipDigits(end + 1);
            digits = digits || fraction > end + 1;
            end = fraction;
        }
        if (!digits)
            fail("a number without digits");
        if (end < m_text.size() && (m_text[end] == 'e' || m_text[end] == 'E')) {
            std::size_t exponent = end + 1;
            if (exponent < m_text.size() && (m_text[exponent] == '+' || m_text[exponent] == '-'))
                ++exponent;
            const std::size_t exponentEnd = skipDigits(exponent);
            // An e without digits after it is not part of the number: "2e" ends after the 2, and
            // parsing then stops at the e.
            if (exponentEnd > exponent)
                end = exponentEnd;
        }
        return end;
    }

    NodePtr parseNumber()
    {
        const std::size_t end = scanNumberEnd();
        auto node = std::make_unique<Node>();
        const std::from_chars_result read =
            std::from_chars(m_text.data() + m_pos, m_text.data() + end, node->value);
        if (read.ec == std::errc::result_out_of_range)
            node->value = HUGE_VAL; // beyond every double: undefined when evaluated
        else if (read.ec != std::errc() || read.ptr != m_text.data() + end)
            fail("a malformed number");
        m_pos = end;
        // Units belong to a number only, and spaces may come before the bracket. All up to the
        // first ']' is taken as it stands, so 3 [ mm ] has units "mm"; whether they exist is not
        // checked here.
        if (accept('[')) {
            const std::size_t close = m_text.find(']', m_pos);
            if (close == std::string::npos)
                fail("units without ']'");
            node->units = trimmed(m_text.substr(m_pos, close - m_pos));
            m_pos = close + 1;
        }
        return node;
    }

    static std::string trimmed(const std::string& p_text)
    {
        std::size_t begin = 0;
        std::size_t end = p_text.size();
        while (begin < end && isSpace(p_text[begin]))
            ++begin;
        while (end > begin && isSpace(p_text[end - 1]))
            --end;
        return p_text.substr(begin, end - begin);
    }

    std::string parseName()
    {
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == '\'') {
            const std::size_t close = m_text.find('\'', m_pos + 1);
            if (close == std::string::npos)
                fail("a quoted name without its closing quote");
            // Quotes allow spaces and operators in a name. The quotes and outer spaces are
            // dropped, so 'x' and x are the same name; a quote cannot be part of one.
            std::string name = trimmed(m_text.substr(m_pos + 1, close - m_pos - 1));
            if (name.empty())
                fail("an empty quoted name");
            m_pos = close + 1;
            return name;
        }
        if (m_pos >= m_text.size() || !startsName(m_text[m_pos]))
            fail("a name expected");
        const std::size_t begin = m_pos;
        while (m_pos < m_text.size() && continuesName(m_text[m_pos]))
            ++m_pos;
        return m_text.substr(begin, m_pos - begin);
    }

    NodePtr parseNamed()
    {
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::name;
        node->name = parseName();
        // What follows the name decides the kind: '@' and a second name make a locator, '(' a
        // call, and anything else leaves a plain name. A built-in such as sqrt is therefore an
        // ordinary name when no parenthesis follows.
        if (accept('@')) {
            node->kind = Node::Kind::locator;
            node->locator = parseName();
        } else if (accept('(')) {
            node->kind = Node::Kind::call;
            // Handles the empty list f() first, since parseSum would fail on the closing
            // parenthesis.
            if (!accept(')')) {
                do {
                    node->operands.push_back(parseSum());
                } while (accept(','));
                expect(')');
            }
        }
        return node;
    }

    // A reference, so the text must outlive the parser.
    const std::string& m_text;
    const int m_maxDepth;
    std::size_t m_pos = 0;
    int m_depth = 0;
};
} // namespace

NodePtr parseExpression(const std::string& p_text, int p_maxDepth)
{
    return Parser(p_text, p_maxDepth).parseAll();
}

// Matches case, so "Sqrt" is a user function. A name added here also needs a branch in the
// evaluator's callBuiltin.
bool isBuiltinFunction(const std::string& p_name)
{
    static const std::set<std::string> s_builtins = {"sqrt", "abs", "min",  "max",  "sin",
                                                     "cos",  "tan", "asin", "acos", "atan",
                                                     "exp",  "log", "log10"};
    return s_builtins.count(p_name) != 0;
}
} // namespace expr_detail
} // namespace qor
