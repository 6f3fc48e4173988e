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
    switch (m_undoMode)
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

HistoryStack* VDNInterface::getSourceHistoryStack()
{
    switch (m_undoMode)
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

void VDNInterface::clearUndoStacks()
{
    m_undoStack.clear();
    m_redoStack.clear();
}

void VDNInterface::undo()
{
    parseHistory(UNDO);
}

void VDNInterface::redo()
{
    parseHistory(REDO);
}

// A failed undo left its partial inverse in the redo stack; any other failed step in the undo
// stack. The recovery replays exactly that open entry.
void VDNInterface::attemptErrorRecovery()
{
    VDNCoreAPI* facade = VDNCoreAPI::instance();
    if (m_undoMode == UNDO)
    {
        facade->notify(VDN_UNDO_ERROR_RECOVERY_BEGIN);
        parseHistory(ERROR_RECOVERY_REDO);
        facade->notify(VDN_UNDO_ERROR_RECOVERY_END);
        return;
    }
    facade->notify(VDN_ERROR_RECOVERY_BEGIN);
    parseHistory(ERROR_RECOVERY);
    facade->notify(VDN_ERROR_RECOVERY_END);
}

// Undo and redo fail as a command fails (the text is then recovered); a failing recovery can
// only be reported, as there is nothing left to fall back on.
void VDNInterface::parseHistory(UndoMode p_mode)
{
    m_undoMode = p_mode;
    auto clearChanges = onScopeExit([this] { m_vdnAPI->clearVDNChangeList(); });
    try
    {
        replayHistory();
    }
    catch (...)
    {
        const ErrorMsg caught = errorMsgOfCurrentException("parseHistory");
        if (!isRecoveryMode(p_mode))
            throw data::error(caught.className(), caught.methodName(), caught.message(), 4);
        reportFailedRecovery(caught);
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
    VDNChangeList* inverses = getHistoryStack()->writeableTop();
    executive->update(&changes, inverses, m_vdnAPI.get());
}

// Takes the step to replay off its source stack, reversed. The recovery modes replay only the
// open entry of the failed step, never a completed one.
void VDNInterface::getHistoryChanges(VDNChangeList& p_list)
{
    p_list.clear();
    HistoryStack* source = getSourceHistoryStack();
    const VDNChangeList* top = source ? source->top() : nullptr;
    if (top && !top->empty())
    {
        if (isRecoveryMode(m_undoMode) && source->isDelimited())
            return;
        auto popSource = onScopeExit([source] { source->pop(); });
        ChangeListCopyProcessor copy(p_list);
        top->process(VDNChangeList::REVERSE_ORDER, copy);
        return;
    }
    if (m_undoMode == UNDO)
        reportNotice("Nothing to undo");
    else if (m_undoMode == REDO)
        reportNotice("Nothing to redo");
}

} // namespace qor
