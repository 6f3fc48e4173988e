#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace qor
{

// A parsed action line: the action word and its argument words, in order. The words are kept in
// one list, the action word first, so that a command is handed them (asVector) without a copy:
// an action line may name a hundred thousand objects.
class RawAction
{
public:
    // The argument words: a view of the action's own list, valid while the action lives and is
    // not changed. Reads like a const std::vector<std::string>; made one (a copy) only explicitly.
    class Arguments
    {
    public:
        using value_type = std::string;
        using const_iterator = std::vector<std::string>::const_iterator;
        using iterator = const_iterator;
        using size_type = std::size_t;

        Arguments(const_iterator p_begin, const_iterator p_end) : m_begin(p_begin), m_end(p_end) {}

        const_iterator begin() const { return m_begin; }
        const_iterator end() const { return m_end; }
        std::size_t size() const { return static_cast<std::size_t>(m_end - m_begin); }
        bool empty() const { return m_begin == m_end; }
        const std::string& operator[](std::size_t p_index) const
        {
            return *(m_begin + static_cast<std::ptrdiff_t>(p_index));
        }
        explicit operator std::vector<std::string>() const
        {
            return std::vector<std::string>(m_begin, m_end);
        }

        friend bool operator==(const Arguments& p_left, const std::vector<std::string>& p_right);
        friend bool operator==(const std::vector<std::string>& p_left, const Arguments& p_right)
        {
            return p_right == p_left;
        }

    private:
        const_iterator m_begin;
        const_iterator m_end;
    };

    RawAction() = default;
    RawAction(const std::string& p_name, const std::vector<std::string>& p_arguments);
    // The first word is the action word, the others its arguments; no words give an empty name.
    static RawAction fromWords(const std::vector<std::string>& p_words);
    // The same, taking the words over.
    static RawAction fromWords(std::vector<std::string>&& p_words);

    const std::string& getName() const;
    Arguments getArguments() const;
    std::size_t getArgumentCount() const { return m_words.empty() ? 0 : m_words.size() - 1; }
    // The action word first, then the arguments in order (an empty name when there are no
    // words); the action's own list.
    const std::vector<std::string>& asVector() const;
    // Gives the words away (the storage of a caller that splits many lines into one list), the
    // action left empty.
    std::vector<std::string> takeWords();

    bool operator==(const RawAction& p_other) const;
    bool operator!=(const RawAction& p_other) const { return !(*this == p_other); }

private:
    std::vector<std::string> m_words;
};

std::ostream& operator<<(std::ostream& p_out, const RawAction::Arguments& p_arguments);

} // namespace qor
