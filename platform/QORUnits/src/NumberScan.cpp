#include "NumberScan.h"

#include <cctype>
#include <charconv>
#include <system_error>

namespace qor
{
namespace units_detail
{
namespace
{
bool isDigit(const std::string& p_text, std::size_t p_pos)
{
    return p_pos < p_text.size() && std::isdigit(static_cast<unsigned char>(p_text[p_pos]));
}

std::size_t skipDigits(const std::string& p_text, std::size_t p_pos)
{
    while (isDigit(p_text, p_pos))
        ++p_pos;
    return p_pos;
}

// The end of the mantissa ("12", "1.5", ".5", "3."), or p_pos when there is none.
std::size_t scanMantissa(const std::string& p_text, std::size_t p_pos)
{
    std::size_t end = skipDigits(p_text, p_pos);
    bool hasDigits = end > p_pos;
    if (end < p_text.size() && p_text[end] == '.') {
        std::size_t fractionEnd = skipDigits(p_text, end + 1);
        hasDigits = hasDigits || fractionEnd > end + 1;
        end = fractionEnd;
    }
    return hasDigits ? end : p_pos;
}

// The end of an exponent part at p_pos, or p_pos when there is no complete one ("1e" stops
// before the "e").
std::size_t scanExponent(const std::string& p_text, std::size_t p_pos)
{
    if (p_pos >= p_text.size() || (p_text[p_pos] != 'e' && p_text[p_pos] != 'E'))
        return p_pos;
    std::size_t digits = p_pos + 1;
    if (digits < p_text.size() && (p_text[digits] == '+' || p_text[digits] == '-'))
        ++digits;
    std::size_t end = skipDigits(p_text, digits);
    return end > digits ? end : p_pos;
}
} // namespace

bool isCSpace(char p_char)
{
    return p_char == ' ' || p_char == '\t' || p_char == '\n' || p_char == '\v' || p_char == '\f' ||
           p_char == '\r';
}

std::size_t skipSpace(const std::string& p_text, std::size_t p_pos)
{
    while (p_pos < p_text.size() && isCSpace(p_text[p_pos]))
        ++p_pos;
    return p_pos;
}

bool scanNumber(const std::string& p_text, std::size_t& p_pos, double& p_value)
{
    std::size_t start = p_pos;
    bool negative = start < p_text.size() && p_text[start] == '-';
    if (start < p_text.size() && (p_text[start] == '+' || p_text[start] == '-'))
        ++start;
    std::size_t mantissaEnd = scanMantissa(p_text, start);
    if (mantissaEnd == start)
        return false;
    std::size_t end = scanExponent(p_text, mantissaEnd);

    // from_chars never looks at the locale, which is the point of using it.
    double value = 0.0;
    const char* first = p_text.data() + start;
    std::from_chars_result result = std::from_chars(first, p_text.data() + end, value);
    if (result.ec != std::errc() || result.ptr != p_text.data() + end)
        return false;
    p_value = negative ? -value : value;
    p_pos = end;
    return true;
}
} // namespace units_detail
} // namespace qor
