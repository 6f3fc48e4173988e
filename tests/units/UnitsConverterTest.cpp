/*
 * Checks unit conversion at three levels: the shared UnitsConverter, Quantity, which keeps a value
 * together with its units, and ExpressionEvaluator, which turns text into a Quantity. The
 * converter answers false for what it cannot do and leaves its output alone, while
 * Quantity::convertTo and the evaluator throw. An absolute temperature is converted with its
 * offset; a difference, or a temperature inside a compound unit, by scale only. The evaluator's
 * engine is static state, so the test that installs one also takes it out again.
 */
#include "QORUnits/UnitsConverter.h"
#include "QORUnits/Quantity.h"
#include "QORUnits/UnitDimensions.h"

#include "QORException/Errors.h"
#include "QORExpressions/ExpressionEvaluator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qor;

namespace
{
struct ConversionRow
{
    std::string from;
    std::string to;
    double value;
    double expected;
    // Turns off temperature offsets: 10 C to F gives 10 * 1.8 = 18 with it and 50 without it.
    bool difference;
};

TEST(UnitsConverter, ConversionTable)
{
    // Powers scale with their units: 10 m s^-1 is 10 * 3600 / 1000 = 36 km h^-1, and 1 per F is
    // 1.8 per K because a kelvin spans 1.8 Fahrenheit degrees. Repeated units add their powers, so
    // m^0.5 m^0.5 is a plain metre.
    const std::vector<ConversionRow> rows = {
        {"m", "mm", 1.5, 1500, false},
        {"km", "m", 2, 2000, false},
        {"in", "cm", 1, 2.54, false},
        {"ft", "m", 10, 3.048, false},
        {"h", "s", 1, 3600, false},
        {"min", "ms", 1, 60000, false},
        {"lb", "kg", 1, 0.45359237, false},
        {"g", "kg", 500, 0.5, false},
        {"kg m s^-2", "N", 3, 3, false},
        {"bar", "kPa", 1, 100, false},
        {"MPa", "Pa", 2, 2e6, false},
        {"psi", "Pa", 1, 6894.757293168361, false},
        {"N m", "J", 4, 4, false},
        {"J s^-1", "W", 5, 5, false},
        {"Hz", "s^-1", 50, 50, false},
        {"deg", "rad", 180, 3.141592653589793, false},
        {"m s^-1", "km h^-1", 10, 36, false},
        {"kg m^-3", "g cm^-3", 1000, 1, false},
        {"m^0.5 m^0.5", "mm", 1, 1000, false},
        {"", "", 7, 7, false},
        // Absolute temperatures carry their offsets.
        {"C", "K", 0, 273.15, false},
        {"K", "C", 0, -273.15, false},
        {"F", "C", 212, 100, false},
        {"C", "F", -40, -40, false},
        {"K", "F", 0, -459.67, false},
        {"R", "K", 491.67, 273.15, false},
        {"F", "R", 0, 459.67, false},
        // Differences, and temperatures inside compounds, convert by scale only.
        {"C", "F", 10, 18, true},
        {"K", "C", 5, 5, true},
        {"F", "R", 9, 9, true},
        {"R", "K", 9, 5, true},
        {"J kg^-1 C^-1", "J kg^-1 K^-1", 4186, 4186, false},
        {"W m^-1 F^-1", "W m^-1 K^-1", 1, 1.8, false},
    };
    for (const ConversionRow& row : rows) {
        SCOPED_TRACE(row.from + " -> " + row.to + (row.difference ? " (difference)" : ""));
        double out = -1;
        ASSERT_TRUE(UnitsConverter::instance()->convertUnits(row.from, row.to, row.value, out,
                                                             row.difference));
        // The tolerance is relative for large results and absolute for small ones: 2e6 may be off
        // by 0.002, and an expected 0.5 by 1e-9.
        EXPECT_NEAR(out, row.expected, 1e-9 * std::max(1.0, std::abs(row.expected)));
        if (row.difference) {
            double viaDifference = -1;
            ASSERT_TRUE(UnitsConverter::instance()->convertDifferenceUnits(
                row.from, row.to, row.value, viaDifference));
            EXPECT_EQ(viaDifference, out);
        }
    }
}

TEST(UnitsConverter, RefusesUnknownMalformedAndIncompatibleUnits)
{
    // Symbols are case-sensitive, so m does not convert to M, and a power needs a unit before it
    // and a number after it. Angle counts as a dimension of its own, which is why rad does not
    // convert to a plain number.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"m", "s"},   {"m", ""},   {"", "m"},  {"furlong", "m"}, {"m", "M"},  {"m^", "m"},
        {"m^x", "m"}, {"^2", "m"}, {"N", "J"}, {"C", "Pa"},      {"rad", ""}, {"m s^-1", "m s^-2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first + " -> " + row.second);
        double out = 42;
        EXPECT_FALSE(UnitsConverter::instance()->convertUnits(row.first, row.second, 1.0, out));
        EXPECT_FALSE(
            UnitsConverter::instance()->convertDifferenceUnits(row.first, row.second, 1.0, out));
        EXPECT_EQ(out, 42) << "a refused conversion leaves the output alone";
        float floatOut = 42;
        EXPECT_FALSE(
            UnitsConverter::instance()->convertUnits(row.first, row.second, 1.0f, floatOut));
        EXPECT_EQ(floatOut, 42);
    }
}

TEST(UnitsConverter, DimensionsAndBaseUnitNames)
{
    UnitsConverter* converter = UnitsConverter::instance();
    // Base names come in a fixed order, length, mass, time, whatever the order of the input, so N
    // gives m kg s^-2. A power of 1 is left unwritten and cancelled units vanish.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"N", "m kg s^-2"}, {"km h^-1", "m s^-1"}, {"psi", "m^-1 kg s^-2"}, {"deg", "rad"},
        {"F", "K"},         {"m^0.5", "m^0.5"},    {"m^0.5 m^0.5", "m"},    {"", ""},
        {"m m^-1", ""},
    };
    for (const auto& row : rows) {
        UnitDimensions dimensions;
        ASSERT_TRUE(converter->getDimensions(row.first, dimensions)) << row.first;
        EXPECT_EQ(converter->getBaseUnitName(dimensions), row.second) << row.first;
    }
    UnitDimensions untouched;
    // A nonzero power set beforehand shows that a failed lookup neither clears nor half fills its
    // output.
    untouched.set(UnitDimensions::MASS, 3);
    EXPECT_FALSE(converter->getDimensions("parsec", untouched));
    EXPECT_EQ(untouched.get(UnitDimensions::MASS), 3);
    EXPECT_TRUE(converter->isValidUnits("kg m^-3"));
    EXPECT_FALSE(converter->isValidUnits("kg m^-3 x"));
}

TEST(Quantity, ConvertToChangesValueAndUnitsOrNothing)
{
    Quantity quantity(100, "C");
    quantity.convertTo("F");
    EXPECT_DOUBLE_EQ(quantity.getValue(), 212);
    EXPECT_EQ(quantity.getUnits(), "F");
    quantity.convertTo("");
    EXPECT_EQ(quantity.getUnits(), "F") << "empty units keep the quantity";
    try {
        // The error leaves the quantity as the first conversion made it, 212 F, so it is still
        // usable after the catch.
        quantity.convertTo("m");
        ADD_FAILURE() << "converted a temperature to a length";
    } catch (const data::invalid& error) {
        EXPECT_EQ(error.getMessage(), "Cannot convert from units 'F' to units 'm'.");
        EXPECT_EQ(error.className(), "Quantity");
    }
    EXPECT_DOUBLE_EQ(quantity.getValue(), 212);
    EXPECT_EQ(quantity.getUnits(), "F");
    Quantity difference(10, "C");
    difference.convertTo("F", true);
    EXPECT_DOUBLE_EQ(difference.getValue(), 18);
}

TEST(Quantity, TextForms)
{
    EXPECT_EQ(Quantity(2.5, "m s^-1").getValUnitsString(), "2.5 [m s^-1]");
    EXPECT_EQ(Quantity(3, "").getValUnitsString(), "3");
    Quantity parsed;
    // Blanks are skipped before the number, the bracket and the units, but the units run up to the
    // closing bracket, so the blank after kg stays in them.
    ASSERT_TRUE(Quantity::parseLiteral(" -1.25e2 [ kg ] ", parsed));
    EXPECT_DOUBLE_EQ(parsed.getValue(), -125);
    EXPECT_EQ(parsed.getUnits(), "kg ");
    Quantity untouched(9, "s");
    EXPECT_FALSE(Quantity::parseLiteral("1 [m] 2", untouched));
    EXPECT_FALSE(Quantity::parseLiteral("1 [m", untouched));
    EXPECT_FALSE(Quantity::parseLiteral("", untouched));
    EXPECT_EQ(untouched.getValue(), 9);
    EXPECT_EQ(untouched.getUnits(), "s");
}

// Ignores both texts, so an answer in seconds proves that the evaluator asked this engine.
class FixedEngine : public ExpressionEngine
{
public:
    Quantity evalSingleValue(const std::string&, const std::string&) const override
    {
        return Quantity(7, "s");
    }
};

TEST(ExpressionEvaluator, NumbersWithUnitsAndAReplaceableEngine)
{
    // No engine is installed yet: plain numbers with units still evaluate, while a name such as x
    // needs an engine and raises fundvars.
    Quantity value = ExpressionEvaluator::evalSingleValue("2 [m]", "Width");
    EXPECT_EQ(value.getValue(), 2);
    EXPECT_EQ(value.getUnits(), "m");
    try {
        ExpressionEvaluator::evalSingleValue("Length *", "Width");
        ADD_FAILURE() << "evaluated an incomplete text";
    } catch (const expressions::eval& error) {
        // Positions count from 1 and the text has 8 characters, so 9 lies just past its end.
        EXPECT_EQ(error.getMessage(), "Expression 'Length *' for 'Width' cannot be evaluated: "
                                      "unexpected end at position 9.");
    }
    EXPECT_THROW(ExpressionEvaluator::evalSingleValue("x", ""), expressions::fundvars);

    EXPECT_EQ(ExpressionEvaluator::setEngine(std::make_unique<FixedEngine>()), nullptr);
    EXPECT_EQ(ExpressionEvaluator::evalSingleValue("anything", "").getUnits(), "s");
    // Passing null hands the engine back to the caller, who now owns it, and restores the
    // behaviour without an engine for later tests.
    std::unique_ptr<ExpressionEngine> previous = ExpressionEvaluator::setEngine(nullptr);
    EXPECT_NE(previous, nullptr);
    EXPECT_THROW(ExpressionEvaluator::evalSingleValue("anything", ""), expressions::fundvars);
}
} // namespace
