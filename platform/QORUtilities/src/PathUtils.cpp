#include "QORUtilities/PathUtils.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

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

// True when normalising would give the text back unchanged: nothing to trim at either end, no
// empty component, and each component already in its current form. The paths the library hands
// on (an object's own path above all) nearly always are, so they skip the split and the join.
bool isNormalisedPath(std::string_view p_text)
{
    if (p_text.empty() || p_text == "/")
        return true;
    std::size_t start = p_text[0] == '/' ? 1 : 0;
    for (;;) {
        const std::size_t slash = p_text.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? p_text.size() : slash;
        if (!VDNPath::isComponentText(p_text.substr(start, end - start)))
            return false;
        if (end == p_text.size())
            return true;
        start = end + 1;
    }
}
} // namespace

std::string PathUtils::normalisePathBwdComp(const std::string& p_path)
{
    if (isNormalisedPath(p_path))
        return p_path;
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

// Each path is keyed by its full path text, which names one list of components and no other:
// a component holds no "/", a type no ":". Its ancestors' keys are then the prefixes of its key
// that end before a "/", so one hash look-up per level replaces the comparison with every other
// path (a delete naming N objects was quadratic).
namespace
{
// Which of the paths filterChildPaths keeps. A path in full form is its own key, read in place;
// only the others are converted, into storage sized once so that no key moves.
std::vector<bool> keptPaths(const std::vector<std::string>& p_paths)
{
    std::vector<std::string> converted;
    converted.reserve(p_paths.size());
    std::vector<std::string_view> keys;
    keys.reserve(p_paths.size());
    std::string_view parent, type, name;
    for (const std::string& path : p_paths) {
        if (VDNPath::splitFullPath(path, parent, type, name)) {
            keys.emplace_back(path);
        } else {
            converted.push_back(VDNPath(path).getFullPath());
            keys.emplace_back(converted.back());
        }
    }
    const std::unordered_set<std::string_view> listed(keys.begin(), keys.end());
    const auto hasListedAncestor = [&listed](std::string_view p_key) {
        for (std::size_t slash = p_key.find('/'); slash != std::string_view::npos;
             slash = p_key.find('/', slash + 1))
            if (listed.count(p_key.substr(0, slash)) != 0)
                return true;
        return false;
    };
    std::unordered_set<std::string_view> kept;
    kept.reserve(keys.size());
    std::vector<bool> keep(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        keep[i] = !hasListedAncestor(keys[i]) && kept.insert(keys[i]).second;
    return keep;
}
} // namespace

std::vector<std::string> PathUtils::filterChildPaths(const std::vector<std::string>& p_paths)
{
    const std::vector<bool> keep = keptPaths(p_paths);
    std::vector<std::string> result;
    for (std::size_t i = 0; i < p_paths.size(); ++i)
        if (keep[i])
            result.push_back(p_paths[i]);
    return result;
}

std::vector<std::string> PathUtils::filterChildPaths(std::vector<std::string>&& p_paths)
{
    const std::vector<bool> keep = keptPaths(p_paths);
    std::size_t out = 0;
    for (std::size_t i = 0; i < p_paths.size(); ++i)
        if (keep[i]) {
            if (out != i)
                p_paths[out] = std::move(p_paths[i]);
            ++out;
        }
    p_paths.resize(out);
    return std::move(p_paths);
}

} // namespace qor
