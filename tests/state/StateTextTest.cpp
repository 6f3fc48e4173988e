// The state text of objects as a host reads it: the exact layout (top level, deep objects, the
// root) and which parameters the text carries under the viewer's RULES, with the filters and
// the application stripping.

#include "StateTestHost.h"

#include "QORVDNCore/VDNStateLogger.h"

#include <gmock/gmock.h>

namespace qor
{
namespace statetest
{
namespace
{
using ::testing::ElementsAre;

// Types without object rules: only parameters that have been set are written. The objects are
// added to the database directly: a command text creates an object only with a parameter.
class PlainStateText : public StateHost
{
protected:
    void SetUp() override
    {
        start(Types::Registered);
        add("", "VIEW", "View 1")->setValue("Visibility", "true");
        add("/VIEW:View 1", "LEGEND", "Legend 1");
    }

    static VDNObject* add(const std::string& p_parent, const std::string& p_type,
                          const std::string& p_name)
    {
        std::unique_ptr<VDNObject> created(
            ObjectFactory::instance()->createObject(p_parent, p_type, p_name));
        ObjectDB::instance()->addObject(created.get());
        return created.release();
    }

    void registerTypes() override
    {
        test::registerDataType("VIEW", {{"Visibility", "false"}, {"Colour", "grey"}});
        test::registerDataType("LEGEND", {{"Title", "Legend"}});
        test::registerDataType("TEXT", {{"Text", ""}});
    }
};

TEST_F(PlainStateText, TopLevelObjectWithAChild)
{
    ASSERT_THAT(reportTexts(), ElementsAre());
    EXPECT_EQ(object("/VIEW:View 1")->getState(VDNObject::ALL_PARAMS), "VIEW:View 1\n"
                                                                       "  Visibility = true\n"
                                                                       "  LEGEND:Legend 1\n"
                                                                       "  END\n"
                                                                       "END\n");
}

// The ancestors' header lines have the same form as the object's own.
TEST_F(PlainStateText, ChildAloneIsWrappedInItsParent)
{
    EXPECT_EQ(object("/VIEW:View 1/LEGEND:Legend 1")->getState(VDNObject::ALL_PARAMS),
              "VIEW:View 1\n"
              "  LEGEND:Legend 1\n"
              "  END\n"
              "END\n");
}

TEST_F(PlainStateText, ThreeLevelsDownHasTwoOpeningAndTwoClosingLines)
{
    run("VIEW:View 1\n LEGEND:Legend 1\n  TEXT:Note\n   Text = a b\n  END\n END\nEND\n");
    EXPECT_EQ(object("/VIEW:View 1/LEGEND:Legend 1/TEXT:Note")->getState(VDNObject::ALL_PARAMS),
              "VIEW:View 1\n"
              "  LEGEND:Legend 1\n"
              "    TEXT:Note\n"
              "      Text = a b\n"
              "    END\n"
              "  END\n"
              "END\n");
}

TEST_F(PlainStateText, RootIsASingletonHoldingEveryTopLevelObject)
{
    add("", "TEXT", "Loose");
    EXPECT_EQ(ObjectDB::instance()->getRoot()->getState(VDNObject::ALL_PARAMS),
              "ROOT:\n"
              "  TEXT:Loose\n"
              "  END\n"
              "  VIEW:View 1\n"
              "    Visibility = true\n"
              "    LEGEND:Legend 1\n"
              "    END\n"
              "  END\n"
              "END\n");
}

TEST_F(PlainStateText, ParameterBackAtItsDefaultButSetIsWritten)
{
    // Never set: not written, even after a read. Set to the default value: written.
    run("VIEW:View 1\n  Colour = grey\nEND\n");
    EXPECT_EQ(object("/VIEW:View 1")->getState(VDNObject::EXTERNAL_PARAMS),
              "VIEW:View 1\n  Colour = grey\n  Visibility = true\n  LEGEND:Legend 1\n  END\nEND\n");
}

// The viewer's RULES decide: essential parameters always, optional ones once set, per context of
// the view's "View Mode"; internal parameters by their set flag; application stripping.
class RulesStateText : public StateHost
{
protected:
    void SetUp() override
    {
        StateHost::SetUp();
        run("VIEW: main\n"
            "  Zoom = 2\n"
            "  Visibility = false\n"
            "  ADDER: first\n"
            "    A = 2\n"
            "    B = 3\n"
            "  END\n"
            "END\n"
            "SESSION:\n"
            "  Recording = On\n"
            "  Session File = run.vdn\n"
            "END\n"
            "ADDER: second\n"
            "  A = 1\n"
            "END\n");
        ASSERT_THAT(reportTexts(), ElementsAre());
    }

    static std::string blockOf(const std::string& p_path, VDNObject::ParamFilter p_filter)
    {
        std::string state = object(p_path)->getState(p_filter);
        return state;
    }
};

TEST_F(RulesStateText, ContextDecidesEssentialAndOptionalParameters)
{
    // 3D: Camera Distance essential at its default; Zoom, set, is in no list of 3D; Visibility
    // optional and set.
    EXPECT_EQ(blockOf("/ADDER:second", VDNObject::EXTERNAL_PARAMS),
              "ADDER:second\n  A = 1\n  B = 0\nEND\n");
    std::string view = object("/VIEW:main")->getState(VDNObject::EXTERNAL_PARAMS);
    EXPECT_EQ(view.substr(0, view.find("  ADDER:")), "VIEW:main\n"
                                                     "  Camera Distance = 5\n"
                                                     "  Title = View\n"
                                                     "  View Mode = 3D\n"
                                                     "  Visibility = false\n");

    // 2D: Zoom becomes essential; Camera Distance optional but never set.
    run("VIEW: main\n  View Mode = 2D\nEND\n");
    view = object("/VIEW:main")->getState(VDNObject::EXTERNAL_PARAMS);
    EXPECT_EQ(view.substr(0, view.find("  ADDER:")), "VIEW:main\n"
                                                     "  Title = View\n"
                                                     "  View Mode = 2D\n"
                                                     "  Visibility = false\n"
                                                     "  Zoom = 2\n");
    EXPECT_TRUE(object("/VIEW:main")->isParameterInState("Zoom", VDNObject::ALL_PARAMS, false));
    EXPECT_FALSE(
        object("/VIEW:main")->isParameterInState("Camera Distance", VDNObject::ALL_PARAMS, false));
    EXPECT_FALSE(object("/VIEW:main")->isParameterInState("No Such", VDNObject::ALL_PARAMS, false));
}

TEST_F(RulesStateText, EssentialEmptyValueIsALineEndingInEquals)
{
    run("VIEW: main\n  Title =\nEND\n");
    ASSERT_THAT(reportTexts(), ElementsAre());
    std::string view = object("/VIEW:main")->getState(VDNObject::EXTERNAL_PARAMS);
    EXPECT_NE(view.find("\n  Title = \n"), std::string::npos) << view;
}

TEST_F(RulesStateText, FiltersSelectExternalAndInternalParameters)
{
    const VDNObject* adder = object("/VIEW:main/ADDER:first");
    ASSERT_EQ(adder->getValue("Sum"), "5") << "the calculation ran";
    std::vector<std::string> internal = adder->getParamNamesInContext(VDNObject::INTERNAL_PARAMS);
    ASSERT_FALSE(internal.empty());
    std::vector<std::string> external = adder->getParamNamesInContext(VDNObject::EXTERNAL_PARAMS);
    EXPECT_THAT(external, ElementsAre("A", "B"));
    std::vector<std::string> both = adder->getParamNamesInContext(VDNObject::ALL_PARAMS);
    EXPECT_EQ(both.size(), internal.size() + external.size());

    std::string internalText = adder->getState(VDNObject::INTERNAL_PARAMS);
    EXPECT_EQ(internalText.find("    A = "), std::string::npos);
    EXPECT_NE(internalText.find("    Sum = 5\n"), std::string::npos);
    std::string externalText = adder->getState(VDNObject::EXTERNAL_PARAMS);
    EXPECT_EQ(externalText, "VIEW:main\n  ADDER:first\n    A = 2\n    B = 3\n  END\nEND\n");
}

TEST_F(RulesStateText, ApplicationStrippingLeavesOutApplicationParamsAndObjects)
{
    // SESSION is itself an application object: still written when asked for, without its
    // application parameter.
    EXPECT_EQ(object("/SESSION")->getState(VDNObject::EXTERNAL_PARAMS),
              "SESSION:\n  Recording = On\n  Session File = run.vdn\nEND\n");
    EXPECT_EQ(object("/SESSION")->getAppStrippedState(), "SESSION:\n  Recording = On\nEND\n");
    EXPECT_FALSE(
        object("/SESSION")->isParameterInState("Session File", VDNObject::ALL_PARAMS, true));

    // From the root, the view (an application object) goes with its whole subtree, and no
    // internal parameter is written.
    EXPECT_EQ(ObjectDB::instance()->getRoot()->getAppStrippedState(),
              "ROOT:\n  ADDER:second\n    A = 1\n    B = 0\n  END\nEND\n");
}

TEST_F(RulesStateText, HostVisitorSeesEachObjectOnceAndTheWrittenParameters)
{
    struct CountingLogger : VDNStateLogger
    {
        void beginObject(const VDNObject*) override { ++begun; }
        void logParameter(const VDNObject*, const ParamDefinition*, bool) override { ++params; }
        void endObject(const VDNObject*) override { ++ended; }
        int begun = 0, params = 0, ended = 0;
    } logger;
    object("/VIEW:main")->traverseState(VDNObject::ALL_PARAMS, false, &logger);
    EXPECT_EQ(logger.begun, 2);
    EXPECT_EQ(logger.ended, 2);
    std::size_t written =
        object("/VIEW:main")->getParamNamesInContext(VDNObject::ALL_PARAMS).size() +
        object("/VIEW:main/ADDER:first")->getParamNamesInContext(VDNObject::ALL_PARAMS).size();
    EXPECT_EQ(logger.params, static_cast<int>(written));
    EXPECT_EQ(written, 4u + 2u + 2u) << "view: 4 external; adder: A, B and its two results";
}
} // namespace
} // namespace statetest
} // namespace qor
