#pragma once

// A host for the stress tests: the facade with its singletons, the real executive and the
// library's history and update commands, test object types registered with the factory, and two
// test commands: "nest N" (starts a nested text that creates one object and, while N > 0, runs
// "nest N-1" inside it) and "probe PATH, VALUE" (counts the calls and notes where the database
// does not hold VALUE in PATH's "p" at the moment the action runs).

#include "TestTypes.h"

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
#include "TestHost.h"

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
            throw data::invalid("NestingExecutor", "invoke", "deliberate failure", errtype::error);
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

class StressHost : public ::testing::Test, public TestHost
{
protected:
    void SetUp() override
    {
        updateLog().clear();
        updateHook() = nullptr;
        startHost(); // no RULES here: the parser records from the start
        auto nesting = std::make_unique<NestingExecutor>();
        m_nesting = nesting.get();
        addCommand("nest", std::move(nesting));
        auto probe = std::make_unique<ProbeExecutor>();
        m_probe = probe.get();
        addCommand("probe", std::move(probe));

        registerDataType("T", {{"p", ""}, {"q", "dflt"}});
    }

    void TearDown() override
    {
        updateHook() = nullptr;
        stopHost();
    }

    // Every object with every parameter (value and set flag), in path order, then the parser's
    // own data: what a failed, or undone, text must leave exactly as it was.
    std::string fullState() const { return databaseState() + "-- parser\n" + parserState(); }

    NestingExecutor* m_nesting = nullptr;
    ProbeExecutor* m_probe = nullptr;
};

} // namespace test
} // namespace qor
