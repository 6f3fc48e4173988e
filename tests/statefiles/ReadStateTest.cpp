// "readstate": the round trip through a state file, the modes, which blocks are applied, and
// what a read leaves in STATE, in the history and with the file-change manager.

#include "StateFileHost.h"

#include "QORVDNCore/ReadStateExecutor.h"

#include "QORUtilities/StringUtilities.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qor
{
namespace statefiles
{
namespace
{

// The state text of every top-level object, and every parameter value of every object.
std::string wholeState()
{
    std::string text;
    for (const VDNObject* top : ObjectDB::instance()->getRoot()->getChildObjects())
        text += top->getState(VDNObject::EXTERNAL_PARAMS);
    return text;
}

std::map<std::string, std::map<std::string, std::string>> allValues()
{
    std::map<std::string, std::map<std::string, std::string>> values;
    for (const VDNObject* found : ObjectDB::instance()->getAllObjects())
        values[found->getPath()] = found->getParams(2, false);
    return values;
}

class ReadStateTest : public ::testing::Test
{
protected:
    void read(const std::string& p_arguments)
    {
        StateFileHost::clearReports();
        StateFileHost::run("> readstate " + p_arguments);
    }

    ScratchDirectory m_dir;
    StateFileHost m_host;
};

// Every kind of object the writer meets: three levels below a singleton, singletons at the top,
// an essential parameter left empty, and values with blanks, "=", ":", "#", a final backslash
// and more than a line's width. The file holds every parameter that has a value, so an optional
// parameter that was never set comes back set (at the same value): here every optional
// parameter with a default is set, so that the state texts can be compared whole.
std::string everyKindOfObject()
{
    const std::string longValue = "a long value " + std::string(70, 'y') + " that goes on " +
                                  std::string(40, 'z') + " and on";
    // The reading status as any read leaves it; it is not saved, and the read makes it again.
    return "FILE PROCESSING:\n  Processing Mode = None\n  Path Stack = .\nEND\n"
           "PROJECT:\n  Title = The  project\n  Note = n = 1 : 2\n"
           "  GROUP: g1\n    Title = first group\n"
           "    ITEM: i1\n      Title = hash \\# inside\n      Note = C:\\dir\\ #\n"
           "      Visibility = false\n      Domain List = d1, d2\n    END\n"
           "    ITEM: i2\n      Title = " +
           longValue +
           "\n      Visibility = true\n    END\n  END\n"
           "  GROUP: g2\n    Title = second\n  END\nEND\n"
           "VIEW: Main view\n  Title = main\n  Visibility = true\n"
           "  LEGEND: l\n    Title = legend: \"quoted # text\"\n  END\nEND\n"
           "DATA READER:\n  Current Results File = run 1.res\nEND\n"
           "VIEWPORT MANAGER:\n  Note = kept\nEND\n";
}

TEST_F(ReadStateTest, ARoundTripGivesTheSameFileAndTheSameState)
{
    StateFileHost::run(everyKindOfObject());
    ASSERT_EQ(StateFileHost::reportTexts(), std::vector<std::string>());
    const std::string first = m_dir.file("first.kst");
    StateFileHost::run("> savestate filename=" + first);
    const std::string stateBefore = wholeState();
    const auto valuesBefore = allValues();

    m_host.start();
    read("filename=" + first + ", mode=overwrite");
    ASSERT_EQ(StateFileHost::reportTexts(), std::vector<std::string>());
    const std::string second = m_dir.file("second.kst");
    StateFileHost::run("> savestate filename=" + second);

    EXPECT_EQ(withoutTimeLine(readText(second)), withoutTimeLine(readText(first)));
    EXPECT_EQ(wholeState(), stateBefore);
    EXPECT_EQ(allValues(), valuesBefore);
    EXPECT_EQ(StateFileHost::object("/PROJECT/GROUP:g1/ITEM:i1")->getValue("Note"), "C:\\dir\\");
    EXPECT_EQ(StateFileHost::object("/PROJECT/GROUP:g1/ITEM:i1")->getValue("Title"),
              "hash # inside");
}

TEST_F(ReadStateTest, AppendAndLoadModesAreWrittenBackToState)
{
    const std::string file = m_dir.file("s.kst");
    StateFileHost::run("VIEW: v\n  Title = saved\nEND\n");
    StateFileHost::run("> savestate filename=" + file);
    StateFileHost::run("STATE:\n  Read State Mode = Overwrite\nEND\n");
    StateFileHost::run("VIEW: w\n  Title = W\nEND\n");

    // Names and modes in any case; "append" keeps the objects the file does not hold.
    read("FileName=" + file + ", MODE=APPEND, Load=false");
    EXPECT_EQ(StateFileHost::reportTexts(), std::vector<std::string>());
    EXPECT_NE(StateFileHost::object("/VIEW:w"), nullptr);
    const VDNObject* state = StateFileHost::object("/STATE");
    EXPECT_EQ(state->getValue("State Filename"), file);
    EXPECT_EQ(state->getValue("Read State Mode"), "Append");
    EXPECT_EQ(state->getValue("Load Data"), "False");
    EXPECT_EQ(m_host.fileChanges->changes().back(),
              (FileChangeManager::Change{file, "kst", FileChangeManager::FILE_READ}));

    // Without arguments the settings of STATE are used.
    read("load=yes");
    EXPECT_EQ(StateFileHost::reportTexts(), std::vector<std::string>());
    EXPECT_EQ(state->getValue("Load Data"), "True");
}

TEST_F(ReadStateTest, ArgumentErrors)
{
    struct Row
    {
        std::string arguments;
        std::string kind;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"mode=none", "data::invalid", "Invalid parameter value: 'none'."},
        {"filename", "vdn::invalid",
         "Syntax error: readstate parameters should have the format: param=value"},
        {"Object=x", "vdn::invalid", "Invalid parameter in readstate: 'object'."},
        {"filename=" + m_dir.file("missing.kst"), "file::error", ""},
    };
    for (const Row& row : rows) {
        read(row.arguments);
        ASSERT_EQ(StateFileHost::reports().size(), 1u) << row.arguments;
        EXPECT_EQ(StateFileHost::reports().front().kind(), row.kind) << row.arguments;
        if (!row.message.empty()) {
            EXPECT_EQ(StateFileHost::reports().front().message(), row.message);
        }
    }
    EXPECT_TRUE(m_host.fileChanges->changes().empty());
}

// The blocks of one file and the objects the database holds before it is read: which blocks are
// applied is seen in the objects afterwards.
TEST_F(ReadStateTest, JudgesEachTopLevelBlockInOrder)
{
    StateFileHost::run("BOUNDARY: wall\n  Title = from the results\nEND\n"
                       "SCALAR VARIABLE: pressure\n  Note = from the results\nEND\n"
                       "VIEW: same\n  Title = before\nEND\n");
    const std::string file = m_dir.file("blocks.kst");
    writeText(file, "# a state file\n"
                    // the database has a BOUNDARY wall: applied
                    "BOUNDARY: wall\n  Note = styled\nEND\n"
                    // no BOUNDARY inlet: dropped
                    "BOUNDARY: inlet\n  Title = x\nEND\n"
                    // nothing named fresh: applied
                    "VIEW: fresh\n  Title = new\nEND\n"
                    // pressure is a results-defined object: dropped
                    "VIEW: pressure\n  Title = clash\nEND\n"
                    // same name and type: applied
                    "VIEW: same\n  Title = after\nEND\n"
                    // a stray line goes with the next block, which is dropped with it
                    "  Note = stray\n"
                    "BOUNDARY: outlet\n  Title = x\nEND\n"
                    // an incomplete block at the end: dropped
                    "VIEW: unfinished\n  Title = never\n");
    read("filename=" + file + ", mode=append");
    EXPECT_EQ(StateFileHost::reportTexts(), std::vector<std::string>());
    EXPECT_EQ(StateFileHost::object("/BOUNDARY:wall")->getValue("Note"), "styled");
    EXPECT_EQ(StateFileHost::object("/BOUNDARY:inlet"), nullptr);
    EXPECT_EQ(StateFileHost::object("/VIEW:fresh")->getValue("Title"), "new");
    EXPECT_EQ(StateFileHost::object("/VIEW:pressure"), nullptr);
    EXPECT_EQ(StateFileHost::object("/SCALAR VARIABLE:pressure")->getValue("Note"),
              "from the results");
    EXPECT_EQ(StateFileHost::object("/VIEW:same")->getValue("Title"), "after");
    EXPECT_EQ(StateFileHost::object("/BOUNDARY:outlet"), nullptr);
    EXPECT_EQ(StateFileHost::object("/VIEW:unfinished"), nullptr);
}

TEST_F(ReadStateTest, TheWholeReadIsOneUndoStep)
{
    StateFileHost::run("VIEW: v\n  Title = before\nEND\n");
    const std::string file = m_dir.file("s.kst");
    writeText(file, "VIEW: v\n  Title = read\nEND\nVIEW: w\n  Title = W\nEND\n"
                    "PROJECT:\n  GROUP: g\n    Title = G\n  END\nEND\n");
    read("filename=" + file + ", mode=append");
    ASSERT_NE(StateFileHost::object("/PROJECT/GROUP:g"), nullptr);
    StateFileHost::run("> undo");
    EXPECT_EQ(StateFileHost::reportTexts(), std::vector<std::string>());
    EXPECT_EQ(StateFileHost::object("/VIEW:v")->getValue("Title"), "before");
    EXPECT_EQ(StateFileHost::object("/VIEW:w"), nullptr);
    EXPECT_EQ(StateFileHost::object("/PROJECT"), nullptr);
}

TEST_F(ReadStateTest, AFileThatReadsItselfIsRefused)
{
    const std::string file = m_dir.file("self.kst");
    writeText(file, "VIEW: v\n  Title = V\nEND\n> readstate filename=" + file +
                        "\nVIEW: w\n  Title = W\nEND\n");
    StateFileHost::run("VIEW: keep\n  Title = K\nEND\n");
    read("filename=" + file + ", mode=append");
    ASSERT_FALSE(StateFileHost::reports().empty());
    EXPECT_EQ(StateFileHost::reports().front().kind(), "file::error");
    // The failed read is rolled back as a whole.
    EXPECT_EQ(StateFileHost::object("/VIEW:v"), nullptr);
    EXPECT_NE(StateFileHost::object("/VIEW:keep"), nullptr);
}

// A header line that ends in a backslash would be continued by the next line when the file is
// read: an object named "a\\" came back as another object, its values lost.
TEST_F(ReadStateTest, ObjectsNamedWithAFinalBackslashComeBackWhole)
{
    StateFileHost::run("VIEW: a\\ \n  Title = A\n  LEGEND: b\\ \n    Title = B\n  END\nEND\n");
    ASSERT_EQ(StateFileHost::reportTexts(), std::vector<std::string>());
    const std::string file = m_dir.file("names.kst");
    StateFileHost::run("> savestate filename=" + file);

    m_host.start();
    read("filename=" + file + ", mode=overwrite");
    EXPECT_EQ(StateFileHost::reportTexts(), std::vector<std::string>());
    ASSERT_NE(StateFileHost::object("/VIEW:a\\/LEGEND:b\\"), nullptr);
    EXPECT_EQ(StateFileHost::object("/VIEW:a\\")->getValue("Title"), "A");
    EXPECT_EQ(StateFileHost::object("/VIEW:a\\/LEGEND:b\\")->getValue("Title"), "B");
}

// Counts the delete commands that ran (each sends notification 6 once).
struct DeleteCounter : Observer
{
    void update(NotifyType) override { ++deletes; }
    int deletes = 0;
};

TEST_F(ReadStateTest, OverwriteDeletesEveryDeletableObjectInOneCommand)
{
    const std::string file = m_dir.file("s.kst");
    writeText(file, "VIEW: a\n  Title = from the file\nEND\n");
    DeleteCounter counter;
    VDNCoreAPI::instance()->attach(&counter, VDN_DELETE_BEGIN);

    read("filename=" + file + ", mode=overwrite"); // nothing deletable yet
    EXPECT_EQ(counter.deletes, 0);

    StateFileHost::run("VIEW: b\n  Title = B\n  LEGEND: l\n    Title = L\n  END\nEND\n"
                       "PROJECT:\n  Title = P\nEND\n"
                       "BOUNDARY: wall\n  Title = results\nEND\n");
    read("filename=" + file + ", mode=overwrite");
    VDNCoreAPI::instance()->detach(&counter);
    EXPECT_EQ(StateFileHost::reportTexts(), std::vector<std::string>());
    EXPECT_EQ(counter.deletes, 1);
    EXPECT_EQ(StateFileHost::object("/VIEW:b"), nullptr);
    EXPECT_EQ(StateFileHost::object("/PROJECT"), nullptr);
    EXPECT_EQ(StateFileHost::object("/VIEW:a")->getValue("Title"), "from the file");
    EXPECT_NE(StateFileHost::object("/BOUNDARY:wall"), nullptr);
}

// The object whose name a block takes over is deleted by its own path: a name holding "," does
// not name further objects, as it would in a "> delete" text.
TEST_F(ReadStateTest, ANameClashDeletesOnlyTheClashingObject)
{
    StateFileHost::run(
        "ANIMATION: v, w\n  Note = clashes\nEND\nVIEW: w\n  Title = innocent\nEND\n");
    ASSERT_NE(StateFileHost::object("/ANIMATION:v, w"), nullptr);
    const std::string file = m_dir.file("s.kst");
    writeText(file, "VIEW: v, w\n  Title = from the file\nEND\n");
    read("filename=" + file + ", mode=append");
    EXPECT_EQ(StateFileHost::reportTexts(), std::vector<std::string>());
    EXPECT_EQ(StateFileHost::object("/ANIMATION:v, w"), nullptr);
    EXPECT_EQ(StateFileHost::object("/VIEW:v, w")->getValue("Title"), "from the file");
    EXPECT_EQ(StateFileHost::object("/VIEW:w")->getValue("Title"), "innocent");

    // The deletion belongs to the read's undo step.
    StateFileHost::run("> undo");
    EXPECT_NE(StateFileHost::object("/ANIMATION:v, w"), nullptr);
    EXPECT_EQ(StateFileHost::object("/VIEW:v, w"), nullptr);
}

// A state file that reads another one: the inner file is found beside the outer one when its
// own name does not exist, is registered under the name actually read, and the outer read ends
// with its own settings in STATE.
TEST_F(ReadStateTest, ANestedReadRegistersTheFileActuallyReadAndKeepsTheOuterSettings)
{
    const std::string outer = m_dir.file("outer.kst");
    const std::string inner = m_dir.file("inner.kst");
    writeText(inner, "VIEW: inner\n  Title = I\nEND\n");
    // An action line goes with the block after it.
    writeText(outer, "> readstate filename=/no/such/dir/inner.kst, load=false\n"
                     "VIEW: outer\n  Title = O\nEND\n");
    StateFileHost::run("STATE:\n  Load Data = false\nEND\n");
    read("filename=" + outer + ", load=true");
    EXPECT_NE(StateFileHost::object("/VIEW:inner"), nullptr);
    EXPECT_NE(StateFileHost::object("/VIEW:outer"), nullptr);
    EXPECT_EQ(m_host.fileChanges->changes(), (std::vector<FileChangeManager::Change>{
                                                 {inner, "kst", FileChangeManager::FILE_READ},
                                                 {outer, "kst", FileChangeManager::FILE_READ}}));
    const VDNObject* state = StateFileHost::object("/STATE");
    EXPECT_EQ(state->getValue("State Filename"), outer);
    EXPECT_EQ(state->getValue("Load Data"), "True");
}

} // namespace
} // namespace statefiles
} // namespace qor
