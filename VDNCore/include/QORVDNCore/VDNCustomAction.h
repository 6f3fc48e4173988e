#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <string>

namespace qor
{

// The host's hook around every command text it sends through VDNCoreAPI::externalProcessVDN:
// beginAction before the text is processed, endAction after it, also when processing failed.
// Texts that commands start from inside never reach it. Installed with
// ProcessVDNCustomAction::setCustomVDNAction (not owned).
class VDNCORE_EXPORT VDNCustomAction
{
public:
    virtual ~VDNCustomAction();
    virtual void beginAction(const std::string& p_vdn) = 0;
    virtual void endAction() = 0;
};

} // namespace qor
