/*
 * Checks the holder that keeps an object's children and lists them as a whole, by type and by
 * name. Children come in as bare objects or through holders of their own, and both ways lead to
 * the same lists, refusals and numbered places. A place is given on adding, counts from 1, stays
 * with the child while others come and go, and can be handed back to restore a removed child where
 * it stood; 0 stands for no place. The tests own the objects and holders, so the order in which
 * they let them go matters.
 */
#include "DatabaseTestSupport.h"

#include "ObjectHolder.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <iterator>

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
    // The parent object must exist before the holder created over it. The null parent makes this
    // holder the root, and the path /P:p is the one that child() puts its objects under.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_parentObject = makeObject("", "P", "p");
        m_holder.reset(ObjectHolder::create(nullptr, m_parentObject.get()));
    }

    // Makes a child without adding it to the holder. The returned pointer stays good while the
    // vector grows, since growing moves the unique_ptrs and not the objects.
    TestObject* child(const std::string& p_type, const std::string& p_name)
    {
        m_children.push_back(makeObject("/P:p", p_type, p_name));
        return m_children.back().get();
    }

    // Lets a unique_ptr give a holder from ObjectHolder::create back through
    // ObjectHolder::destroy.
    struct HolderDeleter
    {
        void operator()(ObjectHolder* p_holder) const { ObjectHolder::destroy(p_holder); }
    };

    // Members are destroyed from last to first, so the holder goes before the parent object it was
    // created over. Keep the two in this order.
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
    // Places 1 to 4 go to viewA, cameraB, viewC and cameraA. The full list sorts by type name
    // first, so both cameras precede both views. The lookup by name goes by place alone, so viewA
    // at 1 comes before cameraA at 4.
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

    // Both children have the path /P:p/VIEW:same, so the holder has to tell them apart by object
    // and not by path.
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
    // A refused addition must leave no second entry in the full list or under the name, so both
    // are asked.
    EXPECT_THAT(m_holder->getChildObjects(), ElementsAre(view));
    EXPECT_THAT(m_holder->getChildObjectsByName("a"), ElementsAre(view));
}

TEST_F(ObjectHolderTest, RemovingAChildThatIsNotHeldFailsNamingTheChild)
{
    TestObject* held = child("VIEW", "a");
    // Has the same path as the held child but is another object, so removing it must fail and
    // leave the held one alone.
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
    // Declared after top, so the holder is destroyed before its object. Its parent is the holder
    // passed to create; the path /VIEW:v plays no part in that.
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

// Children added with holders of their own and without, removed and put back at their old
// places, against a model of what each query must answer: the name index grows its chains many
// times over, names repeat across types, and the order of adding decides among equals.
TEST_F(ObjectHolderTest, QueriesFollowEveryAdditionRemovalAndPutBack)
{
    const std::vector<std::string> types = {"VIEW", "CAMERA", "LEGEND"};
    const std::vector<std::string> names = {"a", "b", "c", "a long name past the short form",
                                            "e", "f", "g"};
    struct Held
    {
        TestObject* object;
        std::uint64_t order;
    };
    std::vector<Held> model;
    std::vector<std::unique_ptr<ObjectHolder, HolderDeleter>> holders;
    std::uint64_t nextOrder = 0;
    // Three types and seven names share no factor, so all 21 pairs occur, each at least 14 times
    // among the 300 children. Every fifth child, 60 in all, is added as a bare object and the
    // other 240 through their own holders.
    for (std::size_t index = 0; index < 300; ++index) {
        TestObject* each = child(types[index % types.size()], names[index % names.size()]);
        if (index % 5 == 0) {
            m_holder->addChildObject(each);
        } else {
            holders.emplace_back(ObjectHolder::create(m_holder.get(), each));
            each->setParentChildInfo(holders.back().get());
            m_holder->addChildHolder(holders.back().get(), 0);
        }
        model.push_back({each, nextOrder++});
    }
    // Every third leaves; of those, every other comes back at its old place, last first (as an
    // undo puts them back).
    std::vector<std::pair<Held, std::uint64_t>> removed;
    for (std::size_t index = 0; index < model.size(); index += 3) {
        const std::uint64_t place = m_holder->placeOf(model[index].object);
        // Places count from 1 and the model from 0, so the child at index 3 has place 4. The place
        // must be read before the removal, after which the answer is 0.
        ASSERT_EQ(model[index].order + 1, place);
        m_holder->removeChildObject(model[index].object);
        EXPECT_EQ(0U, m_holder->placeOf(model[index].object));
        removed.emplace_back(model[index], place);
    }
    std::vector<Held> held;
    for (std::size_t index = 0; index < model.size(); ++index) {
        if (index % 3 != 0) {
            held.push_back(model[index]);
        }
    }
    // removed has 100 entries. back runs through 0, 2 and so on to 98 and picks entries 99, 97 and
    // so on down to 1, which are the model indexes 297, 291 and so on down to 3. With the 200 that
    // stayed, 250 children are held.
    for (std::size_t back = 0; back < removed.size(); back += 2) {
        const auto& putBack = removed[removed.size() - 1 - back];
        m_holder->addChildObject(putBack.first.object, putBack.second);
        held.push_back(putBack.first);
    }

    // Works out the answer from held alone, which is out of order after the put-backs. With
    // p_byType it sorts by type and then order, otherwise by order. Orders are unique, so the sort
    // meets no ties whose outcome would be left open.
    const auto expected = [&held](const std::function<bool(const Held&)>& p_select, bool p_byType) {
        std::vector<Held> chosen;
        std::copy_if(held.begin(), held.end(), std::back_inserter(chosen), p_select);
        std::sort(chosen.begin(), chosen.end(), [p_byType](const Held& p_a, const Held& p_b) {
            if (p_byType && p_a.object->getType() != p_b.object->getType()) {
                return p_a.object->getType() < p_b.object->getType();
            }
            return p_a.order < p_b.order;
        });
        std::vector<VDNObject*> objects;
        for (const Held& each : chosen) {
            objects.push_back(each.object);
        }
        return objects;
    };
    EXPECT_EQ(expected([](const Held&) { return true; }, true), m_holder->getChildObjects());
    for (const std::string& type : types) {
        EXPECT_EQ(
            expected([&type](const Held& p_held) { return p_held.object->typeIs(type); }, false),
            m_holder->getChildObjectsByType(type))
            << type;
    }
    for (const std::string& name : names) {
        EXPECT_EQ(
            expected([&name](const Held& p_held) { return p_held.object->nameIs(name); }, false),
            m_holder->getChildObjectsByName(name))
            << name;
    }
    // Removals do not renumber the others: index 4 still has place 5 although index 0 is gone for
    // good.
    for (const Held& each : held) {
        EXPECT_EQ(each.order + 1, m_holder->placeOf(each.object));
    }
}

// Children of two types taken out from the front, the middle and the end of their lists and put
// back at their old places in every kind of order: each stands where it stood among the others.
TEST_F(ObjectHolderTest, ChildrenPutBackInAnyOrderStandWhereTheyStood)
{
    // Indexes divisible by 3 are views, the rest cameras. Taking out 0, 3 and 6 leaves the single
    // view 9, while 2, 7 and 11 come from within and from the end of the cameras.
    const std::vector<std::size_t> removed = {0, 2, 3, 6, 7, 11};
    const std::vector<std::vector<std::size_t>> putBackOrders = {
        {0, 2, 3, 6, 7, 11}, {11, 7, 6, 3, 2, 0}, {6, 0, 11, 3, 7, 2}, {3, 6, 2, 7, 0, 11}};
    for (const auto& order : putBackOrders) {
        // A new parent holder for each round starts the places at 1 again.
        m_holder.reset(ObjectHolder::create(nullptr, m_parentObject.get()));
        std::vector<TestObject*> objects;
        std::vector<std::unique_ptr<ObjectHolder, HolderDeleter>> holders;
        for (std::size_t index = 0; index < 12; ++index) {
            // One name serves for all twelve, so neither name nor path can tell where a child
            // belongs; the place has to.
            objects.push_back(child(index % 3 == 0 ? "VIEW" : "CAMERA", "c"));
            holders.emplace_back(ObjectHolder::create(m_holder.get(), objects.back()));
            objects.back()->setParentChildInfo(holders.back().get());
            m_holder->addChildHolder(holders.back().get(), 0);
        }
        const std::vector<VDNObject*> before = m_holder->getChildObjects();
        std::vector<std::uint64_t> places(objects.size());
        for (std::size_t index : removed) {
            places[index] = m_holder->placeOf(objects[index]);
            EXPECT_EQ(places[index], m_holder->placeOfHolder(holders[index].get()));
            m_holder->removeChildHolder(holders[index].get());
            EXPECT_EQ(0U, m_holder->placeOfHolder(holders[index].get()));
        }
        for (std::size_t index : order)
            m_holder->addChildHolder(holders[index].get(), places[index]);

        EXPECT_EQ(before, m_holder->getChildObjects());
        // Covers the children that were never removed as well: all twelve must have places 1 to 12
        // again.
        for (std::size_t index = 0; index < objects.size(); ++index) {
            EXPECT_EQ(index + 1, m_holder->placeOf(objects[index])) << index;
            EXPECT_EQ(index + 1, m_holder->placeOfHolder(holders[index].get())) << index;
        }
        // The children's holders go while their parent holder still exists, before the next round
        // replaces it.
        holders.clear();
    }
}

// A child given a place another child holds now, even one of another type, is put last.
TEST_F(ObjectHolderTest, APlaceInUseByAnyTypePutsTheChildLast)
{
    TestObject* view = child("VIEW", "a");
    TestObject* camera = child("CAMERA", "b");
    TestObject* otherView = child("VIEW", "c");
    m_holder->addChildObject(view);
    m_holder->addChildObject(camera);
    m_holder->addChildObject(otherView);
    const std::uint64_t viewPlace = m_holder->placeOf(view);
    m_holder->removeChildObject(view);
    m_holder->removeChildObject(camera);
    // camera had place 2 and now takes place 1, which view held until its removal.
    m_holder->addChildObject(camera, viewPlace);
    EXPECT_EQ(viewPlace, m_holder->placeOf(camera));

    m_holder->addChildObject(view, viewPlace);
    // camera occupies place 1, so view gets 4, the next after the three handed out at first, and
    // not place 2, although that is free. It therefore stands behind otherView at 3.
    EXPECT_EQ(4U, m_holder->placeOf(view));
    EXPECT_THAT(m_holder->getChildObjectsByType("VIEW"), ElementsAre(otherView, view));
    EXPECT_THAT(m_holder->getChildObjects(), ElementsAre(camera, otherView, view));
}

TEST_F(ObjectHolderTest, AChildHolderIsRefusedTwiceAndWhenNotHeld)
{
    TestObject* view = child("VIEW", "a");
    std::unique_ptr<ObjectHolder, HolderDeleter> viewHolder(
        ObjectHolder::create(m_holder.get(), view));
    // Creating the holder with m_holder as parent has not added it yet, so the removal fails. The
    // error names removeChildObject although the call is removeChildHolder.
    EXPECT_EQ("Error removing of object '/P:p/VIEW:a'.",
              errorOf([&] { m_holder->removeChildHolder(viewHolder.get()); }, "ObjectHolderImpl",
                      "removeChildObject"));
    m_holder->addChildHolder(viewHolder.get(), 0);
    view->setParentChildInfo(viewHolder.get());

    EXPECT_EQ("Attempt to add child to object '/P:p' more than once.",
              errorOf([&] { m_holder->addChildHolder(viewHolder.get(), 0); }, "ObjectHolderImpl",
                      "addChildObject"));
    // A child added through its holder counts as held for the calls that take the bare object too:
    // adding it again is refused here, and removeChildObject takes it out below.
    EXPECT_EQ(
        "Attempt to add child to object '/P:p' more than once.",
        errorOf([&] { m_holder->addChildObject(view); }, "ObjectHolderImpl", "addChildObject"));
    EXPECT_THAT(m_holder->getChildObjects(), ElementsAre(view));

    m_holder->removeChildObject(view);
    EXPECT_THAT(m_holder->getChildObjects(), IsEmpty());
    EXPECT_THAT(m_holder->getChildObjectsByName("a"), IsEmpty());

    // A holder made for another parent is refused: its entry would be left behind there.
    TestObject* stray = child("VIEW", "s");
    // The object's path lies under /P:p, but the holder was created with a null parent, and that
    // decides.
    std::unique_ptr<ObjectHolder, HolderDeleter> strayHolder(ObjectHolder::create(nullptr, stray));
    EXPECT_EQ("The holder of object '/P:p/VIEW:s' was made for another parent.",
              errorOf([&] { m_holder->addChildHolder(strayHolder.get(), 0); }, "ObjectHolderImpl",
                      "addChildObject"));
    EXPECT_THAT(m_holder->getChildObjects(), IsEmpty());
}

// A holder destroyed while its parent still holds it leaves the parent's indexes; a parent
// destroyed first lets its children's holders go, which are then destroyed safely.
TEST_F(ObjectHolderTest, HoldersDestroyedInEitherOrderLeaveNothingBehind)
{
    TestObject* first = child("VIEW", "a");
    TestObject* second = child("VIEW", "b");
    std::unique_ptr<ObjectHolder, HolderDeleter> firstHolder(
        ObjectHolder::create(m_holder.get(), first));
    std::unique_ptr<ObjectHolder, HolderDeleter> secondHolder(
        ObjectHolder::create(m_holder.get(), second));
    m_holder->addChildHolder(firstHolder.get(), 0);
    m_holder->addChildHolder(secondHolder.get(), 0);

    firstHolder.reset();
    EXPECT_THAT(m_holder->getChildObjects(), ElementsAre(second));
    EXPECT_THAT(m_holder->getChildObjectsByName("a"), IsEmpty());

    // The parent still holds secondHolder here, so destroying secondHolder afterwards must not
    // reach into the parent that is gone. No holder is left to query; a mistake would show as a
    // crash or a sanitizer report.
    m_holder.reset();
    secondHolder.reset();
}

TEST(NullParentChildInfoTest, HasNoChildrenAndNoParent)
{
    // Runs without the database fixture. Repeated calls give the same instance, which answers with
    // empty lists and a null parent whatever name or type is asked for.
    const NullParentChildInfo* navigator = NullParentChildInfo::instance();
    EXPECT_EQ(navigator, NullParentChildInfo::instance());
    EXPECT_THAT(navigator->getChildObjects(), IsEmpty());
    EXPECT_THAT(navigator->getChildObjectsByName("a"), IsEmpty());
    EXPECT_THAT(navigator->getChildObjectsByType("A"), IsEmpty());
    EXPECT_EQ(nullptr, navigator->getParentObject());
}

} // namespace
