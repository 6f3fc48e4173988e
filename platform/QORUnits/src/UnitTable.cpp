/*
 * Reduces a units text to one factor to base units and a set of dimension exponents. parseUnits
 * cuts the text into tokens, separates symbol and power, looks the symbol up in a fixed table and
 * folds each unit into a running product of factors and sum of exponents. Two texts reduced in
 * this way can be compared and converted without looking at their symbols again.
 */
#include "UnitTable.h"

#include "NumberScan.h"

#include <cmath>
#include <map>
#include <vector>

namespace qor
{
namespace units_detail
{
namespace
{
using D = UnitDimensions;

// Dimensions that are not listed keep the exponent 0.
UnitDimensions dims(std::initializer_list<std::pair<D::Dimension, double>> p_exponents)
{
    UnitDimensions result;
    for (const auto& exponent : p_exponents)
        result.set(exponent.first, exponent.second);
    return result;
}

const std::map<std::string, UnitDef>& unitTable()
{
    const double pi = 3.14159265358979323846;
    const UnitDimensions length = dims({{D::LENGTH, 1}});
    const UnitDimensions mass = dims({{D::MASS, 1}});
    const UnitDimensions time = dims({{D::TIME, 1}});
    const UnitDimensions temperature = dims({{D::TEMPERATURE, 1}});
    // Derived dimensions are written in kg, m and s, which is why N, Pa, J and W have the factor 1
    // while g, not being the base of mass, has 1e-3.
    const UnitDimensions force = dims({{D::MASS, 1}, {D::LENGTH, 1}, {D::TIME, -2}});
    const UnitDimensions pressure = dims({{D::MASS, 1}, {D::LENGTH, -1}, {D::TIME, -2}});
    const UnitDimensions energy = dims({{D::MASS, 1}, {D::LENGTH, 2}, {D::TIME, -2}});
    const UnitDimensions power = dims({{D::MASS, 1}, {D::LENGTH, 2}, {D::TIME, -3}});
    const UnitDimensions angle = dims({{D::ANGLE, 1}});
    // One pound-force per square inch: 4.4482216152605 N / 0.00064516 m^2.
    const double psi = 4.4482216152605 / 0.00064516;
    // Prefixed units are entries of their own; no prefix is split off, and case counts, so "mpa"
    // is unknown. Offsets are in the unit's own degrees and are added before scaling: 32 F is (32
    // + 459.67) * 5/9 = 273.15 K. The table is built once and not changed, so the pointers
    // findUnit returns stay valid.
    static const std::map<std::string, UnitDef> table = {
        {"m", {1.0, 0.0, length}},
        {"mm", {1e-3, 0.0, length}},
        {"cm", {1e-2, 0.0, length}},
        {"km", {1e3, 0.0, length}},
        {"in", {0.0254, 0.0, length}},
        {"ft", {0.3048, 0.0, length}},
        {"s", {1.0, 0.0, time}},
        {"ms", {1e-3, 0.0, time}},
        {"min", {60.0, 0.0, time}},
        {"h", {3600.0, 0.0, time}},
        {"kg", {1.0, 0.0, mass}},
        {"g", {1e-3, 0.0, mass}},
        {"lb", {0.45359237, 0.0, mass}},
        {"N", {1.0, 0.0, force}},
        // One pound-force: the standard gravity acting on one pound.
        {"lbf", {4.4482216152605, 0.0, force}},
        {"Pa", {1.0, 0.0, pressure}},
        {"kPa", {1e3, 0.0, pressure}},
        {"MPa", {1e6, 0.0, pressure}},
        {"bar", {1e5, 0.0, pressure}},
        {"psi", {psi, 0.0, pressure}},
        {"J", {1.0, 0.0, energy}},
        {"W", {1.0, 0.0, power}},
        {"Hz", {1.0, 0.0, dims({{D::TIME, -1}})}},
        {"rad", {1.0, 0.0, angle}},
        {"deg", {pi / 180.0, 0.0, angle}},
        {"sr", {1.0, 0.0, dims({{D::SOLID_ANGLE, 1}})}},
        {"K", {1.0, 0.0, temperature}},
        {"C", {1.0, 273.15, temperature}},
        {"F", {5.0 / 9.0, 459.67, temperature}},
        {"R", {5.0 / 9.0, 0.0, temperature}},
        {"A", {1.0, 0.0, dims({{D::CURRENT, 1}})}},
        {"mol", {1.0, 0.0, dims({{D::SUBSTANCE, 1}})}},
        {"cd", {1.0, 0.0, dims({{D::LUMINOSITY, 1}})}},
        {"bit", {1.0, 0.0, dims({{D::INFORMATION, 1}})}},
    };
    return table;
}

// Leading, trailing and repeated white space produces no empty tokens. An empty text produces no
// tokens at all, which parseUnits turns into factor 1 without dimensions.
std::vector<std::string> splitAtSpace(const std::string& p_text)
{
    std::vector<std::string> tokens;
    std::size_t pos = skipSpace(p_text, 0);
    while (pos < p_text.size()) {
        std::size_t end = pos;
        while (end < p_text.size() && !isCSpace(p_text[end]))
            ++end;
        tokens.push_back(p_text.substr(pos, end - pos));
        pos = skipSpace(p_text, end);
    }
    return tokens;
}

// "sym" or "sym^power"; false for an empty symbol or a power that is not a number.
bool splitPower(const std::string& p_token, std::string& p_symbol, double& p_power)
{
    // Without a caret, find gives npos and substr takes the whole token as the symbol.
    std::size_t caret = p_token.find('^');
    p_symbol = p_token.substr(0, caret);
    p_power = 1.0;
    if (p_symbol.empty())
        return false;
    if (caret == std::string::npos)
        return true;
    // The number has to reach the end of the token: "m^2x" and "m^" are refused, "m^0.5" is
    // accepted.
    std::size_t pos = caret + 1;
    return scanNumber(p_token, pos, p_power) && pos == p_token.size();
}
} // namespace

const UnitDef* findUnit(const std::string& p_symbol)
{
    const auto& table = unitTable();
    auto found = table.find(p_symbol);
    return found == table.end() ? nullptr : &found->second;
}

// "km h^-1" gives the factor 1000 * 3600^-1, about 0.2778, with length 1 and time -1.
bool parseUnits(const std::string& p_units, ParsedUnits& p_parsed)
{
    // Collected in a local, so that p_parsed stays untouched when a later token fails.
    ParsedUnits parsed;
    std::vector<std::string> tokens = splitAtSpace(p_units);
    for (const std::string& token : tokens) {
        std::string symbol;
        double power = 1.0;
        const UnitDef* unit = splitPower(token, symbol, power) ? findUnit(symbol) : nullptr;
        if (!unit)
            return false;
        parsed.factor *= std::pow(unit->factor, power);
        parsed.dimensions.accumulate(unit->dimensions, power);
        // An offset only makes sense for a temperature standing alone: "C" but not "J C^-1".
        if (tokens.size() == 1 && power == 1.0)
            parsed.absoluteOffset = unit->offset;
    }
    p_parsed = parsed;
    return true;
}
} // namespace units_detail
} // namespace qor
