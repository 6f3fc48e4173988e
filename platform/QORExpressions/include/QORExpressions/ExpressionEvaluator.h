#pragma once

#include "QORExpressions/ExpressionEngine.h"
#include "QORUnits/Quantity.h"

#include <memory>
#include <string>

namespace qor
{
// The process-wide entry to expression evaluation.
//
// Until a full engine is installed, an expression is a number with optional units in the literal
// form "2.5", "2.5 [m s^-1]" or "2.5 []" (C locale); any other text throws expressions::eval
// "Expression '%1' cannot be evaluated." (with "for '%2'" naming the parameter when one is given).
class ExpressionEvaluator
{
public:
    static Quantity evalSingleValue(const std::string& p_expression, const std::string& p_name);

    // Installs the engine evaluations go to; null restores the built-in one. Returns the engine
    // that was installed before (null for the built-in one).
    static std::unique_ptr<ExpressionEngine> setEngine(std::unique_ptr<ExpressionEngine> p_engine);
};
} // namespace qor
