#pragma once

#include "QORVDNCore/VDNCoreExport.h"

namespace qor
{
// The version of the loaded library, so that a host can check what it was given.
VDNCORE_EXPORT const char* vdnCoreVersion();
} // namespace qor
