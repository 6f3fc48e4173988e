#include "QORVDNCore/GenericVDNObject.h"

#include "ObjectLayerHooks.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/SchedulerObject.h"

#include "QORDynamicLoader/CalcBase.h"
#include "QORDynamicLoader/SharedLibrary.h"
#include "QORError/CurrentException.h"
#include "QORError/ErrorReporter.h"
#include "QORError/Messages.h"
#include "QORException/Errors.h"

#include <algorithm>
#include <memory>
#include <set>
#include <tuple>

namespace qor
{
namespace
{
const char* const s_className = "GenericVDNObject";

// Order of text output: by path, then scheduler type, so listings do not depend on addresses.
bool byPathAndType(const std::pair<SchedulerObject*, std::uint32_t>& p_a,
                   const std::pair<SchedulerObject*, std::uint32_t>& p_b)
{
    return std::make_tuple(p_a.first->getPath(), p_a.first->getType()) <
           std::make_tuple(p_b.first->getPath(), p_b.first->getType());
}

// The objects whose schedulers are being run, innermost last. A calculation may delete the very
// object whose schedulers run (a command text it starts deletes it); the destructor clears the
// object's entries, so that the run stops instead of reading a freed object.
std::vector<const GenericVDNObject*>& objectsRunningSchedulers()
{
    static std::vector<const GenericVDNObject*> s_running;
    return s_running;
}

class SchedulerRunScope
{
public:
    explicit SchedulerRunScope(const GenericVDNObject* p_object)
        : m_index(objectsRunningSchedulers().size())
    {
        objectsRunningSchedulers().push_back(p_object);
    }
    ~SchedulerRunScope() { objectsRunningSchedulers().pop_back(); } // runs nest
    SchedulerRunScope(const SchedulerRunScope&) = delete;
    SchedulerRunScope& operator=(const SchedulerRunScope&) = delete;

    bool objectDestroyed() const { return objectsRunningSchedulers()[m_index] == nullptr; }

private:
    std::size_t m_index;
};

// Inside the destructor's catch-all handler: the error is reported, never thrown.
void reportDestructionFailure()
{
    const CaughtException caught = classifyCurrentException();
    if (caught.error != nullptr) {
        ErrorReporter::instance()->report(*caught.error);
        return;
    }
    SystemMsg message("Operation '%1' failed with unrecognized exception.");
    if (caught.kind == ExceptionKind::outOfMemory)
        message = SystemMsg("Operation '%1' failed. Insufficient memory.");
    else if (caught.kind == ExceptionKind::standard)
        message = SystemMsg("Operation '%1' failed (system exception: %2).");
    message.addArg("delete");
    if (caught.kind == ExceptionKind::standard)
        message.addArg(caught.text);
    ErrorReporter::instance()->report(
        internal::error(s_className, "~GenericVDNObject", message, errtype::fatal));
}
} // namespace

// Every new factory knows the calculated object's base type.
const bool s_baseTypeRegistered =
    objectlayer::addBaseTypeRegistrar(&GenericVDNObject::registerBaseType);

GenericVDNObject::RelatedObjectFinderIF* GenericVDNObject::s_objectFinder = nullptr;
GenericVDNObject::ExpressionLinkFinder* GenericVDNObject::s_linkFinder = nullptr;

GenericVDNObject::RelatedObjectFinderIF::~RelatedObjectFinderIF() = default;

GenericVDNObject::GenericVDNObject() = default;

GenericVDNObject::~GenericVDNObject()
{
    std::vector<const GenericVDNObject*>& running = objectsRunningSchedulers();
    std::replace(running.begin(), running.end(), static_cast<const GenericVDNObject*>(this),
                 static_cast<const GenericVDNObject*>(nullptr));
    try {
        // Taken before the schedulers go: the owners of parent schedulers are alive (a deleted
        // scheduler unlinks itself), which a lookup by the parameters' values cannot promise
        // while the database itself is being torn down.
        const std::vector<VDNObject*> linked = getSchedulerParentObjects();
        deleteSchedulers();
        releaseReferences(linked);
    } catch (...) {
        reportDestructionFailure();
    }
}

// Deleting a scheduler unlinks it from its parents and children, the links of expression
// parameters included.
void GenericVDNObject::deleteSchedulers()
{
    if (!m_tables)
        return;
    for (auto& entry : m_tables->schedMap) {
        delete entry.second;
        entry.second = nullptr;
    }
    m_tables->schedMap.clear();
}

GenericVDNObject::Tables& GenericVDNObject::tables()
{
    if (!m_tables)
        m_tables = std::make_unique<Tables>();
    return *m_tables;
}

const GenericVDNObject::Tables& GenericVDNObject::noTables()
{
    static const Tables s_none;
    return s_none;
}

// Every object a reference parameter is linked to forgets this object as a dependent; then the
// parameter goes. A reference link is made together with its dependent record, so the objects
// owning parent schedulers are the objects whose records can name this one.
void GenericVDNObject::releaseReferences(const std::vector<VDNObject*>& p_linked)
{
    // With no object to tell and no listener to hear the removals, the parameters go with the
    // object itself (~VDNObject deletes them in the same order), without a search for each.
    if (p_linked.empty() && getObjectChangeNotify() == nullptr)
        return;
    for (const std::string& name : getParamNames(ALL_PARAMS)) {
        ParamDefinition* param = findParam(name);
        const std::string& remoteType = param->getRemoteType();
        if (!remoteType.empty() && remoteType != "expression" && !param->getExpression().empty()) {
            for (VDNObject* object : p_linked)
                object->delDependent(this, param);
        }
        removeParameter(name);
    }
}

void GenericVDNObject::registerBaseType()
{
    std::unique_ptr<GenericVDNObject> prototype(new GenericVDNObject());
    ObjectFactory::instance()->registerBaseType("GenericVDNObject", prototype.get());
    prototype.release(); // the factory owns it now
}

VDNObject* GenericVDNObject::clone() const
{
    // One allocation for the object and the block of its parameters.
    const ParamRoom room = paramRoomForClone();
    std::unique_ptr<GenericVDNObject> copy(new (room) GenericVDNObject());
    copy->offerParamRoom(sizeof(GenericVDNObject), room);
    // Not virtual: VDNObject::copyInternals always runs and gives the type and singleton flag
    // with the rest of the identity.
    copyInternals(copy.get());
    return copy.release();
}

void GenericVDNObject::copyInternals(GenericVDNObject* p_target) const
{
    VDNObject::copyInternals(static_cast<VDNObject*>(p_target));
    if (p_target == this)
        return; // copying into itself changes nothing: every entry is there already
    const Tables& from = readTables();
    if (from.schedMap.empty() && from.schedLinkMap.empty() && from.funcMap.empty()) {
        if (p_target->m_tables)
            p_target->m_tables->schedLinkMap.clear(); // the links are the source's, none
        return;
    }
    Tables& to = p_target->tables();
    for (const auto& entry : from.schedMap)
        to.schedMap.emplace(entry.first, nullptr); // an existing entry stays
    to.schedLinkMap = from.schedLinkMap;
    for (const auto& entry : from.funcMap)
        to.funcMap.emplace(entry.first, entry.second);
}

// The scheduler objects are checked before anything changes, so a second call fails with the
// scheduler message and leaves the object as it was.
void GenericVDNObject::initialize(const std::string& p_parentPath, const std::string& p_name)
{
    if (m_tables) { // a type without schedulers has none made
        for (const auto& entry : m_tables->schedMap) {
            if (entry.second != nullptr)
                throw data::invalid(
                    s_className, "initialize",
                    SystemMsg("Scheduler object of type '%1' in object '%2' is not null.")
                        .addArg(entry.first)
                        .addArg(p_name),
                    errtype::error);
        }
    }
    DataVDNObject::initialize(p_parentPath, p_name);
    if (m_tables) { // a type without schedulers has nothing to make, link or mark
        createSchedulerObjects(p_name);
        linkOwnSchedulers();
    }
    delayReferenceParams();
    setPending();
}

void GenericVDNObject::initialize(const std::string& p_name)
{
    initialize("", p_name);
}

void GenericVDNObject::createSchedulerObjects(const std::string& p_name)
{
    if (!m_tables)
        return;
    for (auto& entry : m_tables->schedMap)
        entry.second = new SchedulerObject(p_name, this, entry.first);
}

void GenericVDNObject::linkOwnSchedulers()
{
    for (const auto& link : getSchedLinkMap())
        findScheduler(link.first)->addChild(findScheduler(link.second), true);
}

void GenericVDNObject::delayReferenceParams()
{
    forEachParam([this](const std::string& p_name, const ParamDefinition* p_param) {
        if (!p_param->getRemoteType().empty())
            tables().delayedParams.insert(p_name);
    });
}

void GenericVDNObject::update()
{
    createDelayedParamLinks();
    runSchedulers(false);
}

void GenericVDNObject::updateTree()
{
    createDelayedParamLinks();
    runSchedulers(true);
}

// A calculation may remove schedulers of this object, or delete the object itself: each type is
// looked up again in turn, and the run ends with the object.
void GenericVDNObject::runSchedulers(bool p_force)
{
    if (!m_tables || m_tables->schedMap.empty())
        return;
    std::vector<std::string> types;
    types.reserve(m_tables->schedMap.size());
    for (const auto& entry : m_tables->schedMap)
        types.push_back(entry.first);
    const SchedulerRunScope scope(this);
    for (const std::string& type : types) {
        if (scope.objectDestroyed())
            return;
        const SchedMap& schedulers = getSchedMap(); // a calculation may have changed it
        const auto entry = schedulers.find(type);
        if (entry != schedulers.end() && entry->second != nullptr)
            entry->second->update(p_force);
    }
}

void GenericVDNObject::calculate(const std::string& p_schedulerType)
{
    const FuncMap& functions = getFuncMap();
    const auto function = functions.find(p_schedulerType);
    if (function == functions.end())
        return;
    const std::string& library = function->second.first;
    const std::string& name = function->second.second;
    std::unique_ptr<CalcBase> instance(SharedLibrary::instance()->getInstance(library, name));
    if (!instance)
        throw data::notFound(
            s_className, "calculate",
            SystemMsg("Calculate function '%1' in library '%2' for object type '%3' was not found.")
                .addArg(name)
                .addArg(library)
                .addArg(getType()),
            errtype::error);
    instance->calculate(this, p_schedulerType);
}

SchedulerObject* GenericVDNObject::getSchedulerObject(const std::string& p_schedulerType)
{
    const SchedMap& schedulers = getSchedMap();
    const auto entry = schedulers.find(p_schedulerType);
    if (entry == schedulers.end())
        throw data::notFound(s_className, "getSchedulerObject",
                             SystemMsg("Scheduler type '%1' for object type '%2' not found.")
                                 .addArg(p_schedulerType)
                                 .addArg(getType()),
                             errtype::error);
    return entry->second;
}

const SchedulerObject* GenericVDNObject::findScheduler(const std::string& p_schedulerType) const
{
    const SchedMap& schedulers = getSchedMap();
    const auto entry = schedulers.find(p_schedulerType);
    if (entry == schedulers.end())
        throw data::notFound(
            s_className, "findScheduler",
            SystemMsg("Scheduler type '%1' is not recognized.").addArg(p_schedulerType),
            errtype::error);
    return entry->second;
}

SchedulerObject* GenericVDNObject::findScheduler(const std::string& p_schedulerType)
{
    return const_cast<SchedulerObject*>(
        static_cast<const GenericVDNObject*>(this)->findScheduler(p_schedulerType));
}

bool GenericVDNObject::hasScheduler(const std::string& p_schedulerType) const
{
    return getSchedMap().count(p_schedulerType) != 0;
}

namespace
{
data::duplicate duplicateScheduler(const std::string& p_schedulerType)
{
    return data::duplicate(
        s_className, "addSchedulerObject",
        SystemMsg("Duplicate data: Scheduler type '%1' already exists.").addArg(p_schedulerType),
        errtype::error);
}
} // namespace

void GenericVDNObject::addScheduler(const std::string& p_schedulerType)
{
    if (!tables().schedMap.emplace(p_schedulerType, nullptr).second)
        throw duplicateScheduler(p_schedulerType);
}

void GenericVDNObject::addCompleteScheduler(const std::string& p_schedulerType)
{
    std::unique_ptr<SchedulerObject> scheduler(
        new SchedulerObject(getName(), this, p_schedulerType));
    if (!tables().schedMap.emplace(p_schedulerType, scheduler.get()).second)
        throw duplicateScheduler(p_schedulerType);
    scheduler.release();
}

void GenericVDNObject::removeScheduler(const std::string& p_schedulerType)
{
    if (!hasScheduler(p_schedulerType))
        throw data::notFound(
            s_className, "removeScheduler",
            SystemMsg("%1 '%2' does not exist.").addArg("Scheduler").addArg(p_schedulerType),
            errtype::error);
    SchedMap& schedulers = m_tables->schedMap;
    const auto entry = schedulers.find(p_schedulerType);
    delete entry->second;
    schedulers.erase(entry);
}

void GenericVDNObject::addSchedulerLink(const std::string& p_from, const std::string& p_to)
{
    const auto range = getSchedLinkMap().equal_range(p_from);
    for (auto link = range.first; link != range.second; ++link) {
        if (link->second == p_to)
            throw data::duplicate(s_className, "addSchedulerLink",
                                  SystemMsg("Duplicate scheduler link between '%1:%2' and '%1:%3'.")
                                      .addArg(getName())
                                      .addArg(p_from)
                                      .addArg(p_to),
                                  errtype::error);
    }
    tables().schedLinkMap.emplace(p_from, p_to); // after the pairs with the same "from"
}

void GenericVDNObject::addFunction(const std::string& p_schedulerType, const std::string& p_library,
                                   const std::string& p_function)
{
    if (!hasScheduler(p_schedulerType))
        throw data::notFound(s_className, "addFunction",
                             SystemMsg("Scheduler type '%1' for object type '%2' not found.")
                                 .addArg(p_schedulerType)
                                 .addArg(getType()),
                             errtype::error);
    if (!tables().funcMap.emplace(p_schedulerType, std::make_pair(p_library, p_function)).second)
        throw data::duplicate(
            s_className, "addFunction",
            SystemMsg("Duplicate data: Scheduler type '%1' for object type '%2' already exists.")
                .addArg(p_schedulerType)
                .addArg(getType()),
            errtype::error);
}

void GenericVDNObject::setPending()
{
    if (!m_tables)
        return; // no scheduler to mark
    for (const auto& entry : m_tables->schedMap) {
        if (entry.second != nullptr)
            entry.second->setPending();
    }
}

bool GenericVDNObject::hasPending() const
{
    const SchedMap& schedulers = getSchedMap();
    return std::any_of(schedulers.begin(), schedulers.end(),
                       [](const SchedMap::value_type& p_entry) {
                           return p_entry.second != nullptr && p_entry.second->isPending();
                       });
}

std::uint8_t GenericVDNObject::getAllUpdateModes() const
{
    std::uint8_t highest = SchedulerObject::UPDATE_NORMAL;
    for (const auto& entry : getSchedMap()) {
        if (entry.second != nullptr)
            highest = std::max(highest, entry.second->getUpdateMode());
    }
    return highest;
}

std::uint8_t GenericVDNObject::getUpdateMode() const
{
    const std::uint8_t highest = getAllUpdateModes();
    if ((highest & SchedulerObject::UPDATE_SUSPENDED) != 0)
        return SchedulerObject::UPDATE_SUSPENDED;
    if ((highest & SchedulerObject::UPDATE_SUSPEND_CHILDREN) != 0)
        return SchedulerObject::UPDATE_SUSPEND_CHILDREN;
    if ((highest & SchedulerObject::UPDATE_SUSPENDED_BY_PARENT) != 0)
        return SchedulerObject::UPDATE_SUSPENDED_BY_PARENT;
    return highest;
}

// Suspending the children of an object suspends the schedulers of other objects that depend on
// it; its own child schedulers follow the mode of their parents. Resuming names, as the previous
// mode of the dependents, the mode the suspension handed them: a scheduler keeps a mode above its
// previous one, so naming the object's own mode would leave them suspended for ever. A dependent
// that another suspended parent still holds keeps its mode (the scheduler checks its parents).
void GenericVDNObject::setUpdateMode(std::uint8_t p_mode)
{
    const std::uint8_t previous = getAllUpdateModes();
    for (const auto& entry : getSchedMap()) {
        if (entry.second != nullptr)
            entry.second->setUpdateMode(p_mode, previous);
    }
    std::uint8_t forDependents = SchedulerObject::UPDATE_NORMAL;
    std::uint8_t dependentsPrevious = previous;
    if (p_mode == SchedulerObject::UPDATE_SUSPEND_CHILDREN)
        forDependents = previous | SchedulerObject::UPDATE_SUSPENDED;
    else if (p_mode != SchedulerObject::UPDATE_NORMAL)
        return;
    else if ((previous & SchedulerObject::UPDATE_SUSPEND_CHILDREN) != 0)
        dependentsPrevious = previous | SchedulerObject::UPDATE_SUSPENDED;
    for (const auto& entry : getSchedMap()) {
        if (entry.second == nullptr)
            continue;
        for (const auto& child : entry.second->getChildren()) {
            if (child.first->getVDNObject() != this)
                child.first->setUpdateMode(forDependents, dependentsPrevious);
        }
    }
}

std::string
GenericVDNObject::describeLinks(const std::map<SchedulerObject*, std::uint32_t>& p_links)
{
    if (p_links.empty())
        return "       none\n";
    std::vector<std::pair<SchedulerObject*, std::uint32_t>> sorted(p_links.begin(), p_links.end());
    std::stable_sort(sorted.begin(), sorted.end(), byPathAndType);
    std::string text;
    for (const auto& link : sorted)
        text += "       " + link.first->getPath() + "::" + link.first->getType() + " (" +
                std::to_string(link.second) + ")\n";
    return text;
}

std::string GenericVDNObject::getSchedulerInfo() const
{
    std::string text = "\nScheduler list for " + getType() + ":" + getName() + "\n";
    for (const auto& entry : getSchedMap()) {
        static const SchedulerObject::LinkMap s_noLinks;
        const SchedulerObject* scheduler = entry.second;
        text += "  " + entry.first + "\n";
        text += "    Parents:\n" + describeLinks(scheduler ? scheduler->getParents() : s_noLinks);
        text += "    Children:\n" + describeLinks(scheduler ? scheduler->getChildren() : s_noLinks);
    }
    return text;
}

std::vector<VDNObject*> GenericVDNObject::getSchedulerParentObjects() const
{
    if (!m_tables)
        return std::vector<VDNObject*>();
    std::set<VDNObject*> owners;
    for (const auto& entry : getSchedMap()) {
        if (entry.second == nullptr)
            continue;
        for (const auto& parent : entry.second->getParents()) {
            VDNObject* owner = parent.first->getVDNObject();
            if (owner != nullptr && owner != this)
                owners.insert(owner);
        }
    }
    std::vector<VDNObject*> result(owners.begin(), owners.end());
    std::stable_sort(result.begin(), result.end(), [](const VDNObject* p_a, const VDNObject* p_b) {
        return p_a->getPath() < p_b->getPath();
    });
    return result;
}

void GenericVDNObject::write(std::ostream& p_os) const
{
    VDNObject::write(p_os);
    p_os << "m_schedMap=" << '"' << "{";
    for (const auto& entry : getSchedMap())
        p_os << '"' << entry.first << " \"," << static_cast<const void*>(entry.second) << ";"
             << std::endl;
    p_os << "}" << std::endl;
    p_os << "m_schedLinkMap=" << '"' << "{";
    for (const auto& link : getSchedLinkMap())
        p_os << '"' << link.first << " \",\"" << link.second << "\";" << std::endl;
    p_os << "}" << std::endl;
    p_os << "m_funcMap=" << '"' << "{";
    for (const auto& function : getFuncMap())
        p_os << '"' << function.first << " \",\"" << function.second.first << " \",\""
             << function.second.second << ";" << std::endl;
    p_os << "}" << std::endl;
    p_os << "m_delayedParams=" << '"' << "{";
    for (const std::string& name : getDelayedParams())
        p_os << '"' << name << " \"," << std::endl;
    p_os << "}" << std::endl;
}

bool GenericVDNObject::getBoundingBox(TripletBase<float>&, TripletBase<float>&)
{
    return false;
}

void GenericVDNObject::setObjectFinder(RelatedObjectFinderIF* p_finder)
{
    if (p_finder == s_objectFinder)
        return;
    delete s_objectFinder;
    s_objectFinder = p_finder;
}

void GenericVDNObject::setExpressionLinkFinder(ExpressionLinkFinder* p_finder)
{
    s_linkFinder = p_finder;
}

std::ostream& operator<<(std::ostream& p_os, const GenericVDNObject& p_object)
{
    p_object.write(p_os);
    return p_os;
}

} // namespace qor
