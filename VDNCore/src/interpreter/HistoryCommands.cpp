// The interpreter's own commands over the undo history and its reporting: "undo", "redo",
// "clearundo" and "debug".
#include "QORVDNCore/ClearUndoStacksExecutor.h"
#include "QORVDNCore/DebugExecutor.h"
#include "QORVDNCore/RedoExecutor.h"
#include "QORVDNCore/ReportModeControl.h"
#include "QORVDNCore/UndoExecutor.h"

#include "QORVDNCore/NotifyType.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"

namespace qor
{

namespace
{
void requireExecutive(const Executive* p_executive, const char* p_className)
{
    if (p_executive == nullptr) {
        throw internal::error(p_className, "constructor",
                              SystemMsg("Pointer to Executive not set."), errtype::error);
    }
}

// A session file leaves a state the history does not know, so undo is refused while one is
// replayed.
bool isSessionFileReplaying()
{
    const VDNObject* processing = ObjectDB::instance()->getObjectByName("FILE PROCESSING");
    return processing != nullptr && processing->hasParam("Processing Mode") &&
           processing->getValue("Processing Mode") == "Session";
}

// The end notification means the replay is done, so a failed replay does not send it: a host
// would act on a step that the recovery takes back. Observers see such a replay closed by the
// failed text's own recovery notifications instead.
template <class Replay> void replayBetween(NotifyType p_begin, NotifyType p_end, Replay p_replay)
{
    VDNCoreAPI* facade = VDNCoreAPI::instance();
    facade->notify(p_begin);
    p_replay();
    facade->notify(p_end);
}
} // namespace

UndoExecutor::UndoExecutor(Executive* p_executive) : m_executive(p_executive)
{
    requireExecutive(p_executive, "UndoExecutor");
}

UndoExecutor::~UndoExecutor() = default;

void UndoExecutor::invoke(const std::vector<std::string>& p_words)
{
    checkActionWords(p_words, "UndoExecutor", {"undo"});
    if (isSessionFileReplaying()) {
        throw vdn::error("UndoExecutor", "invoke",
                         UserMsg("Undo is not supported in a session file.\nIt is recommended "
                                 "that you restart the application\nas the current state is "
                                 "unknown."),
                         errtype::error);
    }
    replayBetween(VDN_UNDO_BEGIN, VDN_UNDO_END, [] { VDNInterface::instance()->undo(); });
}

RedoExecutor::RedoExecutor(Executive* p_executive) : m_executive(p_executive)
{
    requireExecutive(p_executive, "RedoExecutor");
}

RedoExecutor::~RedoExecutor() = default;

void RedoExecutor::invoke(const std::vector<std::string>& p_words)
{
    checkActionWords(p_words, "RedoExecutor", {"redo"});
    replayBetween(VDN_REDO_BEGIN, VDN_REDO_END, [] { VDNInterface::instance()->redo(); });
}

ClearUndoStacksExecutor::ClearUndoStacksExecutor(Executive* p_executive) : m_executive(p_executive)
{
    requireExecutive(p_executive, "ClearUndoStacksExecutor");
}

ClearUndoStacksExecutor::~ClearUndoStacksExecutor() = default;

void ClearUndoStacksExecutor::invoke(const std::vector<std::string>& p_words)
{
    checkActionWords(p_words, "ClearUndoStacksExecutor", {"clearundo"});
    VDNInterface::instance()->clearUndoStacks();
}

DebugExecutor::DebugExecutor(ReportModeControl* p_control) : m_control(p_control)
{
    if (p_control == nullptr) {
        throw internal::nullPointer("DebugExecutor", "constructor", nullInputMessage("p_control"),
                                    errtype::error);
    }
}

DebugExecutor::~DebugExecutor() = default;

void DebugExecutor::invoke(const std::vector<std::string>& p_words)
{
    checkActionWords(p_words, "DebugExecutor", {"debug", "db"});
    // The messages name the long form whichever alias was used.
    if (p_words.size() != 2) {
        throw vdn::invalid(
            "DebugExecutor", "invoke",
            SystemMsg("Action '%1' requires %2 argument(s). Received %3 argument(s).")
                .addArg("debug")
                .addArg(1)
                .addArg(p_words.size() - 1),
            errtype::error);
    }
    const std::string& option = p_words[1];
    if (option != "verbose_on" && option != "verbose_off") {
        throw vdn::invalid("DebugExecutor", "invoke",
                           SystemMsg("Option '%1' in action '%2' is not recognized.")
                               .addArg(option)
                               .addArg("debug"),
                           errtype::error);
    }
    m_control->setVerboseMode(option == "verbose_on");
}

} // namespace qor
