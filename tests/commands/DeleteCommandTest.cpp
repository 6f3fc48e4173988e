// The delete command through VDNCoreAPI::processVDN: its words, its notifications and the host's
// processor around it, the follow-up commands, and undo and recovery of what it deleted, for
// objects the parser holds and for objects added straight to the database.

#include "CommandsTestHost.h"

#include "QORVDNCore/DeleteExecutor.h"
#include "QORVDNCore/DeletionProcessorIF.h"
#include "QORVDNCore/UndoExecutor.h"
#include "QORVDNCore/UpdateExecutor.h"

#include "QORUtilities/StringUtilities.h"

#include <gmock/gmock.h>

namespace qor
{
namespace test
{
namespace
{

using ::testing::ElementsAre;

using Events = std::vector<std::string>;

class RecordingProcessor : public DeletionProcessorIF
{
public:
    explicit RecordingProcessor(Events& p_events) : m_events(&p_events) {}
    void deleteBegin(const std::vector<std::string>& p_names) override
    {
        m_events->push_back("begin " + StringUtilities::vectorToString(p_names, "|"));
        if (beginHook)
            beginHook();
    }
    void deleteEnd() override { m_events->push_back("end"); }

    std::function<void()> beginHook;

private:
    Events* m_events;
};

// Stands in for a host command and notes that it ran.
class LoggingCommand : public ActionExecutor
{
public:
    explicit LoggingCommand(Events& p_events) : m_events(&p_events) {}
    void invoke(const std::vector<std::string>& p_words) override
    {
        m_events->push_back(StringUtilities::vectorToString(p_words, " "));
    }

private:
    Events* m_events;
};

class DeleteNotes : public Observer
{
public:
    explicit DeleteNotes(Events& p_events) : m_events(&p_events) {}
    void update(NotifyType p_type) override { m_events->push_back(std::to_string(p_type)); }

private:
    Events* m_events;
};

class DeleteCommand : public CommandsTestHost
{
protected:
    void SetUp() override
    {
        CommandsTestHost::SetUp();
        run("T:a\n p = 1\n T:b\n  q = 2\n END\n T:c\n  p = 3\n END\nEND\nT:z\n p = 9\nEND");
        clearReports();
    }

    void TearDown() override
    {
        if (m_deleteNotes)
            m_facade->detach(m_deleteNotes.get());
        CommandsTestHost::TearDown();
    }

    // A registry whose delete command has a recording processor and whose host commands note
    // that they ran; observers' 6 and 7 go into the same list.
    RecordingProcessor& useRecordingHost()
    {
        auto registry = std::make_unique<ActionRegistry>();
        registry->registerExecutor("update", std::make_unique<UpdateExecutor>(&m_executive));
        registry->registerExecutor("undo", std::make_unique<UndoExecutor>(&m_executive));
        registry->registerExecutor("fail", std::make_unique<FailingExecutor>());
        auto processor = std::make_unique<RecordingProcessor>(m_events);
        RecordingProcessor& recording = *processor;
        registry->registerExecutor(std::vector<std::string>{"delete", "d"},
                                   std::make_unique<DeleteExecutor>(processor.release()));
        registry->registerExecutor("setViewportView", std::make_unique<LoggingCommand>(m_events));
        registry->registerExecutor("autolegend", std::make_unique<LoggingCommand>(m_events));
        m_executive.setActionRegistry(registry.get());
        m_registry = std::move(registry);
        m_deleteNotes = std::make_unique<DeleteNotes>(m_events);
        m_facade->attach(m_deleteNotes.get(), {VDN_DELETE_BEGIN, VDN_DELETE_END});
        return recording;
    }

    // How many records of the current undo step re-create the object.
    std::size_t recreations(const std::string& p_path) const
    {
        std::size_t count = 0;
        for (const VDNChangeList::Record& record : m_interpreter->getUndoStack().top()->records())
            count += record.kind == VDNChangeList::Kind::CreateObject && record.path == p_path;
        return count;
    }

    Events m_events;
    std::unique_ptr<DeleteNotes> m_deleteNotes;
};

TEST_F(DeleteCommand, ActionWordAloneNamesTheLongFormAndSendsNothing)
{
    for (const char* text : {"> delete", "> d"}) {
        clearReports();
        const std::vector<int> notes = notesOf(text);
        ASSERT_EQ(1u, reports().size()) << text;
        EXPECT_EQ("Action 'delete' requires at least 1 argument(s). Received 0 argument(s).",
                  reports()[0].message())
            << text;
        EXPECT_EQ("DeleteExecutor", reports()[0].className());
        EXPECT_EQ("invoke", reports()[0].methodName());
        EXPECT_EQ("vdn::invalid", reports()[0].kind());
        EXPECT_EQ(std::count(notes.begin(), notes.end(), VDN_DELETE_BEGIN), 0) << text;
    }
}

TEST_F(DeleteCommand, DeletesByPathAndByNameAndSkipsWhatItDoesNotFind)
{
    run("> d z, /T:none, nobody, , /T:a/T:c");
    EXPECT_TRUE(reports().empty()) << firstReport();
    EXPECT_FALSE(has("/T:z"));
    EXPECT_FALSE(has("/T:a/T:c"));
    EXPECT_TRUE(has("/T:a/T:b"));
    EXPECT_FALSE(parser()->doesPathExist("/T:z")) << "the parser's data lose it too";
}

TEST_F(DeleteCommand, AChildNamedWithItsParentIsDeletedOnceWithTheParent)
{
    for (const char* text : {"> delete /T:a, /T:a/T:b", "> delete /T:a/T:b, /T:a"}) {
        const std::string before = stateText();
        run(text);
        EXPECT_TRUE(reports().empty()) << text << ": " << firstReport();
        EXPECT_FALSE(has("/T:a/T:b")) << text;
        EXPECT_FALSE(has("/T:a")) << text;
        EXPECT_EQ(1u, recreations("/T:a/T:b")) << text << ": one deletion of the child recorded";
        run("> undo");
        EXPECT_EQ(before, stateText()) << text;
    }
}

// A grandchild named before its grandparent goes with it, once; an object whose path merely
// starts with the grandparent's text is no descendant and is deleted on its own.
TEST_F(DeleteCommand, ADescendantAnyLevelDownGoesWithItsNamedAncestorOnly)
{
    run("T:a\n T:b\n  T:d\n   q = 4\n  END\n END\nEND\nT:ab\n p = 5\nEND");
    const std::string before = stateText();
    run("> delete /T:a/T:b/T:d, /T:ab, /T:a");
    EXPECT_TRUE(reports().empty()) << firstReport();
    for (const char* path : {"/T:a/T:b/T:d", "/T:ab", "/T:a"}) {
        EXPECT_FALSE(has(path)) << path;
        EXPECT_EQ(1u, recreations(path)) << path << ": one deletion recorded";
    }
    EXPECT_TRUE(has("/T:z"));
    run("> undo");
    EXPECT_EQ(before, stateText());
}

// Words spelled otherwise than the objects' paths (older forms, names) and words naming an
// object again: each object is deleted once, and leaves the parser's data under its own path.
TEST_F(DeleteCommand, WordsInOtherSpellingsDeleteEachObjectOnceUnderItsOwnPath)
{
    const std::string before = stateText();
    run("> delete /T: a/T:c, z, /T:a/T:c, /T :z/, c");
    EXPECT_TRUE(reports().empty()) << firstReport();
    for (const char* path : {"/T:a/T:c", "/T:z"}) {
        EXPECT_FALSE(has(path)) << path;
        EXPECT_FALSE(parser()->doesPathExist(path)) << path;
        EXPECT_EQ(1u, recreations(path)) << path << ": one deletion recorded";
    }
    EXPECT_TRUE(has("/T:a/T:b"));
    run("> undo");
    EXPECT_EQ(before, stateText());
}

// A list longer than the few words the lookups are readied ahead of, in all spellings and with
// words that find nothing among them: each named object leaves the database and the parser's
// data, the others stay, and undo brings back the state as it was.
TEST_F(DeleteCommand, ALongListInMixedSpellingsDeletesExactlyTheObjectsItNames)
{
    const int count = 40;
    std::string objects;
    std::string words = "> delete ";
    for (int i = 0; i < count; ++i) {
        const std::string name = "o" + std::to_string(i);
        objects += "T:" + name + "\n p = " + std::to_string(i) + "\nEND\n";
        const std::string spellings[] = {"/T:" + name, name, "/T :" + name + "/", "/T:gone" + name};
        words += (i == 0 ? "" : ", ") + spellings[i % 4];
    }
    run(objects);
    const std::string before = stateText();
    run(words);
    EXPECT_TRUE(reports().empty()) << firstReport();
    for (int i = 0; i < count; ++i) {
        const std::string path = "/T:o" + std::to_string(i);
        const bool named = i % 4 != 3;
        EXPECT_EQ(!named, has(path)) << path;
        EXPECT_EQ(!named, parser()->doesPathExist(path)) << path;
    }
    EXPECT_TRUE(has("/T:a/T:b"));
    run("> undo");
    EXPECT_EQ(before, stateText());
}

TEST_F(DeleteCommand, ObserversAndTheProcessorSeeOneBracketAlsoWhenNothingMatches)
{
    useRecordingHost();
    run("> delete /T:none, nobody");
    EXPECT_TRUE(reports().empty()) << firstReport();
    EXPECT_THAT(m_events, ElementsAre("6", "begin /T:none|nobody", "end",
                                      "setViewportView cmd=update", "autolegend", "7"));
}

TEST_F(DeleteCommand, AFailedUpdateStillEndsTheBracketAndTheTextIsRecovered)
{
    RecordingProcessor& processor = useRecordingHost();
    // A change the parser holds when the delete's update runs, refused by the database.
    processor.beginHook = [this] { parser()->loadVDNData({"T:z", "limited = zzz", "END"}); };
    const std::string before = stateText();
    run("> delete /T:a");
    ASSERT_FALSE(reports().empty());
    EXPECT_THAT(m_events, ElementsAre("6", "begin /T:a", "7"));
    EXPECT_EQ(before, stateText()) << "the recovery brought the deleted subtree back";
}

TEST_F(DeleteCommand, UndoRestoresASubtreeExactlyAndRedoDeletesItAgain)
{
    run("T:a\n T:b\n  limited = b\n END\nEND");
    const std::string before = stateText();
    run("> delete /T:a");
    ASSERT_TRUE(reports().empty()) << firstReport();
    EXPECT_FALSE(has("/T:a/T:b"));
    run("> undo");
    EXPECT_EQ(before, stateText());
    EXPECT_EQ("b", parser()->getTreeModel()->getParameterValue(VDNPath("/T:a/T:b"), "limited"))
        << "the parser's data hold it again";
    run("> redo");
    EXPECT_FALSE(has("/T:a"));
    EXPECT_TRUE(reports().empty()) << firstReport();
}

// Objects the parser never held: deleted all the same, and brought back by undo and by the
// recovery of a failed text, with what was set on them and with nothing set that was not.
TEST_F(DeleteCommand, ObjectsAddedToTheDatabaseDirectlyComeBackWithUndoAndRecovery)
{
    addDirectly("", "T", "host", {{"p", "set#value"}, {"limited", "b"}});
    addDirectly("/T:host", "T", "bare");
    addDirectly("/T:host/T:bare", "T", "leaf", {{"q", "x"}});
    addDirectly("/T:a", "T", "unset"); // below an object the parser holds
    ASSERT_FALSE(parser()->doesPathExist("/T:host"));
    const std::string before = stateText();

    run("> delete /T:host, /T:a/T:unset");
    ASSERT_TRUE(reports().empty()) << firstReport();
    EXPECT_FALSE(has("/T:host"));
    EXPECT_FALSE(has("/T:host/T:bare/T:leaf"));
    EXPECT_FALSE(has("/T:a/T:unset"));

    run("> undo");
    EXPECT_EQ(before, stateText());
    EXPECT_FALSE(object("/T:a/T:unset")->getParam("p")->hasBeenSet());
    run("> redo");
    EXPECT_FALSE(has("/T:host"));
    run("> undo");
    EXPECT_EQ(before, stateText()) << "a second undo of the same step";

    clearReports();
    run("T:host\n p = other\nEND\n> delete /T:host/T:bare, /T:a\n> fail");
    ASSERT_FALSE(reports().empty());
    EXPECT_EQ("deliberate failure", firstReport());
    EXPECT_EQ(before, stateText()) << "the recovery restored both kinds of deletion";
}

} // namespace
} // namespace test
} // namespace qor
