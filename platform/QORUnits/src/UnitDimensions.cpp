/*
 * Compares and combines units by their exponents per base dimension, whatever their scale.
 */
#include "QORUnits/UnitDimensions.h"

#include <cmath>

namespace qor
{
namespace
{
// Exponents are sums of products in double: 0.1 added ten times is not exactly 1, yet has to
// compare equal to it.
constexpr double s_tolerance = 1e-9;
}

bool UnitDimensions::isDimensionless() const
{
    return *this == UnitDimensions();
}

void UnitDimensions::accumulate(const UnitDimensions& p_other, double p_power)
{
    for (std::size_t i = 0; i < COUNT; ++i)
        m_exponents[i] += p_other.m_exponents[i] * p_power;
}

bool UnitDimensions::operator==(const UnitDimensions& p_other) const
{
    for (std::size_t i = 0; i < COUNT; ++i) {
        if (std::fabs(m_exponents[i] - p_other.m_exponents[i]) > s_tolerance)
            return false;
    }
    return true;
}

const char* UnitDimensions::baseUnitSymbol(Dimension p_dimension)
{
    static const char* const symbols[COUNT] = {"m",   "kg", "s",   "K",  "A",
                                               "mol", "cd", "rad", "sr", "bit"};
    // An index outside the table gives "" rather than null.
    return p_dimension < COUNT ? symbols[p_dimension] : "";
}
} // namespace qor
