// The update the pre-parser adds after each top-level block goes straight to the library's own
// update command; a host that registers an "update" of its own must still get every one of them,
// and a subclass of the library's command still has its invoke called.

#include "TestHost.h"
#include "TestTypes.h"

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/ActionRegistry.h"
#include "QORVDNCore/UpdateExecutor.h"
#include "QORVDNCore/VDNInterface.h"

#include "QORVDNAPI/VDNAPI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qor
{
namespace test
{
namespace
{

using Words = std::vector<std::vector<std::string>>;

// A host's own update: records the words it gets and takes the parser's changes for itself,
// so that none reach the database.
class HostUpdate : public ActionExecutor
{
public:
    explicit HostUpdate(Words& p_calls) : m_calls(p_calls) {}
    void invoke(const std::vector<std::string>& p_words) override
    {
        m_calls.push_back(p_words);
        VDNInterface::instance()->getVDNAPI()->clearVDNChangeList();
    }

private:
    Words& m_calls;
};

// A host's refinement of the library's update: counts, then updates as the library does.
class CountingUpdate : public UpdateExecutor
{
public:
    CountingUpdate(Executive* p_executive, Words& p_calls)
        : UpdateExecutor(p_executive), m_calls(p_calls)
    {
    }
    void invoke(const std::vector<std::string>& p_words) override
    {
        m_calls.push_back(p_words);
        UpdateExecutor::invoke(p_words);
    }

private:
    Words& m_calls;
};

class HostUpdateCommand : public ::testing::Test, public TestHost
{
protected:
    void SetUp() override
    {
        HostOptions options;
        options.libraryCommands = false;
        startHost(options);
        registerDataType("T", {{"p", ""}});
    }
    void TearDown() override { stopHost(); }

    Words calls;
    const std::string twoBlocks = "T:a\n  p = 1\nEND\nT:b\n  p = 2\nEND";
};

TEST_F(HostUpdateCommand, AHostsOwnUpdateGetsTheUpdateOfEveryBlock)
{
    addCommand("update", std::make_unique<HostUpdate>(calls));
    run(twoBlocks);
    run("T:c\n  p = 3\nEND\n> update noaction");
    EXPECT_EQ((Words{{"update"}, {"update"}, {"update"}, {"update", "noaction"}}), calls);
    EXPECT_FALSE(has("/T:a")); // the host's command applied nothing
}

TEST_F(HostUpdateCommand, ASubclassOfTheLibrarysUpdateHasItsInvokeCalled)
{
    addCommand("update", std::make_unique<CountingUpdate>(&m_executive, calls));
    run(twoBlocks);
    EXPECT_EQ((Words{{"update"}, {"update"}}), calls);
    EXPECT_EQ("2", object("/T:b")->getValue("p"));
    EXPECT_EQ(1u, undoSteps());
}

// The executive finds the command of "update" once per registry: a registry set afterwards must
// have its own "update" called, and the first one's again once it is set back.
TEST_F(HostUpdateCommand, AnotherRegistrySetLaterHasItsOwnUpdateCalled)
{
    addCommand("update", std::make_unique<UpdateExecutor>(&m_executive));
    run(twoBlocks);
    ASSERT_TRUE(has("/T:b"));
    ActionRegistry hosts;
    hosts.registerExecutor("update", std::make_unique<HostUpdate>(calls));
    m_executive.setActionRegistry(&hosts);
    run("T:c\n  p = 3\nEND");
    m_executive.setActionRegistry(m_registry.get());
    EXPECT_EQ((Words{{"update"}}), calls);
    EXPECT_FALSE(has("/T:c"));
    run("T:d\n  p = 4\nEND");
    EXPECT_EQ(1u, calls.size());
    EXPECT_EQ("4", object("/T:d")->getValue("p"));
}

} // namespace
} // namespace test
} // namespace qor
