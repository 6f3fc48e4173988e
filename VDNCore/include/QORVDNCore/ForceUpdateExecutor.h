#pragma once

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <string>
#include <vector>

namespace qor
{

class Executive;

// "forceupdate" / "fu": recalculates the named objects at once, whether or not anything changed
// (Executive::forceUpdate). Names that do not exist or are not calculated objects are reported
// and skipped.
//
// The executive is not owned. The host registers the command under "forceupdate" and "fu".
class VDNCORE_EXPORT ForceUpdateExecutor : public ActionExecutor
{
public:
    explicit ForceUpdateExecutor(Executive* p_executive);
    ~ForceUpdateExecutor() override;

    void invoke(const std::vector<std::string>& p_words) override;

private:
    Executive* m_exec;
};

} // namespace qor
