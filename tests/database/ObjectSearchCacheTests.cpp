/*
 * Exercises a cache that files objects under a key and a cache type: types 0 to 2 give object
 * lists by name, type and category, types 3 and 4 give path lists by type and category. Asking for
 * a list creates its entry, and addObject then fills only entries that already exist. That is why
 * the tests query their keys first and add objects afterwards. removeObject takes an object out of
 * the lists again but leaves the entries in place.
 */
#include "DatabaseTestSupport.h"

#include "ObjectSearchCache.h"

#include <gmock/gmock.h>

#include <functional>

using namespace qor;
using namespace qor::dbtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{

class ObjectSearchCacheTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Category::addCategories({"deletable", "graphic"});
    }

    // The fixture keeps ownership, so the returned pointer stays usable for the whole test; growth
    // of the vector moves the unique_ptrs, not the objects. An empty category leaves the object's
    // category unset.
    TestObject* object(const std::string& p_type, const std::string& p_name,
                       const std::string& p_category = "")
    {
        m_objects.push_back(makeObject("", p_type, p_name));
        if (!p_category.empty()) {
            m_objects.back()->setCategory(p_category);
        }
        return m_objects.back().get();
    }

    ObjectSearchCache m_cache;
    std::vector<std::unique_ptr<TestObject>> m_objects;
};

TEST_F(ObjectSearchCacheTest, WrongCacheTypesAreRefusedPerMethod)
{
    struct Row
    {
        const char* method;
        int cacheType;
        std::function<void(ObjectSearchCache&)> call;
    };
    // 5 and -1 lie just outside the range 0 to 4. 3 and 2 are valid types, but each belongs to the
    // other getter: 3 names a path list, 2 an object list.
    const std::vector<Row> rows = {
        {"hasData", 5, [](ObjectSearchCache& c) { c.hasData("k", 5); }},
        {"hasData", -1, [](ObjectSearchCache& c) { c.hasData("k", -1); }},
        {"getObjectList", 3, [](ObjectSearchCache& c) { c.getObjectList("k", 3); }},
        {"getObjectPathList", 2, [](ObjectSearchCache& c) { c.getObjectPathList("k", 2); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.method + std::string(" ") + std::to_string(row.cacheType));
        EXPECT_EQ("Invalid cache type requested.",
                  errorOf([&] { row.call(m_cache); }, "ObjectSearchCache", row.method));
    }
    for (int type = 0; type <= 4; ++type) {
        EXPECT_FALSE(m_cache.hasData("k", type)) << "a refused query must create no entry";
    }
}

TEST_F(ObjectSearchCacheTest, OnlyKeysThatWereAskedForAreTracked)
{
    m_cache.getObjectList("VIEW", ObjectSearchCache::OBJECTS_BY_TYPE);
    m_cache.getObjectPathList("deletable", ObjectSearchCache::PATHS_BY_CATEGORY);
    TestObject* view = object("VIEW", "v", "deletable");
    // Shares the name "v" with the view but matches neither tracked key, so it must not turn up in
    // either list.
    TestObject* camera = object("CAMERA", "v", "graphic");
    m_cache.addObject(view);
    m_cache.addObject(camera);

    EXPECT_THAT(m_cache.getObjectList("VIEW", 1), ElementsAre(view));
    EXPECT_THAT(m_cache.getObjectPathList("deletable", 4).toVector(), ElementsAre("/VIEW:v"));
    EXPECT_FALSE(m_cache.hasData("v", ObjectSearchCache::OBJECTS_BY_NAME));
    EXPECT_FALSE(m_cache.hasData("CAMERA", ObjectSearchCache::OBJECTS_BY_TYPE));
    EXPECT_FALSE(m_cache.hasData("graphic", ObjectSearchCache::OBJECTS_BY_CATEGORY));
}

TEST_F(ObjectSearchCacheTest, RemovalEmptiesEveryListButKeepsTheEntries)
{
    // Pairs type 0 with "v", 1 with "VIEW" and 2 with "deletable"; with the two path queries
    // below, all five cache types have an entry before anything is added.
    for (int type = 0; type <= 2; ++type) {
        m_cache.getObjectList(type == 0 ? "v" : type == 1 ? "VIEW" : "deletable", type);
    }
    m_cache.getObjectPathList("VIEW", 3);
    m_cache.getObjectPathList("deletable", 4);
    TestObject* first = object("VIEW", "v", "deletable");
    TestObject* second = object("VIEW", "w", "deletable");
    m_cache.addObject(first);
    m_cache.addObject(second);
    // The second object shares type and category but not the name, so only the name list becomes
    // empty; the other four keep "w".
    m_cache.removeObject(first);

    EXPECT_THAT(m_cache.getObjectList("v", 0), IsEmpty());
    EXPECT_THAT(m_cache.getObjectList("VIEW", 1), ElementsAre(second));
    EXPECT_THAT(m_cache.getObjectList("deletable", 2), ElementsAre(second));
    EXPECT_THAT(m_cache.getObjectPathList("VIEW", 3).toVector(), ElementsAre("/VIEW:w"));
    EXPECT_THAT(m_cache.getObjectPathList("deletable", 4).toVector(), ElementsAre("/VIEW:w"));
    EXPECT_TRUE(m_cache.hasData("v", 0)) << "an emptied entry still counts as filled";

    m_cache.removeObject(nullptr);
    m_cache.addObject(nullptr);
    EXPECT_THAT(m_cache.getObjectList("VIEW", 1), ElementsAre(second));
}

TEST_F(ObjectSearchCacheTest, ListsHandedOutFollowLaterChangesAndCopiesDoNot)
{
    // Must stay a reference: the later add and remove are expected to show through it.
    const CachedObjectList& live = m_cache.getObjectList("VIEW", 1);
    TestObject* first = object("VIEW", "a");
    TestObject* second = object("VIEW", "b");
    m_cache.addObject(first);
    // Taken while only the first object is listed. It holds plain pointers, and m_objects still
    // owns the object after its removal from the cache.
    const std::vector<VDNObject*> copy = live;
    m_cache.addObject(second);
    m_cache.removeObject(first);

    EXPECT_THAT(live, ElementsAre(second));
    EXPECT_THAT(copy, ElementsAre(first));
}

TEST_F(ObjectSearchCacheTest, ACopiedCacheIsIndependent)
{
    m_cache.getObjectList("VIEW", 1);
    TestObject* first = object("VIEW", "a");
    TestObject* second = object("VIEW", "b");
    m_cache.addObject(first);
    m_cache.addObject(second);

    // Both caches start with both objects and each then loses a different one; if they shared
    // their lists, neither would keep its expected survivor.
    ObjectSearchCache copy(m_cache);
    copy.removeObject(first);
    m_cache.removeObject(second);

    EXPECT_THAT(copy.getObjectList("VIEW", 1), ElementsAre(second));
    EXPECT_THAT(m_cache.getObjectList("VIEW", 1), ElementsAre(first));
}

} // namespace
