// The history side of the interpreter: which stack receives inverses, and the replay of one
// history entry that undo, redo and error recovery share.

#include "VDNInterface.h"

#include "Executive.h"
#include "InterpreterCatchLadder.h"
#include "ScopeExit.h"
#include "VDNCoreAPI.h"

#include "QORError/ErrorReporter.h"
#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORVDNAPI/ChangeListCopyProcessor.h"
#include "QORVDNAPI/VDNAPI.h"
#include "QORVDNAPI/VDNAPIUpdateProcessor.h"
#include "QORVDNAPI/VDNChangeList.h"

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
    ErrorReporter::instance()->report(
        ErrorMsg("VDNInterface", "getHistoryChanges", UserMsg(p_text, nullptr).str(), 8));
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
                 1));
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
    switch (p_mode)
    {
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
    switch (p_mode)
    {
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
    switch (m_undoMode)
    {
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

// A failed undo left its partial inverse in the redo stack; any other failed step in the undo
// stack. The recovery replays exactly that open entry, and then gives back the steps whose
// replays it reverted, before observers hear that it ended.
void VDNInterface::attemptErrorRecovery()
{
    const bool failedUndo = m_undoMode == UNDO;
    const UndoMode recoveryMode = failedUndo ? ERROR_RECOVERY_REDO : ERROR_RECOVERY;
    const HistoryStack& failedStep = *sourceStackOf(recoveryMode);
    const std::uint64_t failedStepSerial = failedStep.isDelimited() ? 0 : failedStep.topSerial();
    VDNCoreAPI* facade = VDNCoreAPI::instance();
    facade->notify(failedUndo ? VDN_UNDO_ERROR_RECOVERY_BEGIN : VDN_ERROR_RECOVERY_BEGIN);
    if (parseHistory(recoveryMode))
        restoreRevertedSteps(failedStep, failedStepSerial);
    facade->notify(failedUndo ? VDN_UNDO_ERROR_RECOVERY_END : VDN_ERROR_RECOVERY_END);
}

// A set-aside step whose inverses sat in the reverted entry, or whose replay failed before it
// wrote any, has no effect left in the database: it goes back to its stack, latest taken first
// so that each lands where it was. Every other one keeps its effect and is deleted.
void VDNInterface::restoreRevertedSteps(const HistoryStack& p_reverted,
                                        std::uint64_t p_revertedSerial)
{
    for (auto step = m_setAside.rbegin(); step != m_setAside.rend(); ++step)
    {
        const bool wroteNothing = step->intoSerial == 0;
        const bool reverted = p_revertedSerial != 0 && step->into == &p_reverted &&
                              step->intoSerial == p_revertedSerial;
        if (wroteNothing || reverted)
            step->from->putBack(std::move(step->entry));
    }
    m_setAside.clear();
}

// Undo and redo fail as a command fails (the text is then recovered); a failing recovery can
// only be reported, as there is nothing left to fall back on, and returns false.
bool VDNInterface::parseHistory(UndoMode p_mode)
{
    m_undoMode = p_mode;
    auto clearChanges = onScopeExit([this] { m_vdnAPI->clearVDNChangeList(); });
    try
    {
        replayHistory();
        return true;
    }
    catch (...)
    {
        const ErrorMsg caught = errorMsgOfCurrentException("parseHistory");
        if (!isRecoveryMode(p_mode))
            throw data::error(caught.className(), caught.methodName(), caught.message(), 4);
        reportFailedRecovery(caught);
        return false;
    }
}

void VDNInterface::replayHistory()
{
    m_vdnAPI->undo();
    VDNChangeList changes(getUndoModeString(), nullptr, false);
    getHistoryChanges(changes);
    VDNAPIUpdateProcessor mirror(m_vdnAPI.get(), true);
    changes.process(VDNChangeList::RECORDED_ORDER, mirror);
    m_vdnAPI->clearVDNChangeList();
    // Nothing to replay changes nothing; a text that failed for want of an executive must not
    // have its (empty) recovery fail for the same reason.
    if (changes.empty())
        return;
    Executive* executive = requireExecutive("parseHistory");
    HistoryStack* target = getHistoryStack();
    VDNChangeList* inverses = target->writeableTop();
    noteReplayTarget(*target);
    executive->update(&changes, inverses, m_vdnAPI.get());
}

// Remembers which entry receives the inverses of the step just set aside, so that a recovery
// can tell whether it reverted this replay.
void VDNInterface::noteReplayTarget(const HistoryStack& p_target)
{
    if (isRecoveryMode(m_undoMode) || m_setAside.empty() || m_setAside.back().into)
        return;
    m_setAside.back().into = &p_target;
    m_setAside.back().intoSerial = p_target.topSerial();
}

// Takes the step to replay off its source stack, reversed. The recovery modes replay only the
// open entry of the failed step, never a completed one, and consume it; undo and redo set their
// step aside until the text closes.
void VDNInterface::getHistoryChanges(VDNChangeList& p_list)
{
    p_list.clear();
    HistoryStack* source = getSourceHistoryStack();
    const VDNChangeList* top = source ? source->top() : nullptr;
    if (top && !top->empty())
    {
        const bool recovering = isRecoveryMode(m_undoMode);
        if (recovering && source->isDelimited())
            return;
        auto takeSource = onScopeExit([this, source, recovering] {
            if (recovering)
                source->pop();
            else
                setAsideTop(*source);
        });
        ChangeListCopyProcessor copy(p_list);
        top->process(VDNChangeList::REVERSE_ORDER, copy);
        return;
    }
    if (m_undoMode == UNDO)
        reportNotice("Nothing to undo");
    else if (m_undoMode == REDO)
        reportNotice("Nothing to redo");
}

void VDNInterface::setAsideTop(HistoryStack& p_source)
{
    m_setAside.push_back(SetAsideStep{p_source.takeTop(), &p_source, nullptr, 0});
}

} // namespace qor
