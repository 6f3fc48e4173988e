#include "CommandPreParser.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/StringUtilities.h"
#include "QORVDNParseUtilities/MiniVDNParser.h"
#include "QORVDNParseUtilities/PlainLineReader.h"

#include <functional>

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

// The raw lines are the pieces of the text between line feeds (none for an empty text).
void CommandPreParser::start(const std::string& p_vdn)
{
    m_vdn = &p_vdn;
    m_next = 0;
    m_balanceChecked = !m_balanceMode;
    m_sizeHint = sizeHint(p_vdn);
}

const ReadLine* CommandPreParser::next()
{
    if (m_handed == m_queued && !readNextLine())
        return nullptr;
    return &m_queue[m_handed++];
}

std::size_t CommandPreParser::nextRun(const ReadLine*& p_first)
{
    if (m_handed == m_queued) {
        const std::size_t count = readPlainRun();
        if (count > 0) {
            p_first = m_run;
            return count;
        }
    }
    p_first = next();
    return p_first == nullptr ? 0 : 1;
}

// Plain lines are read as next() reads them, and none of them runs a command: no update goes
// around them, and after the END of a top-level block the run ends with the update queued for
// next() to hand over. Only the first such END is left to next(), which checks the balance and
// stops reading the caller's text before any line after it is handed over. A line of any other
// kind is left to next() too (read again there: the plain reading leaves the position as it was).
std::size_t CommandPreParser::readPlainRun()
{
    const std::string& vdn = *m_vdn;
    m_queued = 0;
    m_handed = 0;
    std::size_t count = 0;
    while (count < s_runLines && m_next < vdn.size() && m_queued == 0) {
        ReadLine& line = m_run[count];
        const std::size_t end = plainline::read<true>(vdn.c_str(), vdn.size(), m_next, line);
        if (end == std::string_view::npos)
            break;
        if (m_balanceMode) {
            const int kind = line.parsed.type;
            if (kind == LINE_KIND_END && m_depth == 1 && !m_detached)
                break;
            trackBlockBalance(kind);
        }
        m_next = end + 1;
        ++count;
    }
    if (count > 0) {
        m_readAny = true;
        m_lastIsUpdate = m_queued > 0;
    }
    return count;
}

// Reads the next line into the queue, classified in its place there, with the updates that go
// around or after it; once the text is read, the closing line. False when nothing is left.
bool CommandPreParser::readNextLine()
{
    m_queued = 0;
    m_handed = 0;
    const std::string* vdn = m_vdn;
    while (!vdn->empty() && m_next <= vdn->size()) {
        ReadLine& line = m_queue[0];
        if (!takeLogicalLine(*vdn, m_next, line))
            continue;
        m_readAny = true;
        const int kind = line.parsed.type;
        const bool action = isActionLine(line.text);
        if (action)
            emitActionLine(line);
        else
            m_queued = 1;
        if (m_balanceMode)
            trackBlockBalance(kind);
        if ((action || m_queued > 1) && !m_detached) {
            checkBalance();
            detachFromCaller();
        }
        // An action is queued with an update after it or is one ("> updatemode" too); another
        // line is queued alone or with the update after a top-level block.
        m_lastIsUpdate = action || m_queued > 1;
        return true;
    }
    if (m_closed || !m_readAny)
        return false;
    checkBalance();
    m_closed = true;
    queueClosingLine();
    return m_queued > 0;
}

// Before the first line that runs a command is handed over: the command may change or free the
// caller's string, so the lines not read yet are read from a copy of their own, and the queued
// lines that are views into it (the action itself) are kept. The lines handed over before are
// not read again (the parser copies what it keeps of a line).
void CommandPreParser::detachFromCaller()
{
    m_detached = true;
    const std::less<const char*> before;
    const char* const begin = m_vdn->data();
    const char* const end = begin + m_vdn->size();
    for (std::size_t i = m_handed; i < m_queued; ++i) {
        ReadLine& line = m_queue[i];
        if (!before(line.text.data(), begin) && before(line.text.data(), end))
            classify(keep(std::string(line.text)), line);
    }
    if (m_next < m_vdn->size())
        m_rest.assign(*m_vdn, m_next, std::string::npos);
    m_vdn = &m_rest;
    m_next = 0;
}

const std::vector<ReadLine>& CommandPreParser::read(const std::string& p_vdn)
{
    start(p_vdn);
    m_out.reserve(m_sizeHint);
    while (const ReadLine* line = next())
        m_out.push_back(*line);
    return m_out;
}

std::vector<std::string> CommandPreParser::run(const std::string& p_vdn)
{
    std::vector<std::string> lines;
    for (const ReadLine& line : read(p_vdn))
        lines.emplace_back(line.text);
    return lines;
}

// About one line per sixteen characters, as room to make ahead.
std::size_t CommandPreParser::sizeHint(const std::string& p_vdn)
{
    return p_vdn.size() / 16 + 2;
}

// A raw line that ends in a backslash continues on the next.
bool CommandPreParser::hasContinuation(std::string_view p_text)
{
    for (std::size_t at = p_text.find('\\'); at != std::string_view::npos;
         at = p_text.find('\\', at + 1))
        if (at + 1 == p_text.size() || p_text[at + 1] == '\n')
            return true;
    return false;
}

// Checked once, when the first line that runs a command has been read (or the last line): until
// then nothing the parse did can be seen, the lines read so far give the depth so far, and only
// the rest of the text is read ahead for the kinds of its headers and "END" lines, which is all
// the balance depends on. The result is the one of a check of the whole text before the parse.
void CommandPreParser::checkBalance()
{
    if (m_balanceChecked)
        return;
    m_balanceChecked = true;
    checkBlockBalance(m_depth + depthOfRest());
}

// Without continued lines every raw line is a line of its own, and only the lines that hold a
// ":" or "END" can open or close a block (MiniVDNParser::blockDepth). A rest with continued lines
// is read line by line, each continued line joined and read as next() would read it; what that
// keeps of it is dropped again, as next() reads it anew.
int CommandPreParser::depthOfRest()
{
    const std::string& vdn = *m_vdn;
    if (m_next >= vdn.size())
        return 0;
    const std::string_view rest = std::string_view(vdn).substr(m_next);
    if (!hasContinuation(rest))
        return MiniVDNParser::blockDepth(rest);
    const std::size_t owned = m_owned.size();
    int depth = 0;
    for (std::size_t next = m_next; next <= vdn.size();) {
        const int kind = logicalLineBlockKind(next);
        if (kind == LINE_KIND_OBJECT_HEADER)
            ++depth;
        else if (kind == LINE_KIND_END)
            --depth;
    }
    m_owned.resize(owned);
    return depth;
}

// The block kind (MiniVDNParser::blockKind) of the logical line at p_next, which is moved past it.
int CommandPreParser::logicalLineBlockKind(std::size_t& p_next)
{
    const std::string& vdn = *m_vdn;
    const std::size_t end = rawLineEnd(vdn, p_next);
    if (end == p_next || vdn[end - 1] != '\\') {
        const std::string_view raw(vdn.data() + p_next, end - p_next);
        p_next = end + 1;
        return MiniVDNParser::blockKind(raw);
    }
    ReadLine line;
    return takeLogicalLine(vdn, p_next, line) ? line.parsed.type : MiniVDNParser::EMPTY_LINE;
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
std::size_t CommandPreParser::rawLineEnd(std::string_view p_vdn, std::size_t p_begin)
{
    const std::size_t feed = p_vdn.find('\n', p_begin);
    return feed == std::string_view::npos ? p_vdn.size() : feed;
}

// Joins a line ending in a backslash with the lines that follow it. Only the first line is tested
// before its whitespace is simplified, so a blank after its backslash ends the continuation.
// p_next is where the next raw line begins (past the end of the text after the last one). False
// for an empty line, p_out left as it was. A line of the usual shapes is read as its line feed is
// looked for (MiniVDNParser::readPlainLine); the others once their end is found.
bool CommandPreParser::takeLogicalLine(const std::string& p_vdn, std::size_t& p_next,
                                       ReadLine& p_out)
{
    const std::size_t begin = p_next;
    const std::size_t plainEnd = plainline::read<true>(p_vdn.c_str(), p_vdn.size(), begin, p_out);
    if (plainEnd != std::string_view::npos) {
        p_next = plainEnd + 1;
        return true;
    }
    return takeUnusualLine(p_vdn, p_next, p_out);
}

// Out of line, so that the usual line is read in a smaller frame. Classified in place: the kinds
// without parts leave them as they are.
bool CommandPreParser::takeUnusualLine(const std::string& p_vdn, std::size_t& p_next,
                                       ReadLine& p_out)
{
    const std::size_t begin = p_next;
    p_out = ReadLine();
    const std::size_t end = rawLineEnd(p_vdn, p_next);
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
// what one scan of it found, when trimming is all it takes.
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
        queue(p_line);
        return;
    }
    queue(updateLine());
    queue(p_line);
    queue(updateLine());
}

void CommandPreParser::queue(const ReadLine& p_line)
{
    m_queue[m_queued++] = p_line;
}

void CommandPreParser::trackBlockBalance(int p_kind)
{
    if (p_kind == LINE_KIND_OBJECT_HEADER)
        ++m_depth;
    else if (p_kind == LINE_KIND_END && --m_depth == 0)
        queue(updateLine());
}

void CommandPreParser::queueClosingLine()
{
    if (m_mode == VDN_UPDATE_MODE_NOACTION)
        queue(updateNoactionLine());
    else if (!m_lastIsUpdate)
        queue(updateLine());
}

void CommandPreParser::checkBlockBalance(int p_depth) const
{
    if (p_depth > 0)
        throwBalanceError("Not enough END statements in VDN.");
    if (p_depth < 0)
        throwBalanceError("Too many END statements in VDN.");
}

} // namespace qor
