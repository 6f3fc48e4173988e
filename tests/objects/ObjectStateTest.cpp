/*
 * Checks the text an object writes for its state and the rules that choose which parameters go
 * into it. The fixture puts a view, a legend and a title into the process-wide ObjectDB, with
 * parameters on the view that differ in being set, internal or of the application category.
 * Without object rules a parameter is written once it has been set; with them, the essential and
 * optional names decide instead. Expected texts are compared literally, so indentation, order and
 * END lines are part of what is tested.
 */
#include "ObjectTestSupport.h"

#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectRules.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qor;
using namespace qor::test;

namespace
{
// /VIEW:View 1 (Visibility set, Colour at its default, internal Cache set)
//   LEGEND:Legend 1
//     TEXT:Title (application-object)
class ObjectStateTest : public ::testing::Test
{
protected:
    // The database and the category list are process-wide, so both are cleared first, and the
    // category is registered before add() marks the title with it. Colour is the one parameter
    // left unset, and App carries the category that the stripped state leaves out.
    void SetUp() override
    {
        ObjectDB::destroyInstance();
        Category::resetCategories();
        Category::addCategories({"application-object"});
        m_view = add("VIEW", "", "View 1");
        addParam(*m_view, {"Visibility", "false"});
        addParam(*m_view, {"Colour", "red"});
        addParam(*m_view, {"Cache", ""})->setInternal(true);
        addParam(*m_view, {"App", "", "", {}, "", "application-param"});
        m_view->setValue("Visibility", "true");
        m_view->setValue("Cache", "c");
        m_view->setValue("App", "a");
        add("LEGEND", "/VIEW:View 1", "Legend 1");
        m_title = add("TEXT", "/VIEW:View 1/LEGEND:Legend 1", "Title", true);
    }
    void TearDown() override
    {
        ObjectDB::destroyInstance();
        Category::resetCategories();
    }

    class Marked : public TestObject
    {
    public:
        using TestObject::TestObject;
        void mark() { m_cat.setCategory("application-object"); }
    };

    // Builds a Marked object in each case and sets the category only on request. The database
    // takes ownership after addObject, so the returned pointer is borrowed.
    TestObject* add(const std::string& p_type, const std::string& p_parent,
                    const std::string& p_name, bool p_appObject = false)
    {
        auto object = std::make_unique<Marked>(p_type);
        if (p_appObject)
            object->mark();
        object->initialize(p_parent, p_name);
        ObjectDB::instance()->addObject(object.get());
        return object.release();
    }

    // Borrowed from the database and no longer valid once TearDown has destroyed it.
    TestObject* m_view = nullptr;
    TestObject* m_title = nullptr;
};

TEST_F(ObjectStateTest, TopLevelObjectWithItsSubtree)
{
    // Parameters come before children and in name order, not in the order they were added. Each
    // level indents by two blanks, and Colour is absent because it was never set.
    EXPECT_EQ(m_view->getState(VDNObject::ALL_PARAMS), "VIEW:View 1\n"
                                                       "  App = a\n"
                                                       "  Cache = c\n"
                                                       "  Visibility = true\n"
                                                       "  LEGEND:Legend 1\n"
                                                       "    TEXT:Title\n"
                                                       "    END\n"
                                                       "  END\n"
                                                       "END\n");
    // The choice of parameters does not prune the tree: legend and title still write their header
    // and END although they have nothing internal to show.
    EXPECT_EQ(m_view->getState(VDNObject::INTERNAL_PARAMS),
              "VIEW:View 1\n  Cache = c\n  LEGEND:Legend 1\n    TEXT:Title\n    END\n  END\nEND\n");
    // Stripping removes App by its category, the internal Cache, and the title as a whole because
    // it is an application object. The legend stays even though it is now empty.
    EXPECT_EQ(m_view->getAppStrippedState(),
              "VIEW:View 1\n  Visibility = true\n  LEGEND:Legend 1\n  END\nEND\n");
}

TEST_F(ObjectStateTest, DeepObjectIsWrappedInItsAncestors)
{
    std::string state = m_title->getState(VDNObject::ALL_PARAMS);
    EXPECT_EQ(state.substr(state.find("    TEXT:Title")), "    TEXT:Title\n    END\n  END\nEND\n");
    // Three headers and three END lines make six. The ancestors are written as bare wrappers, so
    // View 1's own set parameters do not appear.
    EXPECT_EQ(std::count(state.begin(), state.end(), '\n'), 6);
    EXPECT_EQ(m_title->getAppStrippedState().find("    TEXT:Title"), state.find("    TEXT:Title"))
        << "an application object itself is still written";
}

TEST_F(ObjectStateTest, TheRootWritesEveryTopLevelObject)
{
    std::string state = ObjectDB::instance()->getRoot()->getState(VDNObject::EXTERNAL_PARAMS);
    // The root's header has the singleton form, with nothing after the colon, and top-level
    // objects are indented one level below it.
    EXPECT_EQ(state.substr(0, 19), "ROOT:\n  VIEW:View 1");
    EXPECT_EQ(state.substr(state.size() - 10), "  END\nEND\n");
}

TEST_F(ObjectStateTest, StateTestAndParameterMaps)
{
    EXPECT_TRUE(m_view->isParameterInState("Visibility", VDNObject::EXTERNAL_PARAMS, false));
    EXPECT_FALSE(m_view->isParameterInState("Colour", VDNObject::ALL_PARAMS, false));
    EXPECT_FALSE(m_view->isParameterInState("Cache", VDNObject::EXTERNAL_PARAMS, false));
    // App is set and not internal; it is the last argument, which leaves out application
    // parameters, that makes this false.
    EXPECT_FALSE(m_view->isParameterInState("App", VDNObject::EXTERNAL_PARAMS, true));
    // An unknown parameter name answers false here and does not throw.
    EXPECT_FALSE(m_view->isParameterInState("Missing", VDNObject::ALL_PARAMS, false));
    EXPECT_EQ(m_view->getParamNamesInContext(VDNObject::ALL_PARAMS),
              (std::vector<std::string>{"App", "Cache", "Visibility"}));

    // Neither parameter is ever set at this point, yet Width is returned below: unlike the state
    // text, these maps include parameters at their default.
    addParam(*m_view, {"Width", "2 [m]"});
    addParam(*m_view, {"User Units", ""});
    std::map<std::string, std::string> asStored = m_view->getParams(1, false);
    EXPECT_EQ(asStored["Width"], "2 [m]");
    // Uses count because operator[] would insert the missing key and so hide its absence.
    EXPECT_EQ(asStored.count("Cache"), 0u);
    EXPECT_EQ(m_view->getInternalParams(1, false),
              (std::map<std::string, std::string>{{"Cache", "c"}}));
    EXPECT_EQ(m_view->getParams(0, false)["Width"], "2") << "own units as the preference";
    // The preference is an ordinary parameter of the same object and takes effect on the next
    // call: "2 [m]" becomes 2000 in mm, where the blank preference gave the bare 2.
    m_view->setValue("User Units", "mm");
    EXPECT_EQ(m_view->getParams(0, false)["Width"], "2000");
}

TEST_F(ObjectStateTest, RulesDecideEssentialAndOptionalParameters)
{
    // Colour is essential (written at its default), Opt optional (only once set), Visibility
    // neither (never written, though set); internal parameters go by their set flag.
    m_view->setObjectRules(makeObjectRules("", {"Colour", "Blank"}, {"Opt"}));
    addParam(*m_view, {"Opt", "o"});
    addParam(*m_view, {"Blank", ""});
    std::string state = m_view->getState(VDNObject::ALL_PARAMS);
    EXPECT_EQ(state.substr(0, state.find("    TEXT")),
              "VIEW:View 1\n  Blank = \n  Cache = c\n  Colour = red\n  LEGEND:Legend 1\n");
    m_view->setValue("Opt", "set");
    state = m_view->getState(VDNObject::ALL_PARAMS);
    EXPECT_EQ(state.substr(0, state.find("    TEXT")),
              "VIEW:View 1\n  Blank = \n  Cache = c\n  Colour = red\n  Opt = set\n"
              "  LEGEND:Legend 1\n");
}

TEST_F(ObjectStateTest, ContextRuleNamingAMissingParameterFails)
{
    // Setting the rules does not check the name; the missing parameter is noticed only when the
    // state is written.
    m_view->setObjectRules(makeObjectRules("Mode"));
    EXPECT_EQ(thrownMessage<data::notFound>([&] { m_view->getState(VDNObject::ALL_PARAMS); }),
              "Parameter 'Mode' does not exist on object /VIEW:View 1.");
}
} // namespace
