#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <climits>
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
//
// Every object carries one, and nearly every set holds only low numbers: the bits live in one
// word, and only a set holding a number too high for the word keeps them in a vector of its own.
class VDNCORE_EXPORT Category
{
public:
    Category() = default;
    Category(const Category& p_other);
    Category& operator=(const Category& p_other);
    Category(Category&& p_other) noexcept;
    Category& operator=(Category&& p_other) noexcept;
    ~Category();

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

    using Word = std::uintptr_t;
    // Numbers below this one fit in the word (bit 0 is the tag).
    static constexpr std::uint32_t s_wordBits = sizeof(Word) * CHAR_BIT - 1;
    // Bit 0 set: number n is bit n + 1 of the word. Bit 0 clear: the word is the address of the
    // owned vector of bits (an allocated vector is aligned, so its address has bit 0 clear).
    bool inWord() const { return (m_word & 1U) != 0; }
    std::vector<bool>* vector() const;
    void spillTo(std::uint32_t p_number);

    Word m_word = 1;

    static std::map<std::string, std::uint32_t> m_catMap;
    static std::uint32_t m_catCount;
};
} // namespace qor
