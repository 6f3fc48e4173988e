#include "ObjectSearchCache.h"

#include "QORVDNCore/VDNObject.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"

namespace qor
{

namespace
{

[[noreturn]] void invalidCacheType(const char* p_method)
{
    throw internal::error("ObjectSearchCache", p_method, SystemMsg("Invalid cache type requested."),
                          errtype::error);
}

template <typename Lists> bool hasKey(const Lists& p_lists, const std::string& p_key)
{
    return p_lists.find(p_key) != p_lists.end();
}

// The entry of the key, when the key was ever asked for.
template <typename Lists>
typename Lists::mapped_type* existingList(Lists& p_lists, const std::string& p_key)
{
    auto found = p_lists.find(p_key);
    return found != p_lists.end() ? &found->second : nullptr;
}

} // namespace

bool ObjectSearchCache::hasData(const std::string& p_key, int p_cacheType) const
{
    switch (p_cacheType) {
    case OBJECTS_BY_NAME:
        return hasKey(m_objectsByName, p_key);
    case OBJECTS_BY_TYPE:
        return hasKey(m_objectsByType, p_key);
    case OBJECTS_BY_CATEGORY:
        return hasKey(m_objectsByCategory, p_key);
    case PATHS_BY_TYPE:
        return hasKey(m_pathsByType, p_key);
    case PATHS_BY_CATEGORY:
        return hasKey(m_pathsByCategory, p_key);
    default:
        invalidCacheType("hasData");
    }
}

CachedObjectList& ObjectSearchCache::getObjectList(const std::string& p_key, int p_cacheType)
{
    switch (p_cacheType) {
    case OBJECTS_BY_NAME:
        return m_objectsByName[p_key];
    case OBJECTS_BY_TYPE:
        return m_objectsByType[p_key];
    case OBJECTS_BY_CATEGORY:
        return m_objectsByCategory[p_key];
    default:
        invalidCacheType("getObjectList");
    }
}

CachedPathList& ObjectSearchCache::getObjectPathList(const std::string& p_key, int p_cacheType)
{
    switch (p_cacheType) {
    case PATHS_BY_TYPE:
        return m_pathsByType[p_key];
    case PATHS_BY_CATEGORY:
        return m_pathsByCategory[p_key];
    default:
        invalidCacheType("getObjectPathList");
    }
}

void ObjectSearchCache::addObject(VDNObject* p_object)
{
    if (p_object == nullptr || isEmpty()) {
        return;
    }
    if (CachedObjectList* byName = existingList(m_objectsByName, p_object->getName())) {
        byName->append(p_object, p_object);
    }
    if (CachedObjectList* byType = existingList(m_objectsByType, p_object->getType())) {
        byType->append(p_object, p_object);
    }
    if (CachedPathList* pathsByType = existingList(m_pathsByType, p_object->getType())) {
        pathsByType->append(p_object, p_object->getPath());
    }
    for (auto& entry : m_objectsByCategory) {
        if (p_object->isA(entry.first)) {
            entry.second.append(p_object, p_object);
        }
    }
    for (auto& entry : m_pathsByCategory) {
        if (p_object->isA(entry.first)) {
            entry.second.append(p_object, p_object->getPath());
        }
    }
}

// Every list finds the object's entry through its own hash, so a removal costs one map search
// per name or type entry and one hash search per category entry, never a scan of a list.
void ObjectSearchCache::removeObject(const VDNObject* p_object)
{
    if (p_object == nullptr || isEmpty()) {
        return;
    }
    if (CachedObjectList* byName = existingList(m_objectsByName, p_object->getName())) {
        byName->remove(p_object);
    }
    if (CachedObjectList* byType = existingList(m_objectsByType, p_object->getType())) {
        byType->remove(p_object);
    }
    if (CachedPathList* pathsByType = existingList(m_pathsByType, p_object->getType())) {
        pathsByType->remove(p_object);
    }
    // Category lists are asked by identity, not by isA, so that no list can keep a pointer to
    // a deleted object whatever happened to its categories meanwhile; the cost is the same.
    for (auto& entry : m_objectsByCategory) {
        entry.second.remove(p_object);
    }
    for (auto& entry : m_pathsByCategory) {
        entry.second.remove(p_object);
    }
}

void ObjectSearchCache::clear()
{
    m_objectsByName.clear();
    m_objectsByType.clear();
    m_objectsByCategory.clear();
    m_pathsByType.clear();
    m_pathsByCategory.clear();
}

} // namespace qor
