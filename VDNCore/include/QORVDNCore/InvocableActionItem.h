#pragma once

#include "QORVDNCore/VDNCoreExport.h"

namespace qor
{
class ActionInvocationInterface;

// One effect a command asks for. Every item hands itself to the interface's invoke, whose
// strategy applies it. Items are held through refcnt_ptr and are copyable.
class VDNCORE_EXPORT InvocableActionItem
{
public:
    virtual ~InvocableActionItem();

    virtual void invoke(ActionInvocationInterface& p_interface) = 0;

protected:
    InvocableActionItem() = default;
    InvocableActionItem(const InvocableActionItem&) = default;
    InvocableActionItem& operator=(const InvocableActionItem&) = default;
};
} // namespace qor
