#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include "QORUtilities/refcnt_ptr.h"

#include <vector>

namespace qor
{
class InvocableActionItem;
class RawAction;
class TreeAndLeafReadModel;

// Turns an action into its items without carrying them out. It has no virtual destructor: an
// ActionProcessor is destroyed through its IActionExecutor side.
class VDNCORE_EXPORT IActionProcessor
{
public:
    virtual void processNoInvoke(const RawAction& p_raw,
                                 refcnt_ptr<const TreeAndLeafReadModel> p_model,
                                 std::vector<refcnt_ptr<InvocableActionItem>>& p_items) = 0;

protected:
    ~IActionProcessor() = default;
};
} // namespace qor
