#pragma once

#include "VDNCoreExport.h"

#include <string>

namespace qor
{
// The library's process-wide unit-system handler. Unit systems and preferences come later; until
// then no preference exists, so the preferred units for any units are those units themselves and
// a value shown "in preferred units" keeps its own units.
class VDNCORE_EXPORT EngineUnitSystemHandler
{
public:
    static EngineUnitSystemHandler* instance();
    static void destroyInstance();

    virtual ~EngineUnitSystemHandler() = default;
    EngineUnitSystemHandler(const EngineUnitSystemHandler&) = delete;
    EngineUnitSystemHandler& operator=(const EngineUnitSystemHandler&) = delete;

    virtual std::string getPreferredUnitsFromUnits(const std::string& p_units,
                                                   const std::string& p_quantityType) const;
    // No preference yet: "" for every variable and quantity type.
    virtual std::string getPreferredUnitsForVariable(const std::string& p_variable) const;
    virtual std::string getPreferredUnitFor(const std::string& p_quantityType) const;

protected:
    EngineUnitSystemHandler() = default;

private:
    static EngineUnitSystemHandler* m_instance;
};
} // namespace qor
