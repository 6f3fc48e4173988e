/*
 * Checks the report and resource paths of a DataConversionInfo, and its copying of images, on real
 * directories. SetUp makes a scratch directory for the test, info() puts the path settings into
 * the publish object and builds the info, and the test then asks for paths or copies. Test files
 * are written and read back through the FileSystem singleton, which installFaults replaces with
 * one that fails a chosen call or counts calls. TearDown drops the singletons before it removes
 * the directory, so neither faults nor preferences reach the next test.
 */
#include "ReportSupport.h"

#include "QORVDNCore/DataConversionInfo.h"

#include "QORApplicationSupport/Preferences.h"
#include "QORException/Errors.h"
#include "QORSystem/FaultInjectingFileSystem.h"
#include "QORSystem/FileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace qor
{
namespace test
{
namespace
{

using Info = DataConversionInfo;
using sys::FaultInjectingFileSystem;
using sys::FileSystem;
using Call = FaultInjectingFileSystem::Call;
namespace fs = std::filesystem;

class ReportFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_cwd = fs::current_path();
        // The process id and the test name keep parallel runs apart. Links in the temporary path
        // are resolved here because the expected strings are compared as text with cleaned paths.
        // The weak form is needed since the directory does not exist yet.
        m_dir =
            fs::weakly_canonical(fs::temp_directory_path() /
                                 ("qor_report_" + std::to_string(::getpid()) + "_" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                .string();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        Preferences::destroyInstance();
    }
    void TearDown() override
    {
        FileSystem::destroyInstance();
        Preferences::destroyInstance();
        // Some tests move into m_dir. Removing it while it is still the working directory would
        // make current_path() throw in the next SetUp.
        fs::current_path(m_cwd);
        fs::remove_all(m_dir);
    }

    std::string path(const std::string& p_name) const { return m_dir + "/" + p_name; }
    static void write(const std::string& p_path, const std::string& p_text)
    {
        FileSystem::instance().writeFile(p_path, p_text);
    }
    static std::string read(const std::string& p_path)
    {
        return FileSystem::instance().readFile(p_path);
    }
    // The info gets plain pointers to the objects in m_objects, so it must not outlive the
    // fixture. p_reportPath is stored as given and may be relative.
    Info info(const std::string& p_reportPath, bool p_separateFolder)
    {
        ReportObjects::set(*m_objects.publish, "Report Path", p_reportPath);
        ReportObjects::set(*m_objects.publish, "Save Images In Separate Folder",
                           p_separateFolder ? "true" : "false");
        return m_objects.info(Info::FORMAT_HTML);
    }
    FaultInjectingFileSystem& installFaults()
    {
        // The reference is taken before the move empties the pointer. From then on FileSystem owns
        // the object, and the caller uses the reference to arm faults and read counts.
        auto faults = std::make_unique<FaultInjectingFileSystem>();
        FaultInjectingFileSystem& installed = *faults;
        FileSystem::install(std::move(faults));
        return installed;
    }

    // Runs p_body and expects a file::error with exactly this method and text. An exception of
    // another type is not caught here and fails the test by itself.
    template <class Body>
    static void expectFileError(Body p_body, const char* p_method, const std::string& p_message)
    {
        try {
            p_body();
            ADD_FAILURE() << "no error: " << p_message;
        } catch (const file::error& error) {
            EXPECT_EQ(error.className(), "DataConversionInfo");
            EXPECT_EQ(error.methodName(), p_method);
            EXPECT_EQ(error.getMessage(), p_message);
            EXPECT_EQ(error.getErrorType(), 4);
        }
    }

    fs::path m_cwd;
    std::string m_dir;
    ReportObjects m_objects;
};

TEST_F(ReportFiles, ARelativeReportPathIsReadFromTheWorkingDirectoryAndCleaned)
{
    fs::current_path(m_dir);
    // "out" is never created, yet the path resolves: "./" goes, "out/.." cancels out and the
    // double slash becomes one, which leaves report.html in m_dir.
    Info report = info("./out/..//report.html", false);
    EXPECT_EQ(report.reportPath(), path("report.html"));
    EXPECT_EQ(report.reportDirectory(), m_dir);
    EXPECT_EQ(report.fullResourcePath(), m_dir);
    EXPECT_EQ(report.relativeResourcePath(), ".");
}

// The failed directory is cached before it is tested: the second call answers with it.
TEST_F(ReportFiles, AMissingReportDirectoryFailsOnceAndStaysCached)
{
    Info report = info(path("missing/report.html"), false);
    expectFileError([&] { report.reportDirectory(); }, "reportDirectory",
                    "Specified 'Report' directory does not exist: " + path("missing"));
    EXPECT_EQ(report.reportDirectory(), path("missing"));
    // The resource path is cached separately. It still fails once with its own message, although
    // reportDirectory() has already stopped throwing.
    expectFileError([&] { report.fullResourcePath(); }, "fullResourcePath",
                    "Specified 'Report Resources' directory does not exist!");
    EXPECT_EQ(report.fullResourcePath(), path("missing"));
}

TEST_F(ReportFiles, ASeparateFolderIsCreatedBesideTheReport)
{
    Info report = info(path("weekly.html"), true);
    // The folder takes the report's file name without its extension, so weekly.html gives
    // "weekly". Asking for the path is what creates it, hence the disk is checked afterwards.
    EXPECT_EQ(report.fullResourcePath(), path("weekly"));
    EXPECT_TRUE(fs::is_directory(path("weekly")));
    EXPECT_EQ(report.relativeResourcePath(), "weekly");
}

TEST_F(ReportFiles, ASeparateFolderThatCannotBeCreatedFailsOnceAndStaysCached)
{
    installFaults().failNth(Call::createDirectories, 1, EACCES);
    Info report = info(path("weekly.html"), true);
    expectFileError([&] { report.fullResourcePath(); }, "fullResourcePath",
                    "'Report Resources' directory does not exist and cannot be created!");
    // The second call returns the cached path without an error even though the folder was never
    // made.
    EXPECT_EQ(report.fullResourcePath(), path("weekly"));
    EXPECT_FALSE(fs::exists(path("weekly")));
}

// Format 1 works in the temporary directory and needs no publish object.
TEST_F(ReportFiles, TemporaryOutputUsesTheTemporaryDirectory)
{
    Preferences::instance()->setPrefValue("Temporary Directory", m_dir);
    Info temporary(Info::FORMAT_TEMPORARY, false);
    EXPECT_EQ(temporary.reportDirectory(), m_dir);
    EXPECT_EQ(temporary.fullResourcePath(), m_dir);
    write(path("src.png"), "PNG");
    fs::create_directories(path("in"));
    // The source has to leave m_dir, which is also the target directory here; otherwise source and
    // target would be one file. After the move, src.png can exist in m_dir again only through the
    // copy.
    fs::rename(path("src.png"), path("in/src.png"));
    EXPECT_EQ(temporary.copyToResources(path("in/src.png")), "src.png");
    EXPECT_EQ(read(path("src.png")), "PNG");
}

TEST_F(ReportFiles, TemporaryOutputWithoutATemporaryDirectoryCopiesNothing)
{
    write(path("src.png"), "PNG");
    Info temporary(Info::FORMAT_TEMPORARY, false);
    // Installed after the source is written, so that the test's own write is not counted.
    FaultInjectingFileSystem& files = installFaults();
    files.failNth(Call::openWrite, 1000, EIO); // counts the opens
    expectFileError([&] { temporary.copyToResources(path("src.png")); }, "copyToResources",
                    "Specified 'Report Resources' directory does not exist!");
    EXPECT_EQ(files.calls(Call::openWrite), 0u);
}

TEST_F(ReportFiles, CopiesIntoANewResourceDirectoryAndReplacesAnOldCopy)
{
    fs::create_directories(path("images"));
    write(path("images/pic.png"), "NEW DATA");
    Info report = info(path("weekly.html"), true);
    EXPECT_EQ(report.copyToResources(path("images/./pic.png")), "pic.png");
    EXPECT_EQ(read(path("weekly/pic.png")), "NEW DATA");

    // The second text is shorter on purpose: written over "NEW DATA" without truncation, "NEWER"
    // would leave "NEWERATA".
    write(path("images/pic.png"), "NEWER");
    EXPECT_EQ(report.copyToResources(path("images/pic.png")), "pic.png");
    EXPECT_EQ(read(path("weekly/pic.png")), "NEWER");
    // A single entry shows that replacing the copy left no helper file beside it.
    EXPECT_EQ(FileSystem::instance().listDirectory(path("weekly")),
              (std::vector<std::string>{"pic.png"}));
}

// The same file spelled another way (relative, through "..", through a linked folder) is not
// written at all: opened for writing over itself it would be lost.
TEST_F(ReportFiles, TheSameFileSpelledTwoWaysIsLeftAlone)
{
    write(path("pic.png"), "ORIGINAL");
    fs::create_directories(path("sub"));
    // The link points back to m_dir, so alias/pic.png is the same file under a different absolute
    // path, which cleaning the text of the path cannot reveal.
    fs::create_directory_symlink(m_dir, path("alias"));
    fs::current_path(m_dir);
    FaultInjectingFileSystem& files = installFaults();
    files.failNth(Call::openWrite, 1000, EIO); // counts the opens
    Info report = info(path("report.html"), false);
    for (const std::string& spelling : {std::string("pic.png"), std::string("./pic.png"),
                                        std::string("sub/../pic.png"), path("alias/pic.png")}) {
        EXPECT_EQ(report.copyToResources(spelling), "pic.png") << spelling;
        EXPECT_EQ(read(path("pic.png")), "ORIGINAL") << spelling;
    }
    // The content alone would prove little, since a copy through a second file would also end as
    // "ORIGINAL". The count shows that no write was started.
    EXPECT_EQ(files.calls(Call::openWrite), 0u);
}

TEST_F(ReportFiles, AnUnreadableSourceLeavesTheTargetAlone)
{
    write(path("pic.png"), "OLD COPY");
    fs::create_directories(path("images"));
    write(path("images/pic.png"), "SOURCE");
    Info report = info(path("report.html"), false);

    // A missing source is not an error: the file name still comes back, and no empty target
    // appears.
    EXPECT_EQ(report.copyToResources(path("images/missing.png")), "missing.png");
    EXPECT_FALSE(fs::exists(path("missing.png")));

    // The fault hits the first open for reading, which is that of the source. The later read()
    // uses the same file system and succeeds because it is no longer the first.
    installFaults().failNth(Call::openRead, 1, EACCES);
    EXPECT_EQ(report.copyToResources(path("images/pic.png")), "pic.png");
    EXPECT_EQ(read(path("pic.png")), "OLD COPY");
    EXPECT_EQ(FileSystem::instance().listDirectory(m_dir),
              (std::vector<std::string>{"images", "pic.png"}));
}

TEST_F(ReportFiles, AFailedWriteKeepsTheOldTargetAndLeavesNoTemporaryFile)
{
    write(path("pic.png"), "OLD COPY");
    fs::create_directories(path("images"));
    write(path("images/pic.png"), "SOURCE");
    Info report = info(path("report.html"), false);
    // The three steps at which a replacement can break off. In each case pic.png must still hold
    // its old text, so new data may reach that name only through a completed rename.
    for (Call call : {Call::write, Call::sync, Call::rename}) {
        // A new file system in each round starts the call counts again and drops the fault of the
        // round before.
        installFaults().failNth(call, 1, ENOSPC, true);
        EXPECT_THROW(report.copyToResources(path("images/pic.png")), file::error);
        EXPECT_EQ(read(path("pic.png")), "OLD COPY");
        EXPECT_EQ(FileSystem::instance().listDirectory(m_dir),
                  (std::vector<std::string>{"images", "pic.png"}));
    }
}

} // namespace
} // namespace test
} // namespace qor
