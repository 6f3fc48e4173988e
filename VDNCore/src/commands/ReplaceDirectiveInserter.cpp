/*
 * Rebuilds VDN text from the parser's callbacks and marks the objects to be replaced. The path and
 * the indent form a shared position that newObject extends and endObject shortens, so the two
 * calls must pair up.
 */
#include "ReplaceDirectiveInserter.h"

namespace qor
{

// Just the pointer is kept, so the set must outlive the parsing.
ReplaceDirectiveInserter::ReplaceDirectiveInserter(const std::set<VDNPath>* p_replacedPaths,
                                                   const std::vector<std::string>& p_lines)
    : MiniVDNParser(p_lines), m_replacedPaths(p_replacedPaths)
{
}

void ReplaceDirectiveInserter::newObject(const std::string& p_type, const std::string& p_name)
{
    std::string header = p_type + ":";
    if (!p_name.empty() && p_name != p_type) {
        header += p_name;
        m_path.append(p_type, p_name);
    } else {
        m_path.append(p_type);
    }
    // The path must already include this object. A match one level down is written as "  &replace
    // PLANE:Cut".
    const bool replaced = m_replacedPaths->count(m_path) != 0;
    m_output.push_back(m_indent + (replaced ? "&replace " : "") + header);
    m_indent += "  ";
}

void ReplaceDirectiveInserter::newParameter(const std::string& p_name, const std::string& p_value)
{
    m_output.push_back(m_indent + parameterLine(p_name, p_value));
}

void ReplaceDirectiveInserter::endObject()
{
    // Shortened first so that END lines up with its header.
    m_indent.resize(m_indent.size() >= 2 ? m_indent.size() - 2 : 0);
    m_output.push_back(m_indent + "END");
    m_path = m_path.getParentObject();
}

void ReplaceDirectiveInserter::newAction(const std::string& p_line)
{
    m_output.push_back(p_line);
}

} // namespace qor
