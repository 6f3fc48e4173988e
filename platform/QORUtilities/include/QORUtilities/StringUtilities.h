#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace qor
{

// Text helpers used everywhere. White space means blank, tab, carriage return, line feed,
// vertical tab and form feed; case conversion is ASCII only. Numbers are written and read under
// the C locale whatever the process locale.
class StringUtilities
{
public:
    // --- splitting and joining -------------------------------------------------------------

    // Splits at every p_separator. Items keep their white space unless p_trim (then each item
    // loses its surrounding white space). An empty text gives no items; "a," gives "a" and "".
    static std::vector<std::string> stringToVector(const std::string& p_text, char p_separator,
                                                   bool p_trim = false);
    // The comma items of a value: split at p_separator, each item trimmed; "" gives no items.
    static std::vector<std::string> splitValue(const std::string& p_text, char p_separator = ',');
    // Joins with the separator, adding nothing around it.
    static std::string vectorToString(const std::vector<std::string>& p_items,
                                      const std::string& p_separator = ",");
    static std::string vectorToString(const std::vector<std::string>& p_items, char p_separator);
    // The items in the set's (sorted) order, joined like vectorToString.
    static std::string setToString(const std::set<std::string>& p_items,
                                   const std::string& p_separator = ",");
    static std::string setToString(const std::set<std::string>& p_items, char p_separator);

    // Splits at the first p_separator into the text before and the text after it, each trimmed;
    // without the separator: (the trimmed text, "").
    static std::pair<std::string, std::string> splitString(const std::string& p_text,
                                                           char p_separator);
    // "name = value" into (name, value), split at the first "=", both trimmed.
    static std::pair<std::string, std::string> splitNameValue(const std::string& p_text);
    // "TYPE:name" into (type, name), split at the first ":", both trimmed; without ":" the name
    // is empty. An empty name stays empty (callers decide what a singleton's name is).
    static std::pair<std::string, std::string> splitObjectTypeAndName(const std::string& p_text);

    // Breaks p_line into pieces of at most p_width characters, every piece but the last ending
    // in a backslash and a line feed; continuation pieces are indented by 2 * p_level blanks
    // (none for a negative level). A break never falls before a blank, so joining the pieces
    // with removeContinuation restores the line; a run of blanks longer than a piece is kept
    // whole, and its piece is longer than p_width. A trailing line feed of p_line stays at the end
    // and does not count. A line that fits is returned unchanged.
    static std::string splitStringToSize(const std::string& p_line, int p_level,
                                         std::size_t p_width);

    // --- trimming and whitespace -----------------------------------------------------------

    // Blank, tab, carriage return, line feed, vertical tab or form feed: what every trim of the
    // library takes away.
    static bool isWhitespace(char p_char)
    {
        return p_char == ' ' || p_char == '\t' || p_char == '\r' || p_char == '\n' ||
               p_char == '\v' || p_char == '\f';
    }
    // Without the leading and trailing white space.
    static std::string removeWhitespace(const std::string& p_text);
    // removeWhitespace of the text of [p_begin, p_end) (p_end at most the size), with one copy.
    static std::string trimmedPart(const std::string& p_text, std::size_t p_begin,
                                   std::size_t p_end);
    // Trimmed, and every inner run of white space replaced by one blank.
    static std::string simplifyWhitespace(const std::string& p_text);
    // The same of the text of [p_begin, p_end) (p_end capped at the size), taken in place.
    static std::string simplifyWhitespace(const std::string& p_text, std::size_t p_begin,
                                          std::size_t p_end);
    // The text before the first p_commentChar (the whole text when there is none), untrimmed.
    static std::string removeComment(const std::string& p_text, char p_commentChar = '#');
    // Joins continuation lines: a line ending in a backslash loses it and is followed directly
    // by the next line with its leading white space removed, repeatedly. A backslash on the
    // last line is removed.
    static std::vector<std::string> removeContinuation(const std::vector<std::string>& p_lines);
    // Re-indents VDN lines by their object nesting: every line loses its leading white space
    // and gets p_step blanks per open block; an object header ("TYPE:" or "TYPE: name", no "=",
    // not an action or comment) opens a block, "END" closes one (and is written at the outer
    // level). Empty lines stay empty; the depth never goes below 0.
    static std::vector<std::string> indentVDN(const std::vector<std::string>& p_lines,
                                              int p_step = 2);

    // --- tests and conversions -------------------------------------------------------------

    static bool startsWith(const std::string& p_text, const std::string& p_prefix);
    static bool endsWith(const std::string& p_text, const std::string& p_suffix);
    static std::string toLowerCase(const std::string& p_text);
    static std::string toUpperCase(const std::string& p_text);
    // Replaces every occurrence of p_from (or only the first), left to right, without searching
    // the inserted text again. An empty p_from leaves the text unchanged.
    static std::string replaceSubstring(const std::string& p_text, const std::string& p_from,
                                        const std::string& p_to, bool p_all = true);

    // Booleans: "true", "yes", "on", "1" are true and "false", "no", "off", "0" are false,
    // ignoring case and surrounding white space. isTrue gives false for any other text and, when
    // p_recognised is given, tells whether the text was one of these words.
    static bool isTrue(const std::string& p_text, bool* p_recognised = nullptr);
    // The same reading; an unrecognised text is false.
    static bool stringToBool(const std::string& p_text);

    // Shortest text that reads back to the same double; fixed notation for magnitudes from 1e-5
    // up to 1e15, scientific otherwise ("1e+20"); "nan", "inf", "-inf"; -0 gives "0".
    static std::string toString(double p_value);
    template <class T, class = std::enable_if_t<std::is_integral<T>::value>>
    static std::string toString(T p_value)
    {
        if constexpr (std::is_signed<T>::value)
            return integerToString(static_cast<long long>(p_value));
        else
            return unsignedToString(static_cast<unsigned long long>(p_value));
    }
    // Reads a whole text (surrounding white space allowed) as a number; false, and p_value
    // unchanged, when the text is not entirely a number.
    static bool toDouble(const std::string& p_text, double& p_value);
    static bool toInteger(const std::string& p_text, long long& p_value);

    // --- paths and files -------------------------------------------------------------------

    // A path of the same meaning: trimmed, runs of "/" collapsed to one, a trailing "/" and
    // "." components inside the path removed ("/" alone and "." alone stay). ".." is kept.
    static std::string simplifyPath(const std::string& p_path);
    // Whether simplifyPath would give the path back unchanged: no surrounding white space, no
    // empty component (a doubled or trailing "/") and no "." component.
    static bool isSimplifiedPath(const std::string& p_path);
    // The text after the last "/" (the whole text when there is none).
    static std::string pathBaseName(const std::string& p_path);
    // UTF-8 to Latin-1 (file names): characters up to U+00FF become one byte, others "?";
    // bytes that are not valid UTF-8 are kept as they are.
    static std::string toLatin1(const std::string& p_text);

private:
    static std::string integerToString(long long p_value);
    static std::string unsignedToString(unsigned long long p_value);
};

} // namespace qor
