#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include "QORUtilities/refcnt_ptr.h"

namespace qor
{
class ActionInvocationInterface;
class RawAction;
class TreeAndLeafReadModel;

// The interface of every command: carry out one parsed action line. The model is a read view of
// the database; the invoker receives the action items the command produces.
class VDNCORE_EXPORT IActionExecutor
{
public:
    virtual ~IActionExecutor();

    virtual void processAndInvoke(const RawAction& p_raw,
                                  refcnt_ptr<const TreeAndLeafReadModel> p_model,
                                  ActionInvocationInterface& p_invoker) = 0;
};
} // namespace qor
