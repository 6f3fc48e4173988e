// Session replay: what a recorded session gives in a fresh database, and how "readsession"
// treats its arguments and the files it reads.

#include "FileTestHost.h"

#include "QORVDNCore/BackCompatibilityFunctor.h"

namespace qor
{
namespace test
{
namespace
{

class SessionReplayTest : public FileTestHost
{
protected:
    // Records the host texts into a session file and gives the database state they left.
    std::string recordSession(const std::string& p_file, const std::vector<std::string>& p_texts)
    {
        send("> session start, filename=" + p_file);
        for (const std::string& text : p_texts)
            send(text);
        send("> session stop");
        EXPECT_EQ(firstReport(), "");
        return userObjects();
    }

    // The database without the settings objects, which only the recording host holds.
    static std::string userObjects()
    {
        std::string state;
        for (const VDNObject* found : ObjectDB::instance()->getAllObjects()) {
            if (found->getType() != "T")
                continue;
            state += found->getPath() + "\n";
            for (const std::string& name : found->getParamNames(VDNObject::ALL_PARAMS))
                state += "  " + name + " = " + found->getValue(name) + "\n";
        }
        return state;
    }
};

TEST_F(SessionReplayTest, AReplayRepeatsTheRecordedWorkAsOneUndoStep)
{
    const std::string file = path("s.vdn");
    const std::string recorded = recordSession(
        file, {"T:a\n  p = 1\n  q = 1\nEND", "T:b\n  p = 2\n  T:child\n    q = 3\n  END\nEND",
               "T:a\n  p = 10\nEND", "T:b\n  q = 20\nEND", "> delete /T:b/T:child",
               "&replace T:a\n  p = 11\nEND"});
    ASSERT_EQ(recorded, "/T:a\n  p = 11\n  q = \n/T:b\n  p = 2\n  q = 20\n");

    restartHost();
    send("> rs, filename=" + file);
    EXPECT_EQ(firstReport(), "");
    EXPECT_EQ(userObjects(), recorded);
    EXPECT_EQ(undoSteps(), 1u);
    send("> undo");
    EXPECT_EQ(userObjects(), "");
}

TEST_F(SessionReplayTest, AwkwardValuesSurviveRecordAndReplay)
{
    const std::string file = path("s.vdn");
    const std::string longWords =
        "a value with blanks that runs on and on, well beyond the eighty columns of a line";
    const std::string recorded = recordSession(
        file, {"T:a\n  p = " + longWords + "\n  q = " + std::string(190, 'x') + "\nEND",
               "T:b\n  p = hash \\# inside\n  q = \"quoted # hash\" and a backslash \\ #\nEND",
               "T:c\n  p = \"" + longWords + " # and a hash in quotes\"\nEND"});
    ASSERT_NE(recorded.find("hash # inside"), std::string::npos) << recorded;

    restartHost();
    send("> readsession filename=" + file);
    EXPECT_EQ(firstReport(), "");
    EXPECT_EQ(userObjects(), recorded);
}

// The replay is processed inside the command that asked for it: it is not recorded again, and
// an "undo" inside it is refused.
TEST_F(SessionReplayTest, AReplayIsNotRecordedAndRefusesUndoInside)
{
    const std::string first = path("first.vdn");
    recordSession(first, {"T:a\n  p = 1\nEND"});
    const std::string second = path("second.vdn");
    send("> session start, filename=" + second);
    send("> rs, filename=" + first);
    send("> session stop");
    const std::string content = read(second);
    EXPECT_NE(content.find("> rs, filename=" + first), std::string::npos) << content;
    EXPECT_EQ(content.find("T:a"), std::string::npos) << content;

    restartHost();
    write("undo.vdn", "T:u\n  p = 1\nEND\n> undo\n");
    send("> rs filename=" + path("undo.vdn"));
    EXPECT_EQ(firstReport(), "vdn::error: Undo is not supported in a session file.\nIt is "
                             "recommended that you restart the application\nas the current state "
                             "is unknown.");
    EXPECT_EQ(object("/T:u"), nullptr);
    EXPECT_EQ(object("/FILE PROCESSING"), nullptr); // made by the failed text, rolled back
}

TEST_F(SessionReplayTest, ArgumentsAreCheckedAndTheFileMayComeFromSession)
{
    const std::string file = write("s.vdn", "T:a\n  p = 1\nEND\n");
    struct Row
    {
        std::string text;
        std::string report;
    };
    const std::vector<Row> rows = {
        {"> rs file=" + file, "vdn::invalid: Invalid parameter in readsession: 'file'."},
        {"> readsession " + file,
         "vdn::invalid: Syntax error: readsession parameters should have the format: "
         "param=value"},
        {"> rs", "vdn::invalid: No Filename Specified"},
        {"> rs filename=", "vdn::invalid: No Filename Specified"},
    };
    for (const Row& row : rows) {
        clearReports();
        send(row.text);
        EXPECT_EQ(firstReport(), row.report) << row.text;
        EXPECT_EQ(object("/T:a"), nullptr) << row.text;
    }
    send("SESSION:\n  Session Filename = " + file + "\nEND");
    clearReports();
    send("> rs");
    EXPECT_EQ(firstReport(), "");
    EXPECT_EQ(value("/T:a", "p"), "1");
    // A later value replaces an earlier one.
    send("> rs filename=" + path("none.vdn") +
         ", filename = " + write("t.vdn", "T:b\n  p = 2\nEND\n"));
    EXPECT_EQ(value("/T:b", "p"), "2");
}

// "> rs" without a name while recording into SESSION's file: the line is in the file before it
// runs, so the file would read itself again and again.
TEST_F(SessionReplayTest, ReplayingTheFileBeingRecordedIsRefused)
{
    const std::string file = path("s.vdn");
    send("SESSION:\n  Session Filename = " + file + "\nEND");
    send("> session start");
    send("T:a\n  p = 1\nEND");
    clearReports();
    send("> rs");
    ASSERT_FALSE(reports().empty());
    EXPECT_EQ(reports().front().kind(), "file::error");
    EXPECT_NE(reports().front().message().find("File " + file + " is already being read"),
              std::string::npos)
        << reports().front().message();
    EXPECT_EQ(value("/T:a", "p"), "1");
    EXPECT_EQ(undoSteps(), 3u); // SESSION, its update by the start, T:a; the replay left none
    EXPECT_TRUE(writer()->isRecording());
}

class CountingFunctor : public BackCompatibilityFunctor
{
public:
    std::vector<std::string> firstLines;

protected:
    void componentBackCompatibilityChanges(std::vector<std::string>& p_lines, bool) override
    {
        firstLines.push_back(p_lines.empty() ? std::string() : p_lines.front());
    }
};

// Old session files may need the host's back-compatibility changes even where the host has
// switched them off: they run on the session's text, and on that text only.
TEST_F(SessionReplayTest, BackCompatibilityRunsOnTheSessionTextOnly)
{
    const std::string file = write("s.vdn", "T:a\n  p = 1\nEND\n");
    CountingFunctor functor;
    m_interpreter->setBackFunctor(&functor);
    m_interpreter->setBWC(false);
    send("> rs filename=" + file);
    send("T:b\n  p = 1\nEND");
    m_interpreter->setBackFunctor(nullptr);
    EXPECT_EQ(functor.firstLines, std::vector<std::string>{"T:a"});
    EXPECT_EQ(value("/T:a", "p"), "1");
}

} // namespace
} // namespace test
} // namespace qor
