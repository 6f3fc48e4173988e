#pragma once

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <string>
#include <vector>

namespace qor
{

class ReportModeControl;

// "debug" / "db": "> debug verbose_on" and "> debug verbose_off" switch the host's verbose
// reporting. The control is the host's and is not owned; a null one is refused at construction
// (internal::nullPointer), so the command can never call through it.
class VDNCORE_EXPORT DebugExecutor : public ActionExecutor
{
public:
    explicit DebugExecutor(ReportModeControl* p_control);
    ~DebugExecutor() override;

    void invoke(const std::vector<std::string>& p_words) override;

private:
    ReportModeControl* m_control;
};

} // namespace qor
