#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <string>

namespace qor
{
// One validated argument of an action line: the text before the first "=" as the name and the
// text behind it as the value, both trimmed. An argument without "=" is anonymous: its name is
// empty and its value is the whole argument, untrimmed.
class VDNCORE_EXPORT ActionArgument
{
public:
    ActionArgument() = default;
    ActionArgument(const std::string& p_name, const std::string& p_value);

    const std::string& getName() const { return m_name; }
    const std::string& getValue() const { return m_value; }

    bool operator==(const ActionArgument& p_other) const;
    bool operator!=(const ActionArgument& p_other) const { return !(*this == p_other); }

private:
    std::string m_name;
    std::string m_value;
};
} // namespace qor
