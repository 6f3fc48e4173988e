#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qor
{

// Path functions over path texts.
//
// The older path form wrote components like VDN header lines: white space around the ":" and
// around type and name ("/VIEW: View 1"), and singletons with a trailing ":" ("/SESSION:").
// Normalising removes that white space, drops the trailing ":" of a singleton and collapses
// runs of "/". A path already in the current form comes back unchanged, and "." and ".." are
// left as they are, so relative paths keep their meaning.
class PathUtils
{
public:
    static std::string normalisePathBwdComp(const std::string& p_path);
    // True when normalisePathBwdComp would give p_path back unchanged.
    static bool isNormalisedPath(std::string_view p_path);
    // One normalised text per input text, in the same order.
    static std::vector<std::string> normalisePathsBwdComp(const std::vector<std::string>& p_paths);

    // The paths of the list, in order, without those lying below another path of the list
    // (component by component, so "/A:1/B" lies below "/A:1" but "/A:10" does not) and without
    // repeats of a path already kept: deleting an object deletes its subtree, and once is enough.
    static std::vector<std::string> filterChildPaths(const std::vector<std::string>& p_paths);
    // The same, moving the kept paths out of the list.
    static std::vector<std::string> filterChildPaths(std::vector<std::string>&& p_paths);
    // Which paths of the list filterChildPaths keeps: entry i tells about p_paths[i].
    static std::vector<bool> keptByChildFilter(const std::vector<std::string_view>& p_paths);
};

} // namespace qor
