#pragma once

#include "QORVDNCore/ActionArgument.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <cstddef>
#include <string>
#include <vector>

namespace qor
{
class RawAction;
class ParseableActionDescription;

// An action that passed its description's checks: the action word and one argument per raw
// argument, in the raw order. Construction runs the check, so no ValidAction exists for an
// action that failed it.
class VDNCORE_EXPORT ValidAction
{
public:
    ValidAction(const RawAction& p_raw, const ParseableActionDescription& p_description);

    const std::string& getName() const { return m_name; }
    std::size_t getParameterCount() const { return m_arguments.size(); }

    // An index at or past getParameterCount() throws std::out_of_range.
    const std::string& getParameterName(std::size_t p_index) const;
    const std::string& getParameterValue(std::size_t p_index) const;

private:
    std::string m_name;
    std::vector<ActionArgument> m_arguments;
};
} // namespace qor
