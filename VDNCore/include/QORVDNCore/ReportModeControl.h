#pragma once

#include "QORVDNCore/VDNCoreExport.h"

namespace qor
{

// The host's switch for verbose reporting, driven by the "debug" command. Implemented by the
// host; the library never owns one.
class VDNCORE_EXPORT ReportModeControl
{
public:
    virtual void setVerboseMode(bool p_verbose) = 0;
    virtual ~ReportModeControl() = default;
};

} // namespace qor
