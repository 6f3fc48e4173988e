/*
 * Builds an indented text description of nested objects, one finished line at a time, and joins
 * the lines on request. Pushing an object writes its header and deepens the indent; parameters and
 * actions land at the current depth, so they belong to the object opened last. Popping steps back
 * out and writes the closing line. The text can be read at any moment, but objects still open then
 * have no END line.
 */
#include "QORVDNParseUtilities/VDNBuilder.h"

#include "QORVDNParseUtilities/MiniVDNParser.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/StringUtilities.h"
#include "QORUtilities/VDNPath.h"

namespace qor
{

VDNBuilder::VDNBuilder() = default;

VDNBuilder::VDNBuilder(const std::string& p_objectPath)
{
    pushRoot(p_objectPath);
}

std::string VDNBuilder::indent() const
{
    // Two spaces per open object: at depth 2 a line starts with four.
    return std::string(2 * m_depth, ' ');
}

void VDNBuilder::pushRoot(const std::string& p_path)
{
    const VDNPath path(p_path);
    for (std::size_t i = 0; i < path.size(); ++i)
        pushObject(path.getType(i), path.getName(i));
}

void VDNBuilder::pushObject(const std::string& p_type, const std::string& p_name)
{
    m_lines.push_back(indent() + p_type + ":" + (p_name.empty() ? "" : " " + p_name));
    ++m_depth;
}

void VDNBuilder::addParam(const std::string& p_name, const std::string& p_value)
{
    m_lines.push_back(indent() + MiniVDNParser::parameterLine(p_name, p_value));
}

void VDNBuilder::addParam(const std::string& p_name, const std::vector<std::string>& p_values)
{
    addParam(p_name, StringUtilities::vectorToString(p_values, ", "));
}

void VDNBuilder::addAction(const std::string& p_name, const std::vector<std::string>& p_arguments)
{
    addAction(p_name, StringUtilities::vectorToString(p_arguments, ", "));
}

void VDNBuilder::addAction(const std::string& p_name, const std::string& p_arguments)
{
    m_lines.push_back(indent() + "> " + p_name + (p_arguments.empty() ? "" : " " + p_arguments));
}

void VDNBuilder::popObject()
{
    // Checked before the decrement, so a refused call leaves depth and lines unchanged.
    if (m_depth == 0)
        throw vdn::error("VDNBuilder", "popObject", SystemMsg("No object is open."),
                         errtype::error);
    // Lowered first so that END lines up with the header of its object.
    --m_depth;
    m_lines.push_back(indent() + "END");
}

void VDNBuilder::popAll()
{
    while (m_depth > 0)
        popObject();
}

std::string VDNBuilder::getVDN() const
{
    std::string text;
    for (const std::string& line : m_lines) {
        text += line;
        text += '\n';
    }
    return text;
}

} // namespace qor
