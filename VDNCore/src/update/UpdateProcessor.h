#pragma once

#include "DBUpdater.h"

#include "QORVDNAPI/VDNChangeProcessor.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qor
{

class VDNChangeList;

// An object the replay touched: where its path stands in the text of the touched paths (one
// string for all, instead of a string of its own per object), and the updater's handle of it
// when it had one.
struct TouchedObject
{
    std::size_t pathAt = 0;
    std::size_t pathSize = 0;
    DBUpdater::Handle handle;

    std::string_view pathIn(const std::string& p_text) const
    {
        return std::string_view(p_text.data() + pathAt, pathSize);
    }
};

// The change processor of Executive::update and updateNoAction: applies each replayed change to
// the database through the updater, appends its inverse to the output list (the undo or redo
// record) and collects the paths of the objects it touched.
//
// An object is created when its first parameter arrives, together with any missing ancestors.
// Each inverse is appended before its change is applied and taken back when the change fails:
// when what follows a change fails (out of memory), the recovery still finds its inverse.
// The inverse of a deletion carries the place the object had among its siblings, and the object
// is created there again, so undo, redo and error recovery give back the order of children too.
// Every object the replay creates gets a deleteObject inverse: from its newObject record, or,
// when the replay holds none for it (the parser already knew the object from a block that set
// nothing), when it is created, so that undo and error recovery never leave it behind.
//
// Undo of a creation and the delete command reset every parameter of an object right before
// they delete it. Such resets are held back while the updater says that nobody but the object
// sees them (DBUpdater::resetIsUnseen: no change listener, no dependent, no class of the host's
// own, no scheduler type on the parameter): when the next record deletes that object they are
// left out, as the object goes with its values; any other record, and finish(), applies them
// first, in their order. An observer therefore sees every reset it saw before. The inverse of a
// held reset is recorded when the reset arrives, in the place it always had, so undo, redo and
// error recovery replay the same records either way; a reset that is never applied (its
// application fails, or finish() is not called) takes its inverse back with it.
class UpdateProcessor final : public VDNChangeProcessor
{
public:
    UpdateProcessor(DBUpdater* p_updater, VDNChangeList* p_out);
    ~UpdateProcessor() override;

    void newObject(const std::string& p_path) override;
    void newObjectAt(const std::string& p_path, std::uint64_t p_place) override;
    void deletedObject(const std::string& p_path) override;
    void newParam(const std::string& p_path, const std::string& p_name,
                  const std::string& p_value) override;
    void modifiedParam(const std::string& p_path, const std::string& p_name,
                       const std::string& p_newValue, const std::string& p_oldValue) override;
    void deletedParam(const std::string& p_path, const std::string& p_name,
                      const std::string& p_value) override;

    // Applies the resets still held back; call it when the replay is over.
    void finish();

    // The paths of the objects touched and not deleted after, in path order, each once.
    std::set<std::string> getTouchedPaths() const;
    std::vector<std::string> takeTouchedPaths();
    // Sorts the touched objects in place, each once, and hands them to p_take with the text
    // their paths stand in; p_take may take both or swap them for storage of its own, which the
    // processor empties and keeps for restart.
    template <typename Take> void handOverTouchedObjects(Take p_take)
    {
        sortTouched();
        p_take(m_touched, m_touchedText);
        clearTouched();
    }

    // Makes the processor new for another replay into p_out, keeping the storage it has grown
    // (one replay per top-level block of a text). The replay before must have been finished.
    void restart(DBUpdater* p_updater, VDNChangeList* p_out);
    // How many entries the storage kept for a restart holds room for, the largest of its lists.
    std::size_t storageEntries() const;

private:
    // Its object and parameter are read off its inverse, which names both: nothing is copied.
    struct HeldReset
    {
        std::size_t inverse = 0; // where its inverse stands in the output list
    };

    template <typename Apply> void applyRecorded(std::size_t p_recorded, Apply p_apply);
    template <typename Step> auto truncatedOnFailure(std::size_t p_recorded, Step p_step);
    void holdReset(const std::string& p_path, const std::string& p_name,
                   const std::string& p_value);
    void applyHeldResets();
    bool isHeldPath(const std::string& p_path) const;
    void touch(const std::string& p_path);
    void forgetTouched(const std::string& p_path);
    void sortTouched();
    void clearTouched();
    void ensureObjectExists(const std::string& p_path);
    void createMissingObjects(const std::string& p_path);
    void createObject(const std::string& p_path);
    void announce(const std::string& p_path, std::uint64_t p_place);
    bool isAnnounced(const std::string& p_path, std::uint64_t& p_place);

    DBUpdater* m_updater;
    VDNChangeList* m_out;
    std::string m_lastObjectPath;
    // What the updater's setParamAt gave for m_lastObjectPath; forgotten when another path starts.
    DBUpdater::Handle m_lastObjectHandle;
    std::string m_parentPath; // storage for the parent path of the object being created
    // The touched paths in the order they came, once per run of records of one object; sorted,
    // deduplicated and cleared of the deleted ones only when they are taken (a sorted set paid a
    // node, a copy and a search per object). A deletion of a touched object is noted with the
    // count of touches before it: those touches of its path no longer count.
    std::vector<TouchedObject> m_touched;
    std::string m_touchedText; // the paths of m_touched, one after the other
    std::vector<std::pair<std::string, std::size_t>> m_untouched;
    bool m_touchRun = false; // whether the last element of m_touched is the current run's
    // Whether the last element of m_touched is m_lastObjectPath's: set only right after the
    // touch of that path by newParam or by its creation in ensureObjectExists, and cleared by
    // anything else that touches, forgets or reorders the touched objects, and whenever another
    // path becomes the last object's.
    bool m_lastObjectTouched = false;
    // The newObject records replayed so far, in their order, only asked whether they hold a
    // path and where its object is to stand (its last record with a place; the object is only
    // created by its first parameter); indexed (the first m_indexed of them) only when a path
    // other than the last is asked for.
    struct Announced
    {
        std::size_t pathAt = 0; // in m_announcedText
        std::size_t pathSize = 0;
        std::uint64_t place = 0;
    };
    std::vector<Announced> m_announced; // reused: only the first m_announcedCount count
    std::size_t m_announcedCount = 0;
    std::string m_announcedText; // their paths, one after the other
    std::unordered_map<std::string, std::uint64_t> m_announcedIndex;
    std::size_t m_indexed = 0;
    bool m_anyPlace = false;       // whether any of them carried a place
    std::size_t m_heldStart = 0;   // where the inverse of the first held reset stands
    std::vector<HeldReset> m_held; // reused: only the first m_heldCount count
    std::size_t m_heldCount = 0;
};

// The change processor of the internal dependent rewrites: sets the values, records nothing.
// Rewrite lists hold parameter changes only; any other record fails an assertion.
class InternalParamUpdateProcessor final : public VDNChangeProcessor
{
public:
    explicit InternalParamUpdateProcessor(DBUpdater* p_updater);
    ~InternalParamUpdateProcessor() override;

    void newObject(const std::string& p_path) override;
    void deletedObject(const std::string& p_path) override;
    void newParam(const std::string& p_path, const std::string& p_name,
                  const std::string& p_value) override;
    void modifiedParam(const std::string& p_path, const std::string& p_name,
                       const std::string& p_newValue, const std::string& p_oldValue) override;
    void deletedParam(const std::string& p_path, const std::string& p_name,
                      const std::string& p_value) override;

    const std::set<std::string>& getTouchedPaths() const { return m_touched; }
    std::set<std::string> takeTouchedPaths() { return std::move(m_touched); }

private:
    DBUpdater* m_updater;
    std::set<std::string> m_touched;
};

} // namespace qor
