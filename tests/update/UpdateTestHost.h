#pragma once

// A host as the application builds one: the facade with its singletons, the real executive, a
// registry with the update, force-update, update-mode, undo, redo, clear-undo and debug
// commands, and test types registered with the factory. Observers' notifications and the
// reporter's reports are recorded.

#include "TestTypes.h"

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/ActionRegistry.h"
#include "QORVDNCore/Category.h"
#include "QORVDNCore/Executive.h"
#include "QORVDNCore/HistoryStack.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/ReportModeControl.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"
#include "QORVDNCore/VDNObject.h"
#include "TestHost.h"

#include "QORError/ErrorMsg.h"
#include "QORError/ErrorReporter.h"
#include "QORException/Errors.h"
#include "QORUtilities/ObserverSubject.h"
#include "QORVDNAPI/VDNAPI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qor
{
namespace test
{

class NotificationLog : public Observer
{
public:
    void update(NotifyType p_type) override { types.push_back(p_type); }
    std::vector<int> types;
};

// Fails on purpose, after whatever the text did before it.
class FailingExecutor : public ActionExecutor
{
public:
    void invoke(const std::vector<std::string>&) override
    {
        throw data::invalid("FailingExecutor", "invoke", "deliberate failure", errtype::error);
    }
};

class VerboseSwitch : public ReportModeControl
{
public:
    void setVerboseMode(bool p_verbose) override { calls.push_back(p_verbose); }
    std::vector<bool> calls;
};

class UpdateTestHost : public ::testing::Test, public TestHost
{
protected:
    void SetUp() override
    {
        updateLog().clear();
        updateHook() = nullptr;
        calculateLog().clear();
        calculateHook() = nullptr;

        HostOptions options;
        options.reportMode = &m_verbose;
        startHost(options);
        addCommand("fail", std::make_unique<FailingExecutor>());

        registerDataType("T", {{"p", ""}, {"q", ""}, {"limited", "a", false, {"a", "b"}}});
        registerDataType("R", {{"Refs", ""}, {"Hidden", "", true}});
        registerCalcType("C", {{"x", ""}}, true);
        registerCalcType("N", {{"x", ""}}, false);
        registerDataType("FILE PROCESSING", {{"Processing Mode", "None"}}, true);

        m_facade->attach(&m_notes, allNotifyTypes());
    }

    void TearDown() override
    {
        m_facade->detach(&m_notes);
        updateHook() = nullptr;
        calculateHook() = nullptr;
        stopHost();
    }

    static std::set<NotifyType> allNotifyTypes()
    {
        std::set<NotifyType> types;
        for (int type = 0; type <= 18; ++type) {
            types.insert(type);
        }
        return types;
    }

    // Runs a text and returns the notifications it sent.
    std::vector<int> notesOf(const std::string& p_text, vdnUpdateMode p_mode = 1)
    {
        m_notes.types.clear();
        run(p_text, p_mode);
        return m_notes.types;
    }

    VerboseSwitch m_verbose;
    NotificationLog m_notes;
};

} // namespace test
} // namespace qor
