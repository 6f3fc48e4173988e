/*
 * Creates directories and copies files. copyFile writes to a temporary name beside the target and
 * renames it at the end, so a half-written copy does not appear under the target's name. An
 * unreadable source returns false, while a failed write throws.
 */
#include "ReportFiles.h"

#include "QORException/Error.h"
#include "QORSystem/Directory.h"
#include "QORSystem/FileSystem.h"

namespace qor
{
namespace report
{

bool createDirectory(const std::string& p_path)
{
    try {
        sys::Directory::create(p_path);
    } catch (const Error&) {
        return false;
    }
    return true;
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
        // Syncing before the rename puts the content on disk before the target name refers to it.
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
