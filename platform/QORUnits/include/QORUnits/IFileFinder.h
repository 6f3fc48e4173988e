#pragma once

#include <string>

namespace qor
{
// Finds the files a library reads (the unit-system definitions of UnitSystemHandler) in the
// places the application keeps them.
class IFileFinder
{
public:
    virtual ~IFileFinder() = default;
    // The name under which the file can be opened, or "" when it is not found.
    virtual std::string findFile(const std::string& p_fileName) const = 0;
};
} // namespace qor
