#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qor
{

// How a parameter value is written into a "NAME = VALUE" line so that the parser reads the same
// value back, and how the parser reads it.
//
// Two characters would otherwise be lost: a "#" outside double quotes starts a comment, and a
// backslash at the end of a line joins the next line to it. So, on writing:
// - every "#" outside double quotes is written "\#"; reading removes that one backslash (and a
//   "\#" outside quotes never starts a comment);
// - a value ending in a backslash gets " #" behind it (an empty comment), or, when the value
//   ends inside double quotes, where a comment cannot start, a single blank.
// Every other value is written as it is. Quotes are counted from the start of the value, as the
// parser counts them from the start of the line (parameter names hold no double quotes).
// Leading and trailing blanks of a value, inner runs of white space and line feeds are not
// protected: the reader trims and the interpreter simplifies white space.
class VDNValueText
{
public:
    static std::string escape(const std::string& p_value);
    static std::string unescape(const std::string& p_text);
    // unescape into p_out (replacing what it held), so that its storage can be reused.
    static void unescapeInto(std::string_view p_text, std::string& p_out);
    // True when the "#" at p_pos is written "\#" (and so starts no comment).
    static bool isEscapedHash(const std::string& p_text, std::size_t p_pos);
};

} // namespace qor
