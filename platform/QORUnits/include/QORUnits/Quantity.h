#pragma once

#include <cstddef>
#include <string>

namespace qor
{
// A number with its units text (and an optional quantity type, such as "Length").
class Quantity
{
public:
    Quantity() = default;
    Quantity(double p_value, const std::string& p_units, const std::string& p_quantityType = "")
        : m_value(p_value), m_units(p_units), m_quantityType(p_quantityType)
    {
    }

    void set(double p_value, const std::string& p_units, const std::string& p_quantityType);
    double getValue() const { return m_value; }
    const std::string& getUnits() const { return m_units; }
    const std::string& getQuantityType() const { return m_quantityType; }

    // Converts to the given units in place; empty units keep the quantity as it is. Throws
    // data::invalid "Cannot convert from units '%1' to units '%2'." and changes nothing when the
    // units are unknown or of different dimensions.
    void convertTo(const std::string& p_units, bool p_isDifference = false);

    // "value [units]", or the value alone without units; numbers under the C locale.
    std::string getValUnitsString() const;

    // Reads a literal: a number alone, a number followed by "[units]", or a number followed by
    // empty brackets, with optional white space around the parts and nothing else. The number is
    // decimal, read under the C locale; the units text is kept as written up to the "]" (at most
    // p_maxUnitsLength characters, longer texts are no literal). False leaves p_quantity untouched.
    static bool parseLiteral(const std::string& p_text, Quantity& p_quantity,
                             std::size_t p_maxUnitsLength = 79);

private:
    double m_value = 0.0;
    std::string m_units;
    std::string m_quantityType;
};
} // namespace qor
