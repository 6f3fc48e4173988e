#include "ReportFiles.h"

#include "QORException/Error.h"
#include "QORSystem/FileSystem.h"

#include <filesystem>
#include <system_error>

namespace qor
{
namespace report
{

bool isRelativePath(const std::string& p_path)
{
    return p_path.empty() || p_path[0] != '/';
}

std::string currentWorkingDirectory()
{
    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::current_path(error);
    return error ? std::string(".") : cwd.string();
}

std::string cleanPath(const std::string& p_path)
{
    if (p_path.empty())
        return p_path;
    std::string clean = std::filesystem::path(p_path).lexically_normal().string();
    while (clean.size() > 1 && clean.back() == '/')
        clean.pop_back();
    return clean;
}

std::string directoryPart(const std::string& p_path)
{
    return sys::directoryOf(p_path);
}

std::string fileName(const std::string& p_path)
{
    const std::size_t slash = p_path.rfind('/');
    return slash == std::string::npos ? p_path : p_path.substr(slash + 1);
}

std::string baseName(const std::string& p_path)
{
    const std::string name = fileName(p_path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string relativePath(const std::string& p_path, const std::string& p_base)
{
    const std::filesystem::path relative =
        std::filesystem::path(cleanPath(p_path)).lexically_relative(cleanPath(p_base));
    return relative.empty() ? p_path : relative.string();
}

bool exists(const std::string& p_path)
{
    return sys::FileSystem::instance().exists(p_path);
}

bool createDirectory(const std::string& p_path)
{
    try {
        sys::FileSystem::instance().createDirectories(p_path);
    } catch (const Error&) {
        return false; // the caller tests the directory and says what is missing
    }
    return true;
}

bool sameFile(const std::string& p_first, const std::string& p_second)
{
    if (p_first == p_second)
        return true;
    std::error_code error;
    return std::filesystem::equivalent(p_first, p_second, error) && !error;
}

bool copyFile(const std::string& p_source, const std::string& p_target)
{
    sys::FileSystem& files = sys::FileSystem::instance();
    std::string content;
    try {
        content = files.readFile(p_source);
    } catch (const Error&) {
        return false;
    }
    const std::string temporary = p_target + ".copying";
    try {
        auto out = files.openWrite(temporary, sys::WriteMode::truncate);
        out->write(content);
        out->flush();
        out->sync();
        out->close();
        files.rename(temporary, p_target);
    } catch (...) {
        try {
            files.remove(temporary);
        } catch (...) {
            // The write's own error is the one to report.
        }
        throw;
    }
    return true;
}

} // namespace report
} // namespace qor
