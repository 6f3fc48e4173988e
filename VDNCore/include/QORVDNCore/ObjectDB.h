#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include "QORUtilities/NonCopyable.h"
#include "QORVDNCore/ObjectSearchCacheList.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qor
{

class ObjectHolder;
class ObjectSearchCache;
class ParamDefinition;
class VDNObject;

// What an object tells its one registered listener about its parameters.
class VDNCORE_EXPORT ObjectChangeNotify
{
public:
    virtual ~ObjectChangeNotify();
    // After any change of a parameter's value or set flag, and when a parameter is added.
    virtual void paramChanged(const VDNObject* p_object, const ParamDefinition* p_param) = 0;
    // When a parameter was removed, or unset while its value is empty.
    virtual void paramDeleted(const VDNObject* p_object, const std::string& p_name) = 0;
};

// The database's one change listener: parameter changes of the objects added while it is
// registered, and every addition and deletion of an object.
class VDNCORE_EXPORT DBChangeNotify : public ObjectChangeNotify
{
public:
    virtual void objectAdded(const VDNObject* p_object) = 0;
    // Sent before the object's children are deleted; the object is still whole.
    virtual void objectDeleteBegin(const VDNObject* p_object) = 0;
    // Sent after the object at p_path is gone; p_nowAtPath is whatever object the path names
    // now (normally null).
    virtual void objectDeleteEnd(const std::string& p_path, const VDNObject* p_nowAtPath) = 0;
};

// A host search for single objects by name, asked first by getOneObjectByName.
class VDNCORE_EXPORT ObjectSearchIF
{
public:
    virtual ~ObjectSearchIF();
    virtual VDNObject* findOneObjectByName(const std::string& p_name) = 0;
};

// The process-wide database of objects. It owns every object added to it, with the holder that
// ties the object into the tree, plus the root object (type "ROOT", empty path), which is never
// in the path index and so never returned by the queries that walk it.
//
// Lookups by path take one hash search (the ordered index keeps the path order the queries and
// the destructor walk in); lookups over the whole tree by name, type or
// category go through the search cache, which scans the objects once per key and then keeps the
// key's list up to date. Those cached queries return references to the live lists (see
// ObjectSearchCacheList): a caller that deletes objects while it walks such a list walks a copy.
//
// Decisions:
// - Registering a listener reaches only objects added afterwards; unregistering (null) clears
//   the observer of every indexed object.
// - Queries given a parent path that names no object answer with an empty result.
// - addObject leaves the database exactly as it was when a step after the six checks fails: the
//   object is unlinked from its parent again and keeps its former navigator, and the caller
//   still owns it.
// - getState does not append scheduler information for the root (the root refuses it).
// - The destructor deletes descendants before their ancestors, unlinking each from the tree
//   first, so object destructors never meet a deleted object through the database.
// - A listener's error in objectAdded, or in objectDeleteEnd, is reported, not thrown: the change
//   is complete by then (and the added object belongs to the database).
// The order of the database's path index: by the path each holder is filed under.
struct ObjectHolderPathLess
{
    bool operator()(const ObjectHolder* p_left, const ObjectHolder* p_right) const;
};

namespace testsupport
{
// The test suites' way back from supportOldStylePaths() of objects and database (not exported).
void restoreNewStylePaths();
void restoreNewStyleObjectPaths();
} // namespace testsupport

class VDNCORE_EXPORT ObjectDB : private NonCopyable
{
public:
    using PathNormaliseFun = std::string (*)(const std::string&);
    using PathValueList = std::vector<std::pair<std::string, std::string>>;

    static ObjectDB* instance();
    // Whether the database exists now, asked without creating it (instance() would).
    static bool hasInstance() { return m_instance != nullptr; }
    static void destroyInstance();
    virtual ~ObjectDB();

    VDNObject* getRoot() const;
    // The number of indexed objects; the root is not counted.
    std::int32_t getSize() const;

    // Makes lookups understand paths written in the older form; there is no way back.
    static void supportOldStylePaths();
    friend void testsupport::restoreNewStylePaths();
    static void registerSearchIF(ObjectSearchIF* p_search);
    static bool hasSearchIF();
    static ObjectSearchIF* getSearchIF();

    // One listener at a time, not owned; null unregisters.
    void registerChangeNotify(DBChangeNotify* p_listener);

    // Takes ownership of an initialised object when it is added; on any error the database is
    // unchanged and the caller still owns it.
    void addObject(VDNObject* p_object);
    // The same, the object put at p_place among its siblings: a place that getPlace gave for an
    // object of the same parent deleted since puts it back where it was (the order of children
    // is part of the state, and undo restores it); 0 puts it last, as addObject does.
    void addObject(VDNObject* p_object, std::uint64_t p_place);
    // The place of the object at the path among its siblings, for addObject; 0 when none.
    std::uint64_t getPlace(const std::string& p_path) const;
    // Deletes the object at the path with its whole subtree, children first.
    void deleteObject(const std::string& p_path);

    // "" and "/" give the root; a path no object has gives null.
    VDNObject* getObjectByPath(const std::string& p_path) const;
    // The same for a path whose lookupHash the caller has taken already.
    VDNObject* getObjectByPath(const std::string& p_path, std::size_t p_hash) const;
    // Grows whenever a lookup by path may stop giving what it gave (an object left the index,
    // the path normalisation changed, a database was destroyed), counted over all instances: an
    // object found by its path stays what that path gives while the count stays the same.
    static std::uint64_t getLookupEpoch() { return s_lookupEpoch; }
    // Readies a lookup of the path that a caller with many paths in hand makes a few lookups
    // later: the steps of a lookup in a large database each wait on memory the one before
    // found. p_hash is lookupHash of the path. Stage 0 asks for the head of the path's chain,
    // stage 1 (called later for the same path, the head arrived by then) for the first holder
    // of the chain, stage 2 for the path text that holder keeps. Reads what the lookup would
    // read and changes nothing.
    void prefetchLookup(std::size_t p_hash, int p_stage) const;
    static std::size_t lookupHash(const std::string& p_path);
    bool hasObject(const std::string& p_path) const;
    // A top-level object of that name (a name beginning with "/" is a path); null when none;
    // more than one throws "Object name %1 is ambiguous.".
    VDNObject* getObjectByName(const std::string& p_name) const;
    VDNObject* getObjectByName(const std::string& p_parentPath, const std::string& p_name) const;

    std::vector<VDNObject*> getObjectsByType(const std::string& p_parentPath,
                                             const std::string& p_type) const;
    std::vector<VDNObject*> getObjectsByType(const std::string& p_type) const;
    std::vector<VDNObject*> getObjectsByCategory(const std::string& p_parentPath,
                                                 const std::string& p_category) const;
    std::vector<VDNObject*> getObjectsByCategory(const std::string& p_category) const;
    std::vector<std::string> getNamesByType(const std::string& p_parentPath,
                                            const std::string& p_type) const;
    std::vector<std::string> getNamesByType(const std::string& p_type) const;
    std::vector<std::string> getNamesByCategory(const std::string& p_parentPath,
                                                const std::string& p_category) const;
    std::vector<std::string> getNamesByCategory(const std::string& p_category) const;
    // p_type "ALL OBJECTS" selects every child.
    std::vector<std::string> getNamesPendingDeletion(const std::string& p_parentPath,
                                                     const std::string& p_type) const;
    std::vector<std::string> getNamesPendingDeletion(const std::string& p_type) const;
    std::vector<std::string> getPathsPendingDeletion() const;

    // Every indexed object (not the root), in path order.
    std::vector<std::string> getAllObjectPaths() const;
    std::vector<VDNObject*> getAllObjects() const;

    // Live cached lists over the whole tree.
    const CachedObjectList& getAllObjectsByName(const std::string& p_name) const;
    const CachedObjectList& getAllObjectsByType(const std::string& p_type) const;
    const CachedObjectList& getAllObjectsByCategory(const std::string& p_category) const;
    const CachedPathList& getAllObjectPathsByType(const std::string& p_type) const;
    const CachedPathList& getAllObjectPathsByCategory(const std::string& p_category) const;

    // The host search when registered; else a top-level object, else the first of that name.
    VDNObject* getOneObjectByName(const std::string& p_name) const;
    std::string getOneObjectPathByName(const std::string& p_name) const;

    // Clears p_out, then (path, value) of every object with that parameter, in path order.
    void getObjectsWithParameter(const std::string& p_name, PathValueList& p_out) const;

    // The state text of the named objects, each behind a separator line; names that give no
    // object are reported (type 16) and the others still served.
    std::string getState(const std::vector<std::string>& p_names) const;

private:
    // The updater of the change lists asks whether the path it creates an object at is the one
    // a lookup has just missed (isLastMissed), which tells it that the path is in normal form.
    friend class ObjectDBUpdater;
    class ObjectDeletionScope;
    // The holders in path order, for a range-for (the order made whole first).
    class OrderedRange;
    OrderedRange inOrder() const;

    ObjectDB();

    static std::string normalisePath(const std::string& p_path);
    static const std::string& indexKey(const std::string& p_path, std::string& p_storage);
    ObjectHolder* findIndexEntry(std::string_view p_key) const;
    ObjectHolder* findIndexEntry(std::string_view p_key, std::size_t p_hash) const;
    ObjectHolder* findInChain(std::string_view p_key, std::size_t p_hash) const;
    // p_hash: the path's lookupHash when the caller has it, else null.
    ObjectHolder* findAsGiven(const std::string& p_path, bool& p_absent,
                              const std::size_t* p_hash = nullptr) const;
    void fileInOrder(ObjectHolder* p_holder);
    void linkInOrder(ObjectHolder* p_holder, ObjectHolder* p_after) const;
    void unlinkFromOrder(ObjectHolder* p_holder);
    void mergeUnordered() const;
    bool isLastMissed(const std::string& p_path) const;
    void insertIndexEntry(ObjectHolder* p_holder, const std::string& p_path, bool p_keyNormal,
                          std::size_t p_hash);
    void eraseIndexEntry(ObjectHolder* p_holder);
    void growPathHash();
    ObjectHolder* findObjectHolder(const std::string& p_path,
                                   const std::size_t* p_hash = nullptr) const;
    ObjectHolder* findParentHolder(const std::string& p_path) const;
    ObjectHolder* findParentHolderOfNormalPath(const std::string& p_path) const;
    bool hasObjectKey(const std::string& p_key) const;
    ObjectHolder* createObjectHolder(ObjectHolder* p_parent, VDNObject* p_object,
                                     std::uint64_t p_place);
    ObjectHolder* checkNewObject(const VDNObject* p_object, bool& p_keyNormal,
                                 std::size_t& p_hash) const;
    void linkNewObject(VDNObject* p_object, ObjectHolder* p_holder, bool p_keyNormal,
                       std::size_t p_hash);
    void doDeleteObject(ObjectHolder* p_holder);
    void deleteChildren(const VDNObject* p_object);
    void destroyHolderAndObject(ObjectHolder* p_holder);
    void releaseAtExit(ObjectHolder* p_holder);
    VDNObject* findChildObject(const std::string& p_parentPath, const std::string& p_name) const;
    std::vector<const VDNObject*>
    collectStateObjects(const std::vector<std::string>& p_names) const;
    template <typename Fill>
    const CachedObjectList& cachedObjects(const std::string& p_key, int p_cacheType,
                                          Fill p_matches) const;
    template <typename Fill>
    const CachedPathList& cachedPaths(const std::string& p_key, int p_cacheType,
                                      Fill p_matches) const;

    static ObjectDB* m_instance;
    static PathNormaliseFun m_pathNormaliseFun;
    static ObjectSearchIF* s_searchIF;
    static std::uint64_t s_lookupEpoch;

    // The path order: a list chained through the holders, in path order, and the holders filed
    // since that did not sort next to the one filed last nor at an end (null where one left
    // since), which join the list when the order is next read. Objects are added in the order
    // of their text, so nearly every one is linked in its place at once; an ordered query reads
    // every holder anyway, and pays for putting the others in their places only then. Each
    // holder keeps its own path, its links here and in the hash by path (m_pathBuckets), so an
    // object costs the index no allocation of its own.
    mutable ObjectHolder* m_orderedFirst = nullptr;
    mutable ObjectHolder* m_orderedLast = nullptr;
    mutable std::vector<ObjectHolder*> m_unordered;
    mutable std::size_t m_unorderedGaps = 0;
    std::size_t m_indexCount = 0;
    // The chains of the hash by path, a power of two of them, at least as many as holders.
    std::vector<ObjectHolder*> m_pathBuckets;
    // The path findObjectHolder found last and its holder (null when none is remembered): the
    // parameters of one object are set one after the other. Forgotten whenever an entry leaves
    // the index or the path normalisation changes.
    mutable std::string m_lastPath;
    mutable ObjectHolder* m_lastHolder = nullptr;
    // The path in normal form a lookup as given found last not to be filed, with its hash, and
    // the lookup epoch and count of filings then: while both stay, the path is still not filed
    // and is its own normal form (an object is nearly always looked for just before it is added).
    struct MissedPath
    {
        std::string path;
        std::size_t hash = 0;
        std::uint64_t epoch = 0;
        std::uint64_t filings = 0;
        bool valid = false;
    };
    mutable MissedPath m_lastMissed;
    // The holder filed last (null when none, or when an entry left the index since): objects are
    // added in the order of their text, so a new path nearly always sorts right after it.
    ObjectHolder* m_lastFiled = nullptr;
    // How many holders were filed in the index so far: a deletion during which none was knows
    // that the path of the object it took out names nothing.
    std::uint64_t m_filings = 0;
    DBChangeNotify* m_listener = nullptr;
    ObjectHolder* m_rootHolder = nullptr;
    // Filled lazily by const queries; logically part of the index, not of the state.
    std::unique_ptr<ObjectSearchCache> m_searchCache;
};

} // namespace qor
