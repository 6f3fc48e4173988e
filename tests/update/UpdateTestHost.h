#pragma once

// A host as the application builds one: the facade with its singletons, the real executive, a
// registry with the update, force-update, update-mode, undo, redo, clear-undo and debug
// commands, and test types registered with the factory. Observers' notifications and the
// reporter's reports are recorded.

#include "TestTypes.h"

#include "HostState.h"
#include "LibraryCommands.h"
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
        throw data::invalid("FailingExecutor", "invoke", "deliberate failure", 4);
    }
};

class VerboseSwitch : public ReportModeControl
{
public:
    void setVerboseMode(bool p_verbose) override { calls.push_back(p_verbose); }
    std::vector<bool> calls;
};

class UpdateTestHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        destroyLibrarySingletons();
        ErrorReporter::instance()->setEchoToStderr(false);
        ErrorReporter::instance()->clearReports();
        updateLog().clear();
        updateHook() = nullptr;
        calculateLog().clear();
        calculateHook() = nullptr;

        m_facade = VDNCoreAPI::instance();
        m_interpreter = VDNInterface::instance();
        // The parser records changes from the end of the rules on; these tests have no rules.
        m_interpreter->getVDNAPI()->recordChanges();

        m_registry = std::make_unique<ActionRegistry>();
        registerLibraryCommands(*m_registry, m_executive, &m_verbose);
        m_registry->registerExecutor("fail", std::make_unique<FailingExecutor>());
        m_executive.setActionRegistry(m_registry.get());
        m_interpreter->setExecutive(&m_executive);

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
        destroyLibrarySingletons();
        m_registry.reset();
        ErrorReporter::instance()->clearReports();
    }

    static std::set<NotifyType> allNotifyTypes()
    {
        std::set<NotifyType> types;
        for (int type = 0; type <= 18; ++type) {
            types.insert(type);
        }
        return types;
    }

    void run(const std::string& p_text, vdnUpdateMode p_mode = 1)
    {
        m_facade->processVDN(p_text, p_mode);
    }

    // Runs a text and returns the notifications it sent.
    std::vector<int> notesOf(const std::string& p_text, vdnUpdateMode p_mode = 1)
    {
        m_notes.types.clear();
        run(p_text, p_mode);
        return m_notes.types;
    }

    static VDNObject* object(const std::string& p_path)
    {
        return ObjectDB::instance()->getObjectByPath(p_path);
    }

    static bool has(const std::string& p_path) { return object(p_path) != nullptr; }

    static std::string value(const std::string& p_path, const std::string& p_name)
    {
        VDNObject* found = object(p_path);
        return found == nullptr ? std::string("<no object>") : found->getValue(p_name);
    }

    static const std::vector<ErrorMsg>& reports() { return ErrorReporter::instance()->reports(); }

    static std::vector<std::string> reportTexts()
    {
        std::vector<std::string> texts;
        for (const ErrorMsg& report : reports()) {
            texts.push_back(report.message());
        }
        return texts;
    }

    static void clearReports() { ErrorReporter::instance()->clearReports(); }

    std::size_t undoSteps() const { return m_interpreter->getUndoStack().size(); }
    std::size_t redoSteps() const { return m_interpreter->getRedoStack().size(); }

    VDNAPI* parser() const { return m_interpreter->getVDNAPI(); }

    VDNCoreAPI* m_facade = nullptr;
    VDNInterface* m_interpreter = nullptr;
    Executive m_executive;
    std::unique_ptr<ActionRegistry> m_registry;
    VerboseSwitch m_verbose;
    NotificationLog m_notes;
};

} // namespace test
} // namespace qor
