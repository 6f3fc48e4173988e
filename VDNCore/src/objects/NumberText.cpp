/*
 * Converts between numbers and text for integer literals and single-precision values, reporting
 * bad integers through a result code instead of an exception.
 */
#include "NumberText.h"

#include "QORUtilities/StringUtilities.h"

#include <cctype>
#include <charconv>
#include <system_error>

namespace qor
{
namespace number_text
{
IntegerLiteral parseIntegerLiteral(const std::string& p_text, int& p_value)
{
    std::string text = StringUtilities::removeWhitespace(p_text);
    std::size_t digits = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    // Catches empty text and a lone sign, which also makes the text[0] read below valid.
    if (digits == text.size())
        return IntegerLiteral::NotInteger;
    for (std::size_t i = digits; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return IntegerLiteral::NotInteger;
    }
    // from_chars takes a "-" but no "+".
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    int value = 0;
    std::from_chars_result result = std::from_chars(first, text.data() + text.size(), value);
    // Only digits remain here, so "2147483648" is out of range for a 32-bit int, not malformed.
    if (result.ec == std::errc::result_out_of_range)
        return IntegerLiteral::OutOfRange;
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return IntegerLiteral::NotInteger;
    // The caller's variable is written on success only.
    p_value = value;
    return IntegerLiteral::Valid;
}

std::string floatToText(float p_value)
{
    // Widening the float itself would write its binary expansion ("0.10000000149011612");
    // going through its own shortest text keeps what the user wrote.
    char buffer[64];
    std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, p_value);
    double widened = static_cast<double>(p_value);
    // For 0.1f the buffer holds "0.1", which is read back as the double nearest 0.1.
    std::from_chars(buffer, written.ptr, widened);
    return StringUtilities::toString(widened);
}
} // namespace number_text
} // namespace qor
