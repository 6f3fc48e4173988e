// Recording a session through the host as a user types it, and replaying it in a fresh host.
// (Objects without calculations only: these tests do not need the example calculate library.)

#include "HostOptions.h"
#include "VDNHost.h"

#include "QORVDNCore/ObjectDB.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

struct HostRun
{
    int status = 0;
    std::string out;
    std::string err;
};

// One host from start to end, with the default RULES, reading p_input as a user would type it.
HostRun runHost(const std::string& p_input)
{
    vdnhost::HostOptions options;
    options.rulesFiles = {QOR_FIXTURES_DIR "/../../rules/default.vdn"};
    options.dump = true;
    std::istringstream in(p_input);
    std::ostringstream out;
    std::ostringstream err;
    vdnhost::VDNHost host(options, in, out, err, false);
    HostRun run;
    run.status = host.run();
    run.out = out.str();
    run.err = err.str();
    return run;
}

// The dump without the settings object that only a host that read a file holds.
std::string withoutFileProcessing(const std::string& p_dump)
{
    const std::string block = "FILE PROCESSING:\n  Path Stack = .\n  Processing Mode = None\nEND\n";
    const std::string::size_type at = p_dump.find(block);
    return at == std::string::npos ? p_dump
                                   : p_dump.substr(0, at) + p_dump.substr(at + block.size());
}

class SessionHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char scratch[] = "/tmp/qor-session-XXXXXX";
        ASSERT_NE(::mkdtemp(scratch), nullptr);
        m_file = std::string(scratch) + "/s.vdn";
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(m_file).parent_path(), ignored);
    }

    std::string m_file;
};

TEST_F(SessionHostTest, AReplayInAFreshHostGivesTheSameObjects)
{
    const HostRun recorded = runHost(
        "> session start, filename=" + m_file +
        "\n"
        "VIEW:Main\n  Title = Pressure \\# 1 at the outlet of the long pipe that runs under the "
        "river\n  TEXT:Note\n    Text = first\n  END\nEND\n"
        "VIEW:Main\n  TEXT:Caption\n    Text = \"quoted # text\" and C:\\runs\\x.res\n  END\nEND\n"
        "VIEW:Side\n  Title = Gone soon\nEND\n"
        "&replace VIEW:Side\n  Title = " +
        std::string(120, 's') +
        "\nEND\n"
        "VIEW:Main\n  TEXT:Note\n    Text = second\n  END\nEND\n"
        "VIEW:Third\n  Title = Third\nEND\n"
        "VIEW:Main\n  TEXT:Gone\n    Text = gone\n  END\nEND\n"
        "> delete /VIEW:Main/TEXT:Gone, Third\n"
        "> session stop\n");
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    ASSERT_NE(recorded.out.find("Text = second"), std::string::npos) << recorded.out;
    ASSERT_EQ(recorded.out.find("Third"), std::string::npos) << recorded.out;
    ASSERT_EQ(recorded.out.find("gone"), std::string::npos) << recorded.out;

    const HostRun replayed = runHost("> rs filename=" + m_file + "\n");
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.err, "");
    EXPECT_EQ(withoutFileProcessing(replayed.out), recorded.out);

    // One undo step, which takes the whole replay back.
    const HostRun undone = runHost("> rs filename=" + m_file + "\n> undo\n");
    EXPECT_EQ(undone.out, "");
}

// The host writes the trailer of a session that is still being recorded when it ends.
TEST_F(SessionHostTest, TheHostClosesASessionLeftOpen)
{
    runHost("> session start, filename=" + m_file + "\nVIEW:Main\n  Title = x\nEND\n");
    std::ostringstream content;
    content << std::ifstream(m_file).rdbuf();
    EXPECT_NE(content.str().find("VIEW:Main\n  Title = x\nEND\n\n# Session file stopped: "),
              std::string::npos)
        << content.str();
}

// The program leaves the library to the exit: nothing of it is freed, and the session left open
// still gets its trailer. (The suite's reset after each test frees what the host left.)
TEST_F(SessionHostTest, AHostThatLeavesTheLibraryToTheExitStillClosesTheSession)
{
    vdnhost::HostOptions options;
    options.rulesFiles = {QOR_FIXTURES_DIR "/../../rules/default.vdn"};
    std::istringstream in("> session start, filename=" + m_file +
                          "\nVIEW:Main\n  Title = x\nEND\n");
    std::ostringstream out;
    std::ostringstream err;
    {
        vdnhost::VDNHost host(options, in, out, err, false);
        host.leaveLibraryToExit();
        EXPECT_EQ(host.run(), 0) << err.str();
    }
    std::ostringstream content;
    content << std::ifstream(m_file).rdbuf();
    EXPECT_NE(content.str().find("VIEW:Main\n  Title = x\nEND\n\n# Session file stopped: "),
              std::string::npos)
        << content.str();
    ASSERT_TRUE(qor::ObjectDB::hasInstance());
    EXPECT_NE(qor::ObjectDB::instance()->getObjectByPath("/VIEW:Main"), nullptr);
}

} // namespace
