#pragma once

#include "QORVDNCore/GenericDataProvider.h"
#include "QORVDNCore/InvocableActionItem.h"
#include "QORVDNCore/VDNCoreExport.h"

#include "QORUtilities/refcnt_ptr.h"

#include <string>

namespace qor
{
// Asks that the provider's text be processed as a nested command text.
class VDNCORE_EXPORT StateUpdateActionItem : public InvocableActionItem
{
public:
    explicit StateUpdateActionItem(refcnt_ptr<const GenericDataProvider> p_provider);
    ~StateUpdateActionItem() override;

    void invoke(ActionInvocationInterface& p_interface) override;

    // The provider's text; "" when no provider is held.
    std::string stateUpdate(const IGenericDataProviderContext& p_context) const;

private:
    refcnt_ptr<const GenericDataProvider> m_provider;
};
} // namespace qor
