/*
 * Chooses the units in which values are shown, from the settings object in the database and from
 * what each variable says about itself, and converts values to them. The single instance is
 * created on first request and handed to the object layer through a function registered during
 * static initialisation. A conversion looks up the variable, settles on a target unit and lets the
 * units converter do the arithmetic. Without a database or a setting, the choice of system falls
 * back to the base class.
 */
#include "QORVDNCore/EngineUnitSystemHandler.h"

#include "ObjectLayerHooks.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUnits/UnitDimensions.h"
#include "QORUnits/UnitsConverter.h"
#include "QORUtilities/StringUtilities.h"

#include <set>

namespace qor
{
// Owned by the class: made by the first instance() call and deleted by destroyInstance(), after
// which pointers obtained earlier are dangling.
EngineUnitSystemHandler* EngineUnitSystemHandler::m_instance = nullptr;

namespace
{
// The object layer converts units through this handler, which reads the database's settings.
UnitSystemHandler* engineHandler()
{
    return EngineUnitSystemHandler::instance();
}
// The variable exists only so that its initialiser runs the registration. Passing the function
// instead of an instance means no handler is created at this point.
const bool s_handedToObjects = objectlayer::setUnitSystemHandlerSource(&engineHandler);
} // namespace

namespace
{
const char* const s_className = "EngineUnitSystemHandler";
const char* const s_unitSystemObject = "UNIT SYSTEM";
const char* const s_preferredSystemParam = "Preferred Units System";
const char* const s_customUnitsParam = "Custom Units Setting";

// Kept apart from user variables because the two kinds give their base units in different ways,
// see getBaseUnitsForVariable.
bool isResultsVariable(const VDNObject& p_object)
{
    return p_object.typeIs("SCALAR VARIABLE") || p_object.typeIs("VECTOR VARIABLE");
}

bool isUserVariable(const VDNObject& p_object)
{
    return p_object.typeIs("USER SCALAR VARIABLE") || p_object.typeIs("USER VECTOR VARIABLE");
}

// Asking must not create a database as a side effect.
const VDNObject* findObject(const std::string& p_name)
{
    // Null means either no database or no such object; callers treat both alike.
    return ObjectDB::hasInstance() ? ObjectDB::instance()->getObjectByName(p_name) : nullptr;
}

// The raw value, or "" when the object has no such parameter.
std::string valueOrEmpty(const VDNObject& p_object, const std::string& p_param)
{
    return p_object.hasParam(p_param) ? p_object.getValue(p_param) : std::string();
}

// A value of nothing but blanks comes out empty, so the empty() tests in the conversion treat it
// as not set.
std::string trimmedValue(const VDNObject& p_object, const std::string& p_param)
{
    return StringUtilities::removeWhitespace(valueOrEmpty(p_object, p_param));
}
} // namespace

EngineUnitSystemHandler::EngineUnitSystemHandler() = default;

EngineUnitSystemHandler::EngineUnitSystemHandler(const IFileFinder& p_finder)
    : UnitSystemHandler(p_finder)
{
}

EngineUnitSystemHandler::~EngineUnitSystemHandler() = default;

EngineUnitSystemHandler* EngineUnitSystemHandler::instance()
{
    if (!m_instance)
        m_instance = new EngineUnitSystemHandler();
    return m_instance;
}

EngineUnitSystemHandler* EngineUnitSystemHandler::instance(const IFileFinder& p_finder)
{
    // The finder counts only for the call that creates the instance; once one exists the argument
    // is ignored.
    if (!m_instance)
        m_instance = new EngineUnitSystemHandler(p_finder);
    return m_instance;
}

void EngineUnitSystemHandler::destroyInstance()
{
    delete m_instance;
    // Cleared so that the next instance() call builds a new handler instead of returning the
    // deleted one.
    m_instance = nullptr;
}

void EngineUnitSystemHandler::setCustomUnits()
{
    const VDNObject* settings = findObject(s_unitSystemObject);
    // When the object or the parameter is absent, the custom units held so far are left as they
    // are.
    if (settings && settings->hasParam(s_customUnitsParam))
        UnitSystemHandler::setCustomUnits(settings->getValue(s_customUnitsParam));
}

std::string EngineUnitSystemHandler::getPreferredUnitSystem()
{
    const VDNObject* settings = findObject(s_unitSystemObject);
    if (!settings || !settings->hasParam(s_preferredSystemParam))
        return UnitSystemHandler::getPreferredUnitSystem();
    std::string system = settings->getValue(s_preferredSystemParam);
    // The custom units are read again on each such request, so a lookup made with the returned
    // name uses the database's current setting.
    if (system == CUSTOM_SYSTEM)
        setCustomUnits();
    return system;
}

// Expects p_value in the variable's base units and only writes p_units. Every early return leaves
// both arguments as the caller passed them.
void EngineUnitSystemHandler::convertToPreferredUnits(const std::string& p_name, float& p_value,
                                                      std::string& p_units)
{
    // Find the variable.
    const VDNObject* variable = findObject(p_name);
    if (!variable || !(isResultsVariable(*variable) || isUserVariable(*variable)))
        return;
    // Read what it says about its units.
    std::string base = trimmedValue(*variable, "Base Units");
    std::string quantityType = trimmedValue(*variable, "Quantity Type");
    std::string user = trimmedValue(*variable, "User Units");
    // A difference scales without the offset: 10 degrees Celsius is 50 Fahrenheit as a temperature
    // but 18 as a difference.
    bool difference = variable->hasParam("Is Temperature Difference") &&
                      variable->getBoolValue("Is Temperature Difference");
    if (base.empty())
        return;
    // Choose the target: the variable's own user units win over the system. A quantity type
    // the system has no units for still follows the system through the base units.
    std::string target = user;
    // The system is fetched before getUnitsFor runs, which also loads the custom units if that
    // system is the custom one.
    if (target.empty() && !quantityType.empty())
        target = getUnitsFor(getPreferredUnitSystem(), quantityType);
    if (target.empty())
        target = getPreferredUnitsFromUnits(base, "");
    // Convert.
    const UnitsConverter* converter = UnitsConverter::instance();
    // Converted into a local, so a failed conversion cannot leave a half-changed value with the
    // caller.
    float converted = 0.0f;
    bool done = difference ? converter->convertDifferenceUnits(base, target, p_value, converted)
                           : converter->convertUnits(base, target, p_value, converted);
    if (!done)
        return;
    p_value = converted;
    p_units = target;
}

std::string EngineUnitSystemHandler::getPreferredUnitsForVariable(const std::string& p_name)
{
    // Runs a dummy zero through the conversion just to learn the target unit. The result is empty
    // when the variable is unknown, has no base units or cannot be converted.
    float value = 0.0f;
    std::string units;
    convertToPreferredUnits(p_name, value, units);
    return units;
}

// User variables state their base units as text, while results variables have them derived from
// dimension exponents. Unlike the conversion, which gives up silently, this throws for an unknown
// name or an object of another type.
std::string EngineUnitSystemHandler::getBaseUnitsForVariable(const std::string& p_name) const
{
    const VDNObject* variable = findObject(p_name);
    if (!variable)
        throw data::notFound(s_className, "getBaseUnitsForVariable",
                             UserMsg("Variable '%1' does not exist.").addArg(p_name),
                             errtype::error);
    if (isUserVariable(*variable))
        return variable->getValue("Base Units");
    if (!isResultsVariable(*variable))
        throw data::notFound(s_className, "getBaseUnitsForVariable",
                             UserMsg("%1 is not a Variable object.").addArg(p_name),
                             errtype::error);
    std::vector<float> exponents = variable->getFloatArray("Variable Dimensions");
    // The loop below reads exactly COUNT entries, so a shorter list must be rejected before it.
    if (exponents.size() != UnitDimensions::COUNT)
        throw internal::error(s_className, "getBaseUnitsForVariable",
                              UserMsg("Invalid dimension value for variable '%1': (%2).")
                                  .addArg(p_name)
                                  .addArg(variable->getValue("Variable Dimensions")),
                              errtype::error);
    UnitDimensions::Exponents values{};
    for (std::size_t i = 0; i < UnitDimensions::COUNT; ++i)
        values[i] = exponents[i];
    return UnitsConverter::instance()->getBaseUnitName(UnitDimensions(values));
}
} // namespace qor
