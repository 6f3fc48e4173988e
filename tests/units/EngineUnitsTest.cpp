// The engine's units: the preferred system and custom units read from "UNIT SYSTEM", the
// conversions of variables' values, the preferred units of parameters in the parameter maps,
// and the commands a units object runs when the unit system changes.

#include "LibraryState.h"
#include "TestHost.h"
#include "TestTypes.h"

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

#include "QORError/ErrorMsg.h"
#include "QORError/ErrorReporter.h"
#include "QORException/Errors.h"
#include "QORUnits/UnitSystemTypes.h"
#include "QORVDNAPI/VDNAPI.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace qor
{
namespace
{
using test::TestParam;
using ::testing::ElementsAre;

// SetUp() calls this before it builds anything, and TearDown() calls it while m_executive and
// m_registry still exist.
void destroySingletons()
{
    test::resetLibraryState();
}

// A data type in the category "variable", as the viewer's variables are.
class VariableObject : public test::TestDataObject
{
public:
    // clone() starts from this empty object, which has neither type nor category. Both can reach
    // the copy only through copyInternals().
    VariableObject() = default;
    VariableObject(const std::string& p_type, const std::vector<TestParam>& p_params)
        : TestDataObject(p_type, p_params)
    {
        // The prototype gets its category while it is being built, so SetUp() adds "variable" to
        // the known categories before it creates the first of these.
        m_cat.setCategory("variable");
    }
    VDNObject* clone() const override
    {
        auto copy = std::make_unique<VariableObject>();
        copyInternals(copy.get());
        return copy.release();
    }
};

// Counts the ">autolegend" actions.
class CountingExecutor : public ActionExecutor
{
public:
    // The counter is borrowed, not owned: it belongs to the fixture and has to outlive the
    // registry that holds this executor.
    explicit CountingExecutor(int* p_count) : m_count(p_count) {}
    void invoke(const std::vector<std::string>&) override { ++*m_count; }

private:
    int* m_count;
};

// An empty default lets a text leave a parameter out and still have it read as "no value". The
// test with the variable "noBase" relies on this for its base units.
const std::vector<TestParam> s_variableParams = {{"Base Units", ""},
                                                 {"Quantity Type", ""},
                                                 {"User Units", ""},
                                                 {"Is Temperature Difference", "false"},
                                                 {"Variable Dimensions", ""}};

// Builds the engine by hand, without RULES: prototypes go straight into the factory, and the tests
// then send command texts through run() and look at the handler's answers, the stored parameters,
// the reports and the two counters of work done (m_autolegends and the calculate log).
class EngineUnits : public ::testing::Test, public test::HostQueries
{
protected:
    void SetUp() override
    {
        destroySingletons();
        // The tests compare the whole list of reports with an empty one, so reports left from
        // earlier work have to go first.
        ErrorReporter::instance()->setEchoToStderr(false);
        ErrorReporter::instance()->clearReports();
        // The log is a static that lives as long as the process, so paths from an earlier test
        // would otherwise still be in it.
        test::calculateLog().clear();
        VDNCoreAPI::instance();
        VDNInterface::instance()->getVDNAPI()->recordChanges();
        m_registry = std::make_unique<ActionRegistry>();
        // The references run in a circle: the executor keeps the address of m_executive, and
        // m_executive is given the registry that owns the executor. Both are fixture members, so
        // the addresses hold for the whole test.
        m_registry->registerExecutor("update", std::make_unique<UpdateExecutor>(&m_executive));
        m_registry->registerExecutor("autolegend",
                                     std::make_unique<CountingExecutor>(&m_autolegends));
        m_executive.setActionRegistry(m_registry.get());
        VDNInterface::instance()->setExecutive(&m_executive);

        Category::addCategory("variable");
        // This registers the type only; no object exists until a text creates one. That is what
        // lets a test ask for the preferred system before there is any "UNIT SYSTEM".
        test::registerDataType(
            "UNIT SYSTEM", {{"Preferred Units System", "SI"}, {"Custom Units Setting", ""}}, true);
        for (const char* type :
             {"SCALAR VARIABLE", "VECTOR VARIABLE", "USER SCALAR VARIABLE", "USER VECTOR VARIABLE"})
            test::registerType(new VariableObject(type, s_variableParams));
        // PLOT is a plain data type outside the category "variable". It serves as the object that
        // is no variable, and as the one whose parameters point to variables through "Variable"
        // and "Colour Variable".
        test::registerDataType("PLOT", {{"Colour Mode", ""},
                                        {"Variable", ""},
                                        {"Colour Variable", ""},
                                        {"Min", ""},
                                        {"Max", ""},
                                        {"Value", ""},
                                        {"Other", ""},
                                        {"User Units", ""}});
        test::registerDataType("VIEWPORT MANAGER", {{"View Length Units", "m"}}, true);
        // Both are calculated types, so a rebuild shows up as their paths in the calculate log.
        test::registerCalcType("LEGEND", {{"Title", ""}});
        test::registerCalcType("TEXT", {{"Text", ""}});
    }

    void TearDown() override
    {
        // The singletons go first because VDNInterface was given m_executive, which in turn points
        // to the registry. Resetting the registry earlier would leave that pointer dangling while
        // the library is taken down.
        destroySingletons();
        m_registry.reset();
        ErrorReporter::instance()->clearReports();
    }

    static EngineUnitSystemHandler* handler() { return EngineUnitSystemHandler::instance(); }
    // "SYSTEM" alone, or "Custom" with its setting.
    static void useSystem(const std::string& p_system, const std::string& p_custom = "")
    {
        // Both parameters are written every time, so a call without a custom setting also empties
        // the one an earlier call left, such as "Metric, Length=km" in the conversion rows.
        run("UNIT SYSTEM:\n  Preferred Units System = " + p_system +
            "\n  Custom Units Setting = " + p_custom + "\nEND\n");
    }

    // Declared before m_registry and therefore destroyed after it, which suits the executor in the
    // registry that holds this object's address.
    Executive m_executive;
    std::unique_ptr<ActionRegistry> m_registry;
    int m_autolegends = 0;
};

// In expectedUnits, "in" has a second role: the test passes it in as the starting units, so a row
// that expects "in" says that the units were left alone.
struct ConversionRow
{
    const char* system;
    const char* custom;
    const char* variableLines; // the variable's parameter lines
    float value;
    float expectedValue;
    const char* expectedUnits;
};

TEST_F(EngineUnits, VariableValuesFollowTheSystemUnlessTheyHaveUserUnits)
{
    // Worked numbers: 2e6 Pa is 2 MPa or 20 bar, and 3.048 m / 0.3048 is 10 ft. An absolute 10 K
    // becomes 10 * 1.8 - 459.67 = -441.67 F, while a difference of 10 K is just 10 * 1.8 = 18 F.
    // In the custom row the entry for Length overrides Metric, so 1500 m gives 1.5 km and not
    // millimetres.
    const std::vector<ConversionRow> rows = {
        {"SI", "", "Base Units = Pa\nQuantity Type = Pressure", 2e6f, 2e6f, "Pa"},
        {"Metric", "", "Base Units = Pa\nQuantity Type = Pressure", 2e6f, 2.0f, "MPa"},
        {"US", "", "Base Units = m\nQuantity Type = Length", 3.048f, 10.0f, "ft"},
        // User units win over every system.
        {"US", "", "Base Units = Pa\nQuantity Type = Pressure\nUser Units = bar", 2e6f, 20.0f,
         "bar"},
        // Without a quantity type the base units decide.
        {"US", "", "Base Units = m s^-1", 0.3048f, 1.0f, "ft s^-1"},
        // Temperatures: absolute with offset, differences by scale only.
        {"US", "", "Base Units = K\nQuantity Type = Temperature", 10.0f, -441.67f, "F"},
        {"US", "", "Base Units = K\nQuantity Type = Temperature\nIs Temperature Difference = true",
         10.0f, 18.0f, "F"},
        {"Custom", "Metric, Length=km", "Base Units = m\nQuantity Type = Length", 1500.0f, 1.5f,
         "km"},
        // User units of other dimensions: nothing is converted, nothing claimed.
        {"SI", "", "Base Units = m\nQuantity Type = Length\nUser Units = kg", 2.0f, 2.0f, "in"},
    };
    int number = 0;
    for (const ConversionRow& row : rows) {
        useSystem(row.system, row.custom);
        // Each row gets a variable of its own, v1, v2 and so on. Reusing one name would let "User
        // Units" or "Is Temperature Difference" from an earlier row stay set in a row that doesn't
        // mention them.
        std::string name = "v" + std::to_string(++number);
        run("USER SCALAR VARIABLE:" + name + "\n" + row.variableLines + "\nEND\n");
        // A text that was refused would make the conversion below meaningless, so the test stops
        // here instead of going on.
        ASSERT_THAT(reportTexts(), ElementsAre());
        float value = row.value;
        std::string units = "in";
        handler()->convertToPreferredUnits(name, value, units);
        // The tolerance is relative for large values and absolute for small ones: about 0.44 for
        // -441.67, but still 0.001 for an expected 1.0.
        EXPECT_NEAR(value, row.expectedValue, 1e-3f * std::max(1.0f, std::fabs(row.expectedValue)))
            << row.system << ": " << row.variableLines;
        EXPECT_EQ(units, row.expectedUnits) << row.system << ": " << row.variableLines;
        // Where nothing could be converted, the variable has no preferred units to name, so the
        // answer is empty and not the caller's "in".
        EXPECT_EQ(handler()->getPreferredUnitsForVariable(name),
                  std::string(row.expectedUnits) == "in" ? "" : row.expectedUnits);
    }
}

TEST_F(EngineUnits, NamesThatAreNoVariablesLeaveValueAndUnits)
{
    // Three ways to have no units: "p" exists but is a PLOT, "missing" doesn't exist, and "noBase"
    // is a variable with a quantity type but empty base units. None of them throws here, unlike in
    // getBaseUnitsForVariable().
    run("PLOT:p\n  Other = x\nEND\nUSER SCALAR VARIABLE:noBase\n  Quantity Type = Length\nEND\n");
    for (const char* name : {"p", "missing", "noBase"}) {
        float value = 7.0f;
        std::string units = "mm";
        handler()->convertToPreferredUnits(name, value, units);
        EXPECT_EQ(value, 7.0f) << name;
        EXPECT_EQ(units, "mm") << name;
        EXPECT_EQ(handler()->getPreferredUnitsForVariable(name), "") << name;
    }
}

TEST_F(EngineUnits, PreferredSystemComesFromTheDatabase)
{
    // No "UNIT SYSTEM" yet: the handler's own preference, no failure.
    EXPECT_EQ(handler()->getPreferredUnitSystem(), "SI");
    EXPECT_EQ(handler()->getPreferredUnitFor("Length"), "m");
    useSystem("US");
    EXPECT_EQ(handler()->getPreferredUnitSystem(), "US");
    EXPECT_EQ(handler()->getPreferredUnitFor("Length"), "ft");
    // This query starts from units instead of a quantity type: mm is a length, so the US system
    // answers ft.
    EXPECT_EQ(handler()->getPreferredUnitsFromUnits("mm", ""), "ft");
    // "Custom" reads the custom setting first.
    useSystem("Custom", "Length=cm");
    EXPECT_EQ(handler()->getPreferredUnitFor("Length"), "cm");
    // Only the setting changes here; the system stays "Custom". The answer must still move from cm
    // to km, so a handler that looked for a new system name alone would fail.
    run("UNIT SYSTEM:\n  Custom Units Setting = Length=km\nEND\n");
    EXPECT_EQ(handler()->getPreferredUnitFor("Length"), "km");
}

TEST_F(EngineUnits, BaseUnitsOfVariables)
{
    // Velocity has no base units, so they are built from the exponents: 1 in the first place gives
    // m and -1 in the third gives s^-1. Broken lists nine numbers where Velocity lists ten, which
    // is an error. Force states its units directly.
    run("SCALAR VARIABLE:Velocity\n  Variable Dimensions = 1, 0, -1, 0, 0, 0, 0, 0, 0, 0\nEND\n"
        "SCALAR VARIABLE:Broken\n  Variable Dimensions = 1, 0, -1, 0, 0, 0, 0, 0, 0\nEND\n"
        "USER VECTOR VARIABLE:Force\n  Base Units = N\nEND\n"
        "PLOT:p\n  Other = x\nEND\n");
    EXPECT_EQ(handler()->getBaseUnitsForVariable("Velocity"), "m s^-1");
    EXPECT_EQ(handler()->getBaseUnitsForVariable("Force"), "N");

    struct Failure
    {
        const char* name;
        const char* message;
    };
    for (const Failure& failure :
         {Failure{"missing", "Variable 'missing' does not exist."},
          Failure{"p", "p is not a Variable object."},
          Failure{
              "Broken",
              "Invalid dimension value for variable 'Broken': (1, 0, -1, 0, 0, 0, 0, 0, 0)."}}) {
        try {
            handler()->getBaseUnitsForVariable(failure.name);
            ADD_FAILURE() << failure.name << " did not fail";
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()), failure.message);
            EXPECT_EQ(error.className(), "EngineUnitSystemHandler") << failure.name;
            EXPECT_EQ(error.methodName(), "getBaseUnitsForVariable") << failure.name;
            EXPECT_EQ(error.getErrorType(), errtype::error) << failure.name;
            // A failed lookup and a malformed value belong to different error families. Both are
            // caught as Error above, so the cast has to tell them apart: internal::error for
            // Broken, data::notFound for the other two.
            bool expectedFamily = std::string(failure.name) == "Broken"
                                      ? dynamic_cast<const internal::error*>(&error) != nullptr
                                      : dynamic_cast<const data::notFound*>(&error) != nullptr;
            EXPECT_TRUE(expectedFamily) << failure.name;
        }
    }
}

TEST_F(EngineUnits, ParameterMapsConvertToPreferredOrUserUnits)
{
    useSystem("Metric");
    // Min and Max are given in different units on purpose. Both end up in C, the Metric choice for
    // Temp: 300 K - 273.15 = 26.85, while 1 C stays 1.
    run("USER SCALAR VARIABLE:Temp\n  Base Units = K\n  Quantity Type = Temperature\nEND\n"
        "USER SCALAR VARIABLE:Len\n  Base Units = m\n  Quantity Type = Length\nEND\n"
        "PLOT:byVariable\n  Colour Mode = Variable\n  Colour Variable = Temp\n"
        "  Min = 300 [K]\n  Max = 1 [C]\n  Variable = Len\n  Value = 2 [m]\n  Other = 3 [m]\nEND\n"
        "PLOT:constant\n  Colour Mode = Constant\n  Max = 2 [m]\nEND\n"
        "PLOT:user\n  User Units = cm\n  Value = 2 [m]\n  Other = 3 [m], name\nEND\n");
    ASSERT_THAT(reportTexts(), ElementsAre());

    // operator[] on this map yields an empty string for a missing key, so a parameter left out of
    // the map fails its comparison below.
    std::map<std::string, std::string> byVariable =
        object("/PLOT:byVariable")->getParams(UnitSystemTypes::USER_UNITS, false);
    EXPECT_EQ(byVariable["Min"], "26.85"); // the colour variable's units: C
    EXPECT_EQ(byVariable["Max"], "1");
    EXPECT_EQ(byVariable["Value"], "2000"); // the plot variable's units: mm
    EXPECT_EQ(byVariable["Other"], "3000"); // no units of its own: the preferred ones of m
    // "Constant": no target units; the literal goes to the preferred units of its own units.
    EXPECT_EQ(object("/PLOT:constant")->getParams(UnitSystemTypes::USER_UNITS, false)["Max"],
              "2000");
    // User units of the object win for every parameter.
    std::map<std::string, std::string> user =
        object("/PLOT:user")->getParams(UnitSystemTypes::USER_UNITS, false);
    EXPECT_EQ(user["Value"], "200");
    // Only the number with units is converted, 3 m to 300 cm. The text after the comma is kept,
    // and the bracketed units and the space are dropped.
    EXPECT_EQ(user["Other"], "300,name");
    // Any other units type: as stored.
    EXPECT_EQ(object("/PLOT:user")->getParams(UnitSystemTypes::STORED_UNITS, false)["Other"],
              "3 [m], name");
}

// The units object after a change of the unit system.
TEST_F(EngineUnits, UnitsObjectRebuildsLegendsAndTextsAndResetsUserUnits)
{
    useSystem("Metric");
    run("LEGEND:L1\n  Title = a\nEND\nTEXT:T1\n  Text = b\nEND\n"
        "USER SCALAR VARIABLE:Own\n  Base Units = m\n  User Units = ft\nEND\n"
        "USER SCALAR VARIABLE:Plain\n  Base Units = m\nEND\n"
        "VIEWPORT MANAGER:\n  View Length Units = m\nEND\n");
    ASSERT_THAT(reportTexts(), ElementsAre());
    // The texts above may already have calculated the new legend and text, and only the
    // calculations caused by the units object are to be counted.
    test::calculateLog().clear();

    // A free-standing object that is not in the database; its calculate() is called directly,
    // without the scheduler that would normally lead there.
    UnitsVDNObject unitsObject;
    unitsObject.calculate("top");

    EXPECT_THAT(reportTexts(), ElementsAre());
    EXPECT_EQ(m_autolegends, 1);
    EXPECT_THAT(test::calculateLog(), ElementsAre("/LEGEND:L1", "/TEXT:T1"));
    EXPECT_EQ(object("/USER SCALAR VARIABLE:Own")->getValue("User Units"), "");
    // The user units are emptied by assigning an empty value, so the parameter still counts as
    // set. Plain never had any and must not be touched, which the next check shows.
    EXPECT_TRUE(object("/USER SCALAR VARIABLE:Own")->getParam("User Units")->hasBeenSet());
    EXPECT_FALSE(object("/USER SCALAR VARIABLE:Plain")->getParam("User Units")->hasBeenSet());
    EXPECT_EQ(object("/VIEWPORT MANAGER")->getValue("View Length Units"), "mm");
}

TEST_F(EngineUnits, UnitsObjectWithNothingToResetOnlyRunsAutolegend)
{
    // There is no legend, text, viewport manager or "UNIT SYSTEM" here. The follow-up work has to
    // cope with their absence without a report.
    run("USER SCALAR VARIABLE:Plain\n  Base Units = m\nEND\n");
    test::calculateLog().clear();

    UnitsVDNObject unitsObject;
    unitsObject.calculate("display"); // not "top": nothing
    EXPECT_EQ(m_autolegends, 0);
    unitsObject.calculate("top");

    EXPECT_THAT(reportTexts(), ElementsAre());
    EXPECT_EQ(m_autolegends, 1);
    // An empty log alone would prove little, as no calculated object exists; together with the
    // empty report list it shows that the missing legends and texts were passed over quietly.
    EXPECT_THAT(test::calculateLog(), ElementsAre());
    EXPECT_FALSE(object("/USER SCALAR VARIABLE:Plain")->getParam("User Units")->hasBeenSet());
}
} // namespace
} // namespace qor
