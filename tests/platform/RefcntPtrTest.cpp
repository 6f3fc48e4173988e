/*
 * Checks a reference-counting pointer for sharing, moving, casting and ordering. The pointees
 * carry no counter of their own; instead the test types count their live instances in static
 * members, which show when an object is really deleted. The fixture compares those counters with
 * zero after each test, so a leak or a double delete shows up even where the test body does not
 * look for it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "QORUtilities/NonCopyable.h"
#include "QORUtilities/refcnt_ptr.h"

using qor::refcnt_ptr;

namespace
{

// Counts live instances; the base has no virtual destructor on purpose.
struct Tracked
{
    // Only this constructor counts up, while the destructor counts down for every instance.
    // Copying a Tracked would therefore drive the counter below zero, so tests should share it by
    // pointer.
    explicit Tracked(int p_value = 0) : value(p_value) { ++s_alive; }
    ~Tracked() { --s_alive; }
    int value;
    static int s_alive;
};
int Tracked::s_alive = 0;

struct DerivedTracked : Tracked
{
    DerivedTracked() : Tracked(7) { ++s_derivedAlive; }
    ~DerivedTracked() { --s_derivedAlive; }
    // Heap memory that is released only if the derived destructor runs.
    std::vector<int> payload = std::vector<int>(16, 1);
    static int s_derivedAlive;
};
int DerivedTracked::s_derivedAlive = 0;

struct Polymorphic
{
    // The virtual member makes the type polymorphic, which dynamic_cast requires of its source.
    virtual ~Polymorphic() = default;
};
struct PolymorphicChild : Polymorphic
{
};

class RefcntPtrTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Runs after the test body, when its local pointers are already gone, so any object still
        // counted has been leaked.
        EXPECT_EQ(Tracked::s_alive, 0) << "every object must be deleted with its last reference";
        EXPECT_EQ(DerivedTracked::s_derivedAlive, 0);
    }
};

TEST_F(RefcntPtrTest, LastReferenceDeletesTheObjectOnce)
{
    {
        refcnt_ptr<Tracked> first(new Tracked(1));
        EXPECT_EQ(first.use_count(), 1);
        {
            // One reference comes from copy construction and one from assignment to an empty
            // pointer, which makes three with first.
            refcnt_ptr<Tracked> second = first;
            refcnt_ptr<Tracked> third;
            third = second;
            EXPECT_EQ(first.use_count(), 3);
            EXPECT_EQ(third->value, 1);
            EXPECT_EQ(&*third, first.get());
        }
        EXPECT_EQ(first.use_count(), 1);
        EXPECT_EQ(Tracked::s_alive, 1);
    }
    EXPECT_EQ(Tracked::s_alive, 0);
}

TEST_F(RefcntPtrTest, MoveTransfersWithoutCounting)
{
    refcnt_ptr<Tracked> source(new Tracked(2));
    refcnt_ptr<Tracked> target(std::move(source));
    // A moved-from pointer is empty and may still be queried; its count is 0, not that of the
    // object it gave away.
    EXPECT_FALSE(source);
    EXPECT_EQ(source.use_count(), 0);
    EXPECT_EQ(target.use_count(), 1);
    refcnt_ptr<Tracked> other(new Tracked(3));
    // Two objects are alive before this line. The assignment drops the one with value 3 and takes
    // over the one with value 2.
    other = std::move(target);
    EXPECT_EQ(Tracked::s_alive, 1) << "the object other held is released by the move assignment";
    EXPECT_EQ(other->value, 2);
}

TEST_F(RefcntPtrTest, ResetAndSelfAssignment)
{
    refcnt_ptr<Tracked> pointer(new Tracked(4));
    refcnt_ptr<Tracked>& alias = pointer;
    // Self-assignment at a count of 1: releasing the old object before taking the new reference
    // would delete the very object being assigned.
    pointer = alias;
    EXPECT_EQ(pointer.use_count(), 1);
    EXPECT_EQ(pointer->value, 4);
    pointer.reset(new Tracked(5));
    EXPECT_EQ(Tracked::s_alive, 1);
    EXPECT_EQ(pointer->value, 5);
    pointer.reset();
    EXPECT_FALSE(pointer);
    EXPECT_EQ(pointer, nullptr);
    EXPECT_EQ(Tracked::s_alive, 0);
}

TEST_F(RefcntPtrTest, DerivedToConstBaseSharesAndDeletesAsDerived)
{
    refcnt_ptr<const Tracked> base;
    {
        refcnt_ptr<DerivedTracked> derived(new DerivedTracked);
        base = derived;
        EXPECT_EQ(base.use_count(), 2);
        EXPECT_EQ(base->value, 7);
        EXPECT_TRUE(base == derived);
    }
    // The derived pointer is gone, so the count fell from 2 to 1 and base alone keeps the object
    // alive.
    EXPECT_EQ(DerivedTracked::s_derivedAlive, 1);
    base.reset();
    // Deleted as DerivedTracked although Tracked has no virtual destructor.
    EXPECT_EQ(DerivedTracked::s_derivedAlive, 0);
}

TEST_F(RefcntPtrTest, CastsShareTheCount)
{
    refcnt_ptr<Polymorphic> base(new PolymorphicChild);
    refcnt_ptr<PolymorphicChild> child = qor::refcnt_dynamic_cast<PolymorphicChild>(base);
    ASSERT_TRUE(child);
    EXPECT_EQ(base.use_count(), 2);
    refcnt_ptr<Polymorphic> plain(new Polymorphic);
    EXPECT_FALSE(qor::refcnt_dynamic_cast<PolymorphicChild>(plain));
    EXPECT_EQ(plain.use_count(), 1) << "a failed cast must not hold a reference";
    refcnt_ptr<const Polymorphic> constant = plain;
    refcnt_ptr<Polymorphic> mutableAgain = qor::refcnt_const_cast<Polymorphic>(constant);
    EXPECT_EQ(mutableAgain, plain);
    // plain, constant and mutableAgain share one count; the failed cast above added nothing to it.
    EXPECT_EQ(plain.use_count(), 3);
}

TEST_F(RefcntPtrTest, ComparisonOrdersByAddressForSets)
{
    refcnt_ptr<Tracked> a = qor::make_refcnt<Tracked>(1);
    refcnt_ptr<Tracked> b = qor::make_refcnt<Tracked>(2);
    std::set<refcnt_ptr<Tracked>> set = {a, b, a};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_NE(a, b);
    // Exactly one of the two comparisons holds for distinct objects, as the strict ordering of
    // std::set requires.
    EXPECT_TRUE((a < b) != (b < a));
    // A null pointer passed explicitly gives an empty pointer with a count of 0, not a count of 1
    // for nothing.
    refcnt_ptr<Tracked> empty(static_cast<Tracked*>(nullptr));
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.use_count(), 0);
}

class NotCopied : qor::NonCopyable
{
};
// Checked at compile time: a base that cannot be copied deletes the implicit copy operations of
// the derived class, and private inheritance is enough for that.
static_assert(!std::is_copy_constructible<NotCopied>::value, "NonCopyable must forbid copies");
static_assert(!std::is_copy_assignable<NotCopied>::value, "NonCopyable must forbid assignment");

} // namespace
