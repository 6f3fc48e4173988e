/*
 * Converts values to and from a text form in which a hash outside double quotes carries a
 * backslash, so a#b becomes a\#b and back.
 */
#include "QORVDNParseUtilities/VDNValueText.h"

namespace qor
{

bool VDNValueText::isEscapedHash(const std::string& p_text, std::size_t p_pos)
{
    return p_pos > 0 && p_pos < p_text.size() && p_text[p_pos] == '#' && p_text[p_pos - 1] == '\\';
}

std::string VDNValueText::escape(const std::string& p_value)
{
    std::string text;
    text.reserve(p_value.size() + 2);
    bool quoted = false;
    for (char character : p_value) {
        if (character == '"')
            quoted = !quoted;
        else if (character == '#' && !quoted)
            text += '\\';
        text += character;
    }
    // A trailing backslash must not end the text, so an unquoted value ending in one gets a space
    // and a hash, a quoted one just a space.
    if (!text.empty() && text.back() == '\\')
        text += quoted ? " " : " #";
    return text;
}

std::string VDNValueText::unescape(const std::string& p_text)
{
    std::string value;
    unescapeInto(p_text, value);
    return value;
}

void VDNValueText::unescapeInto(std::string_view p_text, std::string& p_out)
{
    // Clearing comes first, so p_text must not view p_out's own characters.
    p_out.clear();
    p_out.reserve(p_text.size());
    bool quoted = false;
    for (std::size_t i = 0; i < p_text.size(); ++i) {
        if (p_text[i] == '"')
            quoted = !quoted;
        else if (!quoted && i > 0 && p_text[i] == '#' && p_text[i - 1] == '\\')
            p_out.pop_back();
        p_out += p_text[i];
    }
}

} // namespace qor
