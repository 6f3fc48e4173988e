#include "UpdateProcessor.h"

#include "DBUpdater.h"

#include "QORException/QORAssert.h"
#include "QORUtilities/RunSort.h"
#include "QORVDNAPI/VDNChangeList.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace qor
{

namespace
{
// How much of the path stands before its last "/"; 0 for a path without one. Searched from the
// end a word at a time (a character loop paid about four instructions per character).
std::size_t parentSizeOf(const std::string& p_path)
{
    const void* slash = ::memrchr(p_path.data(), '/', p_path.size());
    return slash == nullptr
               ? 0
               : static_cast<std::size_t>(static_cast<const char*>(slash) - p_path.data());
}

// The text before the last "/"; the empty path for a path without one.
std::string parentPathOf(const std::string& p_path)
{
    return p_path.substr(0, parentSizeOf(p_path));
}

using Deletions = std::vector<std::pair<std::string, std::size_t>>;

// Orders touched objects by their paths in the text of the touched paths.
struct ByPath
{
    const std::string* text;

    bool operator()(const TouchedObject& p_left, const TouchedObject& p_right) const
    {
        return p_left.pathIn(*text) < p_right.pathIn(*text);
    }
};

// Drops the touches that a later deletion of their object undid (a deletion is noted with the
// count of touches before it).
void dropDeleted(std::vector<TouchedObject>& p_touched, const std::string& p_text,
                 Deletions p_deletions)
{
    std::sort(p_deletions.begin(), p_deletions.end());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < p_touched.size(); ++i) {
        const std::string_view path = p_touched[i].pathIn(p_text);
        // The last deletion of the path is the last entry of its range.
        auto after = std::upper_bound(
            p_deletions.begin(), p_deletions.end(), path,
            [](std::string_view p_path, const auto& p_entry) { return p_path < p_entry.first; });
        const bool deletedAfter = after != p_deletions.begin() && std::prev(after)->first == path &&
                                  std::prev(after)->second > i;
        if (!deletedAfter) {
            if (kept != i)
                p_touched[kept] = p_touched[i];
            ++kept;
        }
    }
    p_touched.resize(kept);
}

// The touches that count, in path order, each path once.
std::vector<TouchedObject> inPathOrder(std::vector<TouchedObject> p_touched,
                                       const std::string& p_text, const Deletions& p_deletions)
{
    if (!p_deletions.empty())
        dropDeleted(p_touched, p_text, p_deletions);
    sortAscendingRuns(p_touched, ByPath{&p_text});
    const auto samePath = [&p_text](const TouchedObject& p_left, const TouchedObject& p_right) {
        return p_left.pathIn(p_text) == p_right.pathIn(p_text);
    };
    p_touched.erase(std::unique(p_touched.begin(), p_touched.end(), samePath), p_touched.end());
    return p_touched;
}
} // namespace

// What fails after inverses were recorded for a change takes them back.
template <typename Step>
auto UpdateProcessor::truncatedOnFailure(std::size_t p_recorded, Step p_step)
{
    try {
        return p_step();
    } catch (...) {
        m_out->truncate(p_recorded);
        throw;
    }
}

UpdateProcessor::UpdateProcessor(DBUpdater* p_updater, VDNChangeList* p_out)
    : m_updater(p_updater), m_out(p_out)
{
}

// Resets still held were never applied (finish() was not called): their inverses go.
UpdateProcessor::~UpdateProcessor()
{
    if (m_heldCount != 0)
        m_out->truncate(m_heldStart);
}

void UpdateProcessor::newObject(const std::string& p_path)
{
    newObjectAt(p_path, 0);
}

void UpdateProcessor::newObjectAt(const std::string& p_path, std::uint64_t p_place)
{
    if (m_heldCount != 0)
        applyHeldResets();
    // Nothing to apply yet: the object is created by its first parameter.
    m_out->deleteObject(p_path);
    announce(p_path, p_place);
}

// The held resets of the object are left out: it goes with its values. Their inverses, recorded
// already, count as part of the deletion, and go with its inverse when it fails.
void UpdateProcessor::deletedObject(const std::string& p_path)
{
    const bool dropHeld = m_heldCount != 0 && isHeldPath(p_path);
    if (dropHeld)
        m_heldCount = 0;
    else
        applyHeldResets();
    const std::size_t recorded = dropHeld ? m_heldStart : m_out->size();
    const bool exists = truncatedOnFailure(recorded, [&] { return m_updater->hasObject(p_path); });
    truncatedOnFailure(
        recorded, [&] { m_out->createObject(p_path, exists ? m_updater->placeOf(p_path) : 0); });
    if (exists) {
        applyRecorded(recorded, [&] { m_updater->deleteObject(p_path); });
        forgetTouched(p_path);
    }
    // A later parameter of an object at this path must test its existence again, or a replay
    // that deletes and re-creates one object would set parameters on nothing.
    m_lastObjectPath.clear();
}

void UpdateProcessor::newParam(const std::string& p_path, const std::string& p_name,
                               const std::string& p_value)
{
    if (m_heldCount != 0)
        applyHeldResets();
    ensureObjectExists(p_path);
    const std::size_t recorded = m_out->size();
    m_out->deleteParam(p_path, p_name, p_value);
    // The path is the last object's (ensureObjectExists): its handle is the one for this path.
    applyRecorded(recorded,
                  [&] { m_updater->setParamAt(m_lastObjectHandle, p_path, p_name, p_value); });
    // The path was compared already (it is the last object's): a parameter of the object that
    // was noted last, by its creation or by a parameter before, is noted.
    if (!m_lastObjectTouched)
        touch(p_path);
    m_lastObjectTouched = true;
}

void UpdateProcessor::modifiedParam(const std::string& p_path, const std::string& p_name,
                                    const std::string& p_newValue, const std::string& p_oldValue)
{
    if (m_heldCount != 0)
        applyHeldResets();
    const std::size_t recorded = m_out->size();
    m_out->changeParam(p_path, p_name, p_oldValue, p_newValue);
    applyRecorded(recorded, [&] { m_updater->setParam(p_path, p_name, p_newValue); });
    touch(p_path);
}

// A parameter of an object the database does not hold (the parser keeps the objects a no-action
// update did not create) is removed from nothing. Its inverse would be no inverse: replayed, a
// parameter creates its object, so undo, redo or the error recovery would create an object that
// never existed, with values the database never checked, and fail where it refuses them.
void UpdateProcessor::deletedParam(const std::string& p_path, const std::string& p_name,
                                   const std::string& p_value)
{
    if (m_heldCount != 0 && !isHeldPath(p_path))
        applyHeldResets();
    if (m_heldCount != 0) {
        holdReset(p_path, p_name, p_value);
        return;
    }
    if (!m_updater->hasObject(p_path))
        return;
    if (m_updater->resetIsUnseen(p_path, p_name)) {
        holdReset(p_path, p_name, p_value);
        return;
    }
    const std::size_t recorded = m_out->size();
    m_out->createParam(p_path, p_name, p_value);
    applyRecorded(recorded, [&] { m_updater->unsetParam(p_path, p_name); });
    touch(p_path);
}

// The inverse is recorded now, in the place it would have had; the reset itself waits, and so
// does the touch of its object (a deletion would take it out of the touched set again). A
// further reset of the held object is held without asking again: only a reset that is unseen
// starts a run, and nothing between two records of one object can give it an observer.
void UpdateProcessor::holdReset(const std::string& p_path, const std::string& p_name,
                                const std::string& p_value)
{
    const std::size_t recorded = m_out->size();
    if (m_heldCount == 0)
        m_heldStart = recorded;
    try {
        if (m_heldCount == m_held.size())
            m_held.emplace_back();
        m_held[m_heldCount].inverse = recorded;
        m_out->createParam(p_path, p_name, p_value);
    } catch (...) {
        // Nothing held is applied: their inverses go too, so the list stays exact.
        m_out->truncate(m_heldStart);
        m_heldCount = 0;
        throw;
    }
    ++m_heldCount;
}

void UpdateProcessor::finish()
{
    applyHeldResets();
}

std::set<std::string> UpdateProcessor::getTouchedPaths() const
{
    std::set<std::string> paths;
    for (const TouchedObject& touched : inPathOrder(m_touched, m_touchedText, m_untouched))
        paths.emplace(touched.pathIn(m_touchedText));
    return paths;
}

void UpdateProcessor::sortTouched()
{
    m_lastObjectTouched = false;
    m_touched = inPathOrder(std::move(m_touched), m_touchedText, m_untouched);
}

void UpdateProcessor::clearTouched()
{
    m_touched.clear();
    m_touchedText.clear();
    m_untouched.clear();
    m_touchRun = false;
    m_lastObjectTouched = false;
}

std::size_t UpdateProcessor::storageEntries() const
{
    return std::max({m_touched.capacity(), m_announced.size(), m_held.size(),
                     m_untouched.capacity(), m_announcedIndex.size()});
}

void UpdateProcessor::restart(DBUpdater* p_updater, VDNChangeList* p_out)
{
    QOR_ASSERT(m_heldCount == 0);
    m_updater = p_updater;
    m_out = p_out;
    m_lastObjectPath.clear();
    m_lastObjectHandle = DBUpdater::Handle();
    clearTouched();
    m_announcedCount = 0;
    m_announcedText.clear();
    m_announcedIndex.clear();
    m_indexed = 0;
    m_anyPlace = false;
}

std::vector<std::string> UpdateProcessor::takeTouchedPaths()
{
    sortTouched();
    std::vector<std::string> paths;
    paths.reserve(m_touched.size());
    for (const TouchedObject& touched : m_touched)
        paths.emplace_back(touched.pathIn(m_touchedText));
    clearTouched();
    return paths;
}

// In the order they came. A reset that fails takes back its inverse and those of the resets
// held after it, none of which was applied; the held run is over either way.
void UpdateProcessor::applyHeldResets()
{
    const std::size_t count = m_heldCount;
    m_heldCount = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t inverse = m_held[i].inverse;
        // The texts live in blocks of their own: appending to the list, which moves its
        // records, leaves these references whole.
        const VDNChangeList::Record& record = m_out->records()[inverse];
        const std::string& path = record.path.str();
        const std::string& name = record.name.str();
        applyRecorded(inverse, [&] { m_updater->unsetParam(path, name); });
        touch(path);
    }
}

// Whether p_path names the object of the held resets, named by the inverse of the first of
// them. The inverse of a replayed record shares that record's text, which the records of one
// object share in turn: the text itself is nearly always the one given.
bool UpdateProcessor::isHeldPath(const std::string& p_path) const
{
    const std::string& held = m_out->records()[m_heldStart].path.str();
    return &held == &p_path || held == p_path;
}

// The inverse is appended before the change is applied (appending may run out of memory, and an
// applied change without its inverse could not be recovered); a change that fails takes its
// inverse back, so the list holds the inverses of exactly what was applied.
template <typename Apply> void UpdateProcessor::applyRecorded(std::size_t p_recorded, Apply p_apply)
{
    try {
        p_apply();
    } catch (...) {
        m_out->truncate(p_recorded);
        throw;
    }
}

// The parameters of one object come in a row: the path is noted once for them.
void UpdateProcessor::touch(const std::string& p_path)
{
    m_lastObjectTouched = false;
    if (m_touchRun && m_touched.back().pathIn(m_touchedText) == p_path)
        return;
    const std::size_t at = m_touchedText.size();
    m_touchedText += p_path;
    try {
        m_touched.push_back(TouchedObject{at, p_path.size(), m_updater->handleOf(p_path)});
    } catch (...) {
        m_touchedText.resize(at);
        throw;
    }
    m_touchRun = true;
}

// Only touches noted so far are undone: a later touch of the path (an object created again)
// counts.
void UpdateProcessor::forgetTouched(const std::string& p_path)
{
    m_touchRun = false;
    m_lastObjectTouched = false;
    if (!m_touched.empty())
        m_untouched.emplace_back(p_path, m_touched.size());
}

// Consecutive parameters of one object test its existence once; the path is the last object's
// afterwards. The empty path (no object) is never taken for the one before: the last path is
// cleared to it. An object created here was touched last (its creation touches it after its
// ancestors').
void UpdateProcessor::ensureObjectExists(const std::string& p_path)
{
    if (!m_lastObjectPath.empty() && p_path == m_lastObjectPath) {
        return;
    }
    m_lastObjectTouched = false;
    m_lastObjectHandle = DBUpdater::Handle();
    bool created = false;
    if (!p_path.empty() && !m_updater->hasObject(p_path)) {
        // The parent's path in storage kept from object to object (siblings come one after
        // the other): no string of its own per object.
        m_parentPath.assign(p_path, 0, parentSizeOf(p_path));
        createMissingObjects(m_parentPath);
        createObject(p_path);
        created = true;
    }
    m_lastObjectPath = p_path;
    m_lastObjectTouched = created;
    // Its touch holds the handle the updater has for the path, if any (checked when used).
    if (created)
        m_lastObjectHandle = m_touched.back().handle;
}

// Parents first.
void UpdateProcessor::createMissingObjects(const std::string& p_path)
{
    if (p_path.empty() || m_updater->hasObject(p_path)) {
        return;
    }
    createMissingObjects(parentPathOf(p_path));
    createObject(p_path);
}

// An object without a newObject record in this replay would otherwise survive the reversed
// replay: the deleteObject inverse of an earlier newObject record is replayed after everything
// that follows it, so only the unannounced objects need one of their own.
void UpdateProcessor::createObject(const std::string& p_path)
{
    const std::size_t recorded = m_out->size();
    std::uint64_t at = 0;
    if (!isAnnounced(p_path, at)) {
        m_out->deleteObject(p_path);
    }
    applyRecorded(recorded, [&] { m_updater->createObject(p_path, at); });
    touch(p_path);
}

void UpdateProcessor::announce(const std::string& p_path, std::uint64_t p_place)
{
    if (m_announcedCount == m_announced.size())
        m_announced.emplace_back();
    const std::size_t at = m_announcedText.size();
    m_announcedText += p_path;
    Announced& announced = m_announced[m_announcedCount];
    announced.pathAt = at;
    announced.pathSize = p_path.size();
    announced.place = p_place;
    ++m_announcedCount;
    m_anyPlace = m_anyPlace || p_place != 0;
}

// The object created is nearly always the one announced last; any other is looked up in the
// index, which takes in the paths announced since it was last asked. The place is the one of
// the last announcement of the path that carried one.
bool UpdateProcessor::isAnnounced(const std::string& p_path, std::uint64_t& p_place)
{
    const auto pathOf = [this](const Announced& p_announced) {
        return std::string_view(m_announcedText.data() + p_announced.pathAt, p_announced.pathSize);
    };
    const Announced* last = m_announcedCount != 0 ? &m_announced[m_announcedCount - 1] : nullptr;
    if (last != nullptr && pathOf(*last) == p_path && (last->place != 0 || !m_anyPlace)) {
        p_place = last->place;
        return true;
    }
    for (; m_indexed < m_announcedCount; ++m_indexed) {
        const Announced& announced = m_announced[m_indexed];
        std::uint64_t& place = m_announcedIndex[std::string(pathOf(announced))];
        if (announced.place != 0)
            place = announced.place;
    }
    auto found = m_announcedIndex.find(p_path);
    if (found == m_announcedIndex.end())
        return false;
    p_place = found->second;
    return true;
}

InternalParamUpdateProcessor::InternalParamUpdateProcessor(DBUpdater* p_updater)
    : m_updater(p_updater)
{
}

InternalParamUpdateProcessor::~InternalParamUpdateProcessor() = default;

void InternalParamUpdateProcessor::newObject(const std::string&)
{
    QORAssertImpl::assertFail("Unexpected call to InternalParamChangeProcessor::newObject",
                              __FILE__, __LINE__);
}

void InternalParamUpdateProcessor::deletedObject(const std::string&)
{
    QORAssertImpl::assertFail("Unexpected call to InternalParamChangeProcessor::deletedObject",
                              __FILE__, __LINE__);
}

void InternalParamUpdateProcessor::newParam(const std::string& p_path, const std::string& p_name,
                                            const std::string& p_value)
{
    m_updater->setParam(p_path, p_name, p_value);
    m_touched.insert(p_path);
}

void InternalParamUpdateProcessor::modifiedParam(const std::string& p_path,
                                                 const std::string& p_name,
                                                 const std::string& p_newValue, const std::string&)
{
    m_updater->setParam(p_path, p_name, p_newValue);
    m_touched.insert(p_path);
}

void InternalParamUpdateProcessor::deletedParam(const std::string&, const std::string&,
                                                const std::string&)
{
    QORAssertImpl::assertFail("Unexpected call to InternalParamChangeProcessor::deletedParam",
                              __FILE__, __LINE__);
}

} // namespace qor
