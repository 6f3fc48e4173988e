#include "CommandPreParser.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/StringUtilities.h"
#include "QORVDNParseUtilities/MiniVDNParser.h"

namespace qor
{

namespace
{
const char* const UPDATE_LINE = "> update";
const char* const UPDATE_NOACTION_LINE = "> update noaction";
const int LINE_KIND_OBJECT_HEADER = 3;
const int LINE_KIND_END = 5;

bool endsWithBackslash(const std::string& p_line)
{
    return !p_line.empty() && p_line.back() == '\\';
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

// The raw lines are the pieces of the text between line feeds (none for an empty text); they
// are read in place, so each logical line is copied out of the text once.
std::vector<std::string> CommandPreParser::run(const std::string& p_vdn)
{
    for (std::size_t next = 0; !p_vdn.empty() && next <= p_vdn.size();) {
        std::string line = takeLogicalLine(p_vdn, next);
        // Classified before the line is handed on, so that it can be moved into the output.
        const int kind = m_balanceMode ? MiniVDNParser::determineLineType(line) : 0;
        if (!line.empty())
            emitLine(std::move(line));
        if (m_balanceMode)
            trackBlockBalance(kind);
    }
    if (m_out.empty())
        return m_out;
    appendClosingLine();
    checkBlockBalance();
    return m_out;
}

// The comment runs from the first "#", so what is left of the line begins with ">" exactly when
// the line itself does: the test needs no copy of the line.
bool CommandPreParser::isActionLine(const std::string& p_line)
{
    return !p_line.empty() && p_line[0] == '>';
}

bool CommandPreParser::isUpdateLine(const std::string& p_line)
{
    return StringUtilities::startsWith(p_line, UPDATE_LINE);
}

// The end of the raw line that starts at p_begin: its line feed, or the end of the text.
std::size_t CommandPreParser::rawLineEnd(const std::string& p_vdn, std::size_t p_begin)
{
    const std::size_t feed = p_vdn.find('\n', p_begin);
    return feed == std::string::npos ? p_vdn.size() : feed;
}

// Joins a line ending in a backslash with the lines that follow it. Only the first line is tested
// before its whitespace is simplified, so a blank after its backslash ends the continuation.
// p_next is where the next raw line begins (past the end of the text after the last one).
std::string CommandPreParser::takeLogicalLine(const std::string& p_vdn, std::size_t& p_next) const
{
    std::size_t end = rawLineEnd(p_vdn, p_next);
    const std::size_t begin = p_next;
    p_next = end + 1;
    if (end == begin || p_vdn[end - 1] != '\\')
        return StringUtilities::simplifyWhitespace(p_vdn, begin, end);
    std::string line = p_vdn.substr(begin, end - 1 - begin);
    while (p_next <= p_vdn.size()) {
        end = rawLineEnd(p_vdn, p_next);
        line += StringUtilities::simplifyWhitespace(p_vdn, p_next, end);
        p_next = end + 1;
        if (!endsWithBackslash(line))
            break;
        line.pop_back();
    }
    return StringUtilities::simplifyWhitespace(line);
}

void CommandPreParser::emitLine(std::string&& p_line)
{
    if (isActionLine(p_line))
        emitActionLine(std::move(p_line));
    else
        m_out.push_back(std::move(p_line));
}

// Object changes read before an action must be applied before it runs, and those after it
// afterwards: hence an update on either side, unless the action is an update itself.
void CommandPreParser::emitActionLine(std::string p_line)
{
    if (p_line.size() > 1 && p_line[1] != ' ')
        p_line.insert(1, " ");
    if (isUpdateLine(p_line)) {
        m_out.push_back(std::move(p_line));
        return;
    }
    m_out.push_back(UPDATE_LINE);
    m_out.push_back(std::move(p_line));
    m_out.push_back(UPDATE_LINE);
}

void CommandPreParser::trackBlockBalance(int p_kind)
{
    if (p_kind == LINE_KIND_OBJECT_HEADER)
        ++m_depth;
    else if (p_kind == LINE_KIND_END && --m_depth == 0)
        m_out.push_back(UPDATE_LINE);
}

void CommandPreParser::appendClosingLine()
{
    if (m_mode == VDN_UPDATE_MODE_NOACTION)
        m_out.push_back(UPDATE_NOACTION_LINE);
    else if (!isUpdateLine(m_out.back()))
        m_out.push_back(UPDATE_LINE);
}

void CommandPreParser::checkBlockBalance() const
{
    if (m_depth > 0)
        throwBalanceError("Not enough END statements in VDN.");
    if (m_depth < 0)
        throwBalanceError("Too many END statements in VDN.");
}

} // namespace qor
