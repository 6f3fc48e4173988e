/*
 * Converts values by parsing both units texts and going through base units in between. The double
 * version of convertUnits holds the whole rule; the float and difference versions forward to it.
 * Apart from the shared instance, which is created on first use, the class keeps no state.
 */
#include "QORUnits/UnitsConverter.h"

#include "UnitTable.h"

#include "QORUtilities/StringUtilities.h"

#include <cmath>

namespace qor
{
UnitsConverter* UnitsConverter::s_instance = nullptr;

UnitsConverter* UnitsConverter::instance()
{
    if (!s_instance)
        s_instance = new UnitsConverter();
    return s_instance;
}

// Pointers obtained from instance() must not be used afterwards. Resetting to null lets the next
// instance() create a new object and makes a second call do nothing.
void UnitsConverter::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

bool UnitsConverter::convertUnits(const std::string& p_from, const std::string& p_to,
                                  double p_value, double& p_out, bool p_isDifference) const
{
    units_detail::ParsedUnits from;
    units_detail::ParsedUnits to;
    if (!units_detail::parseUnits(p_from, from) || !units_detail::parseUnits(p_to, to) ||
        from.dimensions != to.dimensions)
        return false;
    double fromOffset = p_isDifference ? 0.0 : from.absoluteOffset;
    double toOffset = p_isDifference ? 0.0 : to.absoluteOffset;
    // 100 C to F: (100 + 273.15) * 1 = 373.15 K, divided by 5/9 is 671.67, minus 459.67 is 212. As
    // a difference both offsets are 0, and 10 C become 18 F.
    double base = (p_value + fromOffset) * from.factor;
    p_out = base / to.factor - toOffset;
    return true;
}

bool UnitsConverter::convertUnits(const std::string& p_from, const std::string& p_to, float p_value,
                                  float& p_out, bool p_isDifference) const
{
    // Calculating in double rounds to float only once, at the end.
    double out = 0.0;
    if (!convertUnits(p_from, p_to, static_cast<double>(p_value), out, p_isDifference))
        return false;
    p_out = static_cast<float>(out);
    return true;
}

bool UnitsConverter::convertDifferenceUnits(const std::string& p_from, const std::string& p_to,
                                            double p_value, double& p_out) const
{
    return convertUnits(p_from, p_to, p_value, p_out, true);
}

bool UnitsConverter::convertDifferenceUnits(const std::string& p_from, const std::string& p_to,
                                            float p_value, float& p_out) const
{
    // The float arguments select the float version of convertUnits.
    return convertUnits(p_from, p_to, p_value, p_out, true);
}

bool UnitsConverter::isValidUnits(const std::string& p_units) const
{
    units_detail::ParsedUnits parsed;
    return units_detail::parseUnits(p_units, parsed);
}

bool UnitsConverter::getDimensions(const std::string& p_units, UnitDimensions& p_dimensions) const
{
    units_detail::ParsedUnits parsed;
    if (!units_detail::parseUnits(p_units, parsed))
        return false;
    p_dimensions = parsed.dimensions;
    return true;
}

// The exponents of a force give "m kg s^-2": the order is that of the dimensions, not the
// customary one.
std::string UnitsConverter::getBaseUnitName(const UnitDimensions& p_dimensions) const
{
    std::string name;
    for (std::size_t i = 0; i < UnitDimensions::COUNT; ++i) {
        auto dimension = static_cast<UnitDimensions::Dimension>(i);
        double exponent = p_dimensions.get(dimension);
        // The same tolerance as in comparing dimensions, so an exponent that is zero but for
        // rounding is not printed.
        if (std::fabs(exponent) < 1e-9)
            continue;
        if (!name.empty())
            name += " ";
        name += UnitDimensions::baseUnitSymbol(dimension);
        if (std::fabs(exponent - 1.0) >= 1e-9)
            name += "^" + StringUtilities::toString(exponent);
    }
    return name;
}
} // namespace qor
