#pragma once

#include "QORVDNCore/VDNCoreExport.h"

namespace qor
{
class InvocableActionItem;

// Receives the action items a command produces. The host implements it, usually by applying
// each item with an ActionInvocationStrategy (ActionInvocationStrategy::applyItem chooses the
// fitting apply); the executive's default ignores every item.
class VDNCORE_EXPORT ActionInvocationInterface
{
public:
    virtual ~ActionInvocationInterface();

    virtual void invoke(const InvocableActionItem& p_item) = 0;
};
} // namespace qor
