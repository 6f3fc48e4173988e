// The change processors: what each replayed change does to the database and which inverse it
// records, checked against an updater that logs its operations.

#include "UpdateProcessor.h"
#include "DBUpdater.h"

#include "QORException/Errors.h"
#include "QORException/QORAssert.h"
#include "QORVDNAPI/VDNChangeList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace qor
{
namespace
{

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Objects are just paths; every operation is logged.
class LoggingUpdater final : public DBUpdater
{
public:
    // The set holds the paths the database starts with. Creating and deleting keep it up to date,
    // so later questions in the same replay get the right answer.
    explicit LoggingUpdater(std::set<std::string> p_existing) : existing(std::move(p_existing)) {}

    bool hasObject(const std::string& p_path) override
    {
        // The question is logged as well, since the tests also check how often the processor asks.
        log.push_back("has " + p_path);
        return existing.count(p_path) != 0;
    }
    // Place 0 stands for no place and is left out of the text: "create /A:a" as against "create
    // /A:a at 3".
    void createObject(const std::string& p_path, std::uint64_t p_place) override
    {
        log.push_back("create " + p_path + (p_place != 0 ? " at " + std::to_string(p_place) : ""));
        existing.insert(p_path);
    }
    // Calls to this are not logged, so the expected logs do not mention them. The 0 is what
    // createObject takes as no place.
    std::uint64_t placeOf(const std::string&) override { return 0; }
    void deleteObject(const std::string& p_path) override
    {
        log.push_back("delete " + p_path);
        existing.erase(p_path);
    }
    void setParam(const std::string& p_path, const std::string& p_name,
                  const std::string& p_value) override
    {
        // Whether the object exists is not checked here; a value set on an absent path is logged
        // like others, which the test of the internal processor uses.
        log.push_back("set " + p_path + " " + p_name + "=" + p_value);
    }
    void unsetParam(const std::string& p_path, const std::string& p_name) override
    {
        // Logged before the refusal, so a reset that fails still leaves its line.
        log.push_back("unset " + p_path + " " + p_name);
        if (p_name == refusedReset)
            throw data::invalid("Test", "unsetParam", "refused", errtype::error);
    }
    // Goes by the object and ignores the parameter: either all resets of an object are unseen or
    // none is. Objects missing from the set have their resets applied at once.
    bool resetIsUnseen(const std::string& p_path, const std::string&) override
    {
        return unseen.count(p_path) != 0;
    }

    std::set<std::string> existing;
    std::set<std::string> unseen; // objects whose resets nobody else sees
    std::string refusedReset;     // the parameter whose reset fails
    std::vector<std::string> log;
};

// Gives one line per record, in the order of recording. A changed parameter shows the new value
// and then the old one, so "changeParam /B:b p 4 3" means that p goes from 3 to 4. Places are not
// shown.
std::vector<std::string> describe(const VDNChangeList& p_list)
{
    // Indexed by the number of the record's kind, so the names must stand in the order of
    // VDNChangeList::Kind.
    static const char* const kinds[] = {"createObject", "deleteObject", "createParam",
                                        "deleteParam", "changeParam"};
    std::vector<std::string> texts;
    for (const VDNChangeList::Record& record : p_list.records()) {
        std::string text = std::string(kinds[static_cast<int>(record.kind)]) + " " + record.path;
        if (!record.name.empty()) {
            text += " " + record.name + " " + record.value;
        }
        if (record.kind == VDNChangeList::Kind::ChangeParam) {
            text += " " + record.oldValue;
        }
        texts.push_back(text);
    }
    return texts;
}

// The result of one replay. The inverses are kept twice: as text for comparing, and as the list
// itself, which a test can replay again as an undo or a redo.
struct Replay
{
    std::vector<std::string> log;
    std::vector<std::string> inverse;
    std::set<std::string> touched;
    VDNChangeList out;
};

// Direction 0 replays in the order of recording, REVERSE_ORDER from the last record to the first.
// finish() is not called: this updater has no unseen objects, so no reset is held back that would
// need it.
Replay replay(const VDNChangeList& p_changes, std::set<std::string> p_existing, int p_direction = 0)
{
    LoggingUpdater updater(std::move(p_existing));
    Replay result;
    UpdateProcessor processor(&updater, &result.out);
    p_changes.process(p_direction, processor);
    result.log = updater.log;
    result.inverse = describe(result.out);
    result.touched = processor.getTouchedPaths();
    return result;
}

// Resets nobody else sees are held back; the deletion of their object drops them, anything else
// (or the end of the replay) applies them first. The inverses are the same either way.
TEST(UpdateProcessor, HeldResetsAreDroppedOnlyWhenTheirObjectIsDeletedNext)
{
    struct Row
    {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the rows capture nothing.
        void (*record)(VDNChangeList&);
        std::vector<std::string> log;
        std::vector<std::string> inverse;
        std::set<std::string> touched;
    };
    const std::vector<Row> rows = {
        {"undo of a creation: the resets are dropped",
         [](VDNChangeList& l) {
             // The shape that undoing a creation has: the parameters go first, the last one set at
             // the front, and then the object. Existence is asked twice, for the first reset and
             // for the deletion; the second reset asks nothing.
             l.deleteParam("/A:a", "q", "2");
             l.deleteParam("/A:a", "p", "1");
             l.deleteObject("/A:a");
         },
         {"has /A:a", "has /A:a", "delete /A:a"},
         {"createParam /A:a q 2", "createParam /A:a p 1", "createObject /A:a"},
         {}},
        {"the end of the replay applies them",
         [](VDNChangeList& l) { l.deleteParam("/A:a", "p", "1"); },
         {"has /A:a", "unset /A:a p"},
         {"createParam /A:a p 1"},
         {"/A:a"}},
        {"another object's record applies them first, in order",
         [](VDNChangeList& l) {
             // The change of /B:b stands between the resets and the deletion, so both resets have
             // to reach the updater before p of /B:b is set. The deletion at the end then finds
             // nothing held and takes /A:a out of the touched paths.
             l.deleteParam("/A:a", "p", "1");
             l.deleteParam("/A:a", "q", "2");
             l.changeParam("/B:b", "p", "3", "4");
             l.deleteObject("/A:a");
         },
         {"has /A:a", "unset /A:a p", "unset /A:a q", "set /B:b p=3", "has /A:a", "delete /A:a"},
         {"createParam /A:a p 1", "createParam /A:a q 2", "changeParam /B:b p 4 3",
          "createObject /A:a"},
         {"/B:b"}},
        {"the deletion of another object applies them",
         [](VDNChangeList& l) {
             // /B:b is unseen too, but the held reset belongs to /A:a. A deletion drops the resets
             // of its own object and no others.
             l.deleteParam("/A:a", "p", "1");
             l.deleteObject("/B:b");
         },
         {"has /A:a", "unset /A:a p", "has /B:b", "delete /B:b"},
         {"createParam /A:a p 1", "createObject /B:b"},
         {"/A:a"}},
        {"a reset that is seen applies those held before it",
         [](VDNChangeList& l) {
             // /C:c is not among the unseen objects, so its reset is applied at once. The one held
             // for /A:a goes first, to keep the order of the records.
             l.deleteParam("/A:a", "p", "1");
             l.deleteParam("/C:c", "p", "5");
             l.deleteObject("/C:c");
         },
         {"has /A:a", "unset /A:a p", "has /C:c", "unset /C:c p", "has /C:c", "delete /C:c"},
         {"createParam /A:a p 1", "createParam /C:c p 5", "createObject /C:c"},
         {"/A:a"}},
        {"a new object is announced after them",
         [](VDNChangeList& l) {
             // Announcing /D:d records the inverse deletion but makes nothing yet: the log has
             // neither a question about it nor a creation.
             l.deleteParam("/A:a", "p", "1");
             l.createObject("/D:d");
         },
         {"has /A:a", "unset /A:a p"},
         {"createParam /A:a p 1", "deleteObject /D:d"},
         {"/A:a"}},
    };
    for (const Row& row : rows) {
        LoggingUpdater updater({"/A:a", "/B:b", "/C:c"});
        // /C:c is left out on purpose, for the row with a reset that is seen.
        updater.unseen = {"/A:a", "/B:b"};
        VDNChangeList changes;
        row.record(changes);
        VDNChangeList out;
        UpdateProcessor processor(&updater, &out);
        changes.process(0, processor);
        // Applies what is still held. Without this call the row that ends on a reset would log
        // "has /A:a" and no unset.
        processor.finish();
        EXPECT_EQ(row.log, updater.log) << row.name;
        EXPECT_EQ(row.inverse, describe(out)) << row.name;
        EXPECT_EQ(row.touched, processor.getTouchedPaths()) << row.name;
    }
}

// The output holds the inverses of exactly what was applied, also when a held reset fails or is
// never applied: what the recovery replays must not set values that were never reset.
TEST(UpdateProcessor, HeldResetsThatAreNotAppliedLeaveNoInverse)
{
    VDNChangeList changes;
    changes.changeParam("/B:b", "p", "3", "4");
    changes.deleteParam("/A:a", "p", "1");
    // The second of three held resets is the one that fails, so one is applied before it and one
    // is not tried.
    changes.deleteParam("/A:a", "bad", "2");
    changes.deleteParam("/A:a", "q", "3");
    // This record forces the held resets out. The failure comes from there, before the change
    // itself is applied.
    changes.changeParam("/B:b", "p", "5", "3");

    LoggingUpdater refusing({"/A:a", "/B:b"});
    refusing.unseen = {"/A:a"};
    refusing.refusedReset = "bad";
    VDNChangeList out;
    {
        // The processor ends its life inside this block, so the check below sees the list as it is
        // finally left.
        UpdateProcessor processor(&refusing, &out);
        EXPECT_THROW(changes.process(0, processor), data::invalid);
    }
    // p was reset before the failure and keeps its inverse. Neither bad nor q was reset, and the
    // second change of /B:b was not reached, so none of them has one.
    EXPECT_THAT(describe(out), ElementsAre("changeParam /B:b p 4 3", "createParam /A:a p 1"));

    // A replay that stops before the held resets are applied takes their inverses back.
    LoggingUpdater updater({"/A:a", "/B:b"});
    updater.unseen = {"/A:a"};
    VDNChangeList unfinished;
    {
        UpdateProcessor processor(&updater, &unfinished);
        // Stops before the second change of /B:b, so no record forces the resets out, and finish()
        // is not called either.
        changes.process(0, 3, 0, processor);
    }
    EXPECT_THAT(describe(unfinished), ElementsAre("changeParam /B:b p 4 3"));
    // The question about /A:a shows that the replay got as far as the resets; no unset follows it.
    EXPECT_THAT(updater.log, ElementsAre("set /B:b p=3", "has /A:a"));
}

// A deletion that fails after the held resets were dropped takes their inverses back with its
// own: the object keeps its values, and the recovery has nothing of it to replay.
TEST(UpdateProcessor, AFailedDeletionTakesBackTheInversesOfItsHeldResets)
{
    // Objects exist, resets are unseen and only the deletion fails. Both resets are therefore held
    // and then dropped before deleteObject throws.
    class RefusingDelete final : public DBUpdater
    {
    public:
        bool hasObject(const std::string&) override { return true; }
        void createObject(const std::string&, std::uint64_t) override {}
        std::uint64_t placeOf(const std::string&) override { return 2; }
        void deleteObject(const std::string&) override
        {
            throw data::invalid("Test", "deleteObject", "refused", errtype::error);
        }
        void setParam(const std::string&, const std::string&, const std::string&) override {}
        void unsetParam(const std::string&, const std::string&) override {}
        bool resetIsUnseen(const std::string&, const std::string&) override { return true; }
    };
    VDNChangeList changes;
    changes.changeParam("/B:b", "p", "3", "4");
    changes.deleteParam("/A:a", "p", "1");
    changes.deleteParam("/A:a", "q", "2");
    changes.deleteObject("/A:a");
    RefusingDelete updater;
    VDNChangeList out;
    UpdateProcessor processor(&updater, &out);
    EXPECT_THROW(changes.process(0, processor), data::invalid);
    // Nothing may be left for finish() to apply: the resets were dropped for the deletion and must
    // not come back after it failed.
    processor.finish();
    // Had the inverses stayed, the recovery would set p and q on an object that still has them.
    EXPECT_THAT(describe(out), ElementsAre("changeParam /B:b p 4 3"));
}

// No object is unseen here, so resets go straight to the updater. The inverses are expected in the
// order of the changes; to undo them they are replayed from the end.
TEST(UpdateProcessor, InverseOfEachChange)
{
    struct Row
    {
        const char* name;
        void (*record)(VDNChangeList&);
        std::set<std::string> existing;
        std::vector<std::string> log;
        std::vector<std::string> inverse;
        std::set<std::string> touched;
    };
    const std::vector<Row> rows = {
        {"create then set: the first parameter creates the object",
         [](VDNChangeList& l) {
             // The record only announces the object. The log starts with the question that the
             // parameter asks, and the creation follows from its answer.
             l.createObject("/A:a");
             l.createParam("/A:a", "p", "1");
         },
         {},
         {"has /A:a", "create /A:a", "set /A:a p=1"},
         {"deleteObject /A:a", "deleteParam /A:a p 1"},
         {"/A:a"}},
        {"modified parameter: the two values swap",
         [](VDNChangeList& l) { l.changeParam("/A:a", "p", "new", "old"); },
         {"/A:a"},
         {"set /A:a p=new"},
         {"changeParam /A:a p old new"},
         {"/A:a"}},
        {"deleted parameter is unset and re-created by the inverse",
         [](VDNChangeList& l) { l.deleteParam("/A:a", "p", "1"); },
         {"/A:a"},
         {"has /A:a", "unset /A:a p"},
         {"createParam /A:a p 1"},
         {"/A:a"}},
        {"deleted parameter of an absent object changes nothing and has no inverse",
         [](VDNChangeList& l) { l.deleteParam("/A:a", "p", "1"); },
         {},
         {"has /A:a"},
         {},
         {}},
        {"deleted object leaves the touched paths",
         [](VDNChangeList& l) {
             // Setting p touches /A:a, and the deletion takes that back: the update pass must not
             // get the path of an object that is gone.
             l.createParam("/A:a", "p", "1");
             l.deleteObject("/A:a");
         },
         {"/A:a"},
         {"has /A:a", "set /A:a p=1", "has /A:a", "delete /A:a"},
         {"deleteParam /A:a p 1", "createObject /A:a"},
         {}},
        {"deleting an absent object deletes nothing but records its creation",
         [](VDNChangeList& l) { l.deleteObject("/A:gone"); },
         {},
         {"has /A:gone"},
         {"createObject /A:gone"},
         {}},
        {"missing ancestors are created outermost first, each with its inverse",
         [](VDNChangeList& l) { l.createParam("/A:a/B:b/C:c", "p", "1"); },
         {},
         {"has /A:a/B:b/C:c", "has /A:a/B:b", "has /A:a", "create /A:a", "create /A:a/B:b",
          "create /A:a/B:b/C:c", "set /A:a/B:b/C:c p=1"},
         {"deleteObject /A:a", "deleteObject /A:a/B:b", "deleteObject /A:a/B:b/C:c",
          "deleteParam /A:a/B:b/C:c p 1"},
         {"/A:a", "/A:a/B:b", "/A:a/B:b/C:c"}},
        {"consecutive parameters of one object test its existence once",
         [](VDNChangeList& l) {
             // The second record is for the same object, so the answer to the first question still
             // holds: one question, two values set.
             l.createParam("/A:a", "p", "1");
             l.createParam("/A:a", "q", "2");
         },
         {"/A:a"},
         {"has /A:a", "set /A:a p=1", "set /A:a q=2"},
         {"deleteParam /A:a p 1", "deleteParam /A:a q 2"},
         {"/A:a"}},
        {"an object re-created after its deletion is created again",
         [](VDNChangeList& l) {
             // The deletion ends what the processor knew about /A:a. If it relied on the earlier
             // answer, the last record would set p on an object that does not exist; instead it
             // asks again and creates the object.
             l.createParam("/A:a", "p", "1");
             l.deleteObject("/A:a");
             l.createParam("/A:a", "p", "2");
         },
         {},
         {"has /A:a", "create /A:a", "set /A:a p=1", "has /A:a", "delete /A:a", "has /A:a",
          "create /A:a", "set /A:a p=2"},
         {"deleteObject /A:a", "deleteParam /A:a p 1", "createObject /A:a", "deleteObject /A:a",
          "deleteParam /A:a p 2"},
         {"/A:a"}},
    };
    for (const Row& row : rows) {
        VDNChangeList changes;
        row.record(changes);
        // Each row gets a new list, a new updater and a new processor, so nothing carries over
        // from the row before.
        const Replay result = replay(changes, row.existing);
        EXPECT_THAT(result.log, ElementsAreArray(row.log)) << row.name;
        EXPECT_THAT(result.inverse, ElementsAreArray(row.inverse)) << row.name;
        EXPECT_EQ(row.touched, result.touched) << row.name;
    }
}

// The touched paths go to the update pass in path order, each once, without the objects deleted
// after their last touch, whatever order the records came in: in path order, in a few ascending
// runs (as numbered names give them), or in more runs than are merged one by one.
TEST(UpdateProcessor, TouchedPathsComeOutInPathOrderEachOnce)
{
    struct Row
    {
        const char* name;
        std::vector<std::string> objects; // one parameter set per entry, "-" deletes the next
        std::vector<std::string> touched;
    };
    // The names run from /A:1999 down to /A:1900. They all have four digits, so text order and
    // number order agree, and every path is smaller than the one before it.
    std::vector<std::string> descending;
    for (int i = 0; i < 100; ++i)
        descending.push_back("/A:" + std::to_string(1999 - i)); // a run each
    std::vector<std::string> ascending(descending.rbegin(), descending.rend());
    // Paths are compared as text, so /A:10 and /A:100 come before /A:8. The numbered names thus
    // form three ascending runs: 8 and 9, 10 and 11, 100 and 101. The row of unequal lengths has
    // runs of three, two and one.
    const std::vector<Row> rows = {
        {"in path order", {"/A:1", "/A:2", "/A:3"}, {"/A:1", "/A:2", "/A:3"}},
        {"numbered names come in ascending runs",
         {"/A:8", "/A:9", "/A:10", "/A:11", "/A:100", "/A:101"},
         {"/A:10", "/A:100", "/A:101", "/A:11", "/A:8", "/A:9"}},
        {"runs of unequal length, an odd number of them",
         {"/A:c", "/A:d", "/A:e", "/A:a", "/A:b", "/A:0"},
         {"/A:0", "/A:a", "/A:b", "/A:c", "/A:d", "/A:e"}},
        {"an object touched again later counts once",
         {"/A:b", "/A:a", "/A:b", "/A:c", "/A:a"},
         {"/A:a", "/A:b", "/A:c"}},
        {"a deletion undoes only the touches before it",
         {"/A:a", "/A:b", "-", "/A:a", "/A:c", "-", "/A:b", "/A:b"},
         {"/A:b", "/A:c"}},
        {"more runs than are merged", descending, ascending},
        {"a run of one object after its deletion counts",
         {"/A:a", "/A:a", "-", "/A:a", "/A:a", "/A:a", "/A:b", "/A:b"},
         {"/A:a", "/A:b"}},
    };
    for (const Row& row : rows) {
        VDNChangeList changes;
        bool deleteNext = false;
        for (const std::string& object : row.objects) {
            // The dash is no path; it marks the next entry as a deletion. The mark is cleared once
            // used, so every deletion needs a dash of its own.
            if (object == "-") {
                deleteNext = true;
            } else if (deleteNext) {
                changes.deleteObject(object);
                deleteNext = false;
            } else {
                changes.createParam(object, "p", "1");
            }
        }
        // The database starts empty, so the first parameter of a path also creates the object, and
        // does so again after a deletion.
        LoggingUpdater updater({});
        VDNChangeList out;
        UpdateProcessor processor(&updater, &out);
        changes.process(0, processor);
        processor.finish();
        // The set is compared before the list is taken, because taking the paths empties them.
        EXPECT_EQ(std::set<std::string>(row.touched.begin(), row.touched.end()),
                  processor.getTouchedPaths())
            << row.name;
        // The set above cannot show order or repeats; this list is compared entry by entry and
        // shows both.
        EXPECT_EQ(row.touched, processor.takeTouchedPaths()) << row.name;
    }
}

// The parameters of one object are noted once per run; a run that goes on after the touched
// paths were taken, or after another object was touched in between, is noted again.
TEST(UpdateProcessor, ARunThatGoesOnAfterItsTouchesWereTakenIsNotedAgain)
{
    // /A:b exists and /A:a does not, so the test covers objects touched by their creation and
    // objects touched by a parameter alone.
    LoggingUpdater updater({"/A:b"});
    VDNChangeList out;
    UpdateProcessor processor(&updater, &out);
    VDNChangeList first;
    first.createParam("/A:a", "p", "1");
    first.createParam("/A:a", "q", "1");
    first.process(0, processor);
    EXPECT_THAT(processor.takeTouchedPaths(), ElementsAre("/A:a"));
    VDNChangeList second;
    // /A:a is still the last object the processor dealt with. If it noted a path only when the
    // object changed, r would leave no touch and the pass would miss the object.
    second.createParam("/A:a", "r", "1");
    second.process(0, processor);
    EXPECT_THAT(processor.takeTouchedPaths(), ElementsAre("/A:a"));
    VDNChangeList third;
    third.createParam("/A:a", "s", "1");
    // The change of /A:b splits the run of /A:a in two. The object is noted for s and again for t,
    // but comes out once.
    third.changeParam("/A:b", "p", "2", "1");
    third.createParam("/A:a", "t", "1");
    third.process(0, processor);
    processor.finish();
    EXPECT_THAT(processor.takeTouchedPaths(), ElementsAre("/A:a", "/A:b"));
    VDNChangeList fourth; // an object that exists is noted by its first parameter
    fourth.createParam("/A:b", "q", "1");
    fourth.createParam("/A:b", "r", "1");
    fourth.process(0, processor);
    // /A:a is absent although the third list touched it: those touches were taken above and do not
    // return.
    EXPECT_THAT(processor.takeTouchedPaths(), ElementsAre("/A:b"));
}

// An object whose newObject record was replayed gets no deleteObject inverse of its own when it
// is made, whichever record made it and however many objects were announced after it; an
// object the replay never announced gets one.
TEST(UpdateProcessor, OnlyUnannouncedObjectsGetADeletionOfTheirOwn)
{
    VDNChangeList changes;
    // Three announcements in a row, so /A:a is not the latest one when it is made. A check against
    // the latest alone would give it a second deletion.
    changes.createObject("/A:a");
    changes.createObject("/A:a/B:b");
    changes.createObject("/A:a/B:c");
    changes.createParam("/A:a/B:b", "p", "1"); // makes /A:a, announced before the last
    changes.createParam("/A:a/B:c", "p", "2");
    changes.createParam("/A:a/B:d", "p", "3"); // never announced
    // Announced without a parameter to follow. Its inverse comes from the announcement and stands
    // between the records of the objects around it.
    changes.createObject("/A:e");
    changes.createParam("/A:a/B:b/C:f", "p", "4"); // another unannounced one
    const Replay result = replay(changes, {});
    // Announced objects have their deletion where the announcement was. /A:a/B:d and /A:a/B:b/C:f
    // have theirs right before their first parameter, so a replay from the end removes the
    // parameter first and then the object.
    EXPECT_THAT(result.inverse,
                ElementsAre("deleteObject /A:a", "deleteObject /A:a/B:b", "deleteObject /A:a/B:c",
                            "deleteParam /A:a/B:b p 1", "deleteParam /A:a/B:c p 2",
                            "deleteObject /A:a/B:d", "deleteParam /A:a/B:d p 3",
                            "deleteObject /A:e", "deleteObject /A:a/B:b/C:f",
                            "deleteParam /A:a/B:b/C:f p 4"));
}

// An object is made where the last newObject record of its path that carried a place puts it,
// whether it is made right after that record or after others.
TEST(UpdateProcessor, AnObjectIsMadeAtThePlaceItsLastAnnouncementGave)
{
    VDNChangeList changes;
    changes.createObject("/A:a", 3);
    changes.createObject("/A:b", 5);
    // /A:b was announced in between, so the place 3 has to be kept by path and not just for the
    // latest announcement.
    changes.createParam("/A:a", "p", "1"); // announced before the last
    changes.createParam("/A:b", "p", "2"); // the last
    changes.createObject("/A:c", 7);
    // A record without a place does not wipe out an earlier one: /A:c is still created at 7.
    changes.createObject("/A:c"); // again, without a place
    changes.createParam("/A:c", "p", "3");
    // No record gave /A:d a place, and it must not inherit the 7 of the object before it.
    changes.createObject("/A:d");
    changes.createParam("/A:d", "p", "4");
    const Replay result = replay(changes, {});
    EXPECT_THAT(result.log,
                ElementsAre("has /A:a", "create /A:a at 3", "set /A:a p=1", "has /A:b",
                            "create /A:b at 5", "set /A:b p=2", "has /A:c", "create /A:c at 7",
                            "set /A:c p=3", "has /A:d", "create /A:d", "set /A:d p=4"));
}

TEST(UpdateProcessor, ReplayingTheInverseInReverseRestoresAndRecordsTheForwardChange)
{
    VDNChangeList changes;
    changes.createObject("/A:a");
    changes.createParam("/A:a", "p", "1");
    const Replay forward = replay(changes, {});

    // The forward inverses are the deletion of the object and then that of p. Read from the end, p
    // is unset while its object still exists.
    const Replay back = replay(forward.out, {"/A:a"}, VDNChangeList::REVERSE_ORDER);
    EXPECT_THAT(back.log, ElementsAre("has /A:a", "unset /A:a p", "has /A:a", "delete /A:a"));
    EXPECT_THAT(back.inverse, ElementsAre("createParam /A:a p 1", "createObject /A:a"));
    // Unsetting p touched /A:a, but its deletion came later, so no path is left for an update.
    EXPECT_THAT(back.touched, IsEmpty());

    // The record of the undo, replayed in reverse (a redo), makes the object again.
    const Replay again = replay(back.out, {}, VDNChangeList::REVERSE_ORDER);
    EXPECT_THAT(again.log, ElementsAre("has /A:a", "create /A:a", "set /A:a p=1"));
}

TEST(UpdateProcessor, AFailingOperationLeavesTheEarlierInversesRecorded)
{
    class RefusingUpdater final : public DBUpdater
    {
    public:
        bool hasObject(const std::string&) override { return true; }
        void createObject(const std::string&, std::uint64_t) override {}
        std::uint64_t placeOf(const std::string&) override { return 0; }
        void deleteObject(const std::string&) override {}
        // Fails for one parameter name and accepts the others, so the failure falls in the middle
        // of a run on one object.
        void setParam(const std::string&, const std::string& p_name, const std::string&) override
        {
            if (p_name == "bad") {
                throw data::invalid("Test", "setParam", "refused", errtype::error);
            }
        }
        void unsetParam(const std::string&, const std::string&) override {}
    };
    VDNChangeList changes;
    changes.createParam("/A:a", "p", "1");
    changes.createParam("/A:a", "bad", "1");
    changes.createParam("/A:a", "q", "1");
    RefusingUpdater updater;
    VDNChangeList out;
    UpdateProcessor processor(&updater, &out);
    EXPECT_THROW(changes.process(0, processor), data::invalid);
    // The inverse of p stays, so a recovery can take that value back. The refused parameter has
    // none, as its value was not set, and q was not reached.
    EXPECT_THAT(describe(out), ElementsAre("deleteParam /A:a p 1"));
}

// Turns a failed assertion into an exception that carries its text, so the test can compare the
// message and go on with the next case.
[[noreturn]] void throwingAssert(const char* p_expression, const char*, int)
{
    throw std::logic_error(p_expression);
}

TEST(InternalParamUpdateProcessor, SetsValuesWithoutRecordsAndRefusesOtherChanges)
{
    LoggingUpdater updater({"/A:a"});
    // Built without a list for inverses: what it sets leaves no record for undo.
    InternalParamUpdateProcessor processor(&updater);
    VDNChangeList rewrites;
    rewrites.changeParam("/A:a", "links", "new", "old");
    // /B:b is not in the updater's set, yet the value is set directly: this processor neither asks
    // for the object nor creates it.
    rewrites.createParam("/B:b", "links", "x");
    rewrites.process(0, processor);
    EXPECT_THAT(updater.log, ElementsAre("set /A:a links=new", "set /B:b links=x"));
    EXPECT_EQ((std::set<std::string>{"/A:a", "/B:b"}), processor.getTouchedPaths());

    // The handler stays in force after the test, so the previous one is kept and put back at the
    // end.
    const QORAssertImpl::Handler previous = QORAssertImpl::setHandler(&throwingAssert);
    const std::vector<std::pair<void (*)(VDNChangeList&), std::string>> refused = {
        {[](VDNChangeList& l) { l.createObject("/A:a"); },
         "Unexpected call to InternalParamChangeProcessor::newObject"},
        {[](VDNChangeList& l) { l.deleteObject("/A:a"); },
         "Unexpected call to InternalParamChangeProcessor::deletedObject"},
        {[](VDNChangeList& l) { l.deleteParam("/A:a", "p", "v"); },
         "Unexpected call to InternalParamChangeProcessor::deletedParam"},
    };
    for (const auto& [record, message] : refused) {
        VDNChangeList list;
        record(list);
        try {
            list.process(0, processor);
            // Reached when the change was accepted without an assertion; the message tells which
            // of the cases it was.
            ADD_FAILURE() << message;
        } catch (const std::logic_error& e) {
            EXPECT_EQ(message, e.what());
        }
    }
    QORAssertImpl::setHandler(previous);
}

} // namespace
} // namespace qor
