// The links that reference parameters make between GenericVDNObjects: storing a value unlinks
// what the previous value named and delays the parameter; the next update links what the new
// value names.

#include "QORVDNCore/GenericVDNObject.h"

#include "QORVDNCore/Dependent.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/SchedulerObject.h"

#include "QORError/ErrorReporter.h"
#include "QORError/Messages.h"
#include "QORException/Errors.h"

#include <cctype>
#include <utility>

namespace qor
{
namespace
{
// Keeps the scheduler links and dependents of reference parameters in step with their values, in
// two phases. setValueInternal unlinks the old value, puts the parameter's name in the delayed set
// and marks the local scheduler pending; createDelayedParamLinks later walks that set and links
// the current values. The set is the shared state: a name in it means the parameter has no links
// to remove. While linking runs, a journal records each new link, so that a cycle can undo the
// whole pass. The remaining methods resolve values to objects, for linking or for callers who want
// the objects themselves.
const char* const s_className = "GenericVDNObject";
const char* const s_expression = "expression";

// Items that cannot name an object (numbers, empty items) are passed over.
bool mayNameObject(const std::string& p_item)
{
    if (p_item.empty())
        return false;
    // The conversion is needed because isalpha is undefined for negative char values, which bytes
    // above 127 can be. For example "12.5" starts with a digit and is passed over, while "../a"
    // and "/a" count as paths.
    const unsigned char first = static_cast<unsigned char>(p_item[0]);
    return std::isalpha(first) != 0 || first == '.' || first == '/';
}

std::string joinNames(const std::vector<std::string>& p_names)
{
    std::string joined;
    // The comma goes before each name but the first: "a" and "b" give "a,b", and an empty list
    // gives an empty string.
    for (const std::string& name : p_names)
        joined += (joined.empty() ? "" : ",") + name;
    return joined;
}
} // namespace

// What one linking pass has added so far. It lives on the stack of createDelayedParamLinks, and
// linkScheduler and linkDependent fill it through the pointer in the tables.
struct GenericVDNObject::LinkJournal
{
    std::vector<std::pair<SchedulerObject*, SchedulerObject*>> links;
    std::vector<std::pair<VDNObject*, ParamDefinition*>> dependents;

    void takeBack(GenericVDNObject* p_owner)
    {
        // Undoes the links newest first. The lists are not cleared, so this is meant to run once
        // per journal.
        for (auto link = links.rbegin(); link != links.rend(); ++link)
            link->first->deleteChild(link->second);
        for (const auto& dependent : dependents)
            dependent.first->delDependent(p_owner, dependent.second);
    }
};

void GenericVDNObject::linkScheduler(SchedulerObject* p_parent, SchedulerObject* p_child,
                                     bool p_checkCycle)
{
    // Added before it is recorded: if addChild throws, for instance on a cycle, the journal holds
    // no entry for a link that was not made.
    p_parent->addChild(p_child, p_checkCycle);
    if (m_tables && m_tables->journal != nullptr)
        m_tables->journal->links.emplace_back(p_parent, p_child);
}

void GenericVDNObject::linkDependent(VDNObject* p_object, ParamDefinition* p_param)
{
    // Has to be asked before addDependent, after which the answer would always be no. A dependent
    // that was there before the pass is not journaled, so takeBack leaves it alone.
    const bool isNew = p_object->getDependents().count(Dependent(this, p_param)) == 0;
    p_object->addDependent(this, p_param);
    if (m_tables && m_tables->journal != nullptr && isNew)
        m_tables->journal->dependents.emplace_back(p_object, p_param);
}

std::string GenericVDNObject::setValueInternal(ParamDefinition* p_param, const std::string& p_value)
{
    if (p_param == nullptr)
        return DataVDNObject::setValueInternal(p_param, p_value); // which refuses it
    if (p_param->getLocalType().empty())
        return p_param->setValue(p_value); // no scheduler to mark, no link to keep
    std::string previous = p_param->getExpression();
    SchedulerObject* local = getSchedulerObject(p_param->getLocalType());
    // Unlinks once per update. Storing "a", then "b", then "c" before the next update removes the
    // links of "a" at the first change; "b" was never linked, so the second change finds the name
    // delayed and skips the removal; the update then links "c" alone.
    if (!p_param->getRemoteType().empty() && getDelayedParams().count(p_param->getName()) == 0) {
        // Must come before the new value is stored, and before the name is delayed: if the removal
        // throws, the parameter keeps its old value and is not marked as unlinked.
        removeParentLinks(p_param, previous, local);
        tables().delayedParams.insert(p_param->getName());
    }
    if (local != nullptr)
        local->setPending();
    // If this throws, the links are already gone but the name is delayed, so the next pass links
    // whatever value the parameter then holds.
    p_param->setValue(p_value);
    return previous;
}

void GenericVDNObject::removeParentLinks(ParamDefinition* p_param, const std::string& p_previous,
                                         SchedulerObject* p_local)
{
    const std::string& remoteType = p_param->getRemoteType();
    // Tested before the empty check because expression values have their own analysis and are not
    // resolved as object paths.
    if (remoteType == s_expression) {
        removeExpressionParamLinks(p_param, p_previous, p_local);
        return;
    }
    if (p_previous.empty())
        return;
    // Required by getRelatedObjects but ignored here: a name that no longer resolves has no object
    // to unlink from, and complaining about the old value would serve nobody.
    std::vector<std::string> missing;
    for (VDNObject* object :
         getRelatedObjects(p_param->getName(), p_previous, p_param->getRemotePath(), missing)) {
        if (object == nullptr)
            continue;
        // An object without the scheduler was never linked (see makeParentLinks): there is
        // nothing to unlink, and the value must stay changeable.
        try {
            if (SchedulerObject* remote = object->getSchedulerObject(remoteType))
                remote->deleteChild(p_local);
        } catch (const data::notFound&) {
        }
        // Reached even when the object lacks the scheduler, since the catch above falls through to
        // it.
        object->delDependent(this, p_param);
    }
}

void GenericVDNObject::createDelayedParamLinks()
{
    const std::set<std::string>& delayed = getDelayedParams();
    if (delayed.empty())
        return;
    // The loop runs over a copy, so a change to the delayed set while links are being made cannot
    // invalidate the iteration.
    const std::vector<std::string> names(delayed.begin(), delayed.end());
    LinkJournal journal;
    LinkJournal*& current = tables().journal;
    current = &journal;
    // Resets the journal pointer on each way out, exceptions included. It is declared after the
    // journal and so destroyed before it; otherwise the tables would keep a pointer to a dead
    // stack object.
    struct JournalOff
    {
        LinkJournal*& journal;
        ~JournalOff() { journal = nullptr; }
    } journalOff{current};
    for (const std::string& name : names) {
        ParamDefinition* param = findParam(name);
        if (param == nullptr) {
            ErrorReporter::instance()->report(
                vdn::error(s_className, "update",
                           SystemMsg("Parameter '%1' is not recognized.").addArg(name),
                           errtype::error),
                errtype::internal);
            // The unknown name does not stay delayed: the clear after the loop drops it, so it is
            // reported once and not at each update.
            continue;
        }
        try {
            // A cycle ends the pass for all parameters, also those linked earlier in this loop.
            // Other errors are reported and cost just the one parameter, whose links made up to
            // that point remain.
            makeParentLinks(param);
        } catch (const vdn::cyclicRef&) {
            // The update pass decides; every name stays delayed, so none may keep links.
            journal.takeBack(this);
            throw;
        } catch (const Error& e) {
            ErrorReporter::instance()->report(e);
        }
    }
    // Reached when no cycle was found. A rethrown cycle skips it, so the names stay delayed and
    // the next call tries all of them again.
    if (m_tables)
        m_tables->delayedParams.clear();
}

void GenericVDNObject::makeParentLinks(ParamDefinition* p_param)
{
    if (p_param->getLocalType().empty())
        return;
    SchedulerObject* local = getSchedulerObject(p_param->getLocalType());
    const std::string& remoteType = p_param->getRemoteType();
    if (remoteType.empty())
        return;
    // Precedes the check for an empty value, so expression parameters are handed over whatever
    // they hold.
    if (remoteType == s_expression) {
        makeExpressionParamLinks(p_param, local);
        return;
    }
    if (p_param->getExpression().empty())
        return;
    // Collects from two sources: names that getRelatedObjects could not resolve, and objects found
    // below that have no scheduler of the Remote Type. Both end up in one notice.
    std::vector<std::string> missing;
    for (VDNObject* object : getRelatedObjects(p_param, missing)) {
        if (object == nullptr)
            continue;
        try {
            // A duplicate error affects one object and the loop goes on; a cyclic reference is not
            // caught here and reaches createDelayedParamLinks.
            if (!linkToRelatedObject(object, p_param, local))
                missing.push_back(object->getName());
        } catch (const data::duplicate& e) {
            ErrorReporter::instance()->report(e, errtype::notice);
        }
    }
    // Objects of the "has-local-variable" type get no notice about unresolved names; the names
    // that did resolve are linked all the same.
    if (!missing.empty() && !isA("has-local-variable"))
        reportMissingReferences(p_param, missing);
}

// An object without a scheduler of the Remote Type cannot be linked: it counts as missing and
// gets no dependent, so that changing the value later finds nothing to unlink.
bool GenericVDNObject::linkToRelatedObject(VDNObject* p_object, ParamDefinition* p_param,
                                           SchedulerObject* p_local)
{
    SchedulerObject* remote = nullptr;
    try {
        remote = p_object->getSchedulerObject(p_param->getRemoteType());
    } catch (const data::notFound&) {
        return false;
    }
    // The scheduler link comes first, with the cycle check on: if it throws, no dependent is
    // recorded for the object. A null scheduler, unlike a notFound error, still gives a dependent
    // and counts as success.
    if (remote != nullptr)
        linkScheduler(remote, p_local, true);
    linkDependent(p_object, p_param);
    return true;
}

void GenericVDNObject::reportMissingReferences(const ParamDefinition* p_param,
                                               const std::vector<std::string>& p_missing) const
{
    // With "a" and "b" missing in parameter "p" of object "c", the message names 'a,b' and 'c/p'.
    // It is built as an error but reported as a notice, so it does not stop the update.
    const vdn::error notice(s_className, "makeParentLinks",
                            UserMsg("Object(s) '%1' referenced in object '%2' either do not exist "
                                    "or have a scheduler type.")
                                .addArg(joinNames(p_missing))
                                .addArg(getName() + "/" + p_param->getName()),
                            errtype::error);
    ErrorReporter::instance()->report(notice, errtype::notice);
}

std::vector<VDNObject*>
GenericVDNObject::getRelatedObjects(const std::string& /*p_name*/, const std::string& p_value,
                                    const std::string& p_remotePath,
                                    std::vector<std::string>& p_missing) const
{
    // Keeps the order of the value. Numbers and the like appear neither here nor in p_missing, and
    // p_missing is appended to, not cleared, so callers pass an empty list if they want this
    // value's names alone.
    std::vector<VDNObject*> result;
    if (p_value.empty())
        return result;
    for (const std::string& item : ParamDefinition::splitValue(p_value)) {
        if (!mayNameObject(item))
            continue;
        bool resolved = false;
        if (s_objectFinder != nullptr) {
            // An installed finder replaces the path lookup completely: it adds what it finds to
            // the result itself, and its return value decides whether the item counts as missing.
            resolved = s_objectFinder->findRelatedObjects(item, const_cast<GenericVDNObject*>(this),
                                                          p_remotePath, result);
        } else {
            // Plain concatenation, so the remote path has to bring its own separator: "../" and
            // "a" give "../a", while "/a" is used as it stands.
            const std::string path = item[0] == '/' ? item : p_remotePath + item;
            try {
                VDNObject* found = getRelativeObject(path);
                // The root ("/", or a path that climbs to it) holds the objects but has no
                // scheduler to link to: it is no object a reference can name.
                resolved = found != ObjectDB::instance()->getRoot();
                if (resolved)
                    result.push_back(found);
            } catch (const Error&) {
                // A failed lookup makes the item missing instead of ending the loop, so the items
                // after it are still resolved.
                resolved = false;
            }
        }
        if (!resolved)
            p_missing.push_back(item);
    }
    return result;
}

std::vector<VDNObject*>
GenericVDNObject::getRelatedObjects(const ParamDefinition* p_param,
                                    std::vector<std::string>& p_missing) const
{
    // Resolves the value the parameter holds now; the removal path calls the other overload with
    // the previous value instead.
    return getRelatedObjects(p_param->getName(), p_param->getExpression(), p_param->getRemotePath(),
                             p_missing);
}

VDNObject* GenericVDNObject::getValueAsObject(const std::string& p_name) const
{
    const std::string value = getValue(p_name);
    if (value.empty())
        return nullptr;
    const std::vector<std::string> items = ParamDefinition::splitValue(value);
    // With several items the first one answers for the value. With a single item the value itself
    // is looked up, not the split item.
    return ObjectDB::instance()->getOneObjectByName(items.size() > 1 ? items.front() : value);
}

// A name that no single top-level object answers (absent or ambiguous) stands for every object
// of that name in the tree.
std::vector<VDNObject*>
GenericVDNObject::getValueAsObjects(const std::string& p_name,
                                    std::vector<std::string>& p_missing) const
{
    std::vector<VDNObject*> result;
    const std::string value = getValue(p_name);
    if (value.empty())
        return result;
    ObjectDB* database = ObjectDB::instance();
    for (const std::string& item : ParamDefinition::splitValue(value)) {
        VDNObject* object = nullptr;
        try {
            object = database->getObjectByName(item);
        } catch (const Error&) {
            object = nullptr;
        }
        // A direct hit settles the item. Otherwise null and a caught error are treated alike, and
        // the search widens to the whole tree.
        if (object != nullptr) {
            result.push_back(object);
            continue;
        }
        const auto& all = database->getAllObjectsByName(item);
        // Missing means that not one object in the tree has the name. A name with three bearers
        // adds three objects, so the result can be longer than the list of items. Items are not
        // filtered by mayNameObject here, so a number without a matching object is listed as
        // missing.
        if (all.size() == 0)
            p_missing.push_back(item);
        for (VDNObject* named : all)
            result.push_back(named);
    }
    return result;
}

} // namespace qor
