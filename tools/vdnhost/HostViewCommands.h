#pragma once

// The two commands every delete runs, ">setViewportView cmd=update" and ">autolegend", belong
// to the host. This host (and the test hosts, which register the same two) has no viewports or
// legends to rebuild: the commands check their words and do nothing else, so that a delete
// reaches its end as it does in the viewer. Header-only, so that test hosts need no library.

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/ActionRegistry.h"

#include "QORError/Messages.h"
#include "QORException/Error.h"
#include "QORException/Errors.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vdnhost
{

class HostViewCommand : public qor::ActionExecutor
{
public:
    HostViewCommand(std::string p_action, std::vector<std::string> p_arguments)
        : m_action(std::move(p_action)), m_arguments(std::move(p_arguments))
    {
    }

    void invoke(const std::vector<std::string>& p_words) override
    {
        checkActionWords(p_words, "HostViewCommand", {m_action});
        // The words of the line as the library writes it, and nothing else.
        if (std::vector<std::string>(p_words.begin() + 1, p_words.end()) != m_arguments) {
            const std::string expected =
                m_arguments.empty() ? std::string("no arguments") : "'" + m_arguments[0] + "' only";
            throw qor::vdn::invalid(
                "HostViewCommand", "invoke",
                qor::UserMsg("Action '%1' takes %2.").addArg(m_action).addArg(expected),
                qor::errtype::error);
        }
    }

private:
    std::string m_action;
    std::vector<std::string> m_arguments;
};

inline void registerHostViewCommands(qor::ActionRegistry& p_registry)
{
    p_registry.registerExecutor("setViewportView",
                                std::make_unique<HostViewCommand>(
                                    "setViewportView", std::vector<std::string>{"cmd=update"}));
    p_registry.registerExecutor(
        "autolegend", std::make_unique<HostViewCommand>("autolegend", std::vector<std::string>{}));
}

} // namespace vdnhost
