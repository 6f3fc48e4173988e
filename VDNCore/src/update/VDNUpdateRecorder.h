#pragma once

#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/VDNUpdateInfo.h"

#include <string>
#include <vector>

namespace qor
{

class ParamDefinition;
class VDNObject;

// The host's change log: the database's one change listener while the host keeps the log on.
// It collects, per outermost command text, the parameters that changed (last value of each run),
// the parameters removed and the objects deleted, as runs of one kind in arrival order. The
// facade owns it, registers it with the database and resets it at the start of every outermost
// text; whoever deletes it unregisters it first (it does not unregister itself).
//
// It hears only what the database reports: every addition and deletion of an object, and the
// parameter changes of objects added after it was registered. Nested texts and calculations run
// inside the outermost text, so they land in its log.
//
// Decisions:
// - A failed outermost text: the log keeps everything the database reported, the text's own
//   changes and then the error recovery's inverse changes, in arrival order; nothing is dropped
//   and nothing is rewritten. Replaying the items in order therefore brings a host's copy to the
//   database as it is after the recovery (a parameter set back appears with its restored value,
//   an object the text created appears and is then deleted, an object it deleted is deleted and
//   then appears again with all its parameters). The host tells a failed text by its
//   notifications (14 and 15, no 18), not by the log.
// - An object found at a path right after its deletion ended has its own parameters recorded,
//   not those of its descendants: each of those was recorded by its own addition.
// - Only the topmost object of a subtree the database deletes in one call is recorded; changes
//   under it while it is being deleted are not. A deletion that arrives through the interpreter's
//   change list is applied leaf first, each object after its parameters were unset, so each of
//   those steps is recorded as it reaches the database.
class VDNUpdateRecorder : public VDNUpdateInfo, public DBChangeNotify
{
public:
    VDNUpdateRecorder() = default;
    VDNUpdateRecorder(const VDNUpdateRecorder&) = default;
    VDNUpdateRecorder& operator=(const VDNUpdateRecorder&) = default;
    ~VDNUpdateRecorder() override;

    int getCurrentID() const override;
    bool isSynchronised(int p_id) const override;
    void processUpdates(VDNUpdateHandler* p_handler) const override;
    ItemRange getUpdates() const override;
    // When the log is not empty the sync id becomes the current id; then the log is emptied and
    // the current id grows by one.
    virtual void reset();

    void paramChanged(const VDNObject* p_object, const ParamDefinition* p_param) override;
    void paramDeleted(const VDNObject* p_object, const std::string& p_name) override;
    void objectAdded(const VDNObject* p_object) override;
    void objectDeleteBegin(const VDNObject* p_object) override;
    void objectDeleteEnd(const std::string& p_path, const VDNObject* p_nowAtPath) override;

private:
    UpdateItem& itemOfType(UpdateType p_type);
    bool isInsideDeletion(const std::string& p_path) const;
    static void recordParam(ParamMap& p_params, const ParamDefinition& p_param);
    void recordAllParams(const VDNObject& p_object);
    static void replayParamChanges(const UpdateItem& p_item, VDNUpdateHandler& p_handler);
    static void replayObjectDeletions(const UpdateItem& p_item, VDNUpdateHandler& p_handler);
    static void replayParamDeletions(const UpdateItem& p_item, VDNUpdateHandler& p_handler);

    std::vector<std::string> m_deleteStack;
    UpdateType m_lastUpdateType = NONE;
    ItemList m_items;
    int m_currentId = 0;
    int m_syncId = 0;
};

} // namespace qor
