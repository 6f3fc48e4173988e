/*
 * A lazily created singleton that expresses no unit preference: given units come back unchanged,
 * and queries by variable or other key yield an empty string.
 */
#include "EngineUnitSystemHandler.h"

namespace qor
{
EngineUnitSystemHandler* EngineUnitSystemHandler::m_instance = nullptr;

EngineUnitSystemHandler* EngineUnitSystemHandler::instance()
{
    if (!m_instance)
        m_instance = new EngineUnitSystemHandler();
    return m_instance;
}

void EngineUnitSystemHandler::destroyInstance()
{
    // Pointers from instance() dangle after this; the reset lets the next instance() call build a
    // new handler.
    delete m_instance;
    m_instance = nullptr;
}

std::string EngineUnitSystemHandler::getPreferredUnitsFromUnits(const std::string& p_units,
                                                                const std::string&) const
{
    return p_units;
}

std::string EngineUnitSystemHandler::getPreferredUnitsForVariable(const std::string&) const
{
    return std::string();
}

std::string EngineUnitSystemHandler::getPreferredUnitFor(const std::string&) const
{
    return std::string();
}
} // namespace qor
