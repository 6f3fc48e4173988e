/*
 * Packs a single notification type into an invocable action item, so that it can be handed on as
 * an object.
 */
#pragma once

#include "QORVDNCore/InvocableActionItem.h"
#include "QORVDNCore/VDNCoreExport.h"

#include "QORVDNCore/NotifyType.h"

namespace qor
{
// Asks that the facade's observers receive a notification.
class VDNCORE_EXPORT StatusNotificationActionItem : public InvocableActionItem
{
public:
    // Explicit, so a bare NotifyType is not silently converted to an item.
    explicit StatusNotificationActionItem(NotifyType p_type);
    ~StatusNotificationActionItem() override;

    void invoke(ActionInvocationInterface& p_interface) override;

    NotifyType type() const { return m_type; }

private:
    NotifyType m_type;
};
} // namespace qor
