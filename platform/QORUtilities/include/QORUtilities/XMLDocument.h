#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qor
{
// One step of an element path: an element name with its attributes, in the order added.
class XMLElement
{
public:
    using Attribute = std::pair<std::string, std::string>;

    explicit XMLElement(std::string p_name) : m_name(std::move(p_name)) {}
    XMLElement& addAttribute(const std::string& p_name, const std::string& p_value)
    {
        m_attributes.emplace_back(p_name, p_value);
        return *this;
    }

    const std::string& getName() const { return m_name; }
    const std::vector<Attribute>& getAttributes() const { return m_attributes; }
    // The same name and the same attributes in the same order.
    bool matches(const XMLElement& p_other) const
    {
        return m_name == p_other.m_name && m_attributes == p_other.m_attributes;
    }

private:
    std::string m_name;
    std::vector<Attribute> m_attributes;
};

// A small XML document built by element paths and written out by libxml2's writer, which does
// all escaping.
//
// Decisions of this implementation:
// - A path begins with the root element; a path that does not (another name or attributes)
//   throws internal::badParam and changes nothing.
// - addElement reuses, at every step of the path, the last existing child that matches the step
//   (name and attributes), so that one "Parameter" element receives "Value", "Quantity", ...; the
//   text goes to the path's last element, replacing a text it had.
// - Texts and attribute values are UTF-8. Bytes that are no UTF-8 and characters that XML 1.0
//   does not allow (control characters other than tab, line feed and carriage return) are
//   written as U+FFFD, so the document is well-formed whatever a value holds.
// - The document is written with an XML declaration (version 1.0, UTF-8) and indented.
class XMLDocument
{
public:
    using Path = std::vector<XMLElement>;

    explicit XMLDocument(const std::string& p_rootName);
    ~XMLDocument();
    XMLDocument(const XMLDocument&) = delete;
    XMLDocument& operator=(const XMLDocument&) = delete;

    void addElement(const Path& p_path, const std::string& p_text);
    // The whole document; throws internal::error when the writer fails.
    std::string writeDocumentString() const;

private:
    struct Node;
    std::unique_ptr<Node> m_root;
};
} // namespace qor
