#pragma once

#include "QORVDNAPI/VDNChangeList.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qor
{

// The parser's data: a tree of typed, named nodes with ordered parameters, indexed by full path,
// and a journal of every change since the last reset so that the data can be taken back to that
// point. Shared (std::shared_ptr) between the VDNAPI and its tree models, so a model outlives
// its API safely.
//
// Every change goes through the operations below, which journal it; the journal is undone in
// reverse order, so node pointers held by the journal stay valid (everything done after an entry
// is undone before it).
class VDNDataTree
{
public:
    struct Node
    {
        Node() = default;
        Node(VDNRecordText p_type, std::string_view p_name, std::string_view p_path, Node* p_parent)
            : type(std::move(p_type)), parent(p_parent)
        {
            // A replayed record's path is shared, not copied.
            if (const VDNRecordText* replayed = VDNChangeList::replayedText(p_path))
                path.share(*replayed);
            else
                path.assign(p_path);
            placeName(p_name, p_path);
        }

        // As written; may be empty. Read out of the path (or the type), which hold it.
        std::string_view name() const;

        VDNRecordText type; // shared between siblings of one type
        VDNRecordText path; // shared with the records made of this node
        Node* parent = nullptr;
        // A list, each child knowing its own place in it: taking a child out (a delete of many
        // objects, in any order) and putting it back costs the same whatever their number. The
        // children live in the list's own nodes, spliced out and back, never moved or copied.
        using Children = std::list<Node>;
        Children children;
        Children::iterator self; // this node's place among its parent's children
        // Names are texts shared with the records made of them and, where the parameter stands
        // at the same place, with the previous sibling's. Values in the records' compact form:
        // a large text's nodes are all resident, and a record takes a value as it is.
        std::vector<std::pair<VDNRecordText, VDNRecordString>> params;
        // The path index's chain through the nodes of one bucket (the path's hash is below).
        Node* hashNext = nullptr;

        // params.size() when absent. Objects with many parameters get a name index, so
        // loading stays linear in the text.
        std::size_t paramIndex(std::string_view p_name) const;
        const VDNRecordString* findParam(const std::string& p_name) const;
        void appendParam(std::string_view p_name, std::string_view p_value);
        // The same with the name's text given (shared, not copied).
        void appendParam(const VDNRecordText& p_name, std::string_view p_value)
        {
            appendNamed(p_name, p_value);
        }
        // The previous sibling's text of p_name when it is the name of that sibling's next
        // parameter beyond the ones this node holds, and those are the sibling's very texts: a
        // node's names being distinct, p_name is then none of this node's. Null otherwise.
        const VDNRecordText* siblingsNextName(std::string_view p_name) const;
        void insertParam(std::size_t p_position, const VDNRecordText& p_name,
                         VDNRecordString&& p_value);
        void eraseParam(std::size_t p_position);
        void popParam(); // the last one, keeping the name index

    private:
        VDNRecordText nameText(std::size_t p_position, std::string_view p_name) const;
        // Inline: a load appends every parameter it reads here, and only a node with a name
        // index (many parameters) has more to do.
        void appendNamed(const VDNRecordText& p_name, std::string_view p_value)
        {
            params.emplace_back(p_name, VDNRecordString(p_value));
            if (hasLookup())
                indexLast();
        }
        void appendNamed(VDNRecordText&& p_name, std::string_view p_value)
        {
            params.emplace_back(std::move(p_name), VDNRecordString(p_value));
            if (hasLookup())
                indexLast();
        }
        void indexLast(); // the name index learns the last parameter

        bool hasLookup() const { return m_extras && !m_extras->lookup.empty(); }
        void placeName(std::string_view p_name, std::string_view p_path);

        // What few nodes need: a name index for a node that holds many parameters, and the name
        // of a node whose path does not hold it.
        struct Extras
        {
            std::unordered_map<std::string, std::size_t> lookup;
            std::string name;
        };
        mutable std::unique_ptr<Extras> m_extras;
        // The name: its place and size in the path, or one of the places below (a name further
        // in or longer than these count to is kept in the extras). Sixteen bits each, and with
        // the hash in the same word: every node of the data is resident.
        static constexpr std::uint16_t s_nameInType = 0xFFFEU;
        static constexpr std::uint16_t s_nameInExtras = 0xFFFFU;
        std::uint16_t m_nameAt = 0;
        std::uint16_t m_nameSize = 0;

    public:
        // The path's hash as the path index keeps it: its low 32 bits, from which the buckets
        // are taken.
        std::uint32_t hash = 0;
    };

    VDNDataTree();
    VDNDataTree(const VDNDataTree&) = delete;
    VDNDataTree& operator=(const VDNDataTree&) = delete;
    ~VDNDataTree();

    Node* root() { return &m_root; }
    const Node* root() const { return &m_root; }
    Node* find(std::string_view p_path);
    const Node* find(std::string_view p_path) const;
    // find, remembering the node it gives: a run of changes to one object (a replay sets its
    // parameters one after the other) looks it up once, and so does a run of siblings (their
    // parent is the remembered node's). The node is kept only while no node has left the data
    // since, so it and its parent are always in the tree.
    Node* findRecent(std::string_view p_path);
    // The same, giving hashOf(p_path) whenever it answers null.
    Node* findRecent(std::string_view p_path, std::size_t& p_hash);
    // find, giving the path's hash for a createNode of the path when nothing is found.
    Node* find(std::string_view p_path, std::size_t& p_hash);
    // The hash of the path index: a word at a time, mixed at the end (the bucket is taken from
    // the low bits).
    static std::size_t hashOf(std::string_view p_path);
    // Readies a find of the path that comes a few finds later, in the stages of
    // ObjectDB::prefetchLookup: 0 the chain's head, 1 its first node, 2 that node's path text.
    // Changes nothing.
    // p_hash is hashOf the path.
    void prefetch(std::size_t p_hash, int p_stage) const;
    // find for a path whose hashOf the caller has taken already.
    Node* findHashed(std::string_view p_path, std::size_t p_hash);
    std::size_t nodeCount() const { return m_index.size(); }

    // The full path of a child of p_parent: TYPE alone for an empty name or for a singleton
    // (the name equals the type and "/RULES/SINGLETON:TYPE" exists), else TYPE:NAME.
    std::string childPath(const Node& p_parent, const std::string& p_type,
                          const std::string& p_name) const;
    // The same path written into p_path, whose storage is reused.
    void childPath(const Node& p_parent, const std::string& p_type, const std::string& p_name,
                   std::string& p_path) const;
    bool isTypeDefined(std::string_view p_type) const;
    static bool isInRules(std::string_view p_path);

    Node* createNode(Node& p_parent, std::string_view p_type, std::string_view p_name,
                     std::string_view p_path)
    {
        return createNode(p_parent, p_type, p_name, p_path, hashOf(p_path));
    }
    // The same with hashOf(p_path) given.
    Node* createNode(Node& p_parent, std::string_view p_type, std::string_view p_name,
                     std::string_view p_path, std::size_t p_hash);
    // Sets the value; returns the old value when the parameter existed, and where the parameter
    // stands among the node's (p_index, when given).
    bool setParam(Node& p_node, std::string_view p_name, std::string_view p_value,
                  std::string* p_oldValue, std::size_t* p_index = nullptr);
    bool removeParam(Node& p_node, const std::string& p_name);
    // The parameter at p_index (below p_node.params.size()).
    void removeParamAt(Node& p_node, std::size_t p_index);
    // Takes the node and its subtree out of the data (the root cannot be removed).
    void removeNode(Node& p_node);

    // Journal.
    std::size_t journalSize() const { return m_journal.size(); }
    // The journal's size as a point to revert to: later changes are journalled apart from the
    // entries before it, so that revertJournalTo(mark) takes back exactly those.
    std::size_t markJournal()
    {
        m_sealed = m_journal.size();
        return m_sealed;
    }
    std::size_t journalGeneration() const { return m_generation; }
    void resetJournal();
    // Undoes the entries from p_size on, newest first.
    void revertJournalTo(std::size_t p_size);
    // Resets the journal, keeping what it held apart until dropJournalAside() (or the next
    // setJournalAside), so that changes handed over to be applied elsewhere can still be taken
    // back exactly, and without allocating, when that fails. Returns the new generation.
    std::size_t setJournalAside() noexcept;
    void dropJournalAside() noexcept;
    // Undoes the journal since setJournalAside, then the journal set aside, and resets: the data
    // are as before the changes set aside. Nothing is done, and false returned, when the journal
    // was reset or set aside again since (p_generation is what setJournalAside returned).
    bool revertJournalAside(std::size_t p_generation);

    // Bumped whenever a node leaves the data, so cached node pointers can be checked.
    std::size_t removalCount() const { return m_removals; }

private:
    // Built in place in the journal; an entry holds no container, so a large text's journal is
    // small and quickly dropped (a load journals every node it makes: sixteen bytes each). What
    // an entry must keep stands apart, in the order of the entries: the values before a change or
    // a removal in m_keptValues, the names of removed parameters in m_keptNames (both taken from
    // the back as the entries are undone), a removed subtree at the back of m_removed (removals
    // are undone newest first, and the removed node still knows its parent).
    struct JournalEntry
    {
        enum Kind : unsigned char
        {
            NodeCreated,
            NodeRemoved,
            ParamSet,
            ParamRemoved
        };
        JournalEntry(Kind p_kind, Node* p_node, std::size_t p_position = 0, bool p_existed = false)
            : m_kind(p_kind), m_existed(p_existed ? 1U : 0U),
              m_position(static_cast<std::uint64_t>(p_position) & s_positionMask), node(p_node)
        {
        }

        Kind kind() const { return static_cast<Kind>(m_kind); }
        bool existed() const { return m_existed != 0; } // ParamSet: the parameter was there
        // The parameter's position: below the size of a vector of parameters, far below 2^48.
        std::size_t position() const { return static_cast<std::size_t>(m_position); }

        static constexpr std::uint64_t s_positionMask = (std::uint64_t{1} << 48) - 1;
        std::uint64_t m_kind : 8;
        std::uint64_t m_existed : 8;
        std::uint64_t m_position : 48;
        // The node; for NodeRemoved the sibling that followed the removed node (null: it was
        // last).
        Node* node;
    };

    static void appendNew(Node& p_node, const VDNRecordText* p_siblings, std::string_view p_name,
                          std::string_view p_value);
    // Nodes by path: a hash chained through the nodes themselves, so indexing a node allocates
    // nothing but, now and then, a larger bucket array. The array never shrinks: putting back
    // nodes that were indexed before (undoing a removal) never grows it, so it cannot fail.
    class PathIndex
    {
    public:
        Node* find(std::string_view p_path, std::size_t p_hash) const;
        // The head of the chain of that hash; null when there are no buckets.
        Node* const* chainOf(std::size_t p_hash) const
        {
            const auto hash = static_cast<std::uint32_t>(p_hash);
            return m_size == 0 ? nullptr : &m_buckets[hash & (m_buckets.size() - 1)];
        }
        // Strong: when the buckets cannot grow, nothing changed.
        void insert(Node& p_node, std::size_t p_hash);
        void erase(const Node& p_node);
        std::size_t size() const { return m_size; }

    private:
        Node*& bucket(std::uint32_t p_hash) { return m_buckets[p_hash & (m_buckets.size() - 1)]; }
        void grow();

        std::vector<Node*> m_buckets; // a power of two of them, or none
        std::size_t m_size = 0;
    };

    void indexSubtree(Node& p_node);
    void unindexSubtree(const Node& p_node);
    // Splices the node out of its parent's children into p_out.
    void detach(Node& p_node, Node*& p_before, Node::Children& p_out);
    void undoEntry(JournalEntry& p_entry);
    // Whether the newest entry is p_node's creation, made after the last mark: undoing that
    // entry takes the node with all its parameters, so setting one needs no entry of its own.
    bool isFresh(const Node& p_node) const
    {
        return m_journal.size() > m_sealed &&
               m_journal.back().kind() == JournalEntry::NodeCreated &&
               m_journal.back().node == &p_node;
    }

    Node m_root;
    // Keyed by views of the nodes' own paths: a node is indexed only while it is in the tree.
    PathIndex m_index;
    std::deque<JournalEntry> m_journal; // a deque: growing it never moves the entries
    // The subtrees the journal's removals took out, each still reachable through its self
    // iterator; dropped with the journal.
    Node::Children m_removed;
    std::deque<VDNRecordString> m_keptValues;
    std::deque<VDNRecordText> m_keptNames;
    std::size_t m_generation = 0;
    std::size_t m_sealed = 0; // entries below it are never extended (markJournal)
    // The journal set aside, with the generation that began then.
    struct AsideJournal
    {
        std::deque<JournalEntry> entries;
        Node::Children removed;
        std::deque<VDNRecordString> keptValues;
        std::deque<VDNRecordText> keptNames;
        std::size_t generation = 0;
        bool held = false;
    };
    void swapAside() noexcept;
    AsideJournal m_aside;
    std::size_t m_removals = 0;
    Node* m_recent = nullptr; // findRecent's node, valid while m_removals == m_recentRemovals
    std::size_t m_recentRemovals = 0;
};

} // namespace qor
