/*
 * Collects elements with attributes and text in a tree and writes it as an indented UTF-8 XML
 * string through the libxml2 text writer. addElement walks a path from the root, reusing or adding
 * one node per step, and writeDocumentString later writes the nodes depth first. Names and texts
 * pass through xmlSafe only at that point, so the tree holds the strings as given. A failure
 * reported by libxml2 becomes an exception through check or writerFailed.
 */
#include "QORUtilities/XMLDocument.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"

#include <libxml/xmlwriter.h>

namespace qor
{
namespace
{
const char* const s_className = "XMLDocument";
const char* const s_replacement = "\xEF\xBF\xBD"; // U+FFFD

// The length of the UTF-8 sequence at p_pos when it is valid and XML 1.0 allows its character;
// 0 otherwise.
std::size_t validSequence(const std::string& p_text, std::size_t p_pos)
{
    const auto byte = [&](std::size_t p_at) { return static_cast<unsigned char>(p_text[p_at]); };
    const unsigned char first = byte(p_pos);
    if (first < 0x80)
        return (first >= 0x20 || first == '\t' || first == '\n' || first == '\r') ? 1 : 0;
    std::size_t length = 0;
    unsigned long code = 0;
    if ((first & 0xE0) == 0xC0) {
        length = 2;
        code = first & 0x1Fu;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
        code = first & 0x0Fu;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4;
        code = first & 0x07u;
    } else {
        return 0;
    }
    if (p_pos + length > p_text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(p_pos + i) & 0xC0) != 0x80)
            return 0;
        // Each following byte adds six bits: E2 82 AC starts as 0x02, becomes 0x82 and then
        // 0x20AC.
        code = (code << 6) | (byte(p_pos + i) & 0x3Fu);
    }
    // Indexed by length: C1 81 decodes to 0x41, below 0x80, so it is an overlong form and is
    // refused.
    static const unsigned long s_smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool overlong = code < s_smallest[length];
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    const bool notCharacter = code == 0xFFFE || code == 0xFFFF || code > 0x10FFFF;
    return (overlong || surrogate || notCharacter) ? 0 : length;
}

std::string xmlSafe(const std::string& p_text)
{
    std::string safe;
    safe.reserve(p_text.size());
    for (std::size_t pos = 0; pos < p_text.size();) {
        const std::size_t length = validSequence(p_text, pos);
        if (length == 0) {
            // Only the one bad byte is skipped, so readable text right after a broken sequence
            // survives: E2 82 41 gives two replacement characters and "A".
            safe += s_replacement;
            ++pos;
        } else {
            safe.append(p_text, pos, length);
            pos += length;
        }
    }
    return safe;
}

// Borrows the string's memory. In write the temporary from xmlSafe lives only until the libxml2
// call returns, so the pointer must not be kept in a variable there.
const xmlChar* xml(const std::string& p_text)
{
    return reinterpret_cast<const xmlChar*>(p_text.c_str());
}

[[noreturn]] void writerFailed()
{
    throw internal::error(s_className, "writeDocumentString", SystemMsg("The XML writer failed."),
                          4);
}

void check(int p_result)
{
    if (p_result < 0)
        writerFailed();
}
} // namespace

struct XMLDocument::Node
{
    explicit Node(const XMLElement& p_element) : element(p_element) {}

    // Searches from the newest child, so a path continues in the latest matching sibling. Nodes
    // are held by pointer, so the returned address stays valid when children grows.
    Node* findOrAdd(const XMLElement& p_step)
    {
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            if ((*child)->element.matches(p_step))
                return child->get();
        children.push_back(std::make_unique<Node>(p_step));
        return children.back().get();
    }

    void write(xmlTextWriterPtr p_writer) const
    {
        // Attributes must be written before any text or child closes the start tag; the element's
        // text comes before all its children.
        check(xmlTextWriterStartElement(p_writer, xml(xmlSafe(element.getName()))));
        for (const XMLElement::Attribute& attribute : element.getAttributes())
            check(xmlTextWriterWriteAttribute(p_writer, xml(xmlSafe(attribute.first)),
                                              xml(xmlSafe(attribute.second))));
        if (!text.empty())
            check(xmlTextWriterWriteString(p_writer, xml(xmlSafe(text))));
        for (const auto& child : children)
            child->write(p_writer);
        check(xmlTextWriterEndElement(p_writer));
    }

    XMLElement element;
    std::string text;
    std::vector<std::unique_ptr<Node>> children;
};

XMLDocument::XMLDocument(const std::string& p_rootName)
    : m_root(std::make_unique<Node>(XMLElement(p_rootName)))
{
}

// Defined here because destroying the unique_ptr needs the complete Node.
XMLDocument::~XMLDocument() = default;

void XMLDocument::addElement(const Path& p_path, const std::string& p_text)
{
    if (p_path.empty() || !p_path.front().matches(m_root->element))
        throw internal::badParam(
            s_className, "addElement",
            SystemMsg("The element path does not begin with the root element '%1'.")
                .addArg(m_root->element.getName()),
            4);
    Node* node = m_root.get();
    for (std::size_t step = 1; step < p_path.size(); ++step)
        node = node->findOrAdd(p_path[step]);
    // A path that ends at an existing node replaces its text; nodes added on the way keep theirs
    // empty.
    node->text = p_text;
}

std::string XMLDocument::writeDocumentString() const
{
    std::unique_ptr<xmlBuffer, void (*)(xmlBufferPtr)> buffer(xmlBufferCreate(), xmlBufferFree);
    if (!buffer)
        writerFailed();
    // Declared after the buffer so that it is freed first, also when check throws: freeing the
    // writer flushes into the buffer.
    std::unique_ptr<xmlTextWriter, void (*)(xmlTextWriterPtr)> writer(
        xmlNewTextWriterMemory(buffer.get(), 0), xmlFreeTextWriter);
    if (!writer)
        writerFailed();
    check(xmlTextWriterSetIndent(writer.get(), 1));
    check(xmlTextWriterStartDocument(writer.get(), "1.0", "UTF-8", nullptr));
    m_root->write(writer.get());
    check(xmlTextWriterEndDocument(writer.get()));
    writer.reset(); // flushes into the buffer
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                       static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}
} // namespace qor
