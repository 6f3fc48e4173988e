#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace qor
{
// The definition a parameter shares with every parameter made from the same rules. The rules
// loader fills one field by field and then shares it as refcnt_ptr<const ParamDefRules>; once
// shared it is never changed.
struct VDNCORE_EXPORT ParamDefRules
{
    ParamDefRules();
    // The six texts in this order; the remote path stays empty.
    ParamDefRules(const std::string& p_name, const std::string& p_localType,
                  const std::string& p_remoteType, const std::string& p_type,
                  const std::string& p_default, const std::string& p_category);

    std::string m_name;
    // Of the type texts the object model interprets only "String List" and "Logical".
    std::string m_type;
    std::string m_default;
    // When not empty, the only values a parameter accepts.
    std::set<std::string> m_allowedValues;
    std::string m_localType;
    std::string m_remoteType;
    std::string m_remotePath;
    // "Other" when the rules give none.
    std::string m_category;
    // Further keys the host asked the rules loader to read.
    std::map<std::string, std::string> m_extraRules;
    std::map<std::string, std::vector<std::string>> m_extraListRules;
};
} // namespace qor
