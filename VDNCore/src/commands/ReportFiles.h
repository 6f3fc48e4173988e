#pragma once

// The file operations of the report data beyond what the system library's path and file classes
// answer, all through the file-system seam.

#include <string>

namespace qor
{
namespace report
{

// Creates the directory and its parents; false when that failed (the caller tests the directory
// and says what is missing).
bool createDirectory(const std::string& p_path);
// Copies p_source to p_target through a temporary file renamed into place. False, and the
// target untouched, when the source cannot be read; a failed write throws file::error and
// leaves the target as it was, with no temporary file left behind.
bool copyFile(const std::string& p_source, const std::string& p_target);

} // namespace report
} // namespace qor
