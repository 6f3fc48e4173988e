#pragma once

#include "QORVDNCore/IActionExecutor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qor
{
// The commands of the language by action name (compared exactly: "Update" does not find the
// command of "update"). The registry owns its commands and deletes each one once, however many
// names it is registered under; it cannot be copied, so no two registries hold one command.
//
// Ownership passes with std::unique_ptr, and only on success: registerExecutor takes the
// executor from p_executor when every name was accepted, and leaves p_executor untouched when it
// refuses, so the caller's unique_ptr still owns (and frees) the refused command. A command that
// registers itself from its constructor uses registerSelf.
//
// One command is registered under all its names in one call, all or nothing: when any name is
// refused, none of them is mapped. A command the registry already holds may be handed in again
// (a unique_ptr made from its pointer) to add names: the new names are mapped and the pointer is
// released, since the registry already owns it; on refusal it is released as well.
class VDNCORE_EXPORT ActionRegistry
{
public:
    ActionRegistry();
    ActionRegistry(const ActionRegistry&) = delete;
    ActionRegistry& operator=(const ActionRegistry&) = delete;
    ~ActionRegistry();

    // Refusals, each with class "ActionRegistry" and method "registerExecutor":
    // a null executor (internal::nullPointer, "p_executor"), no name or an empty name
    // (internal::badParam, "p_action"), a name already mapped or given twice
    // (internal::error "Duplicate data: Action '%1' already exists.").
    void registerExecutor(const std::vector<std::string>& p_names,
                          std::unique_ptr<IActionExecutor>&& p_executor);
    void registerExecutor(const std::string& p_name, std::unique_ptr<IActionExecutor>&& p_executor);

    // For a command that registers itself from its constructor: the same as registerExecutor
    // with the command taken over on success; on refusal the registry holds nothing of it and
    // the error passes on, so the failed construction frees the command once.
    void registerSelf(const std::vector<std::string>& p_names, IActionExecutor& p_self);

    // The mapped command, never null. An empty name throws internal::badParam ("p_action"); an
    // unmapped one internal::error "Action %1 is not recognized.".
    IActionExecutor* getExecutor(const std::string& p_name) const;
    // The lookup the executive makes for an action line, without the empty-name test.
    IActionExecutor* getExecutor(const RawAction& p_raw) const;

    bool hasExecutor(const std::string& p_name) const;

private:
    IActionExecutor* findExecutor(const std::string& p_name) const;
    bool isOwned(const IActionExecutor* p_executor) const;
    void checkRegistration(const std::vector<std::string>& p_names,
                           const IActionExecutor* p_executor) const;

    std::map<std::string, IActionExecutor*> m_executors;
    std::vector<std::unique_ptr<IActionExecutor>> m_owned;
};
} // namespace qor
