#pragma once

#include "QORVDNCore/InvocableActionItem.h"
#include "QORVDNCore/VDNCoreExport.h"

#include "QORUtilities/VDNPath.h"

#include <string>

namespace qor
{
// Asks that one parameter of an existing object be set; nothing happens when no object has the
// path.
class VDNCORE_EXPORT WriteDataObjectActionItem : public InvocableActionItem
{
public:
    explicit WriteDataObjectActionItem(const VDNPath& p_path);
    WriteDataObjectActionItem(const VDNPath& p_path, const std::string& p_name,
                              const std::string& p_value);
    ~WriteDataObjectActionItem() override;

    void invoke(ActionInvocationInterface& p_interface) override;

    const VDNPath& objectPath() const { return m_path; }
    const std::string& parameterName() const { return m_name; }
    const std::string& parameterValue() const { return m_value; }

private:
    VDNPath m_path;
    std::string m_name;
    std::string m_value;
};
} // namespace qor
