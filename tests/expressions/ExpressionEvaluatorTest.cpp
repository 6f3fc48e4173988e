// The expression language as one table: each text with its value and units, or the family and
// message of its error; then the analyses of the names a text uses.

#include "QORExpressions/ExpressionEvaluator.h"

#include "QORException/Errors.h"
#include "QORUnits/UnitsConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace qor;

// Named expressions of the table, installed for each test.
class MapProvider : public ExpressionProvider
{
public:
    // An unknown name returns false and leaves p_text as it was. The evaluator then takes the name
    // for a variable, which is why "Pressure * 2" is expected to fail with a variable error while
    // "area" gives a value.
    bool findExpression(const std::string& p_name, std::string& p_text) const override
    {
        auto found = expressions.find(p_name);
        if (found == expressions.end())
            return false;
        p_text = found->second;
        return true;
    }
    // By these texts area is 2 [m] * 2 [m] = 4 m^2 and 'double area' is 8 m^2. loopA and loopB
    // name each other, 'uses var' needs a variable that is not in the map, and broken stops after
    // its operator, so each of these fails in a way of its own.
    std::map<std::string, std::string> expressions = {
        {"width", "2 [m]"},     {"area", "width * width"}, {"double area", "2 * area"},
        {"loopA", "loopB + 1"}, {"loopB", "loopA * 2"},    {"uses var", "Pressure * 2"},
        {"broken", "1 +"},
    };
};

class ExpressionEvaluatorTest : public ::testing::Test
{
protected:
    // The evaluator keeps the provider in static state and gets only a pointer to a member of this
    // fixture, so TearDown has to take it back before the fixture is destroyed.
    void SetUp() override { ExpressionEvaluator::setExpressionProvider(&m_provider); }
    void TearDown() override
    {
        ExpressionEvaluator::setExpressionProvider(nullptr);
        // This switch is static as well. Resetting it here keeps a test that ends early from
        // changing how later tests check dependencies.
        ExpressionEvaluator::setIgnoreDependencyCheckErrors(false);
    }

    MapProvider m_provider;
};

// How a row is expected to end: with a value, with an expressions::eval error, or with an
// expressions::fundvars error for a text that needs results data.
enum class Family
{
    none,
    eval,
    fundvars
};

// The value and units are compared only when the evaluation returns, and the message only when it
// throws, so a row leaves the other fields at zero or empty.
struct Row
{
    std::string text;
    double value;
    std::string units;
    Family family;
    std::string message; // a part of the message that must be there
};

// Undefined results come back as this finite number. A NaN or an infinity returned in its place
// would fail the EXPECT_NEAR of the table.
const double undefined = static_cast<double>(FLT_MAX);

// nested(2) gives "((1))": the value stays 1 while the depth grows with p_levels.
std::string nested(int p_levels)
{
    return std::string(static_cast<std::size_t>(p_levels), '(') + "1" +
           std::string(static_cast<std::size_t>(p_levels), ')');
}

// longSum(3) gives "1 + 1 + 1", so the value equals p_terms. There are no parentheses, and
// thousands of terms must not count as nesting.
std::string longSum(int p_terms)
{
    std::string text = "1";
    for (int i = 1; i < p_terms; ++i)
        text += " + 1";
    return text;
}

TEST_F(ExpressionEvaluatorTest, TextsEvaluateToValuesWithUnitsOrFailByFamily)
{
    // A power binds tighter than the minus before it, so -2 ^ 2 is -4, and powers group from the
    // right: 2 ^ 3 ^ 2 is 2 ^ 9 = 512. In 1 [C] + 1 [K] the right side counts as a difference,
    // which gives 2 C. Equal unit texts are added without a conversion, so unknown units such as
    // zz pass until they meet other units. Error positions count from 1: "1 +" has three
    // characters and its end is position 4.
    const std::vector<Row> rows = {
        // literals read as before, units kept as written
        {"2.5", 2.5, "", Family::none, ""},
        {"2.5 [m s^-1]", 2.5, "m s^-1", Family::none, ""},
        {"  -3 []  ", -3, "", Family::none, ""},
        {"1e3", 1000, "", Family::none, ""},
        // precedence, associativity, unary minus, powers
        {"1 + 2 * 3", 7, "", Family::none, ""},
        {"(1 + 2) * 3", 9, "", Family::none, ""},
        {"10 - 4 - 3", 3, "", Family::none, ""},
        {"8 / 4 / 2", 1, "", Family::none, ""},
        {"-2 ^ 2", -4, "", Family::none, ""},
        {"2 ^ 3 ^ 2", 512, "", Family::none, ""},
        {"2 ^ -1", 0.5, "", Family::none, ""},
        {"- -3", 3, "", Family::none, ""},
        {"3 * -2", -6, "", Family::none, ""},
        // units through * / ^ and conversions of + and -
        {"2 [m] * 3 [s]", 6, "m s", Family::none, ""},
        {"6 [m] / 2 [s]", 3, "m s^-1", Family::none, ""},
        {"2 [m] ^ 2", 4, "m^2", Family::none, ""},
        {"4 [m] / 2 [m]", 2, "", Family::none, ""},
        {"1 [m] + 50 [cm]", 1.5, "m", Family::none, ""},
        {"1 [C] + 1 [K]", 2, "C", Family::none, ""},
        {"sqrt(4 [m^2])", 2, "m", Family::none, ""},
        {"1 [m] + 1 [s]", 0, "", Family::eval, "units 'm' and 's' are not compatible"},
        {"1 [m] + 1", 0, "", Family::eval, "not compatible"},
        {"1 [zz] + 1 [zz]", 2, "zz", Family::none, ""},
        {"1 [zz] + 1 [m]", 0, "", Family::eval, "unknown units 'zz'"},
        {"2 ^ 1 [m]", 0, "", Family::eval, "an exponent must be dimensionless"},
        // built-in functions
        {"abs(-2 [m])", 2, "m", Family::none, ""},
        {"min(3, 1, 2)", 1, "", Family::none, ""},
        {"max(1 [m], 150 [cm])", 1.5, "m", Family::none, ""},
        {"cos(0)", 1, "", Family::none, ""},
        {"sin(90 [deg])", 1, "", Family::none, ""},
        {"exp(0) + log(1) + log10(100)", 3, "", Family::none, ""},
        {"atan(1) * 4", 3.14159265358979, "", Family::none, ""},
        {"log(2 [m])", 0, "", Family::eval, "must be dimensionless"},
        {"sin(1 [m])", 0, "", Family::eval, "an angle expected"},
        {"sqrt(1, 2)", 0, "", Family::eval, "takes one argument"},
        {"max()", 0, "", Family::eval, "one or more arguments"},
        // undefined results
        {"0 / 0", undefined, "", Family::none, ""},
        {"1 / 0", undefined, "", Family::none, ""},
        {"sqrt(-1)", undefined, "", Family::none, ""},
        {"log(0)", undefined, "", Family::none, ""},
        {"(0 / 0) - 1e38 * 10", undefined, "", Family::none, ""},
        {"1e400 * 0", undefined, "", Family::none, ""},
        // user functions, variables and locators need results data
        {"myFunction(2)", 0, "", Family::fundvars, "Function 'myFunction'"},
        {"Pressure * 2", 0, "", Family::fundvars, "Variable 'Pressure'"},
        {"'Total Pressure' + 1", 0, "", Family::fundvars, "Variable 'Total Pressure'"},
        {"Pressure@Inlet", 0, "", Family::fundvars, "Variable 'Pressure' at 'Inlet'"},
        // expressions of expressions, and a cycle
        {"area", 4, "m^2", Family::none, ""},
        {"'double area' + 1 [m^2]", 9, "m^2", Family::none, ""},
        {"'uses var'", 0, "", Family::fundvars, "Variable 'Pressure'"},
        {"loopA", 0, "", Family::eval, "loopA -> loopB -> loopA"},
        {"broken", 0, "", Family::eval, "unexpected end"},
        // depth limit, and long flat chains without one
        {nested(ExpressionEvaluator::MAX_DEPTH - 2), 1, "", Family::none, ""},
        {nested(ExpressionEvaluator::MAX_DEPTH + 1), 0, "", Family::eval, "nested deeper than"},
        {std::string(100000, '-') + "1", 0, "", Family::eval, "nested deeper than"},
        {longSum(5000), 5000, "", Family::none, ""},
        // garbage
        {"", 0, "", Family::eval, "unexpected end"},
        {"1 +", 0, "", Family::eval, "unexpected end at position 4"},
        {"(1", 0, "", Family::eval, "expected ')'"},
        {"1 2", 0, "", Family::eval, "unexpected '2'"},
        {"2 [m", 0, "", Family::eval, "units without ']'"},
        {"'open", 0, "", Family::eval, "closing quote"},
        {"a@", 0, "", Family::eval, "a name expected"},
        {"#", 0, "", Family::eval, "unexpected '#'"},
        {"1..2", 0, "", Family::eval, "unexpected '.'"},
    };
    for (const Row& row : rows) {
        // The trace is cut to 60 characters because some rows are very long, one of them with
        // 100000 minus signs.
        SCOPED_TRACE("'" + row.text.substr(0, 60) + "'");
        try {
            // The second argument is the name that error messages give as the place where the text
            // is used. It is checked below in the eval branch.
            const Quantity result = ExpressionEvaluator::evalSingleValue(row.text, "Width");
            // Reached only when nothing was thrown, so a row that expects an error fails here and
            // shows the value it got.
            EXPECT_EQ(row.family, Family::none) << "evaluated to " << result.getValue();
            // The tolerance is relative for large values and never below 1e-9: for 5000 it is
            // 5e-6, for 0.5 it stays 1e-9.
            EXPECT_NEAR(result.getValue(), row.value, 1e-9 * std::max(1.0, std::fabs(row.value)));
            EXPECT_EQ(result.getUnits(), row.units);
        } catch (const expressions::fundvars& error) {
            // This handler stands before the one for eval, so an error that fits both types is
            // judged as fundvars.
            EXPECT_EQ(row.family, Family::fundvars) << error.getMessage();
            EXPECT_NE(error.getMessage().find(row.message), std::string::npos)
                << error.getMessage();
        } catch (const expressions::eval& error) {
            EXPECT_EQ(row.family, Family::eval) << error.getMessage();
            EXPECT_NE(error.getMessage().find(row.message), std::string::npos)
                << error.getMessage();
            // rfind with start position 0 can match only at the beginning, so this asks for a
            // prefix. Together with the next check it fixes the frame around the reason in the
            // message of an eval error.
            EXPECT_EQ(error.getMessage().rfind("Expression '", 0), 0u);
            EXPECT_NE(error.getMessage().find("' for 'Width' cannot be evaluated: "),
                      std::string::npos);
        }
    }
}

TEST_F(ExpressionEvaluatorTest, UndefinedCoversNaNAndBothInfinities)
{
    // The limit is the range of float, not of double: 1e39 is an ordinary double but lies above
    // FLT_MAX, about 3.4e38, and counts as undefined. The marker itself counts with either sign.
    for (double value : {std::nan(""), HUGE_VAL, -HUGE_VAL, undefined, -undefined, 1e39})
        EXPECT_TRUE(ExpressionEvaluator::isUndefined(value)) << value;
    // 3.0e38 lies just under the limit and is still a value.
    for (double value : {0.0, -1.0, 3.0e38})
        EXPECT_FALSE(ExpressionEvaluator::isUndefined(value)) << value;
}

TEST_F(ExpressionEvaluatorTest, AnalysesListEachNameOnceInTheOrderMet)
{
    // Pressure and f occur in both texts, so the lists below also show that duplicates are dropped
    // across the whole list of items and not just within one text.
    const std::vector<std::string> items = {"area + Pressure * f(Temperature)",
                                            "Pressure@Inlet + g(1) + 'double area' + f(0)"};
    EXPECT_EQ(ExpressionEvaluator::getExpressionsUsed(items, "P"),
              (std::vector<std::string>{"area", "double area"}));
    // area and 'double area' are missing here because the provider knows them. Pressure@Inlet
    // counts as the variable Pressure, and its locator is reported by the next call.
    EXPECT_EQ(ExpressionEvaluator::getVariablesUsed(items, false, "P"),
              (std::vector<std::string>{"Pressure", "Temperature"}));
    EXPECT_EQ(ExpressionEvaluator::getFixedLocatorsUsed(items, "P"),
              (std::vector<std::string>{"Inlet"}));
    EXPECT_EQ(ExpressionEvaluator::getUserFunctionsUsed(items, "P"),
              (std::vector<std::string>{"f", "g"}));
    EXPECT_TRUE(ExpressionEvaluator::getVariablesUsed("2 [m] * 3", true, "P").empty());
    // A text that cannot be read itself throws in an analysis too, here without any dependency
    // check being asked for.
    EXPECT_THROW(ExpressionEvaluator::getExpressionsUsed({"1 +"}, "P"), expressions::eval);
}

TEST_F(ExpressionEvaluatorTest, DependencyCheckRefusesUnreadableExpressionsUnlessSwitchedOff)
{
    // 'uses var' is read by the check but its Pressure is not passed on, so only Speed is listed.
    EXPECT_EQ(ExpressionEvaluator::getVariablesUsed("'uses var' + Speed", true, "P"),
              (std::vector<std::string>{"Speed"}))
        << "the variables of named expressions are theirs, not the text's";
    EXPECT_TRUE(ExpressionEvaluator::getVariablesUsed("loopA", true, "P").empty())
        << "a cycle is found when evaluating, not here";
    // With the check off, the text of broken is not looked into, and its name is still left out as
    // that of an expression.
    EXPECT_EQ(ExpressionEvaluator::getVariablesUsed("broken + x", false, "P"),
              std::vector<std::string>{"x"});
    // The same text throws once the check is on, because "1 +" cannot be read.
    EXPECT_THROW(ExpressionEvaluator::getVariablesUsed("broken + x", true, "P"), expressions::eval);
    // The setter returns the previous setting: false here, and true in the last line, which
    // switches it back.
    EXPECT_FALSE(ExpressionEvaluator::setIgnoreDependencyCheckErrors(true));
    EXPECT_EQ(ExpressionEvaluator::getVariablesUsed("broken + x", true, "P"),
              std::vector<std::string>{"x"});
    EXPECT_TRUE(ExpressionEvaluator::setIgnoreDependencyCheckErrors(false));
}

TEST_F(ExpressionEvaluatorTest, DimensionsTakeVariablesInTheGivenUnits)
{
    const UnitsConverter* converter = UnitsConverter::instance();
    // Pressure is given empty units and so counts as dimensionless, which leaves m / s.
    EXPECT_EQ(converter->getBaseUnitName(
                  ExpressionEvaluator::getDimensions("Pressure * 2 [m] / 1 [s]", "")),
              "m s^-1");
    // Only dimensions are worked out, so the division by zero does no harm. Pa in base units is
    // m^-1 kg s^-2.
    EXPECT_EQ(converter->getBaseUnitName(ExpressionEvaluator::getDimensions("Pressure / 0", "Pa")),
              "m^-1 kg s^-2");
    // A dimensionless Pressure cannot be added to a length, so the rules for sums hold here as
    // they do in an evaluation.
    EXPECT_THROW(ExpressionEvaluator::getDimensions("Pressure + 1 [m]", ""), expressions::eval);
}
} // namespace
