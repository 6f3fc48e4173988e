// The file reading base: the fixed reading sequence, "/FILE PROCESSING" while a file is read,
// the local-file search, and files that would read themselves.

#include "FileTestHost.h"

#include "QORVDNCore/QORMPStream.h"
#include "QORVDNCore/SchedulerObject.h"
#include "QORVDNCore/VDNFileReadExecutor.h"

#include "QORException/Errors.h"

#include <functional>

namespace qor
{
namespace test
{
namespace
{

// What a reader saw while it processed a file.
struct Seen
{
    std::string mode;
    // Directories joined by ", ", with the innermost file's directory first and "." last.
    std::string stack;
    std::string fileName;
    std::vector<std::string> lines;
    bool catching = false;
};

// "testread FILE": processes the file's text as a nested command text, noting what it saw.
class TestReader : public VDNFileReadExecutor
{
public:
    // The vector is not owned and must outlive any read made through this reader. The flag goes to
    // the base class: true leaves the catch mode as it is, false has it switched on during the
    // read.
    TestReader(std::vector<Seen>* p_seen, bool p_keepCatchMode,
               std::string p_actionWord = "testread")
        : VDNFileReadExecutor("State", p_keepCatchMode), m_seen(p_seen),
          m_actionWord(std::move(p_actionWord))
    {
    }

    // Called after the read has been noted and before its text is processed. A test can throw from
    // here to make a chosen file fail halfway.
    std::function<void()> duringContents;

protected:
    // The word checked must be the one the reader is registered under, which is why the
    // constructor takes it as a parameter.
    void validateAction(const std::vector<std::string>& p_words) override
    {
        checkActionWords(p_words, "TestReader", {m_actionWord});
    }
    // Without a file name this returns an empty string and leaves the complaint to the base class,
    // whose error the tests expect.
    std::string processParams(const std::vector<std::string>& p_words) override
    {
        return p_words.size() > 1 ? p_words[1] : std::string();
    }
    void processContents(std::vector<std::string>& p_lines,
                         const std::vector<std::string>&) override
    {
        // Read before the text is processed, since a nested read changes the stack. The pointer is
        // used unchecked: the base class must have created the object by now.
        const VDNObject* settings = ObjectDB::instance()->getObjectByPath("/FILE PROCESSING");
        // The setter returns the previous value, so the mode is read by setting it and then
        // putting the old value back.
        const bool catching = SchedulerObject::setCatchExceptions(false);
        SchedulerObject::setCatchExceptions(catching);
        m_seen->push_back({settings->getValue("Processing Mode"), settings->getValue("Path Stack"),
                           getFileName(), p_lines, catching});
        if (duringContents)
            duringContents();
        std::string text;
        for (const std::string& line : p_lines)
            text += line + "\n";
        // Runs the file's lines as a nested text. A "> testread" line among them comes back into
        // this same reader, which is how the tests get reads within reads.
        VDNCoreAPI::instance()->processVDN(text, 1);
    }

private:
    std::vector<Seen>* m_seen;
    std::string m_actionWord;
};

class FileReadingBaseTest : public FileTestHost
{
protected:
    void SetUp() override
    {
        FileTestHost::SetUp();
        auto reader = std::make_unique<TestReader>(&m_seen, true);
        // Taken before the move, since the registry owns the reader afterwards. The pointer lets a
        // test set the callback on the registered object.
        m_reader = reader.get();
        m_registry->registerExecutor("testread", std::move(reader));
    }

    std::vector<Seen> m_seen;
    TestReader* m_reader = nullptr;
};

// The settings object must be absent at first, must show the file's mode and directory during the
// read and must be back to "None" and "." afterwards. Object creation and file contents together
// make one undo step.
TEST_F(FileReadingBaseTest, FileProcessingIsCreatedAndDescribesOnlyTheFileBeingRead)
{
    const std::string file = write("a/one.vdn", "T:t\n  p = 1\nEND\n");
    ASSERT_EQ(object("/FILE PROCESSING"), nullptr);
    send("> testread " + file);
    EXPECT_EQ(firstReport(), "");
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].mode, "State");
    EXPECT_EQ(m_seen[0].stack, path("a") + ", .");
    EXPECT_EQ(m_seen[0].fileName, file);
    EXPECT_EQ(value("/FILE PROCESSING", "Processing Mode"), "None");
    EXPECT_EQ(value("/FILE PROCESSING", "Path Stack"), ".");
    EXPECT_EQ(value("/T:t", "p"), "1");
    EXPECT_EQ(undoSteps(), 1u);
}

// With a/outer.vdn reading b/inner.vdn, the stack seen by the inner read is b, a, "." and returns
// to "." at the end.
TEST_F(FileReadingBaseTest, NestedReadsStackTheirDirectoriesAndRestoreThemAlsoAfterAFailure)
{
    const std::string inner = write("b/inner.vdn", "T:i\n  p = 1\nEND\n");
    write("a/outer.vdn", "> testread " + inner + "\n");
    send("> testread " + path("a/outer.vdn"));
    ASSERT_EQ(m_seen.size(), 2u);
    EXPECT_EQ(m_seen[0].stack, path("a") + ", .");
    EXPECT_EQ(m_seen[1].stack, path("b") + ", " + path("a") + ", .");
    EXPECT_EQ(value("/FILE PROCESSING", "Path Stack"), ".");

    m_seen.clear();
    // The list was just cleared, and a read is noted before the callback runs, so a size of 2
    // means the inner file. The error thus has to unwind two open reads, and both must restore the
    // settings.
    m_reader->duringContents = [this] {
        if (m_seen.size() == 2)
            throw data::invalid("TestReader", "processContents", "deliberate failure", 4);
    };
    send("> testread " + path("a/outer.vdn"));
    EXPECT_EQ(firstReport(), "data::invalid: deliberate failure");
    EXPECT_EQ(value("/FILE PROCESSING", "Processing Mode"), "None");
    EXPECT_EQ(value("/FILE PROCESSING", "Path Stack"), ".");
}

// A file named by a path that does not exist is read from beside the file that names it.
TEST_F(FileReadingBaseTest, AFileNamedInsideAFileIsFoundBesideIt)
{
    write("a/inner.vdn", "T:i\n  p = 1\nEND\n");
    write("a/outer.vdn", "> testread " + path("moved/inner.vdn") + "\n");
    send("> testread " + path("a/outer.vdn"));
    ASSERT_EQ(m_seen.size(), 2u);
    EXPECT_EQ(m_seen[1].fileName, path("a") + "/inner.vdn");
    // The same reader object handled both files, so the outer name has to be put back once the
    // inner read ends.
    EXPECT_EQ(m_reader->getFileName(), path("a/outer.vdn"));
    EXPECT_EQ(value("/T:i", "p"), "1");
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].errorType(), 8);
}

// A bare file name lies in ".", not at the root of the file system.
TEST_F(FileReadingBaseTest, ABareFileNamesDirectoryIsTheWorkingDirectory)
{
    write("bare.vdn", "T:b\n  p = 1\nEND\n");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(m_dir);
    send("> testread bare.vdn");
    // The working directory belongs to the whole process. It is put back before the first ASSERT,
    // which would leave the function and skip any later line.
    std::filesystem::current_path(previous);
    ASSERT_EQ(m_seen.size(), 1u);
    // The first "." is the directory of the bare name, the second the fixed end of the stack.
    EXPECT_EQ(m_seen[0].stack, "., .");
}

TEST_F(FileReadingBaseTest, LinesArriveJoinedWithoutCommentsAndWithoutCarriageReturns)
{
    const std::string file = write("crlf.vdn", "T:t # a comment\r\n"
                                               "  p = \"quoted # kept\" # dropped\r\n"
                                               "  q = a\\#b and a long \\\r\n"
                                               "      continued value\r\n"
                                               "END\r\n");
    send("> testread " + file);
    ASSERT_EQ(m_seen.size(), 1u);
    // The blank before a removed comment stays, a # inside quotes does not start a comment, and a
    // continued line loses its backslash and the next line's indentation. The escaped \# is still
    // escaped here and becomes a plain # only when the text is processed, as the value of q shows.
    EXPECT_EQ(m_seen[0].lines,
              (std::vector<std::string>{"T:t ", "  p = \"quoted # kept\" ",
                                        "  q = a\\#b and a long continued value", "END"}));
    EXPECT_EQ(value("/T:t", "p"), "\"quoted # kept\"");
    EXPECT_EQ(value("/T:t", "q"), "a#b and a long continued value");
}

TEST_F(FileReadingBaseTest, AFileOfCommentsIsReportedAndNothingIsProcessed)
{
    send("> testread " + write("empty.vdn", "# only comments\n\n   \n  # and blanks\n"));
    EXPECT_TRUE(m_seen.empty());
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].className(), "VDNFileReadExecutor");
    EXPECT_EQ(reports()[0].message(), "State file contains no data.");
}

TEST_F(FileReadingBaseTest, MissingNamesAndFilesFailTheText)
{
    struct Row
    {
        std::string text;
        std::string report;
    };
    const std::vector<Row> rows = {
        {"> testread", "vdn::invalid: No file name to open provided."},
        {"> testread " + path("gone.vdn"), "file::error: Opening for reading '" + path("gone.vdn") +
                                               "' failed: No such file or directory"},
    };
    for (const Row& row : rows) {
        clearReports();
        // The object comes before the failing command in the same text, so its absence afterwards
        // shows that the whole text was rolled back.
        send("T:x\n  p = 1\nEND\n" + row.text);
        EXPECT_EQ(firstReport(), row.report) << row.text;
        EXPECT_EQ(object("/T:x"), nullptr) << row.text;
    }
}

// A file that reads itself, directly or around a chain, would recurse until the stack
// overflows; it is refused, the text is rolled back, and the next read works.
TEST_F(FileReadingBaseTest, AFileAlreadyOnTheReadChainIsRefused)
{
    write("self.vdn", "T:s\n  p = 1\nEND\n> testread " + path("self.vdn") + "\n");
    // Names itself with an extra "/./", so comparing the paths as plain text would miss the first
    // repeat. The report still uses the spelling from the file.
    write("spelt.vdn", "> testread " + m_dir + "/./spelt.vdn\n");
    write("a.vdn", "> testread " + path("b.vdn") + "\n");
    write("b.vdn", "T:b\n  p = 1\nEND\n> testread " + path("a.vdn") + "\n");
    // A good read first, so that the settings object and T:c exist and must survive each refused
    // read below.
    send("> testread " + write("c.vdn", "T:c\n  p = 1\nEND\n"));
    ASSERT_EQ(value("/T:c", "p"), "1");
    struct Row
    {
        const char* file;
        std::string refused;
    };
    const std::vector<Row> rows = {
        {"self.vdn", path("self.vdn")},
        {"spelt.vdn", m_dir + "/./spelt.vdn"},
        {"a.vdn", path("a.vdn")},
    };
    for (const Row& row : rows) {
        clearReports();
        send("> testread " + path(row.file));
        EXPECT_EQ(firstReport(), "file::error: File " + row.refused +
                                     " is already being read: a file cannot read itself, "
                                     "directly or through the files it reads.")
            << row.file;
        EXPECT_EQ(reports().front().className(), "VDNFileReadExecutor");
        EXPECT_EQ(ObjectDB::instance()->getAllObjects().size(), 2u) << row.file; // T:c, settings
        EXPECT_EQ(value("/FILE PROCESSING", "Path Stack"), ".");
    }
    m_seen.clear();
    send("> testread " + write("d.vdn", "T:d\n  p = 1\nEND\n"));
    EXPECT_EQ(value("/T:d", "p"), "1");
}

TEST_F(FileReadingBaseTest, TheCatchModeIsSwitchedOnWhileReadingOnlyWhenAsked)
{
    // Needs an action word of its own, because "testread" already belongs to the fixture's reader,
    // which keeps the catch mode.
    m_registry->registerExecutor("catchread",
                                 std::make_unique<TestReader>(&m_seen, false, "catchread"));
    const std::string file = write("one.vdn", "T:t\n  p = 1\nEND\n");
    for (const bool before : {false, true}) {
        m_seen.clear();
        SchedulerObject::setCatchExceptions(before);
        send("> catchread " + file);
        ASSERT_EQ(m_seen.size(), 1u);
        EXPECT_TRUE(m_seen[0].catching);
        // Reads the mode left by the command and sets it to false at the same time. The mode must
        // be the starting one again, whichever it was.
        EXPECT_EQ(SchedulerObject::setCatchExceptions(false), before);
    }
}

// The counterpart with the fixture's reader: the mode seen during the read is the one set before
// it, for both values.
TEST_F(FileReadingBaseTest, AKeptCatchModeIsLeftAlone)
{
    const std::string file = write("one.vdn", "T:t\n  p = 1\nEND\n");
    for (const bool before : {false, true}) {
        m_seen.clear();
        SchedulerObject::setCatchExceptions(before);
        send("> testread " + file);
        ASSERT_EQ(m_seen.size(), 1u);
        EXPECT_EQ(m_seen[0].catching, before);
        EXPECT_EQ(SchedulerObject::setCatchExceptions(false), before);
    }
}

class LocalFileSearchTest : public FileTestHost
{
protected:
    // Sets up the settings object by hand, as it would look during a read with a innermost and b
    // outside it, so the search can be tested without a file being read.
    void reading(const std::string& p_mode, const std::string& p_suppress = "false")
    {
        run("FILE PROCESSING:\n  Processing Mode = " + p_mode + "\n  Path Stack = " + path("a") +
            ", " + path("b") + ", .\n  Supress File Replacement Warnings = " + p_suppress +
            "\nEND\n");
        clearReports();
    }
};

TEST_F(LocalFileSearchTest, AMissingFileIsFoundBesideTheFilesBeingRead)
{
    write("b/x.vdn", "from b");
    write("a/y.vdn", "from a");
    write("b/y.vdn", "from b");
    const std::string asked = path("elsewhere/x.vdn");
    struct Row
    {
        const char* suppress;
        bool warned;
    };
    // The file is found both times; the setting only decides whether the replacement is reported.
    for (const Row& row : {Row{"false", true}, Row{"true", false}}) {
        reading("Session", row.suppress);
        QORMPStream stream(asked, sys::QORStream::readMode, true);
        EXPECT_EQ(stream.getFilename(), path("b") + "/x.vdn");
        EXPECT_EQ(stream.getFileAsVector(), std::vector<std::string>{"from b"});
        if (!row.warned) {
            EXPECT_TRUE(reports().empty());
            continue;
        }
        ASSERT_EQ(reports().size(), 1u);
        EXPECT_EQ(reports()[0].className(), "QORMPStream");
        EXPECT_EQ(reports()[0].methodName(), "open");
        EXPECT_EQ(reports()[0].errorType(), 8);
        EXPECT_EQ(reports()[0].message(), "File " + asked + " not found.\n  -> Used local file " +
                                              path("b") + "/x.vdn instead.");
    }
    // The innermost file's directory comes first.
    reading("State");
    // y.vdn lies in both folders, and a is listed first on the stack.
    EXPECT_EQ(QORMPStream(path("c/y.vdn"), 1, true).getFilename(), path("a") + "/y.vdn");
}

TEST_F(LocalFileSearchTest, NoSearchWhileNoFileIsRead)
{
    write("a/x.vdn", "from a");
    reading("None");
    EXPECT_THROW(QORMPStream(path("elsewhere/x.vdn"), 1, true), file::error);
    // a/x.vdn exists and a is on the stack, yet the asked path comes back unchanged: mode "None"
    // alone turns the search off.
    EXPECT_EQ(QORMPStream::findLocalFile(path("elsewhere/x.vdn"), true), path("elsewhere/x.vdn"));
    EXPECT_TRUE(reports().empty());
    reading("Session");
    EXPECT_THROW(QORMPStream(path("elsewhere/none.vdn"), 1, true), file::error);
    // A file to write is never made in another folder.
    EXPECT_THROW(QORMPStream(path("elsewhere/x.vdn"), sys::QORStream::writeTruncateMode, true),
                 file::error);
    // Had the search applied to writing, opening with truncation would have emptied this file.
    EXPECT_EQ(read(path("a/x.vdn")), "from a");
}

TEST_F(LocalFileSearchTest, FindLocalFileWarnsOnlyWhenAsked)
{
    write("b/x.vdn", "from b");
    const std::string asked = path("elsewhere/x.vdn");
    // The argument alone decides about the warning here, so it appears even with the setting on
    // "true".
    reading("Session", "true"); // the flag of the stream does not apply here
    EXPECT_EQ(QORMPStream::findLocalFile(asked, false), path("b") + "/x.vdn");
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(QORMPStream::findLocalFile(asked, true), path("b") + "/x.vdn");
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].methodName(), "findLocalFile");
    // A path that exists is returned as it is, and so is one that is found nowhere; finding
    // nothing is not an error in this function.
    EXPECT_EQ(QORMPStream::findLocalFile(path("b/x.vdn"), true), path("b/x.vdn"));
    EXPECT_EQ(QORMPStream::findLocalFile(path("none.vdn"), true), path("none.vdn"));
}

} // namespace
} // namespace test
} // namespace qor
