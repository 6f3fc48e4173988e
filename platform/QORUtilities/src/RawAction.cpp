#include "QORUtilities/RawAction.h"

namespace qor
{

RawAction::RawAction(const std::string& p_name, const std::vector<std::string>& p_arguments)
    : m_name(p_name), m_arguments(p_arguments)
{
}

RawAction RawAction::fromWords(const std::vector<std::string>& p_words)
{
    if (p_words.empty())
        return RawAction();
    return RawAction(p_words.front(), std::vector<std::string>(p_words.begin() + 1, p_words.end()));
}

std::vector<std::string> RawAction::asVector() const
{
    std::vector<std::string> words;
    words.reserve(m_arguments.size() + 1);
    words.push_back(m_name);
    words.insert(words.end(), m_arguments.begin(), m_arguments.end());
    return words;
}

bool RawAction::operator==(const RawAction& p_other) const
{
    return m_name == p_other.m_name && m_arguments == p_other.m_arguments;
}

} // namespace qor
