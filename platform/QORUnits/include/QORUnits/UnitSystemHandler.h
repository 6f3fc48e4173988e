#pragma once

#include <map>
#include <string>
#include <vector>

namespace qor
{
class IFileFinder;

// The table of unit systems: for each named system the units it shows each quantity type in,
// the preferred system, and the conversions of values into the units the user sees.
//
// Built-in systems (the first is the initial preference):
//   "SI"     m, kg, s, K, N, Pa, J, W, rad ...
//   "Metric" mm, kg, s, C, N, MPa, J, W, deg ...
//   "US"     ft, lb, s, F, lbf, psi, ft lbf, ft lbf s^-1, deg ...
//   "Custom" the user's own table, set with setCustomUnits(text).
// Quantity types: "Length", "Mass", "Time", "Temperature", "Current", "Amount of Substance",
// "Luminous Intensity", "Angle", "Solid Angle", "Information", "Area", "Volume", "Velocity",
// "Acceleration", "Force", "Pressure", "Energy", "Power", "Density", "Frequency",
// "Angular Velocity" and "Dimensionless" (shown without units in every system).
//
// Decisions of this library:
// - The custom setting is a comma-separated list of "Quantity Type=units" items, optionally with
//   one item that is only the name of a system ("Metric, Length=m"): the custom table starts from
//   that system (from "SI" when none is named) and the items replace its units. Each units text
//   must be valid and of the quantity type's dimensions; a bad setting throws data::invalid and
//   keeps the previous custom table.
// - Units without a quantity type of their own ("kg m^-1") are shown in the system's units of
//   the base quantities they are made of ("kg ft^-1" in "US").
// - A system name that is not known has no units for anything: values asked for in it keep their
//   own units.
// - The handler built with a file finder also reads "UnitSystems.def" where the finder finds it:
//   blocks "SYSTEM: name", lines "Quantity Type = units", "END", "#" comments. A system of the file
//   replaces a built-in one of the same name; "Custom" cannot be defined there. A file that is not
//   found leaves the built-in systems alone; a malformed one throws file::error.
class UnitSystemHandler
{
public:
    using UnitsByQuantity = std::map<std::string, std::string>;

    static const char* const CUSTOM_SYSTEM;    // "Custom"
    static const char* const DEFINITIONS_FILE; // "UnitSystems.def"

    UnitSystemHandler();
    explicit UnitSystemHandler(const IFileFinder& p_finder);
    virtual ~UnitSystemHandler();
    UnitSystemHandler(const UnitSystemHandler&) = default;
    UnitSystemHandler& operator=(const UnitSystemHandler&) = default;

    // A hook for handlers that keep the custom setting elsewhere; nothing here.
    virtual void setCustomUnits();
    void setCustomUnits(const std::string& p_setting);
    // The name of the preferred system.
    virtual std::string getPreferredUnitSystem();
    // The units a value of the named variable is shown in; "" here, where no variables are known
    // (a handler over a database of variables says more).
    virtual std::string getPreferredUnitsForVariable(const std::string& p_name);
    // Throws data::invalid "Unit system '%1' is not known." and keeps the preference otherwise.
    void setPreferredUnitSystem(const std::string& p_system);

    // The named systems in table order, "Custom" last.
    std::vector<std::string> getUnitSystemNames() const;
    std::vector<std::string> getQuantityTypes() const;
    // Adds a system or replaces one of the same name; the units are checked as in a custom
    // setting (data::invalid, nothing changes). "Custom" is refused.
    void addUnitSystem(const std::string& p_name, const UnitsByQuantity& p_units);

    // The units of a quantity type in a system ("" names the preferred one); "" when the system
    // or the quantity type is not known.
    std::string getUnitsFor(const std::string& p_system, const std::string& p_quantityType);
    std::string getPreferredUnitFor(const std::string& p_quantityType);
    // The units a value in p_units is shown in, in the system ("" the preferred one). Empty
    // units give ""; units that are not valid, or a system without units for them, give the
    // units unchanged.
    std::string getPreferredUnitsFromUnits(const std::string& p_units, const std::string& p_system);
    // The first quantity type (in the order above) of the units' dimensions; "Dimensionless"
    // for valid units without dimensions; "" for invalid units or dimensions without a type.
    std::string getQuantityTypeFromUnits(const std::string& p_units) const;
    // Converts value and units to p_userUnits, or, when those are empty, to the preferred units
    // of the units. Absolute temperatures convert with their offsets. Units that cannot be
    // converted throw data::invalid "Cannot convert from units '%1' to units '%2'." and change
    // nothing.
    void convertToUserUnits(double& p_value, std::string& p_units,
                            const std::string& p_userUnits = std::string());
    void convertToUserUnits(float& p_value, std::string& p_units,
                            const std::string& p_userUnits = std::string());

private:
    const UnitsByQuantity* findSystem(const std::string& p_system) const;
    std::string composeFromBaseUnits(const std::string& p_units, const UnitsByQuantity& p_system);
    void checkUnits(const UnitsByQuantity& p_units, const std::string& p_what) const;
    void readDefinitions(const std::string& p_fileName);

    std::vector<std::pair<std::string, UnitsByQuantity>> m_systems;
    UnitsByQuantity m_custom;
    std::string m_preferred;
};
} // namespace qor
