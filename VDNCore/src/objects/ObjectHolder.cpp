#include "ObjectHolder.h"

#include "QORVDNCore/VDNObject.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace qor
{

namespace
{

class ObjectHolderImpl;
struct ChildLink;

// The children of one type, a list in their order of adding chained through their links. The
// finger is the link a search for a place ended at last: an undo puts children back one after
// the other at neighbouring places, so the next search starts next to it.
struct OfOneType
{
    ChildLink* first = nullptr;
    ChildLink* last = nullptr;
    ChildLink* finger = nullptr;
    std::size_t size = 0;
};

// Where a child stands in its parent's indexes, under the name and type it had when it was
// added (the database adds only named objects, and a name is set once). The link
// of a child added with its own holder is part of that holder, and it is the child's entry in
// both of the parent's indexes itself: the parent allocates nothing per child.
struct ChildLink
{
    VDNObject* child = nullptr;
    ChildLink* nextByName = nullptr; // in the same bucket of the name index
    std::uint64_t order = 0;
    OfOneType* ofType = nullptr; // null while the child is not held
    ChildLink* prevOfType = nullptr;
    ChildLink* nextOfType = nullptr;
    // The low half of the name's hash, which chooses the chain and is compared first: it
    // shares its word with the flag, so that a holder fits the next smaller heap block.
    std::uint32_t nameHash = 0;
    bool apart = false; // kept by the parent (added without a holder)
};

std::uint32_t hashOfName(std::string_view p_name)
{
    return static_cast<std::uint32_t>(std::hash<std::string_view>()(p_name));
}

// The holder of the database. Hosts keep very many children under one parent and delete them
// one by one, so no child operation scans the children: the name index is a hash of the
// children's links by name (children of one name, which are few, are put in their order of
// adding when asked for), the type index a map from type to the list of that type's links in
// their order of adding, so a removal unlinks in place. A new child is appended; a child put back
// at its old place is searched for from the finger or the nearer end of its type's list (an undo
// puts back a run of neighbours, each next to the one before). The order of adding is kept by a
// per-holder counter. A holder without children (nearly every
// one) has no indexes at all.
class ObjectHolderImpl final : public ObjectHolder
{
public:
    ObjectHolderImpl(ObjectHolder* p_parent, VDNObject* p_object) : m_parent(p_parent)
    {
        m_own.child = p_object;
    }

    ObjectHolderImpl(const ObjectHolderImpl&) = delete;
    ObjectHolderImpl& operator=(const ObjectHolderImpl&) = delete;

    ~ObjectHolderImpl() override
    {
        if (m_own.ofType != nullptr) {
            static_cast<ObjectHolderImpl*>(m_parent)->unlink(m_own);
        }
        if (m_children != nullptr) {
            for (ChildLink* link : m_children->nameBuckets) {
                for (; link != nullptr; link = link->nextByName) {
                    link->ofType = nullptr;
                }
            }
        }
    }

    std::vector<VDNObject*> getChildObjects() const override
    {
        std::vector<VDNObject*> children;
        if (m_children == nullptr) {
            return children;
        }
        children.reserve(m_children->count);
        for (const auto& type : m_children->byType) {
            for (const ChildLink* link = type.second.first; link != nullptr;
                 link = link->nextOfType) {
                children.push_back(link->child);
            }
        }
        return children;
    }

    std::vector<VDNObject*> getChildObjectsByName(const std::string& p_name) const override
    {
        std::vector<VDNObject*> children;
        if (m_children == nullptr || m_children->count == 0) {
            return children;
        }
        const std::string_view name(p_name);
        const std::uint32_t hash = hashOfName(name);
        std::vector<const ChildLink*> named;
        for (const ChildLink* link = m_children->nameBuckets[bucketOf(hash)]; link != nullptr;
             link = link->nextByName) {
            if (link->nameHash == hash && link->child->getName() == name) {
                named.push_back(link);
            }
        }
        std::sort(named.begin(), named.end(), [](const ChildLink* p_a, const ChildLink* p_b) {
            return p_a->order < p_b->order;
        });
        children.reserve(named.size());
        for (const ChildLink* link : named) {
            children.push_back(link->child);
        }
        return children;
    }

    std::vector<VDNObject*> getChildObjectsByType(const std::string& p_type) const override
    {
        std::vector<VDNObject*> children;
        if (m_children == nullptr) {
            return children;
        }
        auto type = m_children->byType.find(p_type);
        if (type != m_children->byType.end()) {
            children.reserve(type->second.size);
            for (const ChildLink* link = type->second.first; link != nullptr;
                 link = link->nextOfType) {
                children.push_back(link->child);
            }
        }
        return children;
    }

    VDNObject* getParentObject() const override
    {
        return m_parent != nullptr ? m_parent->getObject() : nullptr;
    }

    VDNObject* getObject() const override { return m_own.child; }
    ObjectHolder* getParentHolder() const override { return m_parent; }

    void addChildObject(VDNObject* p_child, std::uint64_t p_place) override
    {
        refuseHeld(p_child);
        Children& children = childIndexes();
        auto kept = children.apart.emplace(p_child, ChildLink()).first;
        ChildLink& link = kept->second;
        link.child = p_child;
        link.apart = true;
        try {
            linkChild(link, p_place);
        } catch (...) {
            children.apart.erase(kept);
            throw;
        }
    }

    void addChildHolder(ObjectHolder* p_child, std::uint64_t p_place) override
    {
        // The database's holders are all of this class.
        auto* holder = static_cast<ObjectHolderImpl*>(p_child);
        if (holder->m_parent != this) {
            fail("addChildObject", "The holder of object '%1' was made for another parent.",
                 holder->m_own.child->getPath());
        }
        if (holder->m_own.ofType != nullptr) {
            failHeld();
        }
        refuseHeld(holder->m_own.child);
        linkChild(holder->m_own, p_place);
    }

    std::uint64_t placeOf(const VDNObject* p_child) const override
    {
        const ChildLink* link = findLink(p_child);
        return link == nullptr ? 0 : link->order + 1;
    }

    // A holder held by its own link answers at once; any other is asked about by its object.
    std::uint64_t placeOfHolder(const ObjectHolder* p_child) const override
    {
        const auto* holder = static_cast<const ObjectHolderImpl*>(p_child);
        if (holder->m_parent == this && holder->m_own.ofType != nullptr &&
            holder->m_own.child->getParentChildInfo() == holder) {
            return holder->m_own.order + 1;
        }
        return placeOf(holder->m_own.child);
    }

    // The child is found by identity; its index entries are those made when it was added (under
    // the name and type it had then), so the two indexes always stay in step.
    void removeChildHolder(ObjectHolder* p_child) override
    {
        auto* holder = static_cast<ObjectHolderImpl*>(p_child);
        if (holder->m_parent != this || holder->m_own.ofType == nullptr) {
            fail("removeChildObject", "Error removing of object '%1'.",
                 holder->m_own.child->getPath());
        }
        unlink(holder->m_own);
    }

    void removeChildObject(VDNObject* p_child) override
    {
        ChildLink* link = findLink(p_child);
        if (link == nullptr) {
            fail("removeChildObject", "Error removing of object '%1'.", p_child->getPath());
        }
        unlink(*link);
        if (link->apart) {
            m_children->apart.erase(p_child);
        }
    }

private:
    struct Children
    {
        // Few types and many children per type: one search by type text, then by order. The
        // type's entry is never erased (it stays when it becomes empty), so the links' pointers
        // to it stay valid.
        std::map<std::string, OfOneType> byType;
        // The entry the last child added went to (siblings of one type come in a row): its
        // type is compared once instead of searched for.
        std::map<std::string, OfOneType>::value_type* lastType = nullptr;
        // A power of two of chains, at least as many as children.
        std::vector<ChildLink*> nameBuckets;
        std::size_t count = 0;
        // The links of children added without a holder of their own.
        std::unordered_map<const VDNObject*, ChildLink> apart;
        std::uint64_t nextOrder = 0;
    };

    Children& childIndexes()
    {
        if (m_children == nullptr) {
            m_children = std::make_unique<Children>();
        }
        return *m_children;
    }

    // The link of a held child: the one of its navigator when that is its holder under this
    // parent, else one kept apart; null when the child is not held.
    ChildLink* findLink(const VDNObject* p_child) const
    {
        if (m_children == nullptr) {
            return nullptr;
        }
        const ParentChildInfo* navigator = p_child->getParentChildInfo();
        if (navigator != NullParentChildInfo::instance()) {
            const auto* holder = dynamic_cast<const ObjectHolderImpl*>(navigator);
            if (holder != nullptr && holder->m_parent == this && holder->m_own.ofType != nullptr &&
                holder->m_own.child == p_child) {
                return const_cast<ChildLink*>(&holder->m_own);
            }
        }
        if (m_children->apart.empty()) {
            return nullptr;
        }
        auto apart = m_children->apart.find(p_child);
        return apart != m_children->apart.end() ? const_cast<ChildLink*>(&apart->second) : nullptr;
    }

    void refuseHeld(const VDNObject* p_child) const
    {
        if (findLink(p_child) != nullptr) {
            failHeld();
        }
    }

    [[noreturn]] void failHeld() const
    {
        fail("addChildObject", "Attempt to add child to object '%1' more than once.",
             m_own.child != nullptr ? m_own.child->getPath() : std::string());
    }

    void linkChild(ChildLink& p_link, std::uint64_t p_place)
    {
        Children& children = childIndexes();
        const std::uint64_t order = orderFor(p_place);
        if (children.count >= children.nameBuckets.size()) {
            growNameIndex(children);
        }
        const std::string& type = p_link.child->getType();
        if (children.lastType == nullptr || children.lastType->first != type)
            children.lastType = &*children.byType.try_emplace(type).first;
        OfOneType& ofType = children.lastType->second;
        // A new child (nearly every one) comes after every other of its type.
        insertBefore(ofType, order == children.nextOrder ? nullptr : seek(ofType, order), p_link);
        p_link.ofType = &ofType;
        p_link.order = order;
        p_link.nameHash = hashOfName(p_link.child->getName());
        ChildLink*& bucket = children.nameBuckets[bucketOf(p_link.nameHash)];
        p_link.nextByName = bucket;
        bucket = &p_link;
        ++children.count;
        if (order == children.nextOrder) {
            ++children.nextOrder;
        }
    }

    void unlink(ChildLink& p_link)
    {
        ChildLink** at = &m_children->nameBuckets[bucketOf(p_link.nameHash)];
        while (*at != &p_link) {
            at = &(*at)->nextByName;
        }
        *at = p_link.nextByName;
        p_link.nextByName = nullptr;
        --m_children->count;
        OfOneType& ofType = *p_link.ofType;
        if (ofType.finger == &p_link)
            ofType.finger = p_link.prevOfType != nullptr ? p_link.prevOfType : p_link.nextOfType;
        (p_link.prevOfType != nullptr ? p_link.prevOfType->nextOfType : ofType.first) =
            p_link.nextOfType;
        (p_link.nextOfType != nullptr ? p_link.nextOfType->prevOfType : ofType.last) =
            p_link.prevOfType;
        --ofType.size;
        p_link.prevOfType = nullptr;
        p_link.nextOfType = nullptr;
        p_link.ofType = nullptr;
    }

    // p_link goes before p_at in the list, or last when p_at is null.
    static void insertBefore(OfOneType& p_list, ChildLink* p_at, ChildLink& p_link)
    {
        ChildLink* before = p_at != nullptr ? p_at->prevOfType : p_list.last;
        p_link.prevOfType = before;
        p_link.nextOfType = p_at;
        (before != nullptr ? before->nextOfType : p_list.first) = &p_link;
        (p_at != nullptr ? p_at->prevOfType : p_list.last) = &p_link;
        ++p_list.size;
    }

    // The first link of the list whose order is p_order or more; null when there is none. The
    // search starts at the ends, then walks from the finger, which it leaves where it ended.
    static ChildLink* seek(OfOneType& p_list, std::uint64_t p_order)
    {
        if (p_list.last == nullptr || p_order > p_list.last->order)
            return nullptr;
        if (p_order <= p_list.first->order)
            return p_list.first;
        // From here on the first link is below p_order and the last one is not.
        ChildLink* at = p_list.finger != nullptr ? p_list.finger : p_list.last;
        if (at->order >= p_order) {
            while (at->prevOfType->order >= p_order)
                at = at->prevOfType;
        } else {
            while (at->order < p_order)
                at = at->nextOfType;
        }
        p_list.finger = at;
        return at;
    }

    std::size_t bucketOf(std::uint32_t p_hash) const
    {
        return p_hash & (m_children->nameBuckets.size() - 1);
    }

    // Twice the chains (eight at first), the links spread again by their kept hashes.
    static void growNameIndex(Children& p_children)
    {
        std::vector<ChildLink*> buckets(
            std::max<std::size_t>(8, 2 * p_children.nameBuckets.size()));
        const std::size_t mask = buckets.size() - 1;
        for (ChildLink* link : p_children.nameBuckets) {
            while (link != nullptr) {
                ChildLink* next = link->nextByName;
                ChildLink*& bucket = buckets[link->nameHash & mask];
                link->nextByName = bucket;
                bucket = link;
                link = next;
            }
        }
        p_children.nameBuckets.swap(buckets);
    }

    // The order of adding is the key of both indexes, so a child given back its old order
    // stands where it stood. Orders are never reused otherwise: the counter only grows.
    std::uint64_t orderFor(std::uint64_t p_place) const
    {
        const std::uint64_t next = m_children->nextOrder;
        const std::uint64_t wanted = p_place - 1;
        if (p_place == 0 || wanted >= next || orderInUse(wanted)) {
            return next;
        }
        return wanted;
    }

    bool orderInUse(std::uint64_t p_order) const
    {
        for (auto& type : m_children->byType) {
            const ChildLink* at = seek(type.second, p_order);
            if (at != nullptr && at->order == p_order) {
                return true;
            }
        }
        return false;
    }

    [[noreturn]] static void fail(const char* p_method, const char* p_message,
                                  const std::string& p_path)
    {
        throw internal::error("ObjectHolderImpl", p_method, SystemMsg(p_message).addArg(p_path),
                              errtype::error);
    }

    std::unique_ptr<Children> m_children;
    ObjectHolder* m_parent;
    // This holder's own entry in its parent's indexes; its child is the holder's object, from
    // the holder's making on (one pointer for both).
    ChildLink m_own;
};

} // namespace

ObjectHolder::~ObjectHolder() = default;

ObjectHolder* ObjectHolder::create(ObjectHolder* p_parent, VDNObject* p_object)
{
    return new ObjectHolderImpl(p_parent, p_object);
}

void ObjectHolder::destroy(ObjectHolder* p_holder)
{
    delete p_holder;
}

} // namespace qor
