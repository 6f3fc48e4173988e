#include "CommandSet.h"

#include "HostPreferences.h"
#include "HostViewCommands.h"

#include "QORVDNCore/ClearUndoStacksExecutor.h"
#include "QORVDNCore/CopyExecutor.h"
#include "QORVDNCore/DebugExecutor.h"
#include "QORVDNCore/DeleteExecutor.h"
#include "QORVDNCore/DeleteMVParamExecutor.h"
#include "QORVDNCore/ForceUpdateExecutor.h"
#include "QORVDNCore/GetRulesInfoExecutor.h"
#include "QORVDNCore/GetStateExecutor.h"
#include "QORVDNCore/NotifyExecutor.h"
#include "QORVDNCore/ReadSessionExecutor.h"
#include "QORVDNCore/ReadStateExecutor.h"
#include "QORVDNCore/RedoExecutor.h"
#include "QORVDNCore/RenameExecutor.h"
#include "QORVDNCore/SetMVParameterExecutor.h"
#include "QORVDNCore/SuspendUpdatesExecutor.h"
#include "QORVDNCore/UndoExecutor.h"
#include "QORVDNCore/UpdateExecutor.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"
#include "QORVDNCore/WriteSessionExecutor.h"
#include "QORVDNCore/WriteStateExecutor.h"

#include <memory>
#include <string>
#include <vector>

namespace vdnhost
{

CommandSet::CommandSet(qor::ReportModeControl& p_verbose, std::ostream& p_out)
{
    registerCommands(p_verbose, p_out);
    m_executive.setActionRegistry(&m_registry);
    qor::VDNInterface::instance()->setExecutive(&m_executive);
    qor::VDNCoreAPI::instance()->attach(
        &m_stateChanges,
        {qor::VDN_MODIFY_BEGIN, qor::VDN_MODIFY_END, qor::VDN_DELETE_BEGIN, qor::VDN_DELETE_END,
         qor::VDN_UNDO_BEGIN, qor::VDN_UNDO_END, qor::VDN_REDO_BEGIN, qor::VDN_REDO_END});
}

CommandSet::~CommandSet()
{
    // The interpreter outlives the host's command set only when the host keeps it; it must not
    // keep a pointer to an executive that is gone.
    if (qor::VDNInterface::instance()->getExecutive() == &m_executive)
        qor::VDNInterface::instance()->setExecutive(nullptr);
    if (qor::VDNCoreAPI::hasInstance())
        qor::VDNCoreAPI::instance()->detach(&m_stateChanges);
}

void CommandSet::registerCommands(qor::ReportModeControl& p_verbose, std::ostream& p_out)
{
    using Names = std::vector<std::string>;
    qor::Executive* executive = &m_executive;

    // History.
    m_registry.registerExecutor("undo", std::make_unique<qor::UndoExecutor>(executive));
    m_registry.registerExecutor("redo", std::make_unique<qor::RedoExecutor>(executive));
    m_registry.registerExecutor("clearundo",
                                std::make_unique<qor::ClearUndoStacksExecutor>(executive));
    m_registry.registerExecutor(Names{"debug", "db"},
                                std::make_unique<qor::DebugExecutor>(&p_verbose));

    // Updates. The update-mode command registers itself under "updatemode" and "um"; the
    // registry owns it from its construction on.
    m_registry.registerExecutor("update", std::make_unique<qor::UpdateExecutor>(executive));
    m_registry.registerExecutor(Names{"forceupdate", "fu"},
                                std::make_unique<qor::ForceUpdateExecutor>(executive));
    new qor::SuspendUpdatesExecutor(&m_registry, executive);

    // Preferences: the library applies them, the host prints what it receives.
    m_registry.registerExecutor("setPreferences", std::make_unique<HostPreferences>(p_out));
    // Objects.
    m_registry.registerExecutor(Names{"delete", "d"}, std::make_unique<qor::DeleteExecutor>());
    m_registry.registerExecutor("copy", std::make_unique<qor::CopyExecutor>());
    m_registry.registerExecutor("rename", std::make_unique<qor::RenameExecutor>());

    // Queries.
    m_registry.registerExecutor("getrulesinfo", std::make_unique<qor::GetRulesInfoExecutor>());

    // Project parameters. "deleteMVParam" is the spelling the library itself sends when an
    // expression is deleted.
    m_registry.registerExecutor(Names{"setMVParameter", "setExpression"},
                                std::make_unique<qor::SetMVParameterExecutor>());
    m_registry.registerExecutor(Names{"deletemvparam", "deleteMVParam"},
                                std::make_unique<qor::DeleteMVParamExecutor>());

    // The host's own commands that every delete runs.
    registerHostViewCommands(m_registry);

    // State files and file changes.
    m_registry.registerExecutor(
        "savestate", std::make_unique<qor::WriteStateExecutor>(&m_fileChanges, &m_stateChanges));
    m_registry.registerExecutor("readstate",
                                std::make_unique<qor::ReadStateExecutor>(&m_fileChanges));
    m_registry.registerExecutor(Names{"getstate", "s"}, std::make_unique<qor::GetStateExecutor>());
    m_registry.registerExecutor("notify", std::make_unique<qor::NotifyExecutor>(&m_fileChanges));
    // Session files. The writer registers itself with the facade, which hands it every text the
    // host sends; the replay reads a file through the file reading base.
    m_registry.registerExecutor("session", std::make_unique<qor::WriteSessionExecutor>());
    m_registry.registerExecutor(Names{"readsession", "rs"},
                                std::make_unique<qor::ReadSessionExecutor>());
}

} // namespace vdnhost
