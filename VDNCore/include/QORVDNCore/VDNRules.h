#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include "QORVDNCore/AdditionalRules.h"
#include "QORVDNCore/ParamDefRules.h"

#include "QORUtilities/VDNPath.h"
#include "QORUtilities/refcnt_ptr.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qor
{
class DataVDNObject;
class ObjectFactory;
class ObjectRules;
class TreeAndLeafReadModel;
class VDNObject;

// The rules loader: turns the RULES definition, the VDN tree below "/RULES" that the parser has
// read, into prototypes in the ObjectFactory, one ParamDefinition per global PARAMETER definition
// and one DataVDNObject (of the class the definition names) per OBJECT and SINGLETON definition.
// Short-lived: VDNInterface::processRules builds one, calls process() once and destroys it.
//
// The tree is read only through the tree model (shared with the caller) and each definition is
// read once, so the load grows with the size of the definition.
//
// Errors: process() stops at the first error and throws it (class "VDNRules", error type 4
// unless a called part names its own). Nothing is rolled back: prototypes registered before the
// failure stay in the factory and category names stay registered. Nothing leaks either: a
// prototype under construction, and one the factory refuses (a parameter or an object type it
// already holds), is deleted before the error leaves process().
//
// Decisions:
// - An object prototype that the factory refuses (a type it already holds) is deleted, like a
//   refused parameter prototype.
// - Children of one type are registered in the order the tree model lists them; the parser's
//   model lists them in the order they were first written. A tree without "/RULES" loads
//   nothing and passes.
// - The per-context parameter rules (PARAMETER definitions inside CONTEXT definitions, completed
//   from the local and global definitions) are not attached to the prototype's parameters, which
//   carry their local or global rules only. The loader keeps them per type instead, so that a host
//   that runs its own loader can read them with getContextParamRules() after process();
//   VDNInterface::processRules drops them with its loader.
class VDNCORE_EXPORT VDNRules
{
public:
    using RulesPtr = refcnt_ptr<const ParamDefRules>;
    // Context value -> the rules of one context-dependent parameter in that context.
    using ContextParamRules = std::map<std::string, RulesPtr>;
    // Parameter name -> its rules per context value.
    using TypeContextParamRules = std::map<std::string, ContextParamRules>;

    // Throws internal::nullPointer (method "process") for an empty model.
    VDNRules(refcnt_ptr<TreeAndLeafReadModel> p_model, const AdditionalRules& p_rules,
             ObjectFactory* p_factory);
    VDNRules(const VDNRules&) = delete;
    VDNRules& operator=(const VDNRules&) = delete;
    virtual ~VDNRules();

    // Loads the whole definition into the factory; throws on the first error.
    void process();

    // After process(): the completed per-context rules of the type's context-dependent
    // parameters; empty for a type without them (and for an unknown type).
    const TypeContextParamRules& getContextParamRules(const std::string& p_type) const;

private:
    struct ProcessedObjectData;
    using StringList = std::vector<std::string>;

    // The definition's settings, global parameters and object definitions.
    void processSettings(const VDNPath& p_rules);
    void processGlobalParameters(const VDNPath& p_rules);
    void processObjectDefinitions(const VDNPath& p_rules);
    void checkAllowedParents() const;

    // One PARAMETER definition.
    RulesPtr parseParamRules(const VDNPath& p_definition, const RulesPtr& p_outer) const;
    bool ignoreTemplateDefinition(const VDNPath& p_definition) const;
    void checkSchedulerTypes(const ParamDefRules& p_rules) const;
    void checkIsValidSchedulerType(const std::string& p_type) const;

    // One OBJECT or SINGLETON definition.
    std::unique_ptr<VDNObject> parseObject(const VDNPath& p_definition);
    std::unique_ptr<DataVDNObject> createObject(const VDNPath& p_definition) const;
    void parseObjectRules(const VDNPath& p_definition, DataVDNObject* p_prototype,
                          ProcessedObjectData& p_data);
    void parseSchedulers(const VDNPath& p_definition, DataVDNObject* p_prototype,
                         ProcessedObjectData& p_data) const;
    void parseCalculateFunctions(const VDNPath& p_definition, DataVDNObject* p_prototype,
                                 const ProcessedObjectData& p_data) const;
    void parseSchedulerLinks(const VDNPath& p_definition, DataVDNObject* p_prototype,
                             const ProcessedObjectData& p_data) const;
    void parseParameterLists(const VDNPath& p_definition, ProcessedObjectData& p_data) const;
    void parseExtraObjectRules(const VDNPath& p_definition, ProcessedObjectData& p_data) const;
    void recordAllowedParent(const VDNPath& p_definition);
    void recordAllowedChildren(const VDNPath& p_definition);
    void parseLocalParameters(const VDNPath& p_definition, ProcessedObjectData& p_data) const;
    void makeLocalContextRuleParamIfNeeded(ProcessedObjectData& p_data) const;
    void parseContexts(const VDNPath& p_definition, ProcessedObjectData& p_data);
    void parseContextDepObjectRules(const VDNPath& p_context, ProcessedObjectData& p_data);
    void postprocessLocalParamMaps(const VDNPath& p_definition, const ObjectRules& p_rules,
                                   ProcessedObjectData& p_data) const;
    void addListedParameters(DataVDNObject* p_prototype, const ProcessedObjectData& p_data) const;

    // Reads of the tree model; an absent key reads as "not present" and an empty list.
    bool hasKey(const VDNPath& p_path, const std::string& p_key) const;
    bool readValue(const VDNPath& p_path, const std::string& p_key, std::string& p_value) const;
    bool readList(const VDNPath& p_path, const std::string& p_key, StringList& p_list) const;
    std::vector<VDNPath> childDefinitions(const VDNPath& p_path, const std::string& p_type) const;
    RulesPtr findGlobalRules(const std::string& p_name) const;

    refcnt_ptr<TreeAndLeafReadModel> m_model;
    AdditionalRules m_rules;
    std::set<std::string> m_schedulerTypes;
    std::set<std::string> m_objectClasses;
    std::set<std::string> m_paramCategories;
    std::map<std::string, RulesPtr> m_globalParamRules;
    std::map<std::string, bool> m_allowedParents;
    ObjectFactory* m_factory;
    // Kept after the load for getContextParamRules().
    std::map<std::string, TypeContextParamRules> m_contextParamRules;
};
} // namespace qor
