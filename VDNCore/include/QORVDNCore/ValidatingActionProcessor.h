#pragma once

#include "QORVDNCore/ActionDescription.h"
#include "QORVDNCore/ActionProcessor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include "QORUtilities/refcnt_ptr.h"

namespace qor
{
// A command described by an ActionDescription: it validates each action against the description
// and lets the description produce the action's items, then hands each item, in order, to the
// invoker. A failed check throws before any item exists; an item that throws stops the ones
// after it. Copies share the description.
class VDNCORE_EXPORT ValidatingActionProcessor : public ActionProcessor
{
public:
    explicit ValidatingActionProcessor(refcnt_ptr<ActionDescription> p_description);
    ~ValidatingActionProcessor() override;

    void processAndInvoke(const RawAction& p_raw, refcnt_ptr<const TreeAndLeafReadModel> p_model,
                          ActionInvocationInterface& p_invoker) override;

    void processNoInvoke(const RawAction& p_raw, refcnt_ptr<const TreeAndLeafReadModel> p_model,
                         std::vector<refcnt_ptr<InvocableActionItem>>& p_items) override;

private:
    refcnt_ptr<ActionDescription> m_description;
};
} // namespace qor
