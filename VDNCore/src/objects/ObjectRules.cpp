/*
 * Turns an ObjectRulesDef into tables that answer which parameters are essential or optional, with
 * or without a context value. Each parameter has a mask per table, with one slot for each context
 * and a last slot for no context; with contexts A and B, a parameter essential in A alone has the
 * mask 1,0,0. The constructor fills the tables through makeMaps and the queries only read them. A
 * query with a context first turns it into a slot with getContextIndex, which throws on an unknown
 * value.
 */
#include "QORVDNCore/ObjectRules.h"

#include "QORVDNCore/ObjectRulesDef.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"

#include <algorithm>

namespace qor
{
ObjectRules::ObjectRules(const ObjectRulesDef& p_def)
    : m_contextRuleName(p_def.getContextRuleName()),
      m_contexts(p_def.getAllowedOptions().begin(), p_def.getAllowedOptions().end())
{
    // A type with context values always has a context-rule parameter.
    if (!m_contexts.empty() && m_contextRuleName.empty())
        m_contextRuleName = "Option";
    // The extra slot is the one for no context. Slot count and default mask must be set before
    // makeMaps, which sizes every new mask by them.
    m_slotCount = m_contexts.size() + 1;
    m_defaultMask.assign(m_slotCount, false);
    makeMaps(p_def);
    m_objectNameRestriction = p_def.getObjectNameRestriction();
    m_paramNameRestriction = p_def.getParamNameRestriction();
    m_extraStringRules = p_def.getExtraStringRules();
    m_extraStrListRules = p_def.getExtraStrListRules();
}

// --- queries ----------------------------------------------------------------------------------

bool ObjectRules::isParamEssential(const std::string& p_param) const
{
    // The last slot is the answer without context. A parameter with no mask gets the all-false
    // default, so an unknown name gives false and does not throw.
    return getParamMask(p_param, m_essentialMasks).back();
}

bool ObjectRules::isParamOptional(const std::string& p_param) const
{
    return getParamMask(p_param, m_optionalMasks).back();
}

bool ObjectRules::isParamAllowed(const std::string& p_param) const
{
    return isParamEssential(p_param) || isParamOptional(p_param);
}

bool ObjectRules::isParamEssential(const std::string& p_param, const std::string& p_context) const
{
    return maskBit(p_param, m_essentialMasks, p_context);
}

bool ObjectRules::isParamOptional(const std::string& p_param, const std::string& p_context) const
{
    return maskBit(p_param, m_optionalMasks, p_context);
}

bool ObjectRules::isParamAllowed(const std::string& p_param, const std::string& p_context) const
{
    return isParamEssential(p_param, p_context) || isParamOptional(p_param, p_context);
}

ObjectRules::StringList ObjectRules::getParamsForContext(const std::string& p_context,
                                                         int p_filter) const
{
    // Essential names come before optional ones, and a name held in both tables is listed twice
    // when both filter bits are set. With neither bit set the list is empty and the context is not
    // checked.
    StringList names;
    if (p_filter & ESSENTIAL_PARAMS)
        filterContextMap(p_context, m_essentialMasks, names);
    if (p_filter & OPTIONAL_PARAMS)
        filterContextMap(p_context, m_optionalMasks, names);
    return names;
}

bool ObjectRules::hasExtraRule(const std::string& p_key, int p_type) const
{
    if (p_type == EXTRA_STRING_RULE)
        return m_extraStringRules.count(p_key) != 0;
    if (p_type == EXTRA_STRLIST_RULE)
        return m_extraStrListRules.count(p_key) != 0;
    return false;
}

std::string ObjectRules::getExtraRulesString(const std::string& p_key) const
{
    // A missing key and a stored empty value both give an empty string; hasExtraRule tells them
    // apart.
    auto found = m_extraStringRules.find(p_key);
    return found == m_extraStringRules.end() ? std::string() : found->second;
}

ObjectRules::StringList ObjectRules::getExtraRulesStrList(const std::string& p_key) const
{
    auto found = m_extraStrListRules.find(p_key);
    return found == m_extraStrListRules.end() ? StringList() : found->second;
}

// --- masks ------------------------------------------------------------------------------------

std::size_t ObjectRules::getContextIndex(const std::string& p_context) const
{
    if (p_context.empty())
        return m_slotCount - 1;
    // The binary search needs m_contexts in ascending order. It stops at the first value not below
    // the one sought, hence the equality test: with A and C, a search for B stops at C and throws.
    auto found = std::lower_bound(m_contexts.begin(), m_contexts.end(), p_context);
    if (found == m_contexts.end() || *found != p_context)
        throw data::invalid(
            "ObjectRulesDef", "getContextIndex",
            SystemMsg("Unknown value '%1' of context rule parameter.").addArg(p_context),
            errtype::error);
    return static_cast<std::size_t>(found - m_contexts.begin());
}

const ObjectRules::Mask& ObjectRules::getParamMask(const std::string& p_param,
                                                   const MaskMap& p_map) const
{
    auto found = p_map.find(p_param);
    return found == p_map.end() ? m_defaultMask : found->second;
}

ObjectRules::Mask& ObjectRules::getParamMask(const std::string& p_param, MaskMap& p_map)
{
    // An existing mask is kept as it is, so bits set for earlier contexts survive; only a new
    // parameter starts from the default mask.
    return p_map.emplace(p_param, m_defaultMask).first->second;
}

// The context is checked even for a parameter without a mask, so an unknown context value
// never passes unnoticed.
bool ObjectRules::maskBit(const std::string& p_param, const MaskMap& p_map,
                          const std::string& p_context) const
{
    const std::size_t index = getContextIndex(p_context);
    return getParamMask(p_param, p_map)[index];
}

void ObjectRules::makeMaps(const ObjectRulesDef& p_def)
{
    addNonContextParams(p_def.getEssentialParams(), m_essentialMasks);
    addNonContextParams(p_def.getOptionalParams(), m_optionalMasks);
    for (const std::string& context : m_contexts) {
        addContextParams(context, p_def.getEssentialParams(context), m_essentialMasks);
        addContextParams(context, p_def.getOptionalParams(context), m_optionalMasks);
    }
    // Must follow the loop, because it tests whether the bits of all contexts are set.
    finaliseMap(m_essentialMasks);
    finaliseMap(m_optionalMasks);
}

void ObjectRules::addNonContextParams(const StringList& p_params, MaskMap& p_map)
{
    // A parameter given without context holds in every context too, so all slots are set.
    for (const std::string& param : p_params)
        p_map[param] = Mask(m_slotCount, true);
}

void ObjectRules::addContextParams(const std::string& p_context, const StringList& p_params,
                                   MaskMap& p_map)
{
    const std::size_t index = getContextIndex(p_context);
    for (const std::string& param : p_params)
        getParamMask(param, p_map)[index] = true;
}

// When the context-rule parameter itself is essential without context, every object has a
// context, so what holds in every context also holds without one.
void ObjectRules::finaliseMap(MaskMap& p_map)
{
    if (m_contextRuleName.empty())
        return;
    // The cast picks the const lookup; the other overload would insert an all-false mask for the
    // context-rule parameter. The essential table decides for the optional table as well.
    if (!getParamMask(m_contextRuleName, static_cast<const MaskMap&>(m_essentialMasks)).back())
        return;
    for (auto& entry : p_map) {
        Mask& mask = entry.second;
        // The range leaves out the last slot, which is the one being derived: with two contexts
        // 1,1,0 becomes 1,1,1, while 1,0,0 stays.
        if (std::all_of(mask.begin(), mask.end() - 1, [](bool p_bit) { return p_bit; }))
            mask.back() = true;
    }
}

void ObjectRules::filterContextMap(const std::string& p_context, const MaskMap& p_map,
                                   StringList& p_out) const
{
    const std::size_t index = getContextIndex(p_context);
    for (const auto& entry : p_map) {
        if (entry.second[index])
            p_out.push_back(entry.first);
    }
}
} // namespace qor
