#pragma once

#include "QORUnits/UnitDimensions.h"

#include <string>

namespace qor
{
namespace units_detail
{
// One known unit symbol: value in base units = (value + offset) * factor. The offset applies
// only to an absolute temperature.
struct UnitDef
{
    double factor;
    double offset;
    UnitDimensions dimensions;
};

// The definition of a symbol, or null for an unknown one.
const UnitDef* findUnit(const std::string& p_symbol);

// A parsed units text: the factor to base units, the dimensions, and the offset that applies
// when the text is one temperature symbol alone (an absolute temperature).
struct ParsedUnits
{
    double factor = 1.0;
    double absoluteOffset = 0.0;
    UnitDimensions dimensions;
};

// False for an unknown symbol or a malformed power.
bool parseUnits(const std::string& p_units, ParsedUnits& p_parsed);
} // namespace units_detail
} // namespace qor
