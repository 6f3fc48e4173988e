// Undo, redo and recovery over the three history stacks, on the real executive: one step per
// outermost text, the notices for an empty stack, what clears the redo stack, recovery of failed
// replays, and undo and redo called by the host outside any text.

#include "InterpreterHost.h"
#include "InterpreterTestSupport.h"
#include "QORVDNCore/NotifyType.h"

#include "QORVDNAPI/ChangeListModifierIF.h"

namespace qor
{
namespace test
{
namespace
{

using Numbers = std::vector<int>;
using Words = std::vector<std::string>;

class UndoRedoTest : public InterpreterHost
{
protected:
    void setX(const std::string& p_value) { run("A:a\n  x = " + p_value + "\nEND"); }
    static std::string x() { return value("/A:a", "x"); }
};

TEST_F(UndoRedoTest, OneStepPerOutermostTextWithItsNestedTexts)
{
    run("A:a\n  x = 1\nEND\n> nest\nE:e\n  z = 1\nEND");
    EXPECT_EQ(undoSteps(), 1u);

    run("> undo");
    EXPECT_EQ(databaseState(), "");
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_EQ(redoSteps(), 1u);

    run("> redo");
    EXPECT_EQ(x(), "1");
    EXPECT_EQ(value("/B:b", "y"), "1");
    EXPECT_EQ(value("/E:e", "z"), "1");
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(redoSteps(), 0u);
    EXPECT_TRUE(parser()->doesPathExist("/E:e"));
}

TEST_F(UndoRedoTest, UndoNotifiesAndRedoRestoresTheValue)
{
    setX("1");
    setX("2");
    forgetHistory();

    run("> undo");
    EXPECT_EQ(x(), "1");
    EXPECT_EQ(notifications(),
              (Numbers{VDN_PARSE_BEGIN, VDN_UNDO_BEGIN, VDN_MODIFY_BEGIN, VDN_MODIFY_END,
                       VDN_UNDO_END, VDN_PARSE_SUCCESS, VDN_PARSE_END}));

    forgetHistory();
    run("> redo");
    EXPECT_EQ(x(), "2");
    EXPECT_EQ(notifications(),
              (Numbers{VDN_PARSE_BEGIN, VDN_REDO_BEGIN, VDN_MODIFY_BEGIN, VDN_MODIFY_END,
                       VDN_REDO_END, VDN_PARSE_SUCCESS, VDN_PARSE_END}));
}

TEST_F(UndoRedoTest, TwoUndosInOneTextMakeOneRedoEntry)
{
    setX("1");
    setX("2");
    run("> undo\n> undo");
    EXPECT_EQ(databaseState(), "");
    EXPECT_EQ(redoSteps(), 1u);

    run("> redo");
    EXPECT_EQ(x(), "2");
    EXPECT_EQ(redoSteps(), 0u);
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(UndoRedoTest, EmptyStacksGiveNoticesAndChangeNothing)
{
    setX("1");
    run("> undo");
    ASSERT_EQ(redoSteps(), 1u);
    run("> undo");
    forgetHistory();

    run("> undo");
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(asReport(reports()[0]),
              Report("VDNInterface", "getHistoryChanges", "Nothing to undo", errtype::notice));
    EXPECT_EQ(notifications(), (Numbers{VDN_PARSE_BEGIN, VDN_UNDO_BEGIN, VDN_UNDO_END,
                                        VDN_PARSE_SUCCESS, VDN_PARSE_END}));
    EXPECT_EQ(redoSteps(), 1u);
    EXPECT_TRUE(m_interpreter->getRedoStack().isDelimited());

    run("> redo");
    forgetHistory();
    run("> redo");
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(asReport(reports()[0]),
              Report("VDNInterface", "getHistoryChanges", "Nothing to redo", errtype::notice));
    EXPECT_EQ(notifications(), (Numbers{VDN_PARSE_BEGIN, VDN_REDO_BEGIN, VDN_REDO_END,
                                        VDN_PARSE_SUCCESS, VDN_PARSE_END}));
    EXPECT_EQ(x(), "1");
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(UndoRedoTest, NewChangeClearsTheRedoStackAndAQueryDoesNot)
{
    setX("1");
    setX("2");
    run("> undo");
    ASSERT_EQ(redoSteps(), 1u);

    run("> query");
    EXPECT_EQ(redoSteps(), 1u);

    setX("3");
    EXPECT_EQ(redoSteps(), 0u);
    EXPECT_EQ(undoSteps(), 2u);
}

TEST_F(UndoRedoTest, UndoInsideAChangingTextUndoesThatTextsOwnEntry)
{
    setX("1");
    run("A:a\n  x = 5\nEND\n> undo");
    EXPECT_EQ(x(), "1");
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(redoSteps(), 1u);
}

TEST_F(UndoRedoTest, ClearUndoInsideATextKeepsOnlyWhatFollowsIt)
{
    setX("1");
    run("B:b\n  y = 1\nEND\n> clearundo\nE:e\n  z = 1\nEND");
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(redoSteps(), 0u);

    run("> undo");
    EXPECT_FALSE(has("/E:e"));
    EXPECT_EQ(value("/B:b", "y"), "1");
}

TEST_F(UndoRedoTest, FailedTextKeepsTheRedoStack)
{
    setX("1");
    setX("2");
    run("> undo");
    run("A:a\n  x = 9\nEND\n> fail");
    EXPECT_EQ(x(), "1");
    EXPECT_EQ(redoSteps(), 1u);
    EXPECT_EQ(undoSteps(), 1u);
}

// The recovery's own pass fails: the cause and the unstable state are reported, nothing further
// is tried, and the next text runs normally.
TEST_F(UndoRedoTest, FailedRecoveryIsReportedAsUnstable)
{
    run("T:t\n  p = 0\nEND");
    updateHook() = [](VDNObject&) {
        if (VDNInterface::instance()->getUndoMode() == VDNInterface::ERROR_RECOVERY)
            throw data::invalid("TestDataObject", "update", "recovery pass failed", errtype::error);
    };
    forgetHistory();

    run("T:t\n  p = 1\nEND\n> fail");

    ASSERT_EQ(reports().size(), 3u);
    EXPECT_EQ(asReport(reports()[0]), deliberateFailure());
    EXPECT_EQ(asReport(reports()[1]),
              Report("TestDataObject", "update", "recovery pass failed", errtype::error));
    EXPECT_EQ(asReport(reports()[2]),
              Report("VDNInterface", "parseHistory",
                     "An attempt to recover from a previous error has failed.\n"
                     "The application is likely to be in an unstable state.",
                     errtype::fatal));
    EXPECT_EQ(m_interpreter->getEntryCount(), 0);
    EXPECT_EQ(m_interpreter->getRecoveryStack().size(), 0u);
    EXPECT_FALSE(m_executive.inObjectUpdate());

    updateHook() = nullptr;
    forgetHistory();
    setX("2");
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(x(), "2");
}

TEST_F(UndoRedoTest, ModifierReachesUndoEntriesOnly)
{
    static int destroyed = 0;
    struct Modifier : ChangeListModifierIF
    {
        ~Modifier() override { ++destroyed; }
    };
    destroyed = 0;
    auto* modifier = new Modifier();
    m_interpreter->registerChangeListModifier(modifier);

    setX("1");
    EXPECT_EQ(m_interpreter->getUndoStack().top()->getModifier(), modifier);
    run("> undo");
    EXPECT_EQ(m_interpreter->getRedoStack().top()->getModifier(), nullptr);

    m_interpreter->registerChangeListModifier(new Modifier());
    EXPECT_EQ(destroyed, 1);
    VDNInterface::destroyInstance();
    EXPECT_EQ(destroyed, 2);
}

// Handing the interpreter the modifier it already owns must not destroy it under its entries.
TEST_F(UndoRedoTest, RegisteringTheOwnedModifierAgainKeepsIt)
{
    static int destroyed = 0;
    struct Modifier : ChangeListModifierIF
    {
        ~Modifier() override { ++destroyed; }
    };
    destroyed = 0;
    auto* modifier = new Modifier();
    m_interpreter->registerChangeListModifier(modifier);
    m_interpreter->registerChangeListModifier(modifier);
    EXPECT_EQ(destroyed, 0);

    setX("1");
    EXPECT_EQ(m_interpreter->getUndoStack().top()->getModifier(), modifier);
    VDNInterface::destroyInstance();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(UndoRedoTest, UndoModeNamesAreTheShownOnes)
{
    std::vector<std::string> names;
    command("mode",
            [&](const Words&) { names.push_back(VDNInterface::instance()->getUndoModeString()); });
    setX("1");
    run("> mode\n> undo\n> mode\n> redo\n> mode");
    EXPECT_EQ(names, (std::vector<std::string>{"NORMAL", "UNDO", "REDO"}));
}

// Outside any text each host call is a step of its own: the stacks are closed and the mode is
// NORMAL again, so two calls make two redo steps and the next text records into the undo stack.
TEST_F(UndoRedoTest, HostUndoAndRedoOutsideATextAreStepsOfTheirOwn)
{
    setX("1");
    setX("2");
    setX("3");

    m_interpreter->undo();
    EXPECT_EQ(m_interpreter->getUndoMode(), VDNInterface::NORMAL);
    EXPECT_TRUE(m_interpreter->getRedoStack().isDelimited());
    m_interpreter->undo();
    EXPECT_EQ(x(), "1");
    EXPECT_EQ(redoSteps(), 2u) << "each call is one step";

    m_interpreter->redo();
    EXPECT_EQ(m_interpreter->getUndoMode(), VDNInterface::NORMAL);
    EXPECT_TRUE(m_interpreter->getUndoStack().isDelimited());
    run("> redo");
    EXPECT_EQ(x(), "3");
    EXPECT_EQ(undoSteps(), 3u);
    EXPECT_EQ(redoSteps(), 0u);

    m_interpreter->undo();
    setX("5");
    EXPECT_EQ(redoSteps(), 0u) << "the next text is a new step in the undo stack";
    run("> undo");
    EXPECT_EQ(x(), "2");
    EXPECT_TRUE(reports().empty());
}

// ---- on the stand-in executive ------------------------------------------------------------

// The undo's database step fails after a given number of applied records, in the middle of the
// entry: the real executive offers no such failure, so this runs on the stand-in. The recovery
// replays the inverses written so far from the redo stack, and the undone step returns to the undo
// stack, where undo and redo find it again.
class FailedUndoTest : public InterpreterTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(FailedUndoTest, IsRecoveredFromTheRedoStackAndTheStepStays)
{
    const int appliedBeforeFailure = GetParam();
    run("A:a\n  x = 1\n  y = 2\nEND");
    const Store before = m_executive.store;
    forgetHistory();
    m_executive.failNextUpdateAfter = appliedBeforeFailure;

    run("> undo");

    // Nothing applied: nothing to replay back, so no pass. No end of undo: it failed.
    const Numbers expected =
        appliedBeforeFailure == 0
            ? Numbers{VDN_PARSE_BEGIN, VDN_UNDO_BEGIN, VDN_UNDO_ERROR_RECOVERY_BEGIN,
                      VDN_UNDO_ERROR_RECOVERY_END, VDN_PARSE_END}
            : Numbers{VDN_PARSE_BEGIN,  VDN_UNDO_BEGIN, VDN_UNDO_ERROR_RECOVERY_BEGIN,
                      VDN_MODIFY_BEGIN, VDN_MODIFY_END, VDN_UNDO_ERROR_RECOVERY_END,
                      VDN_PARSE_END};
    EXPECT_EQ(Numbers(notifications().begin(), notifications().end()), expected);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(asReport(reports()[0]),
              Report("TestExecutive", "update", "store refused the change", errtype::error));
    EXPECT_EQ(m_executive.store, before);
    EXPECT_EQ(m_interpreter->getUndoStack().size(), 1u);
    EXPECT_EQ(m_interpreter->getRedoStack().size(), 0u);
    EXPECT_EQ(m_interpreter->getUndoMode(), VDNInterface::NORMAL);

    run("> undo");
    EXPECT_TRUE(m_executive.store.empty());
    run("> redo");
    EXPECT_EQ(m_executive.store, before);
    EXPECT_EQ(reports().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(AppliedRecords, FailedUndoTest, ::testing::Values(0, 1, 2));

} // namespace
} // namespace test
} // namespace qor
