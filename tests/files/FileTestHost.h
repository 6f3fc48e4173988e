#pragma once

// A host for the file commands: the one test host with the library's commands and the file
// commands, the settings objects the file commands use, a data type "T", and a scratch folder per
// test. Reports are kept for inspection instead of being printed.

#include "TestHost.h"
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

class FileTestHost : public ::testing::Test, public TestHost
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
        updateLog().clear();
        updateHook() = nullptr;
        TestHost::startHost();
        registerFileCommands(*m_registry);
        addCommand("fail", std::make_unique<FailingCommand>());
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
        TestHost::stopHost();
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

    // The first report's kind and message, or "" when nothing was reported.
    static std::string firstReport()
    {
        return reports().empty() ? std::string()
                                 : reports().front().kind() + ": " + reports().front().message();
    }

    std::string m_dir;
};

} // namespace test
} // namespace qor
