#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace qor
{
// The per-type rules of an object type as the rules loader collects them from one OBJECT or
// SINGLETON definition: the context rule, which parameters are essential or optional in every
// context and in each context, the name restrictions and the host's extra rules. ObjectRules is
// compiled from it once the definition is read. A plain value: copy and assign as you like.
class VDNCORE_EXPORT ObjectRulesDef
{
public:
    using StringList = std::vector<std::string>;

    void setContextRuleName(const std::string& p_name) { m_contextRuleName = p_name; }
    const std::string& getContextRuleName() const { return m_contextRuleName; }
    // Replaces the allowed options (the context values).
    void setAllowedOptions(const std::set<std::string>& p_options) { m_allowedOptions = p_options; }
    const std::set<std::string>& getAllowedOptions() const { return m_allowedOptions; }
    void setObjectNameRestriction(const std::string& p_text) { m_objectNameRestriction = p_text; }
    const std::string& getObjectNameRestriction() const { return m_objectNameRestriction; }
    void setParamNameRestriction(const std::string& p_text) { m_paramNameRestriction = p_text; }
    const std::string& getParamNameRestriction() const { return m_paramNameRestriction; }

    // Essential in every context: given once; a second call throws data::duplicate and changes
    // nothing.
    void addEssentialParams(const StringList& p_params);
    // Optional in every context: every call appends.
    void addOptionalParams(const StringList& p_params);
    // Essential in one context: once per context (data::duplicate otherwise).
    void addEssentialParams(const std::string& p_context, const StringList& p_params);
    // Optional in one context: every call appends.
    void addOptionalParams(const std::string& p_context, const StringList& p_params);

    const StringList& getEssentialParams() const { return m_essentialParams; }
    const StringList& getOptionalParams() const { return m_optionalParams; }
    // The context's list, or an empty list for a context without one.
    const StringList& getEssentialParams(const std::string& p_context) const;
    const StringList& getOptionalParams(const std::string& p_context) const;
    bool hasEssentialParams() const { return m_essentialGiven; }
    bool hasOptionalParams() const { return m_optionalGiven; }

    // Each replaces an earlier value of the key.
    void addExtraStringRule(const std::string& p_key, const std::string& p_value);
    void addExtraStrListRule(const std::string& p_key, const StringList& p_value);
    const std::map<std::string, std::string>& getExtraStringRules() const
    {
        return m_extraStringRules;
    }
    const std::map<std::string, StringList>& getExtraStrListRules() const
    {
        return m_extraStrListRules;
    }

private:
    std::string m_contextRuleName;
    std::set<std::string> m_allowedOptions;
    bool m_essentialGiven = false;
    bool m_optionalGiven = false;
    StringList m_essentialParams;
    StringList m_optionalParams;
    std::string m_objectNameRestriction;
    std::string m_paramNameRestriction;
    std::map<std::string, StringList> m_contextEssentialParams;
    std::map<std::string, StringList> m_contextOptionalParams;
    std::map<std::string, std::string> m_extraStringRules;
    std::map<std::string, StringList> m_extraStrListRules;
};
} // namespace qor
