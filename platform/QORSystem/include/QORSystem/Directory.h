#pragma once

#include <string>
#include <vector>

namespace qor
{
namespace sys
{

// Directories, through the file-system seam.
class Directory
{
public:
    static bool exists(const std::string& p_path);
    // Creates the directory and its missing parents; an existing one is no error. file::error
    // when it cannot be created.
    static void create(const std::string& p_path);
    // The names in the directory, without "." and "..", sorted.
    static std::vector<std::string> list(const std::string& p_path);
};

} // namespace sys
} // namespace qor
