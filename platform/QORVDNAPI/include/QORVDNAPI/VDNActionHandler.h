#pragma once

namespace qor
{

class RawAction;

// Called by VDNAPI::loadVDNData for every action line, synchronously and in text order; the
// parser's change list then holds the changes of the lines before it. Returns false when the
// action failed: the parser then stops loading (see VDNAPI::loadVDNData). Registered with
// VDNAPI::registerDefaultActionHandler; not owned by the parser.
class VDNActionHandler
{
public:
    virtual bool handleAction(const RawAction& p_action) = 0;
    virtual ~VDNActionHandler() = default;
};

} // namespace qor
