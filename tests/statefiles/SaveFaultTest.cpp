// A save that fails at any call of the file system leaves the previous file byte for byte (or,
// once the rename is done, the complete new file), no temporary file, an error that fails the
// command text and rolls it back, no registered file change and the dirty flag as it was.

#include "StateFileHost.h"

#include "QORSystem/AtomicFileWriter.h"
#include "QORSystem/FaultInjectingFileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace qor
{
namespace statefiles
{
namespace
{

using Call = sys::FaultInjectingFileSystem::Call;

struct FaultCase
{
    const char* name;
    Call call;
    std::size_t nth;
    int error;
    bool shortWrite;
    bool newFileInPlace; // the fault comes after the rename
};

std::vector<FaultCase> faultCases()
{
    return {
        {"OpenRefused", Call::openWrite, 1, EACCES, false, false},
        {"ShortWrite", Call::write, 1, ENOSPC, true, false},
        {"NoSpaceAtFlush", Call::flush, 1, ENOSPC, false, false},
        {"IOErrorAtSync", Call::sync, 1, EIO, false, false},
        {"IOErrorAtClose", Call::close, 1, EIO, false, false},
        {"DirectorySyncRefused", Call::syncDirectory, 1, EIO, false, false},
        {"RenameRefused", Call::rename, 1, EXDEV, false, false},
        {"DirectorySyncRefusedAfterRename", Call::syncDirectory, 2, EIO, false, true},
    };
}

class SaveFaultTest : public ::testing::TestWithParam<FaultCase>
{
protected:
    void TearDown() override { sys::FileSystem::destroyInstance(); }

    sys::FaultInjectingFileSystem& injectFault()
    {
        const FaultCase& row = GetParam();
        auto faults = std::make_unique<sys::FaultInjectingFileSystem>();
        faults->failNth(row.call, row.nth, row.error, row.shortWrite);
        sys::FaultInjectingFileSystem& installed = *faults;
        sys::FileSystem::install(std::move(faults));
        return installed;
    }

    void expectFailedSave(sys::FaultInjectingFileSystem& p_faults, const std::string& p_previous)
    {
        const FaultCase& row = GetParam();
        EXPECT_TRUE(p_faults.fired(row.call));
        const std::string now = readText(m_file);
        if (row.newFileInPlace)
            EXPECT_NE(now.find("VIEW:v\n"), std::string::npos) << now;
        else
            EXPECT_EQ(now, p_previous);
        EXPECT_EQ(m_dir.names(), std::vector<std::string>{"s.kst"}) << "a temporary file was left";
        ASSERT_EQ(StateFileHost::reports().size(), 1u);
        const ErrorMsg report = StateFileHost::reports().front();
        EXPECT_EQ(report.kind(), "file::error");
        EXPECT_EQ(report.className(), "WriteStateExecutor");
        EXPECT_EQ(report.errorType(), 4);
        EXPECT_EQ(report.message().rfind("The state file " + m_file + " was not saved: ", 0), 0u)
            << report.message();
        EXPECT_TRUE(m_host.fileChanges->changes().empty());
        EXPECT_TRUE(m_host.stateObserver.isDBStateDirty());
    }

    ScratchDirectory m_dir;
    StateFileHost m_host;
    const std::string m_file = m_dir.file("s.kst");
};

TEST_P(SaveFaultTest, LeavesThePreviousFileAndRollsTheTextBack)
{
    const std::string previous = "# an earlier state\nVIEW: v\n  Title = old\nEND\n";
    writeText(m_file, previous);
    StateFileHost::run("VIEW: v\n  Title = V\nEND\n");
    const std::string save = "> savestate filename=" + m_file + ", object=v";

    // A save alone: the dirty flag stays set.
    m_host.stateObserver.setDBStateDirty(true);
    StateFileHost::clearReports();
    sys::FaultInjectingFileSystem& aloneFaults = injectFault();
    StateFileHost::run(save);
    expectFailedSave(aloneFaults, previous);

    // A change and a save in one text: the change is rolled back with the failed save.
    writeText(m_file, previous);
    StateFileHost::clearReports();
    sys::FaultInjectingFileSystem& faults = injectFault();
    StateFileHost::run("VIEW: v\n  Title = changed\nEND\n" + save);
    expectFailedSave(faults, previous);
    EXPECT_EQ(StateFileHost::object("/VIEW:v")->getValue("Title"), "V");

    // The failed save left nothing open: the next one succeeds.
    sys::FileSystem::destroyInstance();
    StateFileHost::clearReports();
    StateFileHost::run(save);
    EXPECT_EQ(StateFileHost::reportTexts(), std::vector<std::string>());
    EXPECT_NE(readText(m_file).find("  Title = V\n"), std::string::npos);
    EXPECT_FALSE(m_host.stateObserver.isDBStateDirty());
    EXPECT_EQ(m_dir.names(), std::vector<std::string>{"s.kst"});
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFaultTest, ::testing::ValuesIn(faultCases()),
                         [](const auto& p_info) { return std::string(p_info.param.name); });

// A temporary file left by a save that was killed is removed by the next save of that file.
TEST(AtomicFileWriterTest, TheNextSaveRemovesATemporaryFileLeftBehind)
{
    ScratchDirectory dir;
    const std::string target = dir.file("t.txt");
    writeText(sys::AtomicFileWriter::temporaryPathFor(target), "half a save");
    {
        sys::AtomicFileWriter writer(target, sys::AtomicFileWriter::Mode::replace);
        writer.write("complete\n");
        writer.commit();
    }
    EXPECT_EQ(readText(target), "complete\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"t.txt"});

    // Appending keeps what was there; an abandoned writer changes nothing.
    {
        sys::AtomicFileWriter writer(target, sys::AtomicFileWriter::Mode::append);
        writer.write("more\n");
        writer.commit();
    }
    {
        sys::AtomicFileWriter writer(target, sys::AtomicFileWriter::Mode::append);
        writer.write("never\n");
    }
    EXPECT_EQ(readText(target), "complete\nmore\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"t.txt"});
}

} // namespace
} // namespace statefiles
} // namespace qor
