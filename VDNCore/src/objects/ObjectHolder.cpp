#include "ObjectHolder.h"

#include "QORVDNCore/VDNObject.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

namespace qor
{

namespace
{

// The holder of the database. Hosts keep very many children under one parent and delete them
// one by one, so every child operation is logarithmic: the name index is an ordered map keyed by
// (name, order of adding), the type index a map from type to an ordered map keyed by the order
// of adding, and a hash from the child pointer finds its keys without a scan. The order of
// adding is kept by a per-holder counter.
class ObjectHolderImpl final : public ObjectHolder
{
public:
    ObjectHolderImpl(ObjectHolder* p_parent, VDNObject* p_object)
        : m_parent(p_parent), m_object(p_object)
    {
    }

    std::vector<VDNObject*> getChildObjects() const override
    {
        std::vector<VDNObject*> children;
        children.reserve(m_places.size());
        for (const auto& type : m_byType) {
            for (const auto& entry : type.second) {
                children.push_back(entry.second);
            }
        }
        return children;
    }

    std::vector<VDNObject*> getChildObjectsByName(const std::string& p_name) const override
    {
        return childrenWithKey(m_byName, p_name);
    }

    std::vector<VDNObject*> getChildObjectsByType(const std::string& p_type) const override
    {
        std::vector<VDNObject*> children;
        auto type = m_byType.find(p_type);
        if (type != m_byType.end()) {
            children.reserve(type->second.size());
            for (const auto& entry : type->second) {
                children.push_back(entry.second);
            }
        }
        return children;
    }

    VDNObject* getParentObject() const override
    {
        return m_parent != nullptr ? m_parent->getObject() : nullptr;
    }

    VDNObject* getObject() const override { return m_object; }
    ObjectHolder* getParentHolder() const override { return m_parent; }

    void addChildObject(VDNObject* p_child, std::uint64_t p_place) override
    {
        if (m_places.count(p_child) != 0) {
            fail("addChildObject", "Attempt to add child to object '%1' more than once.",
                 m_object != nullptr ? m_object->getPath() : std::string());
        }
        const std::uint64_t order = orderFor(p_place);
        const auto named = m_byName.emplace(Key(p_child->getName(), order), p_child).first;
        OfOneType* ofType = nullptr;
        try {
            ofType = &m_byType[p_child->getType()];
            ofType->emplace(order, p_child);
            m_places.emplace(p_child, Place{order, named, ofType});
            if (order == m_nextOrder) {
                ++m_nextOrder;
            }
        } catch (...) {
            m_byName.erase(named);
            if (ofType != nullptr) {
                ofType->erase(order);
            }
            throw;
        }
    }

    std::uint64_t placeOf(const VDNObject* p_child) const override
    {
        auto found = m_places.find(p_child);
        return found == m_places.end() ? 0 : found->second.order + 1;
    }

    // The child is found by identity; its index entries are those made when it was added (under
    // the name and type it had then), so the two indexes always stay in step.
    void removeChildObject(VDNObject* p_child) override
    {
        auto found = m_places.find(p_child);
        if (found == m_places.end()) {
            fail("removeChildObject", "Error removing of object '%1'.", p_child->getPath());
        }
        const Place& place = found->second;
        m_byName.erase(place.named);
        place.ofType->erase(place.order);
        m_places.erase(found);
    }

private:
    using Key = std::pair<std::string, std::uint64_t>;
    // The order of std::pair with one comparison of the names per step instead of up to two.
    struct KeyLess
    {
        bool operator()(const Key& p_left, const Key& p_right) const
        {
            const int names = p_left.first.compare(p_right.first);
            return names != 0 ? names < 0 : p_left.second < p_right.second;
        }
    };
    using Index = std::map<Key, VDNObject*, KeyLess>;
    using OfOneType = std::map<std::uint64_t, VDNObject*>;
    // Where a child stands in both indexes. The type's entry of m_byType is never erased (it
    // stays when it becomes empty), so the pointer to it stays valid.
    struct Place
    {
        std::uint64_t order;
        Index::iterator named;
        OfOneType* ofType;
    };

    static std::vector<VDNObject*> childrenWithKey(const Index& p_index, const std::string& p_key)
    {
        std::vector<VDNObject*> children;
        for (auto it = p_index.lower_bound(Key(p_key, 0));
             it != p_index.end() && it->first.first == p_key; ++it) {
            children.push_back(it->second);
        }
        return children;
    }

    // The order of adding is the key of both indexes, so a child given back its old order
    // stands where it stood. Orders are never reused otherwise: the counter only grows.
    std::uint64_t orderFor(std::uint64_t p_place) const
    {
        const std::uint64_t wanted = p_place - 1;
        if (p_place == 0 || wanted >= m_nextOrder || orderInUse(wanted)) {
            return m_nextOrder;
        }
        return wanted;
    }

    bool orderInUse(std::uint64_t p_order) const
    {
        for (const auto& type : m_byType) {
            if (type.second.count(p_order) != 0) {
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

    // Few types and many children per type: one search by type text, then by order.
    std::map<std::string, OfOneType> m_byType;
    Index m_byName;
    std::unordered_map<const VDNObject*, Place> m_places;
    ObjectHolder* m_parent;
    VDNObject* m_object;
    std::uint64_t m_nextOrder = 0;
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
