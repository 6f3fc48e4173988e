#include "QORVDNCore/ObjectDB.h"

#include "ObjectHolder.h"
#include "ObjectSearchCache.h"
#include "QORVDNCore/RootVDNObject.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/CurrentException.h"
#include "QORError/ErrorMsg.h"
#include "QORError/ErrorReporter.h"
#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/PathUtils.h"
#include "QORUtilities/RunSort.h"
#include "QORUtilities/StringUtilities.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <new>

namespace qor
{

namespace
{

const char* const s_className = "ObjectDB";
const char* const s_allObjects = "ALL OBJECTS";
const std::string s_stateSeparator = "\n" + std::string(51, '-') + "\n";

std::string identityPath(const std::string& p_path)
{
    return p_path;
}

// The root's own path, or none: told without a comparison with a C string, which measures it
// first (every lookup that misses asks).
bool namesRoot(const std::string& p_path)
{
    return p_path.empty() || (p_path.size() == 1 && p_path[0] == '/');
}

[[noreturn]] void throwEmptyInput(const char* p_method, const char* p_argument)
{
    throw data::invalid(s_className, p_method, emptyInputMessage(p_argument), errtype::error);
}

[[noreturn]] void throwInvalidObject(const char* p_field)
{
    throw data::invalid(s_className, "addObject",
                        SystemMsg("Invalid VDNObject. %1 field is empty.").addArg(p_field),
                        errtype::error);
}

std::vector<std::string> namesOf(const std::vector<VDNObject*>& p_objects)
{
    std::vector<std::string> names;
    names.reserve(p_objects.size());
    for (const VDNObject* object : p_objects) {
        names.push_back(object->getName());
    }
    return names;
}

// Runs a step whose errors are reported rather than thrown: the removal of one object (the
// deletion goes on, the object being out of the index and the cache whatever happens here) and
// the listener's calls made where the database's change is already complete. p_operation names
// what failed in the messages of errors that are not the library's own.
template <typename Step>
void runReportingErrors(const char* p_method, const char* p_operation, Step p_step)
{
    auto reportFailure = [p_method](const std::string& p_message) {
        ErrorReporter::instance()->report(
            ErrorMsg(s_className, p_method, p_message, errtype::fatal));
    };
    try {
        p_step();
    } catch (...) {
        const CaughtException caught = classifyCurrentException();
        if (caught.error != nullptr)
            ErrorReporter::instance()->report(*caught.error);
        else if (caught.kind == ExceptionKind::outOfMemory)
            reportFailure(
                SystemMsg("Operation '%1' failed. Insufficient memory.").addArg(p_operation));
        else
            reportFailure(SystemMsg("Operation '%1' failed (system exception: %2).")
                              .addArg(p_operation)
                              .addArg(caught.kind == ExceptionKind::standard
                                          ? caught.text
                                          : "unknown exception"));
    }
}

} // namespace

ObjectDB* ObjectDB::m_instance = nullptr;
ObjectDB::PathNormaliseFun ObjectDB::m_pathNormaliseFun = &identityPath;
std::uint64_t ObjectDB::s_lookupEpoch = 0;
ObjectSearchIF* ObjectDB::s_searchIF = nullptr;

ObjectChangeNotify::~ObjectChangeNotify() = default;

bool ObjectHolderPathLess::operator()(const ObjectHolder* p_left, const ObjectHolder* p_right) const
{
    return p_left->m_indexPath < p_right->m_indexPath;
}
ObjectSearchIF::~ObjectSearchIF() = default;

// The list of the path order from its first holder on.
class ObjectDB::OrderedRange
{
public:
    class Iterator
    {
    public:
        explicit Iterator(ObjectHolder* p_at) : m_at(p_at) {}
        ObjectHolder* operator*() const { return m_at; }
        Iterator& operator++()
        {
            m_at = m_at->m_nextOrdered;
            return *this;
        }
        bool operator!=(const Iterator& p_other) const { return m_at != p_other.m_at; }

    private:
        ObjectHolder* m_at;
    };

    explicit OrderedRange(ObjectHolder* p_first) : m_first(p_first) {}
    Iterator begin() const { return Iterator(m_first); }
    Iterator end() const { return Iterator(nullptr); }

private:
    ObjectHolder* m_first;
};

ObjectDB::OrderedRange ObjectDB::inOrder() const
{
    mergeUnordered();
    return OrderedRange(m_orderedFirst);
}

// Remembers, for one object being deleted, the listener registered when its deletion began and
// the object's path; on leaving (normally or by an error) it clears the pending flag of whatever
// object the path names now and tells that listener the deletion ended.
class ObjectDB::ObjectDeletionScope
{
public:
    explicit ObjectDeletionScope(const ObjectDB& p_db) : m_db(p_db), m_listener(p_db.m_listener) {}
    ObjectDeletionScope(const ObjectDeletionScope&) = delete;
    ObjectDeletionScope& operator=(const ObjectDeletionScope&) = delete;

    // p_keyNormal: the object is filed under its path, which is its own normal form.
    // The path is kept here when it is short (nearly always), else in a string of its own: the
    // deletion of every object would otherwise allocate for it.
    void setPath(const std::string& p_path, bool p_keyNormal)
    {
        if (p_path.size() <= m_short.size()) {
            std::copy(p_path.begin(), p_path.end(), m_short.begin());
            m_shortSize = p_path.size();
            m_pathIsShort = true;
        } else {
            m_path = p_path;
        }
        m_hasPath = true;
        m_keyNormal = p_keyNormal;
        m_filings = m_db.m_filings;
    }

    // The object and its holder are gone, out of the index.
    void erased() { m_erased = true; }

    ~ObjectDeletionScope()
    {
        if (!m_hasPath) {
            return;
        }
        // A destructor must not throw: a listener's error is reported instead.
        runReportingErrors("deleteObject", "delete", [this] { close(); });
    }

private:
    void close()
    {
        const bool findsNothing = namesNothing();
        if (findsNothing && m_listener == nullptr)
            return; // nothing to look up, nobody to tell: the path is not needed
        if (m_pathIsShort)
            m_path.assign(m_short.data(), m_shortSize);
        ObjectHolder* holder = findsNothing ? nullptr : m_db.findObjectHolder(m_path);
        VDNObject* nowAtPath = holder != nullptr ? holder->getObject() : nullptr;
        if (nowAtPath != nullptr) {
            nowAtPath->setPendingDelete(false);
        }
        if (m_listener != nullptr) {
            m_listener->objectDeleteEnd(m_path, nowAtPath);
        }
    }

    // A path in normal form is found only as the key it was filed under, which left the index
    // with the object; nothing was filed since (an object's destructor or the listener could
    // have), and the path means the same as it did then.
    bool namesNothing() const
    {
        return m_erased && m_keyNormal && m_filings == m_db.m_filings &&
               m_pathNormaliseFun == &identityPath;
    }

    const ObjectDB& m_db;
    DBChangeNotify* m_listener;
    std::string m_path;
    std::array<char, 96> m_short{};
    std::size_t m_shortSize = 0;
    bool m_pathIsShort = false;
    std::uint64_t m_filings = 0;
    bool m_hasPath = false;
    bool m_keyNormal = false;
    bool m_erased = false;
};

// --- lifecycle and settings ---------------------------------------------------------------

ObjectDB* ObjectDB::instance()
{
    if (m_instance == nullptr) {
        m_instance = new ObjectDB();
    }
    return m_instance;
}

void ObjectDB::destroyInstance()
{
    delete m_instance;
    m_instance = nullptr;
}

ObjectDB::ObjectDB() : m_searchCache(std::make_unique<ObjectSearchCache>())
{
    std::unique_ptr<RootVDNObject> root(new RootVDNObject());
    m_rootHolder = createObjectHolder(nullptr, root.get(), 0);
    root.release();
}

// Descendants go before their ancestors (reverse path order), each taken out of the index and
// its parent's holder first, so that an object's destructor that looks at the database or at its
// parent never meets an object or holder that is already gone. No notification is sent.
ObjectDB::~ObjectDB()
{
    for (mergeUnordered(); m_orderedLast != nullptr; mergeUnordered()) {
        releaseAtExit(m_orderedLast);
    }
    delete m_rootHolder->getObject();
    ObjectHolder::destroy(m_rootHolder);
    ++s_lookupEpoch;
}

// An object whose path does not begin with its parent's (one made under a parent path written
// loosely, such as "//X:x/") comes before its parent in path order, so whatever children a
// holder still has when its turn comes go first, in the same way.
void ObjectDB::releaseAtExit(ObjectHolder* p_holder)
{
    for (const VDNObject* child : p_holder->getChildObjects()) {
        if (ObjectHolder* childHolder = findIndexEntry(child->getPath())) {
            releaseAtExit(childHolder);
        }
    }
    eraseIndexEntry(p_holder);
    VDNObject* object = p_holder->getObject();
    if (ObjectHolder* parent = p_holder->getParentHolder()) {
        runReportingErrors("deleteObject", "delete",
                           [parent, p_holder] { parent->removeChildHolder(p_holder); });
    }
    delete object;
    ObjectHolder::destroy(p_holder);
}

VDNObject* ObjectDB::getRoot() const
{
    return m_rootHolder->getObject();
}

std::int32_t ObjectDB::getSize() const
{
    return static_cast<std::int32_t>(m_indexCount);
}

void ObjectDB::supportOldStylePaths()
{
    m_pathNormaliseFun = &PathUtils::normalisePathBwdComp;
    ++s_lookupEpoch;
    if (m_instance != nullptr) {
        m_instance->m_lastHolder = nullptr; // remembered under the former normalisation
    }
}

void testsupport::restoreNewStylePaths()
{
    restoreNewStyleObjectPaths();
    ObjectDB::m_pathNormaliseFun = &identityPath;
    ++ObjectDB::s_lookupEpoch;
    if (ObjectDB::m_instance != nullptr) {
        ObjectDB::m_instance->m_lastHolder = nullptr;
    }
}

void ObjectDB::registerSearchIF(ObjectSearchIF* p_search)
{
    s_searchIF = p_search;
}

bool ObjectDB::hasSearchIF()
{
    return s_searchIF != nullptr;
}

ObjectSearchIF* ObjectDB::getSearchIF()
{
    return s_searchIF;
}

void ObjectDB::registerChangeNotify(DBChangeNotify* p_listener)
{
    if (m_listener == nullptr) {
        m_listener = p_listener;
        return;
    }
    if (p_listener != nullptr) {
        throw internal::error(
            s_className, "registerChangeNotify",
            SystemMsg("Attempt to register DBChangeNotify when one is already registered."),
            errtype::error);
    }
    for (ObjectHolder* holder : inOrder()) {
        holder->getObject()->registerObjectChangeNotify(nullptr);
    }
    m_listener = nullptr;
}

// --- path resolution ------------------------------------------------------------------------

std::string ObjectDB::normalisePath(const std::string& p_path)
{
    return m_pathNormaliseFun(StringUtilities::simplifyPath(p_path));
}

// normalisePath without the copy for a path that is in normal form already (nearly every path
// a lookup is given): the path itself, else its normal form kept in p_storage.
const std::string& ObjectDB::indexKey(const std::string& p_path, std::string& p_storage)
{
    if (m_pathNormaliseFun == &identityPath && StringUtilities::isSimplifiedPath(p_path)) {
        return p_path;
    }
    p_storage = normalisePath(p_path);
    return p_storage;
}

// The holder of a path that is filed as given and in normal form, so that its normalisation,
// which gives the path itself, is not needed: nearly every path a lookup finds. Null otherwise
// (the caller normalises then, as before). p_absent tells a path that is not found and is its
// own normal form: its lookup by normal form, the same search, would not find it either.
ObjectHolder* ObjectDB::findAsGiven(const std::string& p_path, bool& p_absent,
                                    const std::size_t* p_hash) const
{
    p_absent = false;
    if (m_pathNormaliseFun != &identityPath) {
        return nullptr;
    }
    const std::size_t hash = p_hash != nullptr ? *p_hash : std::hash<std::string_view>()(p_path);
    ObjectHolder* holder = findIndexEntry(p_path, hash);
    if (holder != nullptr) {
        return holder->m_indexKeyNormal ? holder : nullptr;
    }
    p_absent = StringUtilities::isSimplifiedPath(p_path);
    if (p_absent) {
        m_lastMissed.valid = false; // the assignment may fail
        m_lastMissed.path = p_path;
        m_lastMissed.hash = hash;
        m_lastMissed.epoch = s_lookupEpoch;
        m_lastMissed.filings = m_filings;
        m_lastMissed.valid = true;
    }
    return nullptr;
}

std::size_t ObjectDB::lookupHash(const std::string& p_path)
{
    return std::hash<std::string_view>()(p_path);
}

void ObjectDB::prefetchLookup(std::size_t p_hash, int p_stage) const
{
    if (m_pathBuckets.empty() || m_pathNormaliseFun != &identityPath) {
        return;
    }
    ObjectHolder* const* bucket = &m_pathBuckets[p_hash & (m_pathBuckets.size() - 1)];
    if (p_stage == 0) {
        __builtin_prefetch(bucket);
        return;
    }
    const ObjectHolder* holder = *bucket;
    if (holder == nullptr) {
        return;
    }
    if (p_stage == 1) {
        __builtin_prefetch(holder);
        return;
    }
    __builtin_prefetch(holder->m_indexPath.data());
}

// Whether the path is the one findAsGiven found last not to be filed, which nothing was filed
// under since, in the same normalisation.
bool ObjectDB::isLastMissed(const std::string& p_path) const
{
    return m_lastMissed.valid && m_lastMissed.epoch == s_lookupEpoch &&
           m_lastMissed.filings == m_filings && m_pathNormaliseFun == &identityPath &&
           m_lastMissed.path == p_path;
}

// The lookup proper, inlined into both (the one by key is on the road of every lookup).
inline ObjectHolder* ObjectDB::findInChain(std::string_view p_key, std::size_t p_hash) const
{
    for (ObjectHolder* holder = m_pathBuckets[p_hash & (m_pathBuckets.size() - 1)];
         holder != nullptr; holder = holder->m_nextInBucket) {
        if (holder->m_indexHash == p_hash && holder->m_indexPath == p_key) {
            return holder;
        }
    }
    return nullptr;
}

// The holder filed under that key; null when no indexed object has it.
ObjectHolder* ObjectDB::findIndexEntry(std::string_view p_key) const
{
    if (m_pathBuckets.empty()) {
        return nullptr;
    }
    return findInChain(p_key, std::hash<std::string_view>()(p_key));
}

// The same for a key whose hash is known already.
ObjectHolder* ObjectDB::findIndexEntry(std::string_view p_key, std::size_t p_hash) const
{
    return m_pathBuckets.empty() ? nullptr : findInChain(p_key, p_hash);
}

// Files the holder under its object's own path (p_path, which the entry views, and p_hash its
// hash); the index is unchanged when this throws.
void ObjectDB::insertIndexEntry(ObjectHolder* p_holder, const std::string& p_path, bool p_keyNormal,
                                std::size_t p_hash)
{
    p_holder->m_indexPath = p_path;
    p_holder->m_indexKeyNormal = p_keyNormal;
    p_holder->m_indexHash = p_hash;
    if (m_indexCount >= m_pathBuckets.size()) {
        growPathHash();
    }
    fileInOrder(p_holder);
    m_lastFiled = p_holder;
    ++m_filings;
    ++m_indexCount;
    ObjectHolder*& bucket = m_pathBuckets[p_holder->m_indexHash & (m_pathBuckets.size() - 1)];
    p_holder->m_nextInBucket = bucket;
    bucket = p_holder;
}

void ObjectDB::eraseIndexEntry(ObjectHolder* p_holder)
{
    ++s_lookupEpoch;
    m_lastHolder = nullptr;
    m_lastFiled = nullptr;
    ObjectHolder** at = &m_pathBuckets[p_holder->m_indexHash & (m_pathBuckets.size() - 1)];
    while (*at != p_holder) {
        at = &(*at)->m_nextInBucket;
    }
    *at = p_holder->m_nextInBucket;
    p_holder->m_nextInBucket = nullptr;
    unlinkFromOrder(p_holder);
    --m_indexCount;
}

// Between the holder filed last and its successor, or at either end of the list, else among the
// unordered ones; the order is unchanged when this throws.
void ObjectDB::fileInOrder(ObjectHolder* p_holder)
{
    const ObjectHolderPathLess less;
    ObjectHolder* last = m_lastFiled;
    if (last != nullptr && !last->m_unordered && less(last, p_holder) &&
        (last->m_nextOrdered == nullptr || less(p_holder, last->m_nextOrdered))) {
        linkInOrder(p_holder, last);
    } else if (m_orderedLast == nullptr || less(m_orderedLast, p_holder)) {
        linkInOrder(p_holder, m_orderedLast);
    } else if (less(p_holder, m_orderedFirst)) {
        linkInOrder(p_holder, nullptr);
    } else {
        if (m_unordered.size() >= std::numeric_limits<std::uint32_t>::max()) {
            mergeUnordered();
        }
        m_unordered.push_back(p_holder);
        p_holder->m_unordered = true;
        p_holder->m_unorderedAt = static_cast<std::uint32_t>(m_unordered.size() - 1);
    }
}

// After p_after, or first when it is null.
void ObjectDB::linkInOrder(ObjectHolder* p_holder, ObjectHolder* p_after) const
{
    ObjectHolder* next = p_after != nullptr ? p_after->m_nextOrdered : m_orderedFirst;
    p_holder->m_prevOrdered = p_after;
    p_holder->m_nextOrdered = next;
    (p_after != nullptr ? p_after->m_nextOrdered : m_orderedFirst) = p_holder;
    (next != nullptr ? next->m_prevOrdered : m_orderedLast) = p_holder;
    p_holder->m_unordered = false;
}

// An unordered holder leaves a gap; the unordered list is closed up once it is half gaps.
void ObjectDB::unlinkFromOrder(ObjectHolder* p_holder)
{
    if (p_holder->m_unordered) {
        m_unordered[p_holder->m_unorderedAt] = nullptr;
        p_holder->m_unordered = false;
        if (++m_unorderedGaps * 2 < m_unordered.size()) {
            return;
        }
        std::size_t kept = 0;
        for (ObjectHolder* holder : m_unordered) {
            if (holder != nullptr) {
                holder->m_unorderedAt = static_cast<std::uint32_t>(kept);
                m_unordered[kept++] = holder;
            }
        }
        m_unordered.resize(kept);
        m_unorderedGaps = 0;
        return;
    }
    ObjectHolder* prev = p_holder->m_prevOrdered;
    ObjectHolder* next = p_holder->m_nextOrdered;
    (prev != nullptr ? prev->m_nextOrdered : m_orderedFirst) = next;
    (next != nullptr ? next->m_prevOrdered : m_orderedLast) = prev;
    p_holder->m_prevOrdered = nullptr;
    p_holder->m_nextOrdered = nullptr;
}

// The unordered holders sorted and merged into the list in one walk.
void ObjectDB::mergeUnordered() const
{
    if (m_unordered.empty()) {
        return;
    }
    const ObjectHolderPathLess less;
    m_unordered.erase(std::remove(m_unordered.begin(), m_unordered.end(), nullptr),
                      m_unordered.end());
    sortAscendingRuns(m_unordered, less);
    ObjectHolder* after = nullptr;
    ObjectHolder* next = m_orderedFirst;
    for (ObjectHolder* holder : m_unordered) {
        while (next != nullptr && less(next, holder)) {
            after = next;
            next = next->m_nextOrdered;
        }
        linkInOrder(holder, after);
        after = holder;
    }
    m_unordered.clear();
    m_unorderedGaps = 0;
}

// Twice the chains (sixteen at first), the holders spread again by their kept hashes.
void ObjectDB::growPathHash()
{
    std::vector<ObjectHolder*> buckets(std::max<std::size_t>(16, 2 * m_pathBuckets.size()));
    const std::size_t mask = buckets.size() - 1;
    const auto spread = [&buckets, mask](ObjectHolder* p_holder) {
        ObjectHolder*& bucket = buckets[p_holder->m_indexHash & mask];
        p_holder->m_nextInBucket = bucket;
        bucket = p_holder;
    };
    for (ObjectHolder* holder = m_orderedFirst; holder != nullptr; holder = holder->m_nextOrdered) {
        spread(holder);
    }
    for (ObjectHolder* holder : m_unordered) {
        if (holder != nullptr) {
            spread(holder);
        }
    }
    m_pathBuckets.swap(buckets);
}

// "" and "/" both name the root; the root is never in the index.
ObjectHolder* ObjectDB::findObjectHolder(const std::string& p_path, const std::size_t* p_hash) const
{
    if (m_lastHolder != nullptr && p_path == m_lastPath) {
        return m_lastHolder;
    }
    bool absent = false;
    ObjectHolder* holder = findAsGiven(p_path, absent, p_hash);
    if (holder != nullptr) {
        m_lastPath = p_path;
        m_lastHolder = holder;
        return holder;
    }
    if (absent) {
        return namesRoot(p_path) ? m_rootHolder : nullptr;
    }
    std::string storage;
    const std::string& key = indexKey(p_path, storage);
    if (namesRoot(key)) {
        return m_rootHolder;
    }
    holder = findIndexEntry(key);
    if (holder == nullptr) {
        return nullptr;
    }
    m_lastPath = p_path;
    m_lastHolder = holder;
    return m_lastHolder;
}

ObjectHolder* ObjectDB::findParentHolder(const std::string& p_path) const
{
    const std::string::size_type lastSlash = p_path.rfind('/');
    if (lastSlash == std::string::npos || lastSlash == 0) {
        return m_rootHolder;
    }
    return findObjectHolder(p_path.substr(0, lastSlash));
}

// findParentHolder for a path in normal form: the parent's path is then a prefix of it, in
// normal form itself unless it ends in a blank, and is looked up without being copied out.
// Siblings are added one after the other, so the parent is nearly always the holder found last:
// a normal path filed as given is filed under its own text, which is what the search would
// compare.
ObjectHolder* ObjectDB::findParentHolderOfNormalPath(const std::string& p_path) const
{
    // Searched from the end a word at a time: every added object asks.
    const void* slash = ::memrchr(p_path.data(), '/', p_path.size());
    if (slash == nullptr || slash == p_path.data()) {
        return m_rootHolder;
    }
    const auto lastSlash =
        static_cast<std::size_t>(static_cast<const char*>(slash) - p_path.data());
    if (StringUtilities::isWhitespace(p_path[lastSlash - 1])) {
        return findParentHolder(p_path);
    }
    const std::string_view parent(p_path.data(), lastSlash);
    if (m_lastHolder != nullptr && m_lastHolder->m_indexKeyNormal &&
        m_lastHolder->m_indexPath == parent) {
        return m_lastHolder;
    }
    return findIndexEntry(parent);
}

// --- adding ---------------------------------------------------------------------------------

// The holder is registered with its parent before the object gets it as navigator, so that a
// refused child keeps its previous navigator.
ObjectHolder* ObjectDB::createObjectHolder(ObjectHolder* p_parent, VDNObject* p_object,
                                           std::uint64_t p_place)
{
    std::unique_ptr<ObjectHolder> holder(ObjectHolder::create(p_parent, p_object));
    if (p_parent != nullptr) {
        p_parent->addChildHolder(holder.get(), p_place);
    }
    p_object->setParentChildInfo(holder.get());
    return holder.release();
}

// The six checks of addObject, in order; gives the parent's holder, whether the object's path
// is in normal form, and the hash of the path, which the duplicate test of a path in normal
// form (nearly every one) has computed already.
ObjectHolder* ObjectDB::checkNewObject(const VDNObject* p_object, bool& p_keyNormal,
                                       std::size_t& p_hash) const
{
    if (p_object == nullptr) {
        throw internal::badParam(s_className, "addObject",
                                 SystemMsg("Null pointer to %1.").addArg("VDNObject"),
                                 errtype::error);
    }
    if (p_object->getType().empty()) {
        throwInvalidObject("Type");
    }
    if (p_object->getName().empty()) {
        throwInvalidObject("name");
    }
    if (p_object->getPath().empty()) {
        throwInvalidObject("path");
    }
    // The duplicate test and the parent's lookup share one normalisation of the path; a path a
    // lookup has just missed is known to be in normal form and free.
    const std::string& path = p_object->getPath();
    std::string storage;
    bool duplicate = false;
    if (path[0] == '/' && isLastMissed(path)) {
        p_keyNormal = true;
        p_hash = m_lastMissed.hash;
    } else {
        const std::string& key = indexKey(path, storage);
        p_keyNormal = &key == &path;
        p_hash = std::hash<std::string_view>()(path);
        duplicate = p_keyNormal && path[0] == '/' ? findIndexEntry(path, p_hash) != nullptr
                                                  : hasObjectKey(key);
    }
    if (duplicate) {
        throw data::duplicate(s_className, "addObject",
                              SystemMsg("VDNObject '%1' (path '%2') already exists.")
                                  .addArg(p_object->getName())
                                  .addArg(p_object->getPath()),
                              errtype::error);
    }
    ObjectHolder* parent =
        p_keyNormal ? findParentHolderOfNormalPath(path) : findParentHolder(path);
    if (parent == nullptr) {
        throw data::invalid(s_className, "addObject",
                            SystemMsg("Parent of new object ('%1') does not exist in the database.")
                                .addArg(p_object->getPath()),
                            errtype::error);
    }
    return parent;
}

void ObjectDB::addObject(VDNObject* p_object)
{
    addObject(p_object, 0);
}

std::uint64_t ObjectDB::getPlace(const std::string& p_path) const
{
    const ObjectHolder* holder = findObjectHolder(p_path);
    const ObjectHolder* parent = holder != nullptr ? holder->getParentHolder() : nullptr;
    return parent != nullptr ? parent->placeOfHolder(holder) : 0;
}

void ObjectDB::addObject(VDNObject* p_object, std::uint64_t p_place)
{
    bool keyNormal = false;
    std::size_t hash = 0;
    ObjectHolder* parent = checkNewObject(p_object, keyNormal, hash);
    const ParentChildInfo* previousNavigator = p_object->getParentChildInfo();
    ObjectHolder* holder = createObjectHolder(parent, p_object, p_place);
    try {
        linkNewObject(p_object, holder, keyNormal, hash);
    } catch (...) {
        // Nothing of the object may stay behind: the caller still owns it.
        parent->removeChildHolder(holder);
        p_object->setParentChildInfo(previousNavigator);
        ObjectHolder::destroy(holder);
        throw;
    }
    if (m_listener != nullptr) {
        // The object is the database's now; a listener's error must not make the caller believe
        // it still owns it.
        runReportingErrors("addObject", "add",
                           [this, p_object] { m_listener->objectAdded(p_object); });
    }
}

// The steps of addObject after the holder exists; on an error each undoes what it did, so the
// caller only unlinks the holder.
void ObjectDB::linkNewObject(VDNObject* p_object, ObjectHolder* p_holder, bool p_keyNormal,
                             std::size_t p_hash)
{
    const bool observed = m_listener != nullptr;
    if (observed) {
        p_object->registerObjectChangeNotify(m_listener);
    }
    try {
        insertIndexEntry(p_holder, p_object->getPath(), p_keyNormal, p_hash);
        try {
            m_searchCache->addObject(p_object);
        } catch (...) {
            m_searchCache->removeObject(p_object);
            eraseIndexEntry(p_holder);
            throw;
        }
    } catch (...) {
        if (observed) {
            p_object->registerObjectChangeNotify(nullptr);
        }
        throw;
    }
}

// --- deleting -------------------------------------------------------------------------------

void ObjectDB::deleteObject(const std::string& p_path)
{
    if (p_path.empty()) {
        throwEmptyInput("deleteObject", "p_path");
    }
    // The object is nearly always the one a lookup of the same path found last (the deletion's
    // records ask for it first); that holder is an indexed one, never the root.
    if (m_lastHolder != nullptr && p_path == m_lastPath) {
        doDeleteObject(m_lastHolder);
        return;
    }
    bool absent = false;
    ObjectHolder* entry = findAsGiven(p_path, absent);
    std::string storage;
    const bool asGiven = entry != nullptr || absent;
    const std::string& key = asGiven ? p_path : indexKey(p_path, storage);
    if (!asGiven) {
        entry = findIndexEntry(key);
    }
    if (entry == nullptr) {
        throw data::notFound(s_className, "deleteObject",
                             SystemMsg("%1 '%2' does not exist.").addArg("VDNObject").addArg(key),
                             errtype::error);
    }
    if (entry->getParentObject() == nullptr) {
        throw internal::error(
            s_className, "deleteObject",
            SystemMsg("Attempt to delete object that has no parent object ('%1')").addArg(key),
            errtype::error);
    }
    doDeleteObject(entry);
}

// Children first; the listener sees begin of a parent before its children and end after them.
void ObjectDB::doDeleteObject(ObjectHolder* p_holder)
{
    ObjectHolder* holder = p_holder;
    VDNObject* object = holder->getObject();
    ObjectDeletionScope scope(*this);
    if (object != nullptr) {
        object->setPendingDelete(true);
        scope.setPath(object->getPath(), holder->m_indexKeyNormal);
        if (m_listener != nullptr) {
            m_listener->objectDeleteBegin(object);
        }
        deleteChildren(object);
    }
    m_searchCache->removeObject(object);
    destroyHolderAndObject(holder);
    scope.erased();
}

void ObjectDB::deleteChildren(const VDNObject* p_object)
{
    for (const VDNObject* child : p_object->getChildObjects()) {
        ObjectHolder* entry = findIndexEntry(child->getPath());
        if (entry == nullptr) {
            throw internal::error(
                s_className, "doDeleteObject",
                SystemMsg("%1 '%2' does not exist.").addArg("VDNObject").addArg(child->getPath()),
                errtype::error);
        }
        doDeleteObject(entry);
    }
}

// A holder that its parent refuses to give up is still destroyed with its object: keeping them
// would only leak them. The holder leaves the index after its object is deleted (the object's
// destructor still finds it there) and before the holder itself goes.
void ObjectDB::destroyHolderAndObject(ObjectHolder* p_holder)
{
    ++s_lookupEpoch;
    m_lastHolder = nullptr;
    VDNObject* object = p_holder->getObject();
    if (ObjectHolder* parent = p_holder->getParentHolder()) {
        runReportingErrors("deleteObject", "delete",
                           [parent, p_holder] { parent->removeChildHolder(p_holder); });
    }
    runReportingErrors("deleteObject", "delete", [object] { delete object; });
    eraseIndexEntry(p_holder);
    ObjectHolder::destroy(p_holder);
}

// --- lookups --------------------------------------------------------------------------------

VDNObject* ObjectDB::getObjectByPath(const std::string& p_path) const
{
    ObjectHolder* holder = findObjectHolder(p_path);
    return holder != nullptr ? holder->getObject() : nullptr;
}

VDNObject* ObjectDB::getObjectByPath(const std::string& p_path, std::size_t p_hash) const
{
    ObjectHolder* holder = findObjectHolder(p_path, &p_hash);
    return holder != nullptr ? holder->getObject() : nullptr;
}

bool ObjectDB::hasObject(const std::string& p_path) const
{
    bool absent = false;
    if (findAsGiven(p_path, absent) != nullptr) {
        return true;
    }
    if (absent && p_path[0] == '/') {
        return false;
    }
    std::string storage;
    return hasObjectKey(indexKey(p_path, storage));
}

bool ObjectDB::hasObjectKey(const std::string& p_key) const
{
    if (p_key.empty()) {
        throwEmptyInput("hasObject", "path");
    }
    if (p_key[0] == '/') {
        return findIndexEntry(p_key) != nullptr;
    }
    return getObjectByName(p_key) != nullptr;
}

// The one child of that name of p_parent; null when none, an error when several.
VDNObject* ObjectDB::findChildObject(const std::string& p_parentPath,
                                     const std::string& p_name) const
{
    const VDNObject* parent = getObjectByPath(p_parentPath);
    if (parent == nullptr) {
        return nullptr;
    }
    const std::vector<VDNObject*> children = parent->getChildObjectsByName(p_name);
    if (children.size() > 1) {
        throw data::invalid(s_className, "getObjectByName",
                            SystemMsg("Object name %1 is ambiguous.").addArg(p_name),
                            errtype::error);
    }
    return children.empty() ? nullptr : children.front();
}

VDNObject* ObjectDB::getObjectByName(const std::string& p_name) const
{
    if (p_name.empty()) {
        return nullptr;
    }
    if (p_name[0] == '/') {
        return getObjectByPath(p_name);
    }
    return findChildObject("", p_name);
}

VDNObject* ObjectDB::getObjectByName(const std::string& p_parentPath,
                                     const std::string& p_name) const
{
    return p_name.empty() ? nullptr : findChildObject(p_parentPath, p_name);
}

std::vector<VDNObject*> ObjectDB::getObjectsByType(const std::string& p_parentPath,
                                                   const std::string& p_type) const
{
    if (p_type.empty()) {
        throwEmptyInput("getObjectsByType", "p_type");
    }
    const VDNObject* parent = getObjectByPath(p_parentPath);
    return parent != nullptr ? parent->getChildObjectsByType(p_type) : std::vector<VDNObject*>();
}

std::vector<VDNObject*> ObjectDB::getObjectsByType(const std::string& p_type) const
{
    return getObjectsByType("", p_type);
}

std::vector<VDNObject*> ObjectDB::getObjectsByCategory(const std::string& p_parentPath,
                                                       const std::string& p_category) const
{
    if (p_category.empty()) {
        throwEmptyInput("getObjectsByCategory", "p_cat");
    }
    const VDNObject* parent = getObjectByPath(p_parentPath);
    return parent != nullptr ? parent->getChildObjectsByCategory(p_category)
                             : std::vector<VDNObject*>();
}

std::vector<VDNObject*> ObjectDB::getObjectsByCategory(const std::string& p_category) const
{
    return getObjectsByCategory("", p_category);
}

std::vector<std::string> ObjectDB::getNamesByType(const std::string& p_parentPath,
                                                  const std::string& p_type) const
{
    if (p_type.empty()) {
        throwEmptyInput("getNamesByType", "p_type");
    }
    return namesOf(getObjectsByType(p_parentPath, p_type));
}

std::vector<std::string> ObjectDB::getNamesByType(const std::string& p_type) const
{
    return getNamesByType("", p_type);
}

std::vector<std::string> ObjectDB::getNamesByCategory(const std::string& p_parentPath,
                                                      const std::string& p_category) const
{
    if (p_category.empty()) {
        throwEmptyInput("getNamesByCategory", "p_cat");
    }
    return namesOf(getObjectsByCategory(p_parentPath, p_category));
}

std::vector<std::string> ObjectDB::getNamesByCategory(const std::string& p_category) const
{
    return getNamesByCategory("", p_category);
}

std::vector<std::string> ObjectDB::getNamesPendingDeletion(const std::string& p_parentPath,
                                                           const std::string& p_type) const
{
    std::vector<std::string> names;
    const VDNObject* parent = getObjectByPath(p_parentPath);
    if (parent == nullptr) {
        return names;
    }
    const std::vector<VDNObject*> children =
        p_type == s_allObjects ? parent->getChildObjects() : parent->getChildObjectsByType(p_type);
    for (const VDNObject* child : children) {
        if (child->isPendingDelete()) {
            names.push_back(child->getName());
        }
    }
    return names;
}

std::vector<std::string> ObjectDB::getNamesPendingDeletion(const std::string& p_type) const
{
    return getNamesPendingDeletion("", p_type);
}

std::vector<std::string> ObjectDB::getPathsPendingDeletion() const
{
    std::vector<std::string> paths;
    for (const ObjectHolder* holder : inOrder()) {
        if (holder->getObject()->isPendingDelete()) {
            paths.push_back(holder->getObject()->getPath());
        }
    }
    return paths;
}

std::vector<std::string> ObjectDB::getAllObjectPaths() const
{
    std::vector<std::string> paths;
    paths.reserve(m_indexCount);
    for (const ObjectHolder* holder : inOrder()) {
        paths.push_back(holder->getObject()->getPath());
    }
    return paths;
}

std::vector<VDNObject*> ObjectDB::getAllObjects() const
{
    std::vector<VDNObject*> objects;
    objects.reserve(m_indexCount);
    for (const ObjectHolder* holder : inOrder()) {
        objects.push_back(holder->getObject());
    }
    return objects;
}

// --- cached lookups ---------------------------------------------------------------------------

// The key's list; its first query fills it with one scan of the index in path order.
template <typename Matches>
const CachedObjectList& ObjectDB::cachedObjects(const std::string& p_key, int p_cacheType,
                                                Matches p_matches) const
{
    const bool filled = m_searchCache->hasData(p_key, p_cacheType);
    CachedObjectList& list = m_searchCache->getObjectList(p_key, p_cacheType);
    if (!filled) {
        for (const ObjectHolder* holder : inOrder()) {
            VDNObject* object = holder->getObject();
            if (p_matches(*object)) {
                list.append(object, object);
            }
        }
    }
    return list;
}

template <typename Matches>
const CachedPathList& ObjectDB::cachedPaths(const std::string& p_key, int p_cacheType,
                                            Matches p_matches) const
{
    const bool filled = m_searchCache->hasData(p_key, p_cacheType);
    CachedPathList& list = m_searchCache->getObjectPathList(p_key, p_cacheType);
    if (!filled) {
        for (const ObjectHolder* holder : inOrder()) {
            const VDNObject* object = holder->getObject();
            if (p_matches(*object)) {
                list.append(object, object->getPath());
            }
        }
    }
    return list;
}

const CachedObjectList& ObjectDB::getAllObjectsByName(const std::string& p_name) const
{
    return cachedObjects(p_name, ObjectSearchCache::OBJECTS_BY_NAME,
                         [&p_name](const VDNObject& p_object) { return p_object.nameIs(p_name); });
}

const CachedObjectList& ObjectDB::getAllObjectsByType(const std::string& p_type) const
{
    return cachedObjects(p_type, ObjectSearchCache::OBJECTS_BY_TYPE,
                         [&p_type](const VDNObject& p_object) { return p_object.typeIs(p_type); });
}

const CachedObjectList& ObjectDB::getAllObjectsByCategory(const std::string& p_category) const
{
    return cachedObjects(
        p_category, ObjectSearchCache::OBJECTS_BY_CATEGORY,
        [&p_category](const VDNObject& p_object) { return p_object.isA(p_category); });
}

const CachedPathList& ObjectDB::getAllObjectPathsByType(const std::string& p_type) const
{
    return cachedPaths(p_type, ObjectSearchCache::PATHS_BY_TYPE,
                       [&p_type](const VDNObject& p_object) { return p_object.typeIs(p_type); });
}

const CachedPathList& ObjectDB::getAllObjectPathsByCategory(const std::string& p_category) const
{
    return cachedPaths(
        p_category, ObjectSearchCache::PATHS_BY_CATEGORY,
        [&p_category](const VDNObject& p_object) { return p_object.isA(p_category); });
}

VDNObject* ObjectDB::getOneObjectByName(const std::string& p_name) const
{
    if (s_searchIF != nullptr) {
        return s_searchIF->findOneObjectByName(p_name);
    }
    if (VDNObject* topLevel = getObjectByName(p_name)) {
        return topLevel;
    }
    const CachedObjectList& named = getAllObjectsByName(p_name);
    return named.empty() ? nullptr : named.front();
}

std::string ObjectDB::getOneObjectPathByName(const std::string& p_name) const
{
    const VDNObject* object = getOneObjectByName(p_name);
    return object != nullptr ? object->getPath() : std::string();
}

void ObjectDB::getObjectsWithParameter(const std::string& p_name, PathValueList& p_out) const
{
    p_out.clear();
    for (const ObjectHolder* holder : inOrder()) {
        const VDNObject* object = holder->getObject();
        if (object->hasParam(p_name)) {
            p_out.emplace_back(object->getPath(), object->getValue(p_name));
        }
    }
}

// --- state ------------------------------------------------------------------------------------

std::string ObjectDB::getState(const std::vector<std::string>& p_names) const
{
    if (m_indexCount == 0 || p_names.empty()) {
        return std::string();
    }
    std::vector<const VDNObject*> objects = collectStateObjects(p_names);
    std::string state;
    for (const VDNObject* object : objects) {
        state += s_stateSeparator;
        state += object->getState(VDNObject::ALL_PARAMS);
        // The root refuses scheduler information; it has none to give.
        if (object != getRoot()) {
            state += object->getSchedulerInfo();
        }
    }
    return state;
}

// The objects the names give, in order (the same object may come more than once); a name that
// gives none is reported as missing (type 16) and the others are still served.
std::vector<const VDNObject*>
ObjectDB::collectStateObjects(const std::vector<std::string>& p_names) const
{
    std::vector<const VDNObject*> objects;
    for (const std::string& name : p_names) {
        if (name.empty()) {
            continue;
        }
        const std::size_t before = objects.size();
        if (name[0] == '/') {
            if (const VDNObject* object = getObjectByPath(name)) {
                objects.push_back(object);
            }
        } else {
            const CachedObjectList& named = getAllObjectsByName(name);
            objects.insert(objects.end(), named.begin(), named.end());
        }
        if (objects.size() == before) {
            ErrorReporter::instance()->report(
                ErrorMsg(s_className, "getState",
                         SystemMsg("Object '%1' does not exist.").addArg(name), errtype::warning));
        }
    }
    return objects;
}

} // namespace qor
