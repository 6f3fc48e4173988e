// A host loads the viewer's RULES and then creates objects of every kind through command texts:
// each object carries what its type's definition says.

#include "RulesTestSupport.h"
#include "TestHost.h"

#include "QORVDNCore/ActionRegistry.h"
#include "QORVDNCore/Executive.h"
#include "QORVDNCore/GenericVDNObject.h"
#include "QORVDNCore/ObjectRules.h"
#include "QORVDNCore/SchedulerObject.h"
#include "QORVDNCore/UndoExecutor.h"
#include "QORVDNCore/UpdateExecutor.h"

#include <gmock/gmock.h>

namespace qor
{
namespace rulestest
{
namespace
{
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Strings = std::vector<std::string>;

// Objects are created by their first parameter, so every block sets one.
const char* const s_scene = R"(VIEW: main
  Visibility = true
  LEGEND: key
    Visibility = false
  END
  ADDER: first
    A = 2
    B = 3
  END
END
ADDER: second
  A = 1
  Input Objects = /VIEW:main/ADDER:first
END
VIEW: flat
  View Mode = 2D
END
REPORT:
  Title = Results
  TABLE: t1
    Title = Summary
  END
END
SESSION:
  Recording = On
END)";

// Each test starts with the viewer rules loaded and the scene created, and works on objects it
// finds by path. Changes made by one test are not meant to be seen by another.
class RulesEndToEnd : public RulesTest, public test::HostQueries
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the steps below build on what it prepares.
        RulesTest::SetUp();
        SharedLibrary::instance()->addSearchPath(QOR_LIBRARY_DIR);
        VDNCoreAPI::instance();
        m_registry = std::make_unique<ActionRegistry>();
        // The registry owns the executor, and the executor keeps a plain pointer to m_executive.
        // The executive in turn gets a plain pointer to the registry in the next statement, so
        // both must live for as long as command texts are processed.
        m_registry->registerExecutor("update", std::make_unique<UpdateExecutor>(&m_executive));
        m_executive.setActionRegistry(m_registry.get());
        // The executive has to be in place before processVDN below, because the update executor
        // registered with it carries out the scene text.
        VDNInterface::instance()->setExecutive(&m_executive);
        // The rules must be loaded before the scene: its VIEW, ADDER, REPORT and SESSION blocks
        // can be created only once those types are defined.
        loadFile("viewer_rules.vdn", viewerRules());
        VDNCoreAPI::instance()->processVDN(s_scene, 1);
    }
    void TearDown() override
    {
        // The base clean-up runs while the registry still exists; releasing the registry first
        // would leave the executive with a dangling pointer during it.
        RulesTest::TearDown();
        m_registry.reset();
    }

    static VDNObject* object(const std::string& p_path) { return existingObject(p_path); }

    // The messages are copied out in the order of reporting, so the result stays valid after
    // clearReports.
    static Strings reportTexts()
    {
        Strings texts;
        for (const ErrorMsg& report : ErrorReporter::instance()->reports())
            texts.push_back(report.message());
        return texts;
    }

    // Declared before m_registry and so destroyed after it, since the executors in the registry
    // point to this object.
    Executive m_executive;
    std::unique_ptr<ActionRegistry> m_registry;
};

struct DefaultRow
{
    std::string path;
    std::string param;
    std::string value;
    std::string category;
    // This tells a value written in the scene from a default that looks the same: Visibility is
    // true for both views, but only /VIEW:main has set it.
    bool hasBeenSet;
};

TEST_F(RulesEndToEnd, ObjectsCarryTheirTypesDefaultsAndParameterCategories)
{
    // A scene that was created with errors would make the rows below fail for misleading reasons,
    // so an empty report list is required first.
    ASSERT_THAT(reportTexts(), ElementsAre());
    // The rows pair defaults with set values. View Mode is 3D by default in main and 2D by command
    // in flat, and the B of /ADDER:second is 0 because its block sets only A. An object without a
    // name, such as /REPORT, is addressed by its type alone.
    const std::vector<DefaultRow> rows = {
        {"/VIEW:main", "View Mode", "3D", "Other", false},
        {"/VIEW:main", "Title", "View", "Other", false},
        {"/VIEW:main", "Colour", "black", "appearance", false},
        {"/VIEW:main", "Visibility", "true", "appearance", true},
        {"/VIEW:flat", "Visibility", "true", "appearance", false},
        {"/VIEW:main/LEGEND:key", "Visibility", "false", "appearance", true},
        // The prototype's parameter carries the local rules; the CONTEXT's own default is
        // not attached.
        {"/VIEW:main", "Camera Distance", "5", "Other", false},
        {"/VIEW:main", "Zoom", "1", "Other", false},
        {"/VIEW:main", "Perspective", "false", "Other", false},
        {"/VIEW:flat", "View Mode", "2D", "Other", true},
        {"/VIEW:main/LEGEND:key", "Title", "Legend", "Other", false},
        {"/VIEW:main/LEGEND:key", "Line Width", "1", "appearance", false},
        {"/VIEW:main/ADDER:first", "A", "2", "Other", true},
        {"/VIEW:main/ADDER:first", "Input Objects", "", "geometry", false},
        {"/ADDER:second", "B", "0", "Other", false},
        {"/REPORT/TABLE:t1", "Rows", "10", "Other", false},
        {"/REPORT/TABLE:t1", "Title", "Summary", "Other", true},
        {"/REPORT", "Title", "Results", "Other", true},
        {"/SESSION", "Recording", "On", "Other", true},
        {"/SESSION", "Session File", "", "application-param", false},
    };
    for (const DefaultRow& row : rows) {
        SCOPED_TRACE(row.path + " " + row.param);
        VDNObject* found = object(row.path);
        ASSERT_NE(nullptr, found);
        // A new row has to name a parameter that its object really holds, because the result is
        // used directly in the checks below.
        const ParamDefinition* param = found->getParam(row.param);
        EXPECT_EQ(row.value, param->getValue(false, "", false));
        EXPECT_EQ(row.category, param->getCategory());
        EXPECT_EQ(row.hasBeenSet, param->hasBeenSet());
    }
    // Extra parameter keys must survive the way from the rules text to the created object, here
    // one string rule and one list rule.
    const ParamDefinition* width = object("/VIEW:main/LEGEND:key")->getParam("Line Width");
    EXPECT_EQ("Length", width->getExtraRulesString("Units Dimension"));
    EXPECT_EQ((Strings{"plain", "rich"}),
              object("/REPORT/TABLE:t1")->getParam("Title")->getExtraRulesStrList("Allowed Tags"));
}

TEST_F(RulesEndToEnd, ObjectsHaveTheirClassSingletonFlagAndCategories)
{
    struct Row
    {
        std::string path;
        bool generic;
        bool singleton;
        Strings categories;
    };
    // Categories are asked for one at a time in this order, and the matches are collected in the
    // same order. The expected lists in the rows must follow it, as in application-object before
    // report-object for /REPORT.
    const Strings all = {"annotation", "application-object", "graphics-object", "report-object"};
    for (const Row& row :
         std::vector<Row>{{"/VIEW:main", true, false, {"application-object", "graphics-object"}},
                          {"/VIEW:main/LEGEND:key", false, false, {"annotation"}},
                          {"/ADDER:second", true, false, {"graphics-object"}},
                          {"/REPORT", false, true, {"application-object", "report-object"}},
                          {"/REPORT/TABLE:t1", false, false, {"report-object"}},
                          {"/SESSION", false, true, {"application-object"}}}) {
        SCOPED_TRACE(row.path);
        VDNObject* found = object(row.path);
        ASSERT_NE(nullptr, found);
        // The class is checked by its run-time type, so a type that falls back to the generic
        // class is noticed even if its parameters are right.
        EXPECT_EQ(row.generic, dynamic_cast<GenericVDNObject*>(found) != nullptr);
        EXPECT_EQ(row.singleton, found->isSingleton());
        Strings categories;
        for (const std::string& category : all)
            if (found->isA(category))
                categories.push_back(category);
        EXPECT_EQ(row.categories, categories);
    }
    // Not being generic is not enough for the table: it has to be created as its own class.
    EXPECT_NE(nullptr, dynamic_cast<ReportTableObject*>(object("/REPORT/TABLE:t1")));
}

TEST_F(RulesEndToEnd, EssentialAndOptionalParametersFollowTheContext)
{
    const VDNObject* main = object("/VIEW:main");
    const VDNObject* flat = object("/VIEW:flat");
    ASSERT_TRUE(main && flat);
    const ObjectRules* rules = main->getObjectRules();
    ASSERT_NE(nullptr, rules);
    // Objects of one type share a single rules object. What differs between the two views is only
    // the context, which is the value of View Mode: 3D in main and 2D in flat.
    EXPECT_EQ(rules, flat->getObjectRules());
    EXPECT_EQ("View Mode", rules->getContextRuleName());
    EXPECT_THAT(rules->getContexts(), ElementsAre("2D", "3D"));

    // Essential ones always, optional ones once set.
    EXPECT_THAT(main->getParamNamesInContext(VDNObject::EXTERNAL_PARAMS),
                ElementsAre("Camera Distance", "Title", "View Mode", "Visibility"));
    // In 2D the roles change: Zoom is now essential and Camera Distance only optional, so the
    // unset distance disappears from the list. Visibility is missing too, because flat has it by
    // default only.
    EXPECT_THAT(flat->getParamNamesInContext(VDNObject::EXTERNAL_PARAMS),
                ElementsAre("Title", "View Mode", "Zoom"));
    EXPECT_THAT(rules->getParamsForContext("3D", ObjectRules::OPTIONAL_PARAMS),
                ElementsAre("Colour", "Perspective", "Visibility"));
    EXPECT_THAT(rules->getParamsForContext("2D", ObjectRules::OPTIONAL_PARAMS),
                ElementsAre("Camera Distance", "Colour", "Visibility"));

    // The written state follows the same selection: an essential default such as 5 is written, and
    // a parameter of the other context is not, even though the object holds it.
    const std::string state = main->getState(VDNObject::EXTERNAL_PARAMS);
    EXPECT_THAT(state, HasSubstr("Camera Distance = 5"));
    EXPECT_THAT(state, ::testing::Not(HasSubstr("Zoom")));

    // The types without contexts have rules too (extended rules), with the no-context lists.
    const ObjectRules* legend = object("/VIEW:main/LEGEND:key")->getObjectRules();
    ASSERT_NE(nullptr, legend);
    // The legend has no context value to pass, so the one-argument calls are used, which read the
    // no-context slot.
    EXPECT_TRUE(legend->isParamEssential("Title"));
    EXPECT_TRUE(legend->isParamOptional("Line Width"));
    EXPECT_EQ("A 2D or 3D view of the results", rules->getExtraRulesString("Help Text"));
    EXPECT_EQ((Strings{"New View", "Copy View"}), rules->getExtraRulesStrList("Menu Entries"));
    EXPECT_EQ("[A-Za-z0-9_ ]+", rules->getObjectNameRestriction());
}

TEST_F(RulesEndToEnd, CalculatedObjectsRunTheirFunctionsThroughTheirSchedulers)
{
    VDNObject* first = object("/VIEW:main/ADDER:first");
    VDNObject* second = object("/ADDER:second");
    ASSERT_TRUE(first && second);
    // The first adder has A = 2 and B = 3, which gives 5. The second sets A = 1 and keeps the
    // default B = 0, which gives 1, so its reference to the first adds nothing to the sum.
    EXPECT_EQ("5", first->getValue("Sum"));
    EXPECT_EQ("data", first->getValue("Calculated By"));
    EXPECT_EQ("1", second->getValue("Sum"));
    // Results are internal parameters and so are kept apart from the external ones that a command
    // text sets.
    EXPECT_THAT(first->getParamNames(VDNObject::INTERNAL_PARAMS),
                ElementsAre("Calculated By", "Sum"));

    SchedulerObject* data = first->getSchedulerObject("data");
    SchedulerObject* display = first->getSchedulerObject("display");
    ASSERT_TRUE(data && display);
    // Each count is 0 or 1, so a sum of 1 means that the two scheduler objects are linked in
    // exactly one direction. The test leaves open which of them is the parent.
    EXPECT_TRUE(data->getChildren().count(display) + data->getParents().count(display) == 1);
    // A view is not calculated and has no scheduler object; asking for one throws and does not
    // return null.
    EXPECT_THROW(object("/VIEW:main")->getSchedulerObject("data"), data::notFound);
    // The reference parameter links the second adder below the first one.
    EXPECT_THAT(second->getSchedulerParentObjects(), ElementsAre(first));

    // The paths already exist, so this text updates the objects and creates none. A is not
    // mentioned and keeps its 2, which gives 2 + 40 = 42. The pointer in first stays valid, and
    // the new sum is read through it.
    VDNCoreAPI::instance()->processVDN("VIEW: main\n ADDER: first\n  B = 40\n END\nEND", 1);
    EXPECT_EQ("42", first->getValue("Sum"));
}

TEST_F(RulesEndToEnd, ValuesAndParametersTheRulesDoNotAllowAreRefused)
{
    // Reports are cleared before each text so that the count of one covers only the refusal that
    // follows.
    ErrorReporter::instance()->clearReports();
    VDNCoreAPI::instance()->processVDN("SESSION:\n  Recording = Maybe\nEND", 1);
    EXPECT_EQ(1u, ErrorReporter::instance()->reports().size());
    // A refused value leaves the old one in place; On comes from the scene.
    EXPECT_EQ("On", object("/SESSION")->getValue("Recording"));

    ErrorReporter::instance()->clearReports();
    // Zoom is defined for views but not for legends, so the surrounding VIEW block must not make
    // it acceptable inside LEGEND.
    VDNCoreAPI::instance()->processVDN("VIEW: main\n  LEGEND: key\n    Zoom = 2\n  END\nEND", 1);
    EXPECT_EQ(1u, ErrorReporter::instance()->reports().size());
    // The refused parameter must not be created on the object as a side effect.
    EXPECT_FALSE(object("/VIEW:main/LEGEND:key")->hasParam("Zoom"));
}
// A reference naming what has no scheduler to link to: the root ("/") is no object a reference
// can name, so it is reported as a missing name, not as an internal fault; an object without the
// linked scheduler type cannot be linked and is reported the same way. Either way the value can be
// changed again, and the texts that set it are undone exactly.
TEST_F(RulesEndToEnd, AReferenceToWhatHasNoSchedulerStaysChangeableAndUndoable)
{
    // The set-up registers only the update executor, so the "> undo" commands below need this one
    // added first.
    m_registry->registerExecutor("undo", std::make_unique<UndoExecutor>(&m_executive));
    struct Row
    {
        const char* value;
        // The message gives the last name of the target and not its path: /VIEW:flat appears as
        // 'flat', while the root stays '/'.
        const char* report;
    };
    const std::vector<Row> rows = {
        {"/", "Object(s) '/' referenced in object 'third/Input Objects' either do not exist or "
              "have a scheduler type."},
        {"/VIEW:flat", "Object(s) 'flat' referenced in object 'third/Input Objects' either do "
                       "not exist or have a scheduler type."},
    };
    // The state is taken once, before the third adder exists. Every row must return to it, which
    // also gives the next row the same starting point.
    const std::string before = ObjectDB::instance()->getState({});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        ErrorReporter::instance()->clearReports();
        // The bad reference is reported but does not stop the creation: the object must exist
        // afterwards, with its other values set.
        VDNCoreAPI::instance()->processVDN(
            std::string("ADDER: third\n  A = 1\n  Input Objects = ") + row.value + "\nEND", 1);
        EXPECT_THAT(reportTexts(), ElementsAre(row.report));
        ASSERT_NE(nullptr, ObjectDB::instance()->getObjectByPath("/ADDER:third"));

        ErrorReporter::instance()->clearReports();
        // This second text is an update of the same object and therefore a separate step for undo.
        // A valid target must be accepted without any report left over from the bad one.
        VDNCoreAPI::instance()->processVDN(
            "ADDER: third\n  Input Objects = /VIEW:main/ADDER:first\nEND", 1);
        EXPECT_THAT(reportTexts(), ElementsAre());
        EXPECT_EQ("/VIEW:main/ADDER:first", object("/ADDER:third")->getValue("Input Objects"));

        // The first undo sets the first value again, which reports it again.
        VDNCoreAPI::instance()->processVDN("> undo", 1);
        // The second undo takes back the text that created the adder. It must add no report of its
        // own, since exactly one is expected after both undo commands.
        VDNCoreAPI::instance()->processVDN("> undo", 1);
        EXPECT_THAT(reportTexts(), ElementsAre(row.report));
        EXPECT_EQ(nullptr, ObjectDB::instance()->getObjectByPath("/ADDER:third"));
        // Comparing the whole state also catches traces outside the removed object, for example in
        // the adder that it had referred to.
        EXPECT_EQ(before, ObjectDB::instance()->getState({}));
    }
}
} // namespace
} // namespace rulestest
} // namespace qor
