#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <set>
#include <string>

namespace qor
{
// One parameter an action accepts: its name (empty for anonymous arguments, those without "=")
// and the set of values it allows; an empty set allows every value.
class VDNCORE_EXPORT ActionParamDescription
{
public:
    ActionParamDescription() = default;
    ActionParamDescription(const std::string& p_name, const std::set<std::string>& p_values);

    void setName(const std::string& p_name) { m_name = p_name; }
    void addValue(const std::string& p_value) { m_values.insert(p_value); }

    const std::string& getName() const { return m_name; }
    const std::set<std::string>& getValues() const { return m_values; }

private:
    std::string m_name;
    std::set<std::string> m_values;
};
} // namespace qor
