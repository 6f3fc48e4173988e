#pragma once

// The one test host. HostQueries are the questions every suite asks the library (run a text,
// find an object, read a value, the reports); TestHost brings a host up as the application does
// (the facade with its singletons, an executive, a registry of commands, optionally the RULES),
// with the options a suite needs, and takes it down again through the one reset. Suites keep
// their fixture names and add their own commands and types on top.

#include "HostState.h"
#include "LibraryCommands.h"
#include "LibraryState.h"

#include "QORVDNCore/ActionRegistry.h"
#include "QORVDNCore/AdditionalRules.h"
#include "QORVDNCore/Executive.h"
#include "QORVDNCore/HistoryStack.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ReportModeControl.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/ErrorMsg.h"
#include "QORError/ErrorReporter.h"
#include "QORVDNAPI/VDNAPI.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qor
{
namespace test
{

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

struct HostQueries
{
    static void run(const std::string& p_text, vdnUpdateMode p_mode = 1)
    {
        VDNCoreAPI::instance()->processVDN(p_text, p_mode);
    }

    static VDNObject* object(const std::string& p_path)
    {
        return ObjectDB::instance()->getObjectByPath(p_path);
    }

    // The object, and a test failure when there is none.
    static VDNObject* existingObject(const std::string& p_path)
    {
        VDNObject* found = object(p_path);
        if (!found) {
            ADD_FAILURE() << "no object " << p_path;
        }
        return found;
    }

    static bool has(const std::string& p_path) { return object(p_path) != nullptr; }

    static std::string value(const std::string& p_path, const std::string& p_name)
    {
        const VDNObject* found = object(p_path);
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

    // Reports other than notices and warnings.
    static std::vector<std::string> errorReports()
    {
        std::vector<std::string> texts;
        for (const ErrorMsg& report : reports()) {
            if (report.errorType() != errtype::notice && report.errorType() != errtype::warning) {
                texts.push_back(report.message());
            }
        }
        return texts;
    }

    static void clearReports() { ErrorReporter::instance()->clearReports(); }
};

struct HostOptions
{
    // update, forceupdate/fu, updatemode/um, undo, redo, clearundo; debug/db with a report mode.
    bool libraryCommands = true;
    ReportModeControl* reportMode = nullptr;
    // A RULES file read as the host reads it; without one the parser records from the start.
    std::string rulesFile;
    // The loader's switches for the RULES; none: the library's defaults.
    std::optional<AdditionalRules> rules;
    // Runs after the singletons are up and before the RULES are read (host classes).
    std::function<void()> beforeRules;
    bool echoReports = false;
};

class TestHost : public HostQueries
{
public:
    TestHost() = default;
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;
    virtual ~TestHost() = default;

    // Resets the library, then brings the host up.
    void startHost(const HostOptions& p_options = HostOptions())
    {
        resetLibraryState();
        ErrorReporter::instance()->setEchoToStderr(p_options.echoReports);
        m_facade = VDNCoreAPI::instance();
        m_interpreter = VDNInterface::instance();
        m_registry = std::make_unique<ActionRegistry>();
        if (p_options.libraryCommands) {
            registerLibraryCommands(*m_registry, m_executive, p_options.reportMode);
        }
        m_executive.setActionRegistry(m_registry.get());
        m_interpreter->setExecutive(&m_executive);
        if (p_options.beforeRules) {
            p_options.beforeRules();
        }
        if (p_options.rulesFile.empty()) {
            m_interpreter->getVDNAPI()->recordChanges();
        } else {
            m_interpreter->initialize(p_options.rulesFile, "");
            if (p_options.rules) {
                m_interpreter->processRules(*p_options.rules);
            } else {
                m_interpreter->processRules();
            }
        }
    }

    // Takes the host down: the library first (its objects may still call the commands), then
    // the commands.
    void stopHost()
    {
        resetLibraryState();
        m_registry.reset();
        m_facade = nullptr;
        m_interpreter = nullptr;
    }

    void addCommand(const std::string& p_name, std::unique_ptr<ActionExecutor> p_command)
    {
        m_registry->registerExecutor(p_name, std::move(p_command));
    }

    std::size_t undoSteps() const { return m_interpreter->getUndoStack().size(); }
    std::size_t redoSteps() const { return m_interpreter->getRedoStack().size(); }
    VDNAPI* parser() const { return m_interpreter->getVDNAPI(); }

    VDNCoreAPI* m_facade = nullptr;
    VDNInterface* m_interpreter = nullptr;
    Executive m_executive;
    std::unique_ptr<ActionRegistry> m_registry;
};

} // namespace test
} // namespace qor
