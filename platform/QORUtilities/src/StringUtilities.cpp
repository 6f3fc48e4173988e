/*
 * Text helpers that split, join, trim and convert strings without consulting the locale. Most
 * splitting ends in trimmedPart, the joins share joinItems, and the number conversions use the
 * standard to_chars and from_chars. splitStringToSize and removeContinuation are a pair: the first
 * breaks a long line with backslashes and indentation, the second joins such lines and drops that
 * indentation. The functions keep no state between calls and return new strings; the parsers
 * report failure through their return value and then leave the output argument alone.
 */
#include "QORUtilities/StringUtilities.h"

#include "QORUtilities/WordScan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace qor
{

namespace
{
const char* const s_whitespace = " \t\r\n\v\f";

bool isSpace(char p_char)
{
    return StringUtilities::isWhitespace(p_char);
}

// Only A to Z change. Bytes above 0x7F pass through, so multi-byte UTF-8 characters stay intact.
char lowerAscii(char p_char)
{
    return (p_char >= 'A' && p_char <= 'Z') ? static_cast<char>(p_char - 'A' + 'a') : p_char;
}

char upperAscii(char p_char)
{
    return (p_char >= 'a' && p_char <= 'z') ? static_cast<char>(p_char - 'a' + 'A') : p_char;
}

template <class Container>
std::string joinItems(const Container& p_items, const std::string& p_separator)
{
    std::string result;
    // A flag is needed because testing for an empty result would lose a separator behind a leading
    // empty item: "" and "a" joined with "," must give ",a".
    bool first = true;
    for (const std::string& item : p_items) {
        if (!first)
            result += p_separator;
        result += item;
        first = false;
    }
    return result;
}

} // namespace

// Works on the half-open range from p_begin to p_end, which must lie within the text. The second
// loop stops at p_begin, so a range of blanks only gives an empty string.
std::string StringUtilities::trimmedPart(const std::string& p_text, std::size_t p_begin,
                                         std::size_t p_end)
{
    while (p_begin < p_end && isSpace(p_text[p_begin]))
        ++p_begin;
    while (p_end > p_begin && isSpace(p_text[p_end - 1]))
        --p_end;
    return p_text.substr(p_begin, p_end - p_begin);
}

namespace
{

// Later separators stay in the second part: "a = b = c" split at "=" gives "a" and "b = c". A
// missing separator and one with nothing behind it both give an empty second part, so a caller
// that must tell them apart has to search the text itself.
std::pair<std::string, std::string> splitAtFirst(const std::string& p_text, char p_separator)
{
    const std::string::size_type position = p_text.find(p_separator);
    if (position == std::string::npos)
        return {StringUtilities::trimmedPart(p_text, 0, p_text.size()), std::string()};
    return {StringUtilities::trimmedPart(p_text, 0, position),
            StringUtilities::trimmedPart(p_text, position + 1, p_text.size())};
}

// Where the piece that starts at p_start and may hold p_room characters should end: as far as
// possible, but not so that the next piece starts with a blank (the joiner would drop it).
std::size_t pieceEnd(const std::string& p_body, std::size_t p_start, std::size_t p_room)
{
    // The caller asks only while more than p_room + 1 characters are left, so p_body[end] is
    // inside the text.
    std::size_t end = p_start + p_room;
    // Backs up until the next piece would start with a non-blank. With "abcd efgh" and room for 4,
    // index 4 is the blank, so the piece becomes "abc" and the next starts at "d". Stopping at
    // p_start + 1 keeps the piece from being empty, which would stall the caller's loop.
    while (end > p_start + 1 && isSpace(p_body[end]))
        --end;
    if (isSpace(p_body[end])) {
        // The piece would be all blanks: take the blanks along with the next character instead.
        end = p_start + p_room;
        // Going forward can make this piece longer than p_room, and its end can be the end of the
        // text.
        while (end < p_body.size() && isSpace(p_body[end]))
            ++end;
    }
    return end;
}

enum class VDNLineKind
{
    Header,
    End,
    Other
};

// Decides how a line affects the nesting depth in indentVDN. The comment is cut first so that a
// colon or "=" inside it does not count.
VDNLineKind classifyVDNLine(const std::string& p_trimmed)
{
    const std::string code =
        StringUtilities::removeWhitespace(StringUtilities::removeComment(p_trimmed));
    if (code == "END")
        return VDNLineKind::End;
    // The "=" test comes before the colon test, so an assignment such as "x = a:b" is not taken
    // for a header.
    if (code.empty() || code[0] == '>' || code.find('=') != std::string::npos)
        return VDNLineKind::Other;
    const std::string::size_type colon = code.find(':');
    return (colon != std::string::npos && colon > 0) ? VDNLineKind::Header : VDNLineKind::Other;
}

// Appends the UTF-8 sequence at p_pos of p_text as Latin-1 and returns the position behind it;
// bytes that do not form a valid sequence are copied one by one.
std::size_t appendLatin1(const std::string& p_text, std::size_t p_pos, std::string& p_out)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(p_text[i]); };
    const unsigned char lead = byte(p_pos);
    // The high bits of the first byte give the sequence length; 0 marks a byte that cannot start
    // one.
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    // A sequence cut off by the end of the text is treated as invalid, which also keeps the loop
    // below inside the text.
    if (length == 0 || p_pos + length > p_text.size())
        length = 0;
    unsigned long code = length == 1   ? lead
                         : length == 2 ? (lead & 0x1F)
                         : length == 3 ? (lead & 0x0F)
                                       : (lead & 0x07);
    // Each following byte must look like 10xxxxxx and adds six bits. For the bytes C3 A9 the code
    // starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(p_pos + i) & 0xC0) != 0x80) {
            length = 0;
            break;
        }
        code = (code << 6) | (byte(p_pos + i) & 0x3F);
    }
    // Only one byte is consumed, so decoding resumes at the very next one. A Latin-1 E9 followed
    // by a plain letter is therefore kept as it is.
    if (length == 0) {
        p_out += p_text[p_pos];
        return p_pos + 1;
    }
    // Latin-1 ends at 0xFF; a higher code gives a single "?" for the whole sequence.
    p_out += code <= 0xFF ? static_cast<char>(code) : '?';
    return p_pos + length;
}
} // namespace

// Empty items are kept, so n separators give n + 1 items: "a,,b" gives "a", "" and "b", and "a,"
// gives "a" and "". Only an empty text gives no items at all.
std::vector<std::string> StringUtilities::stringToVector(const std::string& p_text,
                                                         char p_separator, bool p_trim)
{
    std::vector<std::string> items;
    if (p_text.empty())
        return items;
    std::string::size_type start = 0;
    while (true) {
        const std::string::size_type found = p_text.find(p_separator, start);
        const std::string::size_type end = found == std::string::npos ? p_text.size() : found;
        items.push_back(p_trim ? trimmedPart(p_text, start, end)
                               : p_text.substr(start, end - start));
        if (found == std::string::npos)
            break;
        start = found + 1;
    }
    return items;
}

std::vector<std::string> StringUtilities::splitValue(const std::string& p_text, char p_separator)
{
    return stringToVector(p_text, p_separator, true);
}

std::string StringUtilities::vectorToString(const std::vector<std::string>& p_items,
                                            const std::string& p_separator)
{
    return joinItems(p_items, p_separator);
}

std::string StringUtilities::vectorToString(const std::vector<std::string>& p_items,
                                            char p_separator)
{
    return joinItems(p_items, std::string(1, p_separator));
}

std::string StringUtilities::setToString(const std::set<std::string>& p_items,
                                         const std::string& p_separator)
{
    return joinItems(p_items, p_separator);
}

std::string StringUtilities::setToString(const std::set<std::string>& p_items, char p_separator)
{
    return joinItems(p_items, std::string(1, p_separator));
}

std::pair<std::string, std::string> StringUtilities::splitString(const std::string& p_text,
                                                                 char p_separator)
{
    return splitAtFirst(p_text, p_separator);
}

std::pair<std::string, std::string> StringUtilities::splitNameValue(const std::string& p_text)
{
    return splitAtFirst(p_text, '=');
}

std::pair<std::string, std::string>
StringUtilities::splitObjectTypeAndName(const std::string& p_text)
{
    return splitAtFirst(p_text, ':');
}

// Breaks a line wider than p_width into pieces that end in a backslash, each later one indented by
// two blanks per level. A final newline is set aside, not counted in the width, and put back at
// the end.
std::string StringUtilities::splitStringToSize(const std::string& p_line, int p_level,
                                               std::size_t p_width)
{
    const bool lineEnd = !p_line.empty() && p_line.back() == '\n';
    const std::string body = lineEnd ? p_line.substr(0, p_line.size() - 1) : p_line;
    if (body.size() <= p_width)
        return p_line;
    const std::string indent(p_level > 0 ? 2 * static_cast<std::size_t>(p_level) : 0, ' ');
    // Every piece keeps room for its backslash; a deep indentation still leaves some text.
    const std::size_t minimumRoom = 10;
    std::string result;
    std::size_t start = 0;
    // The first piece carries no added indentation, so it gives up only the backslash. With width
    // 80 and level 2 it has room for 79 characters and later pieces for 80 - 5 = 75. The minimum
    // of 10 wins over the width when the two conflict.
    std::size_t room = p_width > minimumRoom + 1 ? p_width - 1 : minimumRoom;
    // The last piece needs no backslash, so a rest of room + 1 characters still fits and is not
    // split.
    while (body.size() - start > room + 1) {
        const std::size_t end = pieceEnd(body, start, room);
        result += body.substr(start, end - start) + "\\\n" + indent;
        start = end;
        const std::size_t used = indent.size() + 1;
        room = p_width > used + minimumRoom ? p_width - used : minimumRoom;
    }
    result += body.substr(start);
    if (lineEnd)
        result += '\n';
    return result;
}

std::string StringUtilities::removeWhitespace(const std::string& p_text)
{
    return trimmedPart(p_text, 0, p_text.size());
}

std::string StringUtilities::simplifyWhitespace(const std::string& p_text)
{
    return simplifyWhitespace(p_text, 0, p_text.size());
}

// Written through a pointer into storage of the text's size (the result is never longer).
std::string StringUtilities::simplifyWhitespace(const std::string& p_text, std::size_t p_begin,
                                                std::size_t p_end)
{
    // Clamping the end first and then the start to it keeps the subtraction below from wrapping. A
    // start behind the text gives an empty result.
    p_end = std::min(p_end, p_text.size());
    p_begin = std::min(p_begin, p_end);
    std::string result(p_end - p_begin, '\0');
    char* out = &result[0];
    char* const begin = out;
    bool pendingBlank = false;
    for (std::size_t i = p_begin; i < p_end; ++i) {
        const char character = p_text[i];
        if (isSpace(character)) {
            // A blank is only remembered, and only once something has been written. Leading blanks
            // are thus dropped, a run becomes one blank, and a trailing run is never written: "  a
            // b " gives "a b".
            pendingBlank = out != begin;
            continue;
        }
        if (pendingBlank)
            *out++ = ' ';
        pendingBlank = false;
        *out++ = character;
    }
    result.resize(static_cast<std::size_t>(out - begin));
    return result;
}

// Cuts at the first comment character, wherever it stands. When there is none, find returns npos
// and substr keeps the whole text.
std::string StringUtilities::removeComment(const std::string& p_text, char p_commentChar)
{
    return p_text.substr(0, p_text.find(p_commentChar));
}

// Joins each line that ends in a backslash with the next, less the backslash and the next line's
// leading white space: "a = 1 \" and "   2" give "a = 1 2". A backslash on the last line is just
// removed.
std::vector<std::string>
StringUtilities::removeContinuation(const std::vector<std::string>& p_lines)
{
    std::vector<std::string> result;
    bool continuing = false;
    for (const std::string& line : p_lines) {
        // For a line of blanks only, the search returns npos; min turns that into the line's size,
        // so substr gives an empty piece instead of throwing.
        std::string piece =
            continuing ? line.substr(std::min(line.size(), line.find_first_not_of(s_whitespace)))
                       : line;
        // The backslash must be the very last character; with a blank behind it the line does not
        // continue.
        const bool continues = !piece.empty() && piece.back() == '\\';
        if (continues)
            piece.pop_back();
        if (continuing)
            result.back() += piece;
        else
            result.push_back(piece);
        continuing = continues;
    }
    return result;
}

// Replaces the existing indentation with p_step blanks per open block. Blank lines come out empty,
// and a negative step counts as 0.
std::vector<std::string> StringUtilities::indentVDN(const std::vector<std::string>& p_lines,
                                                    int p_step)
{
    std::vector<std::string> result;
    result.reserve(p_lines.size());
    int depth = 0;
    const std::size_t step = p_step > 0 ? static_cast<std::size_t>(p_step) : 0;
    for (const std::string& line : p_lines) {
        const std::string::size_type first = line.find_first_not_of(s_whitespace);
        if (first == std::string::npos) {
            result.emplace_back();
            continue;
        }
        const std::string text = line.substr(first);
        const VDNLineKind kind = classifyVDNLine(text);
        // An END steps back before it is written and a header steps in only afterwards, so both
        // stand at the same depth with the body one step deeper. An END without a header leaves
        // the depth at 0.
        if (kind == VDNLineKind::End && depth > 0)
            --depth;
        result.push_back(std::string(step * static_cast<std::size_t>(depth), ' ') + text);
        if (kind == VDNLineKind::Header)
            ++depth;
    }
    return result;
}

bool StringUtilities::startsWith(const std::string& p_text, const std::string& p_prefix)
{
    return p_text.size() >= p_prefix.size() && p_text.compare(0, p_prefix.size(), p_prefix) == 0;
}

bool StringUtilities::endsWith(const std::string& p_text, const std::string& p_suffix)
{
    // The size test must come first, since the subtraction would wrap for a suffix longer than the
    // text.
    return p_text.size() >= p_suffix.size() &&
           p_text.compare(p_text.size() - p_suffix.size(), p_suffix.size(), p_suffix) == 0;
}

std::string StringUtilities::toLowerCase(const std::string& p_text)
{
    std::string result(p_text);
    for (char& character : result)
        character = lowerAscii(character);
    return result;
}

std::string StringUtilities::toUpperCase(const std::string& p_text)
{
    std::string result(p_text);
    for (char& character : result)
        character = upperAscii(character);
    return result;
}

std::string StringUtilities::replaceSubstring(const std::string& p_text, const std::string& p_from,
                                              const std::string& p_to, bool p_all)
{
    // An empty search text is found at every position, so the loop below would not end.
    if (p_from.empty())
        return p_text;
    std::string result(p_text);
    std::string::size_type position = result.find(p_from);
    while (position != std::string::npos) {
        result.replace(position, p_from.size(), p_to);
        if (!p_all)
            break;
        // The search resumes behind the inserted text, so a replacement that contains p_from is
        // not replaced again: "a" to "aa" turns "aba" into "aabaa".
        position = result.find(p_from, position + p_to.size());
    }
    return result;
}

// Unknown words give false, just like the false words; p_recognised, which may be null, tells the
// two apart. Case and surrounding white space are ignored.
bool StringUtilities::isTrue(const std::string& p_text, bool* p_recognised)
{
    static const char* const trueWords[] = {"true", "yes", "on", "1"};
    static const char* const falseWords[] = {"false", "no", "off", "0"};
    const std::string word = toLowerCase(removeWhitespace(p_text));
    bool recognised = false;
    bool value = false;
    for (const char* candidate : trueWords)
        if (word == candidate)
            recognised = value = true;
    for (const char* candidate : falseWords)
        if (word == candidate)
            recognised = true;
    if (p_recognised)
        *p_recognised = recognised;
    return value;
}

bool StringUtilities::stringToBool(const std::string& p_text)
{
    return isTrue(p_text);
}

std::string StringUtilities::toString(double p_value)
{
    if (std::isnan(p_value))
        return "nan";
    if (std::isinf(p_value))
        return p_value < 0 ? "-inf" : "inf";
    // Negative zero compares equal to 0.0, so it too is written without a sign.
    if (p_value == 0.0)
        return "0";
    const double magnitude = std::fabs(p_value);
    // Without a precision, to_chars writes the shortest digits that read back as the same value.
    // Plain notation covers 1e-5 up to but not including 1e15; outside that range an exponent
    // avoids long runs of zeros.
    const std::chars_format format = (magnitude >= 1e-5 && magnitude < 1e15)
                                         ? std::chars_format::fixed
                                         : std::chars_format::scientific;
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, p_value, format);
    // to_chars writes no terminating zero, so the end has to come from result.ptr.
    return std::string(buffer, result.ptr);
}

bool StringUtilities::toDouble(const std::string& p_text, double& p_value)
{
    const std::string text = removeWhitespace(p_text);
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    // from_chars does not accept a leading plus sign, so it is skipped here.
    if (!text.empty() && *begin == '+')
        ++begin;
    double value = 0.0;
    const auto result = std::from_chars(begin, end, value);
    // The whole text must be used up: "12abc" parses as 12 but stops before the end and is
    // refused. An out-of-range number fails through result.ec.
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
        return false;
    p_value = value;
    return true;
}

bool StringUtilities::toInteger(const std::string& p_text, long long& p_value)
{
    const std::string text = removeWhitespace(p_text);
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    if (!text.empty() && *begin == '+')
        ++begin;
    long long value = 0;
    const auto result = std::from_chars(begin, end, value);
    // "12.5" is refused because parsing stops at the point, and a number too large for long long
    // fails through result.ec.
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
        return false;
    p_value = value;
    return true;
}

std::string StringUtilities::integerToString(long long p_value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, p_value);
    return std::string(buffer, result.ptr);
}

std::string StringUtilities::unsignedToString(unsigned long long p_value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, p_value);
    return std::string(buffer, result.ptr);
}

// Object lookups pass paths of this form nearly always, so they are answered without splitting
// and joining.
// Eight bytes at a time, looking only at the "/"s: a component is empty when a "/" is followed
// by another or ends the path, and "." when a "." stands between a "/" (or the start of a
// relative path) and the next "/" or the end.
bool StringUtilities::isSimplifiedPath(const std::string& p_path)
{
    // White space at either end sends the path to the slow way, which trims it.
    if (p_path.empty() || isSpace(p_path.front()) || isSpace(p_path.back()))
        return false;
    const std::size_t size = p_path.size();
    const char* const text = p_path.data();
    if (size == 1)
        return true;
    // The scan below looks only behind slashes, so a leading "./" has to be caught here. The
    // return for size 1 makes text[1] readable.
    if (text[0] == '.' && text[1] == '/')
        return false;
    // The byte after a "/" exists (a last "/" fails before it is read), and so does the one after
    // that when the first is a ".".
    return wordscan::forEachWord(
        text, size,
        [text, size](wordscan::Word p_word, std::size_t p_offset, wordscan::Word p_valid) {
            // Clearing the lowest set bit moves on to the next slash in the word.
            for (wordscan::Word slashes = wordscan::bytesEqualTo(p_word, '/') & p_valid;
                 slashes != 0; slashes &= slashes - 1) {
                // The position is relative to the whole path, because the byte behind a slash may
                // belong to the next word. In "a/./b" the slash at 1 gives next = 2, a "."
                // followed by "/", so the path is not simplified; "a/.b" and "a/.." pass.
                const std::size_t next = p_offset + wordscan::firstFlagged(slashes) + 1;
                if (next == size || text[next] == '/')
                    return false;
                if (text[next] == '.' && (next + 1 == size || text[next + 1] == '/'))
                    return false;
            }
            return true;
        });
}

// Drops empty and "." components but keeps "..", which is not resolved: "/a//./b/../" gives
// "/a/b/..".
std::string StringUtilities::simplifyPath(const std::string& p_path)
{
    if (isSimplifiedPath(p_path))
        return p_path;
    std::string text = removeWhitespace(p_path);
    if (text.empty())
        return text;
    const bool absolute = text[0] == '/';
    std::vector<std::string> components;
    for (const std::string& component : stringToVector(text, '/'))
        if (!component.empty() && component != ".")
            components.push_back(component);
    // Nothing is left of paths such as "//" or "./"; they become the root or the current directory
    // rather than an empty text.
    if (components.empty())
        return absolute ? "/" : ".";
    return (absolute ? "/" : "") + vectorToString(components, '/');
}

// A path that ends in a slash gives an empty name, and one without a slash is returned whole.
std::string StringUtilities::pathBaseName(const std::string& p_path)
{
    const std::string::size_type slash = p_path.rfind('/');
    return slash == std::string::npos ? p_path : p_path.substr(slash + 1);
}

std::string StringUtilities::toLatin1(const std::string& p_text)
{
    std::string result;
    // Each step reads at least one byte and writes exactly one, so the result never outgrows this
    // reservation.
    result.reserve(p_text.size());
    std::size_t position = 0;
    while (position < p_text.size())
        position = appendLatin1(p_text, position, result);
    return result;
}

} // namespace qor
