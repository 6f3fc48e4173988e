#include "QORVDNCore/Category.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"

namespace qor
{
std::map<std::string, std::uint32_t> Category::m_catMap;
std::uint32_t Category::m_catCount = 0;

void Category::addCategory(const std::string& p_name)
{
    // A repeated name keeps its first number, but the count still moves on: numbers handed out
    // once are never given to another name.
    m_catMap.emplace(p_name, m_catCount);
    ++m_catCount;
}

void Category::addCategories(const std::vector<std::string>& p_names)
{
    for (const std::string& name : p_names)
        addCategory(name);
}

std::vector<std::string> Category::getCategories()
{
    std::vector<std::string> names;
    names.reserve(m_catMap.size());
    for (const auto& entry : m_catMap)
        names.push_back(entry.first);
    return names;
}

void Category::resetCategories()
{
    m_catMap.clear();
    m_catCount = 0;
}

std::uint32_t Category::numberOf(const std::string& p_name, const char* p_method)
{
    auto found = m_catMap.find(p_name);
    if (found == m_catMap.end())
        throw internal::badParam("Category", p_method,
                                 SystemMsg("Category '%1' is not recognized.").addArg(p_name),
                                 errtype::error);
    return found->second;
}

Category::Category(const Category& p_other) : m_word(p_other.m_word)
{
    if (!p_other.inWord())
        m_word = reinterpret_cast<Word>(new std::vector<bool>(*p_other.vector()));
}

// Copied first, so that a failed copy leaves this set as it was.
Category& Category::operator=(const Category& p_other)
{
    if (this != &p_other) {
        Category copy(p_other);
        *this = std::move(copy);
    }
    return *this;
}

Category::Category(Category&& p_other) noexcept : m_word(p_other.m_word)
{
    p_other.m_word = 1;
}

Category& Category::operator=(Category&& p_other) noexcept
{
    if (this != &p_other) {
        if (!inWord())
            delete vector();
        m_word = p_other.m_word;
        p_other.m_word = 1;
    }
    return *this;
}

Category::~Category()
{
    if (!inWord())
        delete vector();
}

// Called only with the tag bit clear, when the word is the address a new vector gave.
std::vector<bool>* Category::vector() const
{
    return reinterpret_cast<std::vector<bool>*>(m_word); // NOLINT(performance-no-int-to-ptr)
}

// The bits of the word move into a vector that has room for p_number.
void Category::spillTo(std::uint32_t p_number)
{
    auto* bits = new std::vector<bool>(static_cast<std::size_t>(p_number) + 1, false);
    for (std::uint32_t number = 0; number < s_wordBits; ++number)
        (*bits)[number] = ((m_word >> (number + 1)) & 1U) != 0;
    m_word = reinterpret_cast<Word>(bits);
}

bool Category::isA(const std::string& p_name) const
{
    auto found = m_catMap.find(p_name);
    if (found == m_catMap.end())
        return false;
    const std::uint32_t number = found->second;
    if (inWord())
        return number < s_wordBits && ((m_word >> (number + 1)) & 1U) != 0;
    const std::vector<bool>& bits = *vector();
    return number < bits.size() && bits[number];
}

void Category::setCategory(const std::string& p_name)
{
    const std::uint32_t number = numberOf(p_name, "setCategory");
    if (inWord() && number < s_wordBits) {
        m_word |= Word(1) << (number + 1);
        return;
    }
    if (inWord())
        spillTo(number);
    std::vector<bool>& bits = *vector();
    if (number >= bits.size())
        bits.resize(static_cast<std::size_t>(number) + 1, false);
    bits[number] = true;
}

void Category::unsetCategory(const std::string& p_name)
{
    const std::uint32_t number = numberOf(p_name, "unsetCategory");
    if (inWord()) {
        if (number < s_wordBits)
            m_word &= ~(Word(1) << (number + 1));
        return;
    }
    std::vector<bool>& bits = *vector();
    if (number < bits.size())
        bits[number] = false;
}
} // namespace qor
