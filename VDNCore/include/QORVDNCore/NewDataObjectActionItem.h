#pragma once

#include "QORVDNCore/InvocableActionItem.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <string>

namespace qor
{
// Asks that an object of a type be created under a parent path ("" for a top-level object) and
// added to the database.
class VDNCORE_EXPORT NewDataObjectActionItem : public InvocableActionItem
{
public:
    NewDataObjectActionItem(const std::string& p_type, const std::string& p_name);
    NewDataObjectActionItem(const std::string& p_parentPath, const std::string& p_type,
                            const std::string& p_name);
    ~NewDataObjectActionItem() override;

    void invoke(ActionInvocationInterface& p_interface) override;

    const std::string& parentPath() const { return m_parentPath; }
    const std::string& objectName() const { return m_name; }
    const std::string& objectType() const { return m_type; }

private:
    std::string m_parentPath;
    std::string m_name;
    std::string m_type;
};
} // namespace qor
