#pragma once

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <string>
#include <vector>

namespace qor
{
// "deletemvparam" (any case, so the library's own "deleteMVParam" too): deletes the fields of
// the names given through "> delete"; names that match no field are skipped without a report.
class VDNCORE_EXPORT DeleteMVParamExecutor : public ActionExecutor
{
public:
    void invoke(const std::vector<std::string>& p_words) override;
};
} // namespace qor
