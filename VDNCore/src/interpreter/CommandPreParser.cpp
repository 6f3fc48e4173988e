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
    throw data::error("VDNInterface", "preParseVDN", UserMsg(p_text, nullptr), 4);
}
} // namespace

CommandPreParser::CommandPreParser(vdnUpdateMode p_modeInForce)
    : m_mode(p_modeInForce), m_balanceMode(p_modeInForce == VDN_UPDATE_MODE_ENCLOSING), m_depth(0)
{
}

std::vector<std::string> CommandPreParser::run(const std::string& p_vdn)
{
    const std::vector<std::string> raw = StringUtilities::stringToVector(p_vdn, '\n');
    for (std::size_t next = 0; next < raw.size();)
    {
        std::string line = takeLogicalLine(raw, next);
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

// Joins a line ending in a backslash with the lines that follow it. Only the first line is tested
// before its whitespace is simplified, so a blank after its backslash ends the continuation.
std::string CommandPreParser::takeLogicalLine(const std::vector<std::string>& p_raw,
                                              std::size_t& p_next) const
{
    if (!endsWithBackslash(p_raw[p_next]))
        return StringUtilities::simplifyWhitespace(p_raw[p_next++]);
    std::string line = p_raw[p_next++];
    line.pop_back();
    while (p_next < p_raw.size())
    {
        line += StringUtilities::simplifyWhitespace(p_raw[p_next++]);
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
    if (isUpdateLine(p_line))
    {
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
