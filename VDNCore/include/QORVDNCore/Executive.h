#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include "QORUtilities/refcnt_ptr.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qor
{

class ActionInvocationInterface;
class ActionRegistry;
class IActionExecutor;
class ObjectDB;
class RawAction;
class VDNAPI;
class VDNChangeList;
class VDNObject;
struct TouchedObject;

// The one object through which action lines are executed and parsed changes reach the object
// database. It dispatches an action to the executor registered for its name, applies change
// lists (recording the inverse of every change for undo and rewriting the dependents of deleted
// objects), and runs update passes over the objects the changes touched, between notifications
// 4 and 5 of the facade.
//
// Nested command texts started from inside a pass come back here while the pass runs; they only
// apply their changes and add to the queue of the running pass, which processes them before it
// ends. Callers hold passes back with the reentrant counter, always in pairs.
//
// The host constructs one Executive, hands it the registry (not owned) and optionally its own
// invocation interface, and hands the Executive to the interpreter. The operations the
// interpreter and the commands call are virtual so that their tests can stand in an executive of
// their own.
//
// Decisions:
// - When a pass started by lowering the reentrant counter (or by the update-mode command) fails,
//   the failure is reported and the change processing (queue and pass flag) is reset, so that a
//   failed pass never leaves objects queued that would make every later update count as busy.
// - doAction through a null registry fails an assertion: the host must set it first.
// - update with a null parser applies and records the dependent rewrites but mirrors them
//   nowhere (for callers that keep no parser data).
class VDNCORE_EXPORT Executive
{
public:
    Executive();
    Executive(const Executive& p_other);
    Executive& operator=(const Executive& p_other);
    virtual ~Executive();

    // The registry is not owned; it must be set before the first doAction.
    void setActionRegistry(ActionRegistry* p_registry);
    // Replaces the interface that receives the action items the executors produce.
    void setActionInvocator(refcnt_ptr<ActionInvocationInterface> p_invocator);

    // Runs one action line through the executor registered for its name; the executor's errors
    // and the registry's "not recognized" error propagate.
    virtual void doAction(const RawAction& p_action);

    // Applies the changes to the database, appends the inverse of each to p_out, mirrors
    // dependent rewrites into p_api's data, queues every touched object and runs a pass when
    // nothing is queued or held back. An empty list with an empty queue does nothing.
    virtual void update(const VDNChangeList* p_changes, VDNChangeList* p_out, VDNAPI* p_api);

    // Sets parameter values of existing objects without marking anything pending; creates,
    // deletes and unsets nothing, queues nothing, runs no pass. Inverses still go to p_out.
    virtual void updateNoAction(const VDNChangeList* p_changes, VDNChangeList* p_out,
                                VDNAPI* p_api);

    // Recalculates the named objects (names without "/" or ":" are looked up by name, others by
    // path) between notifications 4 and 5, then runs one more pass over what they changed.
    // Names that cannot be used are reported and skipped.
    virtual void forceUpdate(const std::vector<std::string>& p_names);

    // Holds passes back: while the counter is above 0, update only applies and queues.
    void setReentrantObjectUpdateMode();
    // Lowers the counter and runs a pass over whatever is queued (whatever the counter now is).
    // A failing pass resets the change processing (queue and pass flag) and propagates
    // (forceUpdate's guard reports it; the update-mode command leaves it to the interpreter).
    void clearReentrantObjectUpdateMode();

    // True while passes are held back or objects wait in the queue.
    bool inObjectUpdate() const;

private:
    void updateChangedObjects(ObjectDB* p_db, bool p_markRunning);
    void drainChangedObjects(ObjectDB* p_db);
    void appendToChangedObjects(std::set<std::string>&& p_paths);
    void appendToChangedObjects(std::vector<TouchedObject>& p_touched, std::string& p_text);
    bool hasChangedObjects() const;
    void appendChangedObject(std::string_view p_path, VDNObject* p_object, std::uint64_t p_epoch);
    void releaseChangedObjects();
    void resetChangeProcessing();
    struct ApplyState;
    void applyChanges(const VDNChangeList* p_changes, VDNChangeList* p_out, VDNAPI* p_api);
    void applyChangesWith(ApplyState& p_state, const VDNChangeList* p_changes, VDNChangeList* p_out,
                          VDNAPI* p_api);
    void forceUpdateObject(const std::string& p_name);
    IActionExecutor* updateExecutor(const RawAction& p_action);

    // The queued objects from m_changedHead on: where each one's path stands in m_changedPaths,
    // and the object as the updater knew it with the database's lookup epoch then (no handle
    // when it knew none): the pass takes it without a lookup while the epoch is the same
    // (ObjectDB::getLookupEpoch). An empty queue takes an update's touched objects as they are.
    std::vector<TouchedObject> m_changedObjects;
    std::size_t m_changedHead = 0;
    std::string m_changedPaths;
    bool m_passRunning;
    int m_reentrantCount;
    VDNChangeList* m_currentOutput;
    ActionRegistry* m_actionRegistry;
    // The registry's command of "update" (null until the first update finds it) and whether it is
    // the library's own: a registry only ever adds names, so both hold until another registry is
    // set, and the update after every block of a text needs no lookup.
    IActionExecutor* m_updateExecutor = nullptr;
    bool m_updateIsLibrary = false;
    refcnt_ptr<ActionInvocationInterface> m_invocator;
    // The updater and processor of the last application, kept for the next (see ApplyState).
    // Storage, not part of the executive's value: a copy starts without it.
    struct KeptState
    {
        KeptState() noexcept;
        KeptState(const KeptState&) noexcept;
        KeptState& operator=(const KeptState&) noexcept;
        ~KeptState();

        std::unique_ptr<ApplyState> state;
    };
    KeptState m_keptState;
};

} // namespace qor
