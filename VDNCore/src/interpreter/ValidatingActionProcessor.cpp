/*
 * Turns a raw action into invocable items in two stages: the action is first paired with its
 * description as a ValidAction, then the description creates the items from it and the model.
 * Callers can take the items uninvoked or have them run at once.
 */
#include "QORVDNCore/ValidatingActionProcessor.h"

#include "QORVDNCore/ActionInvocationInterface.h"
#include "QORVDNCore/InvocableActionItem.h"
#include "QORVDNCore/ValidAction.h"

#include "QORAbstractDataModels/TreeAndLeafReadModel.h"
#include "QORUtilities/RawAction.h"

#include <utility>

namespace qor
{
ActionProcessor::~ActionProcessor() = default;

// The description must not be null: processNoInvoke dereferences it without a test.
ValidatingActionProcessor::ValidatingActionProcessor(refcnt_ptr<ActionDescription> p_description)
    : m_description(std::move(p_description))
{
}

ValidatingActionProcessor::~ValidatingActionProcessor() = default;

void ValidatingActionProcessor::processAndInvoke(const RawAction& p_raw,
                                                 refcnt_ptr<const TreeAndLeafReadModel> p_model,
                                                 ActionInvocationInterface& p_invoker)
{
    std::vector<refcnt_ptr<InvocableActionItem>> items;
    // The whole list is built before the first invoke, so an exception thrown while building it
    // leaves nothing invoked.
    static_cast<IActionProcessor&>(*this).processNoInvoke(p_raw, p_model, items);
    // Items run in list order; one that throws stops those after it, and nothing here takes back
    // those already run.
    for (refcnt_ptr<InvocableActionItem>& item : items)
        item->invoke(p_invoker);
}

void ValidatingActionProcessor::processNoInvoke(
    const RawAction& p_raw, refcnt_ptr<const TreeAndLeafReadModel> p_model,
    std::vector<refcnt_ptr<InvocableActionItem>>& p_items)
{
    const ValidAction action(p_raw, *m_description);
    m_description->createActionItems(action, p_model, p_items);
}
} // namespace qor
