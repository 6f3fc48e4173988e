/*
 * Splits a path text into its parts and answers questions about files on disk.
 */
#include "QORSystem/QORFile.h"

#include "QORSystem/FileSystem.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace qor
{
namespace sys
{

QORFile::QORFile(std::string p_path) : m_path(std::move(p_path)) {}

std::string::size_type QORFile::lastSeparator() const
{
    // Both slashes count as separators, whichever comes last: "a/b\c" has the file name "c".
    return m_path.find_last_of("/\\");
}

std::string QORFile::getPath() const
{
    const std::string::size_type separator = lastSeparator();
    if (separator == std::string::npos)
        return ".";
    // Keeps a leading separator, since cutting before it would leave an empty path: "/a" gives
    // "/".
    if (separator == 0)
        return m_path.substr(0, 1);
    return m_path.substr(0, separator);
}

std::string QORFile::getFilename() const
{
    const std::string::size_type separator = lastSeparator();
    return separator == std::string::npos ? m_path : m_path.substr(separator + 1);
}

std::string QORFile::getBasename() const
{
    const std::string name = getFilename();
    const std::string::size_type dot = name.rfind('.');
    // Only the last extension goes: "a.tar.gz" gives "a.tar". A dot in first place starts a hidden
    // name, so ".profile" stays whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

bool QORFile::exists(const std::string& p_path)
{
    return FileSystem::instance().exists(p_path);
}

int QORFile::statusError(const std::string& p_path)
{
    struct stat info;
    return ::stat(p_path.c_str(), &info) == 0 ? 0 : errno;
}

bool QORFile::sameFile(const std::string& p_first, const std::string& p_second)
{
    std::error_code error;
    const bool same = std::filesystem::equivalent(p_first, p_second, error);
    // When the files cannot be compared on disk, for instance because neither exists, equal path
    // texts decide.
    return error ? p_first == p_second : same;
}

} // namespace sys
} // namespace qor
