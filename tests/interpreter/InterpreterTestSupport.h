#pragma once

// A stand-in executive for the interpreter tests that inject what the real executive (see
// InterpreterHost.h, where every other interpreter test runs) cannot: a database step that
// fails after a given number of applied records, in the middle of applying a history entry.
// Fresh singletons per test, a reporter sink that keeps every report, an observer that records
// notification numbers, and a plain map as the database (inverses recorded like the real
// executive's).

#include "InterpreterReports.h"
#include "LibraryState.h"
#include "TestHost.h"

#include "QORVDNCore/ClearUndoStacksExecutor.h"
#include "QORVDNCore/Executive.h"
#include "QORVDNCore/HistoryStack.h"
#include "QORVDNCore/NotifyType.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/ProcessVDNCustomAction.h"
#include "QORVDNCore/RedoExecutor.h"
#include "QORVDNCore/UndoExecutor.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"

#include "QORError/ErrorReporter.h"
#include "QORException/Errors.h"
#include "QORUtilities/ObserverSubject.h"
#include "QORUtilities/RawAction.h"
#include "QORVDNAPI/VDNAPI.h"
#include "QORVDNAPI/VDNChangeList.h"
#include "QORVDNAPI/VDNChangeProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qor
{
namespace test
{

class RecordingObserver : public Observer
{
public:
    void update(NotifyType p_type) override { seen.push_back(p_type); }
    std::vector<NotifyType> seen;
};

// object path -> parameter name -> value
using Store = std::map<std::string, std::map<std::string, std::string>>;

// Applies records to the store and appends the inverse of each to the output list. After
// p_failAfter records (when not negative) it throws, as a failing database step would.
class StoreUpdater : public VDNChangeProcessor
{
public:
    StoreUpdater(Store& p_store, VDNChangeList* p_out, int p_failAfter)
        : m_store(p_store), m_out(p_out), m_failAfter(p_failAfter)
    {
    }

    void newObject(const std::string& p_path) override
    {
        step();
        m_store[p_path];
        m_out->deleteObject(p_path);
    }
    void deletedObject(const std::string& p_path) override
    {
        step();
        m_store.erase(p_path);
        m_out->createObject(p_path);
    }
    void newParam(const std::string& p_path, const std::string& p_name,
                  const std::string& p_value) override
    {
        step();
        m_store[p_path][p_name] = p_value;
        m_out->deleteParam(p_path, p_name, p_value);
    }
    void modifiedParam(const std::string& p_path, const std::string& p_name,
                       const std::string& p_newValue, const std::string& p_oldValue) override
    {
        step();
        m_store[p_path][p_name] = p_newValue;
        m_out->changeParam(p_path, p_name, p_oldValue, p_newValue);
    }
    void deletedParam(const std::string& p_path, const std::string& p_name,
                      const std::string& p_value) override
    {
        step();
        m_store[p_path].erase(p_name);
        m_out->createParam(p_path, p_name, p_value);
    }

private:
    void step()
    {
        if (m_failAfter >= 0 && m_applied++ == m_failAfter)
            throw data::error("TestExecutive", "update", "store refused the change",
                              errtype::error);
    }

    Store& m_store;
    VDNChangeList* m_out;
    int m_failAfter;
    int m_applied = 0;
};

// Stands in for the real executive: applies change lists to a Store between notifications 4
// and 5, and dispatches "update" (as the library's command does it) and the library's "undo",
// "redo" and "clearundo" commands, plus whatever a test adds to commands.
class TestExecutive : public Executive
{
public:
    using Command = std::function<void(const RawAction&)>;

    TestExecutive()
    {
        commands["update"] = [this](const RawAction&) { runUpdateCommand(); };
        commands["undo"] = [this](const RawAction& p_action) {
            UndoExecutor(this).invoke(p_action.asVector());
        };
        commands["redo"] = [this](const RawAction& p_action) {
            RedoExecutor(this).invoke(p_action.asVector());
        };
        commands["clearundo"] = [this](const RawAction& p_action) {
            ClearUndoStacksExecutor(this).invoke(p_action.asVector());
        };
    }

    void doAction(const RawAction& p_action) override
    {
        auto found = commands.find(p_action.getName());
        if (found == commands.end())
            throw vdn::invalid("TestExecutive", "doAction",
                               "Action '" + p_action.getName() + "' not recognized.",
                               errtype::error);
        found->second(p_action);
    }

    void update(const VDNChangeList* p_changes, VDNChangeList* p_out, VDNAPI*) override
    {
        if (p_changes->empty())
            return;
        const int failAfter = failNextUpdateAfter;
        failNextUpdateAfter = -1;
        StoreUpdater updater(store, p_out, failAfter);
        p_changes->process(VDNChangeList::RECORDED_ORDER, updater);
        VDNCoreAPI::instance()->notify(VDN_MODIFY_BEGIN);
        VDNCoreAPI::instance()->notify(VDN_MODIFY_END);
    }

    Store store;
    std::map<std::string, Command> commands;
    // The next update applies this many records and then fails (-1: no failure).
    int failNextUpdateAfter = -1;

private:
    // What the update command does: hand the parser's changes to update with the writeable top
    // of the current history stack, and drop that entry again when it stayed empty.
    void runUpdateCommand()
    {
        VDNInterface* interpreter = VDNInterface::instance();
        VDNAPI* api = interpreter->getVDNAPI();
        VDNChangeList changes = api->getVDNChangeList();
        api->clearVDNChangeList();
        if (changes.empty())
            return;
        HistoryStack* history = interpreter->getHistoryStack();
        update(&changes, history->writeableTop(), api);
        if (history->top() && history->top()->empty())
            history->pop();
    }
};

// Fresh singletons, a capturing reporter, an observer on every number and the test executive.
class InterpreterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetSingletons();
        auto sink = std::make_unique<CapturingSink>();
        m_sink = sink.get();
        ErrorReporter::instance()->setSink(std::move(sink));
        m_facade = VDNCoreAPI::instance();
        m_interpreter = VDNInterface::instance();
        m_interpreter->getVDNAPI()->recordChanges();
        m_interpreter->setExecutive(&m_executive);
        for (NotifyType type = 0; type <= 18; ++type)
            m_facade->attach(&m_observer, type);
    }

    void TearDown() override
    {
        m_facade->detach(&m_observer);
        resetSingletons();
    }

    static void resetSingletons() { test::resetLibraryState(); }

    void run(const std::string& p_vdn, vdnUpdateMode p_mode = 1)
    {
        m_facade->processVDN(p_vdn, p_mode);
    }

    // Forgets what happened so far, so that a test can look at one text alone.
    void forgetHistory()
    {
        m_observer.seen.clear();
        m_sink->clear();
    }

    const std::vector<ErrorMsg>& reports() const { return m_sink->reports(); }
    const std::vector<NotifyType>& notifications() const { return m_observer.seen; }

    TestExecutive m_executive;
    RecordingObserver m_observer;
    CapturingSink* m_sink = nullptr;
    VDNCoreAPI* m_facade = nullptr;
    VDNInterface* m_interpreter = nullptr;
};

} // namespace test
} // namespace qor
