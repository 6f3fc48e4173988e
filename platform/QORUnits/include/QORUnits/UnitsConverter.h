#pragma once

#include "QORUnits/UnitDimensions.h"

#include <string>

namespace qor
{
// Converts numbers between units texts.
//
// A units text is a list of blank-separated symbols, each optionally raised to a power with "^"
// ("m s^-1", "kg m^-3", "N m"); the empty text is dimensionless. Known symbols:
//   length m mm cm km in ft; mass kg g lb; time s ms min h; force N lbf;
//   pressure Pa kPa MPa bar psi; energy J; power W; frequency Hz; angle rad deg; solid angle sr;
//   temperature K C F R; current A; substance mol; luminous intensity cd; information bit.
// A temperature symbol standing alone with power 1 is an absolute temperature and converts with
// its offset (0 C = 273.15 K); inside a compound, or in a difference conversion, temperatures
// convert by their scale only (a difference of 1 C is 1 K, of 1 F is 5/9 K).
// Unknown symbols, malformed powers and units of different dimensions make a conversion fail:
// the converters then answer false and leave the output untouched.
class UnitsConverter
{
public:
    static UnitsConverter* instance();
    static void destroyInstance();
    static bool hasInstance() { return s_instance != nullptr; }

    UnitsConverter(const UnitsConverter&) = delete;
    UnitsConverter& operator=(const UnitsConverter&) = delete;

    // Converts p_value from p_from to p_to into p_out; true when converted. p_isDifference true
    // treats temperatures as differences.
    bool convertUnits(const std::string& p_from, const std::string& p_to, double p_value,
                      double& p_out, bool p_isDifference = false) const;
    bool convertUnits(const std::string& p_from, const std::string& p_to, float p_value,
                      float& p_out, bool p_isDifference = false) const;
    // The same with temperatures as differences.
    bool convertDifferenceUnits(const std::string& p_from, const std::string& p_to, double p_value,
                                double& p_out) const;
    bool convertDifferenceUnits(const std::string& p_from, const std::string& p_to, float p_value,
                                float& p_out) const;

    // True when every symbol of the text is known and every power well formed.
    bool isValidUnits(const std::string& p_units) const;
    // The dimensions of a units text; false for an invalid text (p_dimensions untouched).
    bool getDimensions(const std::string& p_units, UnitDimensions& p_dimensions) const;
    // The base units of dimensions, in the fixed dimension order: "m s^-1", "kg m^-3"; "" for
    // dimensionless.
    std::string getBaseUnitName(const UnitDimensions& p_dimensions) const;

private:
    UnitsConverter() = default;

    static UnitsConverter* s_instance;
};
} // namespace qor
