// A state file saved by one run of the reference host and read back by a fresh run, which saves
// it again: the two files are the same but for the time of the save, and every value the first
// run set is in the second run's state.

#include "HostOptions.h"
#include "VDNHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

std::string fileText(const std::string& p_path)
{
    std::ifstream file(p_path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string withoutFirstLine(const std::string& p_text)
{
    const std::size_t end = p_text.find('\n');
    return end == std::string::npos ? std::string() : p_text.substr(end + 1);
}

std::vector<std::string> linesOf(const std::string& p_text)
{
    std::vector<std::string> lines;
    std::istringstream in(p_text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// One run of the host over the default RULES with p_script on its input; its dump.
std::string runHost(const std::string& p_script)
{
    vdnhost::HostOptions options;
    options.rulesFiles = {QOR_FIXTURES_DIR "/../../rules/default.vdn"};
    options.dump = true;
    std::istringstream in(p_script);
    std::ostringstream out;
    std::ostringstream err;
    vdnhost::VDNHost host(options, in, out, err, false);
    EXPECT_EQ(host.run(), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    return out.str();
}

TEST(HostStateFile, ASavedStateReadByAFreshHostSavesToTheSameFile)
{
    char scratch[] = "/tmp/qor_host_state_XXXXXX";
    ASSERT_NE(::mkdtemp(scratch), nullptr);
    const std::string dir = scratch;
    const std::string first = dir + "/first.kst";
    const std::string second = dir + "/second.kst";

    const std::string firstDump =
        runHost("VIEW:Main view\n  Title = Inlet \\#2: p = 3 [bar]\n  Background Colour = grey\n"
                "  LEGEND:Pressure\n    Title = " +
                std::string(90, 'w') +
                "\n    Max = 250\n  END\n  TEXT:Note\n    Text = C:\\results\\ #\n  END\nEND\n"
                "VIEW:Second\n  Title = Second\nEND\n"
                "LIBRARY:\n  VEQ:\n    EXPRESSIONS:\n      width = 2 [m]\n"
                "      area = width * width\n    END\n  END\nEND\n"
                "> savestate filename=" +
                first + "\n");
    const std::string secondDump =
        runHost("> readstate filename=" + first +
                ", mode=overwrite\n> savestate filename=" + second + "\n");

    EXPECT_EQ(withoutFirstLine(fileText(second)), withoutFirstLine(fileText(first)));
    // The named expressions are parameters no RULES list can name: they are in the state text
    // and the file all the same.
    EXPECT_NE(firstDump.find("      area = width * width\n"), std::string::npos) << firstDump;
    EXPECT_NE(fileText(first).find("      area = width * width\n"), std::string::npos);
    const std::vector<std::string> secondLines = linesOf(secondDump);
    for (const std::string& line : linesOf(firstDump))
        EXPECT_NE(std::find(secondLines.begin(), secondLines.end(), line), secondLines.end())
            << "missing after the read: " << line << "\n"
            << secondDump;

    ::unlink(first.c_str());
    ::unlink(second.c_str());
    ::rmdir(scratch);
}

} // namespace
