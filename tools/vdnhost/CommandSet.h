#pragma once

#include "QORVDNCore/ActionRegistry.h"
#include "QORVDNCore/Executive.h"
#include "QORVDNCore/StateChangeObserver.h"

#include "QORSystem/FileChangeManager.h"

#include <iosfwd>

namespace qor
{
class ReportModeControl;
}

namespace vdnhost
{

// The command set of the host: the one Executive, the registry and every executor of the
// library, each registered under its action names. Constructing it hands the registry to the
// executive and the executive to the interpreter, so that action lines can run.
//
// registerCommands is the one place where executors are registered; a new command of the library
// is added there, with all of its names.
//
// The registry owns the executors, which use the executive, the file-change manager and the
// state change observer: the registry is declared after them and so is destroyed first. The
// observer is attached to the facade for the notifications that change the database (the update
// pass, delete, undo and redo), so it tells whether the database changed since the last save.
class CommandSet
{
public:
    // p_verbose is the host's verbose-report switch that "debug" drives; p_out receives what
    // "setPreferences" hands to the host. Neither is owned.
    CommandSet(qor::ReportModeControl& p_verbose, std::ostream& p_out);
    CommandSet(const CommandSet&) = delete;
    CommandSet& operator=(const CommandSet&) = delete;
    ~CommandSet();

    qor::Executive& executive() { return m_executive; }
    qor::FileChangeManager& fileChanges() { return m_fileChanges; }
    const qor::StateChangeObserver& stateChanges() const { return m_stateChanges; }
    const qor::ActionRegistry& registry() const { return m_registry; }

private:
    void registerCommands(qor::ReportModeControl& p_verbose, std::ostream& p_out);

    qor::Executive m_executive;
    qor::FileChangeManager m_fileChanges;
    qor::StateChangeObserver m_stateChanges;
    qor::ActionRegistry m_registry;
};

} // namespace vdnhost
