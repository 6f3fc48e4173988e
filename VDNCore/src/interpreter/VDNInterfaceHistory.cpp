// The history side of the interpreter: which stack receives inverses, and the replay of one
// history entry that undo, redo and error recovery share.

#include "QORVDNCore/VDNInterface.h"

#include "InterpreterCatchLadder.h"
#include "ParserRevert.h"
#include "QORVDNCore/Executive.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "ScopeExit.h"

#include "QORError/CurrentException.h"
#include "QORError/ErrorReporter.h"
#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORVDNAPI/ChangeListCopyProcessor.h"
#include "QORVDNAPI/VDNAPI.h"
#include "QORVDNAPI/VDNAPIUpdateProcessor.h"
#include "QORVDNAPI/VDNChangeList.h"

#include <map>
#include <new>
#include <utility>

namespace qor
{

namespace
{
bool isRecoveryMode(VDNInterface::UndoMode p_mode)
{
    return p_mode == VDNInterface::ERROR_RECOVERY || p_mode == VDNInterface::ERROR_RECOVERY_REDO;
}

void reportNotice(const char* p_text)
{
    ErrorReporter::instance()->report(ErrorMsg("VDNInterface", "getHistoryChanges",
                                               UserMsg(p_text, nullptr).str(), errtype::notice));
}

void reportFailedRecovery(const ErrorMsg& p_cause)
{
    ErrorReporter::instance()->report(p_cause);
    ErrorReporter::instance()->report(
        ErrorMsg("VDNInterface", "parseHistory",
                 UserMsg("An attempt to recover from a previous error has failed.\n"
                         "The application is likely to be in an unstable state.",
                         nullptr)
                     .str(),
                 errtype::fatal));
}
} // namespace

HistoryStack* VDNInterface::getHistoryStack()
{
    return targetStackOf(m_undoMode);
}

HistoryStack* VDNInterface::getSourceHistoryStack()
{
    return sourceStackOf(m_undoMode);
}

HistoryStack* VDNInterface::targetStackOf(UndoMode p_mode)
{
    switch (p_mode) {
    case UNDO:
        return &m_redoStack;
    case ERROR_RECOVERY:
    case ERROR_RECOVERY_REDO:
        return &m_recoveryStack;
    case NORMAL:
    case REDO:
    default:
        return &m_undoStack;
    }
}

HistoryStack* VDNInterface::sourceStackOf(UndoMode p_mode)
{
    switch (p_mode) {
    case UNDO:
    case ERROR_RECOVERY:
        return &m_undoStack;
    case REDO:
    case ERROR_RECOVERY_REDO:
        return &m_redoStack;
    case NORMAL:
    default:
        return nullptr;
    }
}

std::string VDNInterface::getUndoModeString() const
{
    switch (m_undoMode) {
    case NORMAL:
        return "NORMAL";
    case UNDO:
        return "UNDO";
    case REDO:
        return "REDO";
    case ERROR_RECOVERY:
        return "ERROR RECOVERY";
    case ERROR_RECOVERY_REDO:
        return "ERROR RECOVERY REDO";
    }
    return "UNKNOWN";
}

VDNInterface::UndoMode VDNInterface::getUndoMode() const
{
    return m_undoMode;
}

const HistoryStack& VDNInterface::getUndoStack() const
{
    return m_undoStack;
}

const HistoryStack& VDNInterface::getRedoStack() const
{
    return m_redoStack;
}

const HistoryStack& VDNInterface::getRecoveryStack() const
{
    return m_recoveryStack;
}

// Steps set aside by the running text belong to the history being cleared.
void VDNInterface::clearUndoStacks()
{
    m_undoStack.clear();
    m_redoStack.clear();
    m_setAside.clear();
}

void VDNInterface::undo()
{
    replayStep(UNDO);
}

void VDNInterface::redo()
{
    replayStep(REDO);
}

// Inside a text the step closes with the text. A replay the host starts outside any text is a
// step of its own; left open, its mode would send the next text's changes to the wrong stack.
void VDNInterface::replayStep(UndoMode p_mode)
{
    auto closeStep = onScopeExit([this] {
        if (m_entryCount == 0)
            closeOutermostLevel();
    });
    parseHistory(p_mode);
}

// The recovery takes back everything the failed text wrote into the history, newest first: its
// own changes, and the replays of the steps it undid or redid (a failed undo's partial inverse
// included). Once that reached the database, the stacks go back to what they held before the
// text, before observers hear that the recovery ended.
void VDNInterface::attemptErrorRecovery()
{
    const bool failedUndo = m_undoMode == UNDO;
    const UndoMode recoveryMode = failedUndo ? ERROR_RECOVERY_REDO : ERROR_RECOVERY;
    m_memoryReserve.reset();
    m_memoryReserveBytes = 0;
    notifyQuietly(failedUndo ? VDN_UNDO_ERROR_RECOVERY_BEGIN : VDN_ERROR_RECOVERY_BEGIN);
    if (parseHistory(recoveryMode))
        restoreHistoryBeforeText();
    // Kept through the replay, which may be tried twice.
    m_written.clear();
    notifyQuietly(failedUndo ? VDN_UNDO_ERROR_RECOVERY_END : VDN_ERROR_RECOVERY_END);
}

// A notification that fails (an observer's error, out of memory) must not keep the recovery
// from running: the failed text is reported already.
void VDNInterface::notifyQuietly(int p_type) noexcept
{
    try {
        VDNCoreAPI::instance()->notify(p_type);
    } catch (...) {
    }
}

// The entries the text created are dropped; the steps it set aside that were there before it go
// back, latest taken first, so that each lands where it was.
void VDNInterface::restoreHistoryBeforeText()
{
    restoreSetAsideOrder();
    m_undoStack.dropEntriesAfter(m_undoStartSerial);
    m_redoStack.dropEntriesAfter(m_redoStartSerial);
    for (auto step = m_setAside.rbegin(); step != m_setAside.rend(); ++step) {
        const std::uint64_t start =
            step->from == &m_undoStack ? m_undoStartSerial : m_redoStartSerial;
        if (step->entry.list && step->entry.serial <= start)
            step->from->putBack(std::move(step->entry));
    }
    m_setAside.clear();
}

// Undo and redo fail as a command fails (the text is then recovered); a failing recovery can
// only be reported, as there is nothing left to fall back on, and returns false.
//
// A recovery that runs out of memory is tried once more: what the first attempt held is freed by
// then, and its replay only restored old values, so the second replay, of the same changes,
// ends where one replay would have.
bool VDNInterface::parseHistory(UndoMode p_mode)
{
    m_undoMode = p_mode;
    auto clearChanges = onScopeExit([this] { m_vdnAPI->clearVDNChangeList(); });
    for (int attempt = 1;; ++attempt) {
        try {
            replayHistory();
            return true;
        } catch (...) {
            // A recovery that ran out of memory is tried once more: its replay only restores
            // old values, so a second replay ends where a whole first one would have.
            if (classifyCurrentException().kind == ExceptionKind::outOfMemory &&
                isRecoveryMode(p_mode) && attempt == 1)
                continue;
            failReplay(p_mode);
        }
        return false;
    }
}

// Inside a catch block: throws for undo and redo, reports a failed recovery.
void VDNInterface::failReplay(UndoMode p_mode)
{
    const ErrorMsg caught = errorMsgOfCurrentException("parseHistory");
    if (!isRecoveryMode(p_mode))
        throw data::error(caught.className(), caught.methodName(), caught.message(),
                          errtype::error);
    reportFailedRecovery(caught);
}

// Undo and redo replay their step in place: the step's records are reversed for the replay, so
// nothing is copied. The step is held here while it replays; its place among the steps set aside
// gets it back (unless a nested text cleared them meanwhile, and it is then dropped as they
// were). Its records are put back in their order only when a recovery reads the steps set aside
// (restoreSetAsideOrder): a text that succeeds drops them as they are.
void VDNInterface::replayHistory()
{
    // The parser's data take the changes first, without recording them (its change list is
    // cleared right after), leaving out removals of parameters of an object it deletes next.
    const auto replay = [this](const VDNChangeList& p_changes) {
        try {
            VDNAPIUpdateProcessor mirror(m_vdnAPI.get(), false);
            mirror.holdParamRemovals();
            p_changes.process(VDNChangeList::RECORDED_ORDER, mirror);
            mirror.finish();
        } catch (...) {
            // Nothing has reached the database yet: the parser's data lose the part of the step
            // they took (back to the undo() below), or they would keep changes the database
            // never had.
            m_vdnAPI->undo();
            throw;
        }
        // As clearVDNChangeList (the mirror recorded nothing), keeping the journal of the
        // mirrored changes until the database has them.
        m_vdnAPI->handOverVDNChangeList();
        // Nothing to replay changes nothing; a text that failed for want of an executive must
        // not have its (empty) recovery fail for the same reason.
        if (p_changes.empty()) {
            m_vdnAPI->settleHandedOver(true);
            return;
        }
        Executive* executive = requireExecutive("parseHistory");
        try {
            executive->update(&p_changes, getHistoryStack()->writeableTop(), m_vdnAPI.get());
        } catch (...) {
            if (!m_vdnAPI->settleHandedOver(false))
                revertParserData(m_vdnAPI.get(), p_changes);
            throw;
        }
        m_vdnAPI->settleHandedOver(true);
    };
    m_vdnAPI->undo();
    if (isRecoveryMode(m_undoMode)) {
        VDNChangeList changes(getUndoModeString(), nullptr, false);
        getHistoryChanges(changes);
        replay(changes);
        return;
    }
    HistoryStack* source = getSourceHistoryStack();
    const VDNChangeList* top = source ? source->top() : nullptr;
    if (!top || top->empty()) {
        if (m_undoMode == UNDO)
            reportNotice("Nothing to undo");
        else if (m_undoMode == REDO)
            reportNotice("Nothing to redo");
        m_vdnAPI->clearVDNChangeList();
        return;
    }
    // Setting the step aside must not allocate (out of memory the step would be lost): the room
    // for it is made first.
    m_setAside.reserve(m_setAside.size() + 1);
    const std::size_t place = m_setAside.size();
    setAsideTop(*source);
    const std::uint64_t serial = m_setAside[place].entry.serial;
    std::unique_ptr<VDNChangeList> step = std::move(m_setAside[place].entry.list);
    step->reverseRecords();
    auto giveBack = onScopeExit([&] {
        if (place < m_setAside.size() && m_setAside[place].from == source &&
            m_setAside[place].entry.serial == serial && !m_setAside[place].entry.list) {
            m_setAside[place].entry.list = std::move(step);
            m_setAside[place].reversed = true;
        }
    });
    replay(*step);
}

// The replays of a recovery write into the recovery stack, which is not the text's history.
void VDNInterface::noteHistoryWrite(const HistoryStack& p_stack, std::uint64_t p_serial,
                                    std::size_t p_size)
{
    if (isRecoveryMode(m_undoMode))
        return;
    if (!m_written.empty() && m_written.back().stack == &p_stack &&
        m_written.back().serial == p_serial)
        return;
    m_written.push_back(WrittenPart{&p_stack, p_serial, p_size});
}

// Every part the text wrote, newest first, each reversed: an entry is found on its stack or
// among the steps set aside, and a part ends where the next part of the same entry begins.
void VDNInterface::getWrittenChanges(VDNChangeList& p_list)
{
    using Key = std::pair<const HistoryStack*, std::uint64_t>;
    restoreSetAsideOrder();
    std::map<Key, const VDNChangeList*> setAside;
    for (const SetAsideStep& step : m_setAside)
        if (step.entry.list)
            setAside[Key(step.from, step.entry.serial)] = step.entry.list.get();
    std::map<Key, std::size_t> nextBegin;
    ChangeListCopyProcessor copy(p_list);
    for (auto part = m_written.rbegin(); part != m_written.rend(); ++part) {
        const Key key(part->stack, part->serial);
        const VDNChangeList* entry = part->stack->findEntry(part->serial);
        if (!entry) {
            const auto found = setAside.find(key);
            entry = found == setAside.end() ? nullptr : found->second;
        }
        if (!entry)
            continue; // a clearundo inside the text took it: nothing left to take back from
        const auto next = nextBegin.find(key);
        const std::size_t end = next == nextBegin.end() ? entry->size() : next->second;
        entry->process(part->begin, end, VDNChangeList::REVERSE_ORDER, copy);
        nextBegin[key] = part->begin;
    }
}

// What a recovery replays: every part the failed text wrote into the history, reversed.
void VDNInterface::getHistoryChanges(VDNChangeList& p_list)
{
    p_list.clear();
    getWrittenChanges(p_list);
}

// The steps set aside by a replay get their records back in their order. Allocates nothing.
void VDNInterface::restoreSetAsideOrder() noexcept
{
    for (SetAsideStep& step : m_setAside) {
        if (step.reversed && step.entry.list)
            step.entry.list->reverseRecords();
        step.reversed = false;
    }
}

// Allocates nothing when room for one more step was reserved.
void VDNInterface::setAsideTop(HistoryStack& p_source)
{
    m_setAside.push_back(SetAsideStep{p_source.takeTop(), &p_source});
}

} // namespace qor
