// The OBJECT and SINGLETON definitions of the rules loader: each becomes one prototype of the
// class it names, with its schedulers, calculate functions, categories, parameters and, with the
// extended rules or CONTEXT parameters, its ObjectRules.

#include "QORVDNCore/VDNRules.h"

#include "QORVDNCore/DataVDNObject.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/ObjectRules.h"
#include "QORVDNCore/ParamDefinition.h"
#include "VDNRulesData.h"

#include "QORDynamicLoader/SharedLibrary.h"
#include "QORError/Messages.h"
#include "QORException/Errors.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace qor
{
namespace
{
// Turns an object definition into a prototype in two stages: the definition's keys are first
// collected in a ProcessedObjectData, then applied to the object once local and context
// definitions are known. Control starts in parseObject, whose steps feed each other through that
// scratch data, so their order matters. Schedulers, functions, categories and links go to the
// prototype at once, while parameters wait until the name lists of the object and its contexts are
// merged. Facts that outlive one definition, such as which types have an allowed parent, go to
// members of the loader.
const char* const s_parseObjectRules = "parseObjectRules";

using LinkMap = std::map<std::string, std::vector<std::string>>;

// Depth first from p_type; on meeting a type already on the path, p_path is the cycle's start to
// its end and the function gives true.
bool findCycle(const LinkMap& p_links, const std::string& p_type, std::vector<std::string>& p_path,
               std::set<std::string>& p_done)
{
    // The path holds the types from the start down to the current one, so meeting one again closes
    // a cycle. The part leading into the cycle is cut off: with a, b, c on the path and b met
    // again, a is erased and b appended, which leaves b, c, b.
    if (std::find(p_path.begin(), p_path.end(), p_type) != p_path.end()) {
        p_path.erase(p_path.begin(), std::find(p_path.begin(), p_path.end(), p_type));
        p_path.push_back(p_type);
        return true;
    }
    // A finished type has had its links followed without meeting a cycle, so it need not be walked
    // again when another type links to it.
    if (p_done.count(p_type) != 0)
        return false;
    p_path.push_back(p_type);
    auto next = p_links.find(p_type);
    if (next != p_links.end())
        for (const std::string& to : next->second)
            if (findCycle(p_links, to, p_path, p_done))
                return true;
    // Taking the type off again gives the next sibling the path it started from. On success the
    // path is left as it is, because the caller reads the cycle from it.
    p_path.pop_back();
    p_done.insert(p_type);
    return false;
}

// Scheduler links that form a cycle make every object of the type fail its update with "cyclic
// dependency"; they are refused with the RULES, the cycle named ("data -> display -> data").
void refuseCyclicLinks(const VDNPath& p_definition, const std::vector<std::string>& p_items)
{
    // The items are pairs of from and to: "a b b c" gives a the target b, and b the target c. A
    // type linked to itself, "a a", is also a cycle and is reported as "a -> a".
    LinkMap links;
    for (std::size_t first = 0; first + 1 < p_items.size(); first += 2)
        links[p_items[first]].push_back(p_items[first + 1]);
    // Shared by the searches from the different starting types, so that a part of the graph
    // already found free of cycles is walked once. The path, in contrast, belongs to one start.
    std::set<std::string> done;
    for (const auto& from : links) {
        std::vector<std::string> path;
        if (!findCycle(links, from.first, path, done))
            continue;
        std::string cycle;
        for (const std::string& type : path)
            cycle += (cycle.empty() ? "" : " -> ") + type;
        rules::throwInvalid(s_parseObjectRules,
                            SystemMsg("The scheduler links of object type '%1' form a cycle: %2.")
                                .addArg(p_definition.getLastName())
                                .addArg(cycle));
    }
}

// A name that is already in the set changes nothing, so a parameter named in several lists still
// ends up as one parameter of the prototype.
template <class Set> void insertAll(Set& p_set, const std::vector<std::string>& p_items)
{
    p_set.insert(p_items.begin(), p_items.end());
}
} // namespace

// A failure in any step deletes the half-built prototype with the unique_ptr.
std::unique_ptr<VDNObject> VDNRules::parseObject(const VDNPath& p_definition)
{
    // The order of these steps is fixed by what they read. Context definitions inherit from the
    // local ones and are checked against the allowed options; the made context-rule parameter must
    // know the local definitions and be there before the contexts look for an outer one.
    std::unique_ptr<DataVDNObject> prototype = createObject(p_definition);
    ProcessedObjectData data;
    parseObjectRules(p_definition, prototype.get(), data);
    parseLocalParameters(p_definition, data);
    makeLocalContextRuleParamIfNeeded(data);
    parseContexts(p_definition, data);
    // Without extended rules and without context parameters, the collected rulesDef is not used
    // further. With context parameters but no extended rules, this branch is entered and
    // postprocessLocalParamMaps refuses the definition. The ObjectRules can be built no earlier,
    // since parseContexts still adds lists to rulesDef.
    if (m_rules.extendedRules || !data.contextParamRules.empty()) {
        refcnt_ptr<const ObjectRules> rules(new ObjectRules(data.rulesDef));
        prototype->setObjectRules(rules);
        postprocessLocalParamMaps(p_definition, *rules, data);
    }
    // Runs after parseContexts, because the lists of a context add names to listedParams too.
    addListedParameters(prototype.get(), data);
    // Moved out as the last use of the scratch data, after postprocessLocalParamMaps has filled in
    // the contexts that had no rules of their own.
    if (!data.contextParamRules.empty())
        m_contextParamRules.emplace(prototype->getType(), std::move(data.contextParamRules));
    return std::unique_ptr<VDNObject>(prototype.release());
}

std::unique_ptr<DataVDNObject> VDNRules::createObject(const VDNPath& p_definition) const
{
    // Stands for a definition without the key. The default goes through the same check as a
    // written name, so it too must be among m_objectClasses.
    std::string className = "GenericVDNObject";
    readValue(p_definition, "VDNObject Class", className);
    if (m_objectClasses.count(className) == 0)
        rules::throwInvalid(
            "createVDNObject",
            SystemMsg("VDN Object class '%1' is not recognized.").addArg(className));
    std::unique_ptr<VDNObject> object(m_factory->createBaseType(className));
    // When the cast gives null, the object still belongs to the first pointer, which deletes it as
    // the error is thrown.
    std::unique_ptr<DataVDNObject> prototype(dynamic_cast<DataVDNObject*>(object.get()));
    if (!prototype)
        throw internal::error("VDNRules", "createVDNObject",
                              SystemMsg("Bad cast of %1 '%2' to %3.")
                                  .addArg("VDNObject")
                                  .addArg(className)
                                  .addArg("DataVDNObject"),
                              errtype::error);
    // From the cast up to here both pointers hold the same object. Nothing that can throw or
    // return may come in between on the success path, or it would be deleted twice.
    object.release();
    prototype->setType(p_definition.getLastName(), p_definition.getLastType() == "SINGLETON");
    return prototype;
}

void VDNRules::parseObjectRules(const VDNPath& p_definition, DataVDNObject* p_prototype,
                                ProcessedObjectData& p_data)
{
    // Must come first: the calculate functions and the scheduler links are checked against the
    // types it records in p_data.
    parseSchedulers(p_definition, p_prototype, p_data);
    parseCalculateFunctions(p_definition, p_prototype, p_data);
    StringList categories;
    readList(p_definition, "Category", categories);
    for (const std::string& category : categories)
        p_prototype->setCategory(category);
    parseParameterLists(p_definition, p_data);
    parseSchedulerLinks(p_definition, p_prototype, p_data);

    StringList options;
    if (readList(p_definition, "Allowed Option List", options)) {
        p_data.allowedOptions = std::set<std::string>(options.begin(), options.end());
        p_data.rulesDef.setAllowedOptions(p_data.allowedOptions);
        // Taken from the list as written, since the set is sorted: for "zeta alpha" the set begins
        // with alpha, but the default is zeta.
        if (!options.empty())
            p_data.defaultOption = options.front();
    }
    // These two calls write to the loader and not to p_data, so their entries remain after this
    // definition is done.
    recordAllowedParent(p_definition);
    recordAllowedChildren(p_definition);

    std::string value;
    if (readValue(p_definition, "Context Rule", value))
        p_data.rulesDef.setContextRuleName(value);
    if (readValue(p_definition, "Object Name Restriction", value))
        p_data.rulesDef.setObjectNameRestriction(value);
    if (readValue(p_definition, "Parameter Name Restriction", value))
        p_data.rulesDef.setParamNameRestriction(value);
    if (m_rules.extendedRules)
        parseExtraObjectRules(p_definition, p_data);
}

void VDNRules::parseSchedulers(const VDNPath& p_definition, DataVDNObject* p_prototype,
                               ProcessedObjectData& p_data) const
{
    StringList types;
    readList(p_definition, "Scheduler", types);
    for (const std::string& type : types) {
        // Here the type is checked against those known to the loader; the functions and links that
        // follow are held to the narrower set this definition has named.
        rules::requireSchedulerType(type, m_schedulerTypes, s_parseObjectRules);
        p_prototype->addScheduler(type);
        p_data.schedulerTypes.insert(type);
    }
}

// Triplets of scheduler type, library name and function name; the scheduler type must be one
// of this definition's own.
void VDNRules::parseCalculateFunctions(const VDNPath& p_definition, DataVDNObject* p_prototype,
                                       const ProcessedObjectData& p_data) const
{
    StringList items;
    if (!readList(p_definition, "Calculate Function", items))
        return;
    // Whole triplets keep the accesses at first + 1 and first + 2 within the list. An empty list
    // passes and adds no function.
    if (items.size() % 3 != 0)
        rules::throwInvalid(s_parseObjectRules,
                            SystemMsg("Calculate function specification requires triplets, (%1).")
                                .addArg(static_cast<std::uint64_t>(items.size())));
    for (std::size_t first = 0; first < items.size(); first += 3) {
        rules::requireSchedulerType(items[first], p_data.schedulerTypes, s_parseObjectRules);
        // The RULES give the bare library name: "Calc" becomes "libCalc" followed by SHLIBEXT.
        p_prototype->addFunction(items[first], "lib" + items[first + 1] + SHLIBEXT,
                                 items[first + 2]);
    }
}

void VDNRules::parseSchedulerLinks(const VDNPath& p_definition, DataVDNObject* p_prototype,
                                   const ProcessedObjectData& p_data) const
{
    StringList items;
    if (!readList(p_definition, "Scheduler Links", items))
        return;
    if (items.size() % 2 != 0)
        rules::throwInvalid(s_parseObjectRules,
                            SystemMsg("Odd number of scheduler types specified, (%1).")
                                .addArg(static_cast<std::uint64_t>(items.size())));
    // The types and then the graph are checked before the first link is added, so the prototype
    // gets either the full set of links or none.
    for (const std::string& type : items)
        rules::requireSchedulerType(type, p_data.schedulerTypes, s_parseObjectRules);
    refuseCyclicLinks(p_definition, items);
    for (std::size_t first = 0; first < items.size(); first += 2)
        p_prototype->addSchedulerLink(items[first], items[first + 1]);
}

void VDNRules::parseParameterLists(const VDNPath& p_definition, ProcessedObjectData& p_data) const
{
    StringList names;
    if (readList(p_definition, "Essential Parameter List", names)) {
        insertAll(p_data.listedParams, names);
        p_data.rulesDef.addEssentialParams(names);
    }
    // Both keys have the same effect here: a default parameter is entered in the rules as an
    // optional one.
    for (const char* key : {"Optional Parameter List", "Default Parameter List"}) {
        if (readList(p_definition, key, names)) {
            insertAll(p_data.listedParams, names);
            p_data.rulesDef.addOptionalParams(names);
        }
    }
    // Internal names become parameters of the prototype but are not entered in rulesDef by this
    // list. A name that is also in another list still counts as internal, because
    // addListedParameters looks in internalParams alone.
    if (readList(p_definition, "Internal Parameter List", names)) {
        insertAll(p_data.listedParams, names);
        insertAll(p_data.internalParams, names);
    }
}

void VDNRules::parseExtraObjectRules(const VDNPath& p_definition, ProcessedObjectData& p_data) const
{
    std::string value;
    // The keys come from the host's additional rules; one that the definition lacks leaves no
    // entry in rulesDef.
    for (const std::string& key : m_rules.extraObjectStringKeys) {
        if (readValue(p_definition, key, value))
            p_data.rulesDef.addExtraStringRule(key, value);
    }
    StringList list;
    for (const std::string& key : m_rules.extraObjectStrListKeys) {
        if (readList(p_definition, key, list))
            p_data.rulesDef.addExtraStrListRule(key, list);
    }
}

// Only the first definition of a type decides whether it has an allowed parent.
void VDNRules::recordAllowedParent(const VDNPath& p_definition)
{
    // An existing entry is kept, including a true that the child list of an earlier object has set
    // for this type.
    m_allowedParents.emplace(p_definition.getLastName(),
                             hasKey(p_definition, "Allowed Parent List"));
}

void VDNRules::recordAllowedChildren(const VDNPath& p_definition)
{
    StringList children;
    for (const char* key : {"Essential Child List", "Optional Child List"}) {
        readList(p_definition, key, children);
        for (const std::string& child : children)
            m_allowedParents[child] = true;
    }
}

// A later local definition of one name replaces an earlier one.
void VDNRules::parseLocalParameters(const VDNPath& p_definition, ProcessedObjectData& p_data) const
{
    for (const VDNPath& child : childDefinitions(p_definition, "PARAMETER")) {
        // The global rules of the same name, if there are any, supply the keys this block leaves
        // out; without them parseParamRules fills in its defaults.
        RulesPtr rules = parseParamRules(child, findGlobalRules(child.getLastName()));
        p_data.localParamRules[rules->m_name] = rules;
    }
}

// The context-rule parameter gets rules of its own when the RULES give it none: a "String"
// whose allowed values are the options and whose default is the first one written.
void VDNRules::makeLocalContextRuleParamIfNeeded(ProcessedObjectData& p_data) const
{
    // Without an option there is nothing to restrict the parameter to, and no rules are made.
    if (p_data.defaultOption.empty())
        return;
    std::string name = p_data.rulesDef.getContextRuleName();
    if (name.empty())
        name = "Option";
    const RulesPtr global = findGlobalRules(name);
    // A local definition is left alone even if it has no allowed values, whereas a global one is
    // left alone only if it has some. Otherwise the rules made here take the place of the global
    // ones for this object: for the options "b a" they allow a and b and default to b.
    if (p_data.localParamRules.count(name) != 0 || (global && !global->m_allowedValues.empty()))
        return;
    std::unique_ptr<ParamDefRules> rules(new ParamDefRules());
    rules->m_name = name;
    rules->m_type = "String";
    rules->m_allowedValues = p_data.allowedOptions;
    rules->m_default = p_data.defaultOption;
    // The local type is the one thing taken from the global rules, so that the parameter keeps its
    // scheduler type.
    if (global)
        rules->m_localType = global->m_localType;
    p_data.localParamRules[name] = RulesPtr(rules.release());
}

void VDNRules::parseContexts(const VDNPath& p_definition, ProcessedObjectData& p_data)
{
    for (const VDNPath& context : childDefinitions(p_definition, "CONTEXT")) {
        // Comes before the parameters of the context, so an unknown context name is refused before
        // any of them is parsed.
        parseContextDepObjectRules(context, p_data);
        for (const VDNPath& child : childDefinitions(context, "PARAMETER")) {
            const std::string& name = child.getLastName();
            auto local = p_data.localParamRules.find(name);
            // Local rules have already taken in what they inherit from the global ones, so a key
            // missing here is looked for in the local definition and, through it, in the global
            // one.
            RulesPtr outer =
                local != p_data.localParamRules.end() ? local->second : findGlobalRules(name);
            p_data.contextParamRules[name][context.getLastName()] = parseParamRules(child, outer);
        }
    }
}

void VDNRules::parseContextDepObjectRules(const VDNPath& p_context, ProcessedObjectData& p_data)
{
    const std::string& context = p_context.getLastName();
    // An object without allowed options therefore refuses any CONTEXT.
    if (p_data.allowedOptions.count(context) == 0)
        rules::throwInvalid("parseObject",
                            SystemMsg("Object Context '%1' is not recognized.").addArg(context));
    StringList names;
    if (readList(p_context, "Essential Parameter List", names)) {
        // The prototype gets the parameter even if a single context lists it; rulesDef records for
        // which context it was listed.
        insertAll(p_data.listedParams, names);
        p_data.rulesDef.addEssentialParams(context, names);
    }
    for (const char* key : {"Optional Parameter List", "Default Parameter List"}) {
        if (readList(p_context, key, names)) {
            insertAll(p_data.listedParams, names);
            p_data.rulesDef.addOptionalParams(context, names);
        }
    }
    // The context is not kept with these children: they are marked as having an allowed parent,
    // just as those of the object's own lists are.
    recordAllowedChildren(p_context);
}

// Every context in which a context-dependent parameter is allowed must have rules for it: its
// own, else the local ones, else the global ones.
void VDNRules::postprocessLocalParamMaps(const VDNPath& p_definition, const ObjectRules& p_rules,
                                         ProcessedObjectData& p_data) const
{
    auto& byParam = p_data.contextParamRules;
    if (!m_rules.extendedRules && !byParam.empty())
        rules::throwInvalid(
            "postprocessLocalParamMaps",
            SystemMsg("Invalid PARAMETER definition in RULES:\n'%1'\nThis application does not "
                      "support PARAMETER definitions as children of CONTEXT objects.")
                .addArg(p_definition.getFullPath() + "/CONTEXT:" +
                        byParam.begin()->second.begin()->first + "/" + byParam.begin()->first));
    if (byParam.empty())
        return;
    // A copy, because the empty name added below stands for an object without an option and must
    // not become an allowed option. It is needed when the context-rule parameter is optional, as
    // the object may then lack it.
    std::set<std::string> options = p_data.allowedOptions;
    if (p_rules.isParamOptional(p_rules.getContextRuleName()))
        options.insert(std::string());
    for (auto& entry : byParam) {
        const std::string& name = entry.first;
        for (const std::string& option : options) {
            // Own rules win, and a context that does not allow the parameter needs none. With
            // options a and b, a parameter allowed in both but defined under a alone gets an entry
            // for b here.
            if (!p_rules.isParamAllowed(name, option) || entry.second.count(option) != 0)
                continue;
            auto local = p_data.localParamRules.find(name);
            RulesPtr rules =
                local != p_data.localParamRules.end() ? local->second : findGlobalRules(name);
            if (!rules)
                rules::throwInvalid(
                    "postprocessLocalParamMaps",
                    SystemMsg("PARAMETER definition missing from RULES. \n'%1'\ndoes not exist "
                              "and there is no outer scoped definition to default to.")
                        .addArg(p_definition.getFullPath()
                                    .append("/CONTEXT:")
                                    .append(option)
                                    .append("/PARAMETER:")
                                    .append(name)));
            // The context shares the rules object with the outer definition instead of copying it,
            // which relies on finished rules not being changed.
            entry.second.emplace(option, rules);
        }
    }
}

// In name order: local rules where the definition has them, else a clone of the global
// prototype (data::notFound "Could not find parameter: %1" when there is none).
void VDNRules::addListedParameters(DataVDNObject* p_prototype,
                                   const ProcessedObjectData& p_data) const
{
    for (const std::string& name : p_data.listedParams) {
        auto local = p_data.localParamRules.find(name);
        std::unique_ptr<ParamDefinition> param(local != p_data.localParamRules.end()
                                                   ? new ParamDefinition(local->second)
                                                   : m_factory->createParam(name));
        // Set in both cases, so a parameter cloned from a global prototype also gets the flag this
        // definition gives it.
        param->setInternal(p_data.internalParams.count(name) != 0);
        p_prototype->addParameter(param.get());
        // Given up only after addParameter has returned; if that call throws, the unique_ptr still
        // deletes the parameter.
        param.release();
    }
}
} // namespace qor
