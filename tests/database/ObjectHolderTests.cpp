#include "DatabaseTestSupport.h"

#include "ObjectHolder.h"

#include <gmock/gmock.h>

using namespace qor;
using namespace qor::dbtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{

// A parent holder over /P:p with its own children, built without the database.
class ObjectHolderTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_parentObject = makeObject("", "P", "p");
        m_holder.reset(ObjectHolder::create(nullptr, m_parentObject.get()));
    }

    TestObject* child(const std::string& p_type, const std::string& p_name)
    {
        m_children.push_back(makeObject("/P:p", p_type, p_name));
        return m_children.back().get();
    }

    struct HolderDeleter
    {
        void operator()(ObjectHolder* p_holder) const { ObjectHolder::destroy(p_holder); }
    };

    std::unique_ptr<TestObject> m_parentObject;
    std::unique_ptr<ObjectHolder, HolderDeleter> m_holder;
    std::vector<std::unique_ptr<TestObject>> m_children;
};

TEST_F(ObjectHolderTest, ChildrenAreListedByTypeThenOrderOfAdding)
{
    TestObject* viewA = child("VIEW", "a");
    TestObject* cameraB = child("CAMERA", "b");
    TestObject* viewC = child("VIEW", "c");
    TestObject* cameraA = child("CAMERA", "a");
    for (TestObject* each : {viewA, cameraB, viewC, cameraA}) {
        m_holder->addChildObject(each);
    }

    EXPECT_THAT(m_holder->getChildObjects(), ElementsAre(cameraB, cameraA, viewA, viewC));
    EXPECT_THAT(m_holder->getChildObjectsByType("VIEW"), ElementsAre(viewA, viewC));
    EXPECT_THAT(m_holder->getChildObjectsByName("a"), ElementsAre(viewA, cameraA));
    EXPECT_THAT(m_holder->getChildObjectsByType("LEGEND"), IsEmpty());
    EXPECT_THAT(m_holder->getChildObjectsByName("zz"), IsEmpty());
}

TEST_F(ObjectHolderTest, TwoChildrenOfOneNameAndTypeAreBothKept)
{
    TestObject* first = child("VIEW", "same");
    TestObject* second = child("VIEW", "same");
    m_holder->addChildObject(first);
    m_holder->addChildObject(second);

    EXPECT_THAT(m_holder->getChildObjectsByName("same"), ElementsAre(first, second));

    m_holder->removeChildObject(first);
    EXPECT_THAT(m_holder->getChildObjects(), ElementsAre(second));
}

TEST_F(ObjectHolderTest, AddingTheSameChildTwiceFailsAndChangesNothing)
{
    TestObject* view = child("VIEW", "a");
    m_holder->addChildObject(view);

    EXPECT_EQ(
        "Attempt to add child to object '/P:p' more than once.",
        errorOf([&] { m_holder->addChildObject(view); }, "ObjectHolderImpl", "addChildObject"));
    EXPECT_THAT(m_holder->getChildObjects(), ElementsAre(view));
    EXPECT_THAT(m_holder->getChildObjectsByName("a"), ElementsAre(view));
}

TEST_F(ObjectHolderTest, RemovingAChildThatIsNotHeldFailsNamingTheChild)
{
    TestObject* held = child("VIEW", "a");
    TestObject* stranger = child("VIEW", "a");
    m_holder->addChildObject(held);

    EXPECT_EQ("Error removing of object '/P:p/VIEW:a'.",
              errorOf([&] { m_holder->removeChildObject(stranger); }, "ObjectHolderImpl",
                      "removeChildObject"));
    EXPECT_THAT(m_holder->getChildObjects(), ElementsAre(held));
}

TEST_F(ObjectHolderTest, RemovalKeepsTheOrderOfTheOthers)
{
    std::vector<TestObject*> added;
    for (const char* name : {"1", "2", "3", "4", "5"}) {
        added.push_back(child("VIEW", name));
        m_holder->addChildObject(added.back());
    }
    m_holder->removeChildObject(added[1]);
    m_holder->removeChildObject(added[3]);

    EXPECT_THAT(m_holder->getChildObjectsByType("VIEW"), ElementsAre(added[0], added[2], added[4]));
    EXPECT_THAT(m_holder->getChildObjectsByName("2"), IsEmpty());
}

TEST_F(ObjectHolderTest, ParentOfTheRootHolderIsNullAndOfATopLevelHolderTheRoot)
{
    auto top = makeObject("", "VIEW", "v");
    std::unique_ptr<ObjectHolder, HolderDeleter> topHolder(
        ObjectHolder::create(m_holder.get(), top.get()));

    EXPECT_EQ(nullptr, m_holder->getParentObject());
    EXPECT_EQ(nullptr, m_holder->getParentHolder());
    EXPECT_EQ(m_parentObject.get(), topHolder->getParentObject());
    EXPECT_EQ(m_holder.get(), topHolder->getParentHolder());
    EXPECT_EQ(top.get(), topHolder->getObject());
    // create does not register the holder with its parent.
    EXPECT_THAT(m_holder->getChildObjects(), IsEmpty());
}

TEST(NullParentChildInfoTest, HasNoChildrenAndNoParent)
{
    const NullParentChildInfo* navigator = NullParentChildInfo::instance();
    EXPECT_EQ(navigator, NullParentChildInfo::instance());
    EXPECT_THAT(navigator->getChildObjects(), IsEmpty());
    EXPECT_THAT(navigator->getChildObjectsByName("a"), IsEmpty());
    EXPECT_THAT(navigator->getChildObjectsByType("A"), IsEmpty());
    EXPECT_EQ(nullptr, navigator->getParentObject());
}

} // namespace
