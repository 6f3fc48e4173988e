// Replaying a change list hands the records over in place: a processor that appends to the list
// it replays, and reads the record it was handed afterwards, must still read that record whole,
// however often its appends make the list outgrow its storage.

#include "ParserTestSupport.h"

#include "QORVDNAPI/ChangeListCopyProcessor.h"
#include "QORVDNAPI/VDNAPI.h"
#include "QORVDNAPI/VDNAPIUpdateProcessor.h"
#include "QORVDNAPI/VDNChangeList.h"
#include "QORVDNAPI/VDNChangeProcessor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor
{
namespace
{

using parsertest::recordsOf;

// Appends p_appends records to its own list for each record, then notes what it was handed.
class SelfAppendingProcessor : public VDNChangeProcessor
{
public:
    SelfAppendingProcessor(VDNChangeList& p_list, int p_appends)
        : m_list(p_list), m_appends(p_appends)
    {
    }

    std::vector<std::string> seen;

    void newObject(const std::string& p_path) override { note("newObject " + grow(p_path)); }
    void deletedObject(const std::string& p_path) override
    {
        note("deletedObject " + grow(p_path));
    }
    void newParam(const std::string& p_path, const std::string& p_name,
                  const std::string& p_value) override
    {
        grow(p_path);
        note("newParam " + p_path + " " + p_name + "=" + p_value);
    }
    void modifiedParam(const std::string& p_path, const std::string& p_name,
                       const std::string& p_newValue, const std::string& p_oldValue) override
    {
        grow(p_path);
        note("modifiedParam " + p_path + " " + p_name + "=" + p_newValue + " was " + p_oldValue);
    }
    void deletedParam(const std::string& p_path, const std::string& p_name,
                      const std::string& p_value) override
    {
        grow(p_path);
        note("deletedParam " + p_path + " " + p_name + "=" + p_value);
    }

private:
    // Returns its argument, read again after the appends.
    const std::string& grow(const std::string& p_path)
    {
        for (int i = 0; i < m_appends; ++i)
            m_list.createParam(p_path + "/appended", "n" + std::to_string(i),
                               std::string(40, 'x')); // beyond any short-string buffer
        return p_path;
    }
    void note(const std::string& p_text) { seen.push_back(p_text); }

    VDNChangeList& m_list;
    int m_appends;
};

// Values longer than any short-string buffer, so that a record read from freed storage shows.
const std::string s_long = std::string(32, 'v');

VDNChangeList sourceList()
{
    VDNChangeList list;
    list.createObject("/A:a-long-name-for-the-object");
    list.createParam("/A:a-long-name-for-the-object", "p", s_long + "1");
    list.changeParam("/A:a-long-name-for-the-object", "p", s_long + "2", s_long + "1");
    list.deleteParam("/A:a-long-name-for-the-object", "p", s_long + "2");
    list.deleteObject("/A:a-long-name-for-the-object");
    return list;
}

std::vector<std::string> expectedSeen(int p_direction)
{
    const std::string path = "/A:a-long-name-for-the-object";
    std::vector<std::string> seen{
        "newObject " + path,
        "newParam " + path + " p=" + s_long + "1",
        "modifiedParam " + path + " p=" + s_long + "2 was " + s_long + "1",
        "deletedParam " + path + " p=" + s_long + "2",
        "deletedObject " + path,
    };
    if (p_direction != VDNChangeList::RECORDED_ORDER)
        return std::vector<std::string>(seen.rbegin(), seen.rend());
    return seen;
}

struct ReplayCase
{
    int direction;
    int appendsPerRecord;
};

class SelfAppendingReplay : public ::testing::TestWithParam<ReplayCase>
{
};

TEST_P(SelfAppendingReplay, HandsEveryRecordWholeAndReplaysNoneOfTheAppended)
{
    const ReplayCase& row = GetParam();
    VDNChangeList list = sourceList();
    const std::vector<std::string> before = recordsOf(list);
    SelfAppendingProcessor processor(list, row.appendsPerRecord);

    list.process(row.direction, processor);

    EXPECT_EQ(expectedSeen(row.direction), processor.seen);
    ASSERT_EQ(before.size() + 5u * static_cast<std::size_t>(row.appendsPerRecord), list.size());
    const std::vector<std::string> after = recordsOf(list);
    EXPECT_EQ(before, std::vector<std::string>(after.begin(), after.begin() + 5));
    EXPECT_TRUE(list.updateRemoteSchedulerLinks()); // the deleteObject record is still counted
}

INSTANTIATE_TEST_SUITE_P(Growth, SelfAppendingReplay,
                         ::testing::Values(ReplayCase{VDNChangeList::RECORDED_ORDER, 1},
                                           ReplayCase{VDNChangeList::RECORDED_ORDER, 40},
                                           ReplayCase{VDNChangeList::REVERSE_ORDER, 1},
                                           ReplayCase{VDNChangeList::REVERSE_ORDER, 40}));

// A replay nested in the replay of the same list keeps the outer replay's records alive too.
TEST(NestedSelfAppendingReplay, KeepsTheOuterReplaysRecordsAlive)
{
    VDNChangeList list = sourceList();
    SelfAppendingProcessor inner(list, 20);
    class Outer : public SelfAppendingProcessor
    {
    public:
        Outer(VDNChangeList& p_list, SelfAppendingProcessor& p_inner)
            : SelfAppendingProcessor(p_list, 0), m_list(p_list), m_inner(p_inner)
        {
        }
        void newObject(const std::string& p_path) override
        {
            m_list.process(0, 2, VDNChangeList::RECORDED_ORDER, m_inner);
            SelfAppendingProcessor::newObject(p_path);
        }

    private:
        VDNChangeList& m_list;
        SelfAppendingProcessor& m_inner;
    } outer(list, inner);

    list.process(VDNChangeList::RECORDED_ORDER, outer);

    const std::vector<std::string> expected = expectedSeen(VDNChangeList::RECORDED_ORDER);
    EXPECT_EQ(expected, outer.seen);
    EXPECT_EQ(std::vector<std::string>(expected.begin(), expected.begin() + 2), inner.seen);
}

TEST(VDNChangeListTake, MovesTheRecordsAndLeavesAnEmptyListOfTheSameKind)
{
    VDNChangeList list("steps", nullptr, false);
    list.createParam("/A", "p", "1");
    list.deleteObject("/A");

    VDNChangeList taken = list.takeRecords();

    EXPECT_EQ((std::vector<std::string>{"createParam /A p=1", "deleteObject /A"}),
              recordsOf(taken));
    EXPECT_EQ("steps", taken.getName());
    EXPECT_TRUE(taken.updateRemoteSchedulerLinks());
    EXPECT_TRUE(list.empty());
    EXPECT_EQ("steps", list.getName());
    EXPECT_FALSE(list.updateRemoteSchedulerLinks());
    list.createParam("/B", "q", "2");
    EXPECT_EQ((std::vector<std::string>{"createParam /B q=2"}), recordsOf(list));
}

// The parser's list takes back the storage of the list its update took: the records are gone,
// the room stays; a list that holds records, or is being replayed, keeps its own storage.
TEST(VDNChangeListTake, ReusesTheStorageOfASpentListOnlyWhenEmptyAndIdle)
{
    VDNChangeList list("steps", nullptr, false);
    for (int i = 0; i < 100; ++i)
        list.createParam("/A", "p" + std::to_string(i), "1");
    list.deleteObject("/A");
    VDNChangeList taken = list.takeRecords();
    const std::size_t room = taken.records().capacity();

    list.reuseStorage(std::move(taken));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(list.updateRemoteSchedulerLinks()) << "the spent list's deletions are not kept";
    EXPECT_EQ(room, list.records().capacity());
    list.createParam("/B", "q", "2");
    EXPECT_EQ((std::vector<std::string>{"createParam /B q=2"}), recordsOf(list));

    VDNChangeList spent;
    for (int i = 0; i < 200; ++i)
        spent.createParam("/C", "p", "1");
    list.reuseStorage(std::move(spent));
    EXPECT_EQ((std::vector<std::string>{"createParam /B q=2"}), recordsOf(list))
        << "a list with records keeps them";

    // The storage of a large text is freed rather than held for the rest of the session.
    VDNChangeList idle("idle", nullptr, false);
    VDNChangeList large;
    for (int i = 0; i < 5000; ++i)
        large.createParam("/D", "p", "1");
    idle.reuseStorage(std::move(large));
    EXPECT_LT(idle.records().capacity(), 5000u);

    // A list handed back while it is replayed keeps its storage: the records it handed out
    // must stay where they are.
    struct Recycler : VDNChangeProcessor
    {
        Recycler(VDNChangeList& p_spent, VDNChangeList& p_target) : spent(p_spent), target(p_target)
        {
        }
        void newObject(const std::string&) override {}
        void deletedObject(const std::string&) override {}
        void newParam(const std::string& p_path, const std::string&, const std::string&) override
        {
            target.reuseStorage(std::move(spent));
            seen = p_path;
        }
        void modifiedParam(const std::string&, const std::string&, const std::string&,
                           const std::string&) override
        {
        }
        void deletedParam(const std::string&, const std::string&, const std::string&) override {}
        VDNChangeList& spent;
        VDNChangeList& target;
        std::string seen;
    };
    VDNChangeList replayed;
    for (int i = 0; i < 10; ++i)
        replayed.createParam("/F", "p", "1");
    VDNChangeList target;
    Recycler recycler(replayed, target);
    replayed.process(VDNChangeList::RECORDED_ORDER, recycler);
    EXPECT_EQ("/F", recycler.seen);
    EXPECT_EQ(10u, replayed.size());
    EXPECT_EQ(0u, target.records().capacity());
}

// The records of one object hold its path once; a record of another path has its own, and a
// copy of the list reads the same paths.
TEST(VDNChangeListPaths, ARunOfRecordsOfOneObjectSharesItsPath)
{
    VDNChangeList list("paths", nullptr, false);
    list.createObject("/GROUP:g/ITEM:a long enough name");
    list.createParam("/GROUP:g/ITEM:a long enough name", "p", "1");
    list.createParam("/GROUP:g/ITEM:another long name", "p", "2");
    list.deleteParam("/GROUP:g/ITEM:a long enough name", "p", "1");
    const auto& records = list.records();
    ASSERT_EQ(4u, records.size());
    EXPECT_EQ(&records[0].path.str(), &records[1].path.str());
    EXPECT_NE(&records[1].path.str(), &records[2].path.str());
    EXPECT_NE(&records[2].path.str(), &records[3].path.str()) << "only the record before is asked";
    const VDNChangeList copy = list;
    EXPECT_EQ((std::vector<std::string>{"createObject /GROUP:g/ITEM:a long enough name",
                                        "createParam /GROUP:g/ITEM:a long enough name p=1",
                                        "createParam /GROUP:g/ITEM:another long name p=2",
                                        "deleteParam /GROUP:g/ITEM:a long enough name p=1"}),
              recordsOf(copy));
    EXPECT_EQ(recordsOf(list), recordsOf(copy));
}

// A processor that records what it is handed (as the update records its inverses) shares the
// path of the record it was handed; a path it builds itself is its own.
TEST(VDNChangeListPaths, ARecordMadeFromTheRecordBeingReplayedSharesItsPath)
{
    VDNChangeList source("source", nullptr, false);
    source.changeParam("/GROUP:g/ITEM:a long enough name", "p", "2", "1");
    source.changeParam("/GROUP:g/ITEM:another long name", "p", "4", "3");
    VDNChangeList copy("copy", nullptr, false);
    ChangeListCopyProcessor copier(copy);
    source.process(VDNChangeList::RECORDED_ORDER, copier);
    copy.changeParam(std::string("/GROUP:g/ITEM:another long name"), "q", "5", "");
    ASSERT_EQ(3u, copy.records().size());
    EXPECT_EQ(&source.records()[0].path.str(), &copy.records()[0].path.str());
    EXPECT_EQ(&source.records()[1].path.str(), &copy.records()[1].path.str());
    const std::vector<std::string> copied = recordsOf(copy);
    EXPECT_EQ(recordsOf(source), std::vector<std::string>(copied.begin(), copied.begin() + 2));
    EXPECT_EQ("/GROUP:g/ITEM:another long name", copy.records()[2].path);
}

// The parser's data hold the one text of an object's path: the records of every text that
// changes the object share it, and a replay that builds the object in the data (the parser's
// mirror) takes the text of the record it replays. Undo steps then hold no copies of paths.
TEST(VDNChangeListPaths, TheParsersRecordsShareTheTextOfTheirObjectsPath)
{
    VDNAPI api;
    api.recordChanges(true);
    api.loadVDNData({"GROUP:a long enough name", "p = 1", "END"});
    const VDNChangeList created = api.takeVDNChangeList();
    api.loadVDNData({"GROUP:a long enough name", "p = 2", "END"});
    ASSERT_EQ(2u, created.size());
    ASSERT_EQ(1u, api.getVDNChangeList().size());
    EXPECT_EQ(&created.records()[0].path.str(), &api.getVDNChangeList().records()[0].path.str());

    VDNAPI mirror;
    mirror.recordChanges(true);
    VDNAPIUpdateProcessor apply(&mirror, true);
    created.process(VDNChangeList::RECORDED_ORDER, apply);
    ASSERT_EQ(2u, mirror.getVDNChangeList().size());
    EXPECT_EQ(&created.records()[0].path.str(), &mirror.getVDNChangeList().records()[0].path.str());
    EXPECT_EQ(recordsOf(created), recordsOf(mirror.getVDNChangeList()));
}

// Parameter names are shared too: siblings of one type hold their names once in the parser's
// data and in every record made of them, and a name given as a string is shared with an earlier
// record's equal name. What the records read stays the same.
TEST(VDNChangeListPaths, RecordsShareTheTextsOfParameterNames)
{
    VDNAPI api;
    api.recordChanges(true);
    api.loadVDNData({"GROUP:a", "a long parameter name = 1", "other = 2", "END", "GROUP:b",
                     "a long parameter name = 3", "other = 4", "END"});
    const auto& records = api.getVDNChangeList().records();
    ASSERT_EQ(6u, records.size());
    EXPECT_EQ(&records[1].name.str(), &records[4].name.str());
    EXPECT_EQ(&records[2].name.str(), &records[5].name.str());
    EXPECT_EQ("other", records[5].name);

    VDNChangeList list("names", nullptr, false);
    list.createParam("/A", "a long parameter name", "1");
    list.createParam("/A", "other", "2");
    list.createObject("/B");
    list.createParam("/B", "a long parameter name", "3");
    list.createParam("/B", "a name not seen before", "4");
    list.createParam("/C", "", "5");
    EXPECT_EQ(&list.records()[0].name.str(), &list.records()[3].name.str());
    EXPECT_EQ("a name not seen before", list.records()[4].name);
    EXPECT_TRUE(list.records()[5].name.empty());
    EXPECT_EQ((std::vector<std::string>{
                  "createParam /A a long parameter name=1", "createParam /A other=2",
                  "createObject /B", "createParam /B a long parameter name=3",
                  "createParam /B a name not seen before=4", "createParam /C =5"}),
              recordsOf(list));
}

// A processor may free the records of the list it replays while it handles the last of them (a
// step dropped, a list cleared, cut back or assigned to): the path and name it was handed, and a
// record it makes from them, must stay whole.
struct FreeingCase
{
    const char* name;
    void (*free)(VDNChangeList&);
};

class FreedWhileReplayed : public ::testing::TestWithParam<FreeingCase>
{
};

TEST_P(FreedWhileReplayed, KeepsTheTextsItHandedOver)
{
    const std::string path = "/GROUP:g/ITEM:a path longer than any short buffer";
    const std::string name = "a parameter name longer than a short buffer";
    VDNChangeList list;
    list.changeParam(path, name, std::string(40, 'n'), std::string(40, 'o'));
    VDNChangeList copy;
    struct Freeing : ChangeListCopyProcessor
    {
        Freeing(VDNChangeList& p_list, VDNChangeList& p_copy, void (*p_free)(VDNChangeList&))
            : ChangeListCopyProcessor(p_copy), list(p_list), free(p_free)
        {
        }
        void modifiedParam(const std::string& p_path, const std::string& p_name,
                           const std::string& p_newValue, const std::string& p_oldValue) override
        {
            const std::string newValue = p_newValue;
            const std::string oldValue = p_oldValue;
            free(list);
            seen = p_path + " " + p_name;
            ChangeListCopyProcessor::modifiedParam(p_path, p_name, newValue, oldValue);
        }
        VDNChangeList& list;
        void (*free)(VDNChangeList&);
        std::string seen;
    } processor(list, copy, GetParam().free);

    list.process(VDNChangeList::RECORDED_ORDER, processor);

    EXPECT_TRUE(list.empty());
    EXPECT_EQ(path + " " + name, processor.seen);
    ASSERT_EQ(1u, copy.size());
    EXPECT_EQ(path, copy.records()[0].path);
    EXPECT_EQ(name, copy.records()[0].name);
    EXPECT_EQ(std::string(40, 'n'), copy.records()[0].value);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FreedWhileReplayed,
    ::testing::Values(FreeingCase{"Cleared", [](VDNChangeList& p_list) { p_list.clear(); }},
                      FreeingCase{"CutBack", [](VDNChangeList& p_list) { p_list.truncate(0); }},
                      FreeingCase{"AssignedTo",
                                  [](VDNChangeList& p_list) { p_list = VDNChangeList(); }},
                      FreeingCase{"CopiedOver",
                                  [](VDNChangeList& p_list) {
                                      const VDNChangeList empty;
                                      p_list = empty;
                                  }},
                      FreeingCase{"TakenAndDropped",
                                  [](VDNChangeList& p_list) {
                                      const VDNChangeList taken = p_list.takeRecords();
                                  }}),
    [](const ::testing::TestParamInfo<FreeingCase>& p_info) {
        return std::string(p_info.param.name);
    });

} // namespace
} // namespace qor
