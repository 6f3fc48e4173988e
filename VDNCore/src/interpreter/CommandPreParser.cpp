#include "CommandPreParser.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/StringUtilities.h"
#include "QORVDNParseUtilities/MiniVDNParser.h"

namespace qor
{

namespace
{
// Views of the lines the pre-parser adds point here.
constexpr std::string_view UPDATE_LINE = "> update";
constexpr std::string_view UPDATE_NOACTION_LINE = "> update noaction";
const int LINE_KIND_OBJECT_HEADER = 3;
const int LINE_KIND_END = 5;

bool endsWithBackslash(std::string_view p_line)
{
    return !p_line.empty() && p_line.back() == '\\';
}

using ReadLine = MiniVDNParser::ReadLine;

// The lines the pre-parser adds, classified once.
ReadLine classifiedConstant(std::string_view p_line)
{
    std::string unused;
    return MiniVDNParser::readLine(p_line, unused);
}

const ReadLine& updateLine()
{
    static const ReadLine s_line = classifiedConstant(UPDATE_LINE);
    return s_line;
}

const ReadLine& updateNoactionLine()
{
    static const ReadLine s_line = classifiedConstant(UPDATE_NOACTION_LINE);
    return s_line;
}

[[noreturn]] void throwBalanceError(const char* p_text)
{
    throw data::error("VDNInterface", "preParseVDN", UserMsg(p_text, nullptr), errtype::error);
}
} // namespace

CommandPreParser::CommandPreParser(vdnUpdateMode p_modeInForce)
    : m_mode(p_modeInForce), m_balanceMode(p_modeInForce == VDN_UPDATE_MODE_ENCLOSING), m_depth(0)
{
}

// The raw lines are the pieces of the text between line feeds (none for an empty text). Each
// line is classified in its place in the output; an action line is moved between its updates.
const std::vector<ReadLine>& CommandPreParser::read(const std::string& p_vdn)
{
    for (std::size_t next = 0; !p_vdn.empty() && next <= p_vdn.size();) {
        ReadLine& line = m_out.emplace_back();
        if (!takeLogicalLine(p_vdn, next, line)) {
            m_out.pop_back();
            continue;
        }
        const int kind = line.parsed.type;
        if (isActionLine(line.text))
            placeActionLine();
        if (m_balanceMode)
            trackBlockBalance(kind);
    }
    if (m_out.empty())
        return m_out;
    appendClosingLine();
    checkBlockBalance();
    return m_out;
}

std::vector<std::string> CommandPreParser::run(const std::string& p_vdn)
{
    std::vector<std::string> lines;
    for (const ReadLine& line : read(p_vdn))
        lines.emplace_back(line.text);
    return lines;
}

void CommandPreParser::classify(std::string_view p_line, ReadLine& p_out)
{
    p_out = MiniVDNParser::readLine(p_line, m_scratch);
    adopt(p_out);
}

// The parts of a line with a "#" are unescaped into the scratch string: they are kept with the
// rewritten lines, as the next line reuses the scratch string.
void CommandPreParser::adopt(ReadLine& p_classified)
{
    MiniVDNParser::LineView& parsed = p_classified.parsed;
    if (parsed.inScratch) {
        const std::string_view kept = keep(std::string(m_scratch));
        parsed.first = kept.substr(static_cast<std::size_t>(parsed.first.data() - m_scratch.data()),
                                   parsed.first.size());
        parsed.second =
            kept.substr(static_cast<std::size_t>(parsed.second.data() - m_scratch.data()),
                        parsed.second.size());
        parsed.inScratch = false;
    }
}

// The comment runs from the first "#", so what is left of the line begins with ">" exactly when
// the line itself does: the test needs no copy of the line.
bool CommandPreParser::isActionLine(std::string_view p_line)
{
    return !p_line.empty() && p_line[0] == '>';
}

bool CommandPreParser::isUpdateLine(std::string_view p_line)
{
    return p_line.compare(0, UPDATE_LINE.size(), UPDATE_LINE) == 0;
}

// The end of the raw line that starts at p_begin (at most the size): its line feed, or the end of
// the text. Searched as a view, which calls memchr in place: std::string::find is a call of its
// own around it.
std::size_t CommandPreParser::rawLineEnd(const std::string& p_vdn, std::size_t p_begin)
{
    const std::size_t feed = std::string_view(p_vdn).find('\n', p_begin);
    return feed == std::string_view::npos ? p_vdn.size() : feed;
}

// Joins a line ending in a backslash with the lines that follow it. Only the first line is tested
// before its whitespace is simplified, so a blank after its backslash ends the continuation.
// p_next is where the next raw line begins (past the end of the text after the last one). False
// for an empty line, p_out left as it was.
bool CommandPreParser::takeLogicalLine(const std::string& p_vdn, std::size_t& p_next,
                                       ReadLine& p_out)
{
    const std::size_t end = rawLineEnd(p_vdn, p_next);
    const std::size_t begin = p_next;
    p_next = end + 1;
    if (end == begin || p_vdn[end - 1] != '\\')
        return readRawLine(p_vdn, begin, end, p_out);
    return joinContinuation(p_vdn, begin, end, p_next, p_out);
}

// The logical line whose first raw line [p_begin, p_end) ends in a backslash; out of line, as it
// builds a string the usual line does not need.
bool CommandPreParser::joinContinuation(const std::string& p_vdn, std::size_t p_begin,
                                        std::size_t p_end, std::size_t& p_next, ReadLine& p_out)
{
    std::string line = p_vdn.substr(p_begin, p_end - 1 - p_begin);
    while (p_next <= p_vdn.size()) {
        const std::size_t end = rawLineEnd(p_vdn, p_next);
        line += StringUtilities::simplifyWhitespace(p_vdn, p_next, end);
        p_next = end + 1;
        if (!endsWithBackslash(line))
            break;
        line.pop_back();
    }
    const std::string_view joined = keep(StringUtilities::simplifyWhitespace(line));
    if (joined.empty())
        return false;
    classify(joined, p_out);
    return true;
}

// The line of [p_begin, p_end) with its white space simplified, classified: read in place, from
// what one scan of it found, when trimming is all it takes, which is what a written line usually
// needs.
bool CommandPreParser::readRawLine(const std::string& p_vdn, std::size_t p_begin, std::size_t p_end,
                                   ReadLine& p_out)
{
    const std::string_view raw(p_vdn.data() + p_begin, p_end - p_begin);
    const MiniVDNParser::LineScan scan = MiniVDNParser::scanLine(raw);
    if (scan.begin == scan.end)
        return false;
    if (!scan.simplified) {
        readRewrittenLine(p_vdn, p_begin, p_end, p_out);
        return true;
    }
    MiniVDNParser::readScannedLine(raw, scan, m_scratch, p_out);
    adopt(p_out);
    return true;
}

// Out of line: the rewriting's string would otherwise cost the usual line a larger frame.
void CommandPreParser::readRewrittenLine(const std::string& p_vdn, std::size_t p_begin,
                                         std::size_t p_end, ReadLine& p_out)
{
    classify(keep(StringUtilities::simplifyWhitespace(p_vdn, p_begin, p_end)), p_out);
}

std::string_view CommandPreParser::keep(std::string&& p_line)
{
    m_owned.push_back(std::move(p_line));
    return m_owned.back();
}

// The action line read last, at the end of the output, moved between its updates.
void CommandPreParser::placeActionLine()
{
    const ReadLine line = m_out.back();
    m_out.pop_back();
    emitActionLine(line);
}

// Object changes read before an action must be applied before it runs, and those after it
// afterwards: hence an update on either side, unless the action is an update itself.
void CommandPreParser::emitActionLine(ReadLine p_line)
{
    const std::string_view text = p_line.text;
    if (text.size() > 1 && text[1] != ' ') {
        std::string spaced(text);
        spaced.insert(1, " ");
        classify(keep(std::move(spaced)), p_line);
    }
    if (isUpdateLine(p_line.text)) {
        m_out.push_back(p_line);
        return;
    }
    m_out.push_back(updateLine());
    m_out.push_back(p_line);
    m_out.push_back(updateLine());
}

void CommandPreParser::trackBlockBalance(int p_kind)
{
    if (p_kind == LINE_KIND_OBJECT_HEADER)
        ++m_depth;
    else if (p_kind == LINE_KIND_END && --m_depth == 0)
        m_out.push_back(updateLine());
}

void CommandPreParser::appendClosingLine()
{
    if (m_mode == VDN_UPDATE_MODE_NOACTION)
        m_out.push_back(updateNoactionLine());
    else if (!isUpdateLine(m_out.back().text))
        m_out.push_back(updateLine());
}

void CommandPreParser::checkBlockBalance() const
{
    if (m_depth > 0)
        throwBalanceError("Not enough END statements in VDN.");
    if (m_depth < 0)
        throwBalanceError("Too many END statements in VDN.");
}

} // namespace qor
