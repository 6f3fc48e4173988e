/*
 * Keeps a value together with its units text and quantity type, converts it through the shared
 * UnitsConverter and translates to and from the literal form "value [units]". A conversion that
 * cannot be done throws data::invalid, while a literal that cannot be read is answered with false.
 * In both cases the quantity concerned keeps its former content.
 */
#include "QORUnits/Quantity.h"

#include "NumberScan.h"
#include "QORUnits/UnitsConverter.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/StringUtilities.h"

namespace qor
{
void Quantity::set(double p_value, const std::string& p_units, const std::string& p_quantityType)
{
    m_value = p_value;
    m_units = p_units;
    m_quantityType = p_quantityType;
}

void Quantity::convertTo(const std::string& p_units, bool p_isDifference)
{
    // An empty target means "leave as is", not "make dimensionless".
    if (p_units.empty())
        return;
    double converted = 0.0;
    if (!UnitsConverter::instance()->convertUnits(m_units, p_units, m_value, converted,
                                                  p_isDifference))
        throw data::invalid("Quantity", "convertTo",
                            UserMsg("Cannot convert from units '%1' to units '%2'.")
                                .addArg(m_units)
                                .addArg(p_units),
                            errtype::error);
    // Reached only after a successful conversion, so value and units change together or not at
    // all.
    m_value = converted;
    m_units = p_units;
}

std::string Quantity::getValUnitsString() const
{
    std::string text = StringUtilities::toString(m_value);
    std::string units = StringUtilities::removeWhitespace(m_units);
    return units.empty() ? text : text + " [" + units + "]";
}

bool Quantity::parseLiteral(const std::string& p_text, Quantity& p_quantity,
                            std::size_t p_maxUnitsLength)
{
    using units_detail::skipSpace;
    double value = 0.0;
    std::size_t pos = skipSpace(p_text, 0);
    if (!units_detail::scanNumber(p_text, pos, value))
        return false;
    pos = skipSpace(p_text, pos);
    std::string units;
    if (pos < p_text.size()) {
        // Only a bracketed units text may follow the number.
        if (p_text[pos] != '[')
            return false;
        std::size_t unitsStart = skipSpace(p_text, pos + 1);
        std::size_t close = p_text.find(']', unitsStart);
        // The limit counts blanks before the bracket: "[m ]" has length 2. The test for npos has
        // to come first, because the following terms calculate with close.
        if (close == std::string::npos || close - unitsStart > p_maxUnitsLength ||
            skipSpace(p_text, close + 1) != p_text.size())
            return false;
        units = p_text.substr(unitsStart, close - unitsStart);
    }
    // The symbols are not looked up here: "5 [foo]" is accepted and fails only when converted.
    p_quantity.set(value, units, "");
    return true;
}
} // namespace qor
