#include "QORExpressions/ExpressionEvaluator.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"

namespace qor
{
namespace
{
// Knows numbers with optional units only.
class LiteralExpressionEngine : public ExpressionEngine
{
public:
    Quantity evalSingleValue(const std::string& p_expression,
                             const std::string& p_name) const override
    {
        Quantity result;
        if (Quantity::parseLiteral(p_expression, result))
            return result;
        std::string message =
            p_name.empty()
                ? UserMsg("Expression '%1' cannot be evaluated.").addArg(p_expression).str()
                : UserMsg("Expression '%1' for '%2' cannot be evaluated.")
                      .addArg(p_expression)
                      .addArg(p_name)
                      .str();
        throw expressions::eval("ExpressionEvaluator", "evalSingleValue", message, errtype::error);
    }
};

const LiteralExpressionEngine s_literalEngine;
std::unique_ptr<ExpressionEngine> s_installedEngine;

const ExpressionEngine& currentEngine()
{
    if (s_installedEngine)
        return *s_installedEngine;
    return s_literalEngine;
}
} // namespace

Quantity ExpressionEvaluator::evalSingleValue(const std::string& p_expression,
                                              const std::string& p_name)
{
    return currentEngine().evalSingleValue(p_expression, p_name);
}

std::unique_ptr<ExpressionEngine>
ExpressionEvaluator::setEngine(std::unique_ptr<ExpressionEngine> p_engine)
{
    std::unique_ptr<ExpressionEngine> previous = std::move(s_installedEngine);
    s_installedEngine = std::move(p_engine);
    return previous;
}
} // namespace qor
