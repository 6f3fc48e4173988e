#include "QORVDNCore/VDNObject.h"

#include "QORVDNCore/DependentUpdates.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/ParentChildInfo.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/StringUtilities.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace qor
{
namespace
{
const char* const s_className = "VDNObject";

// Length, first and last character of a name in one word: names that differ in any of them are
// told apart without reading their texts.
std::uint64_t nameMark(const std::string& p_name)
{
    if (p_name.empty())
        return 0;
    return (static_cast<std::uint64_t>(p_name.size()) << 16) |
           (static_cast<std::uint64_t>(static_cast<unsigned char>(p_name.front())) << 8) |
           static_cast<std::uint64_t>(static_cast<unsigned char>(p_name.back()));
}

[[noreturn]] void throwNullPointer(const char* p_method, const char* p_argument)
{
    throw internal::nullPointer(s_className, p_method, nullInputMessage(p_argument),
                                errtype::error);
}
} // namespace

VDNObject::VDNObject() : m_type(noType()), m_parentChildInfo(NullParentChildInfo::instance()) {}

VDNObject::~VDNObject()
{
    forEachParam([this](const std::string&, ParamDefinition* p_param) { destroyParam(p_param); });
    freeParamBlock();
    dropKeys();
}

// The block came from the plain operator new, unless it is in the object's own allocation.
void VDNObject::freeParamBlock()
{
    if (m_paramBlock == nullptr)
        return;
    if (m_blockRoom == BlockRoom::none)
        ::operator delete(m_paramBlock);
    m_paramBlock = nullptr;
    m_paramBlockSize = 0;
}

void* VDNObject::operator new(std::size_t p_size)
{
    return ::operator new(p_size);
}

void* VDNObject::operator new(std::size_t p_size, ParamRoom p_room)
{
    return ::operator new(p_size + p_room.bytes);
}

void VDNObject::operator delete(void* p_memory) noexcept
{
    ::operator delete(p_memory);
}

void VDNObject::operator delete(void* p_memory, ParamRoom) noexcept
{
    ::operator delete(p_memory);
}

// As much as cloneParamsInto would put in one block; nothing when it would clone one by one.
VDNObject::ParamRoom VDNObject::paramRoomForClone() const
{
    const std::size_t count =
        m_paramMapBuilt ? (m_paramMap ? m_paramMap->size() : 0) : m_paramBlockSize;
    if (count > std::numeric_limits<std::uint16_t>::max())
        return ParamRoom{0};
    return ParamRoom{count * sizeof(ParamDefinition)};
}

// The clone's class puts its parameters right behind it: its size is a multiple of its
// alignment, which is at least that of a parameter (both hold pointers).
void VDNObject::offerParamRoom(std::size_t p_objectSize, ParamRoom p_room)
{
    static_assert(alignof(VDNObject) >= alignof(ParamDefinition), "room behind an object");
    const std::size_t count = p_room.bytes / sizeof(ParamDefinition);
    if (count == 0 || m_paramBlock != nullptr || !m_paramMapBuilt ||
        (p_objectSize % alignof(ParamDefinition)) != 0)
        return;
    // The object is the start of its allocation (clone made it with new), whose room follows.
    m_paramBlock = reinterpret_cast<ParamDefinition*>(reinterpret_cast<char*>(this) + p_objectSize);
    m_paramBlockSize = static_cast<std::uint16_t>(count);
    m_blockRoom = BlockRoom::offered;
}

void VDNObject::dropKeys() const
{
    if (m_keys != nullptr && --m_keys->holders == 0)
        delete m_keys;
    m_keys = nullptr;
}

// A parameter of the block made by copyInternals is ended in place; any other was allocated on
// its own.
void VDNObject::destroyParam(ParamDefinition* p_param) const
{
    const std::less<const ParamDefinition*> before;
    const bool inBlock = m_paramBlock != nullptr && !before(p_param, m_paramBlock) &&
                         before(p_param, m_paramBlock + m_paramBlockSize);
    if (inBlock)
        p_param->~ParamDefinition();
    else
        delete p_param;
}

// --- navigation ------------------------------------------------------------------------------

std::vector<VDNObject*> VDNObject::getChildObjects() const
{
    return m_parentChildInfo->getChildObjects();
}

std::vector<VDNObject*> VDNObject::getChildObjectsByName(const std::string& p_name) const
{
    return m_parentChildInfo->getChildObjectsByName(p_name);
}

std::vector<VDNObject*> VDNObject::getChildObjectsByType(const std::string& p_type) const
{
    return m_parentChildInfo->getChildObjectsByType(p_type);
}

std::vector<VDNObject*> VDNObject::getChildObjectsByCategory(const std::string& p_category) const
{
    std::vector<VDNObject*> children = getChildObjects();
    children.erase(
        std::remove_if(children.begin(), children.end(),
                       [&](const VDNObject* p_child) { return !p_child->isA(p_category); }),
        children.end());
    return children;
}

VDNObject* VDNObject::getParentObject() const
{
    VDNObject* parent = m_parentChildInfo->getParentObject();
    return parent ? parent : ObjectDB::instance()->getRoot();
}

void VDNObject::setParentChildInfo(const ParentChildInfo* p_info)
{
    m_parentChildInfo = p_info ? p_info : NullParentChildInfo::instance();
}

// --- schedulers, dependents, defaults -------------------------------------------------------

std::vector<VDNObject*> VDNObject::getSchedulerParentObjects() const
{
    return std::vector<VDNObject*>();
}

void VDNObject::addDependent(VDNObject* p_object, ParamDefinition* p_param)
{
    rare().dependents.insert(Dependent(p_object, p_param));
}

void VDNObject::delDependent(VDNObject* p_object, ParamDefinition* p_param)
{
    if (m_rare)
        m_rare->dependents.erase(Dependent(p_object, p_param));
}

void VDNObject::deleteAllDependent()
{
    if (m_rare)
        m_rare->dependents.clear();
}

const std::set<Dependent>& VDNObject::getDependents() const
{
    static const std::set<Dependent> s_none;
    return m_rare ? m_rare->dependents : s_none;
}

VDNObject::Rare& VDNObject::rare()
{
    if (!m_rare)
        m_rare = std::make_unique<Rare>();
    return *m_rare;
}

bool VDNObject::hasValidData() const
{
    return m_validData;
}

bool VDNObject::getBoundingBox(TripletBase<float>&, TripletBase<float>&)
{
    return false;
}

void VDNObject::setObjectRules(const refcnt_ptr<const ObjectRules>& p_rules)
{
    m_objectRules = p_rules;
}

const ObjectRules* VDNObject::getObjectRules() const
{
    return m_objectRules.get();
}

void VDNObject::registerBaseTypeWithFactory(const std::string& p_className, VDNObject* p_prototype)
{
    ObjectFactory::instance()->registerBaseType(p_className, p_prototype);
}

void VDNObject::copyInternals(VDNObject* p_target) const
{
    if (!p_target)
        throwNullPointer("copyInternals", "p_target");
    // A fresh clone (nearly every target) gets what addParameter would give it, in one block.
    const bool fresh = p_target->m_paramMapBuilt &&
                       (!p_target->m_paramMap || p_target->m_paramMap->empty()) &&
                       !p_target->m_notify &&
                       (!p_target->m_paramBlock || p_target->m_blockRoom == BlockRoom::offered) &&
                       p_target != this;
    if (fresh && cloneParamsInto(*p_target)) {
        copyIdentityTo(p_target);
        return;
    }
    forEachParam([p_target](const std::string&, const ParamDefinition* p_param) {
        // The target owns a clone only once it has accepted it; a refused one is ours to free.
        std::unique_ptr<ParamDefinition> clone(p_param->clone());
        p_target->addParameter(clone.get());
        clone.release();
    });
    copyIdentityTo(p_target);
}

void VDNObject::copyIdentityTo(VDNObject* p_target) const
{
    p_target->m_isSingleton = m_isSingleton;
    p_target->m_cat = m_cat;
    p_target->m_type = m_type;
    p_target->m_objectRules = m_objectRules;
}

// The same names, each with a clone of the parameter, all in one allocation, which the target
// frees when it goes; the target builds no map until it needs one. The rules of each clone give
// its key, so every parameter must be filed under its own name; false and the target untouched
// when one is not (a host gave it rules of another name). Nothing is left over when a clone
// fails.
bool VDNObject::cloneParamsInto(VDNObject& p_target) const
{
    const std::size_t count =
        m_paramMapBuilt ? (m_paramMap ? m_paramMap->size() : 0) : m_paramBlockSize;
    if (count == 0)
        return true;
    if (count > std::numeric_limits<std::uint16_t>::max())
        return false; // more than the block counts: cloned one by one
    ParamKeys* const keys = keysForClone();
    if (keys == nullptr)
        return false;
    // The room the target was made with, when it has room for them all.
    const bool inRoom =
        p_target.m_blockRoom == BlockRoom::offered && p_target.m_paramBlockSize >= count;
    void* block = nullptr;
    auto* params = static_cast<ParamDefinition*>(nullptr);
    std::size_t made = 0;
    try {
        block = inRoom ? static_cast<void*>(p_target.m_paramBlock)
                       : ::operator new(count * sizeof(ParamDefinition));
        params = static_cast<ParamDefinition*>(block);
        for (; made < count; ++made) {
            const ParamDefinition* source =
                m_paramMapBuilt ? keys->entries[made].source : m_paramBlock + made;
            source->cloneAt(params + made);
        }
    } catch (...) {
        // A clone that failed was not made.
        std::destroy_n(params, made);
        if (!inRoom)
            ::operator delete(block);
        if (--keys->holders == 0)
            delete keys;
        throw;
    }
    p_target.dropKeys();
    if (!inRoom && p_target.m_blockRoom == BlockRoom::offered)
        p_target.m_blockRoom = BlockRoom::none; // the room stays unused: the block is its own
    else if (inRoom)
        p_target.m_blockRoom = BlockRoom::used;
    p_target.m_paramBlock = params;
    p_target.m_keys = keys;
    p_target.m_paramBlockSize = static_cast<std::uint16_t>(count);
    p_target.m_paramMapBuilt = false;
    return true;
}

// The table is shared as long as every parameter still has the rules its entry holds: a clone's
// own keys, or the table kept from the last clone of a map (whose entries' parameters are the
// map's as long as no parameter joined or left it). Otherwise a new one is built; a map keeps
// it, a clone hands it to the target alone. The count is a plain one, as refcnt_ptr's is: the
// library runs on one thread, so two clones of one source are never made at once.
VDNObject::ParamKeys* VDNObject::keysForClone() const
{
    if (m_keys != nullptr) {
        const std::vector<ParamKeys::Entry>& entries = m_keys->entries;
        bool same = true;
        for (std::size_t index = 0; same && index < entries.size(); ++index) {
            const ParamDefinition* param =
                m_paramMapBuilt ? entries[index].source : m_paramBlock + index;
            same = param->getRules().get() == entries[index].rules.get();
        }
        if (same) {
            ++m_keys->holders;
            return m_keys;
        }
        if (m_paramMapBuilt)
            dropKeys();
    }
    ParamKeys* keys = buildKeys();
    if (keys != nullptr && m_paramMapBuilt) {
        m_keys = keys;
        ++keys->holders;
    }
    return keys;
}

VDNObject::ParamKeys* VDNObject::buildKeys() const
{
    std::unique_ptr<ParamKeys> keys(new ParamKeys());
    keys->entries.reserve(m_paramMapBuilt ? (m_paramMap ? m_paramMap->size() : 0)
                                          : m_paramBlockSize);
    bool byName = true;
    forEachParam([&](const std::string& p_name, const ParamDefinition* p_param) {
        byName = byName && p_param->getName() == p_name;
        if (byName)
            keys->entries.push_back(
                ParamKeys::Entry{p_param->getRules(), p_param, nameMark(p_name)});
    });
    return byName ? keys.release() : nullptr;
}

// --- parameters ------------------------------------------------------------------------------

bool VDNObject::hasParam(const std::string& p_name) const
{
    return lookupParam(p_name) != nullptr;
}

ParamDefinition* VDNObject::lookupParam(const std::string& p_name) const
{
    if (m_paramMapBuilt) {
        if (!m_paramMap)
            return nullptr;
        auto found = m_paramMap->find(p_name);
        return found == m_paramMap->end() ? nullptr : found->second;
    }
    const ParamKeys::Entry* const begin = m_keys->entries.data();
    const ParamKeys::Entry* const end = begin + m_paramBlockSize;
    // Few parameters (nearly every type): a scan that compares the marks first beats a search
    // that compares the texts (names of one type often share a length, and a start or an end, as
    // "Value 1" and "Value 2" do).
    if (m_paramBlockSize <= 16) {
        const std::uint64_t mark = nameMark(p_name);
        for (const ParamKeys::Entry* entry = begin; entry != end; ++entry) {
            if (entry->mark != mark)
                continue;
            // Equal marks: equal lengths.
            if (std::memcmp(entry->rules->m_name.data(), p_name.data(), p_name.size()) == 0)
                return m_paramBlock + (entry - begin);
        }
        return nullptr;
    }
    const ParamKeys::Entry* found = std::lower_bound(
        begin, end, p_name, [](const ParamKeys::Entry& p_entry, const std::string& p_wanted) {
            return p_entry.rules->m_name < p_wanted;
        });
    return found != end && found->rules->m_name == p_name ? m_paramBlock + (found - begin)
                                                          : nullptr;
}

const VDNObject::ParamMap& VDNObject::getParamMap() const
{
    return const_cast<VDNObject*>(this)->paramMap();
}

// The map, built from the clone's entries the first time it is needed (they are in name order
// already). Until then the object has exactly the parameters of its block.
VDNObject::ParamMap& VDNObject::paramMap()
{
    if (m_paramMapBuilt) {
        if (!m_paramMap)
            m_paramMap = std::make_unique<ParamMap>();
        return *m_paramMap;
    }
    auto built = std::make_unique<ParamMap>();
    for (std::size_t index = 0; index < m_paramBlockSize; ++index)
        built->emplace_hint(built->end(), m_keys->entries[index].rules->m_name,
                            m_paramBlock + index);
    m_paramMap = std::move(built);
    m_paramMapBuilt = true;
    dropKeys(); // the map holds the names now
    return *m_paramMap;
}

const ParamDefinition* VDNObject::getParam(const std::string& p_name) const
{
    const ParamDefinition* param = findParam(p_name);
    if (!param)
        throw data::notFound(
            s_className, "getParam",
            SystemMsg("Parameter '%1' does not exist on object %2.").addArg(p_name).addArg(m_path),
            errtype::error);
    return param;
}

std::string VDNObject::getValue(const std::string& p_name) const
{
    return getParam(p_name)->getValue(false, "", false);
}

int VDNObject::getIntValue(const std::string& p_name) const
{
    return getParam(p_name)->getIntValue();
}

float VDNObject::getFloatValue(const std::string& p_name) const
{
    return getParam(p_name)->getFloatValue();
}

float VDNObject::getFloatValue(const std::string& p_name, const std::string& p_units) const
{
    return getParam(p_name)->getFloatValue(p_units);
}

Quantity VDNObject::getQuantityValue(const std::string& p_name) const
{
    return getParam(p_name)->getQuantityValue();
}

bool VDNObject::getBoolValue(const std::string& p_name) const
{
    return getParam(p_name)->getBoolValue();
}

TripletBase<float> VDNObject::getTripletValue(const std::string& p_name) const
{
    return getParam(p_name)->getTripletValue();
}

TripletBase<float> VDNObject::getTripletValue(const std::string& p_name,
                                              const std::string& p_units) const
{
    return getParam(p_name)->getTripletValue(p_units);
}

std::vector<int> VDNObject::getIntArray(const std::string& p_name) const
{
    return getParam(p_name)->getIntArray();
}

std::vector<float> VDNObject::getFloatArray(const std::string& p_name) const
{
    return getParam(p_name)->getFloatArray();
}

std::vector<float> VDNObject::getFloatArray(const std::string& p_name,
                                            const std::string& p_units) const
{
    return getParam(p_name)->getFloatArray(p_units);
}

bool VDNObject::isParamChanged(const std::string& p_name) const
{
    return getParam(p_name)->isChanged();
}

void VDNObject::clearChangedParameters(const std::string& p_localType)
{
    forEachParam([&p_localType](const std::string&, ParamDefinition* p_param) {
        if (p_localType.empty() || p_param->getLocalType() == p_localType)
            p_param->clearChanged();
    });
}

std::vector<std::string> VDNObject::getParamNames(ParamFilter p_filter) const
{
    std::vector<std::string> names;
    names.reserve(m_paramMapBuilt ? (m_paramMap ? m_paramMap->size() : 0) : m_paramBlockSize);
    forEachParam([&](const std::string& p_name, const ParamDefinition* p_param) {
        int selector = p_param->isInternal() ? INTERNAL_PARAMS : EXTERNAL_PARAMS;
        if (p_filter & selector)
            names.push_back(p_name);
    });
    return names;
}

void VDNObject::getNamedParams(ParamFilter p_filter, std::vector<NamedParam>& p_out) const
{
    p_out.clear();
    forEachParam([&](const std::string& p_name, const ParamDefinition* p_param) {
        int selector = p_param->isInternal() ? INTERNAL_PARAMS : EXTERNAL_PARAMS;
        if (p_filter & selector)
            p_out.emplace_back(&p_name, p_param);
    });
}

void VDNObject::unsetParam(const std::string& p_name)
{
    ParamDefinition* param = findParam(p_name);
    if (!param)
        return;
    // A copy: the set below may switch the parameter's rules, or remove the parameter.
    std::string defaultValue = param->getDefaultValue();
    if (param->isAllowedValue(defaultValue)) {
        setValue(p_name, defaultValue);
        // Looked up again whatever the default: a subclass's setValue may have removed it.
        param = findParam(p_name);
        if (!param)
            return;
    }
    param->unset();
}

void VDNObject::addParameter(ParamDefinition* p_param)
{
    if (!p_param)
        throwNullPointer("addParameter", "p_param");
    const std::string name = p_param->getName();
    ParamMap& params = paramMap();
    dropKeys(); // the parameters its entries name change
    // One search serves the test and the insertion.
    const auto place = params.lower_bound(name);
    if (place != params.end() && place->first == name)
        throw data::duplicate(
            s_className, "addParameter",
            SystemMsg("Duplicate data: Parameter '%1' already exists.").addArg(name),
            errtype::error);
    if (!m_notify) {
        params.emplace_hint(place, name, p_param);
        return;
    }
    // Refused here (it has an observer already) before anything is stored.
    p_param->registerChangeObserver(this);
    params.emplace_hint(place, name, p_param);
    try {
        m_notify->paramChanged(this, p_param);
    } catch (...) {
        // The caller keeps a parameter that the addition threw for.
        params.erase(name);
        p_param->registerChangeObserver(nullptr);
        throw;
    }
}

void VDNObject::addParameter(ParamDefinition* p_param, const ContextRules& p_rulesByContext)
{
    if (!p_param)
        throwNullPointer("addParameter", "p_param");
    // Checked before the rules are recorded: rules kept for a refused duplicate would later
    // switch the rules of the parameter that was already there.
    if (!hasParam(p_param->getName())) {
        rare().contextRules.emplace_back(p_param->getName(), p_rulesByContext);
    }
    try {
        addParameter(p_param);
    } catch (...) {
        if (m_rare && !hasParam(p_param->getName()))
            m_rare->contextRules.pop_back();
        throw;
    }
}

void VDNObject::removeParameter(const std::string& p_name)
{
    // A copy: p_name may be the parameter's own name, which goes with it.
    const std::string name = p_name; // NOLINT(performance-unnecessary-copy-initialization)
    ParamMap& params = paramMap();
    dropKeys(); // the parameters its entries name change
    auto found = params.find(name);
    if (found == params.end())
        throw data::notFound(s_className, "removeParameter",
                             SystemMsg("%1 '%2' does not exist.").addArg("Parameter").addArg(name),
                             errtype::error);
    destroyParam(found->second);
    params.erase(found);
    if (m_notify)
        m_notify->paramDeleted(this, name);
}

// --- change notification ---------------------------------------------------------------------

void VDNObject::registerObjectChangeNotify(ObjectChangeNotify* p_notify)
{
    if (m_notify && p_notify)
        throw internal::error(
            s_className, "registerObjectChangeNotify",
            SystemMsg("Attempt to register ObjectChangeNotify when one is already registered."),
            errtype::error);
    if (!p_notify) {
        forEachParam([](const std::string&, ParamDefinition* p_param) {
            p_param->registerChangeObserver(nullptr);
        });
        m_notify = nullptr;
        return;
    }
    // Every parameter or none: a parameter that refuses us undoes the ones already done.
    std::vector<ParamDefinition*> observed;
    try {
        forEachParam([&](const std::string&, ParamDefinition* p_param) {
            p_param->registerChangeObserver(this);
            observed.push_back(p_param);
        });
    } catch (...) {
        for (ParamDefinition* param : observed)
            param->registerChangeObserver(nullptr);
        throw;
    }
    m_notify = p_notify;
}

void VDNObject::paramChanged(const ParamDefinition* p_param)
{
    notifyParamChanged(p_param);
    switchContextRules(p_param);
}

void VDNObject::notifyParamChanged(const ParamDefinition* p_param) const
{
    if (!m_notify)
        return;
    if (!p_param->hasBeenSet() && p_param->getExpression().empty())
        m_notify->paramDeleted(this, p_param->getName());
    else
        m_notify->paramChanged(this, p_param);
}

void VDNObject::switchContextRules(const ParamDefinition* p_param)
{
    if (!m_rare || m_rare->contextRules.empty() || !m_objectRules)
        return;
    const std::string& contextName = m_objectRules->getContextRuleName();
    if (contextName.empty() || findParam(contextName) != p_param)
        return;
    const std::string context = p_param->getExpression();
    for (const auto& entry : m_rare->contextRules) {
        ParamDefinition* param = findParam(entry.first);
        auto rules = entry.second.find(context);
        if (param && rules != entry.second.end())
            param->setRules(rules->second);
    }
}

// --- dependents of a deleted object ----------------------------------------------------------

bool VDNObject::withoutReferencesToThis(const VDNObject* p_referrer, const std::string& p_value,
                                        std::vector<std::string>& p_kept) const
{
    std::vector<std::string> items = ParamDefinition::splitValue(p_value);
    bool emptied = false;
    for (std::string& item : items) {
        // An empty item refers to nothing (resolved, it would name the referrer's parent).
        if (item.empty())
            continue;
        try {
            if (p_referrer->getRelativeObject(item) == this) {
                item.clear();
                emptied = true;
            }
        } catch (const data::notFound&) {
            // Not a reference to an existing object: left alone.
        }
    }
    items.erase(std::remove(items.begin(), items.end(), std::string()), items.end());
    p_kept = std::move(items);
    return emptied;
}

void VDNObject::addToDependentUpdates(DependentUpdates* p_updates) const
{
    if (!p_updates)
        throwNullPointer("addToDependentUpdates", "p_updates");
    for (const Dependent& dependent : getDependents()) {
        VDNObject* referrer = dependent.getObject();
        const ParamDefinition* param = dependent.getParam();
        std::vector<std::string> kept;
        if (!referrer || !param || !withoutReferencesToThis(referrer, param->getExpression(), kept))
            continue;
        p_updates->setModifiedParam(referrer->getPath(), param->getName(),
                                    StringUtilities::vectorToString(kept, ","),
                                    param->isInternal());
    }
    for (const VDNObject* child : getChildObjects())
        child->addToDependentUpdates(p_updates);
}

// --- debug dump ------------------------------------------------------------------------------

void VDNObject::write(std::ostream& p_os) const
{
    p_os << "m_name=\"" << m_name << "\"" << std::endl;
    p_os << "m_type=\"" << *m_type << "\"" << std::endl;
    p_os << "m_paramMap={" << std::endl;
    forEachParam([&p_os](const std::string& p_name, const ParamDefinition* p_param) {
        p_os << "\"" << p_name << " \"," << static_cast<const void*>(p_param) << ";" << std::endl;
    });
    p_os << "}" << std::endl;
    p_os << "m_cat=not yet implemented." << std::endl;
    p_os << "m_isSingleton=" << m_isSingleton << std::endl;
    p_os << "m_dependents={" << std::endl;
    for (const Dependent& dependent : getDependents())
        p_os << "\"" << dependent.getObjPath() << "\",\"" << dependent.getParamName() << "\";"
             << std::endl;
    p_os << "}" << std::endl;
}

std::ostream& operator<<(std::ostream& p_os, const VDNObject& p_object)
{
    p_object.write(p_os);
    return p_os;
}
} // namespace qor
