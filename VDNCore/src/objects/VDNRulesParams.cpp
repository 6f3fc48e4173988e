// The PARAMETER definitions of the rules loader: global ones, local ones under an object
// definition and those inside a CONTEXT, each of which may take what it leaves unsaid from an
// outer definition.

#include "QORVDNCore/VDNRules.h"

#include "VDNRulesData.h"

#include "QORAbstractDataModels/TreeAndLeafReadModel.h"
#include "QORError/Messages.h"
#include "QORUtilities/StringUtilities.h"

#include <memory>

namespace qor
{
namespace
{
// Which single-value keys a definition holds itself; an absent key may be inherited.
struct PresentKeys
{
    bool type = false;
    bool localType = false;
    bool remoteType = false;
    bool defaultValue = false;
    bool remotePath = false;
    bool category = false;
};

// Absent keys of the definition take the outer definition's values.
void inheritFrom(const ParamDefRules& p_outer, const PresentKeys& p_present,
                 const AdditionalRules& p_keys, ParamDefRules& p_rules)
{
    if (!p_present.localType)
        p_rules.m_localType = p_outer.m_localType;
    if (!p_present.remoteType)
        p_rules.m_remoteType = p_outer.m_remoteType;
    if (!p_present.type)
        p_rules.m_type = p_outer.m_type;
    if (!p_present.defaultValue)
        p_rules.m_default = p_outer.m_default;
    if (!p_present.category)
        p_rules.m_category = p_outer.m_category;
    if (!p_present.remotePath)
        p_rules.m_remotePath = p_outer.m_remotePath;
    if (p_rules.m_allowedValues.empty())
        p_rules.m_allowedValues = p_outer.m_allowedValues;
    for (const std::string& key : p_keys.extraParamStringKeys) {
        auto outer = p_outer.m_extraRules.find(key);
        if (outer != p_outer.m_extraRules.end())
            p_rules.m_extraRules.emplace(key, outer->second);
    }
    for (const std::string& key : p_keys.extraParamStrListKeys) {
        auto outer = p_outer.m_extraListRules.find(key);
        if (outer != p_outer.m_extraListRules.end())
            p_rules.m_extraListRules.emplace(key, outer->second);
    }
}

void applyDefaults(ParamDefRules& p_rules)
{
    if (p_rules.m_type.empty())
        p_rules.m_type = "string";
    if (p_rules.m_category.empty())
        p_rules.m_category = "Other";
}
} // namespace

VDNRules::RulesPtr VDNRules::parseParamRules(const VDNPath& p_definition,
                                             const RulesPtr& p_outer) const
{
    // 1. new rules named by the block
    std::unique_ptr<ParamDefRules> rules(new ParamDefRules());
    rules->m_name = p_definition.getLastName();

    // 2. the single-value keys the definition holds
    PresentKeys present;
    present.type = readValue(p_definition, "Parameter Type", rules->m_type);
    present.localType = readValue(p_definition, "Local Type", rules->m_localType);
    present.remoteType = readValue(p_definition, "Remote Type", rules->m_remoteType);
    present.defaultValue = readValue(p_definition, "Default", rules->m_default);
    present.remotePath = readValue(p_definition, "Remote Path", rules->m_remotePath);
    present.category = readValue(p_definition, "Parameter Category", rules->m_category);

    // 3, 4. the allowed values; the first one written is the default unless one is given
    StringList allowed;
    readList(p_definition, "Allowed String List", allowed);
    rules->m_allowedValues.insert(allowed.begin(), allowed.end());
    if (!present.defaultValue && !allowed.empty()) {
        rules->m_default = allowed.front();
        present.defaultValue = true;
    }

    // 5. the host's extra keys
    std::string value;
    for (const std::string& key : m_rules.extraParamStringKeys) {
        if (readValue(p_definition, key, value))
            rules->m_extraRules[key] = value;
    }
    StringList list;
    for (const std::string& key : m_rules.extraParamStrListKeys) {
        if (readList(p_definition, key, list))
            rules->m_extraListRules[key] = list;
    }

    // 6. scheduler types, on what the definition itself says
    checkSchedulerTypes(*rules);

    // 7, 8. defaults, or what the outer definition says
    if (!p_outer || ignoreTemplateDefinition(p_definition))
        applyDefaults(*rules);
    else
        inheritFrom(*p_outer, present, m_rules, *rules);

    // 9. shared and never changed again
    return RulesPtr(rules.release());
}

bool VDNRules::ignoreTemplateDefinition(const VDNPath& p_definition) const
{
    const std::string key = "Ignore Global Definition";
    std::string value;
    if (!readValue(p_definition, key, value) || !StringUtilities::stringToBool(value))
        return false;
    const std::size_t size = p_definition.size();
    const bool local = size >= 2 && (p_definition.getType(size - 2) == "OBJECT" ||
                                     p_definition.getType(size - 2) == "SINGLETON");
    if (!local)
        rules::throwInvalid("ignoreTemplateDefinition",
                            SystemMsg("The rules object '%1' contains the parameter '%2'.  This "
                                      "may only be specified in a PARAMETER that is a direct "
                                      "child of OBJECT or SINGLETON.")
                                .addArg(p_definition.getFullPath())
                                .addArg(key));
    return true;
}

void VDNRules::checkSchedulerTypes(const ParamDefRules& p_rules) const
{
    if (!p_rules.m_localType.empty())
        checkIsValidSchedulerType(p_rules.m_localType);
    if (!p_rules.m_remoteType.empty())
        checkIsValidSchedulerType(p_rules.m_remoteType);
    if (p_rules.m_localType.empty() && !p_rules.m_remoteType.empty())
        rules::throwInvalid(
            "checkSchedulerTypes",
            SystemMsg("The local type is empty and the remote type is not for parameter '%1'.")
                .addArg(p_rules.m_name));
}

void VDNRules::checkIsValidSchedulerType(const std::string& p_type) const
{
    rules::requireSchedulerType(p_type, m_schedulerTypes, "checkIsValidSchedulerType");
}
} // namespace qor
