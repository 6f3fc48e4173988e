#include "QORVDNParseUtilities/MiniVDNParser.h"

#include "QORVDNParseUtilities/VDNValueText.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/StringUtilities.h"

namespace qor
{

namespace
{
const char* const s_className = "MiniVDNParser";
const std::string s_replacePrefix = "&replace";

bool isBlank(char p_char)
{
    return StringUtilities::isWhitespace(p_char);
}

bool stripReplacePrefix(std::string& p_text);

// A header: "TYPE:NAME" with a non-empty type and no "/" in either part. A type that would read
// as something else when the header is written again (">" of an action, a second "&replace")
// is refused too.
bool splitHeader(const std::string& p_text, std::string& p_type, std::string& p_name)
{
    auto parts = StringUtilities::splitString(p_text, ':');
    std::string typeCopy = parts.first;
    if (parts.first.empty() || parts.first[0] == '>' || stripReplacePrefix(typeCopy) ||
        parts.first.find('/') != std::string::npos || parts.second.find('/') != std::string::npos)
        return false;
    p_type = std::move(parts.first);
    p_name = std::move(parts.second);
    return true;
}

// Strips an "&replace" prefix followed by white space; true when there was one.
bool stripReplacePrefix(std::string& p_text)
{
    if (p_text.size() <= s_replacePrefix.size() ||
        p_text.compare(0, s_replacePrefix.size(), s_replacePrefix) != 0 ||
        !isBlank(p_text[s_replacePrefix.size()]))
        return false;
    p_text = StringUtilities::removeWhitespace(p_text.substr(s_replacePrefix.size()));
    return true;
}

// An action text (comment removed, trimmed, starting with ">"): the word runs from after ">"
// and any blanks to the first blank or ","; what follows that one delimiter is the rest.
void splitActionText(const std::string& p_text, std::string& p_word, std::string& p_rest,
                     bool& p_hasRest)
{
    std::size_t begin = 1;
    while (begin < p_text.size() && isBlank(p_text[begin]))
        ++begin;
    std::size_t end = begin;
    while (end < p_text.size() && !isBlank(p_text[end]) && p_text[end] != ',')
        ++end;
    p_word = p_text.substr(begin, end - begin);
    p_hasRest = end < p_text.size();
    p_rest = p_hasRest ? p_text.substr(end + 1) : std::string();
}

// Whether [p_begin, p_end) holds anything but blanks.
bool hasNonBlank(const std::string& p_text, std::size_t p_begin, std::size_t p_end)
{
    for (std::size_t i = p_begin; i < p_end; ++i)
        if (!isBlank(p_text[i]))
            return true;
    return false;
}

MiniVDNParser::ParsedLine classifyHeaderOrParameter(const std::string& p_text)
{
    MiniVDNParser::ParsedLine parsed;
    const std::size_t colon = p_text.find(':');
    const std::size_t equals = p_text.find('=');
    if (colon != std::string::npos && (equals == std::string::npos || colon < equals)) {
        std::string header = p_text;
        parsed.replace = stripReplacePrefix(header);
        if (splitHeader(header, parsed.first, parsed.second))
            parsed.type = MiniVDNParser::OBJECT_LINE;
        else
            parsed = MiniVDNParser::ParsedLine();
        return parsed;
    }
    if (equals != std::string::npos) {
        // Only a "#" can be escaped: a text without one reads as it is written.
        const bool escaped = p_text.find('#') != std::string::npos;
        const std::string unescaped = escaped ? VDNValueText::unescape(p_text) : std::string();
        const std::string& text = escaped ? unescaped : p_text;
        const std::size_t split = escaped ? text.find('=') : equals;
        if (hasNonBlank(text, 0, split)) {
            parsed.type = MiniVDNParser::PARAMETER_LINE;
            parsed.first = StringUtilities::trimmedPart(text, 0, split);
            parsed.second = StringUtilities::trimmedPart(text, split + 1, text.size());
        }
    }
    return parsed;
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

namespace
{
// The part of the line that stripComment keeps, as [p_begin, p_end).
void commentFreeRange(const std::string& p_line, std::size_t& p_begin, std::size_t& p_end)
{
    bool quoted = false;
    std::size_t end = p_line.size();
    for (std::size_t i = 0; i < p_line.size(); ++i) {
        if (p_line[i] == '"')
            quoted = !quoted;
        else if (p_line[i] == '#' && !quoted && !VDNValueText::isEscapedHash(p_line, i)) {
            end = i;
            break;
        }
    }
    std::size_t begin = 0;
    while (begin < end && isBlank(p_line[begin]))
        ++begin;
    while (end > begin && isBlank(p_line[end - 1]))
        --end;
    p_begin = begin;
    p_end = end;
}

// The kind classifyHeaderOrParameter gives for the text of [p_begin, p_end), without building
// the parts of a parameter line: the text is copied only when it may be a header. Unescaping
// removes only backslashes that stand before a "#", so it moves no "=" and leaves the name as
// empty or not as it was.
MiniVDNParser::LineType headerOrParameterKind(const std::string& p_line, std::size_t p_begin,
                                              std::size_t p_end)
{
    std::size_t colon = p_line.find(':', p_begin);
    std::size_t equals = p_line.find('=', p_begin);
    colon = colon < p_end ? colon : std::string::npos;
    equals = equals < p_end ? equals : std::string::npos;
    if (colon != std::string::npos && (equals == std::string::npos || colon < equals))
        return classifyHeaderOrParameter(p_line.substr(p_begin, p_end - p_begin)).type;
    if (equals != std::string::npos && hasNonBlank(p_line, p_begin, equals))
        return MiniVDNParser::PARAMETER_LINE;
    return MiniVDNParser::INVALID_LINE;
}
} // namespace

std::string MiniVDNParser::stripComment(const std::string& p_line)
{
    std::size_t begin = 0;
    std::size_t end = 0;
    commentFreeRange(p_line, begin, end);
    return p_line.substr(begin, end - begin);
}

std::string MiniVDNParser::parameterLine(const std::string& p_name, const std::string& p_value)
{
    // Escaped as one text: the reader counts quotes from the start of the line and unescapes the
    // whole "name = value" text.
    return VDNValueText::escape(p_name + " = " + p_value);
}

MiniVDNParser::ParsedLine MiniVDNParser::parseLine(const std::string& p_line)
{
    const std::string text = stripComment(p_line);
    ParsedLine parsed;
    if (text.empty())
        parsed.type = EMPTY_LINE;
    else if (text[0] == '>') {
        parsed.type = ACTION_LINE;
        bool hasArguments = false;
        splitActionText(text, parsed.first, parsed.second, hasArguments);
    } else if (text == "END")
        parsed.type = END_LINE;
    else
        parsed = classifyHeaderOrParameter(text);
    return parsed;
}

// The kind alone, as parseLine gives it: classifying every line of a text comes before the
// parse, and needs none of the parts.
int MiniVDNParser::determineLineType(const std::string& p_line)
{
    std::size_t begin = 0;
    std::size_t end = 0;
    commentFreeRange(p_line, begin, end);
    if (begin == end)
        return EMPTY_LINE;
    if (p_line[begin] == '>')
        return ACTION_LINE;
    if (p_line.compare(begin, end - begin, "END") == 0)
        return END_LINE;
    return headerOrParameterKind(p_line, begin, end);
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
    const std::string text = stripComment(p_line);
    std::vector<std::string> words;
    if (text.empty() || text[0] != '>')
        return words;
    std::string word;
    std::string rest;
    bool hasArguments = false;
    splitActionText(text, word, rest, hasArguments);
    words.push_back(word);
    if (hasArguments) {
        // stringToVector gives no item for an empty text; "> word," still has one (empty) word.
        std::vector<std::string> arguments = StringUtilities::stringToVector(rest, ',', true);
        if (arguments.empty())
            arguments.emplace_back();
        words.insert(words.end(), arguments.begin(), arguments.end());
    }
    return words;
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
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        parseOneLine(m_lines[i]);
    if (!m_openBlocks.empty())
        throw vdn::invalid(s_className, "parse", UserMsg("Not enough END statements in VDN."),
                           errtype::error);
}

void MiniVDNParser::parseOneLine(const std::string& p_line)
{
    ParsedLine parsed = parseLine(p_line);
    switch (parsed.type) {
    case EMPTY_LINE:
        break;
    case ACTION_LINE:
        newAction(p_line);
        break;
    case OBJECT_LINE:
        m_openBlocks.emplace_back(parsed.first, parsed.second);
        if (parsed.replace)
            newReplaceObject(parsed.first, parsed.second);
        else
            newObject(parsed.first, parsed.second);
        break;
    case PARAMETER_LINE:
        newParameter(parsed.first, parsed.second);
        break;
    case END_LINE:
        if (m_openBlocks.empty())
            throw vdn::invalid(s_className, "parse", UserMsg("Too many END statements in VDN."),
                               errtype::error);
        endObject();
        m_openBlocks.pop_back();
        break;
    case INVALID_LINE:
        throw vdn::invalid(s_className, "parse", invalidLineMessage(p_line), errtype::error);
    }
}

void MiniVDNParser::newObject(const std::string&, const std::string&) {}

void MiniVDNParser::newParameter(const std::string&, const std::string&) {}

void MiniVDNParser::endObject() {}

void MiniVDNParser::newAction(const std::string&) {}

void MiniVDNParser::newReplaceObject(const std::string& p_type, const std::string& p_name)
{
    newObject(p_type, p_name);
}

} // namespace qor
