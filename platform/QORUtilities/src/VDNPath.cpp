/*
 * Converts object paths between text such as "/A:b/C" and a list of type and name components, and
 * writes a path as nested VDN header and END lines. The constructors parse leniently, dropping
 * blank pieces and trimming the rest, whereas splitFullPath refuses text that is not already in
 * the form getFullPath writes and hands out views instead of building a path. Ordering and
 * ancestry compare components rather than text.
 */
#include "QORUtilities/VDNPath.h"

#include "QORUtilities/StringUtilities.h"

#include <ostream>

namespace qor
{

namespace
{
// getLastType and getLastName return references, so the empty path needs a string that outlives
// the call.
const std::string s_empty;

bool isBlank(char p_char)
{
    return StringUtilities::isWhitespace(p_char);
}

// Each piece between "/" that is not blank, split at its first ":" into the trimmed type and
// name; the pieces are read in place rather than copied out first.
std::vector<VDNPath::Component> parseComponents(const std::string& p_path)
{
    std::vector<VDNPath::Component> components;
    std::size_t start = 0;
    while (start <= p_path.size()) {
        std::size_t end = p_path.find('/', start);
        if (end == std::string::npos)
            end = p_path.size();
        std::size_t first = start;
        while (first < end && isBlank(p_path[first]))
            ++first;
        if (first < end) {
            const std::size_t found = p_path.find(':', first);
            // The search may run past this piece: in "/A/B:c" the piece "A" ends at 2 but the
            // colon found is at 4, so it belongs to a later piece and "A" gets an empty name.
            const std::size_t colon = found < end ? found : end;
            components.push_back(VDNPath::Component{
                StringUtilities::trimmedPart(p_path, first, colon),
                colon < end ? StringUtilities::trimmedPart(p_path, colon + 1, end)
                            : std::string()});
        }
        start = end + 1;
    }
    return components;
}

// One header line of VDN text: "TYPE: name", or "TYPE:" for a singleton.
std::string componentHeader(const VDNPath::Component& p_component)
{
    // The same form as an object's own header line in its state text, so that an ancestor's
    // header reads exactly like the object's when the text is shown or compared.
    return VDNPath::headerLine(p_component.type + ":" +
                               (p_component.isSingleton() ? std::string() : p_component.name));
}
} // namespace

VDNPath::VDNPath(const std::string& p_path) : m_components(parseComponents(p_path)) {}

VDNPath::VDNPath(const char* p_path) : VDNPath(std::string(p_path ? p_path : "")) {}

const VDNPath::Component& VDNPath::getComponent(std::size_t p_index) const
{
    // at() throws std::out_of_range for an index past the last component; getType, getName and
    // isSingleton with an index pass this on.
    return m_components.at(p_index);
}

const std::string& VDNPath::getType(std::size_t p_index) const
{
    return getComponent(p_index).type;
}

const std::string& VDNPath::getName(std::size_t p_index) const
{
    return getComponent(p_index).name;
}

bool VDNPath::isSingleton(std::size_t p_index) const
{
    return getComponent(p_index).isSingleton();
}

const std::string& VDNPath::getLastType() const
{
    return m_components.empty() ? s_empty : m_components.back().type;
}

const std::string& VDNPath::getLastName() const
{
    return m_components.empty() ? s_empty : m_components.back().name;
}

bool VDNPath::isSingleton() const
{
    return !m_components.empty() && m_components.back().isSingleton();
}

VDNPath VDNPath::getParentObject() const
{
    VDNPath parent(*this);
    if (!parent.m_components.empty())
        parent.m_components.pop_back();
    return parent;
}

VDNPath VDNPath::getChildPath(const std::string& p_type, const std::string& p_name) const
{
    VDNPath child(*this);
    child.append(p_type, p_name);
    return child;
}

void VDNPath::append(const std::string& p_type, const std::string& p_name)
{
    // Stored as given, neither trimmed nor split, so a "/" inside a name can read back from
    // getFullPath's text as a further component.
    m_components.push_back(Component{p_type, p_name});
}

bool VDNPath::isAncestorOf(const VDNPath& p_other) const
{
    // Equal length already rules out ancestry, so a path is not its own ancestor; the empty path
    // is one of every non-empty path.
    if (m_components.size() >= p_other.m_components.size())
        return false;
    for (std::size_t i = 0; i < m_components.size(); ++i)
        if (!(m_components[i] == p_other.m_components[i]))
            return false;
    return true;
}

std::string VDNPath::componentText(const Component& p_component)
{
    return p_component.isSingleton() ? p_component.type : p_component.type + ":" + p_component.name;
}

std::string VDNPath::getFullPath() const
{
    std::string path;
    for (const Component& component : m_components)
        path += "/" + componentText(component);
    return path;
}

// ":b" and "A:b" pass, while "A:", "A: b" and "A :b" fail because parsing would trim them or drop
// the colon.
bool VDNPath::isComponentText(std::string_view p_component)
{
    if (p_component.empty() || isBlank(p_component.front()) || isBlank(p_component.back()))
        return false;
    const std::size_t colon = p_component.find(':');
    if (colon == std::string_view::npos)
        return true;
    if (colon + 1 == p_component.size() || isBlank(p_component[colon + 1]))
        return false;
    return colon == 0 || !isBlank(p_component[colon - 1]);
}

// The views point into p_text, which must outlive them, and are left untouched when the result is
// false. "/A:b/C:d" gives "/A:b", "C" and "d"; a single component gives an empty parent.
bool VDNPath::splitFullPath(const std::string& p_text, std::string_view& p_parent,
                            std::string_view& p_type, std::string_view& p_name)
{
    if (p_text.empty() || p_text.front() != '/')
        return false;
    const std::string_view text(p_text);
    std::size_t start = 1;
    for (;;) {
        const std::size_t slash = text.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? text.size() : slash;
        if (!isComponentText(text.substr(start, end - start)))
            return false;
        if (end == text.size())
            break;
        start = end + 1;
    }
    const std::string_view last = text.substr(start);
    const std::size_t colon = last.find(':');
    p_parent = text.substr(0, start - 1);
    p_type = last.substr(0, colon);
    p_name = colon == std::string_view::npos ? std::string_view() : last.substr(colon + 1);
    return true;
}

void VDNPath::makeVDNPathAndEnd(std::string& p_opening, std::string& p_closing, int p_indent) const
{
    p_opening.clear();
    p_closing.clear();
    const std::size_t step = p_indent > 0 ? static_cast<std::size_t>(p_indent) : 0;
    for (std::size_t depth = 0; depth < m_components.size(); ++depth) {
        const std::string indentation(depth * step, ' ');
        p_opening += indentation + componentHeader(m_components[depth]) + "\n";
        // Inserting at the front puts the deepest END first: "/A:b/C:d" with indent 2 opens with
        // "A:b", "  C:d" and closes with "  END", "END".
        p_closing.insert(0, indentation + "END\n");
    }
}

std::string VDNPath::headerLine(const std::string& p_typeAndName)
{
    // A backslash at the end of a line would join it to the next, so a comment sign is put after
    // it; the blank keeps the two from reading as an escaped "#".
    if (!p_typeAndName.empty() && p_typeAndName.back() == '\\')
        return p_typeAndName + " #";
    return p_typeAndName;
}

// Compares type, then name, at each level, so "/A/B" sorts before "/A B" although plain text order
// would reverse them. When one path begins with the other, the shorter comes first, which puts
// ancestors before their descendants.
bool VDNPath::operator<(const VDNPath& p_other) const
{
    const std::size_t common = std::min(m_components.size(), p_other.m_components.size());
    for (std::size_t i = 0; i < common; ++i) {
        const Component& mine = m_components[i];
        const Component& theirs = p_other.m_components[i];
        if (mine.type != theirs.type)
            return mine.type < theirs.type;
        if (mine.name != theirs.name)
            return mine.name < theirs.name;
    }
    return m_components.size() < p_other.m_components.size();
}

std::ostream& operator<<(std::ostream& p_stream, const VDNPath& p_path)
{
    return p_stream << p_path.getFullPath();
}

} // namespace qor
