// The file layer the commands use: stream modes, reading lines written on any platform, what a
// failed write leaves, and path texts from other platforms.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "QORException/Errors.h"
#include "QORSystem/Directory.h"
#include "QORSystem/DirectoryUtils.h"
#include "QORSystem/FaultInjectingFileSystem.h"
#include "QORSystem/FileSystem.h"
#include "QORSystem/QORFile.h"
#include "QORSystem/QORStream.h"

#include "PlatformTestSupport.h"

namespace
{

using qor::sys::Directory;
using qor::sys::DirectoryUtils;
using qor::sys::FaultInjectingFileSystem;
using qor::sys::FileSystem;
using qor::sys::QORFile;
using qor::sys::QORStream;
using Call = FaultInjectingFileSystem::Call;

using FileStreamTest = qor::test::ScratchFolderTest;

TEST(QORStreamModes, StreamBitsMapToTheLibraryModesByName)
{
    // The bits add up: 0x12 is 0x2 for output with 0x10 for truncation, and 0xa is 0x2 with 0x8
    // for appending.
    EXPECT_EQ(QORStream::openModeOf(0x1), std::ios_base::in);
    EXPECT_EQ(QORStream::openModeOf(0x2), std::ios_base::out);
    EXPECT_EQ(QORStream::openModeOf(0x12), std::ios_base::out | std::ios_base::trunc);
    EXPECT_EQ(QORStream::openModeOf(0xa), std::ios_base::out | std::ios_base::app);
    // Each value is refused for its own reason: 0 has no direction, 0x3 asks for input and output
    // at once, 0x1a for appending and truncation at once, and 0x40 is none of the bits used above.
    for (const int nonsense : {0, 0x3, 0x1a, 0x40})
        EXPECT_THROW(QORStream::openModeOf(nonsense), qor::internal::badParam) << nonsense;
}

TEST_F(FileStreamTest, WriteCreatesTruncateEmptiesAppendAdds)
{
    // The last argument decides what a failed open does: true throws, false leaves a closed stream
    // behind. Each stream here is closed before the file is opened or read again, so its text is
    // already written out.
    QORStream created(path("s.vdn"), QORStream::writeMode, true);
    created << "one\n";
    created.close();
    // Plain write never overwrites: the caller checked that no file was there.
    EXPECT_THROW(QORStream(path("s.vdn"), QORStream::writeMode, true), qor::file::error);
    QORStream appended(path("s.vdn"), QORStream::appendMode, true);
    appended << "two\n";
    appended.close();
    EXPECT_EQ(FileSystem::instance().readFile(path("s.vdn")), "one\ntwo\n");
    QORStream truncated(path("s.vdn"), QORStream::writeTruncateMode, true);
    truncated << "three\n";
    truncated.close();
    EXPECT_EQ(FileSystem::instance().readFile(path("s.vdn")), "three\n");
}

TEST_F(FileStreamTest, AFailedOpenThrowsOrLeavesTheStreamClosedWithTheReason)
{
    EXPECT_THROW(QORStream(path("missing/s.vdn"), QORStream::readMode, true), qor::file::error);
    // With false the constructor must return normally, and the caller has to ask isOpen() and
    // failure(). Writing to such a stream throws, so an ignored failure cannot silently lose text.
    QORStream quiet(path("missing/s.vdn"), QORStream::writeMode, false);
    EXPECT_FALSE(quiet.isOpen());
    EXPECT_NE(quiet.failure().find("No such file or directory"), std::string::npos)
        << quiet.failure();
    EXPECT_THROW(quiet << "text", qor::file::error);
}

TEST_F(FileStreamTest, LinesReadTheSameWhateverTheLineEnds)
{
    // The text mixes "\r\n" ends, a blank line and a last line with no end. The carriage returns
    // go, the blank line stays as an empty entry, the backslash is kept without joining lines, and
    // "last" still counts.
    FileSystem::instance().writeFile(path("crlf.vdn"), "a\r\nb \\\r\n\r\nlast");
    QORStream stream(path("crlf.vdn"), QORStream::readMode, true);
    EXPECT_EQ(stream.getFileAsVector(), (std::vector<std::string>{"a", "b \\", "", "last"}));
    // An empty file gives no lines at all, not one empty line.
    FileSystem::instance().writeFile(path("empty.vdn"), "");
    EXPECT_TRUE(QORStream(path("empty.vdn"), QORStream::readMode, true).getFileAsVector().empty());
}

// A flush that fails (the disk full) closes the stream: what was flushed before stays whole and
// nothing further can be appended behind the failed text.
TEST_F(FileStreamTest, AFailedFlushKeepsEarlierTextsAndClosesTheStream)
{
    // The first round fails the flush itself, the second a write that stops partway. Both must
    // leave the stream in the same closed state.
    for (const bool shortWrite : {false, true}) {
        auto faults = std::make_unique<FaultInjectingFileSystem>();
        // install takes the ownership, so this plain pointer is kept to arm the fault later. It is
        // valid until destroyInstance at the end of the round.
        FaultInjectingFileSystem* injected = faults.get();
        FileSystem::install(std::move(faults));
        // Opened after the install so that its calls go through the injected file system. Truncate
        // mode empties what the previous round left in the same file.
        QORStream stream(path("s.vdn"), QORStream::writeTruncateMode, true);
        stream << "first\n";
        // The first text is flushed before a fault is armed, so the fault hits the second text and
        // not this one.
        stream.flush();
        if (shortWrite)
            injected->failNth(Call::write, 1, ENOSPC, true);
        else
            injected->failNth(Call::flush, 1, ENOSPC);
        // The insertion itself must not throw; the error comes out at the flush.
        stream << "second\n";
        EXPECT_THROW(stream.flush(), qor::file::error);
        EXPECT_FALSE(stream.isOpen());
        EXPECT_THROW(stream << "third\n", qor::file::error);
        const std::string content = FileSystem::instance().readFile(path("s.vdn"));
        // Only the first six characters are compared, because part of "second\n" may have reached
        // the file before the failure.
        EXPECT_EQ(content.substr(0, 6), "first\n") << shortWrite;
        EXPECT_EQ(content.find("third"), std::string::npos);
        // Removes the faulty file system, so the next round and later tests start without it.
        FileSystem::destroyInstance();
    }
}

TEST(QORFileParts, RecordedPathsSplitAtEitherSeparator)
{
    struct Row
    {
        const char* path;
        const char* directory;
        const char* name;
        const char* base;
    };
    // The name starts after the last separator of either kind, and the folder keeps its separators
    // as written. The base ends at the last dot, so "s.v1.vdn" gives "s.v1", but a leading dot
    // does not count, as ".hidden" shows. With no separator the folder is ".", and for a file in
    // the root it is "/".
    const Row rows[] = {
        {"session.vdn", ".", "session.vdn", "session"},
        {"/session.vdn", "/", "session.vdn", "session"},
        {"a/b/s.v1.vdn", "a/b", "s.v1.vdn", "s.v1"},
        {"C:\\work\\runs\\s.vdn", "C:\\work\\runs", "s.vdn", "s"},
        {"C:\\work/mixed\\s", "C:\\work/mixed", "s", "s"},
        {"dir/.hidden", "dir", ".hidden", ".hidden"},
        {"d\xc3\xa9j\xc3\xa0/\xe6\x97\xa5.vdn", "d\xc3\xa9j\xc3\xa0", "\xe6\x97\xa5.vdn",
         "\xe6\x97\xa5"},
    };
    for (const Row& row : rows) {
        const QORFile file(row.path);
        EXPECT_EQ(file.getPath(), row.directory) << row.path;
        EXPECT_EQ(file.getFilename(), row.name) << row.path;
        EXPECT_EQ(file.getBasename(), row.base) << row.path;
    }
}

TEST_F(FileStreamTest, FilesAreTheSameByIdentityNotBySpelling)
{
    FileSystem::instance().writeFile(path("a.vdn"), "x");
    // Given the same content as a.vdn, so a comparison by content would wrongly call the two the
    // same.
    FileSystem::instance().writeFile(path("b.vdn"), "x");
    EXPECT_TRUE(QORFile::sameFile(path("a.vdn"), (m_dir / "." / "a.vdn").string()));
    EXPECT_FALSE(QORFile::sameFile(path("a.vdn"), path("b.vdn")));
    EXPECT_FALSE(QORFile::sameFile(path("a.vdn"), path("gone.vdn")));
    // Neither path exists here, and the equal spelling is enough. With just one file missing, as
    // in the check before, the answer is false.
    EXPECT_TRUE(QORFile::sameFile(path("gone.vdn"), path("gone.vdn")));
    EXPECT_EQ(QORFile::statusError(path("a.vdn")), 0);
    EXPECT_EQ(QORFile::statusError(path("gone.vdn")), ENOENT);
    // a.vdn is a plain file, so using it as a folder gives ENOTDIR and not ENOENT. The function
    // returns the error number, with 0 for a path that can be reached.
    EXPECT_EQ(QORFile::statusError(path("a.vdn") + "/x"), ENOTDIR);
}

// A non-Latin-1 file name is opened as written, not as "?" characters.
TEST_F(FileStreamTest, FileNamesAreOpenedAsWritten)
{
    const std::string name = path("\xe6\x97\xa5\xe6\x9c\xac.vdn");
    QORStream stream(name, QORStream::writeMode, true);
    stream << "x\n";
    stream.close();
    // The standard library looks the name up on its own, so a conversion error shared by the
    // stream and QORFile would not go unnoticed. The next check looks for the name with each of
    // its two characters replaced by "?".
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(name)));
    EXPECT_FALSE(QORFile::exists(path("??.vdn")));
}

TEST_F(FileStreamTest, DirectoriesAreCreatedListedAndFound)
{
    // The parent x does not exist yet and must be created along the way. The listing then gives
    // bare names, not full paths.
    Directory::create(path("x/y"));
    EXPECT_TRUE(Directory::exists(path("x/y")));
    EXPECT_FALSE(Directory::exists(path("x/z")));
    EXPECT_EQ(Directory::list(path("x")), (std::vector<std::string>{"y"}));
}

TEST(DirectoryUtilsTexts, CleanRelativeAndRelation)
{
    struct Clean
    {
        const char* path;
        const char* clean;
    };
    // A ".." removes the part before it. Above the root it is dropped, so "/a/../../b" becomes
    // "/b"; at the start of a relative path it stays, so "../a/../../b" becomes "../../b". When
    // nothing is left the result is ".", and backslashes come out as slashes.
    for (const Clean& row :
         {Clean{"", "."}, Clean{".", "."}, Clean{"a//b/./c/", "a/b/c"}, Clean{"/a/../../b", "/b"},
          Clean{"../a/../../b", "../../b"}, Clean{"C:\\x\\..\\y", "C:/y"}, Clean{"a/..", "."}})
        EXPECT_EQ(DirectoryUtils::cleanDirPath(row.path), row.clean) << row.path;

    EXPECT_TRUE(DirectoryUtils::isRelativePath("a/b"));
    // A drive letter without a separator after it names a place relative to that drive's current
    // folder, so it counts as relative.
    EXPECT_TRUE(DirectoryUtils::isRelativePath("C:x"));
    EXPECT_FALSE(DirectoryUtils::isRelativePath("/a"));
    EXPECT_FALSE(DirectoryUtils::isRelativePath("C:\\a"));

    struct Relation
    {
        const char* target;
        const char* base;
        const char* relative;
    };
    // From "/r/a/c" to "/r/b" the shared part is "/r": two steps up leave c and a, then b follows,
    // giving "../../b". A slash at the end of the base changes nothing, and a target that is
    // already relative is returned as it is.
    for (const Relation& row :
         {Relation{"/r/a/img", "/r/a", "img"}, Relation{"/r/b", "/r/a/c", "../../b"},
          Relation{"/r/a", "/r/a/", "."}, Relation{"rel/x", "/abs", "rel/x"}})
        EXPECT_EQ(DirectoryUtils::determineRelativePath(row.target, row.base), row.relative)
            << row.target << " from " << row.base;

    char buffer[4096];
    // getcwd returns null when the path does not fit, and the buffer must not be compared then.
    ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
    EXPECT_EQ(DirectoryUtils::getCurrentWorkingDirectory(), buffer);
}

} // namespace
