#pragma once

// A host for the state-file tests: fresh singletons per test, the library's commands with the
// state-file commands over a file-change manager and a state change observer, the state RULES
// fixture (tests/fixtures/rules/state_rules.vdn) loaded with the extended rules, and a scratch
// directory of its own that is removed afterwards.

#include "HostState.h"
#include "LibraryCommands.h"

#include "QORVDNCore/ActionRegistry.h"
#include "QORVDNCore/AdditionalRules.h"
#include "QORVDNCore/Executive.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/StateChangeObserver.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"
#include "QORVDNCore/VDNObject.h"
#include "QORVDNCore/WriteStateExecutor.h"

#include "QORError/ErrorMsg.h"
#include "QORError/ErrorReporter.h"
#include "QORSystem/FileChangeManager.h"
#include "QORSystem/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace qor
{
namespace statefiles
{

inline std::string stateRulesFile()
{
    return std::string(QOR_FIXTURES_DIR) + "/rules/state_rules.vdn";
}

// A new empty directory under the system's temporary directory, removed with its files.
class ScratchDirectory
{
public:
    ScratchDirectory()
    {
        std::string pattern = "/tmp/qor_statefiles_XXXXXX";
        if (!::mkdtemp(pattern.data()))
            ADD_FAILURE() << "cannot make a scratch directory";
        m_path = pattern;
    }
    ~ScratchDirectory()
    {
        sys::PosixFileSystem files;
        for (const std::string& name : files.listDirectory(m_path))
            files.remove(m_path + "/" + name);
        ::rmdir(m_path.c_str());
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& p_name) const { return m_path + "/" + p_name; }
    std::vector<std::string> names() const { return sys::PosixFileSystem().listDirectory(m_path); }

private:
    std::string m_path;
};

// The library brought up as a host brings it up: commands, RULES, observers.
class StateFileHost
{
public:
    StateFileHost() { start(); }
    ~StateFileHost() { stop(); }
    StateFileHost(const StateFileHost&) = delete;
    StateFileHost& operator=(const StateFileHost&) = delete;

    // Throws the current host away and brings up an empty one.
    void start()
    {
        stop();
        ErrorReporter::instance()->setEchoToStderr(false);
        ErrorReporter::instance()->clearReports();
        VDNCoreAPI::instance();
        fileChanges = std::make_unique<FileChangeManager>();
        m_registry = std::make_unique<ActionRegistry>();
        test::registerLibraryCommands(*m_registry, m_executive);
        writer = test::registerStateFileCommands(*m_registry, fileChanges.get(), &stateObserver);
        m_executive.setActionRegistry(m_registry.get());
        VDNInterface* interpreter = VDNInterface::instance();
        interpreter->setExecutive(&m_executive);
        interpreter->initialize(stateRulesFile(), "");
        AdditionalRules rules;
        rules.extendedRules = true;
        interpreter->processRules(rules);
        VDNCoreAPI::instance()->attach(&stateObserver, {4, 5, 6, 7, 8, 9, 10, 11});
        stateObserver.setDBStateDirty(false);
    }

    void stop()
    {
        if (VDNCoreAPI::hasInstance())
            VDNCoreAPI::instance()->detach(&stateObserver);
        test::destroyLibrarySingletons();
        m_registry.reset();
        writer = nullptr;
        fileChanges.reset();
        ErrorReporter::instance()->clearReports();
    }

    static void run(const std::string& p_text) { VDNCoreAPI::instance()->processVDN(p_text, 1); }

    static VDNObject* object(const std::string& p_path)
    {
        return ObjectDB::instance()->getObjectByPath(p_path);
    }

    static std::vector<ErrorMsg> reports() { return ErrorReporter::instance()->reports(); }
    static std::vector<std::string> reportTexts()
    {
        std::vector<std::string> texts;
        for (const ErrorMsg& report : reports())
            texts.push_back(report.message());
        return texts;
    }
    static void clearReports() { ErrorReporter::instance()->clearReports(); }

    std::unique_ptr<FileChangeManager> fileChanges;
    StateChangeObserver stateObserver;
    WriteStateExecutor* writer = nullptr; // owned by the registry

private:
    Executive m_executive;
    std::unique_ptr<ActionRegistry> m_registry;
};

// The file's text without its first line (the time of the save).
inline std::string withoutTimeLine(const std::string& p_text)
{
    const std::size_t end = p_text.find('\n');
    return end == std::string::npos ? std::string() : p_text.substr(end + 1);
}

inline std::string readText(const std::string& p_path)
{
    return sys::PosixFileSystem().readFile(p_path);
}

inline void writeText(const std::string& p_path, const std::string& p_text)
{
    sys::PosixFileSystem().writeFile(p_path, p_text);
}

} // namespace statefiles
} // namespace qor
