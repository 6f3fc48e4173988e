#include "QORVDNAPI/VDNChangeList.h"

#include "QORVDNAPI/VDNChangeProcessor.h"

#include <algorithm>
#include <utility>

namespace qor
{

namespace
{
// The path and name of the record being handed to a processor. A processor that records what
// it does (the update's inverses, the parser's mirror) passes that record's own texts on, and
// the record it appends then shares them instead of copying them. The scope points at the
// record's texts without holding them (a hold and its release cost four atomic operations per
// record); whatever would free a record during a replay (a list destroyed, cleared, cut back or
// assigned to) first makes every scope hold its texts, so they stay alive even if the processor
// frees the list it is handed from.
struct DispatchedTexts
{
    void hold()
    {
        if (path != &heldPath) {
            heldPath = *path;
            path = &heldPath;
        }
        if (name != &heldName) {
            heldName = *name;
            name = &heldName;
        }
    }

    const VDNRecordText* path;
    const VDNRecordText* name;
    DispatchedTexts* outer;
    VDNRecordText heldPath;
    VDNRecordText heldName;
};
// Read for every record handed over and every record made: the initial-exec model reaches it
// without a call per access (the library is linked, not opened at run time).
#if defined(__GNUC__)
__attribute__((tls_model("initial-exec")))
#endif
thread_local DispatchedTexts* t_dispatched = nullptr;

class DispatchScope
{
public:
    DispatchScope(const VDNRecordText& p_path, const VDNRecordText& p_name)
        : m_texts{&p_path, &p_name, t_dispatched, {}, {}}
    {
        t_dispatched = &m_texts;
    }
    ~DispatchScope() { t_dispatched = m_texts.outer; }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    DispatchedTexts m_texts;
};

// Called before records are freed: the texts of every record being handed over stay alive.
void holdDispatchedTexts()
{
    for (DispatchedTexts* texts = t_dispatched; texts != nullptr; texts = texts->outer)
        texts->hold();
}

bool isTextOf(const VDNRecordText& p_text, std::string_view p_view)
{
    const std::string& text = p_text.str();
    return !text.empty() && text.data() == p_view.data() && text.size() == p_view.size();
}
} // namespace

VDNChangeList::VDNChangeList(const std::string& p_name, ChangeListModifierIF* p_modifier,
                             bool p_alwaysUpdateLinks)
    : m_name(p_name), m_modifier(p_modifier), m_alwaysUpdateLinks(p_alwaysUpdateLinks)
{
}

VDNChangeList::~VDNChangeList()
{
    if (!m_records.empty())
        holdDispatchedTexts();
}

VDNChangeList& VDNChangeList::operator=(const VDNChangeList& p_other)
{
    if (this != &p_other) {
        holdDispatchedTexts();
        m_name = p_other.m_name;
        m_modifier = p_other.m_modifier;
        m_alwaysUpdateLinks = p_other.m_alwaysUpdateLinks;
        m_objectDeletions = p_other.m_objectDeletions;
        m_nameDistance = p_other.m_nameDistance;
        m_records = p_other.m_records;
    }
    return *this;
}

VDNChangeList& VDNChangeList::operator=(VDNChangeList&& p_other) noexcept
{
    if (this != &p_other) {
        holdDispatchedTexts();
        m_name = std::move(p_other.m_name);
        m_modifier = p_other.m_modifier;
        m_alwaysUpdateLinks = p_other.m_alwaysUpdateLinks;
        m_objectDeletions = p_other.m_objectDeletions;
        m_nameDistance = p_other.m_nameDistance;
        m_records = std::move(p_other.m_records);
    }
    return *this;
}

// Counts the replays running over one list; the storage retired during them goes with the last.
class VDNChangeList::ReplayScope
{
public:
    explicit ReplayScope(ReplayState& p_state) : m_state(p_state) { ++m_state.depth; }
    ~ReplayScope()
    {
        if (--m_state.depth == 0 && !m_state.retired.empty()) {
            holdDispatchedTexts();
            m_state.retired.clear();
        }
    }
    ReplayScope(const ReplayScope&) = delete;
    ReplayScope& operator=(const ReplayScope&) = delete;

private:
    ReplayState& m_state;
};

// How many records before a new one are searched for its parameter name: the parameters of an
// object or two.
const std::size_t s_namesLookedBack = 8;

// The record is built in its place, not built and then moved there; a copy that fails takes
// it out again. When the storage must grow outside a replay, the record is built first: the
// arguments may be strings of this list's own records, which growing would move away.
template <typename Fill> void VDNChangeList::appendFilled(Kind p_kind, Fill p_fill)
{
    if (m_records.size() == m_records.capacity()) {
        if (m_replay.depth == 0) {
            Record built;
            built.kind = p_kind;
            p_fill(built);
            m_records.push_back(std::move(built));
            countDeletion(p_kind);
            return;
        }
        growKeepingRecords();
    }
    Record& record = m_records.emplace_back();
    record.kind = p_kind;
    try {
        p_fill(record);
    } catch (...) {
        m_records.pop_back();
        throw;
    }
    countDeletion(p_kind);
}

// The record before this one is the list's last record, or the one before it when this record
// already stands at the end.
inline void VDNChangeList::fillPath(Record& p_record, const std::string& p_path) const
{
    if (t_dispatched != nullptr && t_dispatched->path->isText(p_path)) {
        p_record.path.share(*t_dispatched->path);
        return;
    }
    const Record* previous = nullptr;
    if (!m_records.empty())
        previous = &m_records.back() != &p_record ? &m_records.back()
                   : m_records.size() > 1         ? &m_records[m_records.size() - 2]
                                                  : nullptr;
    if (previous != nullptr && previous->path.str() == p_path)
        p_record.path.share(previous->path);
    else
        p_record.path.assign(p_path);
}

const VDNRecordText* VDNChangeList::replayedText(std::string_view p_text)
{
    if (t_dispatched == nullptr)
        return nullptr;
    if (isTextOf(*t_dispatched->path, p_text))
        return t_dispatched->path;
    return isTextOf(*t_dispatched->name, p_text) ? t_dispatched->name : nullptr;
}

inline void VDNChangeList::countDeletion(Kind p_kind)
{
    if (p_kind == Kind::DeleteObject)
        ++m_objectDeletions;
}

// The records are copied into larger storage and the old storage is kept whole until the
// replays end: a processor may still read the record it was handed.
void VDNChangeList::growKeepingRecords()
{
    std::vector<Record> grown;
    grown.reserve(std::max<std::size_t>(16, 2 * m_records.capacity()));
    grown.insert(grown.end(), m_records.begin(), m_records.end());
    m_replay.retired.push_back(std::move(m_records));
    m_records = std::move(grown);
}

inline void VDNChangeList::fillPath(Record& p_record, const VDNRecordText& p_path)
{
    p_record.path.share(p_path);
}

// A name given as a string is the replayed record's (an inverse) or one of the few names of the
// parameters of the records before; only a name seen in none of them gets a text of its own.
// Objects of one type hold the same parameters, so a name is mostly found as far back as the
// last one was: that record is asked first.
inline void VDNChangeList::fillName(Record& p_record, const std::string& p_name)
{
    if (t_dispatched != nullptr && t_dispatched->name->isText(p_name)) {
        p_record.name.share(*t_dispatched->name);
        return;
    }
    fillNameFromEarlier(p_record, p_name);
}

void VDNChangeList::fillNameFromEarlier(Record& p_record, const std::string& p_name)
{
    const bool inPlace = !m_records.empty() && &m_records.back() == &p_record;
    const std::size_t size = inPlace ? m_records.size() - 1 : m_records.size();
    const auto sharedAt = [&](std::size_t p_distance) {
        const Record& earlier = m_records[size - p_distance];
        if (earlier.name.empty() || earlier.name.str() != p_name)
            return false;
        p_record.name.share(earlier.name);
        m_nameDistance = p_distance;
        return true;
    };
    if (m_nameDistance != 0 && m_nameDistance <= size && sharedAt(m_nameDistance))
        return;
    const std::size_t looked = std::min<std::size_t>(size, s_namesLookedBack);
    for (std::size_t distance = 1; distance <= looked; ++distance)
        if (distance != m_nameDistance && sharedAt(distance))
            return;
    p_record.name.assign(p_name);
}

inline void VDNChangeList::fillName(Record& p_record, const VDNRecordText& p_name)
{
    p_record.name.share(p_name);
}

void VDNChangeList::createObject(const std::string& p_path, std::uint64_t p_place)
{
    appendFilled(Kind::CreateObject, [&](Record& p_record) {
        fillPath(p_record, p_path);
        p_record.place = p_place & Record::s_placeMask;
    });
}

void VDNChangeList::createObject(const VDNRecordText& p_path, std::uint64_t p_place)
{
    appendFilled(Kind::CreateObject, [&](Record& p_record) {
        fillPath(p_record, p_path);
        p_record.place = p_place & Record::s_placeMask;
    });
}

void VDNChangeList::deleteObject(const std::string& p_path)
{
    appendFilled(Kind::DeleteObject, [&](Record& p_record) { fillPath(p_record, p_path); });
}

void VDNChangeList::deleteObject(const VDNRecordText& p_path)
{
    appendFilled(Kind::DeleteObject, [&](Record& p_record) { fillPath(p_record, p_path); });
}

// A parameter record: the value is copied or taken over, as the caller passes it.
template <typename Path, typename Name, typename Value>
void VDNChangeList::appendParamRecord(Kind p_kind, const Path& p_path, const Name& p_name,
                                      Value&& p_value)
{
    appendFilled(p_kind, [&](Record& p_record) {
        fillPath(p_record, p_path);
        fillName(p_record, p_name);
        p_record.value = std::forward<Value>(p_value);
    });
}

void VDNChangeList::createParam(const std::string& p_path, const std::string& p_name,
                                const std::string& p_value)
{
    appendParamRecord(Kind::CreateParam, p_path, p_name, p_value);
}

void VDNChangeList::createParam(const VDNRecordText& p_path, const VDNRecordText& p_name,
                                const std::string& p_value)
{
    appendParamRecord(Kind::CreateParam, p_path, p_name, p_value);
}

void VDNChangeList::deleteParam(const std::string& p_path, const std::string& p_name,
                                const std::string& p_value)
{
    appendParamRecord(Kind::DeleteParam, p_path, p_name, p_value);
}

void VDNChangeList::deleteParam(const VDNRecordText& p_path, const VDNRecordText& p_name,
                                const std::string& p_value)
{
    appendParamRecord(Kind::DeleteParam, p_path, p_name, p_value);
}

void VDNChangeList::changeParam(const std::string& p_path, const std::string& p_name,
                                const std::string& p_newValue, const std::string& p_oldValue)
{
    appendFilled(Kind::ChangeParam, [&](Record& p_record) {
        fillPath(p_record, p_path);
        fillName(p_record, p_name);
        p_record.value = p_newValue;
        p_record.oldValue.assign(std::string_view(p_oldValue));
    });
}

void VDNChangeList::changeParam(const VDNRecordText& p_path, const VDNRecordText& p_name,
                                const std::string& p_newValue, std::string&& p_oldValue)
{
    appendFilled(Kind::ChangeParam, [&](Record& p_record) {
        fillPath(p_record, p_path);
        fillName(p_record, p_name);
        p_record.value = p_newValue;
        p_record.oldValue.assign(std::move(p_oldValue));
    });
}

void VDNChangeList::createParam(const VDNRecordText& p_path, const VDNRecordText& p_name,
                                const VDNRecordString& p_value)
{
    appendParamRecord(Kind::CreateParam, p_path, p_name, p_value);
}

void VDNChangeList::deleteParam(const VDNRecordText& p_path, const VDNRecordText& p_name,
                                const VDNRecordString& p_value)
{
    appendParamRecord(Kind::DeleteParam, p_path, p_name, p_value);
}

void VDNChangeList::changeParam(const VDNRecordText& p_path, const VDNRecordText& p_name,
                                const VDNRecordString& p_newValue, const VDNRecordValue& p_oldValue)
{
    appendFilled(Kind::ChangeParam, [&](Record& p_record) {
        fillPath(p_record, p_path);
        fillName(p_record, p_name);
        p_record.value = p_newValue;
        p_record.oldValue = p_oldValue;
    });
}

void VDNChangeList::changeParam(const VDNRecordText& p_path, const VDNRecordText& p_name,
                                const VDNRecordString& p_newValue, std::string&& p_oldValue)
{
    appendFilled(Kind::ChangeParam, [&](Record& p_record) {
        fillPath(p_record, p_path);
        fillName(p_record, p_name);
        p_record.value = p_newValue;
        p_record.oldValue.assign(std::move(p_oldValue));
    });
}

void VDNChangeList::createParam(const std::string& p_path, const std::string& p_name,
                                std::string&& p_value)
{
    appendParamRecord(Kind::CreateParam, p_path, p_name, std::move(p_value));
}

void VDNChangeList::deleteParam(const std::string& p_path, const std::string& p_name,
                                std::string&& p_value)
{
    appendParamRecord(Kind::DeleteParam, p_path, p_name, std::move(p_value));
}

void VDNChangeList::changeParam(const std::string& p_path, const std::string& p_name,
                                std::string&& p_newValue, std::string&& p_oldValue)
{
    appendFilled(Kind::ChangeParam, [&](Record& p_record) {
        fillPath(p_record, p_path);
        fillName(p_record, p_name);
        p_record.value = std::move(p_newValue);
        p_record.oldValue.assign(std::move(p_oldValue));
    });
}

namespace
{
// A short value as a string: the in-place form copies its whole room, a fixed-size copy.
inline std::string shortString(const VDNRecordString& p_value)
{
    return p_value.inPlaceString();
}
inline std::string shortString(const VDNRecordValue& p_value)
{
    return p_value.str();
}

// A value as processors take it: a held string as it is, a short one in a string built for the
// call (no allocation: it fits any short-string buffer).
template <typename Value, typename Call> inline void withString(const Value& p_value, Call p_call)
{
    if (const std::string* held = p_value.held()) {
        p_call(*held);
        return;
    }
    const std::string text = shortString(p_value);
    p_call(text);
}
} // namespace

inline void VDNChangeList::dispatch(const Record& p_record, VDNChangeProcessor& p_processor)
{
    const DispatchScope scope(p_record.path, p_record.name);
    switch (p_record.kind) {
    case Kind::CreateObject:
        p_processor.newObjectAt(p_record.path, p_record.place);
        break;
    case Kind::DeleteObject:
        p_processor.deletedObject(p_record.path);
        break;
    case Kind::CreateParam:
        withString(p_record.value, [&](const std::string& p_value) {
            p_processor.newParam(p_record.path, p_record.name, p_value);
        });
        break;
    case Kind::DeleteParam:
        withString(p_record.value, [&](const std::string& p_value) {
            p_processor.deletedParam(p_record.path, p_record.name, p_value);
        });
        break;
    case Kind::ChangeParam:
        withString(p_record.value, [&](const std::string& p_value) {
            withString(p_record.oldValue, [&](const std::string& p_oldValue) {
                p_processor.modifiedParam(p_record.path, p_record.name, p_value, p_oldValue);
            });
        });
        break;
    }
}

void VDNChangeList::process(int p_direction, VDNChangeProcessor& p_processor) const
{
    process(0, m_records.size(), p_direction, p_processor);
}

void VDNChangeList::process(std::size_t p_begin, std::size_t p_end, int p_direction,
                            VDNChangeProcessor& p_processor) const
{
    // Index loops over a snapshot of the size: a processor that appends to this very list
    // (a copy processor aimed at its source) must not make the replay run forever or read
    // through invalidated iterators. The records are handed over in place; the replay scope
    // keeps them alive when such appends outgrow the storage.
    const std::size_t end = std::min(p_end, m_records.size());
    if (p_begin >= end)
        return;
    const ReplayScope scope(m_replay);
    if (p_direction == RECORDED_ORDER) {
        for (std::size_t i = p_begin; i < end; ++i)
            dispatch(m_records[i], p_processor);
    } else {
        for (std::size_t i = end; i > p_begin; --i)
            dispatch(m_records[i - 1], p_processor);
    }
}

void VDNChangeList::process(int p_direction, VDNChangeProcessor* p_processor) const
{
    if (p_processor)
        process(p_direction, *p_processor);
}

void VDNChangeList::reserveMore(std::size_t p_more)
{
    const std::size_t needed = m_records.size() + p_more;
    if (m_replay.depth > 0 || needed <= m_records.capacity())
        return;
    m_records.reserve(std::max(needed, 2 * m_records.capacity()));
}

void VDNChangeList::clear()
{
    if (!m_records.empty())
        holdDispatchedTexts();
    m_records.clear();
    m_objectDeletions = 0;
}

VDNChangeList VDNChangeList::takeRecords()
{
    VDNChangeList taken(m_name, m_modifier, m_alwaysUpdateLinks);
    taken.m_records.swap(m_records);
    taken.m_objectDeletions = m_objectDeletions;
    clear();
    return taken;
}

// Storage for more records than this goes back to the allocator: it saves the reallocations of
// small texts and blocks, while the storage of one large text (a million objects read from a
// file) must not stay held for the rest of the session.
const std::size_t s_largestKeptStorage = 4096;

void VDNChangeList::reuseStorage(VDNChangeList&& p_spent)
{
    if (!m_records.empty() || m_replay.depth != 0 || p_spent.m_replay.depth != 0 ||
        p_spent.m_records.capacity() <= m_records.capacity() ||
        p_spent.m_records.capacity() > s_largestKeptStorage)
        return;
    p_spent.clear();
    m_records.swap(p_spent.m_records);
}

void VDNChangeList::reverseRecords() noexcept
{
    std::reverse(m_records.begin(), m_records.end());
}

void VDNChangeList::truncate(std::size_t p_size)
{
    if (m_records.size() > p_size)
        holdDispatchedTexts();
    while (m_records.size() > p_size) {
        if (m_records.back().kind == Kind::DeleteObject)
            --m_objectDeletions;
        m_records.pop_back();
    }
}

bool VDNChangeList::updateRemoteSchedulerLinks() const
{
    return m_alwaysUpdateLinks || m_objectDeletions > 0;
}

} // namespace qor
