/*
 * Passes directory queries and changes on to the installed FileSystem, and works out directory
 * paths purely as text. The path functions split a text into components, fold "." and ".." in that
 * list and join it again with "/". Splitting loses a leading separator, so cleanDirPath notes the
 * root or drive first and puts it back at the end. determineRelativePath builds on cleanDirPath,
 * because its comparison of components needs both paths in the same form.
 */
#include "QORSystem/Directory.h"
#include "QORSystem/DirectoryUtils.h"

#include "QORSystem/FileSystem.h"

#include "QORException/Errors.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace qor
{
namespace sys
{

namespace
{
bool isSeparator(char p_char)
{
    return p_char == '/' || p_char == '\\';
}

bool isDrive(const std::string& p_path)
{
    return p_path.size() >= 2 && p_path[1] == ':' &&
           ((p_path[0] >= 'A' && p_path[0] <= 'Z') || (p_path[0] >= 'a' && p_path[0] <= 'z'));
}

std::vector<std::string> componentsOf(const std::string& p_path)
{
    std::vector<std::string> components;
    std::string current;
    for (const char c : p_path) {
        if (!isSeparator(c)) {
            current += c;
            continue;
        }
        if (!current.empty())
            components.push_back(current);
        current.clear();
    }
    if (!current.empty())
        components.push_back(current);
    return components;
}

// The components with "." dropped and "name/.." folded; p_rooted: ".." cannot climb above.
std::vector<std::string> cleanComponents(const std::vector<std::string>& p_components,
                                         bool p_rooted)
{
    std::vector<std::string> kept;
    for (const std::string& component : p_components) {
        if (component == ".")
            continue;
        // A kept ".." must not be folded with the next one, or "../.." would become the starting
        // directory. Relative "a/../../b" gives "../b"; rooted, the second ".." is dropped and "b"
        // is left.
        if (component == ".." && !kept.empty() && kept.back() != "..") {
            kept.pop_back();
            continue;
        }
        if (component == ".." && p_rooted)
            continue;
        kept.push_back(component);
    }
    return kept;
}

std::string joined(const std::vector<std::string>& p_components, std::size_t p_from = 0)
{
    std::string text;
    for (std::size_t i = p_from; i < p_components.size(); ++i)
        text += (text.empty() ? "" : "/") + p_components[i];
    return text;
}
} // namespace

bool Directory::exists(const std::string& p_path)
{
    return FileSystem::instance().isDirectory(p_path);
}

void Directory::create(const std::string& p_path)
{
    FileSystem::instance().createDirectories(p_path);
}

std::vector<std::string> Directory::list(const std::string& p_path)
{
    return FileSystem::instance().listDirectory(p_path);
}

bool DirectoryUtils::isRelativePath(const std::string& p_path)
{
    if (!p_path.empty() && isSeparator(p_path[0]))
        return false;
    // A drive needs a separator behind it to be absolute: "C:/x" is, "C:x" and "C:" alone are not.
    return !(isDrive(p_path) && p_path.size() > 2 && isSeparator(p_path[2]));
}

std::string DirectoryUtils::getCurrentWorkingDirectory()
{
    std::vector<char> buffer(4096);
    // ERANGE means that the buffer is too small for the path, so it is doubled (4096, then 8192)
    // and the call repeated; any other error is thrown.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            throwFileError("getCurrentWorkingDirectory", "Reading the working directory", ".",
                           errno);
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string DirectoryUtils::cleanDirPath(const std::string& p_path)
{
    const bool rooted = !p_path.empty() && isSeparator(p_path[0]);
    std::vector<std::string> components = componentsOf(p_path);
    std::string prefix = rooted ? "/" : "";
    // The size test admits only a drive standing alone as a component: "C:\x\.." becomes "C:/",
    // while "C:x" is cleaned like an ordinary name.
    if (!rooted && isDrive(p_path) && !components.empty() && components[0].size() == 2) {
        prefix = components[0] + "/";
        components.erase(components.begin());
    }
    const std::string body = joined(cleanComponents(components, !prefix.empty()));
    if (prefix.empty())
        return body.empty() ? "." : body;
    return prefix + body;
}

std::string DirectoryUtils::determineRelativePath(const std::string& p_target,
                                                  const std::string& p_base)
{
    std::string target = cleanDirPath(p_target);
    const std::string base = cleanDirPath(p_base);
    if (isRelativePath(target) != isRelativePath(base))
        return target;
    // "." stands for no components at all; kept as a name it would count as a level to climb out
    // of.
    const std::vector<std::string> to = componentsOf(target == "." ? "" : target);
    const std::vector<std::string> from = componentsOf(base == "." ? "" : base);
    std::size_t common = 0;
    while (common < to.size() && common < from.size() && to[common] == from[common])
        ++common;
    // After cleaning, ".." can only lead a relative path, so testing the first differing component
    // is enough. From "../x" to "a" there is no answer, as the name of the directory to come back
    // into is not in either text.
    if (common < from.size() && from[common] == "..")
        return target; // the base climbs where the target's names are unknown
    // One ".." for each base component beyond the common part, then the rest of the target: from
    // "a/d" to "a/b/c" one component is shared, which gives "../b/c".
    std::vector<std::string> steps(from.size() - common, "..");
    for (std::size_t i = common; i < to.size(); ++i)
        steps.push_back(to[i]);
    return steps.empty() ? "." : joined(steps);
}

} // namespace sys
} // namespace qor
