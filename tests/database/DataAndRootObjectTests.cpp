/*
 * Pins down how a data object takes, refuses and clones parameter values, and what the database's
 * root object refuses or answers. The data tests share one VIEW object that is given a path but is
 * not filed in the database, so its setters run without a parent or a listener. Its class counts
 * passes through setValueInternal, which lets a test tell a value that was merely stored from one
 * that also started an update. Errors are compared by message, class and method through errorOf.
 * The root tests instead take the root from a freshly reset database.
 */
#include "DatabaseTestSupport.h"

#include "QORVDNCore/RootVDNObject.h"

#include "QORException/Errors.h"

#include <gmock/gmock.h>

#include <functional>
#include <sstream>
#include <typeinfo>
#include <utility>

using namespace qor;
using namespace qor::dbtest;

namespace
{

// Counts the changes that go through setValueInternal (those that start an update).
class CountingObject : public TestObject
{
public:
    using DataVDNObject::addFunction;
    using DataVDNObject::addScheduler;
    using DataVDNObject::addSchedulerLink;
    using DataVDNObject::findParam;
    using DataVDNObject::setValueInternal;
    using TestObject::TestObject;

    // Counts before delegating, so a call that the base class refuses is counted as well. Clones
    // are plain DataVDNObject instances and do not count.
    std::string setValueInternal(ParamDefinition* p_param, const std::string& p_value) override
    {
        ++internalSets;
        return DataVDNObject::setValueInternal(p_param, p_value);
    }
    // Still 0 after SetUp, because adding parameters does not pass through setValueInternal.
    int internalSets = 0;
};

class DataVDNObjectTest : public DatabaseTest
{
protected:
    // The base SetUp resets the library's singletons before the object gets its path and
    // parameters. The three parameters cover a Logical one with a default, a Logical one with an
    // empty default, and an untyped one.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_object.initialize("", "View 1");
        m_object.addParam("Visibility", "true", "Logical");
        m_object.addParam("Flag", "", "Logical");
        m_object.addParam("Colour", "red");
    }
    CountingObject m_object{"VIEW"};
};

TEST_F(DataVDNObjectTest, ALogicalValueOfTheSameMeaningStartsNoUpdate)
{
    struct Row
    {
        const char* value;
        const char* undoLine;
        int internalSets;
    };
    // The rows build on each other. "true" and "yes" mean the same, so the second row changes the
    // stored text without a pass through setValueInternal. "false" changes the meaning and makes
    // one pass, and its line names "yes" because that is what the row before left behind.
    const std::vector<Row> rows = {
        {"true", "/VIEW:View 1/Visibility = true", 0},
        {"yes", "/VIEW:View 1/Visibility = yes", 0},
        {"false", "/VIEW:View 1/Visibility = yes", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        // Zeroed per row, so that the expected count is that row's own and not a running total.
        m_object.internalSets = 0;
        EXPECT_EQ(row.undoLine, m_object.setValue("Visibility", row.value));
        EXPECT_EQ(row.internalSets, m_object.internalSets);
        EXPECT_EQ(row.value, m_object.getValue("Visibility"));
    }
}

TEST_F(DataVDNObjectTest, ALogicalParameterRefusesANonBooleanAndKeepsItsValue)
{
    // The refusal comes from ParamDefinition while the text is turned into a boolean, before
    // setValueInternal is reached, hence the count of 0 below.
    EXPECT_EQ("Parameter 'Visibility' (of type boolean) cannot have value 'maybe'.",
              errorOf([&] { m_object.setValue("Visibility", "maybe"); }, "ParamDefinition",
                      "getBoolValue"));
    EXPECT_EQ("true", m_object.getValue("Visibility"));
    EXPECT_EQ(0, m_object.internalSets);
}

// A Logical parameter whose default is empty must still be settable.
TEST_F(DataVDNObjectTest, ALogicalParameterWithoutValueCanBeSet)
{
    // The returned line gives the value to go back to, here nothing. Going from no value to "on"
    // counts as a change, so one update starts.
    EXPECT_EQ("/VIEW:View 1/Flag = ", m_object.setValue("Flag", "on"));
    EXPECT_EQ(1, m_object.internalSets);
    EXPECT_EQ("on", m_object.getValue("Flag"));
}

// Unsetting (and so undoing the first set of) such a parameter goes back to its empty default;
// any other text that is no boolean is still refused.
TEST_F(DataVDNObjectTest, ALogicalParameterWithoutValueCanBeUnsetAgain)
{
    m_object.setValue("Flag", "on");
    m_object.unsetParam("Flag");
    EXPECT_EQ("", m_object.getValue("Flag"));
    EXPECT_FALSE(m_object.getParam("Flag")->hasBeenSet());
    // One pass for setting "on" and one for unsetting it: unsetParam goes through setValueInternal
    // too.
    EXPECT_EQ(2, m_object.internalSets);

    // An empty text is accepted for Flag because its default is empty; the same text is refused
    // below for Visibility, whose default is "true".
    EXPECT_EQ("/VIEW:View 1/Flag = ", m_object.setValue("Flag", ""));
    EXPECT_EQ(
        "Parameter 'Flag' (of type boolean) cannot have value 'maybe'.",
        errorOf([&] { m_object.setValue("Flag", "maybe"); }, "ParamDefinition", "getBoolValue"));
    EXPECT_EQ(
        "Parameter 'Visibility' (of type boolean) cannot have value ''.",
        errorOf([&] { m_object.setValue("Visibility", ""); }, "ParamDefinition", "getBoolValue"));
    EXPECT_EQ("true", m_object.getValue("Visibility"));
}

// The updater's form for the library's own classes sets a parameter without a local type
// directly; it must still refuse what assignValue refuses (a text that is no boolean for a
// "Logical" parameter, an unknown name) with the same error, and store what it stores.
TEST_F(DataVDNObjectTest, TheLibraryClassFormSetsWhatAssignValueSets)
{
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"Visibility", "maybe"}, {"Visibility", "yes"}, {"Visibility", "false"},
        {"Flag", "on"},          {"Flag", ""},          {"Flag", "maybe"},
        {"Colour", "blue"},      {"Nope", "1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.first) + " = " + row.second);
        std::string error[2];
        std::string value[2];
        bool set[2] = {};
        // Form 0 goes through assignValue and form 1 through assignLibraryClassValue, each on a
        // fresh clone, so no row sees what another one set. The outcomes are compared with each
        // other and not with fixed texts: a row holds as long as both forms agree.
        for (int form = 0; form < 2; ++form) {
            std::unique_ptr<VDNObject> copy(m_object.clone());
            const VDNObject& made = *copy;
            // The clone has to be exactly a DataVDNObject and not a CountingObject, whose own
            // setValueInternal would make it something other than a library class.
            ASSERT_EQ(typeid(made), typeid(DataVDNObject));
            copy->initialize("", "View 1");
            auto& data = static_cast<DataVDNObject&>(*copy);
            try {
                if (form == 0)
                    data.assignValue(row.first, row.second);
                else
                    data.assignLibraryClassValue(row.first, row.second);
            } catch (const Error& thrown) {
                error[form] = thrown.getMessage();
            }
            // For "Nope" there is no parameter to read: both values stay empty and both flags
            // false, which leaves the error text as the thing compared.
            if (copy->hasParam(row.first)) {
                value[form] = copy->getParam(row.first)->getExpression();
                set[form] = copy->getParam(row.first)->hasBeenSet();
            }
        }
        EXPECT_EQ(error[1], error[0]);
        EXPECT_EQ(value[1], value[0]);
        EXPECT_EQ(set[1], set[0]);
    }
}

TEST_F(DataVDNObjectTest, SettingValuesAndTheirErrors)
{
    // setValue returns a line with the path and the previous value, setValueWithoutPending the
    // previous value alone. The latter does not reach the counted override, so the count stays at
    // 1.
    EXPECT_EQ("/VIEW:View 1/Colour = red", m_object.setValue("Colour", "blue"));
    EXPECT_EQ("blue", m_object.setValueWithoutPending("Colour", "green"));
    EXPECT_EQ(1, m_object.internalSets);
    EXPECT_EQ("green", m_object.getValue("Colour"));

    // setValue names the object in its message and setValueWithoutPending does not, yet both
    // errors report the method as setValue.
    EXPECT_EQ("Parameter 'Nope' is not recognized on object 'View 1'.",
              errorOf([&] { m_object.setValue("Nope", "1"); }, "DataVDNObject", "setValue"));
    EXPECT_EQ("Parameter 'Nope' is not recognized.",
              errorOf([&] { m_object.setValueWithoutPending("Nope", "1"); }, "DataVDNObject",
                      "setValue"));
    EXPECT_EQ(
        "Input parameter p_param is a null pointer.",
        errorOf([&] { m_object.setValueInternal(nullptr, "1"); }, "DataVDNObject", "setValue"));
    // errorOf compares texts; these two check the exception types that a caller can catch.
    EXPECT_THROW(m_object.setValueInternal(nullptr, "1"), internal::nullPointer);
    EXPECT_THROW(m_object.setValue("Nope", "1"), data::notFound);
}

TEST_F(DataVDNObjectTest, SchedulersAndFunctionsAreRefused)
{
    // With no schedulers the information is just its heading, and nothing can be pending.
    EXPECT_EQ("\nScheduler list for VIEW:View 1\n", m_object.getSchedulerInfo());
    EXPECT_FALSE(m_object.hasPending());
    EXPECT_EQ("Scheduler type 'top' for object type 'VIEW' not found.",
              errorOf([&] { m_object.getSchedulerObject("top"); }, "DataVDNObject",
                      "getSchedulerObject"));
    EXPECT_EQ("Cannot add scheduler to type DataVDNObject.",
              errorOf([&] { m_object.addScheduler("top"); }, "DataVDNObject", "addScheduler"));
    EXPECT_EQ(
        "Cannot add scheduler to type DataVDNObject.",
        errorOf([&] { m_object.addSchedulerLink("a", "b"); }, "DataVDNObject", "addScheduler"));
    EXPECT_EQ(
        "Cannot add function to type DataVDNObject.",
        errorOf([&] { m_object.addFunction("top", "lib", "f"); }, "DataVDNObject", "addScheduler"));
}

TEST_F(DataVDNObjectTest, ACloneHasTypeCategoriesAndDefaultsButNoNameOrPath)
{
    Category::addCategories({"deletable", "graphic"});
    m_object.setCategory("graphic");
    m_object.setValue("Colour", "blue");
    // Cloned after Colour became "blue", the copy still reads "red" below: a clone takes a
    // parameter's default and not the value set on its source. The category set on the source does
    // carry over.
    std::unique_ptr<VDNObject> copy(m_object.clone());

    EXPECT_NE(nullptr, dynamic_cast<DataVDNObject*>(copy.get()));
    EXPECT_EQ("VIEW", copy->getType());
    EXPECT_FALSE(copy->isSingleton());
    EXPECT_TRUE(copy->isA("graphic"));
    EXPECT_EQ("", copy->getName());
    EXPECT_EQ("", copy->getPath());
    EXPECT_EQ("red", copy->getValue("Colour"));
    EXPECT_EQ("true", copy->getValue("Visibility"));
}

// A clone keeps its parameters in its own allocation, behind the object. Each clone's must stay
// its own through sets, unsets and the end of its source, and a clone that cannot take its
// parameters in one block (one filed under a name its rules no longer give) or has none must
// end as cleanly (the sanitizer build sees a block freed apart from its object, or not ended).
TEST_F(DataVDNObjectTest, AClonesParametersLiveAndEndWithIt)
{
    auto source = std::make_unique<CountingObject>("VIEW");
    source->addParam("Colour", "red");
    // Forty characters are more than common standard libraries keep inside a std::string, so this
    // text has heap memory of its own that must be freed along with the parameter.
    source->addParam("Size", std::string(40, 's'));
    std::unique_ptr<VDNObject> first(source->clone());
    // A clone of a clone, taken before first is changed, so second must still read "red" for
    // Colour.
    std::unique_ptr<VDNObject> second(first->clone());
    first->setValue("Colour", "blue");
    second->setValue("Size", "2");
    // The source ends before its clones are read; a value or default still pointing into it would
    // show up here.
    source.reset();
    EXPECT_EQ("blue", first->getValue("Colour"));
    EXPECT_EQ(std::string(40, 's'), first->getValue("Size"));
    EXPECT_EQ("red", second->getValue("Colour"));
    EXPECT_EQ("2", second->getValue("Size"));
    // Goes back to the default that came from source by way of first, although source is already
    // gone.
    second->unsetParam("Size");
    EXPECT_EQ(std::string(40, 's'), second->getValue("Size"));
    EXPECT_EQ((std::vector<std::string>{"Colour", "Size"}),
              second->getParamNames(VDNObject::ALL_PARAMS));

    // The parameter stays filed under "Colour" while its rules now say "Hue" with the default
    // "green". The clone files it by the rules' name, so it is found there as "Hue" and not as
    // "Colour".
    m_object.findParam("Colour")->setRules(
        refcnt_ptr<const ParamDefRules>(new ParamDefRules("Hue", "", "", "", "green", "Other")));
    std::unique_ptr<VDNObject> renamed(m_object.clone()); // one by one, its room unused
    EXPECT_EQ("green", renamed->getValue("Hue"));
    EXPECT_FALSE(renamed->hasParam("Colour"));
    EXPECT_EQ("true", renamed->getValue("Visibility"));

    CountingObject empty("EMPTY");
    std::unique_ptr<VDNObject> none(empty.clone());
    EXPECT_TRUE(none->getParamNames(VDNObject::ALL_PARAMS).empty());
}

TEST_F(DataVDNObjectTest, ASingletonIsInitialisedAtTopLevelByItsType)
{
    // A singleton's path is its type alone, "/SESSION", without the colon and name that other
    // objects have.
    TestObject session("SESSION", true);
    session.initialize("SESSION");
    EXPECT_EQ("/SESSION", session.getPath());
    std::unique_ptr<VDNObject> copy(session.clone());
    EXPECT_TRUE(copy->isSingleton());
}

using RootVDNObjectTest = DatabaseTest;

TEST_F(RootVDNObjectTest, RefusesWhatOnlyARealObjectCanDo)
{
    auto* root = dynamic_cast<RootVDNObject*>(db()->getRoot());
    ASSERT_NE(nullptr, root);
    struct Row
    {
        const char* method;
        std::function<void()> call;
    };
    // initialize appears twice because it has two overloads. Null and made-up arguments are
    // enough, since the refusal does not depend on them.
    const std::vector<Row> rows = {
        {"getSchedulerInfo", [root] { root->getSchedulerInfo(); }},
        {"calculate", [root] { root->calculate("top"); }},
        {"update", [root] { root->update(); }},
        {"addDependent", [root] { root->addDependent(nullptr, nullptr); }},
        {"delDependent", [root] { root->delDependent(nullptr, nullptr); }},
        {"clone", [root] { root->clone(); }},
        {"initialize", [root] { root->initialize("", "x"); }},
        {"initialize", [root] { root->initialize("x"); }},
        {"setValue", [root] { root->setValue("a", "b"); }},
        {"setValueWithoutPending", [root] { root->setValueWithoutPending("a", "b"); }},
        {"getParam", [root] { root->getParam("a"); }},
        {"setPending", [root] { root->setPending(); }},
        {"getDependentVDN", [root] { root->getDependentVDN(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.method);
        EXPECT_EQ("This function should never be called for this object.",
                  errorOf(row.call, "RootVDNObject", row.method));
        // The call runs a second time here, to check the exception type that errorOf does not
        // compare.
        EXPECT_THROW(row.call(), internal::error);
    }
    // Kept out of the table because its message also carries the requested scheduler type.
    EXPECT_EQ("This function should never be called for this object. (Scheduler type "
              "requested: 'top'.)",
              errorOf([root] { root->getSchedulerObject("top"); }, "RootVDNObject",
                      "getSchedulerObject"));
    EXPECT_TRUE(root->getDependents().empty());
    EXPECT_EQ("", root->getPath());
    EXPECT_EQ("", root->getName());
}

TEST_F(RootVDNObjectTest, AnswersWhatEveryObjectAnswers)
{
    VDNObject* root = db()->getRoot();
    std::ostringstream dump;
    root->write(dump);
    EXPECT_EQ("", dump.str());
    EXPECT_FALSE(root->hasPending());
    EXPECT_TRUE(root->isSingleton());
    // The type, a colon and the empty name.
    EXPECT_EQ("ROOT:", root->getTypeNameString());
    EXPECT_TRUE(root->getSchedulerParentObjects().empty());
    VDNObject* top = addObject("", "VIEW", "v");
    // The text is resolved from the root, so a top-level object is found by type and name without
    // a leading slash.
    EXPECT_EQ(top, root->getRelativeObject("VIEW:v"));
}

} // namespace
