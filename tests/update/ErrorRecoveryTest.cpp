// A failed command text changes nothing: the database, the parser's own data and the history
// stacks are exactly as before it, and the next text behaves as if the failed one had never
// been sent (its undo record holds the values the database really had).

#include "UpdateTestHost.h"

#include <gmock/gmock.h>

namespace qor
{
namespace test
{
namespace
{

struct FailingText
{
    const char* name;
    std::string text;
    vdnUpdateMode mode;
    bool failsInUpdatePass; // the object's update() throws once
};

std::ostream& operator<<(std::ostream& p_os, const FailingText& p_case)
{
    return p_os << p_case.name;
}

class ErrorRecovery : public UpdateTestHost, public ::testing::WithParamInterface<FailingText>
{
protected:
    struct World
    {
        std::string database;
        std::string parser;
        std::size_t undo;
        std::size_t redo;

        bool operator==(const World& p_other) const
        {
            return database == p_other.database && parser == p_other.parser &&
                   undo == p_other.undo && redo == p_other.redo;
        }
    };

    World world() const { return {databaseState(), parserState(), undoSteps(), redoSteps()}; }

    // An existing object with set values, two undo steps and a redo step waiting.
    void buildBase()
    {
        run("T:base\n p = 0\n limited = b\nEND");
        run("T:base\n q = 1\nEND");
        run("T:base\n p = 2\nEND");
        run("> undo");
        ASSERT_EQ(2u, undoSteps());
        ASSERT_EQ(1u, redoSteps());
        ASSERT_TRUE(reports().empty());
    }

    // Walks the whole history back and forth from the base, then records a new step and undoes
    // it; the world after each text.
    std::vector<World> walkHistory()
    {
        const std::vector<std::string> texts = {"> redo", "> undo", "> undo",   "> undo", "> redo",
                                                "> redo", "> redo", followUp(), "> undo"};
        std::vector<World> worlds;
        for (const std::string& text : texts) {
            run(text);
            worlds.push_back(world());
        }
        return worlds;
    }

    void runFailing(const FailingText& p_failing)
    {
        if (p_failing.failsInUpdatePass) {
            failNextUpdate();
        }
        run(p_failing.text, p_failing.mode);
    }

    static void failNextUpdate()
    {
        updateHook() = [](VDNObject&) {
            updateHook() = nullptr;
            throw data::invalid("TestDataObject", "update", "update failed", errtype::error);
        };
    }

    // Touches the objects and values the failing texts touched; the undo must restore exactly
    // the base.
    static const char* followUp()
    {
        return "T:a\n p = 2\n q = 2\nEND\nT:base\n p = 3\n limited = a\nEND";
    }
};

TEST_P(ErrorRecovery, FailedTextChangesNothingAndTheNextTextBehavesAsOnAFreshDatabase)
{
    const FailingText& failing = GetParam();

    // Reference: the follow-up and its undo on the base alone.
    buildBase();
    const World base = world();
    run(followUp());
    const World followed = world();
    run("> undo");
    const World undone = world();
    ASSERT_TRUE(reports().empty());
    ASSERT_EQ(base.database, undone.database);

    TearDown();
    SetUp();
    buildBase();
    ASSERT_EQ(base, world());

    runFailing(failing);
    EXPECT_FALSE(reports().empty()) << "the text must fail";
    EXPECT_EQ(base.database, databaseState());
    EXPECT_EQ(base.parser, parserState());
    EXPECT_EQ(base.undo, undoSteps());
    EXPECT_EQ(base.redo, redoSteps()) << "a failed text keeps the redo step";
    EXPECT_FALSE(m_executive.inObjectUpdate());
    clearReports();

    run(followUp());
    EXPECT_EQ(followed.database, databaseState());
    EXPECT_EQ(followed.parser, parserState());
    run("> undo");
    EXPECT_EQ(undone.database, databaseState()) << "undo restores what the database had";
    EXPECT_EQ(undone.parser, parserState());
    EXPECT_TRUE(reports().empty());
}

// Undo and redo work after the failed text as they would have without it: every step of the
// history is still there, in its place, and restores the values it recorded.
TEST_P(ErrorRecovery, HistoryWalksAsIfTheFailedTextNeverRan)
{
    buildBase();
    const std::vector<World> expected = walkHistory();
    ASSERT_TRUE(reports().empty());

    TearDown();
    SetUp();
    buildBase();
    runFailing(GetParam());
    ASSERT_FALSE(reports().empty()) << "the text must fail";
    clearReports();

    const std::vector<World> walked = walkHistory();
    ASSERT_EQ(expected.size(), walked.size());
    for (std::size_t text = 0; text < expected.size(); ++text) {
        EXPECT_EQ(expected[text].database, walked[text].database) << "after text " << text;
        EXPECT_EQ(expected[text].parser, walked[text].parser) << "after text " << text;
        EXPECT_EQ(expected[text].undo, walked[text].undo) << "after text " << text;
        EXPECT_EQ(expected[text].redo, walked[text].redo) << "after text " << text;
    }
    EXPECT_TRUE(reports().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ErrorRecovery,
    ::testing::Values(
        FailingText{"SyntaxErrorOnThirdLineOfBlock", "T:a\n p = 1\n this is not vdn\nEND", 1,
                    false},
        FailingText{"SyntaxErrorAfterChangingExisting", "T:base\n p = 9\n q = 9\n what?\nEND", 1,
                    false},
        FailingText{"FailingActionAfterParameterLines", "T:a\n p = 1\n> fail\n q = 7\nEND", 1,
                    false},
        FailingText{"UnknownAction", "T:base\n p = 8\nEND\n> nosuchaction", 1, false},
        FailingText{"ValueRefusedByTheDatabase", "T:a\n p = 1\n limited = c\nEND", 1, false},
        FailingText{"ValueRefusedOnExistingObject", "T:base\n p = 4\n limited = c\nEND", 1, false},
        FailingText{"ValueRefusedUnderMode0", "T:a\n p = 1\nEND\nT:base\n limited = c\nEND", 0,
                    false},
        FailingText{"ParameterUnknownToTheObject", "T:a\n p = 1\n nosuch = 3\nEND", 1, false},
        FailingText{"TypeUnknownToTheFactory", "T:a\n p = 1\nEND\nNOTYPE:x\n p = 1\nEND", 1, false},
        FailingText{"TooManyEnds", "T:a\n p = 1\nEND\nEND", 1, false},
        FailingText{"UpdatePassFails", "T:a\n p = 1\nEND\nT:base\n p = 5\nEND", 1, true},
        FailingText{"NoActionValueRefused", "T:base\n p = 6\n limited = c\nEND", 2, false}),
    [](const ::testing::TestParamInfo<FailingText>& p_info) { return p_info.param.name; });

// Texts that undo or redo a step and then fail: the recovery replays the undo or redo back, and
// the steps it took off their stacks return to them.
INSTANTIATE_TEST_SUITE_P(
    UndoneStepRestored, ErrorRecovery,
    ::testing::Values(
        FailingText{"FailureAfterAnUndoInTheSameText", "> undo\n> fail", 1, false},
        FailingText{"FailureAfterARedoInTheSameText", "> redo\n> fail", 1, false},
        FailingText{"FailureAfterTwoUndosInTheSameText", "> undo\n> undo\n> fail", 1, false},
        FailingText{"ChangesAfterAnUndoThenFailure", "> undo\nT:base\n p = 7\nEND\n> fail", 1,
                    false},
        FailingText{"ChangesAfterARedoThenFailure", "> redo\nT:a\n p = 1\nEND\n> fail", 1, false},
        FailingText{"UndoWhosePassFails", "> undo", 1, true},
        FailingText{"RedoWhosePassFails", "> redo", 1, true},
        FailingText{"UndoRefusedInASessionFile",
                    "FILE PROCESSING:\n Processing Mode = Session\nEND\n> undo", 1, false}),
    [](const ::testing::TestParamInfo<FailingText>& p_info) { return p_info.param.name; });

// Undo and redo inside a failed text, mixed with the text's own changes: the recovery takes all
// of it back, newest first, and every step goes back to where it was, so undo and redo walk the
// same history afterwards.
TEST_F(ErrorRecovery, UndoAndRedoInsideAFailedTextAreTakenBackWithTheirSteps)
{
    buildBase();
    const World base = world();
    run("> redo");
    const World threeSteps = world();
    run("> undo");
    run("> undo");
    const World undoneOnce = world();
    ASSERT_TRUE(reports().empty());

    for (const char* text :
         {"> undo\n> redo\n> fail", "> undo\n> undo\n> fail", "T:z\n p = 9\nEND\n> undo\n> fail",
          "> redo\nT:z\n p = 9\nEND\n> undo\n> undo\n> redo\n> fail",
          "> undo\nT:z\n p = 9\nEND\n> redo\n> fail"}) {
        TearDown();
        SetUp();
        buildBase();
        run(text);
        EXPECT_EQ(std::vector<std::string>{"deliberate failure"}, reportTexts()) << text;
        EXPECT_EQ(base, world()) << text;
        clearReports();

        run("> redo");
        EXPECT_EQ(threeSteps, world()) << text;
        run("> undo");
        run("> undo");
        EXPECT_EQ(undoneOnce, world()) << text;
        EXPECT_TRUE(reports().empty()) << text;
    }
}

} // namespace
} // namespace test
} // namespace qor
