#pragma once

#include <cstddef>
#include <iterator>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qor
{

class VDNObject;

// One live result list of the database's search cache: every object (or object path) of one
// name, type or category, in the order the cache met them (the first scan in path order, later
// additions behind). The database hands out references to these lists, so a list obtained
// earlier follows every later addition and deletion.
//
// Hosts keep hundreds of thousands of objects of one type and delete them in bulk, so a removal
// must not scan or shift the list: the entries sit in a linked list, found through a hash of the
// object they stand for. Iterating is as for any read-only container; erasing another entry
// leaves an iterator valid, erasing the entry it points to does not, so a caller that deletes
// objects while it walks a list walks a copy (toVector(), or a conversion to std::vector).
//
// Each object stands in a list at most once.
template <typename T> class ObjectSearchCacheList
{
    struct Entry
    {
        const VDNObject* owner;
        T value;
    };
    using Entries = std::list<Entry>;

public:
    // Read-only iterator over the values of the list.
    class const_iterator
    {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        reference operator*() const { return m_at->value; }
        pointer operator->() const { return &m_at->value; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_at;
            return before;
        }
        const_iterator& operator--()
        {
            --m_at;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator before = *this;
            --m_at;
            return before;
        }
        bool operator==(const const_iterator& p_other) const { return m_at == p_other.m_at; }
        bool operator!=(const const_iterator& p_other) const { return m_at != p_other.m_at; }

    private:
        friend class ObjectSearchCacheList;
        explicit const_iterator(typename Entries::const_iterator p_at) : m_at(p_at) {}
        typename Entries::const_iterator m_at;
    };
    using iterator = const_iterator;
    using value_type = T;
    using size_type = std::size_t;

    ObjectSearchCacheList() = default;
    ObjectSearchCacheList(const ObjectSearchCacheList& p_other) { appendAll(p_other); }
    ObjectSearchCacheList& operator=(const ObjectSearchCacheList& p_other)
    {
        if (this != &p_other) {
            clear();
            appendAll(p_other);
        }
        return *this;
    }

    const_iterator begin() const { return const_iterator(m_entries.begin()); }
    const_iterator end() const { return const_iterator(m_entries.end()); }
    size_type size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const T& front() const { return m_entries.front().value; }
    const T& back() const { return m_entries.back().value; }

    // A snapshot of the list, for callers that keep a result or change the database meanwhile.
    std::vector<T> toVector() const
    {
        std::vector<T> values;
        values.reserve(m_entries.size());
        for (const Entry& entry : m_entries) {
            values.push_back(entry.value);
        }
        return values;
    }
    operator std::vector<T>() const { return toVector(); }

    // Whether the entry of this object is in the list.
    bool holds(const VDNObject* p_object) const { return m_where.count(p_object) != 0; }

    // Appends the entry that stands for the object; an object already listed is not added again.
    void append(const VDNObject* p_object, T p_value)
    {
        if (holds(p_object)) {
            return;
        }
        m_entries.push_back(Entry{p_object, std::move(p_value)});
        m_where.emplace(p_object, std::prev(m_entries.end()));
    }

    // Takes the entry of the object out, keeping the order of the rest; no entry, no change.
    void remove(const VDNObject* p_object)
    {
        auto found = m_where.find(p_object);
        if (found == m_where.end()) {
            return;
        }
        m_entries.erase(found->second);
        m_where.erase(found);
    }

    void clear()
    {
        m_where.clear();
        m_entries.clear();
    }

private:
    void appendAll(const ObjectSearchCacheList& p_other)
    {
        for (const Entry& entry : p_other.m_entries) {
            append(entry.owner, entry.value);
        }
    }

    Entries m_entries;
    std::unordered_map<const VDNObject*, typename Entries::iterator> m_where;
};

using CachedObjectList = ObjectSearchCacheList<VDNObject*>;
using CachedPathList = ObjectSearchCacheList<std::string>;

} // namespace qor
