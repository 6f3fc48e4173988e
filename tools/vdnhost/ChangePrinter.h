#pragma once

#include "QORVDNCore/VDNUpdateHandler.h"

#include <ostream>
#include <string>

namespace vdnhost
{

// The host's --changes: after each command text it prints what the change log hands a handler,
// one line per call, "change: <call>(<arguments>)", so a user sees what a host would be told.
class ChangePrinter final : public qor::VDNUpdateHandler
{
public:
    explicit ChangePrinter(std::ostream& p_out);
    ChangePrinter(const ChangePrinter&) = delete;
    ChangePrinter& operator=(const ChangePrinter&) = delete;
    ~ChangePrinter();

    void onBeginObjectParamChanges(const std::string& p_path) override;
    void onParamChange(const std::string& p_path, const std::string& p_name,
                       const std::string& p_value, bool p_hasBeenSet) override;
    void onInternalParamChange(const std::string& p_path, const std::string& p_name,
                               const std::string& p_value, bool p_hasBeenSet) override;
    void onEndObjectParamChanges(const std::string& p_path) override;
    void onParamDeletion(const std::string& p_path, const std::string& p_name) override;
    void onObjectDeletion(const std::string& p_path) override;

private:
    void line(const std::string& p_call, const std::string& p_arguments);
    void paramLine(const char* p_call, const std::string& p_path, const std::string& p_name,
                   const std::string& p_value, bool p_hasBeenSet);

    std::ostream& m_out;
};

} // namespace vdnhost
