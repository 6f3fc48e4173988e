#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <string>

namespace qor
{
// Opaque to the library: the host's context, handed through to its data providers.
class IGenericDataProviderContext;

// The host's source of the text of an output-stream or state-update item.
class VDNCORE_EXPORT GenericDataProvider
{
public:
    virtual ~GenericDataProvider();

    virtual std::string getData(const IGenericDataProviderContext& p_context) const = 0;
};
} // namespace qor
