#include "QORUtilities/PathUtils.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "QORUtilities/SlotCount.h"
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

// True when normalising would give the text back unchanged: nothing to trim at either end, no
// empty component, and each component already in its current form. The paths the library hands
// on (an object's own path above all) nearly always are, so they skip the split and the join.
bool PathUtils::isNormalisedPath(std::string_view p_text)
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
std::uint64_t hashOf(std::string_view p_key)
{
    return std::hash<std::string_view>()(p_key);
}

// The keys of the list, each filed once, in one block of slots probed in turn: no allocation per
// key, as a node-based set would make.
class KeyTable
{
public:
    explicit KeyTable(std::size_t p_count)
        : m_slots(slotCountFor(p_count)), m_mask(m_slots.size() - 1)
    {
    }

    // Files p_key unless it is filed already; true when it was not.
    bool file(std::string_view p_key, std::uint64_t p_hash)
    {
        Slot& slot = m_slots[slotOf(p_key, p_hash)];
        if (slot.filled)
            return false;
        slot.key = p_key;
        slot.hash = p_hash;
        slot.filled = true;
        return true;
    }
    bool contains(std::string_view p_key, std::uint64_t p_hash) const
    {
        return m_slots[slotOf(p_key, p_hash)].filled;
    }

private:
    struct Slot
    {
        std::string_view key;
        std::uint64_t hash = 0;
        bool filled = false;
    };

    // The slot holding p_key, or the empty one where it would go.
    std::size_t slotOf(std::string_view p_key, std::uint64_t p_hash) const
    {
        std::size_t index = static_cast<std::size_t>(p_hash) & m_mask;
        while (m_slots[index].filled &&
               (m_slots[index].hash != p_hash || m_slots[index].key != p_key))
            index = (index + 1) & m_mask;
        return index;
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
};

// True when a prefix of p_key ending before one of its "/" is filed: an ancestor is listed.
bool hasListedAncestor(const KeyTable& p_table, std::string_view p_key)
{
    for (std::size_t slash = p_key.find('/'); slash != std::string_view::npos;
         slash = p_key.find('/', slash + 1)) {
        const std::string_view prefix = p_key.substr(0, slash);
        if (p_table.contains(prefix, hashOf(prefix)))
            return true;
    }
    return false;
}

// True when the text is a path in full form (VDNPath::splitFullPath would take it): absolute,
// not the root, each component in its current form.
bool isFullFormPath(std::string_view p_text)
{
    return p_text.size() > 1 && p_text[0] == '/' && PathUtils::isNormalisedPath(p_text);
}

// Which of the paths filterChildPaths keeps. A path in full form is its own key, read in place;
// only the others are converted, into storage sized once so that no key moves.
template <typename Text> std::vector<bool> keptPaths(const std::vector<Text>& p_paths)
{
    std::vector<std::string> converted;
    std::vector<std::string_view> keys;
    keys.reserve(p_paths.size());
    for (const Text& path : p_paths) {
        if (isFullFormPath(path)) {
            keys.emplace_back(path);
        } else {
            if (converted.empty())
                converted.reserve(p_paths.size());
            converted.push_back(VDNPath(std::string(path)).getFullPath());
            keys.emplace_back(converted.back());
        }
    }
    // Kept: the first occurrence of its key, when no ancestor is listed (known once all are).
    KeyTable listed(keys.size());
    std::vector<bool> keep(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        keep[i] = listed.file(keys[i], hashOf(keys[i]));
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keep[i] && hasListedAncestor(listed, keys[i]))
            keep[i] = false;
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

std::vector<bool> PathUtils::keptByChildFilter(const std::vector<std::string_view>& p_paths)
{
    return keptPaths(p_paths);
}

} // namespace qor
