#include "VDNDataTree.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace qor
{

namespace
{
// Below this many parameters a linear search is cheaper than keeping an index.
const std::size_t s_paramIndexThreshold = 16;
const std::string s_rulesPath = "/RULES";

// The first and the last sizeof(Word) characters of two texts of p_size (at least that many).
template <typename Word>
inline bool sameEnds(const char* p_left, const char* p_right, std::size_t p_size)
{
    Word leftHead;
    Word rightHead;
    Word leftTail;
    Word rightTail;
    std::memcpy(&leftHead, p_left, sizeof leftHead);
    std::memcpy(&rightHead, p_right, sizeof rightHead);
    std::memcpy(&leftTail, p_left + p_size - sizeof leftTail, sizeof leftTail);
    std::memcpy(&rightTail, p_right + p_size - sizeof rightTail, sizeof rightTail);
    return leftHead == rightHead && leftTail == rightTail;
}

// Names and types are mostly short: up to sixteen characters are compared as words, which may
// overlap, instead of by a call.
inline bool sameText(std::string_view p_left, std::string_view p_right)
{
    const std::size_t size = p_left.size();
    if (size != p_right.size())
        return false;
    if (size > 2 * sizeof(std::uint64_t))
        return p_left == p_right;
    if (size >= sizeof(std::uint64_t))
        return sameEnds<std::uint64_t>(p_left.data(), p_right.data(), size);
    if (size >= sizeof(std::uint32_t))
        return sameEnds<std::uint32_t>(p_left.data(), p_right.data(), size);
    for (std::size_t i = 0; i < size; ++i)
        if (p_left[i] != p_right[i])
            return false;
    return true;
}
} // namespace

std::string_view VDNDataTree::Node::name() const
{
    if (m_nameSize == 0)
        return {};
    if (m_nameAt == s_nameInType)
        return type.str();
    if (m_nameAt == s_nameInExtras)
        return m_extras->name;
    return std::string_view(path.str()).substr(m_nameAt, m_nameSize);
}

// The name is mostly the end of the path, or a part of the path text given (a path split into
// its parts), or the type (a singleton's); its text is kept apart only otherwise.
void VDNDataTree::Node::placeName(std::string_view p_name, std::string_view p_path)
{
    if (p_name.empty())
        return;
    const std::string_view text(path.str());
    const std::less<const char*> before;
    std::size_t at = std::string_view::npos;
    if (!before(p_name.data(), p_path.data()) &&
        !before(p_path.data() + p_path.size(), p_name.data() + p_name.size()))
        at = static_cast<std::size_t>(p_name.data() - p_path.data());
    else if (text.size() >= p_name.size() &&
             sameText(text.substr(text.size() - p_name.size()), p_name))
        at = text.size() - p_name.size();
    const auto size = static_cast<std::uint16_t>(p_name.size());
    if (at < s_nameInType && p_name.size() < s_nameInType) {
        m_nameAt = static_cast<std::uint16_t>(at);
        m_nameSize = size;
    } else if (p_name.size() < s_nameInType && p_name == type.str()) {
        m_nameAt = s_nameInType;
        m_nameSize = size;
    } else {
        if (!m_extras)
            m_extras = std::make_unique<Extras>();
        m_extras->name.assign(p_name.data(), p_name.size());
        m_nameAt = s_nameInExtras;
        m_nameSize = 1; // not empty
    }
}

std::size_t VDNDataTree::Node::paramIndex(std::string_view p_name) const
{
    if (params.size() < s_paramIndexThreshold) {
        for (std::size_t i = 0; i < params.size(); ++i)
            if (sameText(params[i].first.str(), p_name))
                return i;
        return params.size();
    }
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    auto& lookup = m_extras->lookup;
    if (lookup.size() != params.size()) {
        lookup.clear();
        for (std::size_t i = 0; i < params.size(); ++i)
            lookup.emplace(params[i].first.str(), i);
    }
    const auto found = lookup.find(std::string(p_name));
    return found == lookup.end() ? params.size() : found->second;
}

const VDNRecordString* VDNDataTree::Node::findParam(const std::string& p_name) const
{
    const std::size_t index = paramIndex(p_name);
    return index < params.size() ? &params[index].second : nullptr;
}

// Strong: either the parameter is appended or nothing changed. The name index is a cache that
// paramIndex rebuilds when its size is off, so failing to extend it only drops it.
void VDNDataTree::Node::appendParam(std::string_view p_name, std::string_view p_value)
{
    appendNamed(nameText(params.size(), p_name), p_value);
}

void VDNDataTree::Node::indexLast()
{
    if (!hasLookup())
        return;
    try {
        m_extras->lookup.emplace(params.back().first.str(), params.size() - 1);
    } catch (...) {
        m_extras->lookup.clear();
    }
}

// The name of a parameter about to stand at p_position: the previous sibling's when its
// parameter at that place has this name (siblings of one type hold the same parameters in the
// same order), or the replayed record's text, else a text of its own.
VDNRecordText VDNDataTree::Node::nameText(std::size_t p_position, std::string_view p_name) const
{
    if (parent && self != parent->children.begin()) {
        const Node& previous = *std::prev(self);
        if (p_position < previous.params.size() &&
            sameText(previous.params[p_position].first.str(), p_name))
            return previous.params[p_position].first;
    }
    if (const VDNRecordText* replayed = VDNChangeList::replayedText(p_name))
        return *replayed;
    return VDNRecordText(p_name);
}

// Only below the size of a name index: the texts before are compared one by one.
inline const VDNRecordText* VDNDataTree::Node::siblingsNextName(std::string_view p_name) const
{
    const std::size_t count = params.size();
    if (!parent || self == parent->children.begin() || count + 1 >= s_paramIndexThreshold ||
        hasLookup())
        return nullptr;
    const Node& previous = *std::prev(self);
    if (count >= previous.params.size() || !sameText(previous.params[count].first.str(), p_name))
        return nullptr;
    for (std::size_t i = 0; i < count; ++i)
        if (!params[i].first.sharesText(previous.params[i].first))
            return nullptr;
    return &previous.params[count].first;
}

// The value moves in: putting back what a removal took needs no room beyond the list's own,
// which erasing never shrinks.
void VDNDataTree::Node::insertParam(std::size_t p_position, const VDNRecordText& p_name,
                                    VDNRecordString&& p_value)
{
    if (p_position >= params.size()) {
        params.emplace_back(p_name, std::move(p_value));
        indexLast();
        return;
    }
    params.emplace(params.begin() + static_cast<std::ptrdiff_t>(p_position), p_name,
                   std::move(p_value));
    if (m_extras)
        m_extras->lookup.clear();
}

// The index is kept up to date rather than rebuilt: removing the last parameter (what undoing a
// load does) costs the same whatever the number of parameters.
void VDNDataTree::Node::eraseParam(std::size_t p_position)
{
    if (p_position + 1 == params.size()) {
        popParam();
        return;
    }
    if (hasLookup()) {
        m_extras->lookup.erase(params[p_position].first.str());
        for (std::size_t i = p_position + 1; i < params.size(); ++i)
            --m_extras->lookup[params[i].first.str()];
    }
    params.erase(params.begin() + static_cast<std::ptrdiff_t>(p_position));
}

void VDNDataTree::Node::popParam()
{
    if (hasLookup())
        m_extras->lookup.erase(params.back().first.str());
    params.pop_back();
}

VDNDataTree::VDNDataTree() = default;

VDNDataTree::~VDNDataTree()
{
    // Removed subtrees point at nodes of the tree as their old parents; drop them first.
    dropJournalAside();
    m_journal.clear();
    m_removed.clear();
}

std::size_t VDNDataTree::hashOf(std::string_view p_path)
{
    const std::uint64_t multiplier = 0xbf58476d1ce4e5b9ULL;
    std::uint64_t hash = 0x9e3779b97f4a7c15ULL ^ p_path.size();
    const char* text = p_path.data();
    std::size_t left = p_path.size();
    for (; left >= sizeof(std::uint64_t); left -= sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, text, sizeof word);
        text += sizeof word;
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 31;
    }
    // The rest: the last word of a longer path, read overlapping the one before.
    std::uint64_t word = 0;
    if (p_path.size() >= sizeof word)
        std::memcpy(&word, p_path.data() + p_path.size() - sizeof word, sizeof word);
    else
        for (std::size_t i = 0; i < left; ++i)
            word |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    hash = (hash ^ word) * multiplier;
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ULL;
    hash ^= hash >> 33;
    return static_cast<std::size_t>(hash);
}

VDNDataTree::Node* VDNDataTree::PathIndex::find(std::string_view p_path, std::size_t p_hash) const
{
    if (m_size == 0)
        return nullptr;
    const auto hash = static_cast<std::uint32_t>(p_hash);
    Node* node = m_buckets[hash & (m_buckets.size() - 1)];
    while (node && (node->hash != hash || node->path.str() != p_path))
        node = node->hashNext;
    return node;
}

void VDNDataTree::PathIndex::insert(Node& p_node, std::size_t p_hash)
{
    if (m_size >= m_buckets.size())
        grow();
    p_node.hash = static_cast<std::uint32_t>(p_hash);
    Node*& first = bucket(p_node.hash);
    p_node.hashNext = first;
    first = &p_node;
    ++m_size;
}

void VDNDataTree::PathIndex::erase(const Node& p_node)
{
    if (m_size == 0)
        return;
    for (Node** link = &bucket(p_node.hash); *link; link = &(*link)->hashNext)
        if (*link == &p_node) {
            *link = p_node.hashNext;
            --m_size;
            return;
        }
}

void VDNDataTree::PathIndex::grow()
{
    std::vector<Node*> buckets(m_buckets.empty() ? 16 : 2 * m_buckets.size(), nullptr);
    const std::size_t mask = buckets.size() - 1;
    for (Node* chain : m_buckets)
        while (chain) {
            Node* const next = chain->hashNext;
            Node*& first = buckets[chain->hash & mask];
            chain->hashNext = first;
            first = chain;
            chain = next;
        }
    m_buckets.swap(buckets);
}

VDNDataTree::Node* VDNDataTree::find(std::string_view p_path)
{
    if (p_path.empty())
        return &m_root;
    return m_index.find(p_path, hashOf(p_path));
}

VDNDataTree::Node* VDNDataTree::find(std::string_view p_path, std::size_t& p_hash)
{
    if (p_path.empty())
        return &m_root;
    p_hash = hashOf(p_path);
    return m_index.find(p_path, p_hash);
}

// The prefetches stay in this function, which is called from outside: a function of this file
// doing nothing but prefetch may be taken for one without effect, and its calls dropped.
void VDNDataTree::prefetch(std::size_t p_hash, int p_stage) const
{
    Node* const* first = m_index.chainOf(p_hash);
    if (first == nullptr)
        return;
    if (p_stage == 0) {
        __builtin_prefetch(first);
        return;
    }
    const Node* node = *first;
    if (node == nullptr)
        return;
    // The node's hash, compared first, and its path may lie in two lines.
    if (p_stage == 1) {
        __builtin_prefetch(&node->hash);
        __builtin_prefetch(&node->path);
    } else
        __builtin_prefetch(&node->path.str()); // the text's block; its address reads the node only
}

VDNDataTree::Node* VDNDataTree::findHashed(std::string_view p_path, std::size_t p_hash)
{
    if (p_path.empty())
        return &m_root;
    return m_index.find(p_path, p_hash);
}

const VDNDataTree::Node* VDNDataTree::find(std::string_view p_path) const
{
    return const_cast<VDNDataTree*>(this)->find(p_path);
}

namespace
{
// A replayed record's path is mostly the node's very text: then no byte need be compared.
bool samePath(const VDNRecordText& p_path, std::string_view p_other)
{
    const std::string& path = p_path.str();
    return (path.data() == p_other.data() && path.size() == p_other.size()) || path == p_other;
}
} // namespace

VDNDataTree::Node* VDNDataTree::findRecent(std::string_view p_path)
{
    std::size_t hash = 0;
    return findRecent(p_path, hash);
}

VDNDataTree::Node* VDNDataTree::findRecent(std::string_view p_path, std::size_t& p_hash)
{
    if (m_recent && m_recentRemovals == m_removals) {
        if (samePath(m_recent->path, p_path))
            return m_recent;
        // The parent of the last node made: the next sibling of a replay is made there.
        if (m_recent->parent && samePath(m_recent->parent->path, p_path))
            return m_recent->parent;
    }
    Node* node = find(p_path, p_hash);
    if (node) {
        m_recent = node;
        m_recentRemovals = m_removals;
    }
    return node;
}

bool VDNDataTree::isTypeDefined(std::string_view p_type) const
{
    std::string path;
    path.append(s_rulesPath).append("/OBJECT:").append(p_type);
    if (find(path))
        return true;
    path.assign(s_rulesPath).append("/SINGLETON:").append(p_type);
    return find(path) != nullptr;
}

bool VDNDataTree::isInRules(std::string_view p_path)
{
    return p_path.compare(0, s_rulesPath.size(), s_rulesPath) == 0 &&
           (p_path.size() == s_rulesPath.size() || p_path[s_rulesPath.size()] == '/');
}

std::string VDNDataTree::childPath(const Node& p_parent, const std::string& p_type,
                                   const std::string& p_name) const
{
    std::string path;
    childPath(p_parent, p_type, p_name, path);
    return path;
}

void VDNDataTree::childPath(const Node& p_parent, const std::string& p_type,
                            const std::string& p_name, std::string& p_path) const
{
    const bool typeAlone =
        p_name.empty() ||
        (p_name == p_type && find(s_rulesPath + "/SINGLETON:" + p_type) != nullptr);
    // Sized once and written in place: a block's path is built for every block of a text.
    const std::string& parent = p_parent.path.str();
    const std::size_t size =
        parent.size() + 1 + p_type.size() + (typeAlone ? 0 : 1 + p_name.size());
    p_path.resize(size);
    char* out = std::copy_n(parent.data(), parent.size(), &p_path[0]);
    *out++ = '/';
    out = std::copy_n(p_type.data(), p_type.size(), out);
    if (!typeAlone) {
        *out++ = ':';
        std::copy_n(p_name.data(), p_name.size(), out);
    }
}

VDNDataTree::Node* VDNDataTree::createNode(Node& p_parent, std::string_view p_type,
                                           std::string_view p_name, std::string_view p_path,
                                           std::size_t p_hash)
{
    // Siblings of one type mostly hold the same parameters: they share the text of the type, and
    // room for as many parameters as the last one holds saves growing the list one at a time.
    const Node* sibling = p_parent.children.empty() ? nullptr : &p_parent.children.back();
    if (sibling && !sameText(sibling->type.str(), p_type))
        sibling = nullptr;
    // Made in its place among the children (the list is left as it was when that fails); each
    // step after it that may fail (out of memory) takes back the ones before it: a journal entry
    // stands for exactly the changes that were made, or undoing it would detach a node that was
    // never linked.
    Node& node = p_parent.children.emplace_back(sibling ? sibling->type : VDNRecordText(p_type),
                                                p_name, p_path, &p_parent);
    node.self = std::prev(p_parent.children.end());
    try {
        if (sibling)
            node.params.reserve(sibling->params.size());
        m_journal.emplace_back(JournalEntry::NodeCreated, &node);
    } catch (...) {
        p_parent.children.erase(node.self);
        throw;
    }
    try {
        m_index.insert(node, p_hash);
    } catch (...) {
        m_journal.pop_back();
        p_parent.children.erase(node.self);
        throw;
    }
    m_recent = &node;
    m_recentRemovals = m_removals;
    return &node;
}

bool VDNDataTree::setParam(Node& p_node, std::string_view p_name, std::string_view p_value,
                           std::string* p_oldValue, std::size_t* p_index)
{
    // Siblings of one type mostly set the same parameters in the same order: a name the
    // previous sibling holds next is known to be new here without searching this node's.
    const VDNRecordText* siblings = p_node.siblingsNextName(p_name);
    const std::size_t index = siblings ? p_node.params.size() : p_node.paramIndex(p_name);
    const bool existed = index < p_node.params.size();
    if (p_index)
        *p_index = index;
    if (isFresh(p_node)) {
        // Taken back with the node: nothing to keep (strong, the value is assigned or not).
        if (!existed)
            appendNew(p_node, siblings, p_name, p_value);
        else {
            VDNRecordString& value = p_node.params[index].second;
            if (p_oldValue)
                p_oldValue->assign(value.view());
            value.assign(p_value);
        }
        return existed;
    }
    // A new parameter is always the last one when its entry is undone, so only a changed
    // value needs its old value kept. The entry is taken back when the change fails, so that it
    // stands for exactly what was changed.
    m_journal.emplace_back(JournalEntry::ParamSet, &p_node, index, existed);
    try {
        if (existed) {
            VDNRecordString& value = p_node.params[index].second;
            if (p_oldValue)
                p_oldValue->assign(value.view());
            VDNRecordString changed(p_value);
            m_keptValues.emplace_back().swap(value); // the old value moves, nothing is copied
            value.swap(changed);
        } else
            appendNew(p_node, siblings, p_name, p_value);
    } catch (...) {
        m_journal.pop_back();
        throw;
    }
    return existed;
}

inline void VDNDataTree::appendNew(Node& p_node, const VDNRecordText* p_siblings,
                                   std::string_view p_name, std::string_view p_value)
{
    if (p_siblings)
        p_node.appendParam(*p_siblings, p_value);
    else
        p_node.appendParam(p_name, p_value);
}

bool VDNDataTree::removeParam(Node& p_node, const std::string& p_name)
{
    const std::size_t index = p_node.paramIndex(p_name);
    if (index >= p_node.params.size())
        return false;
    removeParamAt(p_node, index);
    return true;
}

// The entry takes the name and value over: the parameter goes anyway, so nothing is copied.
void VDNDataTree::removeParamAt(Node& p_node, std::size_t p_index)
{
    m_journal.emplace_back(JournalEntry::ParamRemoved, &p_node, p_index, true);
    auto& param = p_node.params[p_index];
    try {
        m_keptNames.emplace_back(param.first);
        try {
            m_keptValues.emplace_back();
        } catch (...) {
            m_keptNames.pop_back();
            throw;
        }
    } catch (...) {
        m_journal.pop_back();
        throw;
    }
    // The name stays in the node until it is erased (the name index is keyed by it); the kept
    // name shares it.
    m_keptValues.back().swap(param.second);
    p_node.eraseParam(p_index);
}

// Splicing keeps the node where it is in memory: pointers to it and its self iterator stay valid
// wherever it goes.
void VDNDataTree::detach(Node& p_node, Node*& p_before, Node::Children& p_out)
{
    auto& siblings = p_node.parent->children;
    const auto next = std::next(p_node.self);
    p_before = next == siblings.end() ? nullptr : &*next;
    p_out.splice(p_out.end(), siblings, p_node.self);
    unindexSubtree(p_node);
    ++m_removals;
}

void VDNDataTree::removeNode(Node& p_node)
{
    if (!p_node.parent)
        return;
    // Journalled first: detaching allocates nothing, so the subtree cannot be lost between the
    // two steps.
    // A removal of the node's parameters journalled just before (a revert takes an object's
    // parameters, then the object) is put back first: the node's removal then stands for it
    // too, and taking an object back needs room for one entry, not one per parameter.
    while (m_journal.size() > m_sealed && m_journal.back().kind() == JournalEntry::ParamRemoved &&
           m_journal.back().node == &p_node) {
        undoEntry(m_journal.back());
        m_journal.pop_back();
    }
    JournalEntry& entry = m_journal.emplace_back(JournalEntry::NodeRemoved, nullptr);
    detach(p_node, entry.node, m_removed);
}

void VDNDataTree::indexSubtree(Node& p_node)
{
    m_index.insert(p_node, p_node.hash); // indexed before: the buckets need not grow
    for (auto& child : p_node.children)
        indexSubtree(child);
}

void VDNDataTree::unindexSubtree(const Node& p_node)
{
    m_index.erase(p_node);
    for (const auto& child : p_node.children)
        unindexSubtree(child);
}

void VDNDataTree::resetJournal()
{
    m_journal.clear();
    m_removed.clear();
    m_keptValues.clear();
    m_keptNames.clear();
    m_sealed = 0;
    ++m_generation;
}

void VDNDataTree::swapAside() noexcept
{
    m_journal.swap(m_aside.entries);
    m_removed.swap(m_aside.removed);
    m_keptValues.swap(m_aside.keptValues);
    m_keptNames.swap(m_aside.keptNames);
}

std::size_t VDNDataTree::setJournalAside() noexcept
{
    dropJournalAside();
    swapAside();
    m_sealed = 0;
    m_aside.held = true;
    m_aside.generation = ++m_generation;
    return m_generation;
}

void VDNDataTree::dropJournalAside() noexcept
{
    m_aside.entries.clear();
    m_aside.removed.clear();
    m_aside.keptValues.clear();
    m_aside.keptNames.clear();
    m_aside.held = false;
}

bool VDNDataTree::revertJournalAside(std::size_t p_generation)
{
    if (!m_aside.held || m_aside.generation != p_generation || m_generation != p_generation)
        return false;
    // The entries since are undone first: the data are then as when the journal was set aside,
    // which its entries expect.
    revertJournalTo(0);
    resetJournal();
    swapAside();
    m_aside.held = false;
    revertJournalTo(0);
    resetJournal();
    return true;
}

void VDNDataTree::revertJournalTo(std::size_t p_size)
{
    while (m_journal.size() > p_size) {
        undoEntry(m_journal.back());
        m_journal.pop_back();
    }
}

void VDNDataTree::undoEntry(JournalEntry& p_entry)
{
    switch (p_entry.kind()) {
    case JournalEntry::NodeCreated: {
        Node* before = nullptr;
        Node::Children gone;
        detach(*p_entry.node, before, gone); // the node and whatever is left below it go
        break;
    }
    case JournalEntry::NodeRemoved: {
        // Everything journalled after the removal is undone already, so the subtree is the last
        // one removed and the sibling that followed the node then is back in its place.
        Node& restored = m_removed.back();
        auto& children = restored.parent->children;
        const auto place = p_entry.node ? p_entry.node->self : children.end();
        children.splice(place, m_removed, restored.self);
        indexSubtree(restored);
        break;
    }
    case JournalEntry::ParamSet:
        if (p_entry.existed()) {
            p_entry.node->params[p_entry.position()].second.swap(m_keptValues.back());
            m_keptValues.pop_back();
        } else
            p_entry.node->popParam(); // it was appended, and everything after it is undone already
        break;
    case JournalEntry::ParamRemoved:
        p_entry.node->insertParam(p_entry.position(), m_keptNames.back(),
                                  std::move(m_keptValues.back()));
        m_keptNames.pop_back();
        m_keptValues.pop_back();
        break;
    }
}

} // namespace qor
