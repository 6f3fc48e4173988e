#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qor
{
class ObjectRulesDef;

// The compiled, immutable rules of one object type, shared (refcnt_ptr<const ObjectRules>) by the
// type's prototype and every object cloned from it. They answer whether a parameter is essential,
// optional or allowed in a context, and hold the name restrictions and extra rules for the host.
//
// A context is one value of the context-rule parameter (by default "Option"); the empty context
// value means "no context". Each parameter has a mask per kind (essential, optional) with one bit
// per context, in sorted order, and a last bit for the no-context case. A parameter no list names
// (an internal one, or one the type does not have) answers false to every query.
//
// Every query that takes a context throws data::invalid "Unknown value '%1' of context rule
// parameter." for a value that is neither empty nor one of the contexts.
class VDNCORE_EXPORT ObjectRules
{
public:
    enum ExtraRuleType
    {
        EXTRA_STRING_RULE = 0,
        EXTRA_STRLIST_RULE = 1
    };
    // Bits that combine.
    enum EssOptFilter
    {
        ESSENTIAL_PARAMS = 1,
        OPTIONAL_PARAMS = 2,
        ESSENTIAL_AND_OPTIONAL_PARAMS = 3
    };
    using StringList = std::vector<std::string>;

    explicit ObjectRules(const ObjectRulesDef& p_def);

    const std::string& getContextRuleName() const { return m_contextRuleName; }
    bool hasContextRule() const { return !m_contextRuleName.empty(); }
    // The context values in sorted order; a context's index is its position.
    const StringList& getContexts() const { return m_contexts; }

    // Without context.
    bool isParamEssential(const std::string& p_param) const;
    bool isParamOptional(const std::string& p_param) const;
    bool isParamAllowed(const std::string& p_param) const;
    // In one context ("" is the no-context case).
    bool isParamEssential(const std::string& p_param, const std::string& p_context) const;
    bool isParamOptional(const std::string& p_param, const std::string& p_context) const;
    bool isParamAllowed(const std::string& p_param, const std::string& p_context) const;
    // The essential names (filter bit 1), then the optional names (bit 2), each part in name
    // order; a name in both parts is listed twice.
    StringList getParamsForContext(const std::string& p_context, int p_filter) const;

    const std::string& getObjectNameRestriction() const { return m_objectNameRestriction; }
    const std::string& getParamNameRestriction() const { return m_paramNameRestriction; }
    // False for a type other than EXTRA_STRING_RULE and EXTRA_STRLIST_RULE.
    bool hasExtraRule(const std::string& p_key, int p_type) const;
    // "" and an empty list for an absent key.
    std::string getExtraRulesString(const std::string& p_key) const;
    StringList getExtraRulesStrList(const std::string& p_key) const;

private:
    using Mask = std::vector<bool>;
    using MaskMap = std::map<std::string, Mask>;

    std::size_t getContextIndex(const std::string& p_context) const;
    const Mask& getParamMask(const std::string& p_param, const MaskMap& p_map) const;
    Mask& getParamMask(const std::string& p_param, MaskMap& p_map);
    bool maskBit(const std::string& p_param, const MaskMap& p_map,
                 const std::string& p_context) const;
    void makeMaps(const ObjectRulesDef& p_def);
    void addNonContextParams(const StringList& p_params, MaskMap& p_map);
    void addContextParams(const std::string& p_context, const StringList& p_params, MaskMap& p_map);
    void finaliseMap(MaskMap& p_map);
    void filterContextMap(const std::string& p_context, const MaskMap& p_map,
                          StringList& p_out) const;

    std::string m_contextRuleName;
    Mask m_defaultMask;
    StringList m_contexts;
    std::uint64_t m_slotCount = 1;
    MaskMap m_essentialMasks;
    MaskMap m_optionalMasks;
    std::string m_objectNameRestriction;
    std::string m_paramNameRestriction;
    std::map<std::string, std::string> m_extraStringRules;
    std::map<std::string, StringList> m_extraStrListRules;
};
} // namespace qor
