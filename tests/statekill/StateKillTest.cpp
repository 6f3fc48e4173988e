// A child process saves a database of 100,000 objects over one file in a loop, switching one
// value between two states before each save, and is killed with SIGKILL at random moments.
// After every kill the file must be one of the two complete states, and whatever temporary file
// the kill left must be gone after the next save.

#include "../statefiles/StateFileHost.h"

#include "QORSystem/AtomicFileWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qor
{
namespace statefiles
{
namespace
{

const unsigned s_seed = 20261219;
const int s_kills = 50;
const int s_groups = 1000;
const int s_itemsPerGroup = 99; // with the groups and PROJECT: 100,001 objects

void buildLargeDatabase()
{
    std::string text = "PROJECT:\n  Title = A\n";
    for (int group = 0; group < s_groups; ++group) {
        text += "  GROUP: g" + std::to_string(group) + "\n    Title = group " +
                std::to_string(group) + "\n";
        for (int item = 0; item < s_itemsPerGroup; ++item)
            text += "    ITEM: i" + std::to_string(item) + "\n      Note = item " +
                    std::to_string(item) + " of group " + std::to_string(group) + "\n    END\n";
        text += "  END\n";
    }
    StateFileHost::run(text + "END\n");
}

void saveWithTitle(const std::string& p_title, const std::string& p_file)
{
    StateFileHost::run("PROJECT:\n  Title = " + p_title + "\nEND\n");
    StateFileHost::run("> savestate filename=" + p_file);
}

[[noreturn]] void saveForever(const std::string& p_file)
{
    for (unsigned long generation = 0;; ++generation)
        saveWithTitle(generation % 2 == 0 ? "B" : "A", p_file);
}

TEST(StateKillTest, AKilledSaveLeavesTheOldOrTheNewFile)
{
    ScratchDirectory dir;
    StateFileHost host;
    buildLargeDatabase();
    ASSERT_EQ(ObjectDB::instance()->getSize(), 1 + s_groups * (1 + s_itemsPerGroup));
    ASSERT_TRUE(StateFileHost::reports().empty());

    const std::string target = dir.file("large.kst");
    saveWithTitle("B", dir.file("b.ref"));
    const auto started = std::chrono::steady_clock::now();
    saveWithTitle("A", dir.file("a.ref"));
    const auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    saveWithTitle("A", target);
    const std::string stateA = withoutTimeLine(readText(dir.file("a.ref")));
    const std::string stateB = withoutTimeLine(readText(dir.file("b.ref")));
    ASSERT_NE(stateA, stateB);
    const std::string temporary = sys::AtomicFileWriter::temporaryPathFor(target);

    std::printf("kill test: seed %u, %d kills, one save of %d objects takes %lld us\n", s_seed,
                s_kills, ObjectDB::instance()->getSize(), static_cast<long long>(saveTime.count()));
    std::mt19937 random(s_seed);
    // Up to two saves and a half, so that kills fall before, inside and between saves.
    std::uniform_int_distribution<long long> delay(0, saveTime.count() * 5 / 2);
    int killedWithTemporary = 0;
    int sawA = 0;
    int sawB = 0;
    for (int kill = 0; kill < s_kills; ++kill) {
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            saveForever(target);
        ::usleep(static_cast<useconds_t>(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself";

        const std::string now = withoutTimeLine(readText(target));
        ASSERT_TRUE(now == stateA || now == stateB) << "kill " << kill << " left a file of "
                                                    << now.size() << " bytes that is neither state";
        (now == stateA ? sawA : sawB) += 1;
        if (sys::PosixFileSystem().exists(temporary))
            ++killedWithTemporary;
    }
    std::printf("kill test: %d kills inside a save (temporary file left), file A %d times, B %d\n",
                killedWithTemporary, sawA, sawB);
    EXPECT_GT(killedWithTemporary, 0) << "no kill fell inside a save";

    saveWithTitle("B", target);
    EXPECT_EQ(withoutTimeLine(readText(target)), stateB);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.ref", "b.ref", "large.kst"}));
}

} // namespace
} // namespace statefiles
} // namespace qor
