// Command texts through the facade change the database, and undo and redo walk the history back
// and forth: every state reached by undo or redo must equal the state that text once produced,
// in the database and in the parser's own data.

#include "UpdateTestHost.h"

#include "QORVDNCore/NotifyType.h"

#include <gmock/gmock.h>

namespace qor
{
namespace test
{
namespace
{

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Each test runs command texts through the host and takes a snapshot after the ones that matter.
// Later undo and redo texts are checked against those snapshots and against the lengths of the
// undo and redo histories. A snapshot holds plain strings, so later texts cannot change it. Tests
// that expect exact reports clear them first, because reports pile up over several runs.
class HistoryEndToEnd : public UpdateTestHost
{
protected:
    struct Snapshot
    {
        std::string database;
        std::string parser;
    };

    Snapshot snapshot() const { return {databaseState(), parserState()}; }

    void expectState(const Snapshot& p_expected, const std::string& p_when) const
    {
        EXPECT_EQ(p_expected.database, databaseState()) << p_when;
        EXPECT_EQ(p_expected.parser, parserState()) << p_when;
    }
};

TEST_F(HistoryEndToEnd, EveryStepIsUndoneAndRedoneToTheStateItMade)
{
    // The texts differ in kind on purpose: creation with a child, a changed value, deletion of the
    // child alone, a parameter set for the first time on an existing object, and deletion of the
    // whole object.
    const std::vector<std::string> steps = {
        "T:a\n p = 1\n q = 2\n T:b\n  p = child\n END\nEND",
        "T:a\n p = 5\nEND",
        "> delete /T:a/T:b",
        "T:a\n limited = b\nEND",
        "> delete /T:a",
    };
    // This list is one longer than the steps: states[i] is the state before step i and states[i +
    // 1] the one after it, with the untouched host at index 0.
    std::vector<Snapshot> states = {snapshot()};
    for (const std::string& step : steps) {
        run(step);
        EXPECT_TRUE(reports().empty()) << step;
        states.push_back(snapshot());
    }
    // The loops below run one undo or redo per text, so they only make sense if every text became
    // exactly one step.
    ASSERT_EQ(steps.size(), undoSteps());
    EXPECT_FALSE(has("/T:a"));

    // The test compares before it decrements, so the body sees 4 down to 0 for five steps and the
    // unsigned index is never used after wrapping.
    for (std::size_t step = steps.size(); step-- > 0;) {
        run("> undo");
        expectState(states[step], "after undoing step " + std::to_string(step));
    }
    EXPECT_EQ(0u, undoSteps());
    EXPECT_EQ(steps.size(), redoSteps());

    // Counting starts at 1 because the first redo leads from states[0] to states[1].
    for (std::size_t step = 1; step <= steps.size(); ++step) {
        run("> redo");
        expectState(states[step], "after redoing step " + std::to_string(step));
    }
    EXPECT_EQ(steps.size(), undoSteps());
    EXPECT_EQ(0u, redoSteps());
    EXPECT_TRUE(reports().empty());
}

// Checks the values themselves, since comparing snapshots would not notice a state that is wrong
// in the same way each time.
TEST_F(HistoryEndToEnd, FirstStepCreatesObjectsWithParametersAndChildren)
{
    run("T:a\n p = 1\n q = 2\n T:b\n  p = child\n END\nEND");
    EXPECT_EQ("1", value("/T:a", "p"));
    EXPECT_EQ("2", value("/T:a", "q"));
    EXPECT_EQ("child", value("/T:a/T:b", "p"));
    EXPECT_EQ(1u, undoSteps());
}

TEST_F(HistoryEndToEnd, TwoUndosInOneTextAreRedoneByOneRedo)
{
    const Snapshot fresh = snapshot();
    run("T:a\n p = 1\nEND");
    run("T:a\n p = 2\nEND");
    const Snapshot two = snapshot();

    // Both undos belong to one text, so they leave a single redo step: two undo steps become one
    // redo step, and its redo becomes one undo step, not two.
    run("> undo\n> undo");
    expectState(fresh, "after two undos");
    EXPECT_EQ(1u, redoSteps());

    run("> redo");
    expectState(two, "after one redo");
    EXPECT_EQ(0u, redoSteps());
    EXPECT_EQ(1u, undoSteps()) << "the redo is one step";
}

TEST_F(HistoryEndToEnd, RedoOfCreateDeleteRecreateKeepsTheObject)
{
    // One text creates, deletes and re-creates one object; its redo replays all three.
    run("T:a\n p = 1\nEND\n> delete /T:a\nT:a\n p = 2\nEND");
    ASSERT_EQ("2", value("/T:a", "p"));
    const Snapshot made = snapshot();
    run("> undo");
    // The object did not exist before the text, so undoing all three actions must leave none, not
    // the first one with p = 1.
    EXPECT_FALSE(has("/T:a"));
    run("> redo");
    expectState(made, "after redo");
}

TEST_F(HistoryEndToEnd, NothingToUndoAndNothingToRedoAreNotices)
{
    const std::vector<std::pair<std::string, std::string>> cases = {{"> undo", "Nothing to undo"},
                                                                    {"> redo", "Nothing to redo"}};
    for (const auto& [text, notice] : cases) {
        clearReports();
        const std::vector<int> notes = notesOf(text);
        ASSERT_EQ(1u, reports().size()) << text;
        EXPECT_EQ(notice, reports()[0].message());
        EXPECT_EQ(errtype::notice, reports()[0].errorType());
        // Only the second and third notifications depend on the command: undo expects 0, 8, 9, 18,
        // 1 and redo 0, 10, 11, 18, 1.
        const int begin = text == "> undo" ? 8 : 10;
        EXPECT_THAT(notes, ElementsAre(0, begin, begin + 1, 18, 1)) << text;
        EXPECT_EQ(0u, undoSteps());
        EXPECT_EQ(0u, redoSteps());
    }
}

TEST_F(HistoryEndToEnd, UndoIsRefusedWhileASessionFileIsReplayed)
{
    // Gives the history a step, so that the refusal below cannot come from having nothing to undo.
    run("T:a\n p = 1\nEND");
    run("FILE PROCESSING:\n Processing Mode = Session\nEND");
    ASSERT_TRUE(has("/FILE PROCESSING"));
    const Snapshot before = snapshot();
    const std::size_t steps = undoSteps();

    const std::vector<int> notes = notesOf("> undo");
    ASSERT_FALSE(reports().empty());
    EXPECT_THAT(reports()[0].message(), HasSubstr("Undo is not supported in a session file.\n"));
    EXPECT_EQ(errtype::error, reports()[0].errorType());
    expectState(before, "after the refused undo");
    EXPECT_EQ(steps, undoSteps());
    EXPECT_THAT(notes, ElementsAre(VDN_PARSE_BEGIN, VDN_ERROR_RECOVERY_BEGIN,
                                   VDN_ERROR_RECOVERY_END, VDN_PARSE_END))
        << "no undo notifications, recovery only";

    clearReports();
    // The ordinary notice for an empty redo history shows that redo got past the session check
    // that stops undo.
    run("> redo");
    EXPECT_EQ(std::vector<std::string>{"Nothing to redo"}, reportTexts()) << "redo still runs";
}

TEST_F(HistoryEndToEnd, ClearUndoDropsAllHistoryAndTheRestOfTheTextIsOneStep)
{
    run("T:a\n p = 1\nEND");
    run("T:a\n p = 2\nEND");
    run("> undo");
    ASSERT_EQ(1u, redoSteps());

    // The first q = 1 is applied before the history is dropped, so it can no longer be undone. The
    // remaining step only changes q from 1 to 2, and p stays at 1 from the earlier undo.
    run("T:a\n q = 1\nEND\n> clearundo\nT:a\n q = 2\nEND");
    EXPECT_EQ(1u, undoSteps());
    EXPECT_EQ(0u, redoSteps());
    run("> undo");
    EXPECT_EQ("1", value("/T:a", "q")) << "only what followed clearundo is undone";
    EXPECT_EQ("1", value("/T:a", "p"));
}

// An object whose update throws once, on the first pass that reaches it.
void failNextUpdate()
{
    updateHook() = [](VDNObject&) {
        // Cleared before the throw, as nothing after it runs; a hook left in place would also
        // throw in the update pass of the recovery.
        updateHook() = nullptr;
        throw data::invalid("TestDataObject", "update", "update failed", errtype::error);
    };
}

// A failed undo or redo does not send its end notification (a host reads it as "done"); the
// recovery's notifications close it for observers.
TEST_F(HistoryEndToEnd, AFailedUndoOrRedoSendsNoEndNotification)
{
    run("T:a\n p = 1\nEND");
    run("T:a\n p = 2\nEND");
    const Snapshot two = snapshot();

    failNextUpdate();
    // The modify pair is closed even though the update threw, but no VDN_UNDO_END follows it.
    EXPECT_THAT(notesOf("> undo"),
                ElementsAre(VDN_PARSE_BEGIN, VDN_UNDO_BEGIN, VDN_MODIFY_BEGIN, VDN_MODIFY_END,
                            VDN_UNDO_ERROR_RECOVERY_BEGIN, VDN_MODIFY_BEGIN, VDN_MODIFY_END,
                            VDN_UNDO_ERROR_RECOVERY_END, VDN_PARSE_END));
    EXPECT_EQ(std::vector<std::string>{"update failed"}, reportTexts());
    expectState(two, "the failed undo is recovered");
    EXPECT_EQ(2u, undoSteps()) << "the step the failed undo took is back";
    EXPECT_EQ(0u, redoSteps());

    // This undo succeeds because the hook removed itself, and it provides the step for the redo to
    // fail on.
    run("> undo");
    ASSERT_EQ(1u, redoSteps());
    const Snapshot one = snapshot();
    clearReports();
    failNextUpdate();
    // A failed redo is recovered under the general error recovery notifications, not under the
    // undo ones seen above.
    EXPECT_THAT(notesOf("> redo"),
                ElementsAre(VDN_PARSE_BEGIN, VDN_REDO_BEGIN, VDN_MODIFY_BEGIN, VDN_MODIFY_END,
                            VDN_ERROR_RECOVERY_BEGIN, VDN_MODIFY_BEGIN, VDN_MODIFY_END,
                            VDN_ERROR_RECOVERY_END, VDN_PARSE_END));
    EXPECT_EQ(std::vector<std::string>{"update failed"}, reportTexts());
    expectState(one, "the failed redo is recovered");
    EXPECT_EQ(1u, redoSteps()) << "the step the failed redo took is back";

    clearReports();
    run("> redo");
    expectState(two, "the kept step is redone");
    EXPECT_TRUE(reports().empty());
}

TEST_F(HistoryEndToEnd, DebugSwitchesVerboseReporting)
{
    run("> db verbose_on\n> debug verbose_off");
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ((std::vector<bool>{true, false}), m_verbose.calls);
    EXPECT_TRUE(reports().empty());

    // The count of arguments is checked before the option, which is matched with its case. The
    // messages say 'debug' even when the text used the short form.
    const std::vector<std::pair<std::string, std::string>> failures = {
        {"> debug", "Action 'debug' requires 1 argument(s). Received 0 argument(s)."},
        {"> db a, b", "Action 'debug' requires 1 argument(s). Received 2 argument(s)."},
        {"> db loud", "Option 'loud' in action 'debug' is not recognized."},
        {"> debug Verbose_On", "Option 'Verbose_On' in action 'debug' is not recognized."},
    };
    for (const auto& [text, message] : failures) {
        clearReports();
        run(text);
        EXPECT_EQ(std::vector<std::string>{message}, reportTexts()) << text;
    }
    EXPECT_EQ(2u, m_verbose.calls.size()) << "a refused option switches nothing";
}

TEST(HistoryCommandsConstruction, RefuseMissingCollaborators)
{
    EXPECT_THROW(UndoExecutor(nullptr), internal::error);
    EXPECT_THROW(RedoExecutor(nullptr), internal::error);
    EXPECT_THROW(ClearUndoStacksExecutor(nullptr), internal::error);
    EXPECT_THROW(DebugExecutor(nullptr), internal::nullPointer);
    // Without a throw this block would pass silently; the first expectation above is what proves
    // that the constructor throws.
    try {
        UndoExecutor undo(nullptr);
    } catch (const internal::error& e) {
        EXPECT_EQ("UndoExecutor", e.className());
        EXPECT_EQ("constructor", e.methodName());
        EXPECT_EQ("Pointer to Executive not set.", e.getMessage());
    }
}

} // namespace
} // namespace test
} // namespace qor
