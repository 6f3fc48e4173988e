/*
 * Gathers lines into m_unit unchanged while building a joined copy in m_logicalLine, which is used
 * only to classify. Each finished logical line updates the block depth, and a unit is handed out
 * when content ends at depth 0. The caller feeds addLine in order and then calls finish once to
 * get what is still open.
 */
#include "CommandUnits.h"

#include "QORVDNParseUtilities/MiniVDNParser.h"

#include <sstream>

namespace vdnhost
{
namespace
{
bool endsInContinuation(std::string_view p_line)
{
    return !p_line.empty() && p_line.back() == '\\';
}

// The library tests the first line of a continuation as it is, and the lines it appends after
// their surrounding blanks are removed; the same test keeps a unit's end where the library sees it.
bool continues(std::string_view p_line, bool p_appended)
{
    if (!p_appended)
        return endsInContinuation(p_line);
    const auto last = p_line.find_last_not_of(" \t\r");
    return last != std::string_view::npos && p_line[last] == '\\';
}
} // namespace

std::optional<std::string> CommandUnits::addLine(std::string_view p_line)
{
    // Counts lines instead of testing m_unit for emptiness, so a leading blank line keeps its line
    // feed: "" then "x" gives "\nx".
    if (m_unitLines++ > 0)
        m_unit += '\n';
    m_unit += p_line;
    ++m_lineCount;
    if (!m_continued)
        m_logicalStart = m_lineCount;
    const bool continued = continues(p_line, m_continued);
    // Cuts at the last backslash, which continues() has just found, so blanks after it on an
    // appended line go too.
    m_logicalLine += continued ? p_line.substr(0, p_line.rfind('\\')) : p_line;
    m_continued = continued;
    if (continued)
        return std::nullopt;
    classifyLogicalLine();
    m_logicalLine.clear();
    if (!m_complete)
        return std::nullopt;
    return takeUnit();
}

void CommandUnits::classifyLogicalLine()
{
    using qor::MiniVDNParser;
    const int type = MiniVDNParser::determineLineType(m_logicalLine);
    m_complete = false;
    if (type == MiniVDNParser::EMPTY_LINE)
        return;
    if (!m_hasContent)
        m_contentFirst = m_logicalStart;
    m_contentLast = m_lineCount;
    m_hasContent = true;
    // A header, a nested header and two END lines take the depth 1, 2, 1, 0, and only the last
    // completes the unit. An END at depth 0 falls to the last branch and completes at once.
    if (type == MiniVDNParser::OBJECT_LINE)
        ++m_depth;
    else if (type == MiniVDNParser::END_LINE && m_depth > 0)
        m_complete = --m_depth == 0;
    else
        m_complete = m_depth == 0;
}

std::optional<std::string> CommandUnits::finish()
{
    // Text is left here only when the input stopped after a continued line, which has not been
    // classified yet.
    if (!m_logicalLine.empty()) {
        classifyLogicalLine();
        m_logicalLine.clear();
    }
    m_continued = false;
    m_depth = 0;
    if (!m_hasContent) {
        m_unit.clear();
        m_unitLines = 0;
        return std::nullopt;
    }
    return takeUnit();
}

bool CommandUnits::inUnit() const
{
    return m_continued || m_depth > 0;
}

std::optional<std::string> CommandUnits::takeUnit()
{
    std::string unit = std::move(m_unit);
    m_unit.clear(); // a moved-from string is valid but unspecified
    m_unitLines = 0;
    m_hasContent = false;
    m_complete = false;
    // Copied so that the reported range survives while the next unit overwrites the content
    // fields.
    m_unitFirst = m_contentFirst;
    m_unitLast = m_contentLast;
    return unit;
}

std::vector<std::string> CommandUnits::split(const std::string& p_text)
{
    CommandUnits units;
    std::vector<std::string> result;
    std::istringstream in(p_text);
    std::string line;
    while (std::getline(in, line))
        if (auto unit = units.addLine(line))
            result.push_back(*unit);
    if (auto unit = units.finish())
        result.push_back(*unit);
    return result;
}

} // namespace vdnhost
