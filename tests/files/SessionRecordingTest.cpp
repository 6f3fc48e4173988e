// Session recording: the "session" command, the file it writes, and what a failing file does.

#include "FileTestHost.h"

#include "QORException/Errors.h"
#include "QORSystem/FaultInjectingFileSystem.h"
#include "QORUtilities/StringUtilities.h"

#include <regex>

namespace qor
{
namespace test
{
namespace
{

using Call = sys::FaultInjectingFileSystem::Call;

const char* const s_banner = "# VYK-13.0 build 2010.10.03-23.02\n";

class SessionRecordingTest : public FileTestHost
{
protected:
    // The file with its time stamps masked.
    std::string recorded(const std::string& p_file) const
    {
        // The dot does not match a line end, so the mask stops at the end of the stamp's own line:
        // "# Session file started: " plus some time becomes "# Session file started: TIME", and
        // the lines below stay as written.
        static const std::regex stamp("(# Session file (started|stopped): ).*");
        return std::regex_replace(read(p_file), stamp, "$1TIME");
    }

    // The preamble is followed by a line end even when it is empty, so header() ends in two empty
    // lines, while header("# made by the test") ends in one empty line and the preamble's line.
    static std::string header(const std::string& p_preamble = "")
    {
        return "# Session file started: TIME\n" + std::string(s_banner) + "\n" + p_preamble + "\n";
    }
    static std::string trailer() { return "# Session file stopped: TIME\n\n"; }
    // What "> session stop" leaves: its own line is dropped, the empty line after a text stays.
    static std::string stopped() { return "\n" + trailer(); }

    void TearDown() override
    {
        // The preamble is static and outlives the host, so it would change the header that later
        // tests expect. TearDown() runs even after a failed assertion, which a reset at the end of
        // the test body might not.
        WriteSessionExecutor::setFilePreamble("");
        FileTestHost::TearDown();
    }
};

TEST_F(SessionRecordingTest, RecordsEachHostTextBetweenHeaderAndTrailer)
{
    const std::string file = path("s.vdn");
    WriteSessionExecutor::setFilePreamble("# made by the test");
    send("> session start, filename=" + file);
    EXPECT_EQ(firstReport(), "");
    send("T:a\np = 1\nEND");
    send("> update");
    run("T:nested\n  p = 1\nEND"); // started by a command, not by the host: not recorded
    send("> session stop");
    send("T:b\n  p = 2\nEND");
    // The value line was sent without indentation and is stored with two blanks, so the writer
    // lays a text out instead of copying it: "T:a\np = 1\nEND" becomes "T:a\n  p = 1\nEND\n" and
    // an empty line. T:b came after the stop and leaves no trace.
    EXPECT_EQ(recorded(file), header("# made by the test") + "T:a\n  p = 1\nEND\n\n> update\n\n" +
                                  "\n" + trailer());
    EXPECT_FALSE(writer()->isRecording());
}

TEST_F(SessionRecordingTest, LinesThatMustNotBeReplayedAreLeftOut)
{
    const std::string file = path("s.vdn");
    send("> session start, filename=" + file);
    send("T:a\n  p = 1\n  > autolegend on\nEND\n  Send To Viewer now\n> session");
    send("> readstate AutoSaveState.kst");
    // The stray blanks check that a stop is recognised by its words, both when its line is left
    // out and when it runs and writes the trailer.
    send("   >  session   stopsilently");
    EXPECT_EQ(recorded(file), header() + "T:a\n  p = 1\nEND\n> session\n\n" + stopped());
}

TEST_F(SessionRecordingTest, WithTheCloseModeEveryTextEndsWithAnUpdate)
{
    const std::string file = path("s.vdn");
    send("> session start, filename=" + file);
    // In this mode "> update" stands between a text's END and its empty line. The check below uses
    // trailer() and not stopped() because the stop text now leaves a line of its own as well.
    m_facade->setExternalVdnUpdateMode(VDN_UPDATE_MODE_CLOSE);
    send("T:a\n  p = 1\nEND");
    send("> session stop");
    // The stop line goes, the update line the facade adds to it stays.
    EXPECT_EQ(recorded(file), header() + "T:a\n  p = 1\nEND\n> update\n\n> update\n\n" + trailer());
}

// A long line is broken into pieces every one of which but the last ends in a backslash, with
// blanks or without.
TEST_F(SessionRecordingTest, LongLinesAreBrokenWithContinuationMarks)
{
    const std::string file = path("s.vdn");
    // With "  p = " in front this line has 6 + 96 = 102 characters and must break at least once.
    // The q line has 6 + 200 = 206; a piece of 80 holds 79 characters beside its backslash, so 79
    // + 79 + 48 takes at least two marks. Together they give the minimum of 3 checked below.
    const std::string words = "word " + std::string(30, 'w') +
                              " and more words to pass the end "
                              "of the line of eighty columns";
    const std::string solid(200, 'x');
    send("> session start, filename=" + file);
    send("T:a\n  p = " + words + "\n  q = " + solid + "\nEND");
    const std::vector<std::string> lines = StringUtilities::stringToVector(read(file), '\n');
    std::size_t continued = 0;
    for (const std::string& line : lines) {
        if (!line.empty() && line.back() == '\\')
            ++continued;
        EXPECT_LE(line.size(), 80u) << line;
    }
    EXPECT_GE(continued, 3u);
}

TEST_F(SessionRecordingTest, ModesOpenTheFileAsTheySay)
{
    const std::string file = write("s.vdn", "old text\n");
    send("> session start, filename=" + file);
    EXPECT_EQ(firstReport(), "file::error: Overwrite not allowed: " + file);
    EXPECT_EQ(read(file), "old text\n");

    clearReports();
    send("> session start, filename=" + file + ", mode=append");
    send("> session stop");
    EXPECT_EQ(recorded(file), "old text\n" + header() + stopped());

    // firstReport() gives the oldest report, so earlier ones must go before the check for an empty
    // result. The file now holds the old text and the appended session, and the overwrite must
    // remove both.
    clearReports();
    send("> session start, filename=" + file + ", mode=overwrite");
    send("> session stop");
    EXPECT_EQ(firstReport(), "");
    EXPECT_EQ(recorded(file), header() + stopped());
}

// The SESSION object gives the defaults and learns the name and the mode of every start.
TEST_F(SessionRecordingTest, SessionSettingsAreDefaultsAndAreUpdated)
{
    const std::string file = write("s.vdn", "old text\n");
    // SESSION spells its modes with a capital, the command in small letters: "Append" works here
    // and "mode=none" below is stored as "None", but "mode=Overwrite" on the command line is
    // refused.
    send("SESSION:\n  Session Filename = " + file + "\n  Write Session Mode = Append\nEND");
    send("> session start");
    EXPECT_EQ(firstReport(), "");
    send("> session stop");
    EXPECT_EQ(recorded(file), "old text\n" + header() + stopped());

    const std::string other = path("other.vdn");
    send("> session start, filename=" + other + ", mode=none");
    EXPECT_EQ(value("/SESSION", "Session Filename"), other);
    EXPECT_EQ(value("/SESSION", "Write Session Mode"), "None");
    send("> session stop");
    EXPECT_EQ(value("/SESSION", "Session Filename"), other);

    // Reports are cleared after this text, so the message checked is the start's. A bad mode taken
    // from SESSION gives a vdn::invalid naming the parameter; one typed on the command gives a
    // data::invalid naming the value.
    send("SESSION:\n  Write Session Mode = Sometimes\nEND");
    clearReports();
    send("> session start");
    EXPECT_EQ(firstReport(), "vdn::invalid: Invalid parameter value: mode.");
}

TEST_F(SessionRecordingTest, BadRequestsAreRefusedWithTheirMessages)
{
    // The first file is a target that may not be overwritten. The second is an ordinary file that
    // a row uses as a directory, which gives another message than a missing directory does.
    write("exists.vdn", "x\n");
    write("plain", "x\n");
    struct Row
    {
        std::string text;
        std::string report;
    };
    // The rows run one after another on the same host, so a start that slipped through would also
    // change the outcome of the rows below it. The last row shows how the silent stop differs from
    // "> session stop": with nothing to stop, it reports nothing.
    const std::vector<Row> idle = {
        {"> session", "vdn::invalid: Must specify START or STOP session."},
        {"> session start, stop", "vdn::invalid: Cannot START & STOP session at same time."},
        {"> session stopsilently, start",
         "vdn::invalid: Cannot START & STOP session at same time."},
        {"> session start, start", "vdn::invalid: 'start' duplicately specified."},
        {"> session stopsilently, stopsilently", "vdn::invalid: 'stop' duplicately specified."},
        {"> session stop", "vdn::invalid: Session write is not in progress."},
        {"> session start, " + path("a.vdn"),
         "vdn::invalid: Syntax error: session parameters should have the format: param=value"},
        {"> session start, file=" + path("a.vdn"),
         "vdn::invalid: Invalid parameter in session: 'file'."},
        {"> session start, filename=" + path("a.vdn") + ", mode=Overwrite",
         "data::invalid: Invalid parameter value: 'Overwrite'."},
        {"> session start, filename=" + path("exists.vdn"),
         "file::error: Overwrite not allowed: " + path("exists.vdn")},
        {"> session start, filename=" + path("plain/s.vdn"),
         "file::error: File status error: 'Bad Status' - " + path("plain/s.vdn") + "."},
        {"> session start, filename=" + path("no/such/dir/s.vdn"),
         "file::error: File status error: 'Opening for writing '" + path("no/such/dir/s.vdn") +
             "' failed: No such file or directory' - " + path("no/such/dir/s.vdn") + "."},
        {"> session stopsilently", ""},
    };
    for (const Row& row : idle) {
        clearReports();
        send(row.text);
        EXPECT_EQ(firstReport(), row.report) << row.text;
        EXPECT_FALSE(writer()->isRecording()) << row.text;
    }
    send("> session start, filename=" + path("s.vdn"));
    const std::vector<Row> recording = {
        {"> session start", "vdn::invalid: Session write already in progress."},
        {"> session stop, filename=x", "vdn::invalid: STOP session cannot take other parameters."},
    };
    for (const Row& row : recording) {
        clearReports();
        send(row.text);
        EXPECT_EQ(firstReport(), row.report) << row.text;
        EXPECT_TRUE(writer()->isRecording()) << row.text;
    }
}

// A start whose file cannot be opened must not start recording: every later text would be lost
// without a word.
TEST_F(SessionRecordingTest, AFailedOpenLeavesRecordingOff)
{
    auto faults = std::make_unique<sys::FaultInjectingFileSystem>();
    // The fault hits the first open for writing and no later one, so the same command can succeed
    // further down. EACCES supplies the "Permission denied" in the expected message.
    faults->failNth(Call::openWrite, 1, EACCES);
    sys::FileSystem::install(std::move(faults));
    const std::string file = path("s.vdn");
    send("> session start, filename=" + file);
    EXPECT_EQ(firstReport(), "file::error: File status error: 'Opening for writing '" + file +
                                 "' failed: Permission denied' - " + file + ".");
    EXPECT_FALSE(writer()->isRecording());
    clearReports();
    send("> session start, filename=" + file);
    EXPECT_EQ(firstReport(), "");
    EXPECT_TRUE(writer()->isRecording());
}

// The SESSION update fails after the file was created: the start fails, the file is closed
// (the next start can open it again) and recording stays off.
TEST_F(SessionRecordingTest, AFailedStartClosesItsFile)
{
    send("SESSION:\n  Session Filename = " + path("s.vdn") + "\nEND");
    // Set after the SESSION text above, whose own update would otherwise be refused. The hook then
    // strikes when the start stores its settings in SESSION.
    updateHook() = [](VDNObject& p_object) {
        if (p_object.getPath() == "/SESSION")
            throw data::invalid("Test", "update", "SESSION refused", 4);
    };
    clearReports();
    send("> session start, mode=overwrite");
    EXPECT_EQ(firstReport(), "data::invalid: SESSION refused");
    EXPECT_FALSE(writer()->isRecording());
    updateHook() = nullptr;
    clearReports();
    // The failed start left its file behind, so without this mode the second start would be
    // refused with "Overwrite not allowed".
    send("> session start, mode=overwrite");
    EXPECT_EQ(firstReport(), "");
    send("T:a\n  p = 1\nEND");
    send("> session stop");
    EXPECT_EQ(recorded(path("s.vdn")), header() + "T:a\n  p = 1\nEND\n\n" + stopped());
}

// The disk fills while a text is recorded: the host's text is refused and not processed,
// recording stops, and the file keeps every text recorded before.
TEST_F(SessionRecordingTest, AFailedFlushRefusesTheTextAndKeepsTheEarlierOnes)
{
    auto faults = std::make_unique<sys::FaultInjectingFileSystem>();
    sys::FaultInjectingFileSystem* injected = faults.get();
    sys::FileSystem::install(std::move(faults));
    const std::string file = path("s.vdn");
    send("> session start, filename=" + file);
    send("T:a\n  p = 1\nEND");
    // Armed once the header and T:a are written, so the flush that fails is the one for T:b.
    injected->failNth(Call::flush, 1, ENOSPC);
    try {
        send("T:b\n  p = 2\nEND");
        ADD_FAILURE() << "expected file::error";
    } catch (const file::error& error) {
        EXPECT_EQ(error.className(), "WriteSessionExecutor");
        EXPECT_NE(error.getMessage().find("No space left on device"), std::string::npos)
            << error.getMessage();
    }
    EXPECT_EQ(object("/T:b"), nullptr);
    EXPECT_EQ(value("/T:a", "p"), "1");
    EXPECT_FALSE(writer()->isRecording());
    send("T:c\n  p = 3\nEND");
    const std::string content = recorded(file);
    // The 17 characters are "T:a\n" (4), "  p = 1\n" (8), "END\n" (4) and the empty line (1). The
    // rest is not compared, so it does not matter how much of T:b reached the file.
    EXPECT_EQ(content.substr(0, header().size() + 17), header() + "T:a\n  p = 1\nEND\n\n");
    EXPECT_EQ(content.find("T:c"), std::string::npos);
}

// The facade never keeps a writer that is gone, and a writer outliving the facade is no harm.
TEST_F(SessionRecordingTest, AWriterWithdrawsItselfWhenDestroyed)
{
    WriteSessionExecutor* registered = writer();
    ASSERT_NE(registered, nullptr);
    auto second = std::make_unique<WriteSessionExecutor>();
    EXPECT_EQ(writer(), second.get());
    {
        // A writer registers itself when constructed, so third takes the place of second until the
        // next line puts second back. The destructor of third must then leave the facade alone, as
        // it is no longer the registered writer.
        WriteSessionExecutor third;
        m_facade->setSessionWriter(second.get());
    }
    EXPECT_EQ(writer(), second.get());
    second.reset();
    EXPECT_EQ(writer(), nullptr);
    send("T:a\n  p = 1\nEND");
    EXPECT_EQ(value("/T:a", "p"), "1");

    auto orphan = std::make_unique<WriteSessionExecutor>();
    // The orphan is destroyed after the facade, and its attempt to withdraw must not create a new
    // facade; hasInstance() would show it.
    VDNCoreAPI::destroyInstance();
    orphan.reset();
    EXPECT_FALSE(VDNCoreAPI::hasInstance());
}

} // namespace
} // namespace test
} // namespace qor
