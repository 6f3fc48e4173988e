#pragma once

#include "QORExpressions/ExpressionEngine.h"
#include "QORUnits/Quantity.h"
#include "QORUnits/UnitDimensions.h"

#include <memory>
#include <string>
#include <vector>

namespace qor
{
// Tells the evaluator which names are named expressions and what they say. Installed by the
// owner of the named expressions (not owned by the evaluator).
class ExpressionProvider
{
public:
    virtual ~ExpressionProvider() = default;
    // True when p_name is a named expression; p_text then receives its definition.
    virtual bool findExpression(const std::string& p_name, std::string& p_text) const = 0;
};

// The process-wide entry to the expression language: evaluation, dimensions, and the names an
// expression uses.
//
// Grammar (blanks between tokens are ignored; numbers are read under the C locale):
//
//   expression := sum
//   sum        := product { ("+" | "-") product }
//   product    := unary { ("*" | "/") unary }
//   unary      := "-" unary | "+" unary | power
//   power      := primary [ "^" unary ]                    (right-associative: 2^3^2 = 2^9)
//   primary    := number [ "[" units "]" ]
//               | name "(" [ expression { "," expression } ] ")"      a call
//               | name "@" name                                      a fixed locator
//               | name
//               | "(" expression ")"
//   number     := digits [ "." digits ] [ ("e" | "E") [ "+" | "-" ] digits ]  | "." digits ...
//   name       := (letter | "_") { letter | digit | "_" }  |  "'" { any but "'" } "'"
//   units      := a units text as UnitsConverter reads it ("m s^-1"); "[]" is dimensionless
//
// Meaning:
// - A call of sqrt, abs, min, max, sin, cos, tan, asin, acos, atan, exp, log or log10 is a
//   built-in function; any other called name is a user function, which has no value here
//   (expressions::fundvars).
// - A name that the installed provider knows is a named expression, evaluated from its text
//   (recursively; a name met again while it is being evaluated is a cycle: expressions::eval
//   naming it, "a -> b -> a"). Any other name is a variable: results data this library does not
//   have, so evaluating it is expressions::fundvars. "Variable@Locator" is the variable at a fixed
//   locator, likewise without a value here.
// - Units combine through "*", "/" and "^" (the exponent must be dimensionless); "+", "-", min
//   and max convert the other operands to the units of the first one, as differences (so
//   "1 [C] + 1 [K]" is "2 [C]"), and refuse operands of other dimensions or of unknown units;
//   sin, cos and tan take angles or dimensionless radians; the other functions but abs and sqrt
//   take dimensionless arguments; asin, acos and atan give dimensionless radians.
// - A result that is not finite, or whose magnitude reaches the largest finite single-precision
//   number (0/0, 1/0, sqrt(-1), log(0), an undefined operand), is "undefined": that number,
//   UNDEFINED_VALUE.
// - Nesting (parentheses, unary signs, powers, calls and named expressions inside named
//   expressions) deeper than MAX_DEPTH levels is refused with expressions::eval, so that no text
//   can exhaust the stack; long flat sums and products are not nested and have no limit.
// - A text made of one number with optional units is read exactly as Quantity::parseLiteral
//   reads it (its units text kept as written).
//
// Errors: expressions::eval for a text that cannot be read or evaluated (syntax, units, cycles,
// depth), with the message "Expression '%1' cannot be evaluated: %2." or, when p_name is given,
// "Expression '%1' for '%2' cannot be evaluated: %3."; expressions::fundvars for a variable, a
// fixed locator or a user function, which need results data. Both derive from
// expressions::error.
class ExpressionEvaluator
{
public:
    static constexpr int MAX_DEPTH = 200;
    static const double UNDEFINED_VALUE;

    // Evaluates through the installed engine (the built-in one unless setEngine replaced it).
    static Quantity evalSingleValue(const std::string& p_expression, const std::string& p_name);

    // The dimensions of the expression's result, with every variable, locator and user function
    // taken as 1 in p_variableUnits (empty: dimensionless).
    static UnitDimensions getDimensions(const std::string& p_expression,
                                        const std::string& p_variableUnits);

    // The names the expressions use, each listed once, in the order first met. Texts that cannot
    // be read throw expressions::eval.
    static std::vector<std::string> getExpressionsUsed(const std::vector<std::string>& p_items,
                                                       const std::string& p_name);
    // The variables the items name themselves (those of the named expressions they use are not
    // followed: an expression's own links carry its variables). With p_checkDependencies, the
    // text of every named expression used must be readable, else a dependency-check error
    // (expressions::eval) is thrown, unless setIgnoreDependencyCheckErrors(true) passes over it.
    static std::vector<std::string> getVariablesUsed(const std::vector<std::string>& p_items,
                                                     bool p_checkDependencies,
                                                     const std::string& p_name);
    static std::vector<std::string> getVariablesUsed(const std::string& p_expression,
                                                     bool p_checkDependencies,
                                                     const std::string& p_name);
    // The locator names of "Variable@Locator" forms.
    static std::vector<std::string> getFixedLocatorsUsed(const std::vector<std::string>& p_items,
                                                         const std::string& p_name);
    static std::vector<std::string> getUserFunctionsUsed(const std::vector<std::string>& p_items,
                                                         const std::string& p_name);

    // Sets the switch and returns its previous setting.
    static bool setIgnoreDependencyCheckErrors(bool p_ignore);

    // True for NaN, either infinity and magnitudes from the largest finite float on.
    static bool isUndefined(double p_value);

    // Installs the provider of named expressions (not owned); null removes it. Returns the one
    // installed before.
    static const ExpressionProvider* setExpressionProvider(const ExpressionProvider* p_provider);

    // Installs the engine evaluations go to; null restores the built-in one. Returns the engine
    // that was installed before (null for the built-in one).
    static std::unique_ptr<ExpressionEngine> setEngine(std::unique_ptr<ExpressionEngine> p_engine);
};
} // namespace qor
