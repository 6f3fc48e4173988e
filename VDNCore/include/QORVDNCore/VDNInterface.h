#pragma once

#include "QORVDNCore/HistoryStack.h"
#include "QORVDNCore/VDNCoreExport.h"
#include "QORVDNCore/VDNUpdateMode.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace qor
{

struct AdditionalRules;
class BackCompatibilityFunctor;
class ChangeListModifierIF;
class Executive;
class RawAction;
class VDNAPI;
class VDNChangeList;

// The interpreter behind the facade: one parse level per command text. A level pre-parses the
// text into lines, lets the back-compatibility hook rewrite them, hands them to the parser (which
// records object changes and calls the action handler for every action line) and closes again.
// Levels nest when an action starts a further text through VDNCoreAPI::processVDN.
//
// Across nesting it guarantees: only the first error of an outermost text is reported; an error
// in a nested level aborts every level up to the outermost one; the outermost level, when it
// fails, reports once and replays the failed step in reverse (error recovery). It owns the
// parser, the three history stacks (undo, redo, recovery) and the update-mode stack.
//
// Singleton: instance() creates it, only the host calls destroyInstance(). The executive is not
// owned and must be set before the first action line; an action line without it fails with an
// internal error of that text (reported, recovered), never a crash.
//
// Decisions:
// - The pending first error is cleared whenever an outermost level opens, so that an error left
//   behind by a nested text that ran during the previous text's recovery cannot silence the
//   next text.
// - Whether an outermost text recorded a new undo step is decided by the serial of the undo
//   stack's top entry (HistoryStack::topSerial), not by its address.
// - A step that undo or redo takes off its stack is set aside, not deleted, until the outermost
//   text closes. The recovery of a failed text replays, newest first, every part of every
//   history entry the text wrote into (its own changes, and the inverses its undo and redo
//   replays wrote), so it takes back those replays too; when it succeeds, the entries the text
//   created are deleted and the set-aside steps go back where they were, in their places and
//   with their serials. After a successful text or a failed recovery they are deleted. A text
//   that ran "clearundo" cannot be taken back beyond that point: the history it cleared is gone.
// - A text whose last line begins with "> update" ("> updatemode ...") gets no closing update
//   line; the changes it read before that line are applied at the end of the level as the
//   closing "> update" would have applied them, so that none stays in the parser's data only.
// - undo() and redo() called by the host outside any command text are a step of their own: the
//   stacks are closed and the mode returns to NORMAL afterwards, as when a text closes, so that
//   the next text records into the undo stack.
// - Out of memory: a text that fails for want of memory is still reported and recovered. A
//   message for insufficient memory is built in advance for the case that the error's own
//   message cannot be built; an 8 MiB reserve, taken when an outermost text begins, is given
//   back when the recovery starts; a recovery that runs out of memory is tried once more (its
//   replay only restores old values, so a second replay ends where one would). When even that
//   fails the host sees the cause and "An attempt to recover from a previous error has
//   failed..." (type 1) reported, the text keeps what the replay could not take back, and the
//   interpreter is idle and usable for the next text.
class VDNCORE_EXPORT VDNInterface
{
public:
    // Which stack receives the inverses of the changes being applied, and which one a replay
    // takes its entry from.
    enum UndoMode : std::int32_t
    {
        NORMAL = 0,             // into undo
        UNDO = 1,               // from undo, into redo
        REDO = 2,               // from redo, into undo
        ERROR_RECOVERY = 3,     // from undo, into recovery
        ERROR_RECOVERY_REDO = 4 // from redo, into recovery
    };

    class ActionHandler;
    struct PendingError;

    static VDNInterface* instance();
    static void destroyInstance();
    static bool hasInstance() { return m_instance != nullptr; }
    ~VDNInterface();
    VDNInterface(const VDNInterface&) = delete;
    VDNInterface& operator=(const VDNInterface&) = delete;

    // Set-up by the host.
    void setExecutive(Executive* p_executive);
    Executive* getExecutive() const;
    void initialize();
    void initialize(const std::string& p_first, const std::string& p_second);
    void processRules(const AdditionalRules& p_rules);
    void processRules();
    void setBackFunctor(BackCompatibilityFunctor* p_functor);
    bool setBWC(bool p_bwc);
    void setBWCForNextProcessVDN(bool p_bwc);
    // Owned from now on; the previous one is destroyed (unless it is the same one). Reaches the
    // undo stack only.
    void registerChangeListModifier(ChangeListModifierIF* p_modifier);
    void clearUndoStacks();

    // One parse level; called by VDNCoreAPI::processVDN only.
    void parseVDN(const std::string& p_vdn, vdnUpdateMode p_mode);
    void forceUpdate(const std::vector<std::string>& p_names);
    // Runs one action outside any parse level, without the catch ladder.
    void doAction(const RawAction& p_action);
    void undo();
    void redo();
    // Handles a pending error as the outermost level would, whatever the nesting.
    void undoOnError();

    // History side.
    HistoryStack* getHistoryStack();
    HistoryStack* getSourceHistoryStack();
    std::string getUndoModeString() const;
    UndoMode getUndoMode() const;

    // The parser; the update, delete, session-replay and state-read commands use it directly.
    VDNAPI* getVDNAPI() const;

    // Read-only state, for commands and tests.
    int getEntryCount() const;
    vdnUpdateMode getUpdateModeInForce() const;
    std::size_t getUpdateModeDepth() const;
    bool hasPendingError() const;
    const HistoryStack& getUndoStack() const;
    const HistoryStack& getRedoStack() const;
    const HistoryStack& getRecoveryStack() const;
    // Called before p_records more changes are applied by the running text: makes the memory
    // the text's recovery would need for them, with what it wrote already, available in advance
    // (held as a reserve the recovery gives back). Throws std::bad_alloc when that memory is not
    // there, before anything is applied, so that a text too large to be taken back fails at once.
    void reserveForRecovery(std::size_t p_records);

    // An action line begins with ">" once its comment is removed.
    static bool isActionLine(const std::string& p_line);

    // Owned parser; read directly by some commands (prefer getVDNAPI()).
    std::unique_ptr<VDNAPI> m_vdnAPI;

private:
    friend class ActionHandler;

    VDNInterface();

    void beginNewParse(vdnUpdateMode p_mode);
    void doParseVDN(const std::string& p_vdn, vdnUpdateMode p_mode);
    bool hostRewritesLines();
    template <class Lines> void processVDN(Lines& p_lines);
    void throwIfErrorPending() const;
    void applyChangesLeftAfterTheLastUpdate();
    void endParse();
    void closeOutermostLevel();
    void handleParseException(bool p_force);
    void failReplay(UndoMode p_mode);
    static void notifyQuietly(int p_type) noexcept;
    void attemptErrorRecovery();
    void replayStep(UndoMode p_mode);
    bool parseHistory(UndoMode p_mode);
    void replayHistory();
    void getHistoryChanges(VDNChangeList& p_list);
    HistoryStack* targetStackOf(UndoMode p_mode);
    HistoryStack* sourceStackOf(UndoMode p_mode);
    void setAsideTop(HistoryStack& p_source);
    void noteHistoryWrite(const HistoryStack& p_stack, std::uint64_t p_serial, std::size_t p_size);
    void getWrittenChanges(VDNChangeList& p_list);
    void restoreHistoryBeforeText();
    void restoreSetAsideOrder() noexcept;
    void setChangeListModifier();
    Executive* requireExecutive(const char* p_method) const;

    std::deque<vdnUpdateMode> m_updateModes;
    std::unique_ptr<PendingError> m_pendingError;
    std::unique_ptr<ActionHandler> m_actionHandler;
    UndoMode m_undoMode;
    HistoryStack m_undoStack;
    HistoryStack m_redoStack;
    std::unique_ptr<ChangeListModifierIF> m_changeListModifier;
    HistoryStack m_recoveryStack;
    int m_entryCount;
    Executive* m_executive;
    BackCompatibilityFunctor* m_backFunctor;
    bool m_bwc;
    bool m_bwcNextOnly;
    bool m_savedBwc;
    std::uint64_t m_parseStartTopSerial;

    // A step taken off its stack by undo or redo during the current outermost text.
    struct SetAsideStep
    {
        HistoryStack::Entry entry;
        HistoryStack* from;
        bool reversed = false; // its records still stand as its replay left them
    };
    // The history entries the current outermost text wrote into, in the order it did: a part
    // of one entry from the record at begin on, up to where the entry's next part begins.
    struct WrittenPart
    {
        const HistoryStack* stack;
        std::uint64_t serial;
        std::size_t begin;
    };
    // Memory set aside while texts run and given back when a failed text's recovery starts: a
    // text that failed for want of memory leaves its recovery the room to run. It grows with
    // what the running text has recorded, and shrinks back when the text closes.
    std::unique_ptr<char[]> m_memoryReserve;
    std::size_t m_memoryReserveBytes = 0;
    bool refillMemoryReserve(std::size_t p_bytes) noexcept;
    std::size_t writtenRecords() const;
    std::vector<SetAsideStep> m_setAside;
    std::vector<WrittenPart> m_written;
    std::uint64_t m_undoStartSerial = 0; // lastSerial() of the stacks when the text began
    std::uint64_t m_redoStartSerial = 0;

    static VDNInterface* m_instance;
};

} // namespace qor
