#pragma once

#include "QORVDNCore/VDNCoreExport.h"

namespace qor
{
class ParamDefinition;
class VDNObject;

// The visitor a state traversal feeds (VDNObject::traverseState): each object opens, then its
// parameters in the state, then its children, then it closes. A host may pass its own.
class VDNCORE_EXPORT VDNStateLogger
{
public:
    virtual ~VDNStateLogger() = default;
    virtual void beginObject(const VDNObject* p_object) = 0;
    // p_essential: the object's rules call the parameter essential (written even when empty).
    virtual void logParameter(const VDNObject* p_object, const ParamDefinition* p_param,
                              bool p_essential) = 0;
    virtual void endObject(const VDNObject* p_object) = 0;
};
} // namespace qor
