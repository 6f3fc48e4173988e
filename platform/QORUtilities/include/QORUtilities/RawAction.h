#pragma once

#include <string>
#include <vector>

namespace qor
{

// A parsed action line: the action word and its argument words, in order.
class RawAction
{
public:
    RawAction() = default;
    RawAction(const std::string& p_name, const std::vector<std::string>& p_arguments);
    // The first word is the action word, the others its arguments; no words give an empty name.
    static RawAction fromWords(const std::vector<std::string>& p_words);

    const std::string& getName() const { return m_name; }
    const std::vector<std::string>& getArguments() const { return m_arguments; }
    std::size_t getArgumentCount() const { return m_arguments.size(); }
    // The action word first, then the arguments in order.
    std::vector<std::string> asVector() const;

    bool operator==(const RawAction& p_other) const;
    bool operator!=(const RawAction& p_other) const { return !(*this == p_other); }

private:
    std::string m_name;
    std::vector<std::string> m_arguments;
};

} // namespace qor
