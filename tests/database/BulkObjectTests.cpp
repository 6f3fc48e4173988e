#include "DatabaseTestSupport.h"

#include <gmock/gmock.h>

#include <chrono>
#include <iostream>

using namespace qor;
using namespace qor::dbtest;
using ::testing::IsEmpty;

namespace
{

// Hosts keep very many objects of one type under one parent and delete them in bulk (a state
// file read in overwrite mode deletes everything deletable, one path at a time). This is about
// correctness under that load; the timing belongs to the benchmarks, but the two phases are
// recorded so a slow removal shows up in the test output.
class BulkObjectTest : public DatabaseTest
{
protected:
    static constexpr int s_count = 100000;

    static std::string nameOf(int p_index) { return "item " + std::to_string(p_index); }

    template <typename Step> static double millisecondsOf(Step p_step)
    {
        const auto start = std::chrono::steady_clock::now();
        p_step();
        const std::chrono::duration<double, std::milli> spent =
            std::chrono::steady_clock::now() - start;
        return spent.count();
    }
};

TEST_F(BulkObjectTest, AddingThenDeletingAHundredThousandChildrenOfOneParent)
{
    Category::addCategory("deletable");
    addObject("", "PARENT", "p");
    const CachedObjectList& byType = db()->getAllObjectsByType("ITEM");
    const CachedPathList& deletable = db()->getAllObjectPathsByCategory("deletable");

    const double addMs = millisecondsOf([] {
        for (int i = 0; i < s_count; ++i) {
            auto item = makeObject("/PARENT:p", "ITEM", nameOf(i));
            item->setCategory("deletable");
            ObjectDB::instance()->addObject(item.release());
        }
    });
    ASSERT_EQ(s_count + 1, db()->getSize());
    ASSERT_EQ(static_cast<std::size_t>(s_count), byType.size());
    ASSERT_EQ(static_cast<std::size_t>(s_count), deletable.size());

    // Every other child first, so that removals hit all positions of the lists.
    const double deleteMs = millisecondsOf([this] {
        for (int i = 1; i < s_count; i += 2) {
            db()->deleteObject("/PARENT:p/ITEM:" + nameOf(i));
        }
    });

    const std::vector<VDNObject*> left = db()->getObjectByPath("/PARENT:p")->getChildObjects();
    ASSERT_EQ(static_cast<std::size_t>(s_count / 2), left.size());
    int expected = 0;
    for (const VDNObject* child : left) {
        ASSERT_EQ(nameOf(expected), child->getName()) << "children keep the order of adding";
        expected += 2;
    }
    EXPECT_EQ(left, byType.toVector());
    EXPECT_EQ(nameOf(0), db()->getObjectByName("/PARENT:p", nameOf(0))->getName());
    EXPECT_EQ(nullptr, db()->getObjectByPath("/PARENT:p/ITEM:" + nameOf(1)));

    const double restMs = millisecondsOf([&deletable] {
        for (const std::string& path : deletable.toVector()) {
            ObjectDB::instance()->deleteObject(path);
        }
    });
    EXPECT_EQ(1, db()->getSize());
    EXPECT_THAT(byType, IsEmpty());
    EXPECT_THAT(deletable, IsEmpty());
    EXPECT_THAT(db()->getObjectByPath("/PARENT:p")->getChildObjects(), IsEmpty());

    RecordProperty("add_ms", std::to_string(addMs));
    RecordProperty("delete_ms", std::to_string(deleteMs + restMs));
    std::cout << "[ timing   ] add " << addMs << " ms, delete " << deleteMs + restMs << " ms\n";
}

// Deleting the parent takes its hundred thousand children with it.
TEST_F(BulkObjectTest, DeletingTheParentOfAHundredThousandChildren)
{
    addObject("", "PARENT", "p");
    for (int i = 0; i < s_count; ++i) {
        addObject("/PARENT:p", "ITEM", nameOf(i));
    }
    const CachedObjectList& byName = db()->getAllObjectsByName(nameOf(7));
    ASSERT_EQ(1u, byName.size());

    db()->deleteObject("/PARENT:p");

    EXPECT_EQ(0, db()->getSize());
    EXPECT_THAT(byName, IsEmpty());
    EXPECT_THAT(db()->getRoot()->getChildObjects(), IsEmpty());
}

} // namespace
