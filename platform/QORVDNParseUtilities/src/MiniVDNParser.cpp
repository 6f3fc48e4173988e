#include "QORVDNParseUtilities/MiniVDNParser.h"

#include "QORVDNParseUtilities/VDNValueText.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/StringUtilities.h"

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
// is refused too.
bool splitHeader(View p_text, View& p_type, View& p_name)
{
    const std::size_t colon = p_text.find(':');
    const View type = trimmed(p_text.substr(0, colon));
    const View name = colon == View::npos ? View() : trimmed(p_text.substr(colon + 1));
    View typeCopy = type;
    if (type.empty() || type[0] == '>' || stripReplacePrefix(typeCopy) ||
        type.find('/') != View::npos || name.find('/') != View::npos)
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

// p_text is trimmed; p_mayHoldHash: false when the line is known to hold no "#".
LineView classifyHeaderOrParameter(View p_text, std::string& p_scratch, bool p_mayHoldHash = true)
{
    LineView parsed;
    const std::size_t separator = firstSeparator(p_text);
    if (separator != View::npos && p_text[separator] == ':') {
        View header = p_text;
        parsed.replace = stripReplacePrefix(header);
        if (splitHeader(header, parsed.first, parsed.second))
            parsed.type = MiniVDNParser::OBJECT_LINE;
        else
            parsed = LineView();
        return parsed;
    }
    if (separator != View::npos) {
        // Only a "#" can be escaped: a text without one reads as it is written.
        View text = p_text;
        std::size_t split = separator;
        if (p_mayHoldHash && p_text.find('#') != View::npos) {
            VDNValueText::unescapeInto(p_text, p_scratch);
            text = p_scratch;
            split = text.find('=');
            parsed.inScratch = true;
        }
        // The text is trimmed, and unescaping only removes a backslash before a "#": the text
        // still ends in something other than white space, so only the value's front needs
        // trimming.
        std::size_t nameEnd = split;
        while (nameEnd > 0 && isBlank(text[nameEnd - 1]))
            --nameEnd;
        if (nameEnd > 0) {
            std::size_t valueBegin = split + 1;
            while (valueBegin < text.size() && isBlank(text[valueBegin]))
                ++valueBegin;
            parsed.type = MiniVDNParser::PARAMETER_LINE;
            parsed.first = text.substr(0, nameEnd);
            parsed.second = text.substr(valueBegin);
        }
    }
    return parsed;
}

// The kind classifyHeaderOrParameter gives, without building the parts of a parameter line.
// Unescaping removes only backslashes that stand before a "#", so it moves no "=" and leaves the
// name as empty or not as it was.
MiniVDNParser::LineType headerOrParameterKind(View p_text)
{
    const std::size_t separator = firstSeparator(p_text);
    if (separator != View::npos && p_text[separator] == ':') {
        std::string unused;
        return classifyHeaderOrParameter(p_text, unused).type;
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
    if (text.empty())
        parsed.type = EMPTY_LINE;
    else if (text[0] == '>') {
        parsed.type = ACTION_LINE;
        bool hasArguments = false;
        splitActionText(text, parsed.first, parsed.second, hasArguments);
    } else if (text == "END")
        parsed.type = END_LINE;
    else
        parsed = classifyHeaderOrParameter(text, p_scratch, mayHoldHash);
    return parsed;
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
    std::string word;
    std::vector<std::string> arguments;
    if (!splitAction(p_line, word, arguments))
        return words;
    words.reserve(arguments.size() + 1);
    words.push_back(std::move(word));
    std::move(arguments.begin(), arguments.end(), std::back_inserter(words));
    return words;
}

bool MiniVDNParser::splitAction(std::string_view p_line, std::string& p_word,
                                std::vector<std::string>& p_arguments)
{
    p_word.clear();
    p_arguments.clear();
    const View text = commentFree(p_line);
    if (text.empty() || text[0] != '>')
        return false;
    View word;
    View rest;
    bool hasArguments = false;
    splitActionText(text, word, rest, hasArguments);
    p_word.assign(word);
    if (hasArguments) {
        // Every "," separates a word, each trimmed; "> word," still has one (empty) word.
        for (std::size_t start = 0;;) {
            const std::size_t comma = rest.find(',', start);
            p_arguments.emplace_back(trimmed(rest.substr(start, comma - start)));
            if (comma == View::npos)
                break;
            start = comma + 1;
        }
    }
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

template <class Lines> void MiniVDNParser::parseAll(const Lines& p_lines)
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
    // Index loop: the lines cannot change while parsing (setCommands refuses), but a callback
    // may read them.
    for (std::size_t i = 0; i < p_lines.size(); ++i)
        parseOneLine(p_lines[i]);
    if (!m_openBlocks.empty())
        throw vdn::invalid(s_className, "parse", UserMsg("Not enough END statements in VDN."),
                           errtype::error);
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
        endObject();
        m_openBlocks.pop_back();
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
