#pragma once

// A host for the file commands: the facade with the real executive and the library's commands,
// the settings objects the file commands use, a data type "T", and a scratch folder per test.
// Reports are kept for inspection instead of being printed.

#include "HostState.h"
#include "LibraryCommands.h"
#include "TestTypes.h"

#include "QORVDNCore/ActionRegistry.h"
#include "QORVDNCore/Executive.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"
#include "QORVDNCore/VDNObject.h"
#include "QORVDNCore/WriteSessionExecutor.h"

#include "QORError/ErrorMsg.h"
#include "QORError/ErrorReporter.h"
#include "QORException/Errors.h"
#include "QORSystem/FileSystem.h"
#include "QORVDNAPI/VDNAPI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qor
{
namespace test
{

class FailingCommand : public ActionExecutor
{
public:
    void invoke(const std::vector<std::string>&) override
    {
        throw data::invalid("FailingCommand", "invoke", "deliberate failure", 4);
    }
};

class FileTestHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char scratch[] = "/tmp/qor-files-XXXXXX";
        ASSERT_NE(::mkdtemp(scratch), nullptr);
        m_dir = scratch;
        startHost();
    }

    void TearDown() override
    {
        sys::FileSystem::destroyInstance();
        stopHost();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    // A new host with an empty database; the scratch folder stays.
    void restartHost()
    {
        stopHost();
        startHost();
    }

    void startHost()
    {
        destroyLibrarySingletons();
        ErrorReporter::instance()->setEchoToStderr(false);
        ErrorReporter::instance()->clearReports();
        updateLog().clear();
        updateHook() = nullptr;

        m_facade = VDNCoreAPI::instance();
        m_interpreter = VDNInterface::instance();
        m_interpreter->getVDNAPI()->recordChanges();
        m_executive = std::make_unique<Executive>();
        m_registry = std::make_unique<ActionRegistry>();
        registerLibraryCommands(*m_registry, *m_executive);
        registerFileCommands(*m_registry);
        m_registry->registerExecutor("fail", std::make_unique<FailingCommand>());
        m_executive->setActionRegistry(m_registry.get());
        m_interpreter->setExecutive(m_executive.get());

        registerDataType("T", {{"p", ""}, {"q", ""}});
        registerDataType("FILE PROCESSING",
                         {{"Processing Mode", "None"},
                          {"Path Stack", "."},
                          {"Supress File Replacement Warnings", "false"}},
                         true);
        registerDataType("SESSION", {{"Session Filename", ""}, {"Write Session Mode", ""}}, true);
    }

    void stopHost()
    {
        updateHook() = nullptr;
        destroyLibrarySingletons();
        m_registry.reset();
        m_executive.reset();
        ErrorReporter::instance()->clearReports();
    }

    WriteSessionExecutor* writer() const { return m_facade->getSessionWriter(); }

    // A text as the host sends it: recorded when a session is being written.
    void send(const std::string& p_text) { m_facade->externalProcessVDN(p_text); }
    void run(const std::string& p_text) { m_facade->processVDN(p_text, 1); }

    std::string path(const std::string& p_name) const { return m_dir + "/" + p_name; }
    std::string write(const std::string& p_name, const std::string& p_text) const
    {
        const std::string file = path(p_name);
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        sys::FileSystem::instance().writeFile(file, p_text);
        return file;
    }
    static std::string read(const std::string& p_file)
    {
        return sys::FileSystem::instance().readFile(p_file);
    }

    static VDNObject* object(const std::string& p_path)
    {
        return ObjectDB::instance()->getObjectByPath(p_path);
    }
    static std::string value(const std::string& p_path, const std::string& p_name)
    {
        const VDNObject* found = object(p_path);
        return found == nullptr ? std::string("<no object>") : found->getValue(p_name);
    }

    static const std::vector<ErrorMsg>& reports() { return ErrorReporter::instance()->reports(); }
    static std::vector<std::string> reportTexts()
    {
        std::vector<std::string> texts;
        for (const ErrorMsg& report : reports())
            texts.push_back(report.message());
        return texts;
    }
    static void clearReports() { ErrorReporter::instance()->clearReports(); }
    // The first report's kind and message, or "" when nothing was reported.
    static std::string firstReport()
    {
        return reports().empty() ? std::string()
                                 : reports().front().kind() + ": " + reports().front().message();
    }

    std::size_t undoSteps() const { return m_interpreter->getUndoStack().size(); }

    std::string m_dir;
    VDNCoreAPI* m_facade = nullptr;
    VDNInterface* m_interpreter = nullptr;
    std::unique_ptr<Executive> m_executive;
    std::unique_ptr<ActionRegistry> m_registry;
};

} // namespace test
} // namespace qor
