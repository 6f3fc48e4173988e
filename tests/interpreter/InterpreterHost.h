#pragma once

// The interpreter's tests run on the real executive: the host of the update suite (facade,
// executive, registry with the library's commands, test types, recorded notifications and
// reports), the types A, B, D and E with one parameter each, and commands that a test writes as
// lambdas ("nest" and "query" are there from the start; "fail" comes with the host).

#include "../update/UpdateTestHost.h"
#include "InterpreterReports.h"

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/ProcessVDNCustomAction.h"

#include "QORUtilities/RawAction.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qor
{
namespace test
{

// A command whose invoke is the test's lambda; it gets the action's words, the name first.
class LambdaCommand : public ActionExecutor
{
public:
    using Body = std::function<void(const std::vector<std::string>&)>;

    explicit LambdaCommand(Body p_body) : m_body(std::move(p_body)) {}

    void invoke(const std::vector<std::string>& p_words) override { m_body(p_words); }

private:
    Body m_body;
};

class InterpreterHost : public UpdateTestHost
{
protected:
    void SetUp() override
    {
        UpdateTestHost::SetUp();
        registerDataType("A", {{"x", ""}});
        registerDataType("B", {{"y", ""}});
        registerDataType("D", {{"w", ""}});
        registerDataType("E", {{"z", ""}});
        command("nest", [](const std::vector<std::string>&) {
            VDNCoreAPI::instance()->processVDN("B:b\n  y = 1\nEND", 1);
        });
        command("query", [](const std::vector<std::string>&) {});
    }

    void TearDown() override
    {
        ProcessVDNCustomAction::setCustomVDNAction(nullptr);
        UpdateTestHost::TearDown();
    }

    void command(const std::string& p_name, LambdaCommand::Body p_body)
    {
        m_registry->registerExecutor(p_name, std::make_unique<LambdaCommand>(std::move(p_body)));
    }

    // Forgets what happened so far, so that a test can look at one text alone.
    void forgetHistory()
    {
        m_notes.types.clear();
        clearReports();
    }

    const std::vector<int>& notifications() const { return m_notes.types; }

    // The first error of the failing texts: the host's "fail" command.
    static Report deliberateFailure()
    {
        return Report("FailingExecutor", "invoke", "deliberate failure", errtype::error);
    }
};

} // namespace test
} // namespace qor
