#pragma once

// A host for the state-file tests: fresh singletons per test, the library's commands with the
// state-file commands over a file-change manager and a state change observer, the state RULES
// fixture (tests/fixtures/rules/state_rules.vdn) loaded with the extended rules, and a scratch
// directory of its own that is removed afterwards.

#include "TestHost.h"

#include "QORVDNCore/AdditionalRules.h"
#include "QORVDNCore/StateChangeObserver.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/WriteStateExecutor.h"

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
class StateFileHost : public test::TestHost
{
public:
    StateFileHost() { start(); }
    ~StateFileHost() override { stop(); }
    StateFileHost(const StateFileHost&) = delete;
    StateFileHost& operator=(const StateFileHost&) = delete;

    // Throws the current host away and brings up an empty one.
    void start()
    {
        stop();
        fileChanges = std::make_unique<FileChangeManager>();
        test::HostOptions options;
        options.rulesFile = stateRulesFile();
        AdditionalRules rules;
        rules.extendedRules = true;
        options.rules = rules;
        options.beforeRules = [this]() {
            writer =
                test::registerStateFileCommands(*m_registry, fileChanges.get(), &stateObserver);
        };
        startHost(options);
        VDNCoreAPI::instance()->attach(&stateObserver, {4, 5, 6, 7, 8, 9, 10, 11});
        stateObserver.setDBStateDirty(false);
    }

    void stop()
    {
        if (VDNCoreAPI::hasInstance())
            VDNCoreAPI::instance()->detach(&stateObserver);
        stopHost();
        writer = nullptr;
        fileChanges.reset();
    }

    std::unique_ptr<FileChangeManager> fileChanges;
    StateChangeObserver stateObserver;
    WriteStateExecutor* writer = nullptr; // owned by the registry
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
