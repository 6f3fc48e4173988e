#pragma once

#include "QORVDNParseUtilities/MiniVDNParser.h"

#include <cstddef>
#include <string_view>

namespace qor
{

// The reading of MiniVDNParser::readPlainLine, inline for a reader of many lines (the command
// pre-parser reads most lines of a text this way, and a call per line costs it a frame).
namespace plainline
{
// The classes of a plain line's characters, one bit a class, looked up in one table.
// PLAIN_WORD: in a first word, no white space, "#", "=", ":" or "/" (a parameter's name that holds
// a "/" is read the long way).
constexpr unsigned char PLAIN_WORD = 1;
constexpr unsigned char PLAIN_VALUE = 2; // in a value: no white space or "#"
constexpr unsigned char PLAIN_NAME = 4;  // in a header's name: no white space, "#" or "/"
constexpr unsigned char PLAIN_BLANK = 8; // the blank

struct PlainClasses
{
    unsigned char of[256] = {};
    constexpr PlainClasses()
    {
        for (int i = '!'; i < 256; ++i)
            of[i] = PLAIN_WORD | PLAIN_VALUE | PLAIN_NAME;
        of[static_cast<unsigned char>('#')] = 0;
        of[static_cast<unsigned char>('=')] = PLAIN_VALUE | PLAIN_NAME;
        of[static_cast<unsigned char>(':')] = PLAIN_VALUE | PLAIN_NAME;
        of[static_cast<unsigned char>('/')] = PLAIN_VALUE;
        of[static_cast<unsigned char>(' ')] = PLAIN_BLANK;
    }
};
inline constexpr PlainClasses s_plainClasses;

inline unsigned plainClass(char p_char)
{
    return s_plainClasses.of[static_cast<unsigned char>(p_char)];
}

// Past the characters of class p_class from p_at on. A text that Terminated says is read out of a
// std::string has a NUL after its last character, which is of no class: the search stops there
// without testing the size at every character, and its caller tells that NUL from one inside the
// text by its place.
template <bool Terminated>
inline std::size_t skipClass(const char* p_text, std::size_t p_at, std::size_t p_size,
                             unsigned p_class)
{
    if constexpr (Terminated) {
        static_cast<void>(p_size);
        while ((plainClass(p_text[p_at]) & p_class) != 0)
            ++p_at;
    } else {
        while (p_at < p_size && (plainClass(p_text[p_at]) & p_class) != 0)
            ++p_at;
    }
    return p_at;
}

// Where the raw line that goes on at p_at ends (its line feed or the end of the text) when what is
// left of it holds words of characters of class p_class, single blanks between them and nothing
// after the last: a text in simplified form that ends a trimmed line and holds no comment; npos
// when it holds anything else. Nothing left passes.
template <bool Terminated>
inline std::size_t plainRestEnd(const char* p_text, std::size_t p_at, std::size_t p_size,
                                unsigned p_class)
{
    for (;;) {
        p_at = skipClass<Terminated>(p_text, p_at, p_size, p_class);
        if (p_at == p_size || p_text[p_at] == '\n')
            return p_at;
        if (p_text[p_at] != ' ' || p_at + 1 == p_size ||
            (plainClass(p_text[p_at + 1]) & p_class) == 0)
            return std::string_view::npos;
        p_at += 2;
    }
}

// The line is trimmed and simplified as it stands when its indentation is made of blanks and
// every other white space is a single blank between two words; without a "#" there is no comment
// and nothing to unescape. The first word then ends at the first separator or blank: a name
// followed by " = " and a value (the separator is the first, as the name holds none), a type
// followed by ":" and a name, or the whole line, "END". No character is read past the one that
// ends the line (for Terminated, past the NUL that ends the text).
template <bool Terminated>
inline std::size_t read(const char* p_raw, std::size_t p_size, std::size_t p_begin,
                        MiniVDNParser::ReadLine& p_out)
{
    const char* const raw = p_raw;
    const std::size_t size = p_size;
    std::size_t begin = p_begin;
    if constexpr (Terminated) {
        while (raw[begin] == ' ')
            ++begin;
    } else {
        begin = skipClass<false>(raw, p_begin, size, PLAIN_BLANK);
    }
    const std::size_t wordEnd = skipClass<Terminated>(raw, begin, size, PLAIN_WORD);
    if (wordEnd == begin || raw[begin] == '>')
        return std::string_view::npos;
    const std::string_view word(raw + begin, wordEnd - begin);
    MiniVDNParser::LineType type = MiniVDNParser::END_LINE;
    std::string_view first;
    std::string_view second;
    std::size_t end = wordEnd;
    if (wordEnd == size || raw[wordEnd] == '\n') {
        if (word != "END")
            return std::string_view::npos;
    } else if (raw[wordEnd] == ':') {
        // "TYPE:NAME" or "TYPE: NAME", neither part holding "/" (the first word holds none).
        std::size_t nameBegin = wordEnd + 1;
        if (nameBegin < size && raw[nameBegin] == ' ') {
            ++nameBegin;
            if (nameBegin == size || (plainClass(raw[nameBegin]) & PLAIN_NAME) == 0)
                return std::string_view::npos;
        }
        end = plainRestEnd<Terminated>(raw, nameBegin, size, PLAIN_NAME);
        if (end == std::string_view::npos)
            return std::string_view::npos;
        type = MiniVDNParser::OBJECT_LINE;
        first = word;
        second = std::string_view(raw + nameBegin, end - nameBegin);
    } else {
        const std::size_t valueBegin = wordEnd + 3;
        if (valueBegin >= size || raw[wordEnd] != ' ' || raw[wordEnd + 1] != '=' ||
            raw[wordEnd + 2] != ' ' || (plainClass(raw[valueBegin]) & PLAIN_VALUE) == 0)
            return std::string_view::npos;
        end = plainRestEnd<Terminated>(raw, valueBegin + 1, size, PLAIN_VALUE);
        if (end == std::string_view::npos)
            return std::string_view::npos;
        type = MiniVDNParser::PARAMETER_LINE;
        first = word;
        second = std::string_view(raw + valueBegin, end - valueBegin);
    }
    // A line that ends in a backslash goes on on the next.
    if (raw[end - 1] == '\\')
        return std::string_view::npos;
    // Written member by member: a whole LineView built aside first would be copied over.
    p_out.text = std::string_view(raw + begin, end - begin);
    MiniVDNParser::LineView& parsed = p_out.parsed;
    parsed.type = type;
    parsed.first = first;
    parsed.second = second;
    parsed.replace = false;
    parsed.inScratch = false;
    return end;
}
} // namespace plainline
} // namespace qor
