#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <string>

namespace qor
{

class VDNCustomAction;

// Scope around one external command text: the constructor calls the installed hook's
// beginAction (its exception passes to the caller, and endAction is then not called), the
// destructor its endAction (exceptions of which are dropped).
class VDNCORE_EXPORT ProcessVDNCustomAction
{
public:
    explicit ProcessVDNCustomAction(const std::string& p_vdn);
    ~ProcessVDNCustomAction();
    ProcessVDNCustomAction(const ProcessVDNCustomAction&) = delete;
    ProcessVDNCustomAction& operator=(const ProcessVDNCustomAction&) = delete;

    // Installs the process-wide hook; null removes it.
    static void setCustomVDNAction(VDNCustomAction* p_action);
    static VDNCustomAction* getCustomVDNAction();

private:
    static VDNCustomAction* m_action;
};

} // namespace qor
