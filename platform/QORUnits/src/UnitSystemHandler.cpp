/*
 * Maps quantity types to units texts in several named systems and uses these tables to choose the
 * units a value is shown in. The built-in systems come from quantityRows, a definitions file can
 * add or replace systems, and one custom table stands beside them. Going from given units to
 * preferred ones takes the path units text, dimensions, quantity type, table entry; when there is
 * no entry, the units are composed from those of the base quantities. Tables supplied from outside
 * go through checkUnits before they are stored, and the lookups rely on that.
 */
#include "QORUnits/UnitSystemHandler.h"

#include "QORUnits/IFileFinder.h"
#include "QORUnits/Quantity.h"
#include "QORUnits/UnitDimensions.h"
#include "QORUnits/UnitsConverter.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORSystem/FileSystem.h"
#include "QORUtilities/StringUtilities.h"

#include <cmath>
#include <utility>

namespace qor
{
const char* const UnitSystemHandler::CUSTOM_SYSTEM = "Custom";
const char* const UnitSystemHandler::DEFINITIONS_FILE = "UnitSystems.def";

namespace
{
const char* const s_className = "UnitSystemHandler";

// One row per quantity type, in the order getQuantityTypeFromUnits tries them: the units of the
// built-in systems "SI", "Metric" and "US". The SI units also give the type's dimensions.
struct QuantityRow
{
    const char* type;
    const char* si;
    const char* metric;
    const char* us;
};

const std::vector<QuantityRow>& quantityRows()
{
    // The order matters where a search goes by dimensions, as the first match wins: "N m" has the
    // dimensions of "J" and so counts as Energy. A new row with the dimensions of an earlier one
    // would be found by its name only.
    static const std::vector<QuantityRow> rows = {
        {"Length", "m", "mm", "ft"},
        {"Mass", "kg", "kg", "lb"},
        {"Time", "s", "s", "s"},
        {"Temperature", "K", "C", "F"},
        {"Current", "A", "A", "A"},
        {"Amount of Substance", "mol", "mol", "mol"},
        {"Luminous Intensity", "cd", "cd", "cd"},
        {"Angle", "rad", "deg", "deg"},
        {"Solid Angle", "sr", "sr", "sr"},
        {"Information", "bit", "bit", "bit"},
        {"Area", "m^2", "mm^2", "ft^2"},
        {"Volume", "m^3", "mm^3", "ft^3"},
        {"Velocity", "m s^-1", "mm s^-1", "ft s^-1"},
        {"Acceleration", "m s^-2", "mm s^-2", "ft s^-2"},
        {"Force", "N", "N", "lbf"},
        {"Pressure", "Pa", "MPa", "psi"},
        {"Energy", "J", "J", "ft lbf"},
        {"Power", "W", "W", "ft lbf s^-1"},
        {"Density", "kg m^-3", "kg m^-3", "lb ft^-3"},
        {"Frequency", "Hz", "Hz", "Hz"},
        {"Angular Velocity", "rad s^-1", "deg s^-1", "deg s^-1"},
        {"Dimensionless", "", "", ""},
    };
    return rows;
}

// The quantity type of each base dimension, in the dimension order of UnitDimensions.
const char* const s_baseQuantities[UnitDimensions::COUNT] = {"Length",
                                                             "Mass",
                                                             "Time",
                                                             "Temperature",
                                                             "Current",
                                                             "Amount of Substance",
                                                             "Luminous Intensity",
                                                             "Angle",
                                                             "Solid Angle",
                                                             "Information"};

// The match is exact, including case and blanks. The pointer stays valid because the rows are
// static and constant.
const QuantityRow* findQuantityRow(const std::string& p_type)
{
    for (const QuantityRow& row : quantityRows()) {
        if (p_type == row.type)
            return &row;
    }
    return nullptr;
}

// The result of getDimensions is not looked at, so each SI text in the table has to be parseable.
// One that is not would leave the exponents at zero and make its row match dimensionless units.
UnitDimensions dimensionsOf(const QuantityRow& p_row)
{
    UnitDimensions dimensions;
    UnitsConverter::instance()->getDimensions(p_row.si, dimensions);
    return dimensions;
}

// The pointer to member selects the column, so one loop serves the three systems: &QuantityRow::us
// yields "Length" with "ft", &QuantityRow::metric yields it with "mm".
UnitSystemHandler::UnitsByQuantity builtInSystem(const char* QuantityRow::*p_column)
{
    UnitSystemHandler::UnitsByQuantity units;
    for (const QuantityRow& row : quantityRows())
        units[row.type] = row.*p_column;
    return units;
}

[[noreturn]] void throwInvalid(const char* p_method, const UserMsg& p_message)
{
    throw data::invalid(s_className, p_method, p_message, errtype::error);
}

// An exponent of 1 is left out, so that "m" does not become "m^1"; the tolerance covers exponents
// that miss 1 by rounding.
std::string powerText(double p_exponent)
{
    return std::fabs(p_exponent - 1.0) < 1e-9 ? std::string()
                                              : "^" + StringUtilities::toString(p_exponent);
}
} // namespace

// The custom table starts as a copy of SI, so "Custom" can be selected before setCustomUnits has
// been called.
UnitSystemHandler::UnitSystemHandler()
    : m_systems{{"SI", builtInSystem(&QuantityRow::si)},
                {"Metric", builtInSystem(&QuantityRow::metric)},
                {"US", builtInSystem(&QuantityRow::us)}},
      m_custom(builtInSystem(&QuantityRow::si)), m_preferred("SI")
{
}

// The delegated constructor runs first, so the built-in systems exist when the file is read and a
// block named "US" replaces the built-in one. Finding no file is not an error, but a file that
// cannot be read or is malformed makes the construction throw.
UnitSystemHandler::UnitSystemHandler(const IFileFinder& p_finder) : UnitSystemHandler()
{
    std::string fileName = p_finder.findFile(DEFINITIONS_FILE);
    if (!fileName.empty())
        readDefinitions(fileName);
}

UnitSystemHandler::~UnitSystemHandler() = default;

void UnitSystemHandler::setCustomUnits() {}

std::string UnitSystemHandler::getPreferredUnitsForVariable(const std::string&)
{
    return std::string();
}

// Each item is either the bare name of a base system or a "type=units" replacement. Replacements
// are collected first and laid over the base at the end, so the position of the name does not
// matter: "Length=in" followed by "US" still gives US with inches. With several names the last one
// counts, and so does the last of several entries for one type.
void UnitSystemHandler::setCustomUnits(const std::string& p_setting)
{
    // SI serves as the base when the setting names none. It is present from construction on, and
    // systems are replaced but not removed here, so the pointer is not null.
    const UnitsByQuantity* base = findSystem("SI");
    UnitsByQuantity replaced;
    for (const std::string& item : StringUtilities::splitValue(p_setting)) {
        if (item.find('=') == std::string::npos) {
            // The custom table cannot be its own base; naming it ends in the same error as an
            // unknown system.
            base = item == CUSTOM_SYSTEM ? nullptr : findSystem(item);
            if (!base)
                throwInvalid("setCustomUnits",
                             UserMsg("Unit system '%1' is not known.").addArg(item));
            continue;
        }
        std::pair<std::string, std::string> entry = StringUtilities::splitNameValue(item);
        replaced[entry.first] = entry.second;
    }
    // Everything that can be refused is refused before m_custom is touched, so a bad setting
    // leaves the former custom units in force.
    checkUnits(replaced, "setCustomUnits");
    UnitsByQuantity custom = *base;
    for (const auto& entry : replaced)
        custom[entry.first] = entry.second;
    m_custom = std::move(custom);
}

std::string UnitSystemHandler::getPreferredUnitSystem()
{
    return m_preferred;
}

void UnitSystemHandler::setPreferredUnitSystem(const std::string& p_system)
{
    // "Custom" passes as well, since findSystem knows it. The name is stored and not a pointer, so
    // a system redefined later takes effect without selecting it again.
    if (!findSystem(p_system))
        throwInvalid("setPreferredUnitSystem",
                     UserMsg("Unit system '%1' is not known.").addArg(p_system));
    m_preferred = p_system;
}

std::vector<std::string> UnitSystemHandler::getUnitSystemNames() const
{
    std::vector<std::string> names;
    for (const auto& system : m_systems)
        names.push_back(system.first);
    // The custom table is not part of m_systems and has to be added by hand.
    names.push_back(CUSTOM_SYSTEM);
    return names;
}

std::vector<std::string> UnitSystemHandler::getQuantityTypes() const
{
    std::vector<std::string> types;
    for (const QuantityRow& row : quantityRows())
        types.push_back(row.type);
    return types;
}

void UnitSystemHandler::addUnitSystem(const std::string& p_name, const UnitsByQuantity& p_units)
{
    // Both names are reserved: an empty one stands for the preferred system in the lookups, and
    // findSystem answers "Custom" from m_custom before it searches the list.
    if (p_name.empty() || p_name == CUSTOM_SYSTEM)
        throwInvalid("addUnitSystem",
                     UserMsg("Unit system '%1' cannot be defined.").addArg(p_name));
    checkUnits(p_units, "addUnitSystem");
    for (auto& system : m_systems) {
        if (system.first == p_name) {
            // The new table replaces the old one entirely, without merging. If "US" is redefined
            // with "Length" alone, it no longer has units for "Pressure".
            system.second = p_units;
            return;
        }
    }
    m_systems.emplace_back(p_name, p_units);
}

// An unknown system, a type the system does not list and a type whose units are empty, such as
// "Dimensionless", all give "", so callers cannot tell them apart.
std::string UnitSystemHandler::getUnitsFor(const std::string& p_system,
                                           const std::string& p_quantityType)
{
    const UnitsByQuantity* system =
        findSystem(p_system.empty() ? getPreferredUnitSystem() : p_system);
    if (!system)
        return std::string();
    auto found = system->find(p_quantityType);
    return found == system->end() ? std::string() : found->second;
}

std::string UnitSystemHandler::getPreferredUnitFor(const std::string& p_quantityType)
{
    return getUnitsFor(getPreferredUnitSystem(), p_quantityType);
}

// With "Metric", "lbf in^-2" has the dimensions of Pressure and gives "MPa", while "kg m" belongs
// to no quantity type and is composed to "mm kg". Unknown units and unknown systems give back the
// trimmed input.
std::string UnitSystemHandler::getPreferredUnitsFromUnits(const std::string& p_units,
                                                          const std::string& p_system)
{
    std::string units = StringUtilities::removeWhitespace(p_units);
    if (units.empty())
        return units;
    const UnitsByQuantity* system =
        findSystem(p_system.empty() ? getPreferredUnitSystem() : p_system);
    // Invalid units have to leave here, because composeFromBaseUnits does not check the parse and
    // would take them for dimensionless.
    if (!system || !UnitsConverter::instance()->isValidUnits(units))
        return units;
    // Units of no known type yield the key "", which checkUnits keeps out of the tables, so the
    // search misses and the composition takes over.
    auto found = system->find(getQuantityTypeFromUnits(units));
    return found != system->end() ? found->second : composeFromBaseUnits(units, *system);
}

// The empty text is valid and gives "Dimensionless"; "" as the answer means invalid units or no
// matching row. Since angle is a dimension of its own, "rad s^-1" is Angular Velocity and not
// Frequency.
std::string UnitSystemHandler::getQuantityTypeFromUnits(const std::string& p_units) const
{
    UnitDimensions dimensions;
    if (!UnitsConverter::instance()->getDimensions(p_units, dimensions))
        return std::string();
    for (const QuantityRow& row : quantityRows()) {
        if (dimensionsOf(row) == dimensions)
            return row.type;
    }
    return std::string();
}

void UnitSystemHandler::convertToUserUnits(double& p_value, std::string& p_units,
                                           const std::string& p_userUnits)
{
    // Unknown units come back from the lookup unchanged and then make convertTo throw. For empty
    // units the target is empty too, and convertTo leaves the value alone.
    std::string target =
        p_userUnits.empty() ? getPreferredUnitsFromUnits(p_units, "") : p_userUnits;
    Quantity quantity(p_value, p_units);
    quantity.convertTo(target);
    // Both references are written only after the conversion, so they keep their values when it
    // throws.
    p_value = quantity.getValue();
    p_units = quantity.getUnits();
}

void UnitSystemHandler::convertToUserUnits(float& p_value, std::string& p_units,
                                           const std::string& p_userUnits)
{
    // A float cannot bind to the double reference, hence the local copy; it is narrowed back only
    // when the conversion has succeeded.
    double value = p_value;
    convertToUserUnits(value, p_units, p_userUnits);
    p_value = static_cast<float>(value);
}

// The pointer leads into the handler's own tables, so it must not be kept across addUnitSystem or
// setCustomUnits, which change them.
const UnitSystemHandler::UnitsByQuantity*
UnitSystemHandler::findSystem(const std::string& p_system) const
{
    if (p_system == CUSTOM_SYSTEM)
        return &m_custom;
    for (const auto& system : m_systems) {
        if (system.first == p_system)
            return &system.second;
    }
    return nullptr;
}

// Units of no quantity type of their own: each base dimension in the system's units of that
// base quantity, raised to its exponent. A system without plain units for one of them leaves
// the units as they are.
std::string UnitSystemHandler::composeFromBaseUnits(const std::string& p_units,
                                                    const UnitsByQuantity& p_system)
{
    UnitDimensions dimensions;
    UnitsConverter::instance()->getDimensions(p_units, dimensions);
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < UnitDimensions::COUNT; ++i) {
        double exponent = dimensions.get(static_cast<UnitDimensions::Dimension>(i));
        if (std::fabs(exponent) < 1e-9)
            continue;
        // The power is appended as text, so the base units have to be a single bare symbol: "ft^1"
        // raised to 2 would become "ft^1^2", which parseUnits rejects.
        auto found = p_system.find(s_baseQuantities[i]);
        if (found == p_system.end() || found->second.empty() ||
            found->second.find_first_of(" ^") != std::string::npos)
            return p_units;
        parts.push_back(found->second + powerText(exponent));
    }
    return StringUtilities::vectorToString(parts, " ");
}

// Throws at the first bad entry, with p_what as the reported method. Units pass when their
// dimensions equal those of the type's SI units: "in" is fine for "Length", "s" is not, and empty
// units fit only "Dimensionless".
void UnitSystemHandler::checkUnits(const UnitsByQuantity& p_units, const std::string& p_what) const
{
    for (const auto& entry : p_units) {
        const QuantityRow* row = findQuantityRow(entry.first);
        if (!row)
            throwInvalid(p_what.c_str(),
                         UserMsg("Quantity type '%1' is not known.").addArg(entry.first));
        UnitDimensions dimensions;
        if (!UnitsConverter::instance()->getDimensions(entry.second, dimensions) ||
            dimensions != dimensionsOf(*row))
            throwInvalid(p_what.c_str(), UserMsg("Units '%1' are not valid for quantity type '%2'.")
                                             .addArg(entry.second)
                                             .addArg(entry.first));
    }
}

// Blocks "SYSTEM: name" ... "END" of "Quantity Type = units" lines; "#" starts a comment.
void UnitSystemHandler::readDefinitions(const std::string& p_fileName)
{
    std::vector<std::string> lines;
    try {
        lines = sys::FileSystem::instance().readLines(p_fileName);
    } catch (const file::error& error) {
        throw file::error(s_className, "readDefinitions",
                          SystemMsg("Unable to read unit-system file '%1': %2")
                              .addArg(p_fileName)
                              .addArg(error.getMessage()),
                          errtype::error);
    }
    std::string name;
    UnitsByQuantity units;
    // Outside a block only "SYSTEM:" is accepted, inside it only entries and "END". A type listed
    // twice keeps its first units, because insert does not overwrite.
    bool inSystem = false;
    std::size_t lineNumber = 0;
    // Captures by reference, so the message carries the line number at the time of the call.
    auto fail = [&](const std::string& p_line) {
        throw file::error(s_className, "readDefinitions",
                          SystemMsg("Line %1 of unit-system file '%2' is not valid: '%3'.")
                              .addArg(static_cast<std::uint64_t>(lineNumber))
                              .addArg(p_fileName)
                              .addArg(p_line),
                          errtype::error);
    };
    for (const std::string& raw : lines) {
        ++lineNumber;
        // The comment is cut off before trimming, so a line holding nothing but a comment ends up
        // empty and is skipped.
        std::string line =
            StringUtilities::removeWhitespace(StringUtilities::removeComment(raw, '#'));
        if (line.empty())
            continue;
        if (!inSystem && line.compare(0, 7, "SYSTEM:") == 0) {
            // 7 is the length of "SYSTEM:". A missing name gives "" here and is refused by
            // addUnitSystem at the end of the block.
            name = StringUtilities::removeWhitespace(line.substr(7));
            units.clear();
            inSystem = true;
        } else if (inSystem && line == "END") {
            // The entries are checked together at "END", so the error gives that line's number,
            // and the appended text tells which entry was wrong. Blocks completed earlier have
            // already been added.
            try {
                addUnitSystem(name, units);
            } catch (const data::invalid& p_error) {
                fail(raw + " (" + p_error.what() + ")");
            }
            inSystem = false;
        } else if (inSystem && line.find('=') != std::string::npos)
            units.insert(StringUtilities::splitNameValue(line));
        else
            fail(raw);
    }
    // A block still open at the end of the file is an error and is not silently dropped.
    if (inSystem)
        fail("SYSTEM: " + name);
}
} // namespace qor
