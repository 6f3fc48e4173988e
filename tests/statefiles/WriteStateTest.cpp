// "savestate": the file format, which objects and parameters are written, the settings of STATE,
// the argument errors, and what a save registers and clears.

#include "StateFileHost.h"

#include "QORVDNCore/CameraPositionUpdaterIF.h"

#include "QORException/Errors.h"
#include "QORSystem/FaultInjectingFileSystem.h"
#include "QORUtilities/StringUtilities.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace qor
{
namespace statefiles
{
namespace
{

class WriteStateTest : public ::testing::Test
{
protected:
    void TearDown() override { sys::FileSystem::destroyInstance(); }

    // Saves to s.kst with the given extra arguments and returns the file's text without the line
    // holding the time. Reports are cleared first, so those found afterwards belong to the save
    // alone. After a refusal the result is empty if the directory is empty, otherwise whatever
    // s.kst held before.
    std::string save(const std::string& p_arguments)
    {
        StateFileHost::clearReports();
        const std::string file = m_dir.file("s.kst");
        StateFileHost::run("> savestate filename=" + file + (p_arguments.empty() ? "" : ", ") +
                           p_arguments);
        return m_dir.names().empty() ? std::string() : withoutTimeLine(readText(file));
    }

    ScratchDirectory m_dir;
    StateFileHost m_host;
};

// Three levels, a singleton at the top, values the parser would otherwise change (a "#", a final
// backslash, "=" and ":", inner blanks) and a value longer than a line.
const char* const s_project = "PROJECT:\n"
                              "  Title = Main project\n"
                              "  GROUP: g1\n"
                              "    Title = a = b : c\n"
                              "    ITEM: i1\n"
                              "      Title = colour \\#3 and more\n"
                              "      Note = C:\\temp\\ #\n"
                              "    END\n"
                              "  END\n"
                              "END\n";

// Just i1 is asked for, so its ancestors appear as bare headers without their Title parameters,
// and its sibling i2 is not written. The parameters of i1 come out in alphabetical order,
// including Visibility, which the setup never sets.
TEST_F(WriteStateTest, WritesTheHeaderThenEachObjectInItsAncestorsBlocks)
{
    StateFileHost::run(s_project);
    const std::string longValue(30, 'x');
    StateFileHost::run("PROJECT:\n  GROUP: g1\n    ITEM: i2\n      Note = " + longValue + " " +
                       longValue + " " + longValue + "\n    END\n  END\nEND\n");
    const std::string file = m_dir.file("s.kst");
    StateFileHost::run("> savestate filename=" + file + ", object=/PROJECT/GROUP:g1/ITEM:i1");

    const std::string text = readText(file);
    EXPECT_EQ(text.rfind("# State file created: ", 0), 0u) << text;
    EXPECT_EQ(withoutTimeLine(text), "# VYK-13.0 build 2010.10.03-23.02\n"
                                     "\n"
                                     "PROJECT:\n"
                                     "  GROUP:g1\n"
                                     "    ITEM:i1\n"
                                     "      Note = C:\\temp\\ #\n"
                                     "      Title = colour \\#3 and more\n"
                                     "      Visibility = true\n"
                                     "    END\n"
                                     "  END\n"
                                     "END\n");
}

TEST_F(WriteStateTest, SplitsLongParameterLinesWithContinuationMarks)
{
    // "Note = " takes 7 columns, two words with their blanks 62, and ten more letters bring the
    // piece to 79, so the mark is the 80th; the indentation of two blanks is not counted. The
    // third word is cut after 10 of its 30 letters and the other 20 go to the next line, as the
    // break needs no blank.
    const std::string word(30, 'x');
    StateFileHost::run("VIEW: v\n  Note = " + word + " " + word + " " + word + "\nEND\n");
    const std::string text = save("object=v");
    // 80 columns at most, every piece but the last ending in the continuation mark, the next
    // indented one level deeper.
    EXPECT_EQ(text, "# VYK-13.0 build 2010.10.03-23.02\n\nVIEW:v\n  Note = " + word + " " + word +
                        " " + std::string(10, 'x') + "\\\n    " + std::string(20, 'x') +
                        "\n  Title = Untitled\n  Visibility = true\nEND\n");
}

// Which objects a save writes: each row sets up objects, saves with its arguments and lists the
// header lines of the top-level blocks of the file, and the reports.
struct SelectionCase
{
    const char* name;
    const char* setup;
    // Handed to save(); an empty string names no objects and so asks for a full save.
    const char* arguments;
    std::vector<std::string> outerHeaders; // lines without indentation, "END" left out
    std::vector<std::string> reports;
    std::vector<std::string> absentLines; // lines (trimmed) that must not be in the file
    // Each of these must occur exactly once, which also catches an object written a second time.
    std::vector<std::string> presentLines;
};

const char* const s_tree = "PROJECT:\n  Title = P\n  GROUP: g\n    Title = G\n"
                           "    ITEM: i\n      Title = I\n    END\n  END\nEND\n";

// The order of the object arguments decides how many blocks are written. /PROJECT followed by
// /PROJECT/GROUP:g gives one block, because the group has gone out with its ancestor. The other
// way round PROJECT: appears twice: first as the header around the group, then for the project
// itself.
std::vector<SelectionCase> selectionCases()
{
    // The rows with empty arguments pin down what a full save leaves out. A purged type is dropped
    // with its subtree, also inside a kept object, as SYMBOL:s in VIEW:v. A DATA READER without a
    // results file is left out at the top level, yet written below v. Purged parameters depend on
    // the type: Domain List goes from BOUNDARY but stays in ITEM.
    return {
        {"ObjectThenDescendantOnce",
         s_tree,
         "object=/PROJECT, object=/PROJECT/GROUP:g",
         {"PROJECT:"},
         {},
         {},
         {"GROUP:g", "ITEM:i"}},
        {"DescendantThenObjectTwice",
         s_tree,
         "object=/PROJECT/GROUP:g, object=/PROJECT",
         {"PROJECT:", "PROJECT:"},
         {},
         {},
         {}},
        {"MissingObjectReportedRestWritten",
         s_tree,
         "object=nothing, object=/PROJECT",
         {"PROJECT:"},
         {"Cannot find object nothing. No state written for that object."},
         {},
         {}},
        // The root's path names the whole database: without this the save wrote a file with no
        // object in it, replacing a good one.
        {"RootWritesEveryObject", s_tree, "object=/", {"PROJECT:"}, {}, {}, {"GROUP:g", "ITEM:i"}},
        {"RootAmongOthersWritesEachObjectOnce",
         s_tree,
         "object=/PROJECT/GROUP:g, object=/",
         {"PROJECT:", "PROJECT:"},
         {},
         {},
         {}},
        {"FullSaveLeavesPurgedTypesAndSubtreesOut",
         "ANIMATION: a\n  Note = n\n  KEYFRAME: k\n    Note = n\n  END\nEND\n"
         "SESSION:\n  Note = n\nEND\nSTATE:\n  Save State Objects = \nEND\n"
         "FILE PROCESSING:\n  Processing Mode = None\nEND\n"
         "VIEW: v\n  Title = V\n  SYMBOL: s\n    Note = n\n  END\nEND\n",
         "",
         {"VIEW:v"},
         {},
         {"SYMBOL:s", "KEYFRAME:k"},
         {}},
        {"DataReaderWithoutResultsFileNotWritten",
         "DATA READER:\n  READER OPTION: o\n    Note = n\n  END\nEND\nVIEW: v\n  Title = V\nEND\n",
         "",
         {"VIEW:v"},
         {},
         {"READER OPTION:o"},
         {}},
        {"DataReaderRuleOnlyForTheObjectsVisited",
         "VIEW: v\n  Title = V\n  DATA READER:\n    READER OPTION: o\n      Note = n\n"
         "    END\n  END\nEND\n",
         "",
         {"VIEW:v"},
         {},
         {},
         {"DATA READER:", "READER OPTION:o"}},
        {"DataReaderWithResultsFileWritten",
         "DATA READER:\n  Current Results File = run.res\nEND\n",
         "",
         {"DATA READER:"},
         {},
         {},
         {"Current Results File = run.res"}},
        {"PurgedParametersOnlyForTheirTypes",
         "BOUNDARY: wall\n  Domain List = d1, d2\n  Note = kept\nEND\n"
         "PROJECT:\n  GROUP: g\n    ITEM: i\n      Domain List = d3\n    END\n  END\nEND\n"
         "VIEWPORT MANAGER:\n  Viewer Eye Point = 1\n  Viewer Camera Z = 2\n"
         "  Viewer Eye Separation = 3\n  Note = kept too\nEND\n",
         "",
         {"BOUNDARY:wall", "PROJECT:", "VIEWPORT MANAGER:"},
         {},
         {"Domain List = d1, d2", "Viewer Eye Point = 1", "Viewer Camera Z = 2",
          "Viewer Eye Separation = 3"},
         {"Note = kept", "Domain List = d3", "Note = kept too"}},
        {"BlankValueLeftOut",
         "VIEW: v\n  Note =    \nEND\n",
         "object=v",
         {"VIEW:v"},
         {},
         {"Note ="},
         {}},
    };
}

// WriteStateTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base and make its members ambiguous.
class SelectionTest : public WriteStateTest, public ::testing::WithParamInterface<SelectionCase>
{
};

// Strips the indentation, so the expected lines can be given without their depth. Whole lines are
// compared afterwards: "Note = kept" does not match "Note = kept too".
std::vector<std::string> trimmedLines(const std::string& p_text)
{
    std::vector<std::string> lines;
    for (const std::string& line : StringUtilities::stringToVector(p_text, '\n'))
        lines.push_back(StringUtilities::removeWhitespace(line));
    return lines;
}

TEST_P(SelectionTest, WritesTheChosenObjects)
{
    const SelectionCase& row = GetParam();
    StateFileHost::run(row.setup);
    // Checked before the save because save() clears the reports, and an error in the setup would
    // otherwise go unnoticed.
    ASSERT_EQ(StateFileHost::reportTexts(), std::vector<std::string>());
    const std::string text = save(row.arguments);
    std::vector<std::string> headers;
    // Keeps the top-level block headers: blank, indented and comment lines and END are passed
    // over. Saving s_tree leaves PROJECT: alone, since GROUP:g and ITEM:i are indented.
    for (const std::string& line : StringUtilities::stringToVector(text, '\n'))
        if (!line.empty() && line[0] != ' ' && line[0] != '#' && line != "END")
            headers.push_back(line);
    EXPECT_EQ(headers, row.outerHeaders) << text;
    EXPECT_EQ(StateFileHost::reportTexts(), row.reports);
    const std::vector<std::string> lines = trimmedLines(text);
    for (const std::string& absent : row.absentLines)
        EXPECT_EQ(std::count(lines.begin(), lines.end(), absent), 0) << absent << "\n" << text;
    for (const std::string& present : row.presentLines)
        EXPECT_EQ(std::count(lines.begin(), lines.end(), present), 1) << present << "\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectionTest, ::testing::ValuesIn(selectionCases()),
                         [](const auto& p_info) { return std::string(p_info.param.name); });

TEST_F(WriteStateTest, WithoutArgumentsTakesFileModeAndObjectsFromState)
{
    const std::string file = m_dir.file("from_state.kst");
    StateFileHost::run(s_tree);
    StateFileHost::run("VIEW: v\n  Title = V\nEND\n");
    // Everything the save needs is set here, since the command below is given no arguments: the
    // file, permission to overwrite and v as the only object. PROJECT exists as well but must stay
    // out of the file.
    StateFileHost::run("STATE:\n  State Filename = " + file +
                       "\n  Save State Mode = overwrite\n  Save State Objects = v\nEND\n");
    StateFileHost::run("> savestate");
    EXPECT_EQ(StateFileHost::reportTexts(), std::vector<std::string>());
    const std::string text = withoutTimeLine(readText(file));
    EXPECT_NE(text.find("VIEW:v\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("PROJECT:"), std::string::npos) << text;

    // Mode "none" from STATE, in either case, refuses the file that is now there.
    for (const char* mode : {"none", "None"}) {
        StateFileHost::clearReports();
        // Changes the mode alone. The file name set earlier stays in STATE, as the refusal below
        // names that file.
        StateFileHost::run(std::string("STATE:\n  Save State Mode = ") + mode + "\nEND\n");
        StateFileHost::run("> savestate");
        EXPECT_EQ(StateFileHost::reportTexts(),
                  std::vector<std::string>{"Overwrite not allowed: " + file})
            << mode;
    }
}

TEST_F(WriteStateTest, RegistersTheWrittenFileAndClearsTheDirtyFlag)
{
    StateFileHost::run(s_tree);
    EXPECT_TRUE(m_host.stateObserver.isDBStateDirty());
    save("");
    EXPECT_FALSE(m_host.stateObserver.isDBStateDirty());
    EXPECT_EQ(m_host.fileChanges->changes(),
              (std::vector<FileChangeManager::Change>{
                  {m_dir.file("s.kst"), "kst", FileChangeManager::FILE_WRITTEN}}));
}

TEST_F(WriteStateTest, AsksTheCameraUpdaterFirst)
{
    struct Updater : CameraPositionUpdaterIF
    {
        void updateCameraPosition() override
        {
            // Runs a text of its own while savestate is being carried out, changing the very
            // object to be saved. The new Note can only be in the file if the update comes before
            // v is written.
            StateFileHost::run("VIEW: v\n  Note = camera at 1 2 3\nEND\n");
        }
    } updater;
    StateFileHost::run("VIEW: v\n  Title = V\nEND\n");
    m_host.writer->registerCameraPositionUpdater(&updater);
    EXPECT_NE(save("object=v").find("Note = camera at 1 2 3"), std::string::npos);
    // The writer belongs to the host's registry and outlives this test body, while updater is a
    // local; the pointer is withdrawn before it dangles.
    m_host.writer->registerCameraPositionUpdater(nullptr);
}

// The refusals of the arguments and of the file's status: the family, the message and that no
// file was written.
struct RefusalCase
{
    const char* name;
    const char* setup;
    std::string arguments;
    const char* kind;
    std::string message;
};

// A mode given as an argument must be lower case, and a wrong one is data::invalid with the value
// in the message. One taken from STATE is vdn::invalid and the message names only the parameter.
// That row's save still names a file, so the mode falls back to STATE on its own.
std::vector<RefusalCase> refusalCases()
{
    return {
        {"WordWithoutEquals", "", "object", "vdn::invalid",
         "Syntax error: savestate parameters should have the format: param=value"},
        {"UnknownParameter", "", "file=x", "vdn::invalid",
         "Invalid parameter in savestate: 'file'."},
        {"ModeIsLowerCaseOnly", "", "mode=Overwrite", "data::invalid",
         "Invalid parameter value: 'Overwrite'."},
        {"UnknownMode", "", "mode=append", "data::invalid", "Invalid parameter value: 'append'."},
        {"ModeFromStateNotKnown", "STATE:\n  Save State Mode = Append\nEND\n", "", "vdn::invalid",
         "Invalid parameter value: mode."},
    };
}

class RefusalTest : public WriteStateTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(RefusalTest, RefusesAndWritesNothing)
{
    const RefusalCase& row = GetParam();
    if (*row.setup)
        StateFileHost::run(row.setup);
    // Gives the save something to write, so the empty directory below comes from the refusal and
    // not from an empty database.
    StateFileHost::run("VIEW: v\n  Title = V\nEND\n");
    save(row.arguments);
    ASSERT_EQ(StateFileHost::reports().size(), 1u);
    const ErrorMsg report = StateFileHost::reports().front();
    EXPECT_EQ(report.kind(), row.kind);
    EXPECT_EQ(report.message(), row.message);
    EXPECT_EQ(report.className(), "WriteStateExecutor");
    EXPECT_EQ(report.methodName(), "invoke");
    EXPECT_EQ(report.errorType(), 4);
    // Neither s.kst nor a temporary file may be there, and no change may be registered: a refusal
    // must have no lasting effect.
    EXPECT_EQ(m_dir.names(), std::vector<std::string>());
    EXPECT_TRUE(m_host.fileChanges->changes().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusalTest, ::testing::ValuesIn(refusalCases()),
                         [](const auto& p_info) { return std::string(p_info.param.name); });

TEST_F(WriteStateTest, ModeNoneRefusesAnExistingFileAndAFailedStatusQuery)
{
    const std::string file = m_dir.file("s.kst");
    writeText(file, "previous");
    save("mode=none");
    EXPECT_EQ(StateFileHost::reportTexts(),
              std::vector<std::string>{"Overwrite not allowed: " + file});
    EXPECT_EQ(readText(file), "previous");

    ::unlink(file.c_str());
    auto faults = std::make_unique<sys::FaultInjectingFileSystem>();
    // The file is gone by now, so mode none would allow the save; the failed status query is what
    // causes the refusal. Only the first query fails, with EACCES.
    faults->failNth(sys::FaultInjectingFileSystem::Call::statusError, 1, EACCES);
    sys::FileSystem::install(std::move(faults));
    save("mode=none");
    EXPECT_EQ(StateFileHost::reportTexts(),
              std::vector<std::string>{"File status error: '" + file + "' - " +
                                       Error::getSystemError(EACCES) + "."});
    EXPECT_EQ(m_dir.names(), std::vector<std::string>());

    // The same file system is still installed, but its one failure is used up, so this query
    // succeeds.
    save("mode=none"); // the file does not exist: saved
    EXPECT_EQ(StateFileHost::reportTexts(), std::vector<std::string>());
    EXPECT_EQ(m_dir.names(), std::vector<std::string>{"s.kst"});
}

// The first word must be the command's own name. With no words, or another command's name, invoke
// throws to its direct caller.
TEST_F(WriteStateTest, CheckedWordsComeFirst)
{
    EXPECT_THROW(m_host.writer->invoke({}), internal::badParam);
    EXPECT_THROW(m_host.writer->invoke({"readstate"}), internal::badParam);
}

} // namespace
} // namespace statefiles
} // namespace qor
