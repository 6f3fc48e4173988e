#pragma once

#include "QORVDNCore/InvocableActionItem.h"
#include "QORVDNCore/VDNCoreExport.h"

namespace qor
{
// The base of the items only the host understands. The library passes them on unopened, to the
// application interface the CoreActionInvocationStrategy was given.
class VDNCORE_EXPORT ApplicationActionItem : public InvocableActionItem
{
public:
    ~ApplicationActionItem() override;

    void invoke(ActionInvocationInterface& p_interface) override;

protected:
    ApplicationActionItem() = default;
    ApplicationActionItem(const ApplicationActionItem&) = default;
    ApplicationActionItem& operator=(const ApplicationActionItem&) = default;
};
} // namespace qor
