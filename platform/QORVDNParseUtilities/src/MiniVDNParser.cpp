#include "QORVDNParseUtilities/MiniVDNParser.h"

#include "QORVDNParseUtilities/PlainLineReader.h"
#include "QORVDNParseUtilities/VDNValueText.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/StringUtilities.h"
#include "QORUtilities/WordScan.h"

#include <iterator>

namespace qor
{

namespace
{
const char* const s_className = "MiniVDNParser";
const std::string_view s_replacePrefix = "&replace";

using View = std::string_view;
using LineView = MiniVDNParser::LineView;

// Every white space character sorts at or below the blank: most characters are told apart by
// the first test.
bool isBlank(char p_char)
{
    return static_cast<unsigned char>(p_char) <= ' ' && StringUtilities::isWhitespace(p_char);
}

View trimmed(View p_text)
{
    std::size_t begin = 0;
    std::size_t end = p_text.size();
    while (begin < end && isBlank(p_text[begin]))
        ++begin;
    while (end > begin && isBlank(p_text[end - 1]))
        --end;
    return p_text.substr(begin, end - begin);
}

// Strips an "&replace" prefix followed by white space; true when there was one.
bool stripReplacePrefix(View& p_text)
{
    if (p_text.size() <= s_replacePrefix.size() ||
        p_text.compare(0, s_replacePrefix.size(), s_replacePrefix) != 0 ||
        !isBlank(p_text[s_replacePrefix.size()]))
        return false;
    p_text = trimmed(p_text.substr(s_replacePrefix.size()));
    return true;
}

// A header: "TYPE:NAME" with a non-empty type and no "/" in either part. A type that would read
// as something else when the header is written again (">" of an action, a second "&replace")
// is refused too. p_text is trimmed and p_colon is its first ":": what is not type or name is
// that colon and the blanks beside it, so one search of the text finds a "/" in either part.
bool splitHeader(View p_text, std::size_t p_colon, View& p_type, View& p_name)
{
    const View type = trimmed(p_text.substr(0, p_colon));
    const View name = trimmed(p_text.substr(p_colon + 1));
    View typeCopy = type;
    if (type.empty() || type[0] == '>' || stripReplacePrefix(typeCopy) ||
        p_text.find('/') != View::npos)
        return false;
    p_type = type;
    p_name = name;
    return true;
}

// An action text (comment removed, trimmed, starting with ">"): the word runs from after ">"
// and any blanks to the first blank or ","; what follows that one delimiter is the rest.
void splitActionText(View p_text, View& p_word, View& p_rest, bool& p_hasRest)
{
    std::size_t begin = 1;
    while (begin < p_text.size() && isBlank(p_text[begin]))
        ++begin;
    std::size_t end = begin;
    while (end < p_text.size() && !isBlank(p_text[end]) && p_text[end] != ',')
        ++end;
    p_word = p_text.substr(begin, end - begin);
    p_hasRest = end < p_text.size();
    p_rest = p_hasRest ? p_text.substr(end + 1) : View();
}

// Whether the text holds anything but blanks.
bool hasNonBlank(View p_text)
{
    for (const char character : p_text)
        if (!isBlank(character))
            return true;
    return false;
}

// Where the first ":" or "=" stands: a header when it is a ":", a parameter when it is a "=".
std::size_t firstSeparator(View p_text)
{
    for (std::size_t i = 0; i < p_text.size(); ++i)
        if (p_text[i] == ':' || p_text[i] == '=')
            return i;
    return View::npos;
}

// p_text is trimmed and p_colon its first ":" (before any "="). The "&replace" prefix holds no
// ":", so the colon is the first of the header without it too.
// p_parsed is written whole.
void classifyHeader(View p_text, std::size_t p_colon, LineView& p_parsed)
{
    p_parsed = LineView();
    View header = p_text;
    const bool replace = stripReplacePrefix(header);
    const std::size_t colon = p_colon - static_cast<std::size_t>(header.data() - p_text.data());
    // splitHeader writes the parts only when the text is a header.
    if (splitHeader(header, colon, p_parsed.first, p_parsed.second)) {
        p_parsed.type = MiniVDNParser::OBJECT_LINE;
        p_parsed.replace = replace;
    }
}

// "NAME = VALUE" split at p_split, its first "=": p_text is trimmed, and unescaping only removes
// a backslash before a "#", so the text ends in something other than white space either way and
// only the value's front needs trimming. An empty name leaves the line invalid. p_parsed is
// written whole.
inline void splitParameter(View p_text, std::size_t p_split, LineView& p_parsed)
{
    std::size_t nameEnd = p_split;
    while (nameEnd > 0 && isBlank(p_text[nameEnd - 1]))
        --nameEnd;
    p_parsed.replace = false;
    p_parsed.inScratch = false;
    if (nameEnd == 0) {
        p_parsed.type = MiniVDNParser::INVALID_LINE;
        p_parsed.first = View();
        p_parsed.second = View();
        return;
    }
    std::size_t valueBegin = p_split + 1;
    while (valueBegin < p_text.size() && isBlank(p_text[valueBegin]))
        ++valueBegin;
    p_parsed.type = MiniVDNParser::PARAMETER_LINE;
    p_parsed.first = View(p_text.data(), nameEnd);
    p_parsed.second = View(p_text.data() + valueBegin, p_text.size() - valueBegin);
}

// p_text is trimmed and p_separator is firstSeparator(p_text); p_mayHoldHash: false when the
// line is known to hold no "#". p_parsed is written whole, in place (a line is classified in its
// place in the reader's output).
void classifyHeaderOrParameter(View p_text, std::size_t p_separator, std::string& p_scratch,
                               LineView& p_parsed, bool p_mayHoldHash = true)
{
    if (p_separator != View::npos && p_text[p_separator] == ':') {
        classifyHeader(p_text, p_separator, p_parsed);
        return;
    }
    if (p_separator == View::npos) {
        p_parsed = LineView();
        return;
    }
    // Only a "#" can be escaped: a text without one reads as it is written.
    if (p_mayHoldHash && p_text.find('#') != View::npos) {
        VDNValueText::unescapeInto(p_text, p_scratch);
        splitParameter(p_scratch, p_scratch.find('='), p_parsed);
        p_parsed.inScratch = true;
    } else
        splitParameter(p_text, p_separator, p_parsed);
}

// The kinds a trimmed line's start tells (empty, action, "END"); false, p_parsed untouched, for
// the others.
bool classifyByStart(View p_text, LineView& p_parsed)
{
    if (p_text.empty())
        p_parsed.type = MiniVDNParser::EMPTY_LINE;
    else if (p_text[0] == '>') {
        p_parsed.type = MiniVDNParser::ACTION_LINE;
        bool hasArguments = false;
        splitActionText(p_text, p_parsed.first, p_parsed.second, hasArguments);
    } else if (p_text == "END")
        p_parsed.type = MiniVDNParser::END_LINE;
    else
        return false;
    return true;
}

// The kind classifyHeaderOrParameter gives, without building the parts of a parameter line.
// Unescaping removes only backslashes that stand before a "#", so it moves no "=" and leaves the
// name as empty or not as it was.
MiniVDNParser::LineType headerOrParameterKind(View p_text)
{
    const std::size_t separator = firstSeparator(p_text);
    if (separator != View::npos && p_text[separator] == ':') {
        LineView parsed;
        classifyHeader(p_text, separator, parsed);
        return parsed.type;
    }
    if (separator != View::npos && hasNonBlank(p_text.substr(0, separator)))
        return MiniVDNParser::PARAMETER_LINE;
    return MiniVDNParser::INVALID_LINE;
}

} // namespace

MiniVDNParser::MiniVDNParser() = default;

MiniVDNParser::MiniVDNParser(const std::vector<std::string>& p_lines) : m_lines(p_lines) {}

MiniVDNParser::~MiniVDNParser() = default;

void MiniVDNParser::setCommands(const std::vector<std::string>& p_lines)
{
    if (m_parsing)
        throw vdn::error(s_className, "setCommands",
                         SystemMsg("The lines of a running parse cannot be replaced."),
                         errtype::error);
    m_lines = p_lines;
}

// A comment runs from the first "#" outside double quotes that is not written "\#".
std::string_view MiniVDNParser::commentFree(std::string_view p_line)
{
    // Quotes matter only to a "#": a line without one (most lines) has no comment.
    std::size_t end = p_line.find('#');
    if (end == View::npos)
        return trimmed(p_line);
    end = p_line.size();
    bool quoted = false;
    for (std::size_t i = 0; i < p_line.size(); ++i) {
        if (p_line[i] == '"')
            quoted = !quoted;
        else if (p_line[i] == '#' && !quoted && (i == 0 || p_line[i - 1] != '\\')) {
            end = i;
            break;
        }
    }
    return trimmed(p_line.substr(0, end));
}

std::string MiniVDNParser::stripComment(const std::string& p_line)
{
    return std::string(commentFree(p_line));
}

std::string MiniVDNParser::parameterLine(const std::string& p_name, const std::string& p_value)
{
    // Escaped as one text: the reader counts quotes from the start of the line and unescapes the
    // whole "name = value" text.
    return VDNValueText::escape(p_name + " = " + p_value);
}

MiniVDNParser::LineView MiniVDNParser::parseLineView(std::string_view p_line,
                                                     std::string& p_scratch)
{
    // The "#" is looked for once: a line without one needs neither comment nor unescaping.
    const bool mayHoldHash = p_line.find('#') != View::npos;
    const View text = mayHoldHash ? commentFree(p_line) : trimmed(p_line);
    LineView parsed;
    if (!classifyByStart(text, parsed))
        classifyHeaderOrParameter(text, firstSeparator(text), p_scratch, parsed, mayHoldHash);
    return parsed;
}

// Eight bytes at a time. One test flags every byte up to "#" (0x23): white space, the "#" and
// the rare control character, "!" or '"', which need a second look (a blank followed by something
// that is no white space is what a simplified line holds). The separator is looked for only
// until it is found, usually in the first word.
MiniVDNParser::LineScan MiniVDNParser::scanLine(std::string_view p_raw)
{
    using wordscan::Word;
    LineScan scan;
    // Trimmed in place, the blank tested first: a call of trimmed() costs more than these loops
    // on a short line, and indentation is made of blanks, skipped eight at a time.
    std::size_t begin = 0;
    std::size_t end = p_raw.size();
    while (begin < end && (p_raw[begin] == ' ' || isBlank(p_raw[begin])))
        ++begin;
    while (end > begin && isBlank(p_raw[end - 1]))
        --end;
    scan.begin = begin;
    scan.end = end;
    const char* const text = p_raw.data() + begin;
    // The range ends in a character that is no white space: every white space has a successor.
    // The usual flagged byte is a blank before a character above the blank.
    wordscan::forEachWord(text, end - begin, [&](Word p_word, std::size_t p_offset, Word p_valid) {
        for (Word low = wordscan::bytesBelow(p_word, '#' + 1) & p_valid; low != 0; low &= low - 1) {
            const std::size_t at = p_offset + wordscan::firstFlagged(low);
            const char character = text[at];
            if (character == ' ' && static_cast<unsigned char>(text[at + 1]) > ' ')
                continue;
            if (character == '#') {
                if (scan.hash == View::npos)
                    scan.hash = begin + at;
            } else if (isBlank(character) && (character != ' ' || isBlank(text[at + 1]))) {
                scan.simplified = false;
                return false;
            }
        }
        if (scan.separator == View::npos) {
            const Word separators =
                (wordscan::bytesEqualTo(p_word, ':') | wordscan::bytesEqualTo(p_word, '=')) &
                p_valid;
            if (separators != 0)
                scan.separator = begin + p_offset + wordscan::firstFlagged(separators);
        }
        return true;
    });
    return scan;
}

// parseLineView of a trimmed line, with the "#" and the separator already found: a line with a
// "#" (a comment, an escape) takes the full reading.
void MiniVDNParser::readScannedLine(std::string_view p_raw, const LineScan& p_scan,
                                    std::string& p_scratch, ReadLine& p_out)
{
    const View text = p_raw.substr(p_scan.begin, p_scan.end - p_scan.begin);
    p_out.text = text;
    LineView& parsed = p_out.parsed;
    const std::size_t separator =
        p_scan.separator == View::npos ? View::npos : p_scan.separator - p_scan.begin;
    if (p_scan.hash != View::npos)
        parsed = parseLineView(text, p_scratch);
    else if (separator != View::npos && text[separator] == '=' && text[0] != '>')
        splitParameter(text, separator, parsed); // the usual line, neither "END" nor empty
    else if (!classifyByStart(text, parsed))
        classifyHeaderOrParameter(text, separator, p_scratch, parsed, false);
}

std::size_t MiniVDNParser::readPlainLine(std::string_view p_text, std::size_t p_begin,
                                         ReadLine& p_out)
{
    return plainline::read<false>(p_text.data(), p_text.size(), p_begin, p_out);
}

std::size_t MiniVDNParser::readPlainLineOfString(const std::string& p_text, std::size_t p_begin,
                                                 ReadLine& p_out)
{
    return plainline::read<true>(p_text.c_str(), p_text.size(), p_begin, p_out);
}

// Simplifying white space changes no character but white space and moves none past another, so
// the comment, the first separator, "&replace", a "/" and "END" are found in the raw line as in
// its simplified form, and every test of them treats all white space alike: the raw line is
// classified as it stands. Without a "#" the trimmed line is the whole text, and, unless it starts
// with "&replace", a header is a text not starting with ">" whose first separator is a ":" after
// at least one character, with no "/" in it.
MiniVDNParser::LineType MiniVDNParser::blockKind(std::string_view p_raw)
{
    const View text = trimmed(p_raw);
    if (text.find('#') != View::npos || (!text.empty() && text[0] == '&')) {
        const int kind = lineKind(text);
        return kind == OBJECT_LINE || kind == END_LINE ? static_cast<LineType>(kind) : EMPTY_LINE;
    }
    if (text == "END")
        return END_LINE;
    if (text.empty() || text[0] == '>')
        return EMPTY_LINE;
    const std::size_t colon = text.find(':');
    if (colon == View::npos || colon == 0 || text.substr(0, colon).find('=') != View::npos ||
        text.find('/') != View::npos)
        return EMPTY_LINE;
    return OBJECT_LINE;
}

namespace
{
std::size_t rawLineBegin(View p_text, std::size_t p_at)
{
    while (p_at > 0 && p_text[p_at - 1] != '\n')
        --p_at;
    return p_at;
}

// What a character before a line's first ":" says about the line as a header, one bit a class:
constexpr unsigned char HEADER_NAMED = 1;   // no white space: the type is not empty
constexpr unsigned char HEADER_ASK = 2;     // "#", "&", ">": blockKind reads the line
constexpr unsigned char HEADER_NOT = 4;     // "=", "/": no header (a comment would ask first)
constexpr unsigned char HEADER_NEWLINE = 8; // the line's start

struct HeaderClasses
{
    unsigned char of[256] = {};
    constexpr HeaderClasses()
    {
        for (int i = 0; i < 256; ++i)
            of[i] = HEADER_NAMED;
        for (const char blank : {' ', '\t', '\r', '\v', '\f'})
            of[static_cast<unsigned char>(blank)] = 0;
        for (const char ask : {'#', '&', '>'})
            of[static_cast<unsigned char>(ask)] = HEADER_ASK;
        of[static_cast<unsigned char>('=')] = HEADER_NOT;
        of[static_cast<unsigned char>('/')] = HEADER_NOT;
        of[static_cast<unsigned char>('\n')] = HEADER_NEWLINE;
    }
};
constexpr HeaderClasses s_headerClasses;

// The end of the raw line of p_text that goes on at p_from, and the classes of its characters
// from there that matter after a header's colon: "#" asks, "/" makes none. Eight bytes at a time,
// as a name runs to the end of the line.
std::size_t headerRestEnd(View p_text, std::size_t p_from, unsigned& p_classes)
{
    using wordscan::Word;
    std::size_t end = p_text.size();
    Word hashes = 0;
    Word slashes = 0;
    wordscan::forEachWord(p_text.data() + p_from, p_text.size() - p_from,
                          [&](Word p_word, std::size_t p_offset, Word p_valid) {
                              Word before = p_valid;
                              const Word feeds = wordscan::bytesEqualTo(p_word, '\n') & p_valid;
                              if (feeds != 0)
                                  before &= (feeds & (~feeds + 1)) - 1;
                              hashes |= wordscan::bytesEqualTo(p_word, '#') & before;
                              slashes |= wordscan::bytesEqualTo(p_word, '/') & before;
                              if (feeds == 0)
                                  return true;
                              end = p_from + p_offset + wordscan::firstFlagged(feeds);
                              return false;
                          });
    p_classes = (hashes != 0 ? HEADER_ASK : 0U) | (slashes != 0 ? HEADER_NOT : 0U);
    return end;
}

// Whether the raw line of p_text whose first ":" is at p_colon is a header, as blockKind says;
// p_end receives the line's end. A "#" (a comment, an escape), "&" or ">" before the colon or a
// "#" after it takes blockKind's full reading; without them the line is a header when something
// but white space stands before the colon and neither "=" stands before it nor "/" anywhere.
bool isHeaderAt(View p_text, std::size_t p_colon, std::size_t& p_end)
{
    unsigned before = 0;
    std::size_t begin = p_colon;
    for (; begin > 0; --begin) {
        const unsigned classes = s_headerClasses.of[static_cast<unsigned char>(p_text[begin - 1])];
        if (classes == HEADER_NEWLINE)
            break;
        before |= classes;
    }
    unsigned after = 0;
    p_end = headerRestEnd(p_text, p_colon + 1, after);
    if (((before | after) & HEADER_ASK) != 0)
        return MiniVDNParser::blockKind(p_text.substr(begin, p_end - begin)) ==
               MiniVDNParser::OBJECT_LINE;
    return ((before | after) & HEADER_NOT) == 0 && (before & HEADER_NAMED) != 0;
}

// Whether the raw line of p_text that holds "END" at p_end is an "END" line, as blockKind says;
// p_lineEnd receives the line's end. White space alone around it makes one; otherwise only a
// comment could, so a line without "#" is none.
bool isEndAt(View p_text, std::size_t p_end, std::size_t& p_lineEnd)
{
    const std::size_t begin = rawLineBegin(p_text, p_end);
    bool blank = true;
    for (std::size_t at = begin; at < p_end && blank; ++at)
        blank = isBlank(p_text[at]);
    std::size_t end = p_end + 3;
    for (; end < p_text.size() && p_text[end] != '\n'; ++end)
        blank = blank && isBlank(p_text[end]);
    p_lineEnd = end;
    if (blank)
        return true;
    const View line = p_text.substr(begin, end - begin);
    return line.find('#') != View::npos &&
           MiniVDNParser::blockKind(line) == MiniVDNParser::END_LINE;
}
} // namespace

// Two searches of the text: for the first ":" of each line, and for "END" by its "N" (the rarer
// letter in usual texts). A line is read past its hit only to its end, where the search goes on.
int MiniVDNParser::blockDepth(std::string_view p_text)
{
    int depth = 0;
    for (std::size_t at = p_text.find(':'); at != View::npos;) {
        std::size_t end = 0;
        if (isHeaderAt(p_text, at, end))
            ++depth;
        at = p_text.find(':', end);
    }
    for (std::size_t at = p_text.find('N', 1); at != View::npos;) {
        std::size_t end = at + 1;
        if (p_text[at - 1] == 'E' && at + 1 < p_text.size() && p_text[at + 1] == 'D') {
            if (isEndAt(p_text, at - 1, end))
                --depth;
        }
        at = p_text.find('N', end);
    }
    return depth;
}

MiniVDNParser::ParsedLine MiniVDNParser::parseLine(const std::string& p_line)
{
    std::string scratch;
    const LineView view = parseLineView(p_line, scratch);
    ParsedLine parsed;
    parsed.type = view.type;
    parsed.first.assign(view.first);
    parsed.second.assign(view.second);
    parsed.replace = view.replace;
    return parsed;
}

// The kind alone, as parseLine gives it: classifying every line of a text comes before the
// parse, and needs none of the parts.
int MiniVDNParser::lineKind(std::string_view p_line)
{
    const View text = commentFree(p_line);
    if (text.empty())
        return EMPTY_LINE;
    if (text[0] == '>')
        return ACTION_LINE;
    if (text == "END")
        return END_LINE;
    return headerOrParameterKind(text);
}

int MiniVDNParser::determineLineType(const std::string& p_line)
{
    return lineKind(p_line);
}

int MiniVDNParser::determineLineType(const std::string& p_line, std::string& p_first,
                                     std::string& p_second)
{
    ParsedLine parsed = parseLine(p_line);
    p_first = std::move(parsed.first);
    p_second = std::move(parsed.second);
    return parsed.type;
}

std::vector<std::string> MiniVDNParser::splitAction(const std::string& p_line)
{
    std::vector<std::string> words;
    splitAction(p_line, words);
    return words;
}

// The strings the list holds already are written over, so that a list used for line after line
// keeps its storage.
bool MiniVDNParser::splitAction(std::string_view p_line, std::vector<std::string>& p_words)
{
    const View text = commentFree(p_line);
    if (text.empty() || text[0] != '>') {
        p_words.clear();
        return false;
    }
    View word;
    View rest;
    bool hasArguments = false;
    splitActionText(text, word, rest, hasArguments);
    std::size_t count = 0;
    const auto add = [&p_words, &count](View p_text) {
        if (count < p_words.size())
            p_words[count].assign(p_text);
        else
            p_words.emplace_back(p_text);
        ++count;
    };
    add(word);
    if (hasArguments) {
        // Every "," separates a word, each trimmed; "> word," still has one (empty) word.
        for (std::size_t start = 0;;) {
            const std::size_t comma = rest.find(',', start);
            add(trimmed(rest.substr(start, comma - start)));
            if (comma == View::npos)
                break;
            start = comma + 1;
        }
    }
    p_words.resize(count);
    return true;
}

// A report quotes a line only so far: a line of a hundred megabytes would otherwise be written
// whole to every report of it.
std::string MiniVDNParser::invalidLineMessage(const std::string& p_line)
{
    const std::size_t quoted = 200;
    if (p_line.size() <= quoted)
        return SystemMsg("Invalid VDN line: '%1'.").addArg(p_line);
    return SystemMsg("Invalid VDN line: '%1...' (%2 characters).")
        .addArg(p_line.substr(0, quoted))
        .addArg(std::to_string(p_line.size()));
}

void MiniVDNParser::parse()
{
    parseAll(m_lines);
}

void MiniVDNParser::parseLines(const std::vector<std::string_view>& p_lines)
{
    parseAll(p_lines);
}

void MiniVDNParser::parseLines(const std::vector<ReadLine>& p_lines)
{
    parseAll(p_lines);
}

MiniVDNParser::ReadLine MiniVDNParser::readLine(std::string_view p_line, std::string& p_scratch)
{
    return {p_line, parseLineView(p_line, p_scratch)};
}

template <class ReadLines> void MiniVDNParser::runParse(const ReadLines& p_readLines)
{
    if (m_parsing)
        throw vdn::error(s_className, "parse",
                         SystemMsg("A parser cannot be run again while it is parsing."),
                         errtype::error);
    struct ParsingFlag
    {
        bool& flag;
        bool saved;
        ~ParsingFlag() { flag = saved; }
    } guard{m_parsing, m_parsing};
    m_parsing = true;
    m_openBlocks.clear();
    p_readLines();
    if (!m_openBlocks.empty())
        throw vdn::invalid(s_className, "parse", UserMsg("Not enough END statements in VDN."),
                           errtype::error);
}

// The block being closed is still the innermost open one while endObject runs.
inline void MiniVDNParser::closeBlock()
{
    endObject();
    m_openBlocks.pop_back();
}

template <class Lines> void MiniVDNParser::parseAll(const Lines& p_lines)
{
    // Index loop: the lines cannot change while parsing (setCommands refuses), but a callback
    // may read them.
    runParse([&] {
        for (std::size_t i = 0; i < p_lines.size(); ++i)
            parseOneLine(p_lines[i]);
    });
}

void MiniVDNParser::parseLines(LineSource& p_lines)
{
    runParse([&] {
        // Most lines set a parameter or close a block: handed on here, without the frame of the
        // other kinds.
        const ReadLine* lines = nullptr;
        while (const std::size_t count = p_lines.nextRun(lines)) {
            for (const ReadLine* line = lines; line != lines + count; ++line) {
                if (line->parsed.type == PARAMETER_LINE) {
                    newParameterView(line->parsed.first, line->parsed.second);
                } else if (line->parsed.type == END_LINE && !m_openBlocks.empty()) {
                    closeBlock();
                } else {
                    parseOneLine(*line);
                }
            }
        }
    });
}

void MiniVDNParser::parseOneLine(std::string_view p_line)
{
    parseOneLine(readLine(p_line, m_scratch));
}

void MiniVDNParser::parseOneLine(const ReadLine& p_line)
{
    const LineView& parsed = p_line.parsed;
    switch (parsed.type) {
    case EMPTY_LINE:
        break;
    case ACTION_LINE:
        m_first.assign(p_line.text);
        newAction(m_first);
        break;
    case OBJECT_LINE: {
        // The callback gets the block's own strings: only this parser changes its block stack,
        // and not while a callback runs.
        const auto& block = m_openBlocks.emplace_back(parsed.first, parsed.second);
        if (parsed.replace)
            newReplaceObject(block.first, block.second);
        else
            newObject(block.first, block.second);
        break;
    }
    case PARAMETER_LINE:
        newParameterView(parsed.first, parsed.second);
        break;
    case END_LINE:
        if (m_openBlocks.empty())
            throw vdn::invalid(s_className, "parse", UserMsg("Too many END statements in VDN."),
                               errtype::error);
        closeBlock();
        break;
    case INVALID_LINE:
        throw vdn::invalid(s_className, "parse", invalidLineMessage(std::string(p_line.text)),
                           errtype::error);
    }
}

void MiniVDNParser::newObject(const std::string&, const std::string&) {}

void MiniVDNParser::newParameter(const std::string&, const std::string&) {}

void MiniVDNParser::endObject() {}

void MiniVDNParser::newAction(const std::string&) {}

void MiniVDNParser::newParameterView(std::string_view p_name, std::string_view p_value)
{
    m_first.assign(p_name);
    m_second.assign(p_value);
    newParameter(m_first, m_second);
}

void MiniVDNParser::newReplaceObject(const std::string& p_type, const std::string& p_name)
{
    newObject(p_type, p_name);
}

} // namespace qor
