/*
 * Checks the file system layer on real files in a scratch folder: the plain operations, the
 * content of its errors, and the injection of faults. All access goes through the global
 * FileSystem::instance(). The last test first replaces that instance with a
 * FaultInjectingFileSystem, then arms one failure at a time and checks what the failed call leaves
 * behind.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "QORException/Errors.h"
#include "QORSystem/FaultInjectingFileSystem.h"
#include "QORSystem/FileSystem.h"

#include "PlatformTestSupport.h"

namespace
{

using qor::sys::FaultInjectingFileSystem;
using qor::sys::FileSystem;
using qor::sys::WriteMode;
using Call = FaultInjectingFileSystem::Call;

using FileSystemTest = qor::test::ScratchFolderTest;

TEST_F(FileSystemTest, WritesReadsAppendsRenamesAndLists)
{
    FileSystem& fs = FileSystem::instance();
    fs.writeFile(path("a.txt"), "first\n");
    {
        // The block ends the life of the file object before the content is read back.
        auto file = fs.openWrite(path("a.txt"), WriteMode::append);
        file->write("second\n");
        file->sync();
        file->close();
    }
    EXPECT_EQ(fs.readFile(path("a.txt")), "first\nsecond\n");
    // Create mode refuses a file that already exists, while append and truncate accept it.
    EXPECT_THROW(fs.openWrite(path("a.txt"), WriteMode::create), qor::file::error);
    fs.rename(path("a.txt"), path("b.txt"));
    // Has no visible effect to check, so the test only needs it not to throw after the rename.
    fs.syncDirectory(m_dir.string());
    EXPECT_FALSE(fs.exists(path("a.txt")));
    fs.createDirectories(path("x/y"));
    EXPECT_TRUE(fs.isDirectory(path("x/y")));
    // A directory scan has no fixed order, so this exact comparison needs listDirectory to sort
    // its names.
    EXPECT_EQ(fs.listDirectory(m_dir.string()), (std::vector<std::string>{"b.txt", "x"}));
    fs.remove(path("b.txt"));
    EXPECT_FALSE(fs.exists(path("b.txt")));
}

TEST_F(FileSystemTest, ErrorsNameTheFileAndTheReason)
{
    try {
        FileSystem::instance().readFile(path("missing"));
        FAIL() << "no error";
    } catch (const qor::file::error& e) {
        EXPECT_EQ(e.className(), "FileSystem");
        // The error names the step that failed: readFile was called, but the opening inside it is
        // what reports.
        EXPECT_EQ(e.methodName(), "openRead");
        EXPECT_EQ(e.getErrorType(), qor::errtype::error);
        EXPECT_NE(e.getMessage().find(path("missing")), std::string::npos);
        EXPECT_NE(e.getMessage().find("No such file"), std::string::npos);
    }
    // A folder exists but cannot be read as a file, and this must end in the same error type.
    EXPECT_THROW(FileSystem::instance().readFile(m_dir.string()), qor::file::error);
}

TEST_F(FileSystemTest, InjectedFaultsFailOnlyTheChosenCall)
{
    auto owned = std::make_unique<FaultInjectingFileSystem>();
    // Taken before the move. Moving the pointer does not move the object, so the reference stays
    // valid as long as the instance is installed.
    FaultInjectingFileSystem& faulty = *owned;
    FileSystem::install(std::move(owned));
    FileSystem& fs = FileSystem::instance();

    // "abcd" is written whole. The second write then stops halfway and leaves "ef" of "efgh", and
    // the third adds "ijkl", which gives "abcdefijkl". The failure is used up once it has fired,
    // and the file stays open for further writes.
    faulty.failNth(Call::write, 2, ENOSPC, true);
    auto file = fs.openWrite(path("w.txt"), WriteMode::truncate);
    file->write("abcd");
    EXPECT_THROW(file->write("efgh"), qor::file::error);
    EXPECT_TRUE(faulty.fired(Call::write));
    file->write("ijkl");
    file->close();
    EXPECT_EQ(fs.readFile(path("w.txt")), "abcdefijkl");

    // Counting starts when the fault is armed: the file was already read above, yet 1 means the
    // next read. The repeated readFile then succeeds.
    faulty.failNth(Call::read, 1, EIO);
    EXPECT_THROW(fs.readFile(path("w.txt")), qor::file::error);
    EXPECT_EQ(fs.readFile(path("w.txt")), "abcdefijkl");

    faulty.failNth(Call::rename, 1, EACCES);
    EXPECT_THROW(fs.rename(path("w.txt"), path("v.txt")), qor::file::error);
    EXPECT_TRUE(fs.exists(path("w.txt")));
    // A call that fails by injection is counted as well.
    EXPECT_EQ(faulty.calls(Call::rename), 1u);
}

} // namespace
