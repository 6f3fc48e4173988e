#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include "QORUnits/UnitSystemHandler.h"
#include "QORUtilities/NonCopyable.h"

#include <string>

namespace qor
{
class IFileFinder;

// The library's process-wide unit-system handler: the unit systems of the units library, with
// the preferred system and the custom units read from the database's singleton "UNIT SYSTEM"
// ("Preferred Units System", "Custom Units Setting"), and the conversions of the values of
// variable objects ("SCALAR VARIABLE", "VECTOR VARIABLE", "USER SCALAR VARIABLE", "USER VECTOR
// VARIABLE") to the units the user sees.
//
// Created on first use by either instance(); the library never deletes it (destroyInstance is
// for hosts and tests that start afresh).
//
// Decisions of this library:
// - Without a database, without "UNIT SYSTEM", or without its "Preferred Units System", the
//   preferred system is the handler's own (initially "SI"); nothing fails for lack of them.
// - A conversion of a variable's value that the units cannot make (user units of other
//   dimensions than the base units, units not known) leaves value and units as they were,
//   rather than naming units the number is not in.
class VDNCORE_EXPORT EngineUnitSystemHandler : public UnitSystemHandler, private NonCopyable
{
public:
    static EngineUnitSystemHandler* instance();
    // The finder says where the unit definitions are; an existing instance is returned as it is.
    static EngineUnitSystemHandler* instance(const IFileFinder& p_finder);
    static void destroyInstance();
    static bool hasInstance() { return m_instance != nullptr; }

    ~EngineUnitSystemHandler() override;

    // Hands "Custom Units Setting" of "UNIT SYSTEM" to the units library, when there is one.
    void setCustomUnits() override;
    using UnitSystemHandler::setCustomUnits;
    // "Preferred Units System" of "UNIT SYSTEM"; for "Custom" the custom units are read first.
    std::string getPreferredUnitSystem() override;

    // Converts a value of the named variable from its base units to its user units, or else to
    // the preferred units of its quantity type (or of its base units); temperature differences
    // convert as differences. A name that is no variable, or a variable without base units,
    // leaves value and units unchanged.
    void convertToPreferredUnits(const std::string& p_name, float& p_value, std::string& p_units);
    // The units convertToPreferredUnits gives the variable; "" when it has none.
    std::string getPreferredUnitsForVariable(const std::string& p_name) override;
    // The base units of a variable: from its "Variable Dimensions" (ten exponents) for the
    // results' variables, from "Base Units" for the user's. Throws data::notFound for a name that
    // is no object or no variable, internal::error for dimensions that are not ten numbers.
    std::string getBaseUnitsForVariable(const std::string& p_name) const;

private:
    EngineUnitSystemHandler();
    explicit EngineUnitSystemHandler(const IFileFinder& p_finder);

    static EngineUnitSystemHandler* m_instance;
};
} // namespace qor
