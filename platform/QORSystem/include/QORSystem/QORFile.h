#pragma once

#include <string>

namespace qor
{
namespace sys
{

// A file name and what can be asked of the file it names.
//
// File names are UTF-8 bytes on this platform and every file command opens them exactly as the
// user wrote them. There is no conversion to Latin-1: it would turn every character beyond
// U+00FF into "?" and so open, or overwrite, another file than the one named.
//
// Recorded paths may come from a platform that separates directories with "\": the directory
// and file name parts are split at the last "\" as well as the last "/".
class QORFile
{
public:
    explicit QORFile(std::string p_path);

    // The directory part: "." for a bare file name, "/" for a file at the root.
    std::string getPath() const;
    // The part after the last separator (the whole path when there is none).
    std::string getFilename() const;
    // The file name without its last extension ("a.b.vdn" gives "a.b"; ".vdn" stays ".vdn").
    std::string getBasename() const;
    const std::string& getFullPath() const { return m_path; }
    bool exists() const { return exists(m_path); }

    // Whether the path names something (a file or a directory), through the file-system seam.
    static bool exists(const std::string& p_path);
    // The errno of asking for the path's status: 0 when it exists, ENOENT when it does not, any
    // other value when the question itself failed (a file used as a directory, no permission).
    static int statusError(const std::string& p_path);
    // Whether two names reach the same file (same device and inode), whatever their spelling; a
    // name that does not resolve is the same only as itself, spelled alike.
    static bool sameFile(const std::string& p_first, const std::string& p_second);

private:
    std::string::size_type lastSeparator() const;

    std::string m_path;
};

} // namespace sys
} // namespace qor
