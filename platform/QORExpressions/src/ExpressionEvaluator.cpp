/*
 * Computes the value of expression texts with units, and reports the names a text uses and the
 * dimensions of its result. Text that is a plain literal is answered at once; other text becomes a
 * tree, which Evaluator walks for a value and collect walks for names. Both ask the expression
 * provider whether a name stands for another text, but only Evaluator follows it to the end.
 * Failures travel inside as EvalFailure and become expressions::eval errors on the way out.
 * Provider, engine and ignore flag are process-wide, so they must be set before the calls that
 * depend on them.
 */
#include "QORExpressions/ExpressionEvaluator.h"

#include "ExpressionParser.h"
#include "UnitsAlgebra.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUnits/UnitsConverter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>

namespace qor
{
// The marker is an ordinary finite double, about 3.4e38, so arithmetic on it can give a number
// that looks valid. Code that combines operands therefore has to remember separately that one of
// them was undefined.
const double ExpressionEvaluator::UNDEFINED_VALUE = static_cast<double>(FLT_MAX);

namespace
{
using expr_detail::Node;
using expr_detail::NodePtr;

const char* const s_className = "ExpressionEvaluator";
// Not owned: whoever installs a provider keeps it alive until it is replaced. While this is null
// no name counts as a named expression, so each one is a variable. Nothing here locks the
// settings, so they must not change while another thread evaluates.
const ExpressionProvider* s_provider = nullptr;
bool s_ignoreDependencyCheckErrors = false;

// Nesting counted while evaluating: the nodes of one text (a few per parse level) and those of
// the named expressions it reaches.
constexpr int s_maxEvalDepth = 4 * ExpressionEvaluator::MAX_DEPTH;

// The detail comes in as a fragment without a full stop, because both patterns add one. An empty
// name selects the shorter pattern, which keeps "for ''" out of the message.
std::string evalMessage(const std::string& p_expression, const std::string& p_name,
                        const std::string& p_detail)
{
    if (p_name.empty())
        return UserMsg("Expression '%1' cannot be evaluated: %2.")
            .addArg(p_expression)
            .addArg(p_detail)
            .str();
    return UserMsg("Expression '%1' for '%2' cannot be evaluated: %3.")
        .addArg(p_expression)
        .addArg(p_name)
        .addArg(p_detail)
        .str();
}

// A failure inside a text, turned into the caller's error family and message at the top.
struct EvalFailure
{
    // Ends up after "cannot be evaluated: ", so it is worded as part of a sentence. The struct has
    // no base class and a handler for std::exception does not see it; a new entry point that
    // evaluates or analyses needs its own handler.
    std::string detail;
};

// Folds NaN, both infinities and anything of magnitude FLT_MAX or more into the single positive
// marker. 1/0 gives infinity and 0/0 gives NaN; both leave here as UNDEFINED_VALUE.
double normalised(double p_value)
{
    return ExpressionEvaluator::isUndefined(p_value) ? ExpressionEvaluator::UNDEFINED_VALUE
                                                     : p_value;
}

// Rewraps syntax errors so that the callers have one failure type to handle, whether the text
// could not be read or could not be computed.
NodePtr parse(const std::string& p_text)
{
    try {
        return expr_detail::parseExpression(p_text, ExpressionEvaluator::MAX_DEPTH);
    } catch (const expr_detail::SyntaxError& error) {
        throw EvalFailure{error.what()};
    }
}

// Evaluates one text, following named expressions. In dimension mode every variable, locator and
// user function is 1 in the given units, so only the units of the result matter.
class Evaluator
{
public:
    // Use a new object for each top-level text: after a throw m_active still holds the names that
    // were being followed. The units matter in dimension mode only.
    Evaluator(bool p_dimensionMode, std::string p_variableUnits)
        : m_dimensionMode(p_dimensionMode), m_variableUnits(std::move(p_variableUnits))
    {
    }

    // Runs for the caller's text and again for the text of each named expression it reaches. Using
    // the same object for both is what lets m_active and m_depth span all the texts.
    Quantity evaluateText(const std::string& p_text)
    {
        Quantity literal;
        if (Quantity::parseLiteral(p_text, literal))
            return literal;
        NodePtr root = parse(p_text);
        return evaluate(*root);
    }

private:
    class Depth
    {
    public:
        explicit Depth(int& p_depth) : m_depth(p_depth)
        {
            // One parse level yields at most four nested nodes: a sum, in it a product, in it a
            // power, in it a call or a leaf. A single text that parsed within MAX_DEPTH thus stays
            // within four times that depth, and the limit is met only through named expressions
            // that use further ones.
            if (++m_depth > s_maxEvalDepth)
                throw EvalFailure{"nested deeper than " + std::to_string(s_maxEvalDepth) +
                                  " levels"};
        }
        ~Depth() { --m_depth; }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;

    private:
        int& m_depth;
    };

    Quantity evaluate(const Node& p_node)
    {
        Depth depth(m_depth);
        switch (p_node.kind) {
        case Node::Kind::number:
            return Quantity(normalised(p_node.value), p_node.units);
        case Node::Kind::name:
            return evaluateName(p_node.name);
        case Node::Kind::locator:
            // A name with a locator is not looked up in the provider, even if a named expression
            // has the same name; collect makes the same choice.
            return unknown(UserMsg("Variable '%1' at '%2' cannot be evaluated without results "
                                   "data.")
                               .addArg(p_node.name)
                               .addArg(p_node.locator)
                               .str());
        case Node::Kind::call:
            return evaluateCall(p_node);
        case Node::Kind::negate: {
            Quantity operand = evaluate(*p_node.operands[0]);
            // Negating the marker gives -FLT_MAX, which normalised turns back into the positive
            // marker.
            return Quantity(normalised(-operand.getValue()), operand.getUnits());
        }
        case Node::Kind::sum:
            return evaluateSum(p_node);
        case Node::Kind::product:
            return evaluateProduct(p_node);
        case Node::Kind::power:
            return evaluatePower(evaluate(*p_node.operands[0]), evaluate(*p_node.operands[1]));
        }
        throw EvalFailure{"an unknown construct"};
    }

    // The single place where the two modes part. Dimension mode goes on with 1 in the variable
    // units; otherwise this throws an expressions::fundvars error, which the EvalFailure handlers
    // let through, so callers can tell missing data from a bad expression.
    Quantity unknown(const std::string& p_message) const
    {
        if (m_dimensionMode)
            return Quantity(1.0, m_variableUnits);
        throw expressions::fundvars(s_className, "evalSingleValue", p_message, 4);
    }

    Quantity evaluateName(const std::string& p_name)
    {
        std::string text;
        // The lookup comes before the cycle check, so a name the provider does not have is always
        // a variable and never part of a cycle.
        if (s_provider == nullptr || !s_provider->findExpression(p_name, text))
            return unknown(UserMsg("Variable '%1' cannot be evaluated without results data.")
                               .addArg(p_name)
                               .str());
        // With a = "b + 1" and b = "a * 2", evaluating "a" makes m_active [a], then [a, b]; the
        // second a is found there and the message shows "a -> b -> a".
        if (std::find(m_active.begin(), m_active.end(), p_name) != m_active.end())
            throw EvalFailure{"expression '" + p_name + "' refers to itself (" + cycleText(p_name) +
                              ")"};
        m_active.push_back(p_name);
        Quantity result = evaluateText(text);
        // Taking the name off again keeps m_active to the path now being followed, so "a + a"
        // evaluates a twice and is no cycle.
        m_active.pop_back();
        return result;
    }

    std::string cycleText(const std::string& p_name) const
    {
        std::string text;
        // Starts at the first use of the repeated name, leaving out the names that merely lead to
        // the cycle. The caller has already found the name in m_active.
        auto first = std::find(m_active.begin(), m_active.end(), p_name);
        for (auto name = first; name != m_active.end(); ++name)
            text += *name + " -> ";
        return text + p_name;
    }

    static void requireSameDimensions(const std::string& p_first, const std::string& p_other)
    {
        UnitDimensions first;
        UnitDimensions other;
        const UnitsConverter* converter = UnitsConverter::instance();
        // The two lookups are separate so that the message can say which of the units is not
        // known.
        if (!converter->getDimensions(p_first, first))
            throw EvalFailure{"unknown units '" + p_first + "'"};
        if (!converter->getDimensions(p_other, other))
            throw EvalFailure{"unknown units '" + p_other + "'"};
        if (first != other)
            throw EvalFailure{"units '" + p_first + "' and '" + p_other + "' are not compatible"};
    }

    // The value of p_other in the units of p_first, as a difference.
    static double inUnitsOf(const Quantity& p_first, const Quantity& p_other)
    {
        // Equal spelling skips the converter, so two values in the same units can be added even if
        // the converter does not know those units.
        if (p_first.getUnits() == p_other.getUnits())
            return p_other.getValue();
        // Must come before the conversion, so that incompatible units end in a message naming
        // both.
        requireSameDimensions(p_first.getUnits(), p_other.getUnits());
        double converted = 0.0;
        UnitsConverter::instance()->convertDifferenceUnits(p_other.getUnits(), p_first.getUnits(),
                                                           p_other.getValue(), converted);
        return converted;
    }

    static bool undefined(const Quantity& p_quantity)
    {
        return ExpressionEvaluator::isUndefined(p_quantity.getValue());
    }

    // The first operand fixes the units of the result: 1[m] + 50[cm] converts 50 to 0.5 and gives
    // 1.5 in m. Operands are taken left to right, so 10 - 3 - 2 is 5.
    Quantity evaluateSum(const Node& p_node)
    {
        Quantity result = evaluate(*p_node.operands[0]);
        bool isUndefined = undefined(result);
        double value = result.getValue();
        for (std::size_t i = 1; i < p_node.operands.size(); ++i) {
            const Quantity operand = evaluate(*p_node.operands[i]);
            // The flag is needed because the marker cancels: undefined minus undefined would come
            // out as 0. The loop still runs on, so incompatible units are reported even after an
            // undefined operand.
            isUndefined = isUndefined || undefined(operand);
            const double converted = inUnitsOf(result, operand);
            value += p_node.inverted[i] ? -converted : converted;
        }
        return Quantity(isUndefined ? ExpressionEvaluator::UNDEFINED_VALUE : normalised(value),
                        result.getUnits());
    }

    // Works from left to right, so 12 / 2 * 3 is 18. Units need not match here; they are
    // multiplied along with the values.
    Quantity evaluateProduct(const Node& p_node)
    {
        Quantity first = evaluate(*p_node.operands[0]);
        bool isUndefined = undefined(first);
        double value = first.getValue();
        std::string units = first.getUnits();
        for (std::size_t i = 1; i < p_node.operands.size(); ++i) {
            const Quantity operand = evaluate(*p_node.operands[i]);
            // Without the flag an undefined operand times 0 would give a valid looking 0.
            isUndefined = isUndefined || undefined(operand);
            const bool divide = p_node.inverted[i];
            value = divide ? value / operand.getValue() : value * operand.getValue();
            // The last argument is the power given to the operand's units: for 6[m] / 2[s] the
            // value becomes 3 and s enters with power -1.
            units = expr_detail::multiplyUnits(units, operand.getUnits(), divide ? -1.0 : 1.0);
        }
        return Quantity(isUndefined ? ExpressionEvaluator::UNDEFINED_VALUE : normalised(value),
                        units);
    }

    // Empty units pass without asking the converter. Units it does not know fail just like units
    // that have a dimension.
    static void requireDimensionless(const Quantity& p_quantity, const std::string& p_what)
    {
        if (p_quantity.getUnits().empty())
            return;
        UnitDimensions dimensions;
        if (UnitsConverter::instance()->getDimensions(p_quantity.getUnits(), dimensions) &&
            dimensions.isDimensionless())
            return;
        throw EvalFailure{p_what + " must be dimensionless, not '" + p_quantity.getUnits() + "'"};
    }

    static Quantity evaluatePower(const Quantity& p_base, const Quantity& p_exponent)
    {
        requireDimensionless(p_exponent, "an exponent");
        // Checked before std::pow, because the marker raised to the power 0 would give 1.
        if (undefined(p_base) || undefined(p_exponent))
            return Quantity(ExpressionEvaluator::UNDEFINED_VALUE, p_base.getUnits());
        const double value = std::pow(p_base.getValue(), p_exponent.getValue());
        // The exponent acts on both value and units: 2[m]^3 gives 8 with m raised to 3. A negative
        // base with a fractional exponent makes std::pow return NaN, which becomes undefined and
        // not an error.
        return Quantity(normalised(value),
                        expr_detail::raiseUnits(p_base.getUnits(), p_exponent.getValue()));
    }

    Quantity evaluateCall(const Node& p_node)
    {
        // User functions leave here before their arguments are evaluated, so in dimension mode an
        // error inside those arguments is not noticed.
        if (!expr_detail::isBuiltinFunction(p_node.name))
            return unknown(UserMsg("Function '%1' cannot be evaluated without results data.")
                               .addArg(p_node.name)
                               .str());
        std::vector<Quantity> arguments;
        for (const NodePtr& operand : p_node.operands)
            arguments.push_back(evaluate(*operand));
        return callBuiltin(p_node.name, arguments);
    }

    static void requireArguments(const std::string& p_name, const std::vector<Quantity>& p_args,
                                 bool p_oneOrMore)
    {
        // The parser accepts any number of arguments, including none, so this check is what makes
        // p_args.front() valid in the functions that follow.
        if (p_oneOrMore ? p_args.empty() : p_args.size() != 1)
            throw EvalFailure{"function '" + p_name + "' takes " +
                              (p_oneOrMore ? "one or more arguments" : "one argument")};
    }

    // Needs at least one argument, which requireArguments ensures. The result has the units of the
    // first.
    static Quantity extremum(const std::vector<Quantity>& p_args, bool p_max)
    {
        double best = p_args.front().getValue();
        bool isUndefined = undefined(p_args.front());
        for (std::size_t i = 1; i < p_args.size(); ++i) {
            // An undefined argument makes the whole result undefined; min(5, undefined) would
            // otherwise return 5, as the marker is a large number.
            isUndefined = isUndefined || undefined(p_args[i]);
            const double value = inUnitsOf(p_args.front(), p_args[i]);
            best = p_max ? std::max(best, value) : std::min(best, value);
        }
        return Quantity(isUndefined ? ExpressionEvaluator::UNDEFINED_VALUE : best,
                        p_args.front().getUnits());
    }

    // An angle in radians: dimensionless arguments are radians already.
    static double radians(const Quantity& p_angle)
    {
        if (p_angle.getUnits().empty())
            return p_angle.getValue();
        const UnitsConverter* converter = UnitsConverter::instance();
        UnitDimensions dimensions;
        if (converter->getDimensions(p_angle.getUnits(), dimensions) &&
            dimensions.isDimensionless())
            return p_angle.getValue();
        double value = 0.0;
        // Units with a dimension have to convert to "rad", so 30 degrees reaches std::sin as about
        // 0.5236; units that cannot be converted throw.
        if (converter->convertUnits(p_angle.getUnits(), "rad", p_angle.getValue(), value))
            return value;
        throw EvalFailure{"an angle expected, not '" + p_angle.getUnits() + "'"};
    }

    static Quantity callBuiltin(const std::string& p_name, const std::vector<Quantity>& p_args)
    {
        // The two functions that take several arguments are dealt with first; past this branch
        // there is exactly one argument.
        if (p_name == "min" || p_name == "max") {
            requireArguments(p_name, p_args, true);
            return extremum(p_args, p_name == "max");
        }
        requireArguments(p_name, p_args, false);
        const Quantity& argument = p_args.front();
        const double x = argument.getValue();
        // Ends here because the marker is finite: std::sin or std::atan would turn it into a
        // plausible number.
        if (undefined(argument))
            return Quantity(ExpressionEvaluator::UNDEFINED_VALUE, "");
        if (p_name == "abs")
            return Quantity(std::fabs(x), argument.getUnits());
        // The units get the same square root as the value, through the power 0.5. A negative
        // argument gives NaN and so an undefined result.
        if (p_name == "sqrt")
            return Quantity(normalised(std::sqrt(x)),
                            expr_detail::raiseUnits(argument.getUnits(), 0.5));
        using Function = double (*)(double);
        // The lambdas pick the double overload, since std::sin and the others are overloaded and
        // their bare names would not settle on one function pointer.
        static const std::vector<std::pair<std::string, Function>> s_angles = {
            {"sin", [](double v) { return std::sin(v); }},
            {"cos", [](double v) { return std::cos(v); }},
            {"tan", [](double v) { return std::tan(v); }}};
        for (const auto& function : s_angles)
            if (function.first == p_name)
                return Quantity(normalised(function.second(radians(argument))), "");
        // Inverse functions return plain radians without units. Arguments outside the domain, as
        // in asin(2) or log(0), give NaN or infinity and become undefined.
        static const std::vector<std::pair<std::string, Function>> s_plain = {
            {"asin", [](double v) { return std::asin(v); }},
            {"acos", [](double v) { return std::acos(v); }},
            {"atan", [](double v) { return std::atan(v); }},
            {"exp", [](double v) { return std::exp(v); }},
            {"log", [](double v) { return std::log(v); }},
            {"log10", [](double v) { return std::log10(v); }}};
        requireDimensionless(argument, "the argument of '" + p_name + "'");
        for (const auto& function : s_plain)
            if (function.first == p_name)
                return Quantity(normalised(function.second(x)), "");
        // Reached when isBuiltinFunction lists a name that no branch here handles; the two have to
        // be changed together.
        throw EvalFailure{"an unknown function '" + p_name + "'"};
    }

    const bool m_dimensionMode;
    const std::string m_variableUnits;
    std::vector<std::string> m_active;
    int m_depth = 0;
};

// The default engine: the whole language.
class FullExpressionEngine : public ExpressionEngine
{
public:
    Quantity evalSingleValue(const std::string& p_expression,
                             const std::string& p_name) const override
    {
        try {
            // A temporary Evaluator for each call keeps the engine without state, so one const
            // object can serve all callers.
            return Evaluator(false, "").evaluateText(p_expression);
        } catch (const EvalFailure& failure) {
            throw expressions::eval(s_className, "evalSingleValue",
                                    evalMessage(p_expression, p_name, failure.detail),
                                    errtype::error);
        }
    }
};

const FullExpressionEngine s_fullEngine;
std::unique_ptr<ExpressionEngine> s_installedEngine;

const ExpressionEngine& currentEngine()
{
    // The returned reference to an installed engine is good only until setEngine replaces it.
    if (s_installedEngine)
        return *s_installedEngine;
    return s_fullEngine;
}

std::string joined(const std::vector<std::string>& p_items)
{
    std::string text;
    for (const std::string& item : p_items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

// Keeps the order of first use, so the names in "b + a * b" are listed as b, a.
void addOnce(std::vector<std::string>& p_names, const std::string& p_name)
{
    if (std::find(p_names.begin(), p_names.end(), p_name) == p_names.end())
        p_names.push_back(p_name);
}

// What the analysis collects from a tree.
struct UsedNames
{
    // Names the provider knew when the tree was walked; the names inside their texts are not
    // included.
    std::vector<std::string> expressions;
    std::vector<std::string> variables;
    std::vector<std::string> locators;
    std::vector<std::string> functions;
};

void collect(const Node& p_node, UsedNames& p_used)
{
    std::string text;
    switch (p_node.kind) {
    case Node::Kind::name:
        // Has to decide as evaluateName does, or the lists would not match what an evaluation
        // looks up. The text itself is not used here, only whether it was found.
        if (s_provider != nullptr && s_provider->findExpression(p_node.name, text))
            addOnce(p_used.expressions, p_node.name);
        else
            addOnce(p_used.variables, p_node.name);
        break;
    case Node::Kind::locator:
        addOnce(p_used.variables, p_node.name);
        addOnce(p_used.locators, p_node.locator);
        break;
    case Node::Kind::call:
        if (!expr_detail::isBuiltinFunction(p_node.name))
            addOnce(p_used.functions, p_node.name);
        break;
    default:
        break;
    }
    // Runs for nodes of all kinds, so names in the arguments of built-in and user functions are
    // found too. The depth of this recursion is bounded by the parser's limit.
    for (const NodePtr& operand : p_node.operands)
        collect(*operand, p_used);
}

UsedNames analyse(const std::string& p_text)
{
    UsedNames used;
    Quantity literal;
    // The same shortcut as in evaluateText, so text that evaluates as a literal reports no names.
    if (Quantity::parseLiteral(p_text, literal))
        return used;
    collect(*parse(p_text), used);
    return used;
}

// The analysis of each item, with the family and message of an evaluation.
template <class Pick>
std::vector<std::string> namesUsed(const std::vector<std::string>& p_items,
                                   const std::string& p_name, const char* p_method, Pick p_pick)
{
    std::vector<std::string> names;
    for (const std::string& item : p_items) {
        try {
            // p_pick must return its list by value: the UsedNames from analyse is destroyed before
            // the loop body runs, and a reference into it would dangle.
            for (const std::string& name : p_pick(analyse(item)))
                addOnce(names, name);
        } catch (const EvalFailure& failure) {
            // The first item that cannot be read ends the call, and no partial list is returned.
            // The message quotes that item alone.
            throw expressions::eval(s_className, p_method,
                                    evalMessage(item, p_name, failure.detail), 4);
        }
    }
    return names;
}

// The dependency check: every named expression used can be read.
void checkDependencies(const std::vector<std::string>& p_expressions)
{
    for (const std::string& name : p_expressions) {
        std::string text;
        if (s_provider == nullptr || !s_provider->findExpression(name, text))
            continue;
        try {
            // Only parses the text. Names used inside it are not followed, so neither a cycle nor
            // an unreadable text further down is noticed here.
            analyse(text);
        } catch (const EvalFailure&) {
            // With the flag set the loop goes on to the next name. The flag does not cover the
            // caller's own items, whose syntax errors are thrown by namesUsed.
            if (!s_ignoreDependencyCheckErrors)
                throw EvalFailure{"the expression '" + name + "' it uses cannot be read"};
        }
    }
}
} // namespace

Quantity ExpressionEvaluator::evalSingleValue(const std::string& p_expression,
                                              const std::string& p_name)
{
    // The one public function that goes through the installed engine; dimensions and name lists
    // come from the built-in parser whatever engine is set.
    return currentEngine().evalSingleValue(p_expression, p_name);
}

UnitDimensions ExpressionEvaluator::getDimensions(const std::string& p_expression,
                                                  const std::string& p_variableUnits)
{
    Quantity result;
    try {
        // Evaluates with 1 for each unknown, so "x * y" with variable units mm gives mm times mm.
        // Named expressions are still followed and contribute the units in their own texts.
        result = Evaluator(true, p_variableUnits).evaluateText(p_expression);
    } catch (const EvalFailure& failure) {
        throw expressions::eval(s_className, "getDimensions",
                                evalMessage(p_expression, "", failure.detail), 4);
    }
    UnitDimensions dimensions;
    // A unit that takes part in no conversion is not looked up during evaluation, so unknown units
    // may surface only here.
    if (!UnitsConverter::instance()->getDimensions(result.getUnits(), dimensions))
        throw expressions::eval(
            s_className, "getDimensions",
            evalMessage(p_expression, "", "unknown units '" + result.getUnits() + "'"), 4);
    return dimensions;
}

std::vector<std::string>
ExpressionEvaluator::getExpressionsUsed(const std::vector<std::string>& p_items,
                                        const std::string& p_name)
{
    return namesUsed(p_items, p_name, "getExpressionsUsed",
                     [](const UsedNames& p_used) { return p_used.expressions; });
}

std::vector<std::string>
ExpressionEvaluator::getVariablesUsed(const std::vector<std::string>& p_items,
                                      bool p_checkDependencies, const std::string& p_name)
{
    std::vector<std::string> variables =
        namesUsed(p_items, p_name, "getVariablesUsed",
                  [](const UsedNames& p_used) { return p_used.variables; });
    if (!p_checkDependencies)
        return variables;
    try {
        // Items that cannot be read have already thrown above, so what the handler below receives
        // concerns a named expression.
        checkDependencies(getExpressionsUsed(p_items, p_name));
    } catch (const EvalFailure& failure) {
        // The failure does not record which item used the expression, so the message lists them
        // all.
        throw expressions::eval(s_className, "getVariablesUsed",
                                evalMessage(joined(p_items), p_name, failure.detail), 4);
    }
    return variables;
}

std::vector<std::string> ExpressionEvaluator::getVariablesUsed(const std::string& p_expression,
                                                               bool p_checkDependencies,
                                                               const std::string& p_name)
{
    return getVariablesUsed(std::vector<std::string>{p_expression}, p_checkDependencies, p_name);
}

std::vector<std::string>
ExpressionEvaluator::getFixedLocatorsUsed(const std::vector<std::string>& p_items,
                                          const std::string& p_name)
{
    return namesUsed(p_items, p_name, "getFixedLocatorsUsed",
                     [](const UsedNames& p_used) { return p_used.locators; });
}

std::vector<std::string>
ExpressionEvaluator::getUserFunctionsUsed(const std::vector<std::string>& p_items,
                                          const std::string& p_name)
{
    return namesUsed(p_items, p_name, "getUserFunctionsUsed",
                     [](const UsedNames& p_used) { return p_used.functions; });
}

// Hands back the old setting so that a caller can restore it afterwards.
bool ExpressionEvaluator::setIgnoreDependencyCheckErrors(bool p_ignore)
{
    const bool previous = s_ignoreDependencyCheckErrors;
    s_ignoreDependencyCheckErrors = p_ignore;
    return previous;
}

// Tests the magnitude, so -1e39 is undefined as well as 1e39, although a double can hold both. The
// isfinite test is there for NaN, which fails any comparison.
bool ExpressionEvaluator::isUndefined(double p_value)
{
    return !std::isfinite(p_value) || std::fabs(p_value) >= UNDEFINED_VALUE;
}

// Accepts null to remove the provider. The caller gets the old pointer back and can reinstall it
// later.
const ExpressionProvider*
ExpressionEvaluator::setExpressionProvider(const ExpressionProvider* p_provider)
{
    const ExpressionProvider* previous = s_provider;
    s_provider = p_provider;
    return previous;
}

// Takes ownership of the new engine and gives the old one to the caller. Passing null brings back
// the full engine, and a null result means the full engine was in use.
std::unique_ptr<ExpressionEngine>
ExpressionEvaluator::setEngine(std::unique_ptr<ExpressionEngine> p_engine)
{
    std::unique_ptr<ExpressionEngine> previous = std::move(s_installedEngine);
    s_installedEngine = std::move(p_engine);
    return previous;
}
} // namespace qor
