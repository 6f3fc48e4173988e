// The objects the updater and the update pass remember instead of looking them up again: they
// are used only while nothing has left the database, so an object deleted, or deleted and made
// again at its path, by anyone else is found by its path as it is now.

#include "DBUpdater.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "UpdateTestHost.h"

#include "QORVDNAPI/VDNChangeList.h"

#include <gmock/gmock.h>

#include <memory>

namespace qor
{
namespace test
{
namespace
{

using ::testing::ElementsAre;

class RememberedObject : public UpdateTestHost
{
protected:
    void SetUp() override
    {
        UpdateTestHost::SetUp();
        run("T:a\n p = 1\nEND\nT:b\n p = 1\nEND\nT:c\n p = 1\nEND");
        updateLog().clear();
    }

    // Deletes the object at the path behind the updater's back, and makes another there when
    // asked (its "q" says which one it is).
    static void replaceOutside(const std::string& p_path, bool p_makeAgain)
    {
        ObjectDB::instance()->deleteObject(p_path);
        if (!p_makeAgain)
            return;
        std::unique_ptr<VDNObject> again(
            ObjectFactory::instance()->createObject("", "T", p_path.substr(p_path.find(':') + 1)));
        again->setValue("q", "again");
        ObjectDB::instance()->addObject(again.get());
        again.release();
    }

    VDNChangeList m_out;
};

// The updater remembers the object it created and the one it set last, and what hasObject found.
TEST_F(RememberedObject, TheUpdaterLooksAnObjectUpAgainOnceAnotherLeftTheDatabase)
{
    struct Row
    {
        bool makeAgain;
        const char* created;
        const char* existing;
    };
    for (const Row& row : {Row{false, "/T:x", "/T:b"}, Row{true, "/T:y", "/T:c"}}) {
        ObjectDBUpdater updater(ObjectDB::instance());
        updater.createObject(row.created, 0);
        updater.setParam(row.created, "p", "2");
        replaceOutside(row.created, row.makeAgain);
        EXPECT_EQ(row.makeAgain, updater.hasObject(row.created)) << row.created;
        updater.setParam(row.created, "p", "3");
        if (row.makeAgain) {
            EXPECT_EQ("3", value(row.created, "p"));
            EXPECT_EQ("again", value(row.created, "q"));
        }

        EXPECT_TRUE(updater.hasObject(row.existing));
        replaceOutside(row.existing, row.makeAgain);
        EXPECT_EQ(row.makeAgain, updater.hasObject(row.existing)) << row.existing;
    }
}

// The handle setParamAt hands back names its object only while nothing left the database: an
// object deleted, or deleted and made again, behind the updater's back is found by its path as
// it is now, and a path of no object gives no handle and sets nothing.
TEST_F(RememberedObject, AHandleOfASetIsUsedOnlyWhileItsObjectStays)
{
    for (const bool makeAgain : {false, true}) {
        const std::string path = makeAgain ? "/T:c" : "/T:a";
        SCOPED_TRACE(path);
        ObjectDBUpdater updater(ObjectDB::instance());
        DBUpdater::Handle handle;
        updater.setParamAt(handle, path, "p", "2");
        ASSERT_EQ(ObjectDB::instance()->getObjectByPath(path), handle.object);
        updater.setParamAt(handle, path, "p", "3");
        EXPECT_EQ("3", value(path, "p"));
        replaceOutside(path, makeAgain);
        updater.setParamAt(handle, path, "p", "4");
        EXPECT_EQ(ObjectDB::instance()->getObjectByPath(path), handle.object);
        if (makeAgain) {
            EXPECT_EQ("4", value(path, "p"));
            EXPECT_EQ("again", value(path, "q"));
            replaceOutside(path, false);
        }
        updater.setParamAt(handle, path, "p", "5");
        EXPECT_EQ(nullptr, handle.object);
    }
}

// hasObject answers as the database does for every form of path, asked once or again (the
// second time from what the updater remembers), also after setting a value through the path.
TEST_F(RememberedObject, TheUpdaterAnswersHasObjectAsTheDatabaseDoes)
{
    const ObjectDB* db = ObjectDB::instance();
    for (const char* path :
         {"/", "/T:a", "/T:a/", "//T:a", "/./T:a", "/T:none", "T:a", "a", " /T:a", "/ T:a"}) {
        ObjectDBUpdater updater(ObjectDB::instance());
        const bool expected = db->hasObject(path);
        EXPECT_EQ(expected, updater.hasObject(path)) << path;
        EXPECT_EQ(expected, updater.hasObject(path)) << path << " again";
        try {
            updater.setParam(path, "p", "1");
        } catch (...) {
            // An object without that parameter (the root) refuses the value; it is still found.
        }
        EXPECT_EQ(expected, updater.hasObject(path)) << path << " after a value was set";
    }
}

// An update that deletes an object queued after it, or deletes it and makes another at its
// path, leaves the pass to skip the one and update the other, not the object that is gone.
TEST_F(RememberedObject, APassFindsQueuedObjectsByTheirPathOnceOneLeftTheDatabase)
{
    for (const bool makeAgain : {false, true}) {
        const std::string later = makeAgain ? "/T:c" : "/T:b";
        const VDNObject* updated = nullptr;
        updateHook() = [&](VDNObject& p_object) {
            if (p_object.getPath() == "/T:a")
                replaceOutside(later, makeAgain);
            else
                updated = &p_object;
        };
        updateLog().clear();
        VDNChangeList list;
        list.changeParam("/T:a", "p", "2", "1");
        list.changeParam(later, "p", "2", "1");
        m_executive.update(&list, &m_out, parser());
        updateHook() = nullptr;
        if (makeAgain) {
            EXPECT_THAT(updateLog(), ElementsAre("/T:a", later));
            EXPECT_EQ(ObjectDB::instance()->getObjectByPath(later), updated);
            EXPECT_EQ("again", value(later, "q"));
        } else {
            EXPECT_THAT(updateLog(), ElementsAre("/T:a"));
            EXPECT_FALSE(has(later));
        }
    }
}

// The executive keeps its updater and processor from one application to the next: nothing the
// first one announced or touched counts for the second, and the object it made, deleted since
// by someone else, is not taken for existing.
TEST_F(RememberedObject, AnApplicationTakesNothingAnnouncedOrTouchedFromTheOneBefore)
{
    VDNChangeList first;
    first.createObject("/T:n");
    first.createParam("/T:n", "p", "1");
    first.changeParam("/T:a", "p", "2", "1");
    m_executive.update(&first, &m_out, parser());
    ObjectDB::instance()->deleteObject("/T:n");
    updateLog().clear();

    VDNChangeList second;
    second.createParam("/T:n", "p", "2");
    VDNChangeList out;
    m_executive.update(&second, &out, parser());
    ASSERT_EQ(2u, out.size());
    // Not announced in this application: its creation gets a deletion of its own.
    EXPECT_EQ(VDNChangeList::Kind::DeleteObject, out.records()[0].kind);
    EXPECT_EQ("/T:n", out.records()[0].path);
    EXPECT_EQ(VDNChangeList::Kind::DeleteParam, out.records()[1].kind);
    EXPECT_THAT(updateLog(), ElementsAre("/T:n"));
    EXPECT_EQ("2", value("/T:n", "p"));
}

} // namespace
} // namespace test
} // namespace qor
