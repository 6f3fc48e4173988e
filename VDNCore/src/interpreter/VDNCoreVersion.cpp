/*
 * Returns the version as a string literal, which callers must not free.
 */
#include "QORVDNCore/VDNCoreVersion.h"

namespace qor
{
const char* vdnCoreVersion()
{
    return "0.1.0";
}
} // namespace qor
