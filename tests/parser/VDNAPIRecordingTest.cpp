// What loading records, in which order, and that the records and the journal are enough to
// rebuild the data.

#include "ParserTestSupport.h"

#include "QORException/Errors.h"
#include "QORUtilities/RawAction.h"
#include "QORVDNAPI/ChangeListCopyProcessor.h"
#include "QORVDNAPI/VDNAPIUpdateProcessor.h"
#include "QORVDNAPI/VDNActionHandler.h"
#include "QORVDNAPI/VDNReplaceModeHandler.h"

#include <gtest/gtest.h>

#include <functional>

namespace qor
{
namespace
{

using parsertest::Inverter;
using parsertest::lines;
using parsertest::recordsOf;
using parsertest::snapshot;

// An action handler that runs a function per action.
class FunctionHandler : public VDNActionHandler
{
public:
    // Left empty, it counts as success: handleAction then returns true, so a test that only needs
    // the actions noted does not have to set it.
    std::function<bool(const RawAction&)> function;
    std::vector<std::vector<std::string>> seen;

    // The action is noted before the function runs. A function that loads more text calls this
    // handler again from inside, so seen lists actions in the order they start, an outer action
    // ahead of its nested ones.
    bool handleAction(const RawAction& p_action) override
    {
        seen.push_back(p_action.asVector());
        return function ? function(p_action) : true;
    }
};

// Keeps one path per call in call order, with duplicates left in, so a test can check both the
// order and the number of notifications.
class ReplaceRecorder : public VDNReplaceModeHandler
{
public:
    std::vector<std::string> paths;
    void addReplacedObject(const std::string& p_path) override { paths.push_back(p_path); }
};

// The rules are ordinary VDN text and stay in the data as objects under /RULES. Naming SESSION as
// a singleton makes the block "SESSION: SESSION" answer to /SESSION, while "VIEW: SESSION" keeps
// the full path /VIEW:SESSION.
const char* const s_rules = "RULES:\n"
                            "  SINGLETON: SESSION\n"
                            "  END\n"
                            "  OBJECT: VIEW\n"
                            "  END\n"
                            "END";

class VDNAPIRecording : public ::testing::Test
{
protected:
    // The order matters. The rules load before recording starts, so they leave no records, and the
    // final clear sets the point that undo goes back to, so an undo in a test cannot take the
    // rules away.
    void SetUp() override
    {
        api.registerDefaultActionHandler(&handler);
        api.registerReplaceModeHandler(&replaced);
        api.loadVDNData(lines(s_rules));
        api.recordChanges();
        api.clearVDNChangeList();
    }

    // Applies the inverse of the current change list in reverse, as undo does through the
    // database, and clears the list.
    void revertThroughRecords()
    {
        // The inverter collects one opposite per record in forward order, so its list has to be
        // replayed backwards. After "create object, create parameter" the parameter must go first
        // and its object second.
        Inverter inverter;
        api.getVDNChangeList().process(0, inverter);
        VDNChangeList copy = api.getVDNChangeList();
        // The list is emptied before the replay so that the last check means something: the
        // processor is built with false, and any record found afterwards would have come from the
        // replay itself.
        api.clearVDNChangeList();
        VDNAPIUpdateProcessor apply(&api, false);
        inverter.inverse.process(1, apply);
        EXPECT_TRUE(api.getVDNChangeList().empty());
    }

    // The parser is given plain pointers to the two handlers in SetUp, which is why all three live
    // in the fixture for the whole test.
    VDNAPI api;
    FunctionHandler handler;
    ReplaceRecorder replaced;
};

TEST_F(VDNAPIRecording, RecordsEveryChangeInTextOrderBeforeEachAction)
{
    // V1 and its Colour must exist beforehand so that the second load gives a change with an old
    // value and not a creation. Clearing drops the records of this first load.
    api.loadVDNData(lines("VIEW: V1\n  Colour = red\nEND"));
    api.clearVDNChangeList();
    std::vector<std::vector<std::string>> recordsAtAction;
    // Copies the records as they stand while the action runs, which is the only way to see what
    // had been recorded by then, because the load carries on afterwards.
    handler.function = [&](const RawAction&) {
        recordsAtAction.push_back(recordsOf(api.getVDNChangeList()));
        return true;
    };
    api.loadVDNData(lines("VIEW: V1\n"
                          "  Colour = red\n"
                          "  Size = 3\n"
                          "  > act one, two\n"
                          "  LEGEND:\n"
                          "    On = yes\n"
                          "  END\n"
                          "END\n"
                          "SESSION: SESSION\n"
                          "  Name =\n"
                          "END\n"
                          "VIEW: SESSION\n"
                          "END"));
    // V1 itself has no record since it already existed, and the action leaves none either. "Name
    // =" still counts as a parameter, recorded with an empty value.
    const std::vector<std::string> expected = {"changeParam /VIEW:V1 Colour=red (was red)",
                                               "createParam /VIEW:V1 Size=3",
                                               "createObject /VIEW:V1/LEGEND",
                                               "createParam /VIEW:V1/LEGEND On=yes",
                                               "createObject /SESSION",
                                               "createParam /SESSION Name=",
                                               "createObject /VIEW:SESSION"};
    EXPECT_EQ(expected, recordsOf(api.getVDNChangeList()));
    ASSERT_EQ(1u, recordsAtAction.size());
    // When the action line is reached only Colour and Size have been read, so the handler must see
    // the first two of the seven records and nothing of LEGEND.
    EXPECT_EQ((std::vector<std::string>(expected.begin(), expected.begin() + 2)),
              recordsAtAction[0]);
    // The action text is split into a name and its arguments with the blanks removed: "act one,
    // two" becomes act, one and two.
    EXPECT_EQ((std::vector<std::string>{"act", "one", "two"}), handler.seen.at(0));
    // Creating and changing do not raise this flag; deleting an object does, as the deletion test
    // below expects.
    EXPECT_TRUE(api.getVDNChangeList().updateRemoteSchedulerLinks() == false);
}

TEST_F(VDNAPIRecording, NothingIsRecordedBeforeRecordingIsSwitchedOn)
{
    // Uses its own parser because the fixture has already switched recording on. The data is
    // stored either way, so after recordChanges the second load knows the old value and records x
    // as changed from 1 to 2.
    VDNAPI fresh;
    fresh.loadVDNData(lines("A: 1\nx = 1\nEND"));
    EXPECT_TRUE(fresh.getVDNChangeList().empty());
    EXPECT_TRUE(fresh.doesPathExist("/A:1"));
    fresh.recordChanges();
    fresh.loadVDNData(lines("A: 1\nx = 2\nEND"));
    EXPECT_EQ((std::vector<std::string>{"changeParam /A:1 x=2 (was 1)"}),
              recordsOf(fresh.getVDNChangeList()));
}

TEST_F(VDNAPIRecording, ReverseReplayOfTheInverseRestoresTheData)
{
    api.loadVDNData(lines("VIEW: V1\n  Colour = red\n  LEGEND: L\n    On = no\n  END\nEND"));
    api.clearVDNChangeList();
    const std::string before = snapshot(api);
    api.loadVDNData(lines("VIEW: V1\n  Colour = blue\n  Extra = 1\n  LEGEND: L\n    On = yes\n"
                          "    KEY: k\n      a = 1\n    END\n  END\nEND\nVIEW: V2\n  b = 2\nEND"));
    // Guards the test against passing for nothing: had the second load changed no data, the revert
    // below would match the earlier snapshot without doing any work.
    ASSERT_NE(before, snapshot(api));
    revertThroughRecords();
    EXPECT_EQ(before, snapshot(api));
}

TEST_F(VDNAPIRecording, DeleteObjRecordsTheSubtreeChildrenFirstAndItsReverseRebuildsIt)
{
    api.loadVDNData(lines("VIEW: V0\nEND\n"
                          "VIEW: V1\n  p = 1\n  q = 2\n  LEGEND: A\n    a = 1\n  END\n"
                          "  LEGEND: B\n    b = 1\n    KEY:\n      k = 1\n    END\n  END\nEND"));
    api.clearVDNChangeList();
    const std::string before = snapshot(api);
    api.deleteObj("/VIEW:V1");
    // Children go from last to first, and within each object its parameters go from last to first
    // before the object itself. Read backwards this is a valid building order: V1, p, q, A, a, B,
    // b, KEY, k, with each parent there before its contents.
    const std::vector<std::string> expected = {"deleteParam /VIEW:V1/LEGEND:B/KEY k=1",
                                               "deleteObject /VIEW:V1/LEGEND:B/KEY",
                                               "deleteParam /VIEW:V1/LEGEND:B b=1",
                                               "deleteObject /VIEW:V1/LEGEND:B",
                                               "deleteParam /VIEW:V1/LEGEND:A a=1",
                                               "deleteObject /VIEW:V1/LEGEND:A",
                                               "deleteParam /VIEW:V1 q=2",
                                               "deleteParam /VIEW:V1 p=1",
                                               "deleteObject /VIEW:V1"};
    EXPECT_EQ(expected, recordsOf(api.getVDNChangeList()));
    EXPECT_TRUE(api.getVDNChangeList().updateRemoteSchedulerLinks());
    EXPECT_FALSE(api.doesPathExist("/VIEW:V1"));
    EXPECT_FALSE(api.doesPathExist("/VIEW:V1/LEGEND:B/KEY"));
    EXPECT_TRUE(api.doesPathExist("/VIEW:V0"));
    revertThroughRecords();
    EXPECT_EQ(before, snapshot(api));
}

TEST_F(VDNAPIRecording, DeleteObjOfAMissingPathFailsAndChangesNothing)
{
    const std::string before = snapshot(api);
    // Four ways to miss: an unknown name at the top, an empty path, a path without its leading
    // slash, and an unknown child below parents that do exist. Each must throw before any data or
    // record is touched.
    for (const char* path : {"/VIEW:nope", "", "VIEW:V1", "/RULES/OBJECT:NONE"}) {
        EXPECT_THROW(api.deleteObj(path), vdn::error) << path;
    }
    EXPECT_TRUE(api.getVDNChangeList().empty());
    EXPECT_EQ(before, snapshot(api));
}

TEST_F(VDNAPIRecording, ReplaceTellsTheHandlerThenRecordsDeletionAndCreation)
{
    api.loadVDNData(lines("VIEW: V1\n  old = 1\n  LEGEND:\n  END\nEND"));
    api.clearVDNChangeList();
    api.loadVDNData(lines("&replace VIEW: V1\n  new = 2\nEND\n&replace VIEW: V9\nEND"));
    // The handler is told about V9 too, although no such object existed. A replace therefore
    // notifies whether or not there is something to delete.
    EXPECT_EQ((std::vector<std::string>{"/VIEW:V1", "/VIEW:V9"}), replaced.paths);
    // For V1 the whole old subtree is deleted, the child before the parameter, and then the object
    // is created anew. V9 had nothing to delete and gives a creation alone.
    const std::vector<std::string> expected = {
        "deleteObject /VIEW:V1/LEGEND", "deleteParam /VIEW:V1 old=1", "deleteObject /VIEW:V1",
        "createObject /VIEW:V1",        "createParam /VIEW:V1 new=2", "createObject /VIEW:V9"};
    EXPECT_EQ(expected, recordsOf(api.getVDNChangeList()));
    // The snapshot also holds the rules loaded in SetUp, so the comparison starts at the first
    // "VIEW: V1".
    EXPECT_EQ("VIEW: V1\n  new = 2\nEND\nVIEW: V9\nEND\n",
              snapshot(api).substr(snapshot(api).find("VIEW: V1")));
}

TEST_F(VDNAPIRecording, SingletonPathsFollowTheRules)
{
    api.loadVDNData(lines("SESSION:\nEND\nSESSION: SESSION\nEND\nVIEW: VIEW\nEND\nOTHER:\nEND\n"
                          "OTHER: OTHER\nEND"));
    // Five blocks give four records, because "SESSION:" and "SESSION: SESSION" are the same
    // object. OTHER is not in the rules, so its unnamed block and the one named OTHER stay two
    // objects, and VIEW keeps its name even when it equals the class.
    const std::vector<std::string> expected = {"createObject /SESSION", "createObject /VIEW:VIEW",
                                               "createObject /OTHER", "createObject /OTHER:OTHER"};
    EXPECT_EQ(expected, recordsOf(api.getVDNChangeList()));
}

TEST_F(VDNAPIRecording, HandlerMayLoadClearDeleteAndUndoTheSameParser)
{
    api.loadVDNData(lines("VIEW: Doomed\n  d = 1\nEND"));
    api.clearVDNChangeList();
    int depth = 0;
    // The handler is entered again while it is still running: the load of Nested meets "> inner",
    // which comes back here with depth 2 and does nothing more.
    handler.function = [&](const RawAction& p_action) {
        ++depth;
        if (p_action.getName() == "nest") {
            // What a nested command text does: load, apply (clear), delete, load again.
            api.loadVDNData(lines("VIEW: Nested\n  n = 1\n  > inner\nEND"));
            api.clearVDNChangeList();
            api.deleteObj("/VIEW:Doomed");
            api.clearVDNChangeList();
            api.loadVDNData(lines("VIEW: Scratch\nEND"));
            // The clear just before set a new point to return to, so this takes back Scratch
            // alone. Nested, the deletion of Doomed and the part of Outer read so far all stay.
            api.undo();
        }
        --depth;
        return true;
    };
    api.loadVDNData(
        lines("VIEW: Outer\n  before = 1\n  > nest\n  after = 2\n  LEGEND:\n  END\nEND"));
    EXPECT_EQ(0, depth);
    EXPECT_EQ(2u, handler.seen.size()); // nest, inner
    // The outer load continued in its own block after the callback.
    auto model = api.getTreeModel();
    EXPECT_EQ("2", model->getParameterValue(VDNPath("/VIEW:Outer"), "after"));
    EXPECT_TRUE(api.doesPathExist("/VIEW:Outer/LEGEND"));
    EXPECT_TRUE(api.doesPathExist("/VIEW:Nested"));
    EXPECT_FALSE(api.doesPathExist("/VIEW:Doomed"));
    EXPECT_FALSE(api.doesPathExist("/VIEW:Scratch"));
    // Cleared inside the callback: only what the outer text loaded after it is recorded.
    EXPECT_EQ((std::vector<std::string>{"createParam /VIEW:Outer after=2",
                                        "createObject /VIEW:Outer/LEGEND"}),
              recordsOf(api.getVDNChangeList()));
}

// Changes handed over to the database come back out of the data exactly when they could not be
// applied, with whatever was mirrored into the data meanwhile; once the journal was reset by
// something else, the hand-over cannot take them back and says so, leaving the data alone.
TEST_F(VDNAPIRecording, HandedOverChangesAreTakenBackExactlyUnlessTheJournalWasReset)
{
    api.loadVDNData(lines("VIEW: Kept\n  a = 1\n  b = 2\nEND"));
    api.clearVDNChangeList();
    // The state both later comparisons rest on is taken right after a clear, so it is also the
    // state the journal can return to.
    const std::vector<std::string> before = api.getExpandedVDN();
    const auto handOver = [&] {
        api.loadVDNData(
            lines("VIEW: Kept\n  a = 5\n  c = 3\n  LEGEND:\n  END\nEND\nVIEW: New\n  n = 1\nEND"));
        api.deleteObj("/VIEW:Kept/LEGEND");
        return api.handOverVDNChangeList();
    };
    {
        const VDNChangeList taken = handOver();
        // The six are a changed from 1 to 5, c created, LEGEND created, New created, n created,
        // and LEGEND deleted again. Creation and deletion of the same object do not cancel out.
        EXPECT_EQ(6u, taken.size());
        // What an update mirrors into the data while it runs goes back too.
        api.applySetParam("/VIEW:Kept", "b", "9", false);
        api.applyDeleteObject("/VIEW:New", false);
        // Passing false says the changes could not be applied. The call returns true when it was
        // able to take them back.
        ASSERT_TRUE(api.settleHandedOver(false));
        EXPECT_EQ(before, api.getExpandedVDN());
        EXPECT_TRUE(api.getVDNChangeList().empty());
    }
    {
        const VDNChangeList taken = handOver();
        api.clearVDNChangeList(); // a nested text's update committed meanwhile
        const std::vector<std::string> now = api.getExpandedVDN();
        // The clear reset the journal, so the way back to the state before the hand-over is gone.
        // The call must return false and leave the data as it is, not undo some part of it.
        EXPECT_FALSE(api.settleHandedOver(false));
        EXPECT_EQ(now, api.getExpandedVDN());
    }
    {
        api.undo();
        api.clearVDNChangeList();
        const VDNChangeList taken = handOver();
        const std::vector<std::string> applied = api.getExpandedVDN();
        // Passing true keeps the data and ends the hand-over. That is why the next call, though it
        // asks for the changes to be taken back, finds none and returns false.
        EXPECT_TRUE(api.settleHandedOver(true));
        EXPECT_FALSE(api.settleHandedOver(false)); // settled already: nothing to take back
        EXPECT_EQ(applied, api.getExpandedVDN());
    }
}

TEST_F(VDNAPIRecording, HandlerDeletingTheOpenBlockFailsTheLoadCleanly)
{
    handler.function = [&](const RawAction&) {
        api.deleteObj("/VIEW:V1");
        api.clearVDNChangeList(); // the deletion reached the database
        return true;
    };
    // The line "x = 1" belongs to a block that its own action has just removed, so the load has to
    // fail. Since the handler cleared the list after the deletion, rolling the failed load back
    // must not bring V1 back.
    EXPECT_THROW(api.loadVDNData(lines("VIEW: V1\n  > kill\n  x = 1\nEND")), vdn::error);
    EXPECT_FALSE(api.doesPathExist("/VIEW:V1"));
    EXPECT_TRUE(api.getVDNChangeList().empty());
}

TEST_F(VDNAPIRecording, UndoRevertsTheDataToTheLastClearOrUndo)
{
    // B stands between A and C on purpose: a restore that merely appended the deleted object would
    // put it after C and the snapshots would differ.
    api.loadVDNData(lines("VIEW: A\n  p = 1\n  q = 2\nEND\nVIEW: B\nEND\nVIEW: C\nEND"));
    api.clearVDNChangeList();
    const std::string committed = snapshot(api);
    // The changes to be undone mix kinds: a changed value, a new object with a parameter, a
    // deleted object and a deleted parameter. One undo has to reverse all of them.
    api.loadVDNData(lines("VIEW: A\n  p = 9\nEND\nVIEW: N\n  x = 1\nEND"));
    api.deleteObj("/VIEW:B");
    api.applyDeleteParam("/VIEW:A", "q", true);
    api.undo();
    // Exactly as before, B back in its place among its siblings, q after p.
    EXPECT_EQ(committed, snapshot(api));
    EXPECT_TRUE(api.getVDNChangeList().empty());
    // Nothing was cleared since the undo above, so this shows that an undo also sets the point the
    // next one returns to. The last undo then has nothing to take back and changes nothing.
    api.loadVDNData(lines("VIEW: Later\nEND"));
    api.undo();
    EXPECT_EQ(committed, snapshot(api));
    api.undo();
    EXPECT_EQ(committed, snapshot(api));
}

// The session updater's use: at every action it takes the data loaded since the previous action
// as expanded text and undoes it, so the next action sees only what came after.
TEST(VDNAPIUndo, ExpandedTextAtEachActionHoldsOnlyWhatWasLoadedSinceThePreviousOne)
{
    // recordChanges is not called on this parser, so undo here has to work from the journal
    // without any change records.
    VDNAPI privateApi;
    FunctionHandler handler;
    std::vector<std::vector<std::string>> flushed;
    handler.function = [&](const RawAction&) {
        flushed.push_back(privateApi.getExpandedVDN());
        privateApi.undo();
        return true;
    };
    privateApi.registerDefaultActionHandler(&handler);
    privateApi.loadVDNData(lines("A: 1\n  x = 1\nEND\n> act\nB: 2\n  y = 2\nEND\nA: 1\n  z = 3\n"
                                 "END\n> act\n> act"));
    ASSERT_EQ(3u, flushed.size());
    EXPECT_EQ((std::vector<std::string>{"A: 1", "  x = 1", "END"}), flushed[0]);
    // The first A was undone at the first action, so the later "A: 1" is a new object. It comes
    // after B and holds only z, not the earlier x.
    EXPECT_EQ((std::vector<std::string>{"B: 2", "  y = 2", "END", "A: 1", "  z = 3", "END"}),
              flushed[1]);
    // Two actions in a row have no data between them, so the second gets no lines at all.
    EXPECT_TRUE(flushed[2].empty());
    EXPECT_EQ(0u, privateApi.objectCount());
}

// An action inside a block: the undo at the action takes the open blocks back too, and the lines
// after it load into those blocks again, as loaded afterwards (recorded as new, nested blocks
// created outermost first, names as written).
TEST(VDNAPIUndo, ActionInsideABlockKeepsTheBlockOpenForTheLinesAfterIt)
{
    VDNAPI privateApi;
    privateApi.recordChanges();
    FunctionHandler handler;
    std::vector<std::vector<std::string>> flushed;
    std::vector<std::vector<std::string>> recorded;
    handler.function = [&](const RawAction&) {
        flushed.push_back(privateApi.getExpandedVDN());
        recorded.push_back(recordsOf(privateApi.getVDNChangeList()));
        privateApi.undo();
        return true;
    };
    privateApi.registerDefaultActionHandler(&handler);
    // The name is written with uneven blanks to check what survives: those around "b  2" are
    // dropped, the two inside it are kept, both in the text and in the path.
    privateApi.loadVDNData(lines("A: 1\n  x = 1\n  B:  b  2 \n    > act\n    y = 2\n  END\n"
                                 "  z = 3\nEND\n> act"));
    ASSERT_EQ(2u, flushed.size());
    EXPECT_EQ((std::vector<std::string>{"A: 1", "  x = 1", "  B: b  2", "  END", "END"}),
              flushed[0]);
    // Expanded text writes an object's parameters ahead of its child objects, so z comes before B
    // here. The records below keep the order of loading, where y was read first.
    EXPECT_EQ(
        (std::vector<std::string>{"A: 1", "  z = 3", "  B: b  2", "    y = 2", "  END", "END"}),
        flushed[1]);
    EXPECT_EQ((std::vector<std::string>{"createObject /A:1", "createObject /A:1/B:b  2",
                                        "createParam /A:1/B:b  2 y=2", "createParam /A:1 z=3"}),
              recorded[1]);
    // The last action stands outside any block, so its undo leaves nothing open and nothing in the
    // data.
    EXPECT_EQ(0u, privateApi.objectCount());
}

TEST_F(VDNAPIRecording, ExpandedVDNReadsBackToTheSameData)
{
    api.loadVDNData(lines("rootParam = r\n"
                          "VIEW: View 1\n  Title = \"a # b\"\n  Empty =\n  Expr = a = b\n"
                          "  LEGEND:\n    On = yes\n  END\nEND\n"
                          "SESSION: SESSION\n  Session Filename = x.ses\nEND\n"
                          "FILE PROCESSING:\n  Path Stack = ., /tmp\nEND"));
    // Values the database may hold that plain text would lose: "#" outside quotes, a final
    // backslash, a name written with "\#".
    api.applySetParam("/VIEW:View 1", "Colour", "#ff0000 # not a comment", false);
    api.applySetParam("/VIEW:View 1", "Dir", "C:\\temp\\", false);
    api.applySetParam("/VIEW:View 1", "Quoted", "\"x\\", false);
    api.loadVDNData(lines("VIEW: View 1\n  odd\\#name = v\nEND"));
    const std::vector<std::string> expanded = api.getExpandedVDN();
    // The copy starts out empty, with no rules loaded beforehand. Whatever it needs to give the
    // object the path /SESSION must come from the expanded text itself.
    VDNAPI copy;
    copy.loadVDNData(expanded);
    EXPECT_EQ(snapshot(api), snapshot(copy));
    EXPECT_EQ(api.objectCount(), copy.objectCount());
    EXPECT_TRUE(copy.doesPathExist("/SESSION"));
    EXPECT_TRUE(copy.doesPathExist("/VIEW:View 1/LEGEND"));
    auto model = copy.getTreeModel();
    EXPECT_EQ("\"a # b\"", model->getParameterValue(VDNPath("/VIEW:View 1"), "Title"));
    EXPECT_EQ("#ff0000 # not a comment",
              model->getParameterValue(VDNPath("/VIEW:View 1"), "Colour"));
    EXPECT_EQ("C:\\temp\\", model->getParameterValue(VDNPath("/VIEW:View 1"), "Dir"));
    EXPECT_EQ("\"x\\", model->getParameterValue(VDNPath("/VIEW:View 1"), "Quoted"));
    EXPECT_TRUE(model->hasParameter(VDNPath("/VIEW:View 1"), "odd#name"));
}

struct FailingLoad
{
    // Used as the suffix of the generated test name, so it has to be unique among the rows and
    // made of letters, digits or underscores, as the test library demands.
    const char* name;
    const char* text;
};

class VDNAPIFailedLoad : public VDNAPIRecording, public ::testing::WithParamInterface<FailingLoad>
{
};

// A failed load takes back what it did, so the parser never holds objects the database will
// not receive.
TEST_P(VDNAPIFailedLoad, LeavesDataAndChangeListAsBefore)
{
    // This load is deliberately not cleared, so its records are still pending. The failing load
    // must go back to where it began, not to the last clear, which would remove Kept as well.
    api.loadVDNData(lines("VIEW: Kept\n  k = 1\nEND"));
    handler.function = [](const RawAction& p_action) {
        if (p_action.getName() == "throw")
            throw std::runtime_error("handler");
        return p_action.getName() != "fail";
    };
    const std::string before = snapshot(api);
    const std::vector<std::string> recordsBefore = recordsOf(api.getVDNChangeList());
    // The exception type is left open because the rows fail in different ways, from malformed text
    // to a std::runtime_error thrown by the handler.
    EXPECT_ANY_THROW(api.loadVDNData(lines(GetParam().text)));
    EXPECT_EQ(before, snapshot(api));
    EXPECT_EQ(recordsBefore, recordsOf(api.getVDNChangeList()));
}

// The rows fail at different stages. BadLine stops with X open inside Kept, TooManyEnds after N
// was complete, and NotEnoughEnds only when the text runs out, since its single END closes LEGEND.
// HandlerThrows fails after Kept was already replaced, so the old object with k = 1 has to return.
INSTANTIATE_TEST_SUITE_P(
    Failures, VDNAPIFailedLoad,
    ::testing::Values(FailingLoad{"BadLine",
                                  "VIEW: Kept\n  k = 2\n  new = 1\nVIEW: X\nbad line\nEND\nEND"},
                      FailingLoad{"TooManyEnds", "VIEW: N\n  a = 1\nEND\nEND"},
                      FailingLoad{"NotEnoughEnds", "VIEW: N\n  a = 1\n  LEGEND:\nEND"},
                      FailingLoad{"HandlerFalse", "VIEW: N\n  a = 1\n  > fail\nEND"},
                      FailingLoad{"HandlerThrows", "&replace VIEW: Kept\n  > throw\nEND"}),
    [](const ::testing::TestParamInfo<FailingLoad>& p_info) { return p_info.param.name; });

TEST_F(VDNAPIRecording, FalseFromTheHandlerStopsTheLoadWithAnError)
{
    handler.function = [](const RawAction&) { return false; };
    try {
        api.loadVDNData(lines("> first\n> second"));
        FAIL() << "no error";
    } catch (const vdn::error& error) {
        // The message names the failed action, and seen holding one entry shows that the second
        // line was not run.
        EXPECT_EQ("Action 'first' failed; the VDN after it was not loaded.", error.getMessage());
    }
    EXPECT_EQ(1u, handler.seen.size());
}

TEST_F(VDNAPIRecording, FailedNestedLoadKeepsWhatTheHandlerCommitted)
{
    handler.function = [&](const RawAction&) {
        api.loadVDNData(lines("VIEW: Committed\nEND"));
        api.clearVDNChangeList(); // applied to the database
        api.loadVDNData(lines("VIEW: Pending\nEND"));
        return true;
    };
    // The surplus END fails the outer load only after the handler has finished. Its clear fixed
    // Outer and Committed in place, so the roll-back reaches no further than that and removes
    // Pending alone.
    EXPECT_THROW(api.loadVDNData(lines("VIEW: Outer\n> go\nEND\nEND")), vdn::invalid);
    EXPECT_TRUE(api.doesPathExist("/VIEW:Committed"));
    EXPECT_TRUE(api.doesPathExist("/VIEW:Outer"));
    EXPECT_FALSE(api.doesPathExist("/VIEW:Pending"));
    EXPECT_TRUE(api.getVDNChangeList().empty());
}

// The outer load's block was just opened and filled when the nested load changes it: the
// nested load's failure takes back exactly its own changes, and undo the outer load's.
TEST_F(VDNAPIRecording, FailedNestedLoadTakesBackItsChangesOfABlockJustOpened)
{
    // The same handler also receives the nested text's "> fail", so that name is tested first.
    // Without this the nested load would start itself again without end.
    handler.function = [&](const RawAction& p_action) {
        if (p_action.getName() == "fail")
            return false;
        EXPECT_THROW(api.loadVDNData(lines("VIEW: Outer\n p = 9\n q = 2\n> fail\nEND")),
                     vdn::error);
        return true;
    };
    api.loadVDNData(lines("VIEW: Outer\n p = 1\n> go\n r = 3\nEND"));
    const std::vector<std::string> expanded = api.getExpandedVDN();
    ASSERT_GE(expanded.size(), 4u);
    // The nested load set p to 9 and added q before failing. Its roll-back must restore p = 1 and
    // drop q, after which the outer load adds r. Only the last four lines are compared, since the
    // rules come before them.
    EXPECT_EQ(lines("VIEW: Outer\n  p = 1\n  r = 3\nEND"),
              std::vector<std::string>(expanded.end() - 4, expanded.end()));
    EXPECT_EQ(3u, api.getVDNChangeList().size()); // the object, p and r
    api.undo();
    EXPECT_FALSE(api.doesPathExist("/VIEW:Outer"));
}

// Parameters taken out of an object, then the object itself, as a revert of records does: a
// failed load takes back exactly what it did, and undo restores all.
TEST_F(VDNAPIRecording, RemovalsOfAnObjectAndItsParametersAreTakenBackToEachMark)
{
    api.loadVDNData(lines("VIEW: A\n p = 1\n q = 2\n r = 3\nEND"));
    api.clearVDNChangeList();
    // One handler serves three actions: go is the outer one, and it loads a text that runs drop
    // and then fail.
    handler.function = [&](const RawAction& p_action) {
        if (p_action.getName() == "fail")
            return false;
        if (p_action.getName() == "drop") {
            api.applyDeleteParam("/VIEW:A", "q", false);
            api.applyDeleteObject("/VIEW:A", false);
            return true;
        }
        api.applyDeleteParam("/VIEW:A", "p", false);
        EXPECT_THROW(api.loadVDNData(lines("> drop\n> fail")), vdn::error);
        std::vector<std::string> names;
        EXPECT_TRUE(api.getParameterNames("/VIEW:A", names));
        // The nested roll-back returns A and q but not p, which was removed before that load
        // began. Going too far would show p here, and stopping short would lose q.
        EXPECT_EQ((std::vector<std::string>{"q", "r"}), names);
        api.applyDeleteParam("/VIEW:A", "r", false);
        api.applyDeleteObject("/VIEW:A", false);
        return true;
    };
    api.loadVDNData(lines("> go"));
    EXPECT_FALSE(api.doesPathExist("/VIEW:A"));
    // Everything since the clear is taken back, across removals made at different depths, so p, q
    // and r must all return in their first order.
    api.undo();
    const std::vector<std::string> expanded = api.getExpandedVDN();
    ASSERT_GE(expanded.size(), 5u);
    EXPECT_EQ(lines("VIEW: A\n  p = 1\n  q = 2\n  r = 3\nEND"),
              std::vector<std::string>(expanded.end() - 5, expanded.end()));
}

TEST_F(VDNAPIRecording, ActionWithoutHandlerIsAnError)
{
    api.registerDefaultActionHandler(nullptr);
    EXPECT_THROW(api.loadVDNData(lines("VIEW: A\nEND\n> update")), vdn::error);
    // The object was complete before the action line failed, so its absence shows that the load
    // was rolled back.
    EXPECT_FALSE(api.doesPathExist("/VIEW:A"));
}

TEST(VDNChangeList, ReplaysInBothOrdersAndCopies)
{
    VDNChangeList list("name");
    list.createObject("/A");
    list.createParam("/A", "p", "1");
    list.changeParam("/A", "p", "2", "1");
    list.deleteParam("/A", "p", "2");
    // Checked just before and just after deleteObject, to show that deleting a parameter leaves
    // the flag down and deleting an object raises it.
    EXPECT_FALSE(list.updateRemoteSchedulerLinks());
    list.deleteObject("/A");
    EXPECT_TRUE(list.updateRemoteSchedulerLinks());
    const std::vector<std::string> forward = {"createObject /A", "createParam /A p=1",
                                              "changeParam /A p=2 (was 1)", "deleteParam /A p=2",
                                              "deleteObject /A"};
    EXPECT_EQ(forward, recordsOf(list, 0));
    EXPECT_EQ(std::vector<std::string>(forward.rbegin(), forward.rend()), recordsOf(list, 1));

    // Copying through the processor in reverse order gives a list whose forward replay equals the
    // reverse replay of the source. The flag comes along because the object's deletion is among
    // the records.
    VDNChangeList reversed("copy");
    ChangeListCopyProcessor copier(reversed);
    list.process(1, copier);
    EXPECT_EQ(recordsOf(list, 1), recordsOf(reversed, 0));
    EXPECT_TRUE(reversed.updateRemoteSchedulerLinks());

    // A copy owns its records: clearing the source afterwards must leave the copy's name and its
    // five records untouched.
    VDNChangeList copy(list);
    EXPECT_EQ("name", copy.getName());
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(list.updateRemoteSchedulerLinks());
    EXPECT_EQ(forward, recordsOf(copy));
    // The third argument raises the flag for a list with no records at all.
    EXPECT_TRUE(VDNChangeList("forced", nullptr, true).updateRemoteSchedulerLinks());
}

TEST(VDNChangeList, CopyingIntoItselfDoublesOnce)
{
    VDNChangeList list;
    list.createParam("/A", "p", "1");
    list.createParam("/A", "q", "2");
    // The replay appends to the list it is reading. It has to stop after the two records present
    // at the start, giving four; if it followed the growing end it would not finish.
    ChangeListCopyProcessor copier(list);
    list.process(0, copier);
    EXPECT_EQ((std::vector<std::string>{"createParam /A p=1", "createParam /A q=2",
                                        "createParam /A p=1", "createParam /A q=2"}),
              recordsOf(list));
}

TEST(VDNAPIUpdateProcessor, AppliesForgivinglyAndRecordsOnlyWhenAsked)
{
    VDNAPI api;
    api.recordChanges();
    VDNChangeList list;
    list.createParam("/A:1/B:2", "p", "1");      // ancestors missing
    list.changeParam("/A:1", "q", "new", "old"); // absent parameter
    list.deleteParam("/A:1", "none", "x");
    list.deleteObject("/NONE");
    list.createObject("/EMPTY");
    VDNAPIUpdateProcessor mirror(&api, false);
    list.process(0, mirror);
    // The parser does have recording on, so the empty list is due to the processor being built
    // with false.
    EXPECT_TRUE(api.getVDNChangeList().empty());
    // The first record creates A:1 and B:2 on the way to p, and the change of the absent q simply
    // sets it. The two removals of things that are not there are passed over.
    EXPECT_EQ("A: 1\n  q = new\n  B: 2\n    p = 1\n  END\nEND\nEMPTY:\nEND\n", snapshot(api));

    VDNAPIUpdateProcessor recording(&api, true);
    VDNChangeList removal;
    removal.deleteObject("/A:1");
    removal.process(0, recording);
    // One record to delete A:1 becomes four, since the parser records the removal of everything
    // inside the object as well.
    EXPECT_EQ((std::vector<std::string>{"deleteParam /A:1/B:2 p=1", "deleteObject /A:1/B:2",
                                        "deleteParam /A:1 q=new", "deleteObject /A:1"}),
              recordsOf(api.getVDNChangeList()));
    EXPECT_THROW(VDNAPIUpdateProcessor(nullptr, true), internal::nullPointer);
}

// A mirror that holds back removals of parameters leaves out those of an object it deletes next;
// whatever the records, the data it leaves, and what a roll-back of its journal gives, are those
// of a mirror that applies every record as it comes.
TEST(VDNAPIUpdateProcessor, HeldParameterRemovalsLeaveTheDataAndTheRollBackAlike)
{
    const char* const data = "A: 1\n  p = 1\n  q = 2\n  B: 2\n    r = 3\n  END\nEND\n"
                             "C: 3\n  s = 4\n  t = 5\nEND\n";
    const std::vector<std::pair<const char*, void (*)(VDNChangeList&)>> rows = {
        {"removals, then the deletion of their object",
         [](VDNChangeList& l) {
             l.deleteParam("/C:3", "t", "5");
             l.deleteParam("/C:3", "s", "4");
             l.deleteObject("/C:3");
         }},
        {"removals at the end of the replay",
         [](VDNChangeList& l) { l.deleteParam("/C:3", "s", "4"); }},
        {"removals, then another object's change",
         [](VDNChangeList& l) {
             l.deleteParam("/A:1", "q", "2");
             l.changeParam("/C:3", "s", "9", "4");
             l.deleteObject("/A:1");
         }},
        {"removals, then the deletion of a child of their object",
         [](VDNChangeList& l) {
             l.deleteParam("/A:1", "p", "1");
             l.deleteObject("/A:1/B:2");
         }},
        {"removals of two objects in a row",
         [](VDNChangeList& l) {
             l.deleteParam("/A:1", "p", "1");
             l.deleteParam("/C:3", "t", "5");
             l.deleteObject("/A:1");
         }},
        {"a removal, then a value for the same object",
         [](VDNChangeList& l) {
             l.deleteParam("/C:3", "s", "4");
             l.createParam("/C:3", "s", "7");
             l.deleteObject("/C:3");
         }},
    };
    for (const auto& row : rows) {
        VDNChangeList records;
        row.second(records);
        VDNAPI applying;
        VDNAPI holding;
        // Both parsers get the same data and are cleared, so the later undo takes each back to
        // exactly this text.
        for (VDNAPI* api : {&applying, &holding}) {
            api->loadVDNData(lines(data));
            api->clearVDNChangeList();
        }
        VDNAPIUpdateProcessor plain(&applying, false);
        records.process(0, plain);
        VDNAPIUpdateProcessor held(&holding, false);
        held.holdParamRemovals();
        records.process(0, held);
        // Removals still held when the records run out are applied here. The row that ends with a
        // removal depends on it, as no later record would release it.
        held.finish();
        EXPECT_EQ(snapshot(applying), snapshot(holding)) << row.first;
        applying.undo();
        holding.undo();
        EXPECT_EQ(snapshot(applying), snapshot(holding)) << row.first << ", rolled back";
        // Two equal snapshots could both be wrong, so the number of lines is also compared with
        // the original data.
        EXPECT_EQ(lines(data).size(), lines(snapshot(holding)).size()) << row.first;
    }
}

// The mirror remembers the object it changed last and that object's parent; after the object
// leaves the data (a deletion, an undo of its creation) a change of the same path must reach
// the object then in the data, never the one that left.
TEST(VDNAPIUpdateProcessor, ChangesAfterARemovalReachTheObjectInTheData)
{
    VDNAPI api;
    api.loadVDNData(lines("A: 1\n  p = 1\nEND"));
    api.clearVDNChangeList();
    VDNAPIUpdateProcessor mirror(&api, false);
    mirror.newParam("/A:1/B:2", "q", "1");
    mirror.deletedObject("/A:1/B:2");
    // B:2 has just been deleted, so this must create a new one. The snapshot shows r alone in it;
    // a q would mean the old object had come back.
    mirror.newParam("/A:1/B:2", "r", "2");
    mirror.newObject("/A:1/C:3");
    EXPECT_EQ("A: 1\n  p = 1\n  B: 2\n    r = 2\n  END\n  C: 3\n  END\nEND\n", snapshot(api));
    // The undo goes straight to the parser and the mirror is not told, yet the next change of
    // /A:1/C:3 must notice that C:3 is gone and create it again.
    api.undo();
    EXPECT_EQ("A: 1\n  p = 1\nEND\n", snapshot(api));
    mirror.newParam("/A:1/C:3", "s", "3");
    mirror.deletedParam("/A:1", "p", "1");
    mirror.deletedObject("/A:1/C:3");
    mirror.newParam("/A:1", "t", "4");
    EXPECT_EQ("A: 1\n  t = 4\nEND\n", snapshot(api));
    // Returns to the state left by the previous undo, which is the originally loaded text.
    api.undo();
    EXPECT_EQ("A: 1\n  p = 1\nEND\n", snapshot(api));
}

// A recording mirror holds nothing back: the parser's change list gets every removal.
TEST(VDNAPIUpdateProcessor, ARecordingMirrorHoldsNothingBack)
{
    VDNAPI api;
    api.loadVDNData(lines("A: 1\n  p = 1\nEND"));
    api.recordChanges();
    api.clearVDNChangeList();
    VDNChangeList records;
    records.deleteParam("/A:1", "p", "1");
    records.deleteObject("/A:1");
    VDNAPIUpdateProcessor recording(&api, true);
    recording.holdParamRemovals();
    records.process(0, recording);
    // finish is called here as well and must add nothing: the list holds each of the two removals
    // exactly once.
    recording.finish();
    EXPECT_EQ((std::vector<std::string>{"deleteParam /A:1 p=1", "deleteObject /A:1"}),
              recordsOf(api.getVDNChangeList()));
}

TEST(VDNChangeList, ReversedRecordsReplayAsAReverseReplayAndReverseBack)
{
    VDNChangeList list;
    list.createObject("/A", 2);
    list.createParam("/A", "p", "1");
    list.changeParam("/A", "p", "2", "1");
    const std::vector<std::string> recorded = recordsOf(list);
    VDNChangeList reverse;
    ChangeListCopyProcessor copyReverse(reverse);
    // The reference copy has to be made before reverseRecords changes the list in place.
    list.process(VDNChangeList::REVERSE_ORDER, copyReverse);

    list.reverseRecords();
    EXPECT_EQ(recordsOf(reverse), recordsOf(list));
    // The place given to the creation of /A travels with its record, which is now the last of the
    // three.
    EXPECT_EQ(2u, list.records().back().place);
    list.reverseRecords();
    EXPECT_EQ(recorded, recordsOf(list));
}

// Room made for a pass is made once for its records; many small passes still grow the storage
// geometrically (an exact reserve per pass would copy every record at every pass).
TEST(VDNChangeList, ReserveMoreGrowsAtLeastTwofold)
{
    VDNChangeList list;
    list.reserveMore(10);
    EXPECT_EQ(10u, list.records().capacity());
    for (int i = 0; i < 10; ++i)
        list.createParam("/A", "p", "1");
    list.reserveMore(1);
    // Ten records plus one need room for 11, but the capacity doubles from 10 to 20. The next
    // request needs 15, which fits, so nothing changes.
    EXPECT_EQ(20u, list.records().capacity());
    list.reserveMore(5);
    EXPECT_EQ(20u, list.records().capacity());
    list.reserveMore(100);
    // Ten records plus 100 need 110, more than twice the present 20, so here the need itself
    // decides the capacity.
    EXPECT_EQ(110u, list.records().capacity());
}

// Records are built in their place; arguments taken from the list's own records must survive
// the storage growing under them (run under the address sanitizer, this reads no freed memory).
TEST(VDNChangeList, AppendingItsOwnRecordsSurvivesGrowth)
{
    VDNChangeList list;
    // The strings are long so that their characters lie in memory of their own. Short ones may be
    // stored inside the string object and would not test the same thing.
    list.changeParam("/A:a long enough path to live on the heap", "a parameter name as long",
                     "a new value that is long too", "an old value that is long too");
    for (int i = 0; i < 40; ++i) {
        // The reference is taken anew in every round because an append that grows the storage
        // moves the records. Within a round the arguments still point into the storage being
        // replaced, which is the case under test.
        const VDNChangeList::Record& first = list.records().front();
        list.changeParam(first.path, first.name, first.value, first.oldValue);
    }
    ASSERT_EQ(41u, list.size());
    const std::vector<std::string> records = recordsOf(list);
    for (const std::string& record : records)
        EXPECT_EQ(records.front(), record);
}

// The moving forms record what the copying ones record, and take the values over.
TEST(VDNChangeList, MovingFormsRecordTheSameAndTakeTheValues)
{
    const std::string longValue(64, 'v');
    VDNChangeList copied;
    copied.createParam("/A", "p", longValue);
    copied.deleteParam("/A", "p", longValue);
    copied.changeParam("/A", "p", longValue, std::string("old"));
    VDNChangeList moved;
    std::string created = longValue;
    std::string deleted = longValue;
    std::string newValue = longValue;
    std::string oldValue = "old";
    moved.createParam("/A", "p", std::move(created));
    moved.deleteParam("/A", "p", std::move(deleted));
    moved.changeParam("/A", "p", std::move(newValue), std::move(oldValue));
    EXPECT_EQ(recordsOf(copied), recordsOf(moved));
    // Checks that the two moved strings of a change end up in the right fields, the old value not
    // swapped with the new one.
    EXPECT_EQ("old", moved.records().back().oldValue);
}

} // namespace
} // namespace qor
