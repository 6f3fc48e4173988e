/*
 * Reads the definitions under /RULES from a tree model and turns them into parameter and object
 * prototypes, which it hands to the object factory. process() drives the work in a fixed order:
 * settings lists, global parameters, object and singleton definitions, then a check for types
 * without a parent. The sets and maps filled on the way stay in the object and answer later
 * lookups. Small read helpers stand between this work and the model, so a missing key is reported
 * as false rather than read.
 */
#include "QORVDNCore/VDNRules.h"

#include "QORVDNCore/Category.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/VDNObject.h"
#include "VDNRulesData.h"

#include "QORAbstractDataModels/TreeAndLeafReadModel.h"
#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/OperationTimer.h"
#include "QORUtilities/StringUtilities.h"

namespace qor
{
namespace rules
{
void throwInvalid(const char* p_method, const std::string& p_message)
{
    throw vdn::invalid("VDNRules", p_method, p_message, errtype::error);
}

// p_method names the calling routine, so the error points at the place where the type was used.
void requireSchedulerType(const std::string& p_type, const std::set<std::string>& p_known,
                          const char* p_method)
{
    if (p_known.count(p_type) == 0)
        throwInvalid(p_method, SystemMsg("Scheduler type '%1' is not recognized.").addArg(p_type));
}
} // namespace rules

VDNRules::VDNRules(refcnt_ptr<TreeAndLeafReadModel> p_model, const AdditionalRules& p_rules,
                   ObjectFactory* p_factory)
    : m_model(std::move(p_model)), m_rules(p_rules), m_factory(p_factory)
{
    // Tests the member because p_model has already been moved from at this point.
    if (!m_model)
        throw internal::nullPointer(
            "VDNRules", "process",
            SystemMsg("Null pointer to %1.").addArg("refcnt_ptr<TreeAndLeafReadModel>"),
            errtype::error);
}

VDNRules::~VDNRules() = default;

// Global parameter rules are stored before any object is parsed, so findGlobalRules can already
// supply them. The parent check comes last, once all definitions have been read.
void VDNRules::process()
{
    OperationTimer timer("VDNRules::process");
    const VDNPath rulesPath("/RULES");
    timer.enterSection("process param=value settings in /RULES");
    processSettings(rulesPath);
    timer.enterSection("process PARAMETER objects in /RULES");
    processGlobalParameters(rulesPath);
    timer.enterSection("process OBJECT and SINGLETON objects");
    processObjectDefinitions(rulesPath);
    checkAllowedParents();
}

// Every list is optional. One buffer serves all four reads because readList clears it first, and
// entries repeated in a list collapse in the sets.
void VDNRules::processSettings(const VDNPath& p_rules)
{
    StringList items;
    if (readList(p_rules, "Categories", items))
        Category::addCategories(items);
    if (readList(p_rules, "SchedulerTypes", items))
        m_schedulerTypes.insert(items.begin(), items.end());
    if (readList(p_rules, "VDNObjectClasses", items))
        m_objectClasses.insert(items.begin(), items.end());
    if (readList(p_rules, "ParamCategories", items))
        m_paramCategories.insert(items.begin(), items.end());
}

void VDNRules::processGlobalParameters(const VDNPath& p_rules)
{
    for (const VDNPath& definition : childDefinitions(p_rules, "PARAMETER")) {
        RulesPtr rules = parseParamRules(definition, RulesPtr());
        // The first definition of a name stays; the factory refuses the second prototype.
        m_globalParamRules.emplace(rules->m_name, rules);
        std::unique_ptr<ParamDefinition> prototype(new ParamDefinition(rules));
        // The unique_ptr keeps ownership during the call, so a prototype is deleted if addParam
        // throws. It is released only after the factory has accepted it.
        m_factory->addParam(prototype.get());
        prototype.release();
    }
}

// Objects are parsed before singletons, and both take the same route into the factory, with the
// same hand-over of ownership as for parameters.
void VDNRules::processObjectDefinitions(const VDNPath& p_rules)
{
    std::vector<VDNPath> definitions = childDefinitions(p_rules, "OBJECT");
    const std::vector<VDNPath> singletons = childDefinitions(p_rules, "SINGLETON");
    definitions.insert(definitions.end(), singletons.begin(), singletons.end());
    for (const VDNPath& definition : definitions) {
        std::unique_ptr<VDNObject> prototype = parseObject(definition);
        m_factory->addObject(prototype.get());
        prototype.release();
    }
}

// Every defined type must be reachable: it has an allowed parent or is somebody's child.
void VDNRules::checkAllowedParents() const
{
    StringList orphans;
    for (const auto& entry : m_allowedParents) {
        // A false entry marks a type with no parent so far; "RULES" and "ROOT" are exempt. Names
        // are gathered first so that one error lists them all.
        if (!entry.second && entry.first != "RULES" && entry.first != "ROOT")
            orphans.push_back(entry.first);
    }
    if (orphans.empty())
        return;
    rules::throwInvalid("process",
                        SystemMsg("The following types have not been declared as allowed "
                                  "children of any type nor do they have an allowed parent type "
                                  "defined:\n%1.")
                            .addArg(StringUtilities::vectorToString(orphans, ',')));
}

const VDNRules::TypeContextParamRules&
VDNRules::getContextParamRules(const std::string& p_type) const
{
    // Gives unknown types an empty table to refer to; being static, it outlives the call, so the
    // returned reference stays valid.
    static const TypeContextParamRules s_none;
    auto found = m_contextParamRules.find(p_type);
    return found == m_contextParamRules.end() ? s_none : found->second;
}

// --- reads of the tree model ------------------------------------------------------------------

bool VDNRules::hasKey(const VDNPath& p_path, const std::string& p_key) const
{
    return m_model->hasParameter(p_path, p_key);
}

// On false, p_value keeps what the caller had in it, so a default can be set beforehand.
bool VDNRules::readValue(const VDNPath& p_path, const std::string& p_key,
                         std::string& p_value) const
{
    if (!hasKey(p_path, p_key))
        return false;
    p_value = m_model->getParameterValue(p_path, p_key);
    return true;
}

// Unlike readValue, this empties the output even when the key is missing, so no items from an
// earlier read remain.
bool VDNRules::readList(const VDNPath& p_path, const std::string& p_key, StringList& p_list) const
{
    p_list.clear();
    if (!hasKey(p_path, p_key))
        return false;
    m_model->getParamValueAsList(p_path, p_key, p_list);
    return true;
}

std::vector<VDNPath> VDNRules::childDefinitions(const VDNPath& p_path,
                                                const std::string& p_type) const
{
    std::vector<VDNPath> paths;
    m_model->getChildObjectPathsByType(p_path, p_type, paths);
    return paths;
}

// An unknown name gives an empty pointer, which callers must test before using it.
VDNRules::RulesPtr VDNRules::findGlobalRules(const std::string& p_name) const
{
    auto found = m_globalParamRules.find(p_name);
    return found == m_globalParamRules.end() ? RulesPtr() : found->second;
}
} // namespace qor
