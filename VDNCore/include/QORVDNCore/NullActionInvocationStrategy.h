/*
 * Lets a command's items be invoked without effect: each item reaches the apply overload for its
 * own type, which drops it.
 */
#pragma once

#include "QORVDNCore/ActionInvocationStrategy.h"
#include "QORVDNCore/VDNCoreExport.h"

namespace qor
{
// Ignores every item.
class VDNCORE_EXPORT NullActionInvocationStrategy : public ActionInvocationStrategy
{
public:
    ~NullActionInvocationStrategy() override;

    // Overloads are picked by static type, so callers pass the concrete item, not an
    // InvocableActionItem.
    void apply(const ApplicationActionItem& p_item) override;
    void apply(const OutputStreamActionItem& p_item) override;
    void apply(const StateUpdateActionItem& p_item) override;
    void apply(const NewDataObjectActionItem& p_item) override;
    void apply(const WriteDataObjectActionItem& p_item) override;
    void apply(const StatusNotificationActionItem& p_item) override;
};
} // namespace qor
