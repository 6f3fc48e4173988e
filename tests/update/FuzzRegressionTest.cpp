// Faults the command fuzzer found on the road from the parser's change list to the database,
// each as the smallest text that shows it.

#include "UpdateTestHost.h"

#include <gmock/gmock.h>

#include <string>

namespace qor
{
namespace test
{
namespace
{

using FuzzRegression = UpdateTestHost;
using ::testing::ElementsAre;

// A header with an empty name ("T:") of a type that is no singleton: the parser names the object
// "/T", the database would have filed it as "/T:T", where its parameters and its undo never
// reached it. The text is refused and changes nothing, also in the parser's data.
TEST_F(FuzzRegression, HeaderWithoutNameOfANonSingletonTypeIsRefused)
{
    run("T:kept\np = 1\nEND\n");
    const std::string before = databaseState();
    const std::string parserBefore = parserState();
    clearReports();

    run("T:kept\np = 2\nEND\nT:\np = x\nEND\n");

    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].message(),
              "Object '/T' cannot be created: the database would name it '/T:T'.");
    EXPECT_EQ(reports()[0].errorType(), errtype::error);
    EXPECT_EQ(databaseState(), before);
    EXPECT_EQ(parserState(), parserBefore);
    EXPECT_EQ(undoSteps(), 1u);

    // The next text behaves as if the failed one had never been sent.
    run("T:next\np = 3\nEND\n");
    run("> undo");
    EXPECT_EQ(databaseState(), before);
}

// A block that sets nothing makes the object known to the parser only; the next text's first
// parameter creates it in the database. Undoing that text must delete it again, ancestors
// included, although the parser recorded no creation for them.
TEST_F(FuzzRegression, ObjectsFirstSetByALaterTextAreDeletedByItsUndo)
{
    run("T:kept\np = 1\nEND\n");
    const std::string before = databaseState();
    run("T:v\nT:w\nEND\nEND\n");
    EXPECT_EQ(databaseState(), before) << "a block that sets nothing creates nothing";

    run("T:v\nT:w\np = 2\nEND\nEND\n");
    EXPECT_NE(databaseState(), before);
    run("> undo");
    EXPECT_EQ(databaseState(), before);
    EXPECT_TRUE(reports().empty());

    run("> redo");
    run("T:v\nT:w\np = 3\nEND\nEND\n");
    run("> undo");
    run("> undo");
    EXPECT_EQ(databaseState(), before);
    EXPECT_TRUE(reports().empty());
}

// A text whose last line is "> updatemode ..." gets no closing "> update": the changes read before
// it must still reach the database and its undo step, not stay in the parser's data alone.
TEST_F(FuzzRegression, ChangesBeforeAClosingUpdateModeLineAreApplied)
{
    run("T:a\np = 1\nEND\n> updatemode object=/T:a, mode=suspend\n", 0);
    EXPECT_EQ("1", value("/T:a", "p"));
    EXPECT_EQ(undoSteps(), 1u);
    run("> undo");
    EXPECT_FALSE(has("/T:a"));
    EXPECT_EQ(parserState(), "");

    // A root parameter is refused by the database; before, it stayed in the parser's data.
    clearReports();
    run("x = 1\n> updatemode object=/T:a\n");
    ASSERT_FALSE(reports().empty());
    EXPECT_EQ(parserState(), "");
    EXPECT_EQ(undoSteps(), 0u);
}

// "> update noaction" creates no object, yet the parser keeps the object and the step its
// inverse. Undoing that step removed a parameter from an object the database never had and
// recorded a creation as its inverse: the redo, or the recovery of a text that failed after the
// undo, then created the object for real, with values the database refuses (an unknown type
// here), so the recovery itself failed and the history was left changed.
TEST_F(FuzzRegression, UndoOfANoActionStepCreatesNothingOnReplay)
{
    const std::string before = databaseState();
    const std::string parserBefore = parserState();

    run("W:\ne=\n> update noaction\nEND\n> undo\ne");

    EXPECT_THAT(reportTexts(), ElementsAre("Invalid VDN line: 'e'."));
    EXPECT_EQ(databaseState(), before);
    EXPECT_EQ(parserState(), parserBefore);
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_EQ(redoSteps(), 0u);

    // Redone, the no-action step still creates nothing: a value the database would refuse never
    // reaches it.
    clearReports();
    run("T:z\nlimited = c\n> update noaction\nEND\n> undo\n> redo");
    EXPECT_TRUE(reports().empty()) << reportTexts().front();
    EXPECT_FALSE(has("/T:z"));
    EXPECT_EQ(databaseState(), before);
}

} // namespace
} // namespace test
} // namespace qor
