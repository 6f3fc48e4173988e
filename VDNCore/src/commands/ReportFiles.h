#pragma once

// The path texts and file operations of the report data, all file access through the file
// system seam. Paths are "/"-separated; nothing here resolves symbolic links except sameFile.

#include <string>

namespace qor
{
namespace report
{

bool isRelativePath(const std::string& p_path);
std::string currentWorkingDirectory();
// Lexically cleaned: runs of "/" and "." components removed, ".." takes the component before
// it away (never above the root), no trailing "/"; "" stays "".
std::string cleanPath(const std::string& p_path);
// The directory part ("." for a bare name) and the name after the last "/".
std::string directoryPart(const std::string& p_path);
std::string fileName(const std::string& p_path);
// The file name without its last extension ("report.html" gives "report").
std::string baseName(const std::string& p_path);
// p_path relative to p_base, both cleaned; p_path itself when no relative form exists.
std::string relativePath(const std::string& p_path, const std::string& p_base);
bool exists(const std::string& p_path);
// Creates the directory and its parents; false when that failed.
bool createDirectory(const std::string& p_path);
// The same text, or two names of one existing file.
bool sameFile(const std::string& p_first, const std::string& p_second);
// Copies p_source to p_target through a temporary file renamed into place. False, and the
// target untouched, when the source cannot be read; a failed write throws file::error and
// leaves the target as it was.
bool copyFile(const std::string& p_source, const std::string& p_target);

} // namespace report
} // namespace qor
