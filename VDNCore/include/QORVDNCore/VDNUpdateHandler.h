#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <string>

namespace qor
{

// What the host implements to be told, by VDNUpdateInfo::processUpdates, which parameters and
// objects the last outermost command text changed or removed. Calls arrive in the order the
// changes happened, grouped in runs of one kind; values are the value texts as stored (no unit
// conversion), the last value of each run.
//
// Not deleted through this interface (protected destructor): the host owns its handler.
class VDNCORE_EXPORT VDNUpdateHandler
{
public:
    VDNUpdateHandler() = default;
    VDNUpdateHandler(const VDNUpdateHandler&) = default;
    VDNUpdateHandler& operator=(const VDNUpdateHandler&) = default;

    // Before the parameters of one object; also for an object created without parameters.
    virtual void onBeginObjectParamChanges(const std::string& p_objectPath);
    virtual void onParamChange(const std::string& p_objectPath, const std::string& p_paramName,
                               const std::string& p_value, bool p_hasBeenSet) = 0;
    virtual void onInternalParamChange(const std::string& p_objectPath,
                                       const std::string& p_paramName, const std::string& p_value,
                                       bool p_hasBeenSet);
    virtual void onEndObjectParamChanges(const std::string& p_objectPath);
    virtual void onParamDeletion(const std::string& p_objectPath,
                                 const std::string& p_paramName) = 0;
    // Never called by the library's recorder: it does not tell internal parameter deletions apart.
    virtual void onInternalParamDeletion(const std::string& p_objectPath,
                                         const std::string& p_paramName);
    virtual void onObjectDeletion(const std::string& p_objectPath) = 0;

protected:
    ~VDNUpdateHandler() = default;
};

} // namespace qor
