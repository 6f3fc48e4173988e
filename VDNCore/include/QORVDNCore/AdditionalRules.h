#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <string>
#include <vector>

namespace qor
{
// The host's switches for the rules loader (VDNRules), filled by the host and handed to
// VDNInterface::processRules. Default-constructed it reads the basic rules only.
struct VDNCORE_EXPORT AdditionalRules
{
    // Per-type ObjectRules for every type, PARAMETER definitions inside CONTEXT definitions and
    // the extra object keys below.
    bool extendedRules = false;
    // Further single-value and list keys read from OBJECT and SINGLETON definitions (only with
    // extendedRules) into the type's ObjectRules.
    std::vector<std::string> extraObjectStringKeys;
    std::vector<std::string> extraObjectStrListKeys;
    // Further single-value and list keys read from every PARAMETER definition (whatever
    // extendedRules says) into its ParamDefRules.
    std::vector<std::string> extraParamStringKeys;
    std::vector<std::string> extraParamStrListKeys;
};
} // namespace qor
