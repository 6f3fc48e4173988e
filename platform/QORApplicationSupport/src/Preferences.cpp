/*
 * Keeps named preference values in one lazily created instance, where a missing name reads as
 * empty text or throws, as the caller chooses.
 */
#include "QORApplicationSupport/Preferences.h"

#include "QORError/Messages.h"
#include "QORException/Error.h"
#include "QORException/Errors.h"

namespace qor
{

std::unique_ptr<Preferences> Preferences::s_instance;

Preferences* Preferences::instance()
{
    if (!s_instance)
        s_instance.reset(new Preferences());
    return s_instance.get();
}

void Preferences::destroyInstance()
{
    // Pointers obtained from instance() dangle after this, and the next instance() call starts
    // with no values.
    s_instance.reset();
}

void Preferences::setPrefValue(const std::string& p_name, const std::string& p_value)
{
    m_values[p_name] = p_value;
}

std::string Preferences::getPrefValue(const std::string& p_name, bool p_required) const
{
    // Uses find because operator[] would insert the missing name, after which hasPrefValue would
    // report it as set.
    const auto found = m_values.find(p_name);
    if (found != m_values.end())
        return found->second;
    if (p_required)
        throw data::notFound("Preferences", "getPrefValue",
                             SystemMsg("Preference '%1' is not set.").addArg(p_name),
                             errtype::error);
    return std::string();
}

bool Preferences::hasPrefValue(const std::string& p_name) const
{
    return m_values.find(p_name) != m_values.end();
}

} // namespace qor
