// The parse cycle seen from outside, on the real executive: notification sequences with the
// passes' 4 and 5, first-error-only, the catch ladder, recovery leaving the database as it was,
// aborts of nested levels and re-entrance.

#include "InterpreterHost.h"
#include "QORVDNCore/NotifyType.h"

#include "QORVDNCore/BackCompatibilityFunctor.h"
#include "QORVDNCore/VDNCustomAction.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace qor
{
namespace test
{
namespace
{

using Numbers = std::vector<int>;
using Words = std::vector<std::string>;

// Ends without a newline, so a test that appends further lines has to start them with "\n";
// otherwise they would run into the END.
const std::string kSetA = "A:a\n  x = 1\nEND";

// std::count returns a signed difference; the cast lets the result be compared with unsigned
// literals such as 1u without a signedness warning.
std::size_t countOf(const Numbers& p_numbers, int p_type)
{
    return static_cast<std::size_t>(std::count(p_numbers.begin(), p_numbers.end(), p_type));
}

using ParseCycleTest = InterpreterHost;

// The reference sequence for one text that changes one object: the pass's pair lies inside the
// parse, and success is told before the end.
TEST_F(ParseCycleTest, SuccessfulTextNotifiesAroundItsPassAndSucceeds)
{
    run(kSetA);
    EXPECT_EQ(notifications(), (Numbers{VDN_PARSE_BEGIN, VDN_MODIFY_BEGIN, VDN_MODIFY_END,
                                        VDN_PARSE_SUCCESS, VDN_PARSE_END}));
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(value("/A:a", "x"), "1");
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(m_interpreter->getEntryCount(), 0);
    // The depth at rest is 1, not 0: one mode entry remains when no text is running, and each open
    // text adds its own on top.
    EXPECT_EQ(m_interpreter->getUpdateModeDepth(), 1u);
}

// Three parameters set, then a failing action: the recovery's pass puts every one back.
TEST_F(ParseCycleTest, FailedTextIsReportedOnceAndRevertedInTheDatabaseAndTheParser)
{
    // The objects exist before the failing text runs, so the recovery has old values to restore as
    // well as the new object A:a to remove.
    run("E:e\n  z = 0\nEND\nT:t\n  p = 0\nEND");
    const std::string before = databaseState();
    const std::string parserBefore = parserState();
    forgetHistory();

    run(kSetA + "\nE:e\n  z = 1\nEND\nT:t\n  p = 1\n  q = 1\nEND\n> fail");

    // Three forward passes are followed by a single pass between the two recovery numbers, so the
    // revert is applied in one go. VDN_PARSE_SUCCESS is absent, but VDN_PARSE_END still closes the
    // text.
    EXPECT_EQ(notifications(),
              (Numbers{VDN_PARSE_BEGIN, VDN_MODIFY_BEGIN, VDN_MODIFY_END, VDN_MODIFY_BEGIN,
                       VDN_MODIFY_END, VDN_MODIFY_BEGIN, VDN_MODIFY_END, VDN_ERROR_RECOVERY_BEGIN,
                       VDN_MODIFY_BEGIN, VDN_MODIFY_END, VDN_ERROR_RECOVERY_END, VDN_PARSE_END}));
    // ASSERT rather than EXPECT, because the next line indexes reports()[0] and would read out of
    // range if nothing had been reported.
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(asReport(reports()[0]), deliberateFailure());
    EXPECT_EQ(databaseState(), before);
    EXPECT_EQ(parserState(), parserBefore);
    EXPECT_FALSE(parser()->doesPathExist("/A:a"));
    // The one step left belongs to the setup text. The failed text must not add a step, or an undo
    // would act on changes that are already taken back.
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(m_interpreter->getRecoveryStack().size(), 0u);
    EXPECT_FALSE(m_interpreter->hasPendingError());
    EXPECT_EQ(m_interpreter->getUndoMode(), VDNInterface::NORMAL);
}

TEST_F(ParseCycleTest, EndImbalanceRecoversNothingAndKeepsThePreviousStep)
{
    run(kSetA);
    const std::string before = databaseState();
    forgetHistory();

    // A lone END closes nothing. The text fails before any pass, so the recovery numbers follow
    // each other with no modify pair between them.
    run("END");

    EXPECT_EQ(notifications(), (Numbers{VDN_PARSE_BEGIN, VDN_ERROR_RECOVERY_BEGIN,
                                        VDN_ERROR_RECOVERY_END, VDN_PARSE_END}));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].message(), "Too many END statements in VDN.");
    EXPECT_EQ(reports()[0].errorType(), errtype::error);
    EXPECT_EQ(databaseState(), before);
    // Recovering a text that changed nothing must not eat into the step recorded before it.
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_TRUE(m_interpreter->getUndoStack().isDelimited());
}

// The balance of an unbalanced text is its error even where the parse meets a bad line before it
// (the parse reads its lines while the balance of the rest is read only when a command is
// about to run): nothing is kept and nothing before the bad line is applied.
TEST_F(ParseCycleTest, EndImbalanceIsTheErrorOfATextWhoseParseFailsEarlier)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Headers against ENDs per row: two against none, two against three, two against one. In the
    // last row the doubled backslash is a single one at the end of a line, so the count also has
    // to cope with a continued line ahead of the bad one.
    const Case cases[] = {
        {"A:a\n  x = 1\n  bad line\nB:b", "Not enough END statements in VDN."},
        {"A:a\n  x = 1\n  T:a/b\nEND\nEND\nEND", "Too many END statements in VDN."},
        {"A:a\n  x = 1\\\n  2\n  bad line\nEND\nB:b", "Not enough END statements in VDN."},
    };
    run(kSetA);
    const std::string before = databaseState();
    for (const Case& row : cases) {
        forgetHistory();
        run(row.text);
        // The streamed text names the row in the failure output, which the loop would otherwise
        // leave open.
        ASSERT_EQ(reports().size(), 1u) << row.text;
        EXPECT_EQ(asReport(reports()[0]),
                  Report("VDNInterface", "preParseVDN", row.message, errtype::error))
            << row.text;
        EXPECT_EQ(databaseState(), before) << row.text;
        EXPECT_EQ(countOf(notifications(), VDN_ERROR_RECOVERY_BEGIN), 1u) << row.text;
    }
}

// A nested text sends its own begin and end, but success is told once, by the outermost text, when
// the whole of it has gone through.
TEST_F(ParseCycleTest, NestedTextNotifiesInsideTheOuterPairWithoutItsOwnSuccess)
{
    run("> nest");
    EXPECT_EQ(notifications(),
              (Numbers{VDN_PARSE_BEGIN, VDN_PARSE_BEGIN, VDN_MODIFY_BEGIN, VDN_MODIFY_END,
                       VDN_PARSE_END, VDN_PARSE_SUCCESS, VDN_PARSE_END}));
    EXPECT_EQ(value("/B:b", "y"), "1");
    // The nested text's change goes into the step of the text that started it, so one undo covers
    // both.
    EXPECT_EQ(undoSteps(), 1u);
}

// The first error stays pending until the outermost text handles it, even if a command catches the
// exception. Until then further nested texts do no work, and later failures add no report.
TEST_F(ParseCycleTest, TwoFailuresReportOnlyTheFirstAndLaterNestedTextsAreSkipped)
{
    command("tryTwice", [](const Words&) {
        try {
            VDNCoreAPI::instance()->processVDN("> fail", 1);
        } catch (...) {
            // A careless command swallows the abort and goes on.
        }
        // With the error from "> fail" pending, this text is skipped: E:e is not created, although
        // the text still sends its begin number.
        VDNCoreAPI::instance()->processVDN("E:e\n  z = 1\nEND", 1);
        throw data::error("Failer", "act", "second failure", errtype::error);
    });

    run(kSetA + "\n> tryTwice");

    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(asReport(reports()[0]), deliberateFailure());
    EXPECT_EQ(databaseState(), "");
    // The three are the outer text, "> fail" and the skipped E:e text.
    EXPECT_EQ(countOf(notifications(), VDN_PARSE_BEGIN), 3u);
    EXPECT_EQ(countOf(notifications(), VDN_ERROR_RECOVERY_BEGIN), 1u);
    EXPECT_EQ(countOf(notifications(), VDN_PARSE_SUCCESS), 0u);
    EXPECT_EQ(notifications().back(), VDN_PARSE_END);
}

// Each row: what an action throws, and the report it must give.
struct LadderCase
{
    // Becomes the last part of the generated test name, so it has to be unique among the rows and
    // hold only letters, digits and underscores.
    const char* name;
    std::function<void()> raise;
    // Holds what the interpreter reports, which can differ in type from what raise throws.
    Report expected;
};

// The fixture is already a googletest fixture, so only the parameter interface is added; deriving
// from TestWithParam would bring in a second Test base.
class CatchLadderTest : public InterpreterHost, public ::testing::WithParamInterface<LadderCase>
{
};

TEST_P(CatchLadderTest, ActionFailureIsReportedWithItsTypeAndRecovered)
{
    const LadderCase& row = GetParam();
    // Holding the row by reference is fine here because googletest keeps the parameter alive until
    // the test has ended.
    command("throw", [&row](const Words&) { row.raise(); });

    run(kSetA + "\n> throw");

    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(asReport(reports()[0]), row.expected);
    EXPECT_EQ(databaseState(), "");
    EXPECT_EQ(countOf(notifications(), VDN_ERROR_RECOVERY_BEGIN), 1u);
    EXPECT_EQ(countOf(notifications(), VDN_ERROR_RECOVERY_END), 1u);
}

// Exceptions that carry no class and method of their own are reported under the interpreter's
// invoke and as fatal, whereas the library's exceptions keep the names they were thrown with.
Report systemFailure(const std::string& p_text)
{
    return Report("VDNInterface", "invoke", p_text, errtype::fatal);
}

// The reported type follows the kind of exception, not the type passed to it: internal::error
// thrown with errtype::error comes back as errtype::internal, and vdn::cyclicRef thrown as a
// notice comes back as an error. A std::exception, a std::string and a C string each have their
// own wording, and the int 42 ends in the catch-all.
INSTANTIATE_TEST_SUITE_P(
    Rows, CatchLadderTest,
    ::testing::Values(
        LadderCase{"internal_error", [] { throw internal::error("C", "m", "int", errtype::error); },
                   Report("C", "m", "int", errtype::internal)},
        LadderCase{"internal_subclass",
                   [] { throw internal::badParam("C", "m", "bad", errtype::error); },
                   Report("C", "m", "bad", errtype::internal)},
        LadderCase{"data_error", [] { throw data::notFound("C", "m", "gone", errtype::error); },
                   Report("C", "m", "gone", errtype::error)},
        LadderCase{"vdn_error", [] { throw vdn::cyclicRef("C", "m", "loop", errtype::notice); },
                   Report("C", "m", "loop", errtype::error)},
        LadderCase{"file_error", [] { throw file::error("C", "m", "disk", errtype::error); },
                   Report("C", "m", "disk", errtype::error)},
        LadderCase{"bad_alloc", [] { throw std::bad_alloc(); },
                   systemFailure("Operation failed. Insufficient memory.")},
        LadderCase{"std_exception", [] { throw std::runtime_error("boom"); },
                   systemFailure("Operation failed. (System exception: boom)")},
        LadderCase{"std_string", [] { throw std::string("boom"); },
                   systemFailure("Operation failed. (System exception string: boom)")},
        LadderCase{"c_string", [] { throw "boom"; },
                   systemFailure("Operation failed. (System exception message: boom)")},
        LadderCase{"anything_else", [] { throw 42; },
                   systemFailure("Operation failed with unrecognized system exception.")}),
    [](const ::testing::TestParamInfo<LadderCase>& p_info) {
        return std::string(p_info.param.name);
    });

class ReentranceTest : public InterpreterHost
{
protected:
    // "> deep N" starts "> deep N-1" through the facade, down to level 0, which runs the
    // innermost text and then p_atTheBottom.
    void deep(const std::string& p_innermost, std::function<void()> p_atTheBottom = nullptr)
    {
        // Both arguments are captured by value because the command runs later, from run(), when
        // the parameters of deep() are gone.
        command("deep", [p_innermost, p_atTheBottom](const Words& p_words) {
            // Word 0 is the command's own name, so the level is word 1: "> deep 3" gives 3. A call
            // without a level makes at() throw instead of reading past the end.
            const int level = std::stoi(p_words.at(1));
            if (level > 0) {
                VDNCoreAPI::instance()->processVDN("> deep " + std::to_string(level - 1), 1);
                return;
            }
            VDNCoreAPI::instance()->processVDN(p_innermost, 1);
            // Callers that expect the innermost text to fail pass no function, and calling an
            // empty std::function would throw std::bad_function_call.
            if (p_atTheBottom)
                p_atTheBottom();
        });
    }
};

TEST_F(ReentranceTest, SeveralLevelsDeepMakeOneStep)
{
    int deepestEntryCount = 0;
    std::size_t deepestModeDepth = 0;
    unsigned deepestParseDepth = 0;
    // Capturing the locals by reference works because the command is run only within this test,
    // while they are still in scope.
    deep("D:d\n  w = 1\nEND", [&] {
        deepestEntryCount = VDNInterface::instance()->getEntryCount();
        deepestModeDepth = VDNInterface::instance()->getUpdateModeDepth();
        deepestParseDepth = VDNCoreAPI::instance()->getParseDepth();
    });

    run(kSetA + "\n> deep 3");

    EXPECT_EQ(value("/D:d", "w"), "1");
    EXPECT_TRUE(reports().empty());
    // Read after the innermost text closed: the outer text and the four "deep" levels remain.
    EXPECT_EQ(deepestEntryCount, 4);
    // The resting entry plus one for each text still open: 1 + 4 = 5. The parse depth below has no
    // resting entry, so it is 4 at the same moment and returns to 0 afterwards.
    EXPECT_EQ(deepestModeDepth, 5u);
    EXPECT_EQ(deepestParseDepth, 4u);
    // The five texts are the outer one, "> deep 2", "> deep 1", "> deep 0" and the innermost D:d
    // text; "> deep 3" is a line of the outer text and opens none itself.
    EXPECT_EQ(countOf(notifications(), VDN_PARSE_BEGIN), 5u);
    EXPECT_EQ(countOf(notifications(), VDN_PARSE_END), 5u);
    EXPECT_EQ(countOf(notifications(), VDN_PARSE_SUCCESS), 1u);
    EXPECT_EQ(m_interpreter->getEntryCount(), 0);
    EXPECT_EQ(m_interpreter->getUpdateModeDepth(), 1u);
    EXPECT_EQ(m_facade->getParseDepth(), 0u);

    // The outer text's changes and the innermost one's are one step.
    EXPECT_EQ(undoSteps(), 1u);
    // A single undo has to remove both A:a and D:d, and the redo has to bring both back, which
    // would fail if the nested text had a step of its own.
    run("> undo");
    EXPECT_EQ(databaseState(), "");
    run("> redo");
    EXPECT_EQ(value("/A:a", "x"), "1");
    EXPECT_EQ(value("/D:d", "w"), "1");
}

TEST_F(ReentranceTest, FailureDeepInsideAbortsEveryLevelAndRecoversOnce)
{
    run("T:t\n  p = 0\nEND");
    const std::string before = databaseState();
    // One header against two ENDs, so the failure starts in the innermost text, below all the
    // "deep" levels.
    deep("D:d\n  w = 1\nEND\nEND");

    run(kSetA + "\nT:t\n  p = 1\nEND\n> deep 3");

    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].message(), "Too many END statements in VDN.");
    EXPECT_EQ(databaseState(), before);
    // Inner levels only pass the abort on; the recovery runs once, for the outer text, after they
    // have unwound.
    EXPECT_EQ(countOf(notifications(), VDN_ERROR_RECOVERY_BEGIN), 1u);
    // Each level that was aborted still has to send its end, or an observer that pairs the two
    // numbers would be left waiting.
    EXPECT_EQ(countOf(notifications(), VDN_PARSE_BEGIN), countOf(notifications(), VDN_PARSE_END));
    EXPECT_EQ(m_interpreter->getEntryCount(), 0);
    EXPECT_EQ(m_interpreter->getUpdateModeDepth(), 1u);
    EXPECT_EQ(undoSteps(), 1u);
}

// A nested text whose change fails in the database (a value the parameter refuses) aborts the
// outer text too, and the recovery takes back the outer text's own changes.
TEST_F(ReentranceTest, DatabaseRefusalInANestedTextRevertsTheOuterText)
{
    run("T:t\n  p = 0\nEND");
    const std::string before = databaseState();
    deep("T:t\n  limited = c\nEND");

    // The change to p is in the outer text and is applied before the nested text is refused, so
    // the recovery has a real value to put back: from 1 to 0.
    run("T:t\n  p = 1\nEND\n> deep 2");

    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(databaseState(), before);
    EXPECT_EQ(value("/T:t", "p"), "0");
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(ParseCycleTest, NestedModeOneFollowsTheEnclosingModeAndOtherModesApply)
{
    std::vector<vdnUpdateMode> seen;
    // Reads the mode from inside the innermost text, where the mode asked for has already been
    // resolved against the enclosing one.
    command("mode", [&](const Words&) {
        seen.push_back(VDNInterface::instance()->getUpdateModeInForce());
    });
    command("nestModes", [](const Words&) {
        VDNCoreAPI::instance()->processVDN("> mode", 1);
        VDNCoreAPI::instance()->processVDN("> mode", 2);
        VDNCoreAPI::instance()->processVDN("> mode", 0);
    });

    run("> nestModes", 0);
    run("> nestModes", 1);
    run("> nestModes", 2);

    // Three values for each outer run, in the order 1, 2, 0 of the nested calls. Under outer mode
    // 0 the nested 1 becomes 0, under outer mode 2 it becomes 2, while nested 2 and 0 stay as
    // given.
    EXPECT_EQ(seen, (std::vector<vdnUpdateMode>{0, 2, 0, 1, 2, 0, 2, 2, 0}));
}

// An error left pending by a nested text that ran during the previous text's recovery (here
// from the recovery's update pass) must not make the next outermost text be skipped.
TEST_F(ParseCycleTest, TextAfterARecoveryThatStartedAFailingNestedTextStillRuns)
{
    run("T:t\n  p = 0\nEND");
    // The undo mode limits the hook to the recovery's pass; without that test it would already
    // start the failing text in the forward pass.
    updateHook() = [](VDNObject&) {
        if (VDNInterface::instance()->getUndoMode() == VDNInterface::ERROR_RECOVERY)
            VDNCoreAPI::instance()->processVDN("> fail", 1);
    };
    forgetHistory();

    run("T:t\n  p = 1\nEND\n> fail");
    ASSERT_EQ(reports().size(), 3u); // the failure, the recovery's cause, the unstable state
    EXPECT_EQ(reports()[2].errorType(), errtype::fatal);
    // Removed before the next text, so that only an error left over from the last one could
    // disturb it.
    updateHook() = nullptr;
    forgetHistory();

    run("D:d\n  w = 1\nEND");

    EXPECT_EQ(value("/D:d", "w"), "1");
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(notifications(), (Numbers{VDN_PARSE_BEGIN, VDN_MODIFY_BEGIN, VDN_MODIFY_END,
                                        VDN_PARSE_SUCCESS, VDN_PARSE_END}));
}

TEST_F(ParseCycleTest, ActionWithoutExecutiveFailsTheTextWithAnInternalError)
{
    // The text still parses, but its first command has nowhere to go. The failure has to pass
    // through the normal recovery rather than use the null pointer.
    m_interpreter->setExecutive(nullptr);

    run(kSetA);

    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(asReport(reports()[0]),
              Report("VDNInterface", "invoke", "Pointer to Executive not set.", errtype::internal));
    // No command reached a database pass, neither forward nor in the recovery, so both modify
    // numbers are absent.
    EXPECT_EQ(notifications(), (Numbers{VDN_PARSE_BEGIN, VDN_ERROR_RECOVERY_BEGIN,
                                        VDN_ERROR_RECOVERY_END, VDN_PARSE_END}));
    // The parser has to forget the object as well; otherwise a later text would find a path that
    // the database does not have.
    EXPECT_FALSE(parser()->doesPathExist("/A:a"));
    EXPECT_FALSE(has("/A:a"));
    // Outside a text nothing catches the exception and turns it into a report, so direct calls
    // throw to their caller.
    EXPECT_THROW(m_interpreter->doAction(RawAction("query", {})), internal::error);
    EXPECT_THROW(m_facade->forceUpdate({"x"}), internal::error);

    m_interpreter->setExecutive(&m_executive);
    forgetHistory();
    // The same text now succeeds, which shows that the failed attempt left no pending error
    // behind.
    run(kSetA);
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(value("/A:a", "x"), "1");
}

TEST_F(ParseCycleTest, EmptyTextIsThrownBeforeAnyNotification)
{
    try {
        // The argument is checked before the parse begins, so the exception goes straight to the
        // host and is not turned into a report.
        run("");
        FAIL() << "expected internal::badParam";
    } catch (const internal::badParam& error) {
        // Wrapped in an ErrorMsg with its own type so that it can be compared like a report.
        // Caught here the type is still errtype::error; the nested case below gives
        // errtype::internal, because there the interpreter reports it.
        EXPECT_EQ(asReport(ErrorMsg(error, error.getErrorType())),
                  Report("VDNCoreAPI", "processVDN", "Input parameter p_VDNStr is empty.",
                         errtype::error));
    }
    EXPECT_TRUE(notifications().empty());
    EXPECT_EQ(m_facade->getParseDepth(), 0u);

    // From inside a text the ladder takes it as an internal error.
    command("empty", [](const Words&) { VDNCoreAPI::instance()->processVDN("", 1); });
    run("> empty");
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].errorType(), errtype::internal);
}

TEST_F(ParseCycleTest, ObserverFailingOnBeginStillGetsTheEndAndTheDepthStaysBalanced)
{
    struct Thrower : Observer
    {
        void update(NotifyType) override { throw std::runtime_error("observer"); }
    } thrower;
    // Attached to the begin number alone, so the end notification can go out without a second
    // throw.
    m_facade->attach(&thrower, VDN_PARSE_BEGIN);

    EXPECT_THROW(run(kSetA), std::runtime_error);
    // The observer is a local object and must be detached before it goes out of scope, as the
    // facade outlives it.
    m_facade->detach(&thrower);

    EXPECT_EQ(m_facade->getParseDepth(), 0u);
    // The text itself did not run, hence no pass and no recovery, but the begin that was sent is
    // matched by an end.
    EXPECT_EQ(notifications(), (Numbers{VDN_PARSE_BEGIN, VDN_PARSE_END}));
    run(kSetA);
    EXPECT_EQ(value("/A:a", "x"), "1");
}

TEST_F(ParseCycleTest, UndoOnErrorHandlesAPendingErrorAtOnce)
{
    command("handleNow", [](const Words&) {
        try {
            VDNCoreAPI::instance()->processVDN("> fail", 1);
        } catch (...) {
        }
        // Called while the outer text is still running: the pending error is reported, the changes
        // made so far are taken back, and the flag is cleared without waiting for the outermost
        // level.
        VDNInterface::instance()->undoOnError();
        EXPECT_FALSE(VDNInterface::instance()->hasPendingError());
    });

    run(kSetA + "\n> handleNow");

    // One report means that the end of the outer text did not handle the same error a second time.
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(asReport(reports()[0]), deliberateFailure());
    EXPECT_EQ(databaseState(), "");
}

// ---- back-compatibility and custom-action hooks ---------------------------------------------

class RecordingFunctor : public BackCompatibilityFunctor
{
public:
    // Gets one entry per call, so its size tells how many texts went through the functor.
    std::vector<bool> flags;
    std::function<void(std::vector<std::string>&)> rewrite;

protected:
    void componentBackCompatibilityChanges(std::vector<std::string>& p_lines, bool p_flag) override
    {
        // Recorded before rewrite runs, so a rewrite that throws still counts as a call.
        flags.push_back(p_flag);
        if (rewrite)
            rewrite(p_lines);
    }
};

TEST_F(ParseCycleTest, BackCompatibilitySwitchAndOneParseOverride)
{
    RecordingFunctor functor;
    m_interpreter->setBackFunctor(&functor);

    run("> query", 1);
    run("> query", 0);
    // The flag followed the mode of the text: true for mode 1, false for mode 0.
    EXPECT_EQ(functor.flags, (std::vector<bool>{true, false}));

    // setBWC returns the previous setting, so this also checks that the switch is on by default.
    EXPECT_TRUE(m_interpreter->setBWC(false));
    run("> query");
    m_interpreter->setBWCForNextProcessVDN(true);
    run("> query");
    run("> query");
    // Two calls from before plus the one allowed by the override. The query before it and the one
    // after it were both skipped, so the override lasted for one text.
    EXPECT_EQ(functor.flags.size(), 3u);
    // Returns false: the override did not alter the switch itself.
    EXPECT_FALSE(m_interpreter->setBWC(true));

    // The override is consumed by the next level that reaches it, nested or not.
    command("nestQuery", [](const Words&) { VDNCoreAPI::instance()->processVDN("> query", 1); });
    m_interpreter->setBWCForNextProcessVDN(false);
    run("> nestQuery");
    EXPECT_EQ(functor.flags.size(), 4u); // the outer level skipped it, the nested one ran it
    // The functor is a local object and the interpreter holds its address, so it is taken out
    // before the function returns.
    m_interpreter->setBackFunctor(nullptr);
}

TEST_F(ParseCycleTest, BackCompatibilityRewriteReachesTheParserAndItsFailureIsCaught)
{
    int counted = 0;
    command("counted", [&counted](const Words&) { ++counted; });
    RecordingFunctor functor;
    // The functor edits the lines in place before the parser reads them, so the old command name
    // is not looked up and nothing is reported.
    functor.rewrite = [](std::vector<std::string>& p_lines) {
        for (std::string& line : p_lines)
            if (line == "> oldName")
                line = "> counted";
    };
    m_interpreter->setBackFunctor(&functor);
    run("> oldName");
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(counted, 1);

    functor.rewrite = [](std::vector<std::string>&) { throw std::runtime_error("bad functor"); };
    run(kSetA);
    ASSERT_EQ(reports().size(), 1u);
    // The failure comes before any command is run, so it is reported under parseVDN and not under
    // invoke as in the ladder rows.
    EXPECT_EQ(asReport(reports()[0]),
              Report("VDNInterface", "parseVDN",
                     "Operation failed. (System exception: bad functor)", errtype::fatal));
    EXPECT_EQ(databaseState(), "");
    m_interpreter->setBackFunctor(nullptr);
}

// The parser reads the lines of a text in place; a command that overwrites the very string the
// host handed in (here with a longer text, so that its storage moves) must not change what the
// rest of the text loads.
TEST_F(ParseCycleTest, CommandOverwritingTheHostsTextLeavesTheRunningTextIntact)
{
    std::string text = "A:a\n  x = 1\nEND\n> clobber\nT:t\n  p = 2\nEND";
    // 4096 characters are far more than the original text needs, which forces a new allocation and
    // leaves pointers into the old storage dangling.
    command("clobber", [&text](const Words&) { text.assign(4096, 'z'); });
    VDNCoreAPI::instance()->processVDN(text, 1);
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(value("/A:a", "x"), "1");
    EXPECT_EQ(value("/T:t", "p"), "2");
}

// The same under mode 0 with the command first and another command after it: the line of the
// command itself and every line after it are read as the host wrote them.
TEST_F(ParseCycleTest, CommandOverwritingTheHostsTextFirstLeavesTheLinesAfterItIntact)
{
    std::string text = "> clobber\n> note one, two\nT:t\n  p = 2\nEND";
    Words noted;
    // Counts the calls, so that the test cannot pass merely because the overwriting command was
    // not run.
    int clobbered = 0;
    command("clobber", [&text, &clobbered](const Words&) {
        ++clobbered;
        text.assign(4096, 'z');
    });
    command("note", [&noted](const Words& p_words) { noted = p_words; });
    VDNCoreAPI::instance()->processVDN(text, 0);
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(clobbered, 1);
    // The words start with the command name and the comma separates arguments, so "note one, two"
    // arrives as three words.
    EXPECT_EQ(noted, (Words{"note", "one", "two"}));
    EXPECT_EQ(value("/T:t", "p"), "2");
}

class RecordingAction : public VDNCustomAction
{
public:
    // Notes the call before throwing, so the test can tell a hook that failed from one that was
    // not called; endAction does the same.
    void beginAction(const std::string& p_vdn) override
    {
        begun.push_back(p_vdn);
        if (failBegin)
            throw std::runtime_error("begin");
    }
    void endAction() override
    {
        ++ended;
        if (failEnd)
            throw std::runtime_error("end");
    }
    std::vector<std::string> begun;
    int ended = 0;
    bool failBegin = false;
    bool failEnd = false;
};

TEST_F(ParseCycleTest, CustomActionBracketsOnlyTheHostText)
{
    int counted = 0;
    command("counted", [&counted](const Words&) { ++counted; });
    RecordingAction hook;
    ProcessVDNCustomAction::setCustomVDNAction(&hook);

    m_facade->externalProcessVDN("> nest");
    // "> nest" starts a second text from inside, but that one does not go through
    // externalProcessVDN, so the hook sees the host's text alone.
    EXPECT_EQ(hook.begun, (std::vector<std::string>{"> nest"}));
    EXPECT_EQ(hook.ended, 1);
    EXPECT_EQ(value("/B:b", "y"), "1");

    // By the time endAction runs the text has been carried out, so its exception is swallowed:
    // counted is 1 and the host sees no error.
    hook.failEnd = true;
    EXPECT_NO_THROW(m_facade->externalProcessVDN("> counted"));
    EXPECT_EQ(hook.ended, 2);
    EXPECT_EQ(counted, 1);

    // A failing beginAction, by contrast, stops the call: the exception reaches the host, the text
    // is not parsed, endAction is not called, and ended and counted keep their values of 2 and 1.
    hook.failBegin = true;
    forgetHistory();
    EXPECT_THROW(m_facade->externalProcessVDN("> counted"), std::runtime_error);
    EXPECT_EQ(hook.ended, 2);
    EXPECT_TRUE(notifications().empty());
    EXPECT_EQ(counted, 1);
}

// The facade's forceUpdate reaches the executive: the calculated object is recalculated and a
// name that does not exist is reported, between two pairs of 4 and 5.
TEST_F(ParseCycleTest, ForceUpdateReachesTheExecutive)
{
    run("C:c\n  x = 1\nEND");
    // Creating C:c may already have calculated it, so the log is emptied to leave only what
    // forceUpdate causes.
    calculateLog().clear();
    forgetHistory();

    // The bare name "c" is resolved to /C:c, as the log below shows. The unknown path comes second
    // and is reported instead of being thrown to the caller.
    m_facade->forceUpdate({"c", "/B:nothing"});

    EXPECT_EQ(calculateLog(), (std::vector<std::string>{"/C:c"}));
    EXPECT_EQ(notifications(),
              (Numbers{VDN_MODIFY_BEGIN, VDN_MODIFY_END, VDN_MODIFY_BEGIN, VDN_MODIFY_END}));
    EXPECT_EQ(reportTexts(),
              (std::vector<std::string>{"Object '/B:nothing' does not exist. Update ignored."}));
}

// ---- facade lifetime ------------------------------------------------------------------------

TEST(FacadeLifetime, DestroyingTheFacadeAfterTheDatabaseDoesNotBringTheDatabaseBack)
{
    // A plain TEST without the fixture, because it creates and destroys the singletons itself in
    // an order of its own.
    VDNCoreAPI::instance();
    VDNCoreAPI::instance()->recordVDNChanges(true);
    // The database goes first on purpose. If destroying the facade asked for ObjectDB::instance(),
    // a new database would be created and hasInstance() would be true again.
    ObjectDB::destroyInstance();
    VDNCoreAPI::destroyInstance();
    EXPECT_FALSE(ObjectDB::hasInstance());
    // The remaining singletons are destroyed too, so that the tests that follow do not inherit
    // them.
    VDNInterface::destroyInstance();
    ObjectFactory::destroyInstance();
}

} // namespace
} // namespace test
} // namespace qor
