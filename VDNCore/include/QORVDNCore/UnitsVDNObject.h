#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include "QORVDNCore/GenericVDNObject.h"

#include <string>

namespace qor
{
// The calculated object that follows a change of the unit system: when its "top" scheduler
// runs, legends and texts are rebuilt in the new units, the user units of the top-level
// variables are emptied (so that they follow the system again) and the viewport's length units
// are set to the preferred unit for "Length". The RULES decide which type uses the class
// (registered as "UnitsVDNObject") and what makes "top" pending.
class VDNCORE_EXPORT UnitsVDNObject : public GenericVDNObject
{
public:
    UnitsVDNObject();
    ~UnitsVDNObject() override;

    // Only "top" does anything; the command texts run nested in the current one.
    void calculate(const std::string& p_schedulerType) override;
    VDNObject* clone() const override;

    static void registerBaseType();

private:
    static void forceUpdateTopObjectsOfType(const std::string& p_type);
    // The text that empties user units and sets the viewport's length units; "" when nothing
    // needs it.
    static std::string unitResetText();
};
} // namespace qor
