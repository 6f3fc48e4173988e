#pragma once

#include "QORUnits/Quantity.h"

#include <string>

namespace qor
{
// What evaluates expressions behind ExpressionEvaluator. The built-in engine knows only numbers
// with optional units; a full engine is installed with ExpressionEvaluator::setEngine.
class ExpressionEngine
{
public:
    virtual ~ExpressionEngine() = default;
    // Evaluates p_expression to one quantity or throws an expressions:: error. p_name names what
    // the expression belongs to (a parameter), for messages; it may be empty.
    virtual Quantity evalSingleValue(const std::string& p_expression,
                                     const std::string& p_name) const = 0;
};
} // namespace qor
