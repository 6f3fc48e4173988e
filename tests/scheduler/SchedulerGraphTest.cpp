/*
 * Checks the graph that schedulers form through parent and child links, and how a run travels
 * through it. The tests build small objects, link their schedulers, and compare link counts,
 * update modes, pending marks or the shared calculation log with what the graph should give. Links
 * are counted on both ends, marks and modes flow from parent to child, and a scheduler calculates
 * after its pending parents. Other tests let a calculation throw, change links or delete objects
 * in the middle of a run. The last two use a diamond with very many paths and a very long chain to
 * show that the walks stay bounded.
 */
#include "SchedulerTestSupport.h"

#include "QORException/Errors.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qor
{
namespace schedtest
{
namespace
{

using Objects = std::vector<std::unique_ptr<TestObject>>;

// Gives the reference count of a link, or 0 when there is none. find() is used because the map is
// const and operator[] would have to insert a missing key.
std::uint32_t countOf(const SchedulerObject::LinkMap& p_map, SchedulerObject* p_other)
{
    const auto entry = p_map.find(p_other);
    return entry == p_map.end() ? 0 : entry->second;
}

// n objects, each with a "top" scheduler, linked o0 -> o1 -> ... (each the parent of the next).
Objects makeChain(std::size_t p_count)
{
    // The vector owns the objects, and element i is the parent of element i + 1. The links are
    // made with the cycle check on.
    Objects chain;
    chain.reserve(p_count);
    for (std::size_t i = 0; i < p_count; ++i) {
        chain.push_back(makeObject("o" + std::to_string(i)));
        if (i > 0)
            chain[i - 1]->sched()->addChild(chain[i]->sched(), true);
    }
    return chain;
}

// An absent entry gives the size of the log, which the sibling test below uses as its sign for
// "not calculated yet". An absent child would therefore pass a greater-than comparison, so the
// ordering tests also check how many entries the log holds.
std::size_t positionInLog(const std::string& p_entry)
{
    const auto& log = calcLog();
    return static_cast<std::size_t>(std::find(log.begin(), log.end(), p_entry) - log.begin());
}

class SchedulerGraphTest : public SchedulerTest
{
};

TEST_F(SchedulerGraphTest, RepeatedLinksAreCountedOnBothEndsAndRemovedOneReferenceAtATime)
{
    auto a = makeObject("a");
    auto b = makeObject("b");
    a->sched()->addChild(b->sched(), true);
    a->sched()->addChild(b->sched(), true);
    EXPECT_EQ(2u, countOf(a->sched()->getChildren(), b->sched()));
    EXPECT_EQ(2u, countOf(b->sched()->getParents(), a->sched()));

    // Equal links share one map entry with a count, 2 at this point. Each call takes one off on
    // both ends, and the entry itself goes when the count reaches 0.
    a->sched()->deleteChild(b->sched());
    EXPECT_EQ(1u, countOf(a->sched()->getChildren(), b->sched()));
    EXPECT_EQ(1u, countOf(b->sched()->getParents(), a->sched()));

    a->sched()->deleteChild(b->sched());
    EXPECT_TRUE(a->sched()->getChildren().empty());
    EXPECT_TRUE(b->sched()->getParents().empty());

    a->sched()->deleteChild(b->sched()); // a missing link is left alone
    EXPECT_TRUE(a->sched()->getChildren().empty());
}

TEST_F(SchedulerGraphTest, DestroyingASchedulerUnlinksEveryNeighbourWhateverTheCount)
{
    auto a = makeObject("a");
    auto b = makeObject("b");
    auto c = makeObject("c");
    a->sched()->addChild(b->sched(), true);
    a->sched()->addChild(b->sched(), true);
    b->sched()->addChild(c->sched(), true);
    // a holds b with a count of 2, so destruction has to remove the whole entry and not just one
    // reference; otherwise a would keep a pointer to a destroyed scheduler.
    b.reset();
    EXPECT_TRUE(a->sched()->getChildren().empty());
    EXPECT_TRUE(c->sched()->getParents().empty());
}

// One link that addChild must refuse, with the expected error. The test turns from into an index
// without a null case, so it has to be 0, 1 or 2; to alone may be -1.
struct BadLink
{
    const char* name;
    int from; // index into a, b, c; -1 for null
    int to;
    // Handed on to addChild. The Self row sets it to false, which shows that a link to itself is
    // refused even without the cycle check.
    bool checkCycle;
    const char* kind;
    const char* message;
};

class SchedulerBadLinkTest : public SchedulerTest, public ::testing::WithParamInterface<BadLink>
{
};

// Given a -> b -> c, the refused links change nothing on either end.
TEST_P(SchedulerBadLinkTest, IsRefusedWithItsMessageAndChangesNothing)
{
    const BadLink& row = GetParam();
    Objects objects;
    for (const char* name : {"a", "b", "c"})
        objects.push_back(makeObject(name));
    objects[0]->sched()->addChild(objects[1]->sched(), true);
    objects[1]->sched()->addChild(objects[2]->sched(), true);
    SchedulerObject* from = objects[static_cast<std::size_t>(row.from)]->sched();
    SchedulerObject* to = row.to < 0 ? nullptr : objects[static_cast<std::size_t>(row.to)]->sched();
    // Taken as a copy, so that it still shows the old state after the refused call.
    const auto childrenBefore = from->getChildren();
    try {
        from->addChild(to, row.checkCycle);
        FAIL() << "link accepted";
    } catch (const Error& e) {
        EXPECT_STREQ(row.kind, e.kind());
        EXPECT_EQ(row.message, e.getMessage());
        EXPECT_EQ("SchedulerObject", e.className());
        EXPECT_EQ("addChild", e.methodName());
        EXPECT_EQ(errtype::error, e.getErrorType());
    }
    EXPECT_EQ(childrenBefore, from->getChildren());
    if (to != nullptr) {
        // A link is recorded in two maps, so the child's side is checked as well as the parent's.
        EXPECT_EQ(0u, countOf(to->getParents(), from));
    }
}

// With a -> b -> c in place, a link from c to a would close a cycle of three, and one from b to a
// a cycle of two.
INSTANTIATE_TEST_SUITE_P(
    Links, SchedulerBadLinkTest,
    ::testing::Values(
        BadLink{"NullChild", 0, -1, true, "internal::badParam",
                "Input parameter p_child is empty."},
        BadLink{"Self", 1, 1, false, "vdn::cyclicRef",
                "Tried to make object b (top) reference itself."},
        BadLink{"ClosesCycle", 2, 0, true, "vdn::cyclicRef",
                "Attempt to create a cyclic dependency between object c (top) and object a (top)."},
        BadLink{
            "ClosesShortCycle", 1, 0, true, "vdn::cyclicRef",
            "Attempt to create a cyclic dependency between object b (top) and object a (top)."}),
    [](const ::testing::TestParamInfo<BadLink>& p_info) { return std::string(p_info.param.name); });

TEST_F(SchedulerGraphTest, WithoutTheCheckACycleIsMadeAndEveryWalkOverItEnds)
{
    Objects cycle = makeChain(3);
    // Runs the chain once, so that nothing is pending when the cycle is closed.
    cycle[0]->update();
    ASSERT_EQ(3u, calcLog().size());
    // false leaves out the cycle check, so the link from the last object back to the first is
    // accepted.
    cycle[2]->sched()->addChild(cycle[0]->sched(), false);
    EXPECT_EQ(1u, countOf(cycle[0]->sched()->getParents(), cycle[2]->sched()));

    // A forced run goes round the cycle once: nothing is pending, nothing calculates.
    calcLog().clear();
    cycle[0]->sched()->update(true);
    EXPECT_TRUE(calcLog().empty());

    // Marking pending goes round once; then every member waits for its pending parent.
    cycle[1]->sched()->setPending();
    for (auto& object : cycle)
        EXPECT_TRUE(object->hasPending());
    // Each member of the cycle now has a pending parent, so neither kind of update finds one that
    // may calculate first. Both calls have to return instead of going round for ever.
    cycle[0]->update();
    cycle[0]->updateTree();
    EXPECT_TRUE(calcLog().empty());

    // Update modes and the maximum of the parents' modes end as well.
    cycle[0]->setUpdateMode(SchedulerObject::UPDATE_SUSPENDED);
    // The head keeps its 4 although the spreading mode comes back to it through cycle[2], which
    // stands at 1.
    EXPECT_EQ(4, cycle[0]->sched()->getUpdateMode());
    EXPECT_EQ(1, cycle[1]->sched()->getUpdateMode());
    EXPECT_EQ(1, cycle[2]->sched()->getUpdateMode());
    EXPECT_EQ(4, cycle[1]->sched()->getMaxParentUpdateMode());
}

// A parent's mode and the mode that a newly linked child must take from it.
struct HandedOnMode
{
    std::uint8_t parentMode;
    std::uint8_t childMode;
};

class SchedulerHandedOnModeTest : public SchedulerTest,
                                  public ::testing::WithParamInterface<HandedOnMode>
{
};

TEST_P(SchedulerHandedOnModeTest, ANewChildTakesTheModeItsParentHandsOn)
{
    auto parent = makeObject("p");
    auto child = makeObject("c");
    auto grandChild = makeObject("g");
    // The grandchild is linked first, so the later addChild on the parent has to pass the mode
    // through an existing subtree and not just to its direct child.
    child->sched()->addChild(grandChild->sched(), true);
    parent->sched()->setUpdateMode(GetParam().parentMode, 0);
    ASSERT_EQ(GetParam().parentMode, parent->sched()->getUpdateMode());

    parent->sched()->addChild(child->sched(), true);
    EXPECT_EQ(GetParam().childMode, child->sched()->getUpdateMode());
    // A suspended child hands on 1; other modes in the table pass unchanged. With parent mode 2
    // the child gets 4 and the grandchild 1; with parent mode 1 both get 1.
    const std::uint8_t below =
        (GetParam().childMode & SchedulerObject::UPDATE_SUSPENDED) != 0 ? 1 : GetParam().childMode;
    EXPECT_EQ(below, grandChild->sched()->getUpdateMode());
}

// Parent mode 2 suspends the child outright with 4. Modes 4 and 5 both contain the suspended bit,
// and both hand on 1.
INSTANTIATE_TEST_SUITE_P(Modes, SchedulerHandedOnModeTest,
                         ::testing::Values(HandedOnMode{0, 0}, HandedOnMode{1, 1},
                                           HandedOnMode{2, 4}, HandedOnMode{4, 1},
                                           HandedOnMode{5, 1}));

TEST_F(SchedulerGraphTest, LoweringAModeKeepsWhatAnotherSuspendedParentStillImposes)
{
    auto p1 = makeObject("p1");
    auto p2 = makeObject("p2");
    auto child = makeObject("c");
    p1->sched()->addChild(child->sched(), true);
    p2->sched()->addChild(child->sched(), true);
    p1->sched()->setUpdateMode(SchedulerObject::UPDATE_SUSPENDED, 0);
    p2->sched()->setUpdateMode(SchedulerObject::UPDATE_SUSPENDED, 0);
    ASSERT_EQ(1, child->sched()->getUpdateMode());

    // Lowering p1 must take the child's other parents into account: p2 is still at 4 and imposes
    // 1, so the child does not drop to 0 until p2 is lowered too.
    p1->sched()->setUpdateMode(SchedulerObject::UPDATE_NORMAL, SchedulerObject::UPDATE_SUSPENDED);
    EXPECT_EQ(0, p1->sched()->getUpdateMode());
    EXPECT_EQ(1, child->sched()->getUpdateMode()); // p2 still suspends it

    p2->sched()->setUpdateMode(SchedulerObject::UPDATE_NORMAL, SchedulerObject::UPDATE_SUSPENDED);
    EXPECT_EQ(0, child->sched()->getUpdateMode());
}

TEST_F(SchedulerGraphTest, PendingChangesFlowDownAndEachSchedulerCalculatesAfterItsParents)
{
    // a -> b, a -> c, b -> d, c -> d
    auto a = makeObject("a");
    auto b = makeObject("b");
    auto c = makeObject("c");
    auto d = makeObject("d");
    a->sched()->addChild(b->sched(), true);
    a->sched()->addChild(c->sched(), true);
    b->sched()->addChild(d->sched(), true);
    c->sched()->addChild(d->sched(), true);

    a->update();
    // d can be reached through b and through c but must calculate once, after both of them. The
    // order between b and c is left open.
    ASSERT_EQ(4u, calcLog().size());
    EXPECT_EQ(0u, positionInLog("a:top"));
    EXPECT_GT(positionInLog("d:top"), positionInLog("b:top"));
    EXPECT_GT(positionInLog("d:top"), positionInLog("c:top"));
    for (TestObject* object : {a.get(), b.get(), c.get(), d.get()})
        EXPECT_FALSE(object->hasPending());

    // Not pending: a plain run does nothing and does not reach the children, which stay pending.
    calcLog().clear();
    d->sched()->setPending();
    // a is not pending, so the plain run stops there, although d is waiting two links below.
    a->sched()->update(false);
    EXPECT_TRUE(calcLog().empty());
    EXPECT_TRUE(d->hasPending());

    // A forced run gets past the first test and reaches the pending child.
    a->sched()->update(true);
    // The forced run passes through a, b and c without calculating them, because they are not
    // pending; d alone adds an entry.
    EXPECT_EQ(std::vector<std::string>{"d:top"}, calcLog());
}

TEST_F(SchedulerGraphTest, ASuspendedSchedulerStaysPendingAndHoldsBackItsDescendants)
{
    Objects chain = makeChain(3);
    // Mode 5 contains the suspended bit 4, so o1 does not calculate, and o2 has to wait for its
    // pending parent.
    chain[1]->sched()->setUpdateMode(5, 0);
    chain[0]->update();
    EXPECT_EQ(std::vector<std::string>{"o0:top"}, calcLog());
    EXPECT_TRUE(chain[1]->hasPending());
    EXPECT_TRUE(chain[2]->hasPending());

    chain[1]->sched()->setUpdateMode(0, 0);
    // Lowering o1 must lower o2 as well, or the update started at o1 could not carry on to it.
    ASSERT_EQ(0, chain[2]->sched()->getUpdateMode());
    chain[1]->update();
    EXPECT_EQ((std::vector<std::string>{"o0:top", "o1:top", "o2:top"}), calcLog());
}

// A failure thrown inside a calculation and the report it must turn into; the fields after thrower
// are the expected contents of that report.
struct CaughtFailure
{
    const char* name;
    std::function<void()> thrower;
    const char* kind;
    const char* className;
    const char* methodName;
    const char* message;
    int errorType;
};

class SchedulerCatchTest : public SchedulerTest, public ::testing::WithParamInterface<CaughtFailure>
{
};

TEST_P(SchedulerCatchTest, WithTheCatchFlagAFailureIsReportedAndTheChildrenStillRun)
{
    const CaughtFailure& row = GetParam();
    Objects chain = makeChain(2);
    chain[0]->m_onCalculate = [&row](const std::string&) { row.thrower(); };
    // setCatchExceptions returns the previous setting: false here, and true at the second call,
    // which also switches the flag off again.
    EXPECT_FALSE(SchedulerObject::setCatchExceptions(true));

    chain[0]->update();

    EXPECT_TRUE(SchedulerObject::setCatchExceptions(false));
    ASSERT_EQ(1u, reports().size());
    EXPECT_EQ(row.kind, reports()[0].kind());
    EXPECT_EQ(row.className, reports()[0].className());
    EXPECT_EQ(row.methodName, reports()[0].methodName());
    EXPECT_EQ(row.message, reports()[0].message());
    EXPECT_EQ(row.errorType, reports()[0].errorType());
    EXPECT_EQ((std::vector<std::string>{"o0:top", "o1:top"}), calcLog());
    // A caught failure still ends the scheduler's turn: its pending mark is gone, so it does not
    // run again until something marks it.
    EXPECT_FALSE(chain[0]->hasPending());
}

// Exceptions that are not library errors are reported under the object's name and scheduler type,
// here o0 and top, with error type 1. Library errors keep their own class, method and message. The
// one thrown as a notice is reported with 4, the same number as the one thrown as an error.
INSTANTIATE_TEST_SUITE_P(
    Failures, SchedulerCatchTest,
    ::testing::Values(
        CaughtFailure{"StandardException", [] { throw std::runtime_error("disk gone"); },
                      "internal::error", "o0", "top",
                      "Operation 'o0' failed (system exception: disk gone).", 1},
        CaughtFailure{"LibraryError",
                      [] { throw data::invalid("Calc", "run", "Bad input.", errtype::error); },
                      "data::invalid", "Calc", "run", "Bad input.", 4},
        CaughtFailure{"NoticeReportedAsError",
                      [] { throw data::notFound("Calc", "run", "Missing.", errtype::notice); },
                      "data::notFound", "Calc", "run", "Missing.", 4},
        CaughtFailure{"Unrecognized", [] { throw 42; }, "internal::error", "o0", "top",
                      "Operation 'o0' failed with unrecognized exception.", 1}),
    [](const ::testing::TestParamInfo<CaughtFailure>& p_info) {
        return std::string(p_info.param.name);
    });

TEST_F(SchedulerGraphTest, AnInterruptPassesThroughTheCatchFlag)
{
    Objects chain = makeChain(2);
    chain[0]->m_onCalculate = [](const std::string&) {
        throw Interrupt("Calc", "run", "Stopped.", errtype::error);
    };
    // Even with the flag on, an Interrupt leaves update() and adds no report, so a caller can stop
    // a run that would otherwise carry on past failures.
    SchedulerObject::setCatchExceptions(true);
    EXPECT_THROW(chain[0]->update(), Interrupt);
    EXPECT_TRUE(reports().empty());
    EXPECT_FALSE(chain[0]->sched()->isPending()); // cleared although the call threw
    EXPECT_TRUE(chain[1]->sched()->isPending());  // the children did not run
}

TEST_F(SchedulerGraphTest, WithoutTheCatchFlagAFailurePropagatesAndLeavesNoSchedulerUpdating)
{
    Objects chain = makeChain(3);
    // o0 has calculated when o1 throws. o1 loses its pending mark despite the exception, while o2
    // is not reached and keeps its own.
    chain[1]->m_onCalculate = [](const std::string&) { throw std::runtime_error("boom"); };
    EXPECT_THROW(chain[0]->update(), std::runtime_error);
    EXPECT_TRUE(reports().empty());
    EXPECT_FALSE(chain[1]->sched()->isPending());
    EXPECT_TRUE(chain[2]->sched()->isPending());

    // The schedulers the failed run had open accept link changes again.
    auto extra = makeObject("x");
    // addChild is ignored without an error while a scheduler is running its children, so a running
    // state left over from the failed update would show up here as a missing link.
    chain[0]->sched()->addChild(extra->sched(), true);
    EXPECT_EQ(1u, countOf(chain[0]->sched()->getChildren(), extra->sched()));
}

TEST_F(SchedulerGraphTest, LinkChangesAreIgnoredWhileASchedulerRunsItsChildren)
{
    Objects chain = makeChain(2);
    auto extra = makeObject("x");
    TestObject* first = chain[0].get();
    SchedulerObject* second = chain[1]->sched();
    // The hook runs while o0 is going through its children. Both calls are then ignored without an
    // exception, so after the run o0 has the same children as before.
    chain[1]->m_onCalculate = [first, second, &extra](const std::string&) {
        first->sched()->addChild(extra->sched(), true);
        first->sched()->deleteChild(second);
    };
    chain[0]->update();
    EXPECT_EQ(0u, countOf(chain[0]->sched()->getChildren(), extra->sched()));
    EXPECT_EQ(1u, countOf(chain[0]->sched()->getChildren(), chain[1]->sched()));
}

TEST_F(SchedulerGraphTest, ACalculationThatDeletesItsSiblingsStopsThemFromRunning)
{
    auto root = makeObject("root");
    // The map owns the children. Deleting one empties its pointer but leaves the entry in place,
    // so loops over the map stay valid while objects disappear.
    std::map<std::string, std::unique_ptr<TestObject>> children;
    for (const char* name : {"c1", "c2", "c3", "c4", "c5"}) {
        children[name] = makeObject(name);
        root->sched()->addChild(children[name]->sched(), true);
    }
    std::vector<std::string> deleted;
    // The first child to calculate deletes every sibling that has not calculated yet.
    auto deleteOthers = [&](const std::string&) {
        for (auto& entry : children) {
            const std::string name = entry.first;
            // The child that is calculating already has its log entry and so spares itself. For a
            // sibling that has not run, the position equals the log size.
            if (entry.second && positionInLog(name + ":top") == calcLog().size()) {
                entry.second.reset();
                deleted.push_back(name);
            }
        }
    };
    // Each child gets the hook, because the test does not fix which one runs first. A log of two
    // entries means root and that first child, and the check on deleted lets the hook act just
    // once.
    for (auto& entry : children)
        entry.second->m_onCalculate = [&](const std::string& p_type) {
            if (deleted.empty() && calcLog().size() == 2)
                deleteOthers(p_type);
        };

    root->update();

    ASSERT_EQ(4u, deleted.size());
    EXPECT_EQ(2u, calcLog().size()); // root and the one child that deleted the others
    // Link changes through deleteChild are ignored while root runs its children, but destroying a
    // child must still unlink it: of the five entries, one is left.
    EXPECT_TRUE(root->sched()->getChildren().size() == 1u);
}

TEST_F(SchedulerGraphTest, ACalculationThatDeletesItsOwnObjectEndsItsPartOfTheRun)
{
    Objects chain = makeChain(3);
    // A reference to the vector's slot, so that the hook empties the slot itself and the vector is
    // not left with a pointer to a deleted object.
    std::unique_ptr<TestObject>& middle = chain[1];
    middle->m_runFunction = false; // nothing of the object may run after the hook
    middle->m_onCalculate = [&middle](const std::string&) { middle.reset(); };
    chain[0]->update();
    EXPECT_EQ((std::vector<std::string>{"o0:top", "o1:top"}), calcLog());
    // The destroyed o1 is gone from o0's children even though o0 was in the middle of its run. o2
    // was not reached and keeps its pending mark.
    EXPECT_TRUE(chain[0]->sched()->getChildren().empty());
    EXPECT_TRUE(chain[2]->sched()->isPending());
}

// The object's own update() must not go on to its next scheduler type once the first type's
// calculation deleted the object (a sanitizer build reports the read of the freed object).
TEST_F(SchedulerGraphTest, ACalculationThatDeletesTheObjectBeingUpdatedEndsItsUpdate)
{
    for (bool forced : {false, true}) {
        calcLog().clear();
        auto owner = makeObject("self", {"a", "b", "c"});
        auto dependent = makeObject("dep");
        // dep hangs on c, the type after the one whose calculation deletes the object. It stays
        // pending if the update really ends at b.
        owner->sched("c")->addChild(dependent->sched(), true);
        owner->m_runFunction = false;
        owner->m_onCalculate = [&owner](const std::string& p_type) {
            if (p_type == "b")
                owner.reset();
        };
        // A separate pointer starts the call, because owner becomes null while the call is still
        // running.
        TestObject* running = owner.get();
        if (forced)
            running->updateTree();
        else
            running->update();
        EXPECT_EQ(nullptr, owner);
        EXPECT_EQ((std::vector<std::string>{"self:a", "self:b"}), calcLog()) << forced;
        EXPECT_TRUE(dependent->sched()->getParents().empty()) << forced;
        EXPECT_TRUE(dependent->hasPending()) << forced;
    }
}

// Each layer has two schedulers, both parents of both in the next layer: 2^30 paths.
TEST_F(SchedulerGraphTest, ADiamondGraphOfDepthThirtyIsWalkedOncePerScheduler)
{
    // Layers 0 to 30 with two schedulers each make 62. A walk that followed each path separately
    // would take about a billion steps, so the walks have to remember which schedulers they have
    // visited.
    const int depth = 30;
    Objects layers;
    for (int level = 0; level <= depth; ++level) {
        for (int side = 0; side < 2; ++side) {
            layers.push_back(makeObject("l" + std::to_string(level) + "_" + std::to_string(side)));
            if (level == 0)
                continue;
            // The objects lie in the vector layer by layer, so the parents of level 3 are at 2 * 2
            // + 0 and 2 * 2 + 1, which are elements 4 and 5.
            for (int parent = 0; parent < 2; ++parent)
                layers[static_cast<std::size_t>(2 * (level - 1) + parent)]->sched()->addChild(
                    layers.back()->sched(), true);
        }
    }
    TestObject* top = layers[0].get();
    TestObject* other = layers[1].get();
    TestObject* bottom = layers.back().get();

    // The first call calculates just other, because the next layer still has the pending top as a
    // parent. The second call calculates top and then the remaining layers, which brings the log
    // to 62 entries.
    other->sched()->update(false);
    top->sched()->update(false);
    EXPECT_EQ(layers.size(), calcLog().size());
    for (int level = 1; level <= depth; ++level)
        EXPECT_GT(positionInLog("l" + std::to_string(level) + "_0:top"),
                  positionInLog("l" + std::to_string(level - 1) + "_1:top"));

    calcLog().clear();
    // The mark reaches the 60 schedulers below top but not other. The forced run from other finds
    // them waiting for top and calculates none; the run from top then calculates 61.
    top->sched()->setPending();
    other->sched()->update(true); // not pending itself, yet its run is forced through the graph
    top->sched()->update(true);
    EXPECT_EQ(layers.size() - 1, calcLog().size());

    top->setUpdateMode(SchedulerObject::UPDATE_SUSPENDED);
    EXPECT_EQ(1, bottom->sched()->getUpdateMode());
    // The direct parents of bottom stand at 1. The 4 comes from top, thirty layers up, so the
    // maximum covers distant ancestors too.
    EXPECT_EQ(4, bottom->sched()->getMaxParentUpdateMode());
    EXPECT_THROW(bottom->sched()->addChild(top->sched(), true), vdn::cyclicRef);
}

TEST_F(SchedulerGraphTest, AChainOfOneHundredThousandSchedulersIsWalkedWithoutRecursion)
{
    // A walk with one nested call per link would need 100000 stack frames at this length. The test
    // sends a run, a pending mark, a forced run, a mode change, the search for the highest parent
    // mode and the cycle check along the whole chain.
    const std::size_t length = 100000;
    Objects chain = makeChain(length);
    TestObject* head = chain.front().get();
    TestObject* tail = chain.back().get();

    head->update();
    EXPECT_EQ(length, calcLog().size());
    EXPECT_EQ("o99999:top", calcLog().back());
    EXPECT_FALSE(tail->hasPending());

    head->sched()->setPending();
    EXPECT_TRUE(tail->hasPending());
    calcLog().clear();
    head->sched()->update(true);
    EXPECT_EQ(length, calcLog().size());

    head->setUpdateMode(SchedulerObject::UPDATE_SUSPENDED);
    EXPECT_EQ(1, tail->sched()->getUpdateMode());
    // The mode was handed down as 1, so the 4 can be found only by climbing from the tail to the
    // head.
    EXPECT_EQ(4, tail->sched()->getMaxParentUpdateMode());
    head->setUpdateMode(SchedulerObject::UPDATE_NORMAL);
    EXPECT_EQ(0, tail->sched()->getUpdateMode());

    // The link would make the tail a parent of the head, and the check has to follow the whole
    // chain to find that out.
    EXPECT_THROW(tail->sched()->addChild(head->sched(), true), vdn::cyclicRef);
    chain.clear(); // destroying a long chain unlinks neighbour by neighbour
}

} // namespace
} // namespace schedtest
} // namespace qor
