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
    if (!text.empty() && text.back() == '\\')
        text += quoted ? " " : " #";
    return text;
}

std::string VDNValueText::unescape(const std::string& p_text)
{
    std::string value;
    value.reserve(p_text.size());
    bool quoted = false;
    for (std::size_t i = 0; i < p_text.size(); ++i) {
        if (p_text[i] == '"')
            quoted = !quoted;
        else if (!quoted && isEscapedHash(p_text, i))
            value.pop_back();
        value += p_text[i];
    }
    return value;
}

} // namespace qor
