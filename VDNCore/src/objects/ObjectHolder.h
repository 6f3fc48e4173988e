#pragma once

#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ParentChildInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qor
{

// One node of the object tree kept by the database: the held object, its parent holder and the
// object's children indexed by name and by type. The holder is the navigator of its own object.
// A holder owns nothing: the database owns every holder and every object, and destroying a
// holder leaves its children, its object and its parent holder untouched (a holder still held
// by its parent leaves it first; a parent that goes first lets its children go).
class ObjectHolder : public ParentChildInfo
{
public:
    // A new holder with no children for p_object under p_parent (null for the root). It does not
    // register itself with the parent: the database does that.
    static ObjectHolder* create(ObjectHolder* p_parent, VDNObject* p_object);
    // Deletes a holder; null is ignored.
    static void destroy(ObjectHolder* p_holder);

    virtual ~ObjectHolder();
    virtual VDNObject* getObject() const = 0;
    // Throws internal::error when the child is already held; the holder is then unchanged.
    // p_place 0 puts the child after every other; a place given by placeOf() for a child that
    // was held before puts it back where it was among its siblings (a place in use, which no
    // replay in order can ask for, also gives the end).
    virtual void addChildObject(VDNObject* p_child, std::uint64_t p_place) = 0;
    void addChildObject(VDNObject* p_child) { addChildObject(p_child, 0); }
    // The same for the child's own holder (made by create with this holder as parent), which
    // then keeps the child's index entries itself instead of the parent keeping them apart.
    virtual void addChildHolder(ObjectHolder* p_child, std::uint64_t p_place) = 0;
    // The child's place among its siblings (never 0), or 0 when the child is not held.
    virtual std::uint64_t placeOf(const VDNObject* p_child) const = 0;
    // The same for a child holder made by create with this holder as parent.
    virtual std::uint64_t placeOfHolder(const ObjectHolder* p_child) const = 0;
    // Throws internal::error when the child is not held.
    virtual void removeChildObject(VDNObject* p_child) = 0;
    // The same for a child added by addChildHolder.
    virtual void removeChildHolder(ObjectHolder* p_child) = 0;
    virtual ObjectHolder* getParentHolder() const = 0;

private:
    friend class ObjectDB;
    friend struct ObjectHolderPathLess;

    // The database's entry of this holder in its path index: the path it is filed under (a view
    // of its object's own path, which is set once and outlives the entry: the entry leaves the
    // index before the object is deleted, or right after, with nothing in between that could
    // search it), the hash of that path, the next holder of its chain in the hash and its place
    // in the order; whether the path is in normal form (the normal form of a path found as given
    // is then the path itself).
    std::string_view m_indexPath;
    bool m_indexKeyNormal = false;
    // Whether it waits among the database's unordered holders (at m_unorderedAt) instead of
    // standing in the path order's list (between m_prevOrdered and m_nextOrdered).
    bool m_unordered = false;
    std::uint32_t m_unorderedAt = 0;
    std::size_t m_indexHash = 0;
    ObjectHolder* m_nextInBucket = nullptr;
    ObjectHolder* m_prevOrdered = nullptr;
    ObjectHolder* m_nextOrdered = nullptr;
};

} // namespace qor
