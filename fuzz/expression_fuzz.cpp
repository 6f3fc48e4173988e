// Fuzzes the expression language: every input is evaluated, measured and analysed with a few
// named expressions installed (one of them cyclic). Each call must end with a value or an
// expressions:: error; any other exception, a crash or a stack overflow is a finding.

#include "QORExpressions/ExpressionEvaluator.h"

#include "QORException/Errors.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace qor;

class FuzzProvider : public ExpressionProvider
{
public:
    bool findExpression(const std::string& p_name, std::string& p_text) const override
    {
        auto found = m_expressions.find(p_name);
        if (found == m_expressions.end())
            return false;
        p_text = found->second;
        return true;
    }

private:
    std::map<std::string, std::string> m_expressions = {
        {"a", "2 [m] * b"}, {"b", "3 [s] + 1 [min]"}, {"c", "d + 1"}, {"d", "c * 2"}};
};

template <class Call> void expectOnlyExpressionErrors(Call p_call)
{
    try {
        p_call();
    } catch (const expressions::error&) {
    } catch (...) {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p_data, std::size_t p_size)
{
    static const FuzzProvider s_provider;
    ExpressionEvaluator::setExpressionProvider(&s_provider);
    const std::string text(reinterpret_cast<const char*>(p_data), p_size);
    const std::vector<std::string> items = {text};
    expectOnlyExpressionErrors([&] { ExpressionEvaluator::evalSingleValue(text, "fuzz"); });
    expectOnlyExpressionErrors([&] { ExpressionEvaluator::getDimensions(text, "m"); });
    expectOnlyExpressionErrors([&] { ExpressionEvaluator::getVariablesUsed(items, true, "fuzz"); });
    expectOnlyExpressionErrors([&] { ExpressionEvaluator::getFixedLocatorsUsed(items, "fuzz"); });
    expectOnlyExpressionErrors([&] { ExpressionEvaluator::getUserFunctionsUsed(items, "fuzz"); });
    return 0;
}
