#include "QORUtilities/PathUtils.h"

#include <algorithm>

#include "QORUtilities/StringUtilities.h"
#include "QORUtilities/VDNPath.h"

namespace qor
{

namespace
{
// One component in the current form: no white space around type and name, no ":" behind a
// singleton's type. "." and ".." and bare names come back trimmed and otherwise unchanged.
std::string normaliseComponent(const std::string& p_component)
{
    const auto typeAndName = StringUtilities::splitObjectTypeAndName(p_component);
    if (p_component.find(':') == std::string::npos || typeAndName.second.empty())
        return typeAndName.first;
    return typeAndName.first + ":" + typeAndName.second;
}
} // namespace

std::string PathUtils::normalisePathBwdComp(const std::string& p_path)
{
    const std::string text = StringUtilities::removeWhitespace(p_path);
    const bool absolute = !text.empty() && text[0] == '/';
    std::vector<std::string> components;
    for (const std::string& piece : StringUtilities::stringToVector(text, '/')) {
        const std::string component = normaliseComponent(piece);
        if (!component.empty())
            components.push_back(component);
    }
    return (absolute ? "/" : "") + StringUtilities::vectorToString(components, '/');
}

std::vector<std::string> PathUtils::normalisePathsBwdComp(const std::vector<std::string>& p_paths)
{
    std::vector<std::string> result;
    result.reserve(p_paths.size());
    for (const std::string& path : p_paths)
        result.push_back(normalisePathBwdComp(path));
    return result;
}

std::vector<std::string> PathUtils::filterChildPaths(const std::vector<std::string>& p_paths)
{
    std::vector<VDNPath> parsed(p_paths.begin(), p_paths.end());
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        bool below = false;
        bool repeat = false;
        for (std::size_t j = 0; j < parsed.size() && !below && !repeat; ++j) {
            below = j != i && parsed[j].isAncestorOf(parsed[i]);
            repeat = j < i && parsed[j] == parsed[i];
        }
        if (!below && !repeat)
            kept.push_back(p_paths[i]);
    }
    return kept;
}

} // namespace qor
