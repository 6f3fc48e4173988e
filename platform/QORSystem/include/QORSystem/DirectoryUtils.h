#pragma once

#include <string>

namespace qor
{
namespace sys
{

// Directory path texts. Paths here are texts: nothing but getCurrentWorkingDirectory asks the
// operating system, and no symbolic link is resolved. "\" is read as a separator like "/" (paths
// recorded elsewhere), and the cleaned form writes "/".
class DirectoryUtils
{
public:
    // Not beginning with "/" (nor "\"), and not a drive path such as "C:/x" or "C:\x".
    static bool isRelativePath(const std::string& p_path);
    // The process's working directory; file::error when it cannot be read.
    static std::string getCurrentWorkingDirectory();
    // The same path with "/" separators, runs of separators collapsed, "." components removed,
    // and "name/.." pairs removed where a name precedes the ".." (a leading ".." of a relative
    // path stays; ".." at the root is the root). "" and "." give "."; a trailing separator goes.
    static std::string cleanDirPath(const std::string& p_path);
    // The path that leads from p_base to p_target, both cleaned first: "." when they are the
    // same, "sub/dir" below, "../other" beside. Both must be absolute or both relative to the
    // same place; otherwise the cleaned target is returned as it is.
    static std::string determineRelativePath(const std::string& p_target,
                                             const std::string& p_base);
};

} // namespace sys
} // namespace qor
