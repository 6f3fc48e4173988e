/*
 * Sends an action item, known only by its base type, to the apply overload for its concrete kind.
 * applyItem tries the six kinds in turn and throws if none fits, so a new kind needs both an
 * overload and an entry in that chain. The null strategy's overloads accept items and do nothing.
 */
#include "QORVDNCore/ActionInvocationStrategy.h"
#include "QORVDNCore/NullActionInvocationStrategy.h"

#include "QORVDNCore/ApplicationActionItem.h"
#include "QORVDNCore/NewDataObjectActionItem.h"
#include "QORVDNCore/OutputStreamActionItem.h"
#include "QORVDNCore/StateUpdateActionItem.h"
#include "QORVDNCore/StatusNotificationActionItem.h"
#include "QORVDNCore/WriteDataObjectActionItem.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"

namespace qor
{
namespace
{
// Applies p_item when it is of kind Item; says whether it was.
template <class Item>
bool applyAs(ActionInvocationStrategy& p_strategy, const InvocableActionItem& p_item)
{
    // The pointer form of the cast gives null on a mismatch instead of throwing, which lets the
    // next kind be tried.
    const Item* item = dynamic_cast<const Item*>(&p_item);
    if (item != nullptr)
        p_strategy.apply(*item);
    return item != nullptr;
}
} // namespace

ActionInvocationStrategy::~ActionInvocationStrategy() = default;

void ActionInvocationStrategy::applyItem(const InvocableActionItem& p_item)
{
    // The chain stops at the first match, so an item is applied at most once, even if it derives
    // from two of these kinds.
    if (applyAs<ApplicationActionItem>(*this, p_item) ||
        applyAs<OutputStreamActionItem>(*this, p_item) ||
        applyAs<StateUpdateActionItem>(*this, p_item) ||
        applyAs<NewDataObjectActionItem>(*this, p_item) ||
        applyAs<WriteDataObjectActionItem>(*this, p_item) ||
        applyAs<StatusNotificationActionItem>(*this, p_item))
        return;
    SystemMsg msg("Input parameter %1 is not an action item of a known kind.");
    msg.addArg("p_item");
    throw internal::badParam("ActionInvocationStrategy", "applyItem", msg, errtype::error);
}

NullActionInvocationStrategy::~NullActionInvocationStrategy() = default;
void NullActionInvocationStrategy::apply(const ApplicationActionItem&) {}
void NullActionInvocationStrategy::apply(const OutputStreamActionItem&) {}
void NullActionInvocationStrategy::apply(const StateUpdateActionItem&) {}
void NullActionInvocationStrategy::apply(const NewDataObjectActionItem&) {}
void NullActionInvocationStrategy::apply(const WriteDataObjectActionItem&) {}
void NullActionInvocationStrategy::apply(const StatusNotificationActionItem&) {}
} // namespace qor
