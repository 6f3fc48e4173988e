#pragma once

// A small world for the interpreter's tests: fresh singletons per test, a reporter sink that
// keeps every report, an observer that records notification numbers, and a stand-in executive
// that applies change lists to a plain map (recording inverses like the real one) and runs the
// few commands the tests need.

#include "Executive.h"
#include "NotifyType.h"
#include "ObjectDB.h"
#include "ObjectFactory.h"
#include "ProcessVDNCustomAction.h"
#include "VDNCoreAPI.h"
#include "VDNInterface.h"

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

// The four parts of a report that the interpreter fixes, for comparison in tests.
struct Report
{
    Report(std::string p_class, std::string p_method, std::string p_message, int p_type)
        : className(std::move(p_class)), methodName(std::move(p_method)),
          message(std::move(p_message)), type(p_type)
    {
    }
    std::string className;
    std::string methodName;
    std::string message;
    int type;
    bool operator==(const Report& p_other) const
    {
        return className == p_other.className && methodName == p_other.methodName &&
               message == p_other.message && type == p_other.type;
    }
};

inline Report asReport(const ErrorMsg& p_msg)
{
    return Report(p_msg.className(), p_msg.methodName(), p_msg.message(), p_msg.errorType());
}

inline void PrintTo(const Report& p_report, std::ostream* p_out)
{
    *p_out << p_report.className << "::" << p_report.methodName << " [" << p_report.type << "] "
           << p_report.message;
}

// Keeps every report.
class CapturingSink : public ErrorReportSink
{
public:
    void deliver(const ErrorMsg& p_report) override { m_reports.push_back(p_report); }
    const std::vector<ErrorMsg>& reports() const override { return m_reports; }
    void clear() override { m_reports.clear(); }

private:
    std::vector<ErrorMsg> m_reports;
};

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
            throw data::error("TestExecutive", "update", "store refused the change", 4);
    }

    Store& m_store;
    VDNChangeList* m_out;
    int m_failAfter;
    int m_applied = 0;
};

// Stands in for the real executive: applies change lists to a Store between notifications 4
// and 5, and dispatches actions to the commands the test registers. "update", "undo" and "redo"
// behave as the library's commands do.
class TestExecutive : public Executive
{
public:
    using Command = std::function<void(const RawAction&)>;

    TestExecutive()
    {
        commands["update"] = [this](const RawAction& p_action) { runUpdateCommand(p_action); };
        commands["undo"] = [](const RawAction&) {
            VDNCoreAPI::instance()->notify(VDN_UNDO_BEGIN);
            VDNInterface::instance()->undo();
            VDNCoreAPI::instance()->notify(VDN_UNDO_END);
        };
        commands["redo"] = [](const RawAction&) {
            VDNCoreAPI::instance()->notify(VDN_REDO_BEGIN);
            VDNInterface::instance()->redo();
            VDNCoreAPI::instance()->notify(VDN_REDO_END);
        };
        commands["clearundo"] = [](const RawAction&) { VDNInterface::instance()->clearUndoStacks(); };
        commands["query"] = [](const RawAction&) {};
    }

    void doAction(const RawAction& p_action) override
    {
        actions.push_back(p_action.getName());
        auto found = commands.find(p_action.getName());
        if (found == commands.end())
            throw vdn::invalid("TestExecutive", "doAction",
                               "Action '" + p_action.getName() + "' not recognized.", 4);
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
        if (onPass)
            onPass();
        VDNCoreAPI::instance()->notify(VDN_MODIFY_END);
    }

    void forceUpdate(const std::vector<std::string>& p_names) override { forced = p_names; }

    Store store;
    std::map<std::string, Command> commands;
    std::vector<std::string> actions;
    std::vector<std::string> forced;
    // The next update applies this many records and then fails (-1: no failure).
    int failNextUpdateAfter = -1;
    // Runs inside every pass, as an object's calculation would.
    std::function<void()> onPass;

private:
    // What the update command does: hand the parser's changes to update with the writeable top
    // of the current history stack, and drop that entry again when it stayed empty.
    void runUpdateCommand(const RawAction& p_action)
    {
        VDNInterface* interpreter = VDNInterface::instance();
        VDNAPI* api = interpreter->getVDNAPI();
        VDNChangeList changes = api->getVDNChangeList();
        api->clearVDNChangeList();
        if (changes.empty())
            return;
        if (!p_action.getArguments().empty() && p_action.getArguments()[0] == "noaction")
        {
            StoreUpdater quiet(store, interpreter->getHistoryStack()->writeableTop(), -1);
            changes.process(VDNChangeList::RECORDED_ORDER, quiet);
            return;
        }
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

    static void resetSingletons()
    {
        ProcessVDNCustomAction::setCustomVDNAction(nullptr);
        VDNCoreAPI::destroyInstance();
        VDNInterface::destroyInstance();
        ObjectFactory::destroyInstance();
        ObjectDB::destroyInstance();
        ErrorReporter::destroyInstance();
    }

    void run(const std::string& p_vdn, vdnUpdateMode p_mode = 1)
    {
        m_facade->processVDN(p_vdn, p_mode);
    }

    // Forgets what happened so far, so that a test can look at one text alone.
    void forgetHistory()
    {
        m_observer.seen.clear();
        m_sink->clear();
        m_executive.actions.clear();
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
