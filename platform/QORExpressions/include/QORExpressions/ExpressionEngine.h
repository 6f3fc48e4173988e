#pragma once

#include "QORUnits/Quantity.h"

#include <string>

namespace qor
{
// What evaluates expressions behind ExpressionEvaluator::evalSingleValue. The built-in engine
// reads the whole language (see ExpressionEvaluator.h); tests may install another with
// ExpressionEvaluator::setEngine.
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
