#pragma once

#include "QORVDNCore/VDNCoreExport.h"

namespace qor
{

class DataConversionInfo;

// The host's converter of one object into report material or data for another consumer. It
// reads the object and the settings from the info and leaves what it made in the info's
// results. A ConvertibleObject owns its converter and destroys it through this interface.
class VDNCORE_EXPORT StateConverterIF
{
public:
    virtual ~StateConverterIF();
    virtual void convert(DataConversionInfo& p_info) = 0;
};

} // namespace qor
