/*
 * Collects a type's parameter lists and extra rules, keeping lists that hold without context apart
 * from those of each context. An essential list can be given once without context and once per
 * context, and a repeat throws data::duplicate. Optional lists add up, and a repeated extra-rule
 * key replaces the earlier value.
 */
#include "QORVDNCore/ObjectRulesDef.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"

namespace qor
{
namespace
{
const char* const s_className = "ObjectRulesDef";

void append(ObjectRulesDef::StringList& p_to, const ObjectRulesDef::StringList& p_items)
{
    p_to.insert(p_to.end(), p_items.begin(), p_items.end());
}

const ObjectRulesDef::StringList&
listOf(const std::map<std::string, ObjectRulesDef::StringList>& p_map, const std::string& p_context)
{
    // Static, so that the returned reference stays valid after the call. A context without a list
    // reads as an empty one and gets no map entry.
    static const ObjectRulesDef::StringList s_empty;
    auto found = p_map.find(p_context);
    return found == p_map.end() ? s_empty : found->second;
}
} // namespace

void ObjectRulesDef::addEssentialParams(const StringList& p_params)
{
    // The flag is tested, not the list, so an empty first list also counts as given.
    if (m_essentialGiven)
        throw data::duplicate(s_className, "addEssentialParams",
                              SystemMsg("Essential parameters (not context-specific) added twice"),
                              errtype::error);
    m_essentialParams = p_params;
    m_essentialGiven = true;
}

// "Optional Parameter List" and "Default Parameter List" add up.
void ObjectRulesDef::addOptionalParams(const StringList& p_params)
{
    append(m_optionalParams, p_params);
    m_optionalGiven = true;
}

void ObjectRulesDef::addEssentialParams(const std::string& p_context, const StringList& p_params)
{
    // emplace leaves an existing entry alone, so the first list is still in place when this
    // throws.
    if (!m_contextEssentialParams.emplace(p_context, p_params).second)
        throw data::duplicate(
            s_className, "addEssentialParams",
            SystemMsg("Essential parameters in rules context '%1' added twice").addArg(p_context),
            errtype::error);
}

void ObjectRulesDef::addOptionalParams(const std::string& p_context, const StringList& p_params)
{
    // The first call for a context creates its list. Repeated names are kept here; in ObjectRules
    // they just set the same bit again.
    append(m_contextOptionalParams[p_context], p_params);
}

const ObjectRulesDef::StringList&
ObjectRulesDef::getEssentialParams(const std::string& p_context) const
{
    return listOf(m_contextEssentialParams, p_context);
}

const ObjectRulesDef::StringList&
ObjectRulesDef::getOptionalParams(const std::string& p_context) const
{
    return listOf(m_contextOptionalParams, p_context);
}

void ObjectRulesDef::addExtraStringRule(const std::string& p_key, const std::string& p_value)
{
    m_extraStringRules[p_key] = p_value;
}

void ObjectRulesDef::addExtraStrListRule(const std::string& p_key, const StringList& p_value)
{
    m_extraStrListRules[p_key] = p_value;
}
} // namespace qor
