// Undo, redo and recovery over the three history stacks: one step per outermost text, the
// notices for an empty stack, what clears the redo stack, and recovery of failed replays.

#include "InterpreterTestSupport.h"

#include "QORVDNAPI/ChangeListModifierIF.h"

namespace qor
{
namespace test
{
namespace
{

using Numbers = std::vector<NotifyType>;

class UndoRedoTest : public InterpreterTest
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

    void setX(const std::string& p_value) { run("A:a\n  x = " + p_value + "\nEND"); }
    std::string x() const
    {
        auto object = m_executive.store.find("/A:a");
        if (object == m_executive.store.end() || !object->second.count("x"))
            return "<none>";
        return object->second.at("x");
    }
    std::size_t undoSize() const { return m_interpreter->getUndoStack().size(); }
    std::size_t redoSize() const { return m_interpreter->getRedoStack().size(); }
};

TEST_F(UndoRedoTest, OneStepPerOutermostTextWithItsNestedTexts)
{
    run("A:a\n  x = 1\nEND\n> nest\nC:c\n  z = 1\nEND");
    EXPECT_EQ(undoSize(), 1u);

    run("> undo");
    EXPECT_TRUE(m_executive.store.empty());
    EXPECT_EQ(undoSize(), 0u);
    EXPECT_EQ(redoSize(), 1u);

    run("> redo");
    EXPECT_EQ(x(), "1");
    EXPECT_EQ(m_executive.store["/B:b"]["y"], "1");
    EXPECT_EQ(m_executive.store["/C:c"]["z"], "1");
    EXPECT_EQ(undoSize(), 1u);
    EXPECT_EQ(redoSize(), 0u);
    EXPECT_TRUE(m_interpreter->getVDNAPI()->doesPathExist("/C:c"));
}

TEST_F(UndoRedoTest, UndoNotifiesAndRedoRestoresTheValue)
{
    setX("1");
    setX("2");
    forgetHistory();

    run("> undo");
    EXPECT_EQ(x(), "1");
    EXPECT_EQ(notifications(), (Numbers{0, 8, 4, 5, 9, 18, 1}));

    forgetHistory();
    run("> redo");
    EXPECT_EQ(x(), "2");
    EXPECT_EQ(notifications(), (Numbers{0, 10, 4, 5, 11, 18, 1}));
}

TEST_F(UndoRedoTest, TwoUndosInOneTextMakeOneRedoEntry)
{
    setX("1");
    setX("2");
    run("> undo\n> undo");
    EXPECT_TRUE(m_executive.store.empty());
    EXPECT_EQ(redoSize(), 1u);

    run("> redo");
    EXPECT_EQ(x(), "2");
    EXPECT_EQ(redoSize(), 0u);
    EXPECT_EQ(undoSize(), 1u);
}

TEST_F(UndoRedoTest, EmptyStacksGiveNoticesAndChangeNothing)
{
    setX("1");
    run("> undo");
    ASSERT_EQ(redoSize(), 1u);
    run("> undo");
    forgetHistory();

    run("> undo");
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(asReport(reports()[0]),
              Report("VDNInterface", "getHistoryChanges", "Nothing to undo", 8));
    EXPECT_EQ(notifications(), (Numbers{0, 8, 9, 18, 1}));
    EXPECT_EQ(redoSize(), 1u);
    EXPECT_TRUE(m_interpreter->getRedoStack().isDelimited());

    run("> redo");
    forgetHistory();
    run("> redo");
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(asReport(reports()[0]),
              Report("VDNInterface", "getHistoryChanges", "Nothing to redo", 8));
    EXPECT_EQ(notifications(), (Numbers{0, 10, 11, 18, 1}));
    EXPECT_EQ(x(), "1");
    EXPECT_EQ(undoSize(), 1u);
}

TEST_F(UndoRedoTest, NewChangeClearsTheRedoStackAndAQueryDoesNot)
{
    setX("1");
    setX("2");
    run("> undo");
    ASSERT_EQ(redoSize(), 1u);

    run("> query");
    EXPECT_EQ(redoSize(), 1u);

    setX("3");
    EXPECT_EQ(redoSize(), 0u);
    EXPECT_EQ(undoSize(), 2u);
}

TEST_F(UndoRedoTest, UndoInsideAChangingTextUndoesThatTextsOwnEntry)
{
    setX("1");
    run("A:a\n  x = 5\nEND\n> undo");
    EXPECT_EQ(x(), "1");
    EXPECT_EQ(undoSize(), 1u);
    EXPECT_EQ(redoSize(), 1u);
}

TEST_F(UndoRedoTest, ClearUndoInsideATextKeepsOnlyWhatFollowsIt)
{
    setX("1");
    run("B:b\n  y = 1\nEND\n> clearundo\nC:c\n  z = 1\nEND");
    EXPECT_EQ(undoSize(), 1u);
    EXPECT_EQ(redoSize(), 0u);

    run("> undo");
    EXPECT_EQ(m_executive.store.count("/C:c"), 0u);
    EXPECT_EQ(m_executive.store["/B:b"]["y"], "1");
}

TEST_F(UndoRedoTest, FailedTextKeepsTheRedoStack)
{
    setX("1");
    setX("2");
    run("> undo");
    run("A:a\n  x = 9\nEND\n> fail");
    EXPECT_EQ(x(), "1");
    EXPECT_EQ(redoSize(), 1u);
    EXPECT_EQ(undoSize(), 1u);
}

// The undo applies one record of three and then fails: the recovery replays the one inverse it
// wrote into the redo stack, and the undone step stays off the undo stack.
TEST_F(UndoRedoTest, FailedUndoIsRecoveredFromTheRedoStack)
{
    run("A:a\n  x = 1\n  y = 2\nEND");
    const Store before = m_executive.store;
    forgetHistory();
    m_executive.failNextUpdateAfter = 1;

    run("> undo");

    EXPECT_EQ(notifications(), (Numbers{0, 8, 16, 4, 5, 17, 1}));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(asReport(reports()[0]),
              Report("TestExecutive", "update", "store refused the change", 4));
    EXPECT_EQ(m_executive.store, before);
    EXPECT_EQ(undoSize(), 0u);
    EXPECT_EQ(redoSize(), 0u);
    EXPECT_EQ(m_interpreter->getUndoMode(), VDNInterface::NORMAL);
}

TEST_F(UndoRedoTest, FailedRecoveryIsReportedAsUnstable)
{
    m_executive.commands["failAndBreakRecovery"] = [this](const RawAction&) {
        m_executive.failNextUpdateAfter = 0;
        throw data::error("Failer", "act", "first failure", 4);
    };

    run("A:a\n  x = 1\nEND\n> failAndBreakRecovery");

    ASSERT_EQ(reports().size(), 3u);
    EXPECT_EQ(reports()[0].message(), "first failure");
    EXPECT_EQ(asReport(reports()[1]),
              Report("TestExecutive", "update", "store refused the change", 4));
    EXPECT_EQ(asReport(reports()[2]),
              Report("VDNInterface", "parseHistory",
                     "An attempt to recover from a previous error has failed.\n"
                     "The application is likely to be in an unstable state.",
                     1));
    EXPECT_EQ(m_interpreter->getEntryCount(), 0);
    EXPECT_EQ(m_interpreter->getRecoveryStack().size(), 0u);

    // Nothing further is tried, and the next text runs normally.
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
    m_executive.commands["mode"] = [&](const RawAction&) {
        names.push_back(VDNInterface::instance()->getUndoModeString());
    };
    setX("1");
    run("> mode\n> undo\n> mode\n> redo\n> mode");
    EXPECT_EQ(names, (std::vector<std::string>{"NORMAL", "UNDO", "REDO"}));
}

} // namespace
} // namespace test
} // namespace qor
