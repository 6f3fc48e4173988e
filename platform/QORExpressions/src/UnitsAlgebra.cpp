/*
 * Computes products and powers of units texts by turning them into a list of symbols with powers
 * and writing that list back as text. addFactors splits a text into words and scales each power,
 * addFactor merges the result into the list, and formatFactors writes what is left. multiplyUnits
 * feeds both operands into one list, so that equal symbols add up or cancel; raiseUnits feeds just
 * one.
 */
#include "UnitsAlgebra.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <utility>
#include <vector>

namespace qor
{
namespace expr_detail
{
namespace
{
using Factors = std::vector<std::pair<std::string, double>>;

// A symbol with a power that is no number keeps it as part of its name, so that the units
// library still sees (and refuses) the text as written.
void addFactor(Factors& p_factors, const std::string& p_symbol, double p_power)
{
    for (auto& factor : p_factors) {
        if (factor.first == p_symbol) {
            factor.second += p_power;
            return;
        }
    }
    p_factors.emplace_back(p_symbol, p_power);
}

void addFactors(Factors& p_factors, const std::string& p_units, double p_power)
{
    std::istringstream words(p_units);
    std::string word;
    while (words >> word) {
        const std::size_t caret = word.find('^');
        double power = 1.0;
        std::string symbol = word;
        if (caret != std::string::npos) {
            const char* first = word.data() + caret + 1;
            const char* last = word.data() + word.size();
            double read = 0.0;
            // The whole rest of the word has to be a number: "s^-2" gives s with -2, while "s^"
            // and "s^2x" stay whole as symbols of power 1.
            const std::from_chars_result result = std::from_chars(first, last, read);
            if (result.ec == std::errc() && result.ptr == last) {
                symbol = word.substr(0, caret);
                power = read;
            }
        }
        addFactor(p_factors, symbol, power * p_power);
    }
}

std::string formatPower(double p_power)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", p_power);
    return buffer;
}

std::string formatFactors(const Factors& p_factors)
{
    std::string text;
    for (const auto& factor : p_factors) {
        // Sums of fractional powers can miss 0 by rounding: 0.1 + 0.2 - 0.3 leaves about 5.6e-17,
        // which has to count as cancelled. When everything cancels the text is empty.
        if (std::fabs(factor.second) < 1e-12)
            continue;
        if (!text.empty())
            text += ' ';
        text += factor.first;
        if (std::fabs(factor.second - 1.0) > 1e-12)
            text += '^' + formatPower(factor.second);
    }
    return text;
}
} // namespace

std::string multiplyUnits(const std::string& p_left, const std::string& p_right, double p_power)
{
    Factors factors;
    addFactors(factors, p_left, 1.0);
    addFactors(factors, p_right, p_power);
    return formatFactors(factors);
}

std::string raiseUnits(const std::string& p_units, double p_power)
{
    Factors factors;
    addFactors(factors, p_units, p_power);
    return formatFactors(factors);
}
} // namespace expr_detail
} // namespace qor
