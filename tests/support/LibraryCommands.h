#pragma once

// The library's commands under their action names, registered as the reference host registers
// them (its command set belongs to the host program, not to the library): test hosts and the
// command fuzzer use this one list, so a command added to the library is added here once.

#include "../../tools/vdnhost/HostViewCommands.h"
#include "QORVDNCore/ActionRegistry.h"
#include "QORVDNCore/ClearUndoStacksExecutor.h"
#include "QORVDNCore/CopyExecutor.h"
#include "QORVDNCore/DebugExecutor.h"
#include "QORVDNCore/DeleteExecutor.h"
#include "QORVDNCore/DeleteMVParamExecutor.h"
#include "QORVDNCore/Executive.h"
#include "QORVDNCore/ForceUpdateExecutor.h"
#include "QORVDNCore/GetRulesInfoExecutor.h"
#include "QORVDNCore/GetStateExecutor.h"
#include "QORVDNCore/NotifyExecutor.h"
#include "QORVDNCore/PreferencesExecutorBase.h"
#include "QORVDNCore/ReadSessionExecutor.h"
#include "QORVDNCore/ReadStateExecutor.h"
#include "QORVDNCore/RedoExecutor.h"
#include "QORVDNCore/RenameExecutor.h"
#include "QORVDNCore/ReportModeControl.h"
#include "QORVDNCore/SetMVParameterExecutor.h"
#include "QORVDNCore/SuspendUpdatesExecutor.h"
#include "QORVDNCore/UndoExecutor.h"
#include "QORVDNCore/UpdateExecutor.h"
#include "QORVDNCore/WriteStateExecutor.h"

#include "QORSystem/FileChangeManager.h"
#include "QORVDNCore/WriteSessionExecutor.h"

#include <memory>
#include <string>
#include <vector>

namespace qor
{
namespace test
{

// The preferences command as a test host implements it: the hook keeps what it received, each
// call's settings in order.
class RecordingPreferences : public PreferencesExecutorBase
{
public:
    using PreferencesExecutorBase::addToValidParamSet;
    void handleOtherPreferences(Settings& p_settings) override { received.push_back(p_settings); }
    std::vector<Settings> received;
};

// "debug"/"db" is registered only when a report-mode switch is given. The two host commands that
// every delete runs come with the library's commands, as every host must provide them.
inline void registerLibraryCommands(ActionRegistry& p_registry, Executive& p_executive,
                                    ReportModeControl* p_reportMode = nullptr)
{
    p_registry.registerExecutor("update", std::make_unique<UpdateExecutor>(&p_executive));
    p_registry.registerExecutor(std::vector<std::string>{"forceupdate", "fu"},
                                std::make_unique<ForceUpdateExecutor>(&p_executive));
    new SuspendUpdatesExecutor(&p_registry, &p_executive); // registers itself; the registry owns it
    p_registry.registerExecutor("undo", std::make_unique<UndoExecutor>(&p_executive));
    p_registry.registerExecutor("redo", std::make_unique<RedoExecutor>(&p_executive));
    p_registry.registerExecutor("clearundo",
                                std::make_unique<ClearUndoStacksExecutor>(&p_executive));
    p_registry.registerExecutor("setPreferences", std::make_unique<RecordingPreferences>());
    p_registry.registerExecutor(std::vector<std::string>{"delete", "d"},
                                std::make_unique<DeleteExecutor>());
    p_registry.registerExecutor("copy", std::make_unique<CopyExecutor>());
    p_registry.registerExecutor("rename", std::make_unique<RenameExecutor>());
    p_registry.registerExecutor("getrulesinfo", std::make_unique<GetRulesInfoExecutor>());
    p_registry.registerExecutor(std::vector<std::string>{"setMVParameter", "setExpression"},
                                std::make_unique<SetMVParameterExecutor>());
    p_registry.registerExecutor(std::vector<std::string>{"deletemvparam", "deleteMVParam"},
                                std::make_unique<DeleteMVParamExecutor>());
    vdnhost::registerHostViewCommands(p_registry);
    if (p_reportMode)
        p_registry.registerExecutor(std::vector<std::string>{"debug", "db"},
                                    std::make_unique<DebugExecutor>(p_reportMode));
    p_registry.registerExecutor(std::vector<std::string>{"getstate", "s"},
                                std::make_unique<GetStateExecutor>());
}

// The commands that save and read state files and take file-change notices, as the reference
// host registers them over its own file-change manager; "notify" only when a manager is given.
// The state writer is returned for tests that purge or register hooks.
inline WriteStateExecutor* registerStateFileCommands(ActionRegistry& p_registry,
                                                     FileChangeManager* p_fileChanges,
                                                     StateChangeObserver* p_stateObserver = nullptr)
{
    auto writer = std::make_unique<WriteStateExecutor>(p_fileChanges, p_stateObserver);
    WriteStateExecutor* registered = writer.get();
    p_registry.registerExecutor("savestate", std::move(writer));
    p_registry.registerExecutor("readstate", std::make_unique<ReadStateExecutor>(p_fileChanges));
    if (p_fileChanges)
        p_registry.registerExecutor("notify", std::make_unique<NotifyExecutor>(p_fileChanges));
    return registered;
}

// The commands that write and read files: "session" and "readsession"/"rs". Kept apart so that
// a host registers them only over a file system it controls (the command fuzzer's sandbox).
inline void registerFileCommands(ActionRegistry& p_registry)
{
    p_registry.registerExecutor("session", std::make_unique<WriteSessionExecutor>());
    p_registry.registerExecutor(std::vector<std::string>{"readsession", "rs"},
                                std::make_unique<ReadSessionExecutor>());
}

} // namespace test
} // namespace qor
