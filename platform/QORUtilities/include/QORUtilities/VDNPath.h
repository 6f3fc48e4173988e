#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace qor
{

// An object path as a value: a list of components, each a type and a name, or a type alone for
// a singleton (its name is then empty here, although the object's name equals its type).
//
// Text form: components separated by "/", each "TYPE:name" or "TYPE" alone; the root is the
// empty path. Parsing accepts the text with or without the leading "/", ignores empty
// components ("//", a trailing "/"), splits each component at its first ":", removes the white
// space around type and name, and reads "TYPE:" (an empty name) as a singleton. The full path
// text always starts with "/" unless the path is the root ("").
//
// A parameter path is a VDNPath whose last component is the parameter name, read as a type
// without a name: getParentObject() is the object, getLastType() the parameter name.
class VDNPath
{
public:
    struct Component
    {
        std::string type;
        std::string name; // empty for a singleton
        bool isSingleton() const { return name.empty(); }
        bool operator==(const Component& p_other) const
        {
            return type == p_other.type && name == p_other.name;
        }
    };

    VDNPath() = default;
    VDNPath(const std::string& p_path);
    VDNPath(const char* p_path);

    std::size_t size() const { return m_components.size(); }
    bool empty() const { return m_components.empty(); }
    bool isRoot() const { return m_components.empty(); }

    const Component& getComponent(std::size_t p_index) const;
    const std::string& getType(std::size_t p_index) const;
    // Empty for a singleton component.
    const std::string& getName(std::size_t p_index) const;
    bool isSingleton(std::size_t p_index) const;

    // Of the last component; the root path has none and gives empty texts and false.
    const std::string& getLastType() const;
    const std::string& getLastName() const;
    bool isSingleton() const;

    // The path without its last component (the root for a top-level path and for the root).
    VDNPath getParentObject() const;
    // This path followed by one component.
    VDNPath getChildPath(const std::string& p_type, const std::string& p_name = "") const;
    void append(const std::string& p_type, const std::string& p_name = "");
    // True when this path is a proper ancestor of p_other (component by component).
    bool isAncestorOf(const VDNPath& p_other) const;

    // "/TYPE:name/TYPE..." or "" for the root.
    std::string getFullPath() const;
    // For a text that is already the full path of a path other than the root (the text
    // getFullPath() would give for it), the parent's full path and the last component's type and
    // name (empty for a singleton) as views into the text, without parsing it into a VDNPath; false
    // and the views untouched for any other text. Nearly every path the library builds itself is
    // in that form, so its callers keep VDNPath for the rest.
    static bool splitFullPath(const std::string& p_text, std::string_view& p_parent,
                              std::string_view& p_type, std::string_view& p_name);
    std::string toString() const { return getFullPath(); }
    // "TYPE:name", or "TYPE" alone for a singleton (the path text of the component).
    static std::string componentText(const Component& p_component);
    // A component as its own path text: not empty, no blank at either end or beside its first
    // ":", and a name after that ":" (else it would be read as a singleton, written without it).
    static bool isComponentText(std::string_view p_component);

    // Fills p_opening with one VDN header line per component, outermost first, the first with
    // no indentation and each further one p_indent blanks deeper: "TYPE: name" or "TYPE:" for a
    // singleton; fills p_closing with the matching "END" lines, innermost first. Every line ends
    // with a line feed; the root path gives two empty texts.
    void makeVDNPathAndEnd(std::string& p_opening, std::string& p_closing, int p_indent) const;
    // An object's header line as written into VDN text ("TYPE:NAME" or "TYPE:"): a header that
    // ends in a backslash gets an empty comment (" #") behind it, as a parameter value does, or
    // the parser would join the next line to it and the object would silently disappear.
    static std::string headerLine(const std::string& p_typeAndName);

    bool operator==(const VDNPath& p_other) const { return m_components == p_other.m_components; }
    bool operator!=(const VDNPath& p_other) const { return !(*this == p_other); }
    // Component by component: type, then name; a prefix comes first.
    bool operator<(const VDNPath& p_other) const;

private:
    std::vector<Component> m_components;
};

std::ostream& operator<<(std::ostream& p_stream, const VDNPath& p_path);

} // namespace qor
