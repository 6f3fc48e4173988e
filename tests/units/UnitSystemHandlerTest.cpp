// The unit-system table of the units library: units per system and quantity type, the preferred
// units of any units, the custom system, and conversion to the units the user sees.

#include "QORUnits/UnitSystemHandler.h"
#include "QORUnits/IFileFinder.h"

#include "QORException/Errors.h"
#include "QORSystem/FaultInjectingFileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace qor
{
namespace
{
// Both lookup tests share this row, but their misses differ: getUnitsFor answers an empty text, as
// it also does for Dimensionless, while getPreferredUnitsFromUnits hands unresolvable units back
// unchanged.
struct UnitsRow
{
    const char* system;
    const char* input; // a quantity type for getUnitsFor, units for getPreferredUnitsFromUnits
    const char* expected;
};

TEST(UnitSystemHandler, UnitsOfQuantityTypesPerSystem)
{
    UnitSystemHandler handler;
    const std::vector<UnitsRow> rows = {
        {"SI", "Length", "m"},          {"Metric", "Length", "mm"},
        {"US", "Length", "ft"},         {"SI", "Temperature", "K"},
        {"Metric", "Temperature", "C"}, {"US", "Temperature", "F"},
        {"US", "Pressure", "psi"},      {"US", "Energy", "ft lbf"},
        {"Metric", "Pressure", "MPa"},  {"SI", "Dimensionless", ""},
        {"SI", "No Such Quantity", ""}, {"No Such System", "Length", ""},
    };
    for (const UnitsRow& row : rows)
        EXPECT_EQ(handler.getUnitsFor(row.system, row.input), row.expected)
            << row.system << " / " << row.input;
}

TEST(UnitSystemHandler, PreferredUnitsOfUnits)
{
    UnitSystemHandler handler;
    // A known quantity type decides first; units without one are rebuilt from their base
    // quantities. In "J kg^-1 K^-1" the kilograms inside J cancel, which leaves m^2 s^-2 K^-1, and
    // Metric writes that as mm^2 s^-2 C^-1. In US, "kg m^-1" becomes ft^-1 lb, with length written
    // before mass.
    const std::vector<UnitsRow> rows = {
        {"SI", "mm", "m"},
        {"US", "m s^-1", "ft s^-1"},
        {"US", "N m", "ft lbf"}, // energy, whatever the symbols
        {"Metric", "K", "C"},
        {"US", "kg m^-1", "ft^-1 lb"}, // no quantity type: from the base quantities
        {"Metric", "J kg^-1 K^-1", "mm^2 s^-2 C^-1"},
        {"SI", "", ""},
        {"SI", "parsec", "parsec"}, // not valid: left as it is
        {"No Such System", "mm", "mm"},
    };
    for (const UnitsRow& row : rows)
        EXPECT_EQ(handler.getPreferredUnitsFromUnits(row.input, row.system), row.expected)
            << row.system << " / " << row.input;
}

// The type follows from the dimensions, not the spelling, so "m m^-1" cancels out to
// Dimensionless. Valid units without a type and unknown units both give an empty text;
// UnitsConverter::isValidUnits tells them apart.
TEST(UnitSystemHandler, QuantityTypeOfUnits)
{
    UnitSystemHandler handler;
    EXPECT_EQ(handler.getQuantityTypeFromUnits("N m"), "Energy");
    EXPECT_EQ(handler.getQuantityTypeFromUnits("C"), "Temperature");
    EXPECT_EQ(handler.getQuantityTypeFromUnits("psi"), "Pressure");
    EXPECT_EQ(handler.getQuantityTypeFromUnits("m m^-1"), "Dimensionless");
    EXPECT_EQ(handler.getQuantityTypeFromUnits("kg m^-1"), "");
    EXPECT_EQ(handler.getQuantityTypeFromUnits("parsec"), "");
}

TEST(UnitSystemHandler, PreferredSystemDecidesAndAnUnknownOneIsRefused)
{
    UnitSystemHandler handler;
    EXPECT_EQ(handler.getPreferredUnitSystem(), "SI");
    EXPECT_EQ(handler.getPreferredUnitFor("Length"), "m");
    handler.setPreferredUnitSystem("US");
    EXPECT_EQ(handler.getPreferredUnitFor("Length"), "ft");
    // An empty system name stands for the preferred system, here US, so mm becomes ft.
    EXPECT_EQ(handler.getPreferredUnitsFromUnits("mm", ""), "ft");
    // A refused name is not stored, so US stays in force.
    EXPECT_THROW(handler.setPreferredUnitSystem("Imperial"), data::invalid);
    EXPECT_EQ(handler.getPreferredUnitSystem(), "US");
    EXPECT_EQ(handler.getUnitSystemNames(),
              (std::vector<std::string>{"SI", "Metric", "US", "Custom"}));
}

TEST(UnitSystemHandler, CustomSettingStartsFromANamedSystem)
{
    UnitSystemHandler handler;
    // A leading entry without an equals sign names the base system, and the entries after it
    // override single quantity types. Blanks around the separators are ignored.
    handler.setCustomUnits("Metric, Length=m, Pressure = bar");
    EXPECT_EQ(handler.getUnitsFor("Custom", "Length"), "m");
    EXPECT_EQ(handler.getUnitsFor("Custom", "Pressure"), "bar");
    EXPECT_EQ(handler.getUnitsFor("Custom", "Temperature"), "C") << "from Metric";
    handler.setCustomUnits("Time=min");
    EXPECT_EQ(handler.getUnitsFor("Custom", "Time"), "min");
    EXPECT_EQ(handler.getUnitsFor("Custom", "Length"), "m") << "from SI, the default base";
}

TEST(UnitSystemHandler, BadCustomSettingThrowsAndKeepsTheCustomTable)
{
    UnitSystemHandler handler;
    handler.setCustomUnits("Length=km");
    // Length=kg gives mass units to a length, parsec is no known unit, Imperial is no known
    // system, and Custom cannot serve as its own base. The last text fails only at its second
    // entry, so a setting must be taken whole or not at all.
    for (const char* bad :
         {"Length=kg", "Length=parsec", "Speed=m", "Imperial", "Custom", "Time=s, Length="}) {
        EXPECT_THROW(handler.setCustomUnits(bad), data::invalid) << bad;
        EXPECT_EQ(handler.getUnitsFor("Custom", "Length"), "km") << bad;
        EXPECT_EQ(handler.getUnitsFor("Custom", "Time"), "s") << bad;
    }
}

TEST(UnitSystemHandler, ConvertToUserUnits)
{
    UnitSystemHandler handler;
    handler.setPreferredUnitSystem("US");
    double value = 1.0;
    std::string units = "m";
    handler.convertToUserUnits(value, units);
    EXPECT_NEAR(value, 3.280839895, 1e-9);
    EXPECT_EQ(units, "ft");

    float temperature = 0.0f;
    units = "C";
    handler.convertToUserUnits(temperature, units); // an absolute temperature
    EXPECT_FLOAT_EQ(temperature, 32.0f);
    EXPECT_EQ(units, "F");

    value = 2.0;
    units = "m";
    handler.convertToUserUnits(value, units, "mm"); // user units win over the system
    EXPECT_DOUBLE_EQ(value, 2000.0);
    EXPECT_EQ(units, "mm");

    // A refused conversion throws and leaves both arguments alone, so 2000 and mm from the
    // previous call must still be there.
    EXPECT_THROW(handler.convertToUserUnits(value, units, "kg"), data::invalid);
    EXPECT_DOUBLE_EQ(value, 2000.0);
    EXPECT_EQ(units, "mm");
}

// The finder hands out one file under the definitions' name.
class OneFileFinder : public IFileFinder
{
public:
    explicit OneFileFinder(std::string p_path) : m_path(std::move(p_path)) {}
    std::string findFile(const std::string& p_fileName) const override
    {
        // An empty path is how a finder says that a file was not found; the handler then keeps its
        // built-in systems and raises no error.
        return p_fileName == UnitSystemHandler::DEFINITIONS_FILE ? m_path : std::string();
    }

private:
    std::string m_path;
};

class UnitDefinitionsFile : public ::testing::Test
{
protected:
    void TearDown() override { std::remove(m_path.c_str()); }
    // The temporary stream is closed at the end of the statement, so the text is written out
    // before a handler opens the file. Opening also truncates, which lets one test write several
    // texts in turn.
    void write(const std::string& p_text) { std::ofstream(m_path) << p_text; }

    // One file per test: ctest runs the tests of the suite side by side.
    std::string m_path = ::testing::TempDir() +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".def";
};

TEST_F(UnitDefinitionsFile, SystemsAreAddedOrReplaced)
{
    write("# the workshop's units\n"
          "SYSTEM: Workshop\n  Length = in\n  Force = lbf\nEND\n"
          "SYSTEM: US\n  Length = in  # inches rather than feet\nEND\n");
    UnitSystemHandler handler{OneFileFinder(m_path)};
    EXPECT_EQ(handler.getUnitsFor("Workshop", "Length"), "in");
    // A new system holds just what the file gives it and is not filled up from SI, so a type it
    // leaves out has no units.
    EXPECT_EQ(handler.getUnitsFor("Workshop", "Mass"), "");
    EXPECT_EQ(handler.getUnitsFor("US", "Length"), "in");
    // A replaced system keeps its place in the order, an added one goes after the built-in ones,
    // and Custom stays last.
    EXPECT_EQ(handler.getUnitSystemNames(),
              (std::vector<std::string>{"SI", "Metric", "US", "Workshop", "Custom"}));
}

// A definitions file that cannot be read is an error that names it and the system's reason.
TEST_F(UnitDefinitionsFile, AFailedReadIsAFileError)
{
    write("SYSTEM: Workshop\n  Length = in\nEND\n");
    using Call = sys::FaultInjectingFileSystem::Call;
    for (const auto& [call, error] : {std::pair{Call::openRead, EACCES}, {Call::read, EIO}}) {
        auto faults = std::make_unique<sys::FaultInjectingFileSystem>();
        // The first call of this kind fails with the given errno value: one row stops the opening
        // of the file, the other the reading of it.
        faults->failNth(call, 1, error);
        sys::FileSystem::install(std::move(faults));
        try {
            UnitSystemHandler handler{OneFileFinder(m_path)};
            ADD_FAILURE() << "no error for a failed read";
        } catch (const file::error& e) {
            EXPECT_NE(std::string::npos, e.getMessage().find(m_path)) << e.getMessage();
            EXPECT_NE(std::string::npos, e.getMessage().find(std::strerror(error)))
                << e.getMessage();
        }
        // The installed file system is shared, so it is removed before the next row installs its
        // own and before other tests use files.
        sys::FileSystem::destroyInstance();
    }
}

TEST_F(UnitDefinitionsFile, NotFoundLeavesTheBuiltInSystems)
{
    UnitSystemHandler handler{OneFileFinder("")};
    EXPECT_EQ(handler.getUnitSystemNames(),
              (std::vector<std::string>{"SI", "Metric", "US", "Custom"}));
}

TEST_F(UnitDefinitionsFile, MalformedFileThrows)
{
    // In order: units of the wrong quantity, a block without END, an entry outside a SYSTEM block,
    // and Custom, a name the file may not define.
    for (const char* text : {"SYSTEM: A\n  Length = kg\nEND\n", "SYSTEM: A\n  Length = m\n",
                             "Length = m\n", "SYSTEM: Custom\nEND\n"}) {
        write(text);
        EXPECT_THROW(UnitSystemHandler{OneFileFinder(m_path)}, file::error) << text;
    }
}
} // namespace
} // namespace qor
