#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qor
{
// The set of categories an object belongs to, held as one bit per registered category.
//
// Category names are process-wide: the rules loader registers them once, each gets the next
// number, and a name keeps its number for the life of the process (numbers are never reused, and a
// repeated registration still uses up a number). Objects carry only their bits; copies share none.
class VDNCORE_EXPORT Category
{
public:
    Category() = default;
    Category(const Category&) = default;
    Category& operator=(const Category&) = default;
    virtual ~Category() = default;

    // Registers a name; a name already registered keeps its number.
    static void addCategory(const std::string& p_name);
    static void addCategories(const std::vector<std::string>& p_names);
    // Every registered name, in name order.
    static std::vector<std::string> getCategories();

    // False for unregistered names and for numbers beyond this object's bits; never throws.
    bool isA(const std::string& p_name) const;
    // Both throw internal::badParam for an unregistered name, leaving the bits unchanged.
    void setCategory(const std::string& p_name);
    void unsetCategory(const std::string& p_name);

    // For tests and for a host that reloads its rules: forgets every registered name.
    static void resetCategories();

private:
    // The number of a registered name; throws internal::badParam naming p_method otherwise.
    static std::uint32_t numberOf(const std::string& p_name, const char* p_method);

    std::vector<bool> m_bits;

    static std::map<std::string, std::uint32_t> m_catMap;
    static std::uint32_t m_catCount;
};
} // namespace qor
