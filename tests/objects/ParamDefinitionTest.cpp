/*
 * Checks a parameter that keeps its value as text and shares its rules with its clones through a
 * counted pointer. The first tests cover setting: which texts the rules accept, how the set and
 * changed flags follow, and what the observer is told. The clone tests then check what a copy
 * takes over and when its default stops depending on its rules. The rest reads the stored text as
 * integers, floats, quantities, booleans, triplets and lists, with or without unit conversion.
 */
#include "QORVDNCore/ParamDefinition.h"

#include "ObjectTestSupport.h"
#include "QORVDNCore/ParamChangeObserver.h"

#include "QORException/Errors.h"
#include "QORUtilities/TripletBase.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

using namespace qor;
using namespace qor::test;

namespace
{
// Records the text and the set flag as they stand during the call, so a recorded "x set" shows
// that both were updated before the observer was told. The parameter does not take ownership;
// these tests keep the observer on the stack.
class CountingObserver : public ParamChangeObserver
{
public:
    void paramChanged(const ParamDefinition* p_param) override
    {
        m_seen.push_back(p_param->getExpression() + (p_param->hasBeenSet() ? " set" : " unset"));
    }
    std::vector<std::string> m_seen;
};

// Builds a parameter whose value was set, not merely defaulted. With the default spec there is no
// list of allowed values, so any text can be stored.
ParamDefinition paramWithValue(const std::string& p_value, const ParamSpec& p_spec = {"P", ""})
{
    ParamDefinition param(makeRules(p_spec));
    param.setValue(p_value);
    return param;
}

// --- allowed values and setting ------------------------------------------------------------

struct AllowedRow
{
    // The type "String List" changes the check: the value is then tested item by item instead of
    // as a whole.
    std::string type;
    std::set<std::string> allowed;
    std::string value;
    bool accepted;
};

TEST(ParamSetValue, AllowedValuesDecideWhatIsStored)
{
    // For a plain type the whole text must equal an allowed value, case included, so "on" and
    // "On,Off" are refused. For a String List the text is split at commas and trimmed items are
    // compared; an empty list passes, while "A,C" fails on its second item. An empty set of
    // allowed values accepts any text.
    const std::vector<AllowedRow> rows = {
        {"", {"On", "Off"}, "On", true},          {"", {"On", "Off"}, "on", false},
        {"", {"On", "Off"}, "", false},           {"", {"On", "Off"}, "On,Off", false},
        {"String List", {"A", "B"}, "A,B", true}, {"String List", {"A", "B"}, " B , A ", true},
        {"String List", {"A", "B"}, "", true},    {"String List", {"A", "B"}, "A,C", false},
        {"", {}, "anything at all", true},
    };
    for (const AllowedRow& row : rows) {
        SCOPED_TRACE(row.type + " '" + row.value + "'");
        ParamDefinition param(makeRules({"Mode", "Off", row.type, row.allowed}));
        CountingObserver observer;
        param.registerChangeObserver(&observer);
        EXPECT_EQ(param.isAllowedValue(row.value), row.accepted);
        if (row.accepted) {
            // The return value is the text held before the call, here the default.
            EXPECT_EQ(param.setValue(row.value), "Off");
            // The text is stored as it was given: " B , A " passes because its items are trimmed
            // for the check, but it keeps its blanks.
            EXPECT_EQ(param.getExpression(), row.value);
            EXPECT_TRUE(param.hasBeenSet());
            EXPECT_TRUE(param.isChanged());
            EXPECT_EQ(observer.m_seen.size(), 1u);
            continue;
        }
        // The check has to come before any change. After a refusal the old text and both flags are
        // as before, and the observer hears nothing.
        EXPECT_EQ(thrownMessage<data::invalid>([&] { param.setValue(row.value); }),
                  "Parameter 'Mode' cannot have value '" + row.value + "'.");
        EXPECT_EQ(param.getExpression(), "Off");
        EXPECT_FALSE(param.hasBeenSet());
        EXPECT_FALSE(param.isChanged());
        EXPECT_TRUE(observer.m_seen.empty());
    }
}

TEST(ParamSetValue, SameTextStillCountsAsAChange)
{
    ParamDefinition param(makeRules({"P", "x"}));
    CountingObserver observer;
    param.registerChangeObserver(&observer);
    // The new text is not compared with the old one, so setting "x" over "x" raises both flags and
    // notifies.
    EXPECT_EQ(param.setValue("x"), "x");
    EXPECT_TRUE(param.isChanged());
    EXPECT_TRUE(param.hasBeenSet());
    // Cleared so that the changed flag seen below can only come from the second call.
    param.clearChanged();
    param.setValue("x");
    EXPECT_TRUE(param.isChanged());
    EXPECT_EQ(observer.m_seen, (std::vector<std::string>{"x set", "x set"}));
}

// The previous text is taken out before the new one is stored: a parameter given its own text
// (short or in heap storage) must keep it and still return it.
TEST(ParamSetValue, ItsOwnTextSetAgainIsKeptAndReturned)
{
    // One character normally fits inside the string object, while 100 need heap storage; moving
    // the old text out works differently in the two cases, so both are tried.
    for (const std::string& text : {std::string("x"), std::string(100, 'y')}) {
        ParamDefinition param(makeRules({"P", "d"}));
        param.setValue(text);
        param.clearChanged();
        EXPECT_EQ(param.setValue(param.getExpression()), text);
        EXPECT_EQ(param.getExpression(), text);
        EXPECT_TRUE(param.isChanged());
        EXPECT_EQ(param.setValue("z"), text);
        EXPECT_EQ(param.getExpression(), "z");
    }
}

// assign is setValue without the previous text: from every starting state (a clone still at
// its rules' default, a value of its own short or on the heap, its own text or its default set
// again, a value the rules refuse) both leave the same value, flags and notifications, and a
// refused value changes nothing either way.
TEST(ParamSetValue, AssignLeavesWhatSetValueLeaves)
{
    // How the parameter stands before the call under test.
    enum class Start
    {
        CloneAtDefault,
        ShortValue,
        LongValue
    };
    // What is passed to the call. Together with the three starting states this gives twelve
    // combinations, and each runs once with setValue and once with assign.
    enum class Given
    {
        NewText,
        LongText,
        OwnText,
        Refused
    };
    const std::string longText(60, 'q');
    for (Start start : {Start::CloneAtDefault, Start::ShortValue, Start::LongValue}) {
        for (Given given : {Given::NewText, Given::LongText, Given::OwnText, Given::Refused}) {
            // The trace shows the enum positions, so "0/2" is a clone at its default that is given
            // its own text.
            SCOPED_TRACE(std::to_string(static_cast<int>(start)) + "/" +
                         std::to_string(static_cast<int>(given)));
            // The default, "a" and the long text are all allowed, so OwnText is accepted from each
            // starting state and "refused" is the one text that fails. The 30-character default is
            // long enough to need heap storage in common string implementations.
            const ParamDefinition original(makeRules(
                {"Mode", std::string(30, 'd'), "", {std::string(30, 'd'), "a", longText}}));
            // Results by form: index 0 holds what setValue left, index 1 what assign left.
            std::vector<std::string> seen[2];
            std::string expression[2];
            std::string error[2];
            bool set[2] = {};
            bool changed[2] = {};
            for (int form = 0; form < 2; ++form) {
                // The clone is built inside this buffer, which therefore needs the type's size and
                // alignment. Each form gets a new clone, so the second run cannot inherit anything
                // from the first.
                alignas(ParamDefinition) unsigned char storage[sizeof(ParamDefinition)];
                ParamDefinition* param = original.cloneAt(storage);
                if (start != Start::CloneAtDefault)
                    param->setValue(start == Start::ShortValue ? "a" : longText);
                // Clearing the flag and registering the observer only now keeps the set that
                // prepared the starting state out of the results.
                param->clearChanged();
                CountingObserver observer;
                param->registerChangeObserver(&observer);
                const std::string text = given == Given::NewText    ? "a"
                                         : given == Given::LongText ? longText
                                                                    : "refused";
                // Chosen after the starting value is in place, so OwnText is the text held at this
                // moment. Binding a reference avoids a copy if getExpression hands out the stored
                // string itself, which is the case where old and new text overlap. For OwnText the
                // local text also says "refused", but it is not used.
                const std::string& value = given == Given::OwnText ? param->getExpression() : text;
                try {
                    if (form == 0)
                        param->setValue(value);
                    else
                        param->assign(value);
                } catch (const data::invalid& invalid) {
                    error[form] = invalid.getMessage();
                }
                seen[form] = observer.m_seen;
                expression[form] = param->getExpression();
                set[form] = param->hasBeenSet();
                changed[form] = param->isChanged();
                // An object built in a buffer is not destroyed by scope or delete, so its
                // destructor is called by hand. It runs after the results are copied out and while
                // the registered observer still exists.
                param->~ParamDefinition();
            }
            EXPECT_EQ(expression[1], expression[0]);
            EXPECT_EQ(seen[1], seen[0]);
            EXPECT_EQ(set[1], set[0]);
            EXPECT_EQ(changed[1], changed[0]);
            EXPECT_EQ(error[1], error[0]);
            // The comparisons above would also pass if both forms failed alike, so this ties the
            // error to the refused text alone.
            EXPECT_EQ(error[0].empty(), given != Given::Refused);
        }
    }
}

TEST(ParamSetValue, UnsetKeepsTheTextAndTellsTheObserver)
{
    ParamDefinition param(makeRules({"P", "d"}));
    CountingObserver observer;
    param.setValue("v");
    // Registered after the first set, so the single record comes from unset.
    param.registerChangeObserver(&observer);
    param.unset();
    // Unset drops the flag and leaves the text; it does not go back to the default "d".
    EXPECT_EQ(param.getExpression(), "v");
    EXPECT_FALSE(param.hasBeenSet());
    EXPECT_EQ(observer.m_seen, (std::vector<std::string>{"v unset"}));
}

TEST(ParamObserver, OnlyOneObserverAtATime)
{
    ParamDefinition param(makeRules({"P", ""}));
    CountingObserver first;
    CountingObserver second;
    param.registerChangeObserver(&first);
    // Registering the same observer twice is refused as well, so the check is whether one is
    // present, not whether it differs.
    for (CountingObserver* again : {&first, &second}) {
        try {
            param.registerChangeObserver(again);
            ADD_FAILURE() << "second observer accepted";
        } catch (const internal::error& error) {
            EXPECT_EQ(error.getMessage(),
                      "Attempt to register observer when one is already registered.");
            EXPECT_EQ(error.methodName(), "registerChangeObserver");
        }
    }
    EXPECT_EQ(param.getChangeObserver(), &first);
    // Passing null removes the current observer and is the step needed before another can be
    // registered. The first observer has recorded nothing by then, because no value was set while
    // it was registered.
    param.registerChangeObserver(nullptr);
    param.registerChangeObserver(&second);
    param.setValue("v");
    EXPECT_TRUE(first.m_seen.empty());
    EXPECT_EQ(second.m_seen.size(), 1u);
}

TEST(ParamClone, StartsFromTheDefaultAndKeepsSetAndInternal)
{
    ParamDefinition param(makeRules({"P", "1"}));
    CountingObserver observer;
    param.registerChangeObserver(&observer);
    param.setValue("5");
    param.setInternal(true);
    std::unique_ptr<ParamDefinition> clone(param.clone());
    // The clone takes its text from the rules' default "1", not the current "5", while the set
    // flag and the internal flag are carried over. It can therefore count as set and still show
    // its default. The changed flag and the observer are not taken over.
    EXPECT_EQ(clone->getExpression(), "1");
    EXPECT_TRUE(clone->hasBeenSet());
    EXPECT_TRUE(clone->isInternal());
    EXPECT_FALSE(clone->isChanged());
    EXPECT_EQ(clone->getChangeObserver(), nullptr);
    EXPECT_EQ(clone->getRules().get(), param.getRules().get()) << "rules are shared";
    // One reference is held by the original and one by the clone, so the count is back to 1 once
    // the clone is gone.
    EXPECT_EQ(param.getRules().use_count(), 2);
    clone.reset();
    EXPECT_EQ(param.getRules().use_count(), 1);
    EXPECT_EQ(param.getExpression(), "5");
}

// The clone made in place is the same clone, and ends like any parameter.
TEST(ParamClone, InPlaceStartsFromTheDefaultAndKeepsSetAndInternal)
{
    ParamDefinition param(makeRules({"P", std::string(40, 'd')}));
    CountingObserver observer;
    param.registerChangeObserver(&observer);
    param.setValue("5");
    param.setInternal(true);
    alignas(ParamDefinition) unsigned char storage[sizeof(ParamDefinition)];
    ParamDefinition* clone = param.cloneAt(storage);
    EXPECT_EQ(clone->getExpression(), std::string(40, 'd'));
    EXPECT_TRUE(clone->hasBeenSet());
    EXPECT_TRUE(clone->isInternal());
    EXPECT_FALSE(clone->isChanged());
    EXPECT_EQ(clone->getChangeObserver(), nullptr);
    EXPECT_EQ(param.getRules().use_count(), 2);
    // The destructor gives up the clone's reference to the shared rules. Without this call the
    // count would stay at 2, because the buffer going out of scope runs no destructor.
    clone->~ParamDefinition();
    EXPECT_EQ(param.getRules().use_count(), 1);
}

// A clone made in place reads its default from its rules until it is set: each typed read, a
// copy and the previous value returned by the first set must give that default, and new rules
// (a context switch) must not change a value that was never set.
TEST(ParamClone, InPlaceDefaultIsReadFromItsRulesUntilSet)
{
    ParamDefinition param(makeRules({"P", "2.5,4,8"}));
    alignas(ParamDefinition) unsigned char storage[sizeof(ParamDefinition)];
    ParamDefinition* clone = param.cloneAt(storage);
    EXPECT_EQ(clone->getValue(false, "", false), "2.5,4,8");
    EXPECT_EQ(clone->splitValue(), (std::vector<std::string>{"2.5", "4", "8"}));
    // These three numbers are exact in binary floating point, so comparing the floats with == is
    // sound here.
    EXPECT_EQ(clone->getFloatArray(), (std::vector<float>{2.5f, 4.0f, 8.0f}));
    // Copied while the clone has no value of its own, so the copy has to carry the default with
    // it. The later change of the clone's rules and value must not reach it.
    ParamDefinition copy(*clone);
    EXPECT_EQ(copy.getExpression(), "2.5,4,8");

    // The default reported by getDefaultValue follows the new rules at once, while the value stays
    // "2.5,4,8". An unset clone must therefore hold on to its first default when its rules are
    // replaced.
    clone->setRules(makeRules({"P", "7"}));
    EXPECT_EQ(clone->getExpression(), "2.5,4,8") << "the value stays that of its first rules";
    EXPECT_EQ(clone->getDefaultValue(), "7");
    // The previous value returned is the old default and not "7", the default of the rules now in
    // force.
    EXPECT_EQ(clone->setValue("3"), "2.5,4,8");
    EXPECT_EQ(clone->getIntValue(), 3);
    EXPECT_EQ(copy.getExpression(), "2.5,4,8") << "the copy keeps its own value";
    // The buffer is used again below, so the first clone has to end before a second one is built
    // in the same place.
    clone->~ParamDefinition();

    ParamDefinition* second = param.cloneAt(storage);
    // Here the argument is the default the clone is still reading from its rules. It must survive
    // becoming the clone's own value, and the call counts as a change although the text is the
    // same.
    EXPECT_EQ(second->setValue(second->getExpression()), "2.5,4,8") << "its default set again";
    EXPECT_EQ(second->getExpression(), "2.5,4,8");
    EXPECT_TRUE(second->isChanged());
    second->~ParamDefinition();
}

TEST(ParamRules, ReadsAndExtraRules)
{
    // The rules are filled in through a plain pointer first, because the parameter receives them
    // as const and shares them from then on.
    auto* rules = new ParamDefRules("Size", "local", "remote", "Float", "1 [m]", "Geometry");
    rules->m_remotePath = "/A:a";
    rules->m_extraRules["Hint"] = "big";
    rules->m_extraListRules["Choices"] = {"x", "y"};
    // Braces are needed: with parentheses the line would be parsed as the declaration of a
    // function named param.
    ParamDefinition param{refcnt_ptr<const ParamDefRules>(rules)};
    EXPECT_EQ(param.getName(), "Size");
    EXPECT_EQ(param.getLocalType(), "local");
    EXPECT_EQ(param.getRemoteType(), "remote");
    EXPECT_EQ(param.getRemotePath(), "/A:a");
    EXPECT_TRUE(param.typeIs("Float"));
    EXPECT_TRUE(param.categoryIs("Geometry"));
    EXPECT_EQ(param.getExpression(), "1 [m]");
    // The kind asked for must match as well as the name: "Hint" is found as a single value but not
    // as a list.
    EXPECT_TRUE(param.hasExtraRule("Hint", ParamDefinition::EXTRA_SINGLE_VALUE_RULE));
    EXPECT_FALSE(param.hasExtraRule("Hint", ParamDefinition::EXTRA_LIST_RULE));
    EXPECT_TRUE(param.hasExtraRule("Choices", ParamDefinition::EXTRA_LIST_RULE));
    EXPECT_FALSE(param.hasExtraRule("Hint", 2));
    EXPECT_EQ(param.getExtraRulesString("Hint"), "big");
    // A rule that does not exist reads as an empty string, and below as an empty list, so a caller
    // that must tell missing from empty has to ask hasExtraRule.
    EXPECT_EQ(param.getExtraRulesString("None"), "");
    EXPECT_EQ(param.getExtraRulesStrList("Choices"), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(param.getExtraRulesStrList("None").empty());
    EXPECT_EQ(ParamDefRules().m_category, "Other");
}

// --- literals ------------------------------------------------------------------------------

struct LiteralRow
{
    std::string text;
    // True when the whole text is one number, optionally followed by units in brackets.
    bool literal;
    double value;
    std::string units;
};

TEST(ParamLiterals, QuantityLiteralForms)
{
    // 79 characters of units is the longest form still read as a literal; the row with one more is
    // not a literal at all, rather than one with shortened units.
    const std::string units79(79, 'u');
    // After the number one bracket pair may follow and then nothing else, so "2 [m] 3" and "2 m"
    // are refused. Blanks after the opening bracket are dropped but those before the closing one
    // are kept, so "[ m ]" gives "m ". Empty brackets mean no units. The number must be complete:
    // "1e", "." and "inf" do not count.
    const std::vector<LiteralRow> rows = {
        {"3", true, 3, ""},
        {" 3.5 ", true, 3.5, ""},
        {"1e3", true, 1000, ""},
        {"-.5", true, -0.5, ""},
        {"+4.", true, 4, ""},
        {"2 [m s^-1]", true, 2, "m s^-1"},
        {"2[m]", true, 2, "m"},
        {"2 [ m ]", true, 2, "m "},
        {"2 [ ]", true, 2, ""},
        {"2 []", true, 2, ""},
        {"2 [" + units79 + "]", true, 2, units79},
        {"2 [" + units79 + "u]", false, 0, ""},
        {"2 [m] 3", false, 0, ""},
        {"2 m", false, 0, ""},
        {"[m] 2", false, 0, ""},
        {"1 [m] x", false, 0, ""},
        {"2 [m", false, 0, ""},
        {"abc", false, 0, ""},
        {"1e", false, 0, ""},
        {".", false, 0, ""},
        {"inf", false, 0, ""},
        {"1,5", false, 0, ""},
    };
    for (const LiteralRow& row : rows) {
        SCOPED_TRACE("'" + row.text + "'");
        ParamDefinition param = paramWithValue(row.text);
        if (row.text.find(',') == std::string::npos) {
            EXPECT_EQ(param.isPureNumeric(), row.literal);
        }
        if (!row.literal)
            continue;
        Quantity quantity = param.getQuantityValue();
        // Compared as floats with a small tolerance, as the value may have passed through a
        // narrower type or some rounding.
        EXPECT_FLOAT_EQ(static_cast<float>(quantity.getValue()), static_cast<float>(row.value));
        EXPECT_EQ(quantity.getUnits(), row.units);
    }
}

TEST(ParamLiterals, NumbersAreReadUnderTheCLocale)
{
    const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"};
    // The string returned by setlocale may be overwritten by a later call, so the name is copied
    // before the locale is changed.
    std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* found = nullptr;
    // Locale names differ between systems, so several are tried. A name that is not installed
    // returns null and leaves the current locale alone.
    for (const char* name : commaLocales) {
        if (std::setlocale(LC_ALL, name)) {
            found = name;
            break;
        }
    }
    // Nothing has to be restored on this way out, since no setlocale call succeeded.
    if (!found)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // A reader bound to the locale would stop at the point and take "3.5" as 3. In the conversion
    // below it would take 1.5 as 1 and give 1000 instead of 1500.
    ParamDefinition param = paramWithValue("3.5 [m], 2.25");
    std::vector<float> numbers = param.getFloatArray();
    std::string converted = paramWithValue("1.5 [m]").getValue(true, "mm", false);
    // The reads are finished, so the earlier locale is put back before the checks and later tests
    // do not run under the changed one.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(numbers, (std::vector<float>{3.5f, 2.25f})) << found;
    EXPECT_EQ(converted, "1500");
}

// --- typed reads ---------------------------------------------------------------------------

struct IntRow
{
    std::string text;
    int expected;
    std::string error; // empty: the read succeeds
};

TEST(ParamReads, IntegerReads)
{
    // Fractions are cut toward zero, so 4.7 gives 4 and -4.7 gives -4. Both ends of the 32-bit
    // range are accepted and one step beyond either is an error, not a wrapped number. Units are
    // refused, but empty brackets count as none. The lowest value is written as a subtraction
    // because 2147483648 does not fit an int literal.
    const std::vector<IntRow> rows = {
        {"42", 42, ""},
        {" 42 ", 42, ""},
        {"+7", 7, ""},
        {"-0", 0, ""},
        {"4.7", 4, ""},
        {"-4.7", -4, ""},
        {"2147483647", 2147483647, ""},
        {"-2147483648", -2147483647 - 1, ""},
        {"2 []", 2, ""},
        {"", 0, "No value for parameter Count."},
        {"2 [m]", 0, "Integer parameter value 2 [m] must be Dimensionless."},
        {"2147483648", 0, "Integer parameter value 2147483648 is out of range."},
        {"-2147483649", 0, "Integer parameter value -2147483649 is out of range."},
        {"99999999999999999999", 0,
         "Integer parameter value 99999999999999999999 is out of range."},
        {"1e10", 0, "Integer parameter value 1e10 is out of range."},
    };
    for (const IntRow& row : rows) {
        SCOPED_TRACE("'" + row.text + "'");
        ParamDefinition param = paramWithValue(row.text, {"Count", ""});
        if (row.error.empty()) {
            EXPECT_EQ(param.getIntValue(), row.expected);
        } else {
            EXPECT_EQ(thrownMessage<data::invalid>([&] { param.getIntValue(); }), row.error);
        }
        EXPECT_EQ(param.getExpression(), row.text) << "a read never changes the value";
    }
}

TEST(ParamReads, ExpressionsTheEvaluatorCannotReadPassItsErrorOn)
{
    // This is no literal, so it goes to the expression evaluator, which has no value for Length
    // here. The error arrives in the evaluator's own family and is not turned into data::invalid.
    ParamDefinition param = paramWithValue("Length * 2", {"Count", ""});
    EXPECT_THROW(param.getIntValue(), expressions::error);
    EXPECT_THROW(param.getFloatValue(), expressions::error);
    // One unreadable item fails the whole array; no partial result is returned.
    EXPECT_THROW(paramWithValue("1, x").getIntArray(), expressions::error);
    EXPECT_THROW(paramWithValue("1 +").getFloatValue(), expressions::eval);
}

TEST(ParamReads, FloatsAndQuantities)
{
    ParamDefinition length = paramWithValue("2 [m]");
    EXPECT_FLOAT_EQ(length.getFloatValue(), 2.0f);
    EXPECT_FLOAT_EQ(length.getFloatValue("mm"), 2000.0f);
    EXPECT_FLOAT_EQ(length.getFloatValue(""), 2.0f) << "no units: the value's own";
    // Metres cannot become seconds, and a typed read throws in that case, whereas getValue returns
    // the literal unchanged.
    EXPECT_EQ(thrownMessage<data::invalid>([&] { length.getFloatValue("s"); }),
              "Cannot convert from units 'm' to units 's'.");
    EXPECT_EQ(thrownMessage<data::invalid>([] {
                  paramWithValue("", {"Width", ""}).getFloatValue();
              }),
              "Value for parameter 'Width' is empty.");
    // Temperatures are converted with their offset: 100 + 273.15 gives 373.15.
    EXPECT_FLOAT_EQ(paramWithValue("100 [C]").getFloatValue("K"), 373.15f);
}

struct BoolRow
{
    std::string text;
    bool recognised;
    bool value;
};

TEST(ParamReads, Booleans)
{
    const std::vector<BoolRow> rows = {
        {"true", true, true}, {" TRUE ", true, true},  {"yes", true, true}, {"on", true, true},
        {"1", true, true},    {"false", true, false},  {"No", true, false}, {"off", true, false},
        {"0", true, false},   {"maybe", false, false}, {"", false, false},  {"2", false, false},
    };
    for (const BoolRow& row : rows) {
        SCOPED_TRACE("'" + row.text + "'");
        // Starts as the opposite of the expected value, so a recognised text must really write the
        // output and an unrecognised one must not.
        bool value = !row.value;
        EXPECT_EQ(ParamDefinition::readBoolean(row.text, value), row.recognised);
        ParamDefinition param = paramWithValue(row.text, {"Visible", ""});
        if (row.recognised) {
            EXPECT_EQ(value, row.value);
            EXPECT_EQ(param.getBoolValue(), row.value);
            continue;
        }
        EXPECT_EQ(value, !row.value) << "an unread text leaves the output alone";
        EXPECT_EQ(thrownMessage<data::invalid>([&] { param.getBoolValue(); }),
                  "Parameter 'Visible' (of type boolean) cannot have value '" + row.text + "'.");
    }
}

TEST(ParamReads, TripletsAndArrays)
{
    // Each item is converted from its own units, so 3 cm becomes 30 mm beside 1000 and 2000.
    TripletBase<float> triplet = paramWithValue("1 [m], 2 [m], 3 [cm]").getTripletValue("mm");
    EXPECT_EQ(triplet, TripletBase<float>(1000.0f, 2000.0f, 30.0f));
    EXPECT_EQ(paramWithValue("1,2,3").getTripletValue(), TripletBase<float>(1, 2, 3));
    // Too few, too many and no values at all give the same error; nothing is padded or cut.
    for (const char* text : {"1, 2", "1,2,3,4", ""})
        EXPECT_EQ(thrownMessage<data::invalid>([&] {
                      paramWithValue(text, {"Origin", ""}).getTripletValue();
                  }),
                  "Parameter Origin must have exactly three values.")
            << text;
    EXPECT_EQ(paramWithValue("1, 2,3").getIntArray(), (std::vector<int>{1, 2, 3}));
    // An empty text is a valid array of no items, while the single-value reads treat it as an
    // error.
    EXPECT_TRUE(paramWithValue("").getIntArray().empty());
    // 1 m is 100 cm and 2 mm is 0.2 cm. Without target units, as in the next check, the numbers
    // are returned as written and items with and without units may be mixed.
    EXPECT_EQ(paramWithValue("1 [m], 2 [mm]").getFloatArray("cm"),
              (std::vector<float>{100.0f, 0.2f}));
    EXPECT_EQ(paramWithValue("1 [m], 2").getFloatArray(), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(paramWithValue("a, b ,c").splitValue(), (std::vector<std::string>{"a", "b", "c"}));
}

// --- values with conversion ---------------------------------------------------------------

struct ConvertRow
{
    std::string value;
    // Asks for bare numbers: "1 [m]" loses its units even when no target units are given.
    bool convert;
    // Target units, or empty for none. When they are given, conversion takes place even with
    // convert false, as the second "1 [m]" to "mm" row shows.
    std::string units;
    // Passed as the last argument of getValue. For 10 C in F it gives 18, which is 10 * 1.8
    // without the offset of 32; with the offset the result would be 50.
    bool flag;
    std::string expected;
};

TEST(ParamGetValue, ConvertsQuantityLiteralsOnly)
{
    // Items are handled one by one and joined again with a bare comma: "1 [m], 2 [ft]" in mm gives
    // 1000 and 2 * 304.8 = 609.6. Names such as Length pass through unchanged, and a number
    // without units is not scaled. If only one item cannot be converted, the others still are.
    const std::vector<ConvertRow> rows = {
        {"1 [m], Length", false, "", false, "1 [m], Length"},
        {"1 [m], Length", true, "", false, "1,Length"},
        {"Length", true, "", false, "Length"},
        {"Length", true, "mm", false, "Length"},
        {"1 [m]", true, "mm", false, "1000"},
        {"1 [m]", false, "mm", false, "1000"},
        {" 0.1 ", true, "", false, "0.1"},
        {"2.5", true, "mm", false, "2.5"},
        {"1 [m], 2 [ft]", true, "mm", false, "1000,609.6"},
        {"100 [C]", true, "F", false, "212"},
        {"10 [C]", true, "F", true, "18"},
        {"", true, "mm", false, ""},
        // Refused conversions keep the literal as written, never a bare number.
        {"1 [m]", true, "s", false, "1 [m]"},
        {"1 [furlong]", true, "m", false, "1 [furlong]"},
        {"1 [m], 2 [s]", true, "mm", false, "1000,2 [s]"},
    };
    for (const ConvertRow& row : rows) {
        SCOPED_TRACE("'" + row.value + "' to '" + row.units + "'");
        EXPECT_EQ(paramWithValue(row.value).getValue(row.convert, row.units, row.flag),
                  row.expected);
    }
}

TEST(ParamTextUtilities, NameValueMapKeepsTheFirstValue)
{
    // A repeated name keeps its first value, so the later "a=2" is ignored. Blanks around the name
    // and the value are trimmed.
    std::map<std::string, std::string> map =
        ParamDefinition::createNameValueMap({"a=1", "a=2", "b = 3"});
    EXPECT_EQ(map, (std::map<std::string, std::string>{{"a", "1"}, {"b", "3"}}));
    // The split is at the first "=", so the value may itself contain further ones.
    EXPECT_EQ(ParamDefinition::splitNameValue("x = y = z"),
              std::make_pair(std::string("x"), std::string("y = z")));
}
} // namespace
