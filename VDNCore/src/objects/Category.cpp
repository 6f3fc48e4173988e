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

bool Category::isA(const std::string& p_name) const
{
    auto found = m_catMap.find(p_name);
    return found != m_catMap.end() && found->second < m_bits.size() && m_bits[found->second];
}

void Category::setCategory(const std::string& p_name)
{
    std::uint32_t number = numberOf(p_name, "setCategory");
    if (number >= m_bits.size())
        m_bits.resize(static_cast<std::size_t>(number) + 1, false);
    m_bits[number] = true;
}

void Category::unsetCategory(const std::string& p_name)
{
    std::uint32_t number = numberOf(p_name, "unsetCategory");
    if (number < m_bits.size())
        m_bits[number] = false;
}
} // namespace qor
