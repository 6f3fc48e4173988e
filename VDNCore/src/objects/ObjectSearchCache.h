#pragma once

#include "QORVDNCore/ObjectSearchCacheList.h"

#include <map>
#include <string>

namespace qor
{

// The database's lookup lists over the whole tree, one per key that was ever asked for: objects
// by name, type or category, and object paths by type or category. A key's list is created on
// its first query (the database fills it with one scan) and is kept up to date on every addition
// and removal from then on; keys never asked for are not tracked and entries are never erased.
// The cache owns its lists, not the objects.
class ObjectSearchCache
{
public:
    // Numbered as stored.
    enum CacheType
    {
        OBJECTS_BY_NAME = 0,
        OBJECTS_BY_TYPE = 1,
        OBJECTS_BY_CATEGORY = 2,
        PATHS_BY_TYPE = 3,
        PATHS_BY_CATEGORY = 4
    };

    // Whether the key has an entry (an empty one counts). Cache types 0 to 4.
    bool hasData(const std::string& p_key, int p_cacheType) const;
    // The key's list, created empty when absent. Cache types 0 to 2, respectively 3 and 4; any
    // other type throws internal::error "Invalid cache type requested.".
    CachedObjectList& getObjectList(const std::string& p_key, int p_cacheType);
    CachedPathList& getObjectPathList(const std::string& p_key, int p_cacheType);

    // Record a new object in every existing entry it matches; null is ignored.
    void addObject(VDNObject* p_object);
    // Take an object out of every existing entry it matches; null is ignored.
    void removeObject(const VDNObject* p_object);
    void clear();
    // No list at all: nothing to record an object in or take it out of (nearly every addition
    // and deletion, the lists being made by the first query of their key).
    bool isEmpty() const
    {
        return m_objectsByName.empty() && m_objectsByType.empty() && m_objectsByCategory.empty() &&
               m_pathsByType.empty() && m_pathsByCategory.empty();
    }

private:
    using ObjectLists = std::map<std::string, CachedObjectList>;
    using PathLists = std::map<std::string, CachedPathList>;

    ObjectLists m_objectsByName;
    ObjectLists m_objectsByType;
    ObjectLists m_objectsByCategory;
    PathLists m_pathsByType;
    PathLists m_pathsByCategory;
};

} // namespace qor
