#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace qor
{
// The physical dimensions of a units text as ten exponents, in this fixed order (the base unit
// of each in brackets): length [m], mass [kg], time [s], temperature [K], electric current [A],
// amount of substance [mol], luminous intensity [cd], plane angle [rad], solid angle [sr],
// information [bit]. Exponents may be fractional ("m^0.5").
class UnitDimensions
{
public:
    enum Dimension : std::size_t
    {
        LENGTH = 0,
        MASS,
        TIME,
        TEMPERATURE,
        CURRENT,
        SUBSTANCE,
        LUMINOSITY,
        ANGLE,
        SOLID_ANGLE,
        INFORMATION,
        COUNT
    };
    using Exponents = std::array<double, COUNT>;

    UnitDimensions() { m_exponents.fill(0.0); }
    explicit UnitDimensions(const Exponents& p_exponents) : m_exponents(p_exponents) {}

    double get(Dimension p_dimension) const { return m_exponents[p_dimension]; }
    void set(Dimension p_dimension, double p_exponent) { m_exponents[p_dimension] = p_exponent; }
    const Exponents& exponents() const { return m_exponents; }

    bool isDimensionless() const;
    // Adds the other's exponents times p_power (the dimensions of a units product).
    void accumulate(const UnitDimensions& p_other, double p_power);
    // Equal within a small tolerance, so that "m^0.5 m^0.5" equals "m".
    bool operator==(const UnitDimensions& p_other) const;
    bool operator!=(const UnitDimensions& p_other) const { return !(*this == p_other); }

    static const char* baseUnitSymbol(Dimension p_dimension);

private:
    Exponents m_exponents;
};
} // namespace qor
