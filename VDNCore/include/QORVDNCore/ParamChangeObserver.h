#pragma once

#include "QORVDNCore/VDNCoreExport.h"

namespace qor
{
class ParamDefinition;

// What a parameter calls on its one observer (the object holding it) after its value or its set
// flag changed.
class VDNCORE_EXPORT ParamChangeObserver
{
public:
    virtual ~ParamChangeObserver() = default;
    virtual void paramChanged(const ParamDefinition* p_param) = 0;
};
} // namespace qor
