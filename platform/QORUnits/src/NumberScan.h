#pragma once

#include <cstddef>
#include <string>

namespace qor
{
namespace units_detail
{
// White space as the C locale knows it (blank, tab, line feed, vertical tab, form feed, return).
bool isCSpace(char p_char);
std::size_t skipSpace(const std::string& p_text, std::size_t p_pos);

// Scans a decimal number at p_pos: optional sign, digits with an optional point (at least one
// digit), optional exponent. Read under the C locale whatever the process locale. On success
// p_pos stands behind the number; a number beyond the range of double is refused.
bool scanNumber(const std::string& p_text, std::size_t& p_pos, double& p_value);
} // namespace units_detail
} // namespace qor
