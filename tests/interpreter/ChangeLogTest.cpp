// The host's change log: what one outermost command text leaves in it, item by item, what a
// handler hears, the ids, and what a failed text leaves.

#include "InterpreterHost.h"

#include "QORVDNCore/VDNUpdateHandler.h"
#include "QORVDNCore/VDNUpdateInfo.h"

#include <map>

namespace qor
{
namespace test
{
namespace
{

using Strings = std::vector<std::string>;

// One item as a line: its kind, then each object with its parameters. A parameter is written
// "name=value" when set and "name~value" when not; an internal one begins with "!".
std::string itemText(const VDNUpdateInfo::UpdateItem& p_item)
{
    static const char* const kinds[] = {"none", "changes", "deletions", "param deletions"};
    std::string text = kinds[p_item.type];
    for (const auto& object : p_item.objects) {
        text += " " + object.first + "[";
        bool first = true;
        for (const auto& param : object.second) {
            const VDNUpdateInfo::ParamValStatus& status = param.second;
            if (!first)
                text += " ";
            first = false;
            text += (status.internal ? "!" : "") + param.first;
            if (p_item.type == VDNUpdateInfo::PARAM_CHANGES)
                text += (status.hasBeenSet ? "=" : "~") + status.value;
        }
        text += "]";
    }
    return text;
}

Strings itemTexts(const VDNUpdateInfo& p_info)
{
    Strings texts;
    const VDNUpdateInfo::ItemRange items = p_info.getUpdates();
    for (auto item = items.first; item != items.second; ++item)
        texts.push_back(itemText(*item));
    return texts;
}

// Every call a handler gets, as a line.
class CallLog : public VDNUpdateHandler
{
public:
    void onBeginObjectParamChanges(const std::string& p_path) override
    {
        calls.push_back("begin " + p_path);
    }
    void onParamChange(const std::string& p_path, const std::string& p_name,
                       const std::string& p_value, bool p_set) override
    {
        calls.push_back("param " + p_path + " " + p_name + (p_set ? "=" : "~") + p_value);
    }
    void onInternalParamChange(const std::string& p_path, const std::string& p_name,
                               const std::string& p_value, bool p_set) override
    {
        calls.push_back("internal " + p_path + " " + p_name + (p_set ? "=" : "~") + p_value);
    }
    void onEndObjectParamChanges(const std::string& p_path) override
    {
        calls.push_back("end " + p_path);
    }
    void onParamDeletion(const std::string& p_path, const std::string& p_name) override
    {
        calls.push_back("param deleted " + p_path + " " + p_name);
    }
    void onObjectDeletion(const std::string& p_path) override
    {
        calls.push_back("deleted " + p_path);
    }

    Strings calls;
};

// A host's copy of the database built only from what the log says: replaying every log into it
// in order must give the database's objects and values.
class Mirror : public VDNUpdateHandler
{
public:
    using Objects = std::map<std::string, std::map<std::string, std::string>>;

    void onBeginObjectParamChanges(const std::string& p_path) override { objects[p_path]; }
    void onParamChange(const std::string& p_path, const std::string& p_name,
                       const std::string& p_value, bool) override
    {
        objects[p_path][p_name] = p_value;
    }
    void onInternalParamChange(const std::string& p_path, const std::string& p_name,
                               const std::string& p_value, bool) override
    {
        objects[p_path][p_name] = p_value;
    }
    // A parameter back at its empty default: the copy keeps it as the empty text.
    void onParamDeletion(const std::string& p_path, const std::string& p_name) override
    {
        objects[p_path][p_name] = "";
    }
    void onObjectDeletion(const std::string& p_path) override
    {
        for (auto object = objects.begin(); object != objects.end();) {
            const std::string& path = object->first;
            const bool below =
                path == p_path || path.compare(0, p_path.size() + 1, p_path + "/") == 0;
            object = below ? objects.erase(object) : std::next(object);
        }
    }

    Objects objects;
};

Mirror::Objects databaseObjects()
{
    Mirror::Objects objects;
    for (const VDNObject* found : ObjectDB::instance()->getAllObjects()) {
        auto& params = objects[found->getPath()];
        for (const std::string& name : found->getParamNames(VDNObject::ALL_PARAMS))
            params[name] = found->getValue(name);
    }
    return objects;
}

class ChangeLogTest : public InterpreterHost
{
protected:
    void SetUp() override
    {
        InterpreterHost::SetUp();
        registerDataType("Z", {});
        // Creates an object of a type without parameters, as a host class may.
        command("addbare", [](const Strings&) {
            VDNObject* bare = ObjectFactory::instance()->createObject("", "Z", "z");
            ObjectDB::instance()->addObject(bare);
        });
        // Deletes a subtree in one call of the database, as &replace and the host do.
        command("dbdelete",
                [](const Strings& p_words) { ObjectDB::instance()->deleteObject(p_words.at(1)); });
    }

    void TearDown() override
    {
        m_facade->recordVDNChanges(false);
        InterpreterHost::TearDown();
    }

    const VDNUpdateInfo& log() const
    {
        const VDNUpdateInfo* info = m_facade->getUpdateInfo();
        EXPECT_NE(info, nullptr);
        return *info;
    }
};

struct LogRow
{
    const char* name;
    const char* beforeLog; // run before the log is switched on
    Strings setUp;         // run after, so their objects report their parameter changes
    const char* text;      // the outermost text whose log is read
    Strings items;
};

class ChangeLogRuns : public ChangeLogTest, public ::testing::WithParamInterface<LogRow>
{
};

TEST_P(ChangeLogRuns, OneTextGivesItsRunsInOrder)
{
    const LogRow& row = GetParam();
    if (*row.beforeLog)
        run(row.beforeLog);
    m_facade->recordVDNChanges(true);
    for (const std::string& text : row.setUp)
        run(text);
    clearReports();

    run(row.text);

    EXPECT_EQ(reportTexts(), Strings());
    EXPECT_EQ(itemTexts(log()), row.items);
}

// Calculations started inside the outermost text belong to its log too: the hook sets another
// object's parameter through a nested text whenever /C:c is calculated.
TEST_F(ChangeLogTest, NestedTextsOfACalculationLandInTheOutermostLog)
{
    m_facade->recordVDNChanges(true);
    run("T:out\n  p = 0\nEND");
    calculateHook() = [](VDNObject& p_object) {
        if (p_object.getPath() == "/C:c")
            VDNCoreAPI::instance()->processVDN("T:out\n  p = calculated\nEND", 1);
    };

    run("C:c\n  x = 1\nEND");
    calculateHook() = nullptr;

    EXPECT_EQ(calculateLog(), Strings{"/C:c"});
    EXPECT_EQ(itemTexts(log()), (Strings{"changes /C:c[x=1] /T:out[p=calculated]"}));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ChangeLogRuns,
    ::testing::Values(
        LogRow{"SettingTwiceKeepsTheLastValue",
               "",
               {"T:a\n  p = 1\nEND"},
               "T:a\n  p = 2\nEND\nT:a\n  p = 3\nEND",
               {"changes /T:a[p=3]"}},
        LogRow{"ChangesOfTwoObjectsAreOneRun",
               "",
               {"T:a\n  p = 1\nEND\nT:b\n  p = 1\nEND"},
               "T:b\n  q = 2\nEND\nT:a\n  p = 2\nEND",
               {"changes /T:a[p=2] /T:b[q=2]"}},
        LogRow{"SetDeleteSetGivesThreeRuns",
               "",
               {"T:a\n  p = 1\nEND\nT:b\n  p = 1\nEND"},
               "T:a\n  p = 2\nEND\n> dbdelete /T:b\nT:a\n  q = 5\nEND",
               {"changes /T:a[p=2]", "deletions /T:b[]", "changes /T:a[q=5]"}},
        LogRow{"ADeletedSubtreeRecordsOnlyItsTop",
               "",
               {"T:a\n  p = 1\n  T:c\n    p = 1\n    T:d\n      q = 1\n    END\n  END\nEND"},
               "> dbdelete /T:a",
               {"deletions /T:a[]"}},
        // The interpreter's change list deletes a subtree leaf first, each object after its
        // parameters were unset: each of those steps is a change of its own.
        LogRow{"AParserDeletionRecordsEachStep",
               "",
               {"T:a\n  p = 1\n  T:c\n    q = 1\n  END\nEND"},
               "> delete /T:a\n> update",
               {"changes /T:a/T:c[q=]", "param deletions /T:a/T:c[q]", "deletions /T:a/T:c[]",
                "changes /T:a[p=]", "param deletions /T:a[p]", "deletions /T:a[]"}},
        LogRow{"ObjectsFromBeforeTheLogReportOnlyTheirDeletion",
               "T:old\n  p = 1\nEND",
               {},
               "T:old\n  p = 2\nEND\n> dbdelete /T:old",
               {"deletions /T:old[]"}},
        LogRow{"CreationRecordsEveryParameterInternalOnesToo",
               "",
               {},
               "R:r\n  Refs = x\nEND",
               {"changes /R:r[!Hidden~ Refs=x]"}},
        LogRow{"AnObjectWithoutParametersIsStillRecorded", "", {}, "> addbare", {"changes /Z:z[]"}},
        // Undo takes p back to its empty default: the value first, then the set flag.
        LogRow{"AParameterBackAtItsEmptyDefaultIsADeletion",
               "",
               {"T:a\n  q = 1\nEND", "T:a\n  p = 5\nEND"},
               "> undo",
               {"changes /T:a[p=]", "param deletions /T:a[p]"}},
        // Undo of a creation may leave out the resets of an object it deletes right after, but
        // not while the log listens to that object: the log hears each reset as before.
        LogRow{"UndoOfACreationResetsEachParameterForTheLog",
               "",
               {"T:a\n  p = 1\n  q = 2\nEND"},
               "> undo",
               {"changes /T:a[q=]", "param deletions /T:a[q]", "changes /T:a[p=]",
                "param deletions /T:a[p]", "deletions /T:a[]"}},
        LogRow{"NestedTextsAreInTheOutermostLog",
               "",
               {},
               "T:a\n  p = 2\nEND\n> nest",
               {"changes /B:b[y=1] /T:a[limited~a p=2 q~]"}}),
    [](const ::testing::TestParamInfo<LogRow>& p_info) { return std::string(p_info.param.name); });

TEST_F(ChangeLogTest, AHandlerHearsEachRunInOrderAndInternalParametersApart)
{
    m_facade->recordVDNChanges(true);
    run("T:b\n  p = 1\nEND");
    run("R:r\n  Refs = x\nEND\n> dbdelete /T:b\n> addbare");

    CallLog calls;
    log().processUpdates(&calls);

    EXPECT_EQ(calls.calls, (Strings{"begin /R:r", "internal /R:r Hidden~", "param /R:r Refs=x",
                                    "end /R:r", "deleted /T:b", "begin /Z:z", "end /Z:z"}));
    EXPECT_THROW(log().processUpdates(nullptr), internal::nullPointer);
}

// The ids tell a host whether it missed a log: reset raises the current id, and only a reset that
// threw away a log that was not empty moves the sync id.
TEST_F(ChangeLogTest, ResetRaisesTheIdAndOnlyANonEmptyLogMovesTheSyncId)
{
    m_facade->recordVDNChanges(true);
    EXPECT_EQ(log().getCurrentID(), 0);
    EXPECT_TRUE(log().isSynchronised(0));

    run("> query"); // an empty log is reset
    EXPECT_EQ(log().getCurrentID(), 1);
    EXPECT_TRUE(log().isSynchronised(0));

    run("T:a\n  p = 1\nEND"); // reset of an empty log, then this text's changes
    EXPECT_EQ(log().getCurrentID(), 2);
    EXPECT_TRUE(log().isSynchronised(0));

    run("> query"); // throws the changes of id 2 away
    EXPECT_EQ(log().getCurrentID(), 3);
    EXPECT_FALSE(log().isSynchronised(1));
    EXPECT_TRUE(log().isSynchronised(2));
    EXPECT_TRUE(itemTexts(log()).empty());
}

// The facade's side: one recorder per switch-on, reset only by outermost texts (an empty text at
// depth 0 included), and a fresh, empty one after switching off and on.
TEST_F(ChangeLogTest, TheFacadeResetsPerOutermostTextAndSwitchesCleanly)
{
    EXPECT_EQ(m_facade->getUpdateInfo(), nullptr);
    m_facade->recordVDNChanges(true);
    const VDNUpdateInfo* first = m_facade->getUpdateInfo();
    m_facade->recordVDNChanges(true);
    EXPECT_EQ(m_facade->getUpdateInfo(), first);

    run("T:a\n  p = 1\nEND\n> nest");
    EXPECT_EQ(log().getCurrentID(), 1); // the nested text did not reset it
    EXPECT_THROW(run(""), internal::badParam);
    EXPECT_EQ(log().getCurrentID(), 2);
    EXPECT_TRUE(itemTexts(log()).empty());

    m_facade->recordVDNChanges(false);
    EXPECT_EQ(m_facade->getUpdateInfo(), nullptr);
    run("T:a\n  p = 2\nEND");
    m_facade->recordVDNChanges(true);
    EXPECT_EQ(log().getCurrentID(), 0);
    EXPECT_TRUE(itemTexts(log()).empty());
}

// The database takes one listener. When the host has registered its own, switching the log on
// is refused, the log stays off, and switching it off later leaves the host's listener alone.
TEST_F(ChangeLogTest, ARefusedSwitchOnKeepsTheHostsListener)
{
    class HostListener : public DBChangeNotify
    {
    public:
        void paramChanged(const VDNObject*, const ParamDefinition*) override { ++calls; }
        void paramDeleted(const VDNObject*, const std::string&) override { ++calls; }
        void objectAdded(const VDNObject*) override { ++calls; }
        void objectDeleteBegin(const VDNObject*) override { ++calls; }
        void objectDeleteEnd(const std::string&, const VDNObject*) override { ++calls; }
        int calls = 0;
    } listener;
    ObjectDB::instance()->registerChangeNotify(&listener);

    EXPECT_THROW(m_facade->recordVDNChanges(true), internal::error);
    EXPECT_EQ(m_facade->getUpdateInfo(), nullptr);
    m_facade->recordVDNChanges(false);
    run("T:a\n  p = 1\nEND");

    EXPECT_GT(listener.calls, 0);
    ObjectDB::instance()->registerChangeNotify(nullptr);
}

// A failed text keeps what the database reported, its own changes and the recovery's inverses, in
// arrival order: replayed onto a copy it gives the database as the recovery left it.
TEST_F(ChangeLogTest, AFailedTextLogsItsChangesThenTheirRecovery)
{
    m_facade->recordVDNChanges(true);
    Mirror mirror;
    run("T:keep\n  p = 1\nEND\nT:gone\n  p = 1\nEND");
    log().processUpdates(&mirror);
    const Mirror::Objects before = databaseObjects();
    ASSERT_EQ(mirror.objects, before);

    run("T:keep\n  p = 2\nEND\nT:new\n  q = 1\nEND\n> delete /T:gone\n> update\n> fail");

    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(databaseObjects(), before);
    // The text: p of keep, new created, gone deleted (its p unset first). The recovery: gone
    // created again, new's q unset and new deleted, keep's p set back.
    EXPECT_EQ(itemTexts(log()),
              (Strings{"changes /T:gone[p=] /T:keep[p=2] /T:new[limited~a p~ q=1]",
                       "param deletions /T:gone[p]", "deletions /T:gone[]",
                       "changes /T:gone[limited~a p=1 q~] /T:new[q=]", "param deletions /T:new[q]",
                       "deletions /T:new[]", "changes /T:keep[p=1]"}));
    log().processUpdates(&mirror);
    EXPECT_EQ(mirror.objects, before);
}

} // namespace
} // namespace test
} // namespace qor
