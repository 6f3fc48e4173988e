#pragma once

// Products and powers of units texts ("m s^-1" times "s" is "m"), so that a quantity keeps the
// units its operands give it; the units library only converts and measures texts.

#include <string>

namespace qor
{
namespace expr_detail
{
// p_left times p_right raised to p_power (-1 divides); symbols of equal name are merged and
// those whose power becomes 0 dropped, in the order first met.
std::string multiplyUnits(const std::string& p_left, const std::string& p_right, double p_power);
// Every power of the text times p_power.
std::string raiseUnits(const std::string& p_units, double p_power);
} // namespace expr_detail
} // namespace qor
