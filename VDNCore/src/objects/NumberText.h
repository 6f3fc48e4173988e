#pragma once

#include <string>

namespace qor
{
namespace number_text
{
enum class IntegerLiteral
{
    Valid,
    NotInteger,
    // A well-formed integer that does not fit 32 bits.
    OutOfRange
};

// An integer literal: optional white space, an optional sign, decimal digits, optional white
// space and nothing else. Read under the C locale.
IntegerLiteral parseIntegerLiteral(const std::string& p_text, int& p_value);

// The shortest text that reads back to the same single-precision number, written in the form
// of StringUtilities::toString.
std::string floatToText(float p_value);
} // namespace number_text
} // namespace qor
