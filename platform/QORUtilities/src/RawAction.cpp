/*
 * Holds an action as one list of words, the name first and the arguments behind it. Reading goes
 * through asVector, which stands in a list of one empty word when m_words is empty, so an action
 * without words behaves, and compares, like one with an empty name and no arguments.
 */
#include "QORUtilities/RawAction.h"

#include <algorithm>
#include <utility>

namespace qor
{

namespace
{
const std::vector<std::string>& emptyNameWords()
{
    static const std::vector<std::string> s_words{std::string()};
    return s_words;
}
} // namespace

bool operator==(const RawAction::Arguments& p_left, const std::vector<std::string>& p_right)
{
    return std::equal(p_left.begin(), p_left.end(), p_right.begin(), p_right.end());
}

std::ostream& operator<<(std::ostream& p_out, const RawAction::Arguments& p_arguments)
{
    p_out << '{';
    const char* separator = "";
    for (const std::string& argument : p_arguments) {
        p_out << separator << '"' << argument << '"';
        separator = ", ";
    }
    return p_out << '}';
}

RawAction::RawAction(const std::string& p_name, const std::vector<std::string>& p_arguments)
{
    m_words.reserve(p_arguments.size() + 1);
    m_words.push_back(p_name);
    m_words.insert(m_words.end(), p_arguments.begin(), p_arguments.end());
}

RawAction RawAction::fromWords(const std::vector<std::string>& p_words)
{
    return fromWords(std::vector<std::string>(p_words));
}

RawAction RawAction::fromWords(std::vector<std::string>&& p_words)
{
    RawAction action;
    action.m_words = std::move(p_words);
    return action;
}

const std::string& RawAction::getName() const
{
    return asVector().front();
}

RawAction::Arguments RawAction::getArguments() const
{
    const std::vector<std::string>& words = asVector();
    // Stepping past the name is valid because asVector returns at least one word, even after
    // takeWords.
    return Arguments(words.begin() + 1, words.end());
}

const std::vector<std::string>& RawAction::asVector() const
{
    return m_words.empty() ? emptyNameWords() : m_words;
}

std::vector<std::string> RawAction::takeWords()
{
    // Moves the words out without copying them and leaves m_words definitely empty, so the action
    // then reads as unnamed.
    return std::exchange(m_words, std::vector<std::string>());
}

bool RawAction::operator==(const RawAction& p_other) const
{
    return asVector() == p_other.asVector();
}

} // namespace qor
