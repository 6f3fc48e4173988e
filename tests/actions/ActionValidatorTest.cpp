// Validation of action lines against descriptions: one table over the argument forms, with the
// exact messages and the out-parameters left alone on every failure.
#include "QORVDNCore/ActionValidator.h"
#include "QORVDNCore/ActionDescription.h"
#include "QORVDNCore/ValidAction.h"

#include "QORException/Errors.h"
#include "QORUtilities/RawAction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qor
{
namespace
{
// A description built by the test: the protected building operations, opened up.
class TestDescription : public ActionDescription
{
public:
    explicit TestDescription(const std::string& p_name) { setName(p_name); }
    TestDescription(const std::string& p_name, refcnt_ptr<const IActionValidator> p_validator)
        : ActionDescription(p_validator)
    {
        setName(p_name);
    }

    // An empty value set leaves the parameter open to any value, while a filled one is a closed
    // list. Returning the object itself lets calls be chained.
    TestDescription& optional(const std::string& p_name, const std::set<std::string>& p_values = {})
    {
        addOptionalParameter(ActionParamDescription(p_name, p_values));
        return *this;
    }
    TestDescription& group(const std::vector<std::string>& p_names)
    {
        // Binding by reference matters: the names must go into the group stored in the
        // description, and a copy would leave that group empty, hence impossible to satisfy.
        EssentialActionParamGroup& added = addEssentialParameterGroup();
        for (const std::string& name : p_names)
            added.push_back(ActionParamDescription(name, {}));
        return *this;
    }
    // The position counts arguments from 0, not groups, and is independent of how many groups
    // exist.
    TestDescription& fixedGroup(std::size_t p_position, const std::vector<std::string>& p_names)
    {
        EssentialActionParamGroup& added = addEssentialParameterGroup(p_position);
        for (const std::string& name : p_names)
            added.push_back(ActionParamDescription(name, {}));
        return *this;
    }

    // Validation never needs the items, so this override leaves the list as it is.
    void createActionItems(const ValidAction&, refcnt_ptr<const TreeAndLeafReadModel>,
                           ActionItems&) override
    {
    }
};

// "plot": named arguments only, one with a closed set of values.
TestDescription plotDescription()
{
    TestDescription d("plot");
    // "color" is closed to two values and "width" is open, so a single description serves both the
    // refused and the accepted value cases.
    d.optional("color", {"red", "blue"}).optional("width");
    return d;
}

// "load": anonymous arguments allowed; "mode" accepts "fast" or nothing.
TestDescription loadDescription()
{
    TestDescription d("load");
    // The empty parameter name is what permits bare arguments such as "my file.txt". The empty
    // string in the set of "mode" is a different matter: it lets "mode=" pass.
    d.optional("").optional("mode", {"fast", ""});
    return d;
}

// "show": one of "path"/"object" anywhere, and "what" first.
TestDescription showDescription()
{
    TestDescription d("show");
    // The order of adding shows in the results. With no arguments both groups are missing, yet the
    // error names object,path because that group was added first. The names also come out sorted,
    // not in the order given here.
    d.group({"path", "object"}).fixedGroup(0, {"what"});
    return d;
}

// "far": "a" must stand at position 2.
TestDescription farDescription()
{
    TestDescription d("far");
    // With positions counted from 0, at least three arguments are needed: "a=1" alone fails, while
    // "x=0", "y=0", "a=1" passes.
    d.fixedGroup(2, {"a"});
    return d;
}

// "file": its essential group is the anonymous argument, at position 0.
TestDescription fileDescription()
{
    TestDescription d("file");
    // Giving a group the empty name also permits bare arguments, without an optional anonymous
    // parameter. "data.txt" passes alone but fails behind "k=v", where it stands at position 1.
    d.fixedGroup(0, {""});
    return d;
}

// "never": a group without parameters can never be satisfied.
TestDescription neverDescription()
{
    TestDescription d("never");
    // No argument can match an empty list of names, so even "x=1" is refused. The message then has
    // two spaces where the names would be.
    d.group({});
    return d;
}

enum class Outcome
{
    accepted,
    // Used where the action word does not match the description's name.
    badParam,
    // Used for faults in the arguments: their format, a value outside a closed set, or an
    // essential group that is missing or misplaced.
    vdnInvalid
};

struct ValidationCase
{
    const char* label;
    // A function rather than a finished object, so each case builds its own description when it
    // runs and shares no state with the others.
    std::function<TestDescription()> description;
    std::string action;
    std::vector<std::string> arguments;
    Outcome outcome;
    std::vector<ActionArgument> expected; // when accepted
    // The validator step expected to report the fault. Checking it shows which test stopped the
    // action, as when two steps could give similar messages.
    std::string method;                   // when refused
    std::string message;                  // when refused
};

std::ostream& operator<<(std::ostream& p_os, const ValidationCase& p_case)
{
    return p_os << p_case.label;
}

using A = ActionArgument;

// Each row goes from raw arguments to a result. " color = red " is cut at its first '=' and
// trimmed on both sides to ("color", "red"); "width=a=b" gives ("width", "a=b"). An argument
// without '=' is anonymous and keeps its blanks. Unknown names pass unless an essential group is
// then left unsatisfied, and repeated names are both kept.
const std::vector<ValidationCase> s_cases = {
    {"name differs in case",
     plotDescription,
     "Plot",
     {},
     Outcome::badParam,
     {},
     "validateActionName",
     "Action 'Plot' cannot be handled as a plot."},
    {"name differs",
     plotDescription,
     "load",
     {"color=red"},
     Outcome::badParam,
     {},
     "validateActionName",
     "Action 'load' cannot be handled as a plot."},
    {"named arguments are trimmed",
     plotDescription,
     "plot",
     {" color = red ", "width=\t3 "},
     Outcome::accepted,
     {A("color", "red"), A("width", "3")},
     "",
     ""},
    {"two equals split at the first",
     plotDescription,
     "plot",
     {"width=a=b"},
     Outcome::accepted,
     {A("width", "a=b")},
     "",
     ""},
    {"leading equals is a syntax error",
     plotDescription,
     "plot",
     {"=x"},
     Outcome::vdnInvalid,
     {},
     "validateArgumentFormat",
     "Syntax error: plot parameters should have the format: param=value"},
    {"leading equals even with anonymous allowed",
     loadDescription,
     "load",
     {"=x"},
     Outcome::vdnInvalid,
     {},
     "validateArgumentFormat",
     "Syntax error: load parameters should have the format: param=value"},
    {"anonymous without an anonymous description",
     plotDescription,
     "plot",
     {"red"},
     Outcome::vdnInvalid,
     {},
     "validateArgumentFormat",
     "Syntax error: plot parameters should have the format: param=value"},
    {"anonymous keeps its white space",
     loadDescription,
     "load",
     {"  my file.txt "},
     Outcome::accepted,
     {A("", "  my file.txt ")},
     "",
     ""},
    {"unknown name passes with any value",
     plotDescription,
     "plot",
     {"shade=anything"},
     Outcome::accepted,
     {A("shade", "anything")},
     "",
     ""},
    {"value outside the allowed set names the parameter",
     plotDescription,
     "plot",
     {"width=2", "color=green"},
     Outcome::vdnInvalid,
     {},
     "validateArgumentValue",
     "Invalid parameter in plot: 'color'."},
    {"allowed values compare exactly",
     plotDescription,
     "plot",
     {"color=Red"},
     Outcome::vdnInvalid,
     {},
     "validateArgumentValue",
     "Invalid parameter in plot: 'color'."},
    {"empty value refused by a closed set",
     plotDescription,
     "plot",
     {"color="},
     Outcome::vdnInvalid,
     {},
     "validateArgumentValue",
     "Invalid parameter in plot: 'color'."},
    {"empty value passes a set holding it",
     loadDescription,
     "load",
     {"mode="},
     Outcome::accepted,
     {A("mode", "")},
     "",
     ""},
    {"empty value passes an open parameter",
     plotDescription,
     "plot",
     {"width = "},
     Outcome::accepted,
     {A("width", "")},
     "",
     ""},
    {"duplicate names are kept in order",
     plotDescription,
     "plot",
     {"width=1", "width=2"},
     Outcome::accepted,
     {A("width", "1"), A("width", "2")},
     "",
     ""},
    {"no arguments fail the first group",
     showDescription,
     "show",
     {},
     Outcome::vdnInvalid,
     {},
     "validateEssentialParameters",
     "Essential parameter(s) from object,path missing in 'show'."},
    {"essential groups satisfied",
     showDescription,
     "show",
     {"what=x", "object=a"},
     Outcome::accepted,
     {A("what", "x"), A("object", "a")},
     "",
     ""},
    {"fixed group present but out of position",
     showDescription,
     "show",
     {"object=a", "what=x"},
     Outcome::vdnInvalid,
     {},
     "validateEssentialParameters",
     "Essential parameter(s) what missing from position 0 in 'show'."},
    {"fixed group absent",
     showDescription,
     "show",
     {"object=a"},
     Outcome::vdnInvalid,
     {},
     "validateEssentialParameters",
     "Essential parameter(s) from what missing in 'show'."},
    {"fixed position past the last argument",
     farDescription,
     "far",
     {"a=1"},
     Outcome::vdnInvalid,
     {},
     "validateEssentialParameters",
     "Essential parameter(s) a missing from position 2 in 'far'."},
    {"fixed position reached",
     farDescription,
     "far",
     {"x=0", "y=0", "a=1"},
     Outcome::accepted,
     {A("x", "0"), A("y", "0"), A("a", "1")},
     "",
     ""},
    {"anonymous essential group allows anonymous arguments",
     fileDescription,
     "file",
     {"data.txt"},
     Outcome::accepted,
     {A("", "data.txt")},
     "",
     ""},
    {"anonymous essential group out of position",
     fileDescription,
     "file",
     {"k=v", "data.txt"},
     Outcome::vdnInvalid,
     {},
     "validateEssentialParameters",
     "Essential parameter(s)  missing from position 0 in 'file'."},
    {"a group without parameters always fails",
     neverDescription,
     "never",
     {"x=1"},
     Outcome::vdnInvalid,
     {},
     "validateEssentialParameters",
     "Essential parameter(s) from  missing in 'never'."},
};

class ValidationTable : public ::testing::TestWithParam<ValidationCase>
{
};

// Family is the expected exception type. Another type escapes the handler and fails the test, so a
// bad action name cannot pass as an argument fault.
template <class Family>
void expectRefused(const ValidationCase& p_case, const TestDescription& p_description)
{
    // Both outputs start with recognizable contents. A validator that wrote the name or some
    // arguments before finding the fault would change them, and the two checks after the handler
    // would show it.
    std::string name = "untouched";
    std::vector<ActionArgument> arguments = {A("keep", "me")};
    try {
        p_description.validateAction(RawAction(p_case.action, p_case.arguments), name, arguments);
        FAIL() << "accepted";
    } catch (const Family& e) {
        EXPECT_EQ(e.getMessage(), p_case.message);
        EXPECT_EQ(e.className(), "ActionValidator");
        EXPECT_EQ(e.methodName(), p_case.method);
        EXPECT_EQ(e.getErrorType(), errtype::error);
    }
    EXPECT_EQ(name, "untouched");
    EXPECT_EQ(arguments, std::vector<ActionArgument>{A("keep", "me")});
}

TEST_P(ValidationTable, ChecksTheArgumentForms)
{
    const ValidationCase& c = GetParam();
    const TestDescription description = c.description();
    switch (c.outcome) {
    case Outcome::accepted: {
        std::string name;
        // The old entry must vanish: success replaces the list instead of appending to it, as the
        // comparison with the expected arguments proves.
        std::vector<ActionArgument> arguments = {A("stale", "entry")};
        description.validateAction(RawAction(c.action, c.arguments), name, arguments);
        EXPECT_EQ(name, c.action);
        EXPECT_EQ(arguments, c.expected);
        break;
    }
    case Outcome::badParam:
        expectRefused<internal::badParam>(c, description);
        break;
    case Outcome::vdnInvalid:
        expectRefused<vdn::invalid>(c, description);
        break;
    }
}

// The table is defined above in the same source file, so it is initialized before this
// registration. Moving it into another file would lose that guaranteed order.
INSTANTIATE_TEST_SUITE_P(Validator, ValidationTable, ::testing::ValuesIn(s_cases));

TEST(ValidAction, HoldsTheValidatedArgumentsInRawOrder)
{
    // Both the raw action and the description are temporaries that end with this statement, so the
    // getters below must answer from what the ValidAction itself holds.
    const ValidAction action(RawAction("plot", {"width=2", "color = blue"}), plotDescription());
    EXPECT_EQ(action.getName(), "plot");
    // A fatal check, because the indexed reads that follow make sense only with two arguments
    // present.
    ASSERT_EQ(action.getParameterCount(), 2u);
    EXPECT_EQ(action.getParameterName(0), "width");
    EXPECT_EQ(action.getParameterValue(0), "2");
    EXPECT_EQ(action.getParameterName(1), "color");
    EXPECT_EQ(action.getParameterValue(1), "blue");
    // Index 2 equals the count, the first one past the end; access is range-checked and throws
    // instead of reading beyond the list.
    EXPECT_THROW(action.getParameterName(2), std::out_of_range);

    const ValidAction copy = action;
    EXPECT_EQ(copy.getParameterValue(1), "blue");
}

TEST(ValidAction, DoesNotExistAfterAFailedCheck)
{
    // The check runs inside the constructor, so a refused action leaves no half-valid object to
    // use.
    EXPECT_THROW(ValidAction(RawAction("plot", {"color=green"}), plotDescription()), vdn::invalid);
}

// A validator that accepts everything and counts its calls.
class CountingValidator : public IActionValidator
{
public:
    explicit CountingValidator(int* p_calls) : m_calls(p_calls) {}
    void validate(const RawAction& p_raw, const ParseableActionDescription&, std::string& p_name,
                  std::vector<ActionArgument>& p_arguments) const override
    {
        // validate is const, yet it may change the count: constness covers the pointer member, not
        // the int it points to.
        ++*m_calls;
        p_name = p_raw.getName();
        // assign drops earlier contents and leaves exactly one fixed argument, whatever the raw
        // action held. That argument later serves as the mark of this validator.
        p_arguments.assign(1, A("seen", "yes"));
    }

private:
    int* m_calls;
};

TEST(ActionDescription, HandsValidationToTheValidatorItSharesWithItsCopies)
{
    int calls = 0;
    refcnt_ptr<const IActionValidator> validator(new CountingValidator(&calls));
    TestDescription original("any", validator);
    // One reference is the local pointer and the other is held by the description; the validator
    // is shared, not cloned.
    EXPECT_EQ(validator.use_count(), 2);

    TestDescription copy = original;
    TestDescription assigned("other");
    // Assignment must replace both the name "other" and the validator this object was built with.
    assigned = original;
    // The four holders are the local pointer, original, copy and assigned.
    EXPECT_EQ(validator.use_count(), 4);
    EXPECT_EQ(assigned.getName(), "any");

    // "whatever" differs from the description's name "any", and "=bad" is a syntax error in the
    // table above. Acceptance is therefore possible only if the copy uses the counting validator.
    const ValidAction action(RawAction("whatever", {"=bad"}), copy);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(action.getParameterName(0), "seen");
}

TEST(ActionDescription, KeepsParametersAndGroupsInTheOrderAdded)
{
    // The lambda allows the chained, modifying calls on a local object and then yields a const
    // description, so the reads below go through the const getters.
    const TestDescription d = [] {
        TestDescription built("x");
        built.optional("b").optional("a").group({"z", "y"}).fixedGroup(3, {"w"});
        return built;
    }();
    ASSERT_EQ(d.getOptionalParameters().size(), 2u);
    EXPECT_EQ(d.getOptionalParameters()[0].getName(), "b");
    ASSERT_EQ(d.getEssentialParameters().size(), 2u);
    const EssentialActionParamGroup& first = d.getEssentialParameters()[0];
    // The overload without a position leaves the group free to match anywhere among the arguments.
    EXPECT_FALSE(first.isFixedPos());
    ASSERT_EQ(first->size(), 2u);
    // "z" comes before "y": the stored group keeps the order of adding, even though the
    // validator's messages list names sorted.
    EXPECT_EQ((*first)[0].getName(), "z");
    const EssentialActionParamGroup& second = d.getEssentialParameters()[1];
    EXPECT_TRUE(second.isFixedPos());
    // Position 3 is kept as given although the description has just two groups, since it refers to
    // arguments.
    EXPECT_EQ(second.getFixedPos(), 3u);
}
} // namespace
} // namespace qor
