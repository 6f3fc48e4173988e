// The parse cycle seen from outside: notification sequences, first-error-only, the catch ladder,
// aborts of nested levels and re-entrance.

#include "InterpreterTestSupport.h"

#include "BackCompatibilityFunctor.h"
#include "VDNCustomAction.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace qor
{
namespace test
{
namespace
{

using Numbers = std::vector<NotifyType>;

const std::string kSetA = "A:a\n  x = 1\nEND";

std::size_t countOf(const Numbers& p_numbers, NotifyType p_type)
{
    return static_cast<std::size_t>(std::count(p_numbers.begin(), p_numbers.end(), p_type));
}

class ParseCycleTest : public InterpreterTest
{
protected:
    void SetUp() override
    {
        InterpreterTest::SetUp();
        m_executive.commands["fail"] = [](const RawAction&) {
            throw data::error("Failer", "act", "first failure", 4);
        };
        m_executive.commands["nest"] = [](const RawAction&) {
            VDNCoreAPI::instance()->processVDN("B:b\n  y = 1\nEND", 1);
        };
    }
};

TEST_F(ParseCycleTest, SuccessfulTextNotifiesAroundItsPassAndSucceeds)
{
    run(kSetA);
    EXPECT_EQ(notifications(), (Numbers{0, 4, 5, 18, 1}));
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(m_executive.store["/A:a"]["x"], "1");
    EXPECT_EQ(m_interpreter->getUndoStack().size(), 1u);
    EXPECT_EQ(m_interpreter->getEntryCount(), 0);
    EXPECT_EQ(m_interpreter->getUpdateModeDepth(), 1u);
}

TEST_F(ParseCycleTest, FailedTextIsReportedOnceAndRevertedInTheDatabaseAndTheParser)
{
    run("C:c\n  z = 0\nEND");
    const Store before = m_executive.store;
    forgetHistory();

    run(kSetA + "\n> fail");

    EXPECT_EQ(notifications(), (Numbers{0, 4, 5, 14, 4, 5, 15, 1}));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(asReport(reports()[0]), Report("Failer", "act", "first failure", 4));
    EXPECT_EQ(m_executive.store, before);
    EXPECT_FALSE(m_interpreter->getVDNAPI()->doesPathExist("/A:a"));
    EXPECT_TRUE(m_interpreter->getVDNAPI()->doesPathExist("/C:c"));
    EXPECT_EQ(m_interpreter->getUndoStack().size(), 1u);
    EXPECT_TRUE(m_interpreter->getRecoveryStack().size() == 0u);
    EXPECT_FALSE(m_interpreter->hasPendingError());
    EXPECT_EQ(m_interpreter->getUndoMode(), VDNInterface::NORMAL);
}

TEST_F(ParseCycleTest, EndImbalanceRecoversNothingAndKeepsThePreviousStep)
{
    run(kSetA);
    const Store before = m_executive.store;
    forgetHistory();

    run("END");

    EXPECT_EQ(notifications(), (Numbers{0, 14, 15, 1}));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].message(), "Too many END statements in VDN.");
    EXPECT_EQ(reports()[0].errorType(), 4);
    EXPECT_EQ(m_executive.store, before);
    EXPECT_EQ(m_interpreter->getUndoStack().size(), 1u);
    EXPECT_TRUE(m_interpreter->getUndoStack().isDelimited());
}

TEST_F(ParseCycleTest, NestedTextNotifiesInsideTheOuterPairWithoutItsOwnSuccess)
{
    run("> nest");
    EXPECT_EQ(notifications(), (Numbers{0, 0, 4, 5, 1, 18, 1}));
    EXPECT_EQ(m_executive.store["/B:b"]["y"], "1");
    EXPECT_EQ(m_interpreter->getUndoStack().size(), 1u);
}

TEST_F(ParseCycleTest, TwoFailuresReportOnlyTheFirstAndLaterNestedTextsAreSkipped)
{
    m_executive.commands["tryTwice"] = [](const RawAction&) {
        try
        {
            VDNCoreAPI::instance()->processVDN("> fail", 1);
        }
        catch (...)
        {
            // A careless command swallows the abort and goes on.
        }
        VDNCoreAPI::instance()->processVDN("C:c\n  z = 1\nEND", 1);
        throw data::error("Failer", "act", "second failure", 4);
    };

    run(kSetA + "\n> tryTwice");

    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].message(), "first failure");
    EXPECT_TRUE(m_executive.store.empty());
    EXPECT_EQ(countOf(notifications(), 0), 3u);
    EXPECT_EQ(countOf(notifications(), 14), 1u);
    EXPECT_EQ(countOf(notifications(), 18), 0u);
    EXPECT_EQ(notifications().back(), 1);
}

// Each row: what an action throws, and the report it must give.
struct LadderCase
{
    const char* name;
    std::function<void()> raise;
    Report expected;
};

class CatchLadderTest : public InterpreterTest, public ::testing::WithParamInterface<LadderCase>
{
};

TEST_P(CatchLadderTest, ActionFailureIsReportedWithItsTypeAndRecovered)
{
    const LadderCase& row = GetParam();
    m_executive.commands["throw"] = [&row](const RawAction&) { row.raise(); };

    run(kSetA + "\n> throw");

    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(asReport(reports()[0]), row.expected);
    EXPECT_TRUE(m_executive.store.empty());
    EXPECT_EQ(countOf(notifications(), 14), 1u);
    EXPECT_EQ(countOf(notifications(), 15), 1u);
}

Report systemFailure(const std::string& p_text)
{
    return Report("VDNInterface", "invoke", p_text, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CatchLadderTest,
    ::testing::Values(
        LadderCase{"internal_error", [] { throw internal::error("C", "m", "int", 4); },
                   Report("C", "m", "int", 32)},
        LadderCase{"internal_subclass", [] { throw internal::badParam("C", "m", "bad", 4); },
                   Report("C", "m", "bad", 32)},
        LadderCase{"data_error", [] { throw data::notFound("C", "m", "gone", 4); },
                   Report("C", "m", "gone", 4)},
        LadderCase{"vdn_error", [] { throw vdn::cyclicRef("C", "m", "loop", 8); },
                   Report("C", "m", "loop", 4)},
        LadderCase{"file_error", [] { throw file::error("C", "m", "disk", 4); },
                   Report("C", "m", "disk", 4)},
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
    [](const ::testing::TestParamInfo<LadderCase>& p_info) { return std::string(p_info.param.name); });

TEST_F(ParseCycleTest, ReentranceSeveralLevelsDeepMakesOneStep)
{
    int deepestEntryCount = 0;
    std::size_t deepestModeDepth = 0;
    unsigned deepestParseDepth = 0;
    m_executive.commands["deep"] = [&](const RawAction& p_action) {
        const int level = std::stoi(p_action.getArguments().at(0));
        if (level > 0)
        {
            VDNCoreAPI::instance()->processVDN("> deep " + std::to_string(level - 1), 1);
            return;
        }
        VDNCoreAPI::instance()->processVDN("D:d\n  w = 1\nEND", 1);
        deepestEntryCount = VDNInterface::instance()->getEntryCount();
        deepestModeDepth = VDNInterface::instance()->getUpdateModeDepth();
        deepestParseDepth = VDNCoreAPI::instance()->getParseDepth();
    };

    run("> deep 3");

    EXPECT_EQ(m_executive.store["/D:d"]["w"], "1");
    EXPECT_TRUE(reports().empty());
    // Read after the innermost text closed: the outer text and the four "deep" levels remain.
    EXPECT_EQ(deepestEntryCount, 4);
    EXPECT_EQ(deepestModeDepth, 5u);
    EXPECT_EQ(deepestParseDepth, 4u);
    EXPECT_EQ(countOf(notifications(), 0), 5u);
    EXPECT_EQ(countOf(notifications(), 1), 5u);
    EXPECT_EQ(countOf(notifications(), 18), 1u);
    EXPECT_EQ(m_interpreter->getUndoStack().size(), 1u);
    EXPECT_EQ(m_interpreter->getEntryCount(), 0);
    EXPECT_EQ(m_interpreter->getUpdateModeDepth(), 1u);
    EXPECT_EQ(m_facade->getParseDepth(), 0u);
}

TEST_F(ParseCycleTest, FailureDeepInsideAbortsEveryLevelAndRecoversOnce)
{
    m_executive.commands["deep"] = [](const RawAction& p_action) {
        const int level = std::stoi(p_action.getArguments().at(0));
        VDNCoreAPI::instance()->processVDN(
            level > 0 ? "> deep " + std::to_string(level - 1) : std::string("D:d\n  w = 1\nEND\nEND"), 1);
    };

    run(kSetA + "\n> deep 3");

    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].message(), "Too many END statements in VDN.");
    EXPECT_TRUE(m_executive.store.empty());
    EXPECT_EQ(countOf(notifications(), 14), 1u);
    EXPECT_EQ(countOf(notifications(), 0), countOf(notifications(), 1));
    EXPECT_EQ(m_interpreter->getEntryCount(), 0);
    EXPECT_EQ(m_interpreter->getUpdateModeDepth(), 1u);
    EXPECT_EQ(m_interpreter->getUndoStack().size(), 0u);
}

TEST_F(ParseCycleTest, NestedModeOneFollowsTheEnclosingModeAndOtherModesApply)
{
    std::vector<vdnUpdateMode> seen;
    m_executive.commands["mode"] = [&](const RawAction&) {
        seen.push_back(VDNInterface::instance()->getUpdateModeInForce());
    };
    m_executive.commands["nestModes"] = [](const RawAction&) {
        VDNCoreAPI::instance()->processVDN("> mode", 1);
        VDNCoreAPI::instance()->processVDN("> mode", 2);
        VDNCoreAPI::instance()->processVDN("> mode", 0);
    };

    run("> nestModes", 0);
    run("> nestModes", 1);
    run("> nestModes", 2);

    EXPECT_EQ(seen, (std::vector<vdnUpdateMode>{0, 2, 0, 1, 2, 0, 2, 2, 0}));
}

// An error left pending by a nested text that ran during the previous text's recovery must not
// make the next outermost text be skipped.
TEST_F(ParseCycleTest, TextAfterARecoveryThatStartedAFailingNestedTextStillRuns)
{
    m_executive.onPass = [] {
        if (VDNInterface::instance()->getUndoMode() == VDNInterface::ERROR_RECOVERY)
            VDNCoreAPI::instance()->processVDN("> fail", 1);
    };

    run(kSetA + "\n> fail");
    ASSERT_EQ(reports().size(), 3u); // the failure, the recovery's cause, the unstable state
    EXPECT_EQ(reports()[2].errorType(), 1);
    m_executive.onPass = nullptr;
    forgetHistory();

    run("D:d\n  w = 1\nEND");

    EXPECT_EQ(m_executive.store["/D:d"]["w"], "1");
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(notifications(), (Numbers{0, 4, 5, 18, 1}));
}

TEST_F(ParseCycleTest, ActionWithoutExecutiveFailsTheTextWithAnInternalError)
{
    m_interpreter->setExecutive(nullptr);

    run(kSetA);

    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(asReport(reports()[0]), Report("VDNInterface", "invoke", "Pointer to Executive not set.", 32));
    EXPECT_EQ(notifications(), (Numbers{0, 14, 15, 1}));
    EXPECT_FALSE(m_interpreter->getVDNAPI()->doesPathExist("/A:a"));
    EXPECT_THROW(m_interpreter->doAction(RawAction("query", {})), internal::error);
    EXPECT_THROW(m_facade->forceUpdate({"x"}), internal::error);
}

TEST_F(ParseCycleTest, EmptyTextIsThrownBeforeAnyNotification)
{
    try
    {
        run("");
        FAIL() << "expected internal::badParam";
    }
    catch (const internal::badParam& error)
    {
        EXPECT_EQ(asReport(ErrorMsg(error, error.getErrorType())),
                  Report("VDNCoreAPI", "processVDN", "Input parameter p_VDNStr is empty.", 4));
    }
    EXPECT_TRUE(notifications().empty());
    EXPECT_EQ(m_facade->getParseDepth(), 0u);

    // From inside a text the ladder takes it as an internal error.
    m_executive.commands["empty"] = [](const RawAction&) {
        VDNCoreAPI::instance()->processVDN("", 1);
    };
    run("> empty");
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].errorType(), 32);
}

TEST_F(ParseCycleTest, ObserverFailingOnBeginStillGetsTheEndAndTheDepthStaysBalanced)
{
    struct Thrower : Observer
    {
        void update(NotifyType) override { throw std::runtime_error("observer"); }
    } thrower;
    m_facade->attach(&thrower, VDN_PARSE_BEGIN);

    EXPECT_THROW(run(kSetA), std::runtime_error);
    m_facade->detach(&thrower);

    EXPECT_EQ(m_facade->getParseDepth(), 0u);
    EXPECT_EQ(notifications(), (Numbers{0, 1}));
    run(kSetA);
    EXPECT_EQ(m_executive.store["/A:a"]["x"], "1");
}

TEST_F(ParseCycleTest, UndoOnErrorHandlesAPendingErrorAtOnce)
{
    m_executive.commands["handleNow"] = [](const RawAction&) {
        try
        {
            VDNCoreAPI::instance()->processVDN("> fail", 1);
        }
        catch (...)
        {
        }
        VDNInterface::instance()->undoOnError();
        EXPECT_FALSE(VDNInterface::instance()->hasPendingError());
    };

    run(kSetA + "\n> handleNow");

    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].message(), "first failure");
    EXPECT_TRUE(m_executive.store.empty());
}

// ---- back-compatibility and custom-action hooks ---------------------------------------------

class RecordingFunctor : public BackCompatibilityFunctor
{
public:
    std::vector<bool> flags;
    std::function<void(std::vector<std::string>&)> rewrite;

protected:
    void componentBackCompatibilityChanges(std::vector<std::string>& p_lines, bool p_flag) override
    {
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
    EXPECT_EQ(functor.flags, (std::vector<bool>{true, false}));

    EXPECT_TRUE(m_interpreter->setBWC(false));
    run("> query");
    m_interpreter->setBWCForNextProcessVDN(true);
    run("> query");
    run("> query");
    EXPECT_EQ(functor.flags.size(), 3u);
    EXPECT_FALSE(m_interpreter->setBWC(true));

    // The override is consumed by the next level that reaches it, nested or not.
    m_executive.commands["nest"] = [](const RawAction&) {
        VDNCoreAPI::instance()->processVDN("> query", 1);
    };
    m_interpreter->setBWCForNextProcessVDN(false);
    run("> nest");
    EXPECT_EQ(functor.flags.size(), 4u); // the outer level skipped it, the nested one ran it
    m_interpreter->setBackFunctor(nullptr);
}

TEST_F(ParseCycleTest, BackCompatibilityRewriteReachesTheParserAndItsFailureIsCaught)
{
    RecordingFunctor functor;
    functor.rewrite = [](std::vector<std::string>& p_lines) {
        for (std::string& line : p_lines)
            if (line == "> oldName")
                line = "> query";
    };
    m_interpreter->setBackFunctor(&functor);
    run("> oldName");
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(m_executive.actions, (std::vector<std::string>{"update", "query", "update"}));

    functor.rewrite = [](std::vector<std::string>&) { throw std::runtime_error("bad functor"); };
    run(kSetA);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(asReport(reports()[0]), Report("VDNInterface", "parseVDN",
                                     "Operation failed. (System exception: bad functor)", 1));
    EXPECT_TRUE(m_executive.store.empty());
    m_interpreter->setBackFunctor(nullptr);
}

class RecordingAction : public VDNCustomAction
{
public:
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
    RecordingAction hook;
    ProcessVDNCustomAction::setCustomVDNAction(&hook);

    m_facade->externalProcessVDN("> nest");
    EXPECT_EQ(hook.begun, (std::vector<std::string>{"> nest"}));
    EXPECT_EQ(hook.ended, 1);
    EXPECT_EQ(m_executive.store["/B:b"]["y"], "1");

    hook.failEnd = true;
    EXPECT_NO_THROW(m_facade->externalProcessVDN("> query"));
    EXPECT_EQ(hook.ended, 2);

    hook.failBegin = true;
    forgetHistory();
    EXPECT_THROW(m_facade->externalProcessVDN("> query"), std::runtime_error);
    EXPECT_EQ(hook.ended, 2);
    EXPECT_TRUE(notifications().empty());
    EXPECT_TRUE(m_executive.actions.empty());
}

TEST_F(ParseCycleTest, ForceUpdateReachesTheExecutive)
{
    m_facade->forceUpdate({"a", "/B:b"});
    EXPECT_EQ(m_executive.forced, (std::vector<std::string>{"a", "/B:b"}));
}

// ---- facade lifetime ------------------------------------------------------------------------

TEST(FacadeLifetime, DestroyingTheFacadeAfterTheDatabaseDoesNotBringTheDatabaseBack)
{
    VDNCoreAPI::instance();
#if __has_include("VDNUpdateRecorder.h")
    VDNCoreAPI::instance()->recordVDNChanges(true);
#endif
    ObjectDB::destroyInstance();
    VDNCoreAPI::destroyInstance();
    EXPECT_FALSE(ObjectDB::hasInstance());
    VDNInterface::destroyInstance();
    ObjectFactory::destroyInstance();
}

} // namespace
} // namespace test
} // namespace qor
