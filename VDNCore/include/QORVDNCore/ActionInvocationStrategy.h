#pragma once

#include "QORVDNCore/VDNCoreExport.h"

namespace qor
{
class ApplicationActionItem;
class InvocableActionItem;
class NewDataObjectActionItem;
class OutputStreamActionItem;
class StateUpdateActionItem;
class StatusNotificationActionItem;
class WriteDataObjectActionItem;

// Applies action items, one operation per kind of item.
class VDNCORE_EXPORT ActionInvocationStrategy
{
public:
    virtual ~ActionInvocationStrategy();

    virtual void apply(const ApplicationActionItem& p_item) = 0;
    virtual void apply(const OutputStreamActionItem& p_item) = 0;
    virtual void apply(const StateUpdateActionItem& p_item) = 0;
    virtual void apply(const NewDataObjectActionItem& p_item) = 0;
    virtual void apply(const WriteDataObjectActionItem& p_item) = 0;
    virtual void apply(const StatusNotificationActionItem& p_item) = 0;

    // Chooses the apply that fits the item's kind, so that an invocation interface can hand
    // every item it receives straight on. An item of none of the six kinds throws
    // internal::badParam (class "ActionInvocationStrategy", method "applyItem").
    void applyItem(const InvocableActionItem& p_item);
};
} // namespace qor
