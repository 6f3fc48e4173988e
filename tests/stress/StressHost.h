#pragma once

// A host for the stress tests: the facade with its singletons, the real executive and the
// library's history and update commands, test object types registered with the factory, and two
// test commands: "nest N" (starts a nested text that creates one object and, while N > 0, runs
// "nest N-1" inside it) and "probe PATH, VALUE" (counts the calls and notes where the database
// does not hold VALUE in PATH's "p" at the moment the action runs).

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
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/ErrorMsg.h"
#include "QORError/ErrorReporter.h"
#include "QORException/Errors.h"
#include "QORVDNAPI/VDNAPI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace qor
{
namespace test
{

// "nest N": one nested text per level, each creating "T:dN" with p = N; fails at level
// failAtLevel when that is not negative.
class NestingExecutor : public ActionExecutor
{
public:
    void invoke(const std::vector<std::string>& p_words) override
    {
        checkActionWords(p_words, "NestingExecutor", {"nest"});
        const int level = std::stoi(p_words.at(1));
        deepestDepth = std::max(deepestDepth, VDNCoreAPI::instance()->getParseDepth());
        if (level == failAtLevel) {
            throw data::invalid("NestingExecutor", "invoke", "deliberate failure", 4);
        }
        std::string text =
            "T:d" + std::to_string(level) + "\np = " + std::to_string(level) + "\nEND\n";
        if (level > 0) {
            text += "> nest " + std::to_string(level - 1) + "\n";
        }
        VDNCoreAPI::instance()->processVDN(text, 1);
    }

    int failAtLevel = -1;
    unsigned deepestDepth = 0;
};

// "probe PATH VALUE": checks, when the action runs, that the changes read before it were applied.
class ProbeExecutor : public ActionExecutor
{
public:
    void invoke(const std::vector<std::string>& p_words) override
    {
        checkActionWords(p_words, "ProbeExecutor", {"probe"});
        ++calls;
        const VDNObject* found = ObjectDB::instance()->getObjectByPath(p_words.at(1));
        if (found == nullptr || found->getValue("p") != p_words.at(2)) {
            mismatches.push_back(p_words.at(1) + " " + p_words.at(2));
        }
    }

    std::size_t calls = 0;
    std::vector<std::string> mismatches;
};

class StressHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        destroyLibrarySingletons();
        ErrorReporter::instance()->setEchoToStderr(false);
        ErrorReporter::instance()->clearReports();
        updateLog().clear();
        updateHook() = nullptr;

        m_facade = VDNCoreAPI::instance();
        m_interpreter = VDNInterface::instance();
        // No RULES here: the parser records from the start.
        m_interpreter->getVDNAPI()->recordChanges();

        m_registry = std::make_unique<ActionRegistry>();
        registerLibraryCommands(*m_registry, m_executive);
        auto nesting = std::make_unique<NestingExecutor>();
        m_nesting = nesting.get();
        m_registry->registerExecutor("nest", std::move(nesting));
        auto probe = std::make_unique<ProbeExecutor>();
        m_probe = probe.get();
        m_registry->registerExecutor("probe", std::move(probe));
        m_executive.setActionRegistry(m_registry.get());
        m_interpreter->setExecutive(&m_executive);

        registerDataType("T", {{"p", ""}, {"q", "dflt"}});
    }

    void TearDown() override
    {
        updateHook() = nullptr;
        destroyLibrarySingletons();
        m_registry.reset();
        ErrorReporter::instance()->clearReports();
    }

    void run(const std::string& p_text, vdnUpdateMode p_mode = 1)
    {
        m_facade->processVDN(p_text, p_mode);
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

    // Reports other than notices (type 8) and warnings (16).
    static std::vector<std::string> errorReports()
    {
        std::vector<std::string> texts;
        for (const ErrorMsg& report : ErrorReporter::instance()->reports()) {
            if (report.errorType() != 8 && report.errorType() != 16) {
                texts.push_back(report.message());
            }
        }
        return texts;
    }

    // Every object with every parameter (value and set flag), in path order, then the parser's
    // own data: what a failed, or undone, text must leave exactly as it was.
    std::string fullState() const { return databaseState() + "-- parser\n" + parserState(); }

    std::size_t undoSteps() const { return m_interpreter->getUndoStack().size(); }
    std::size_t redoSteps() const { return m_interpreter->getRedoStack().size(); }

    VDNCoreAPI* m_facade = nullptr;
    VDNInterface* m_interpreter = nullptr;
    Executive m_executive;
    std::unique_ptr<ActionRegistry> m_registry;
    NestingExecutor* m_nesting = nullptr;
    ProbeExecutor* m_probe = nullptr;
};

} // namespace test
} // namespace qor
