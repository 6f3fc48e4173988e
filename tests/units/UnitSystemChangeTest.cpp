// A change of the unit system, end to end: the RULES make "UNIT SYSTEM" a units object whose
// "top" scheduler follows its parameters, so that the update pass of the command text that
// changes the system runs the follow-up commands (legends rebuilt, user units emptied, the
// viewport's length units set to the new system's).

#include "LibraryState.h"
#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/ActionRegistry.h"
#include "QORVDNCore/Category.h"
#include "QORVDNCore/EngineUnitSystemHandler.h"
#include "QORVDNCore/Executive.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/UnitsVDNObject.h"
#include "QORVDNCore/UpdateExecutor.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"
#include "QORVDNCore/VDNObject.h"
#include "TestHost.h"

#include "QORError/ErrorMsg.h"
#include "QORError/ErrorReporter.h"

#include <gmock/gmock.h>

#include <fstream>
#include <memory>

namespace qor
{
namespace
{
using ::testing::ElementsAre;

// "Local Type = top" on both parameters of UNIT SYSTEM links them to its scheduler: changing
// either makes "top" pending, and the update pass then calls calculate("top"). The other
// parameters have no local type. LEGEND and TEXT are not defined, so a rebuild is visible here
// through the autolegend count alone.
const char* const s_rules = R"(RULES:
  Categories = settings, variable
  SchedulerTypes = top
  VDNObjectClasses = UnitsVDNObject, DataVDNObject
  PARAMETER: Base Units
  END
  PARAMETER: Quantity Type
  END
  PARAMETER: User Units
  END
  PARAMETER: View Length Units
  END
  SINGLETON: UNIT SYSTEM
    VDNObject Class = UnitsVDNObject
    Scheduler = top
    Category = settings
    Essential Parameter List = Preferred Units System
    Optional Parameter List = Custom Units Setting
    Allowed Parent List = ROOT
    PARAMETER: Preferred Units System
      Default = SI
      Local Type = top
    END
    PARAMETER: Custom Units Setting
      Local Type = top
    END
  END
  OBJECT: USER SCALAR VARIABLE
    VDNObject Class = DataVDNObject
    Category = variable
    Essential Parameter List = Base Units
    Optional Parameter List = Quantity Type, User Units
    Allowed Parent List = ROOT
  END
  SINGLETON: VIEWPORT MANAGER
    VDNObject Class = DataVDNObject
    Category = settings
    Essential Parameter List = View Length Units
    Allowed Parent List = ROOT
  END
END
)";

// Stands in for the real "autolegend" action; the fixture owns the counter and reads it after each
// text.
class CountingExecutor : public ActionExecutor
{
public:
    explicit CountingExecutor(int* p_count) : m_count(p_count) {}
    void invoke(const std::vector<std::string>&) override { ++*m_count; }

private:
    int* m_count;
};

void destroySingletons()
{
    test::resetLibraryState();
}

// Here the object types come from a RULES file read by the library, not from prototypes registered
// by the test, so the link from a changed parameter to the units object is tested as well.
class UnitSystemChange : public ::testing::Test, public test::HostQueries
{
protected:
    void SetUp() override
    {
        destroySingletons();
        ErrorReporter::instance()->setEchoToStderr(false);
        ErrorReporter::instance()->clearReports();
        const std::string rulesFile = ::testing::TempDir() + "unit_system_change_rules.vdn";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file. With a named stream the text could still sit in its buffer when initialize()
        // is given the file.
        std::ofstream(rulesFile) << s_rules;
        VDNCoreAPI::instance();
        m_registry = std::make_unique<ActionRegistry>();
        m_registry->registerExecutor("update", std::make_unique<UpdateExecutor>(&m_executive));
        m_registry->registerExecutor("autolegend",
                                     std::make_unique<CountingExecutor>(&m_autolegends));
        // The executive only borrows the registry, so the registry has to stay alive until the
        // singletons are gone; TearDown() keeps to that order.
        m_executive.setActionRegistry(m_registry.get());
        VDNInterface::instance()->setExecutive(&m_executive);
        // The RULES name UnitsVDNObject as an object class, so it is registered before they are
        // processed.
        UnitsVDNObject::registerBaseType();
        VDNInterface::instance()->initialize(rulesFile, "");
        VDNInterface::instance()->processRules();
    }

    void TearDown() override
    {
        destroySingletons();
        m_registry.reset();
        ErrorReporter::instance()->clearReports();
    }

    // Hides the object() inherited from HostQueries. The tests use the pointer at once and don't
    // keep it across a run().
    static VDNObject* object(const std::string& p_path) { return existingObject(p_path); }

    Executive m_executive;
    std::unique_ptr<ActionRegistry> m_registry;
    int m_autolegends = 0;
};

TEST_F(UnitSystemChange, ChangingThePreferredSystemRunsTheFollowUpCommands)
{
    // These objects are created before any UNIT SYSTEM exists, so Own keeps its user units ft and
    // no follow-up command runs yet.
    run("VIEWPORT MANAGER:\n  View Length Units = m\nEND\n"
        "USER SCALAR VARIABLE:Own\n  Base Units = m\n  User Units = ft\nEND\n"
        "USER SCALAR VARIABLE:Plain\n  Base Units = m\nEND\n");
    ASSERT_THAT(reportTexts(), ElementsAre());
    EXPECT_EQ(m_autolegends, 0) << "no units object yet";

    // This text both creates the singleton and moves it away from its default SI, and the
    // follow-up commands run before run() returns.
    run("UNIT SYSTEM:\n  Preferred Units System = Metric\nEND\n");

    EXPECT_THAT(reportTexts(), ElementsAre());
    EXPECT_EQ(m_autolegends, 1);
    EXPECT_EQ(object("/VIEWPORT MANAGER")->getValue("View Length Units"), "mm");
    EXPECT_EQ(object("/USER SCALAR VARIABLE:Own")->getValue("User Units"), "");
    float value = 2.0f;
    std::string units;
    // With its user units emptied, Own falls back to its base units m, for which Metric prefers
    // mm: 2 m becomes 2000 mm. Had ft survived, the result would be about 6.56.
    EngineUnitSystemHandler::instance()->convertToPreferredUnits("Own", value, units);
    EXPECT_EQ(units, "mm");
    EXPECT_FLOAT_EQ(value, 2000.0f);

    // The singleton exists by now, so this covers a change of an existing object as well as its
    // creation.
    run("UNIT SYSTEM:\n  Preferred Units System = US\nEND\n");

    EXPECT_THAT(reportTexts(), ElementsAre());
    // The count is cumulative: exactly one more run for the second change, not one per parameter
    // or per variable.
    EXPECT_EQ(m_autolegends, 2);
    EXPECT_EQ(object("/VIEWPORT MANAGER")->getValue("View Length Units"), "ft");
    EXPECT_EQ(EngineUnitSystemHandler::instance()->getPreferredUnitsForVariable("Plain"), "ft");
}
} // namespace
} // namespace qor
