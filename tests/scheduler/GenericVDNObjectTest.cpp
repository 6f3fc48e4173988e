/*
 * Checks how a configurable object turns its tables of scheduler types, links and functions into
 * live schedulers. The tables are filled on a prototype, clone() copies them, and initialize() on
 * the clone creates the scheduler objects and links them. A parameterized group makes sure that a
 * refused table call reports its error and alters nothing. Later tests cover update modes
 * spreading to dependent objects and back, the text listings, and which parameter changes mark a
 * scheduler pending. Modes appear as digits: 0 is normal, 2 suspends children, 4 is suspended, and
 * 1 is what lies below a suspended scheduler.
 */
#include "SchedulerTestSupport.h"

#include "QORException/Errors.h"

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qor
{
namespace schedtest
{
namespace
{

// The prototype the rules loader would build: three scheduler types, a -> b and a -> c.
std::unique_ptr<TestObject> makePrototype()
{
    // The prototype is left uninitialized, so it holds types and links but no scheduler objects;
    // tests clone it and initialize the clone. The link from a to c is added before the one from a
    // to b, and the debug dump lists them in that order.
    auto prototype = std::make_unique<TestObject>("PLOT");
    for (const char* type : {"c", "a", "b"})
        prototype->addScheduler(type);
    prototype->addSchedulerLink("a", "c");
    prototype->addSchedulerLink("a", "b");
    return prototype;
}

std::unique_ptr<GenericVDNObject> createFrom(const GenericVDNObject& p_prototype,
                                             const std::string& p_name)
{
    // clone() returns a base pointer to a new object that the caller owns. The cast holds because
    // the source is a GenericVDNObject. The unique_ptr takes the clone before initialize() runs,
    // so a throw there does not leak it.
    std::unique_ptr<GenericVDNObject> object(static_cast<GenericVDNObject*>(p_prototype.clone()));
    object->initialize(p_name);
    return object;
}

class GenericVDNObjectTest : public SchedulerTest
{
};

TEST_F(GenericVDNObjectTest, ACloneOfThePrototypeGetsLinkedPendingSchedulersWhenInitialized)
{
    auto prototype = makePrototype();
    // A known type without a scheduler object yields null; an unknown type throws data::notFound
    // instead.
    EXPECT_EQ(nullptr, prototype->getSchedulerObject("a"));
    auto object = createFrom(*prototype, "p1");

    SchedulerObject* a = object->getSchedulerObject("a");
    SchedulerObject* b = object->getSchedulerObject("b");
    SchedulerObject* c = object->getSchedulerObject("c");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(object.get(), a->getVDNObject());
    EXPECT_EQ("p1", a->getName());
    EXPECT_EQ("a", a->getType());
    EXPECT_EQ(2u, a->getChildren().size());
    EXPECT_EQ(1u, b->getParents().count(a));
    EXPECT_EQ(1u, c->getParents().count(a));
    EXPECT_TRUE(a->isPending() && b->isPending() && c->isPending());
    EXPECT_EQ(nullptr, prototype->getSchedulerObject("a")); // the prototype stays empty

    // A clone of an initialized object has the types but no scheduler objects yet.
    std::unique_ptr<GenericVDNObject> copy(static_cast<GenericVDNObject*>(object->clone()));
    EXPECT_EQ("PLOT", copy->getType());
    EXPECT_EQ(nullptr, copy->getSchedulerObject("b"));
    EXPECT_TRUE(copy->getDelayedParams().empty());
    // Pending is a state of the scheduler objects, so a copy that has none is not pending, even
    // though its source is.
    EXPECT_FALSE(copy->hasPending());
}

// A clone takes its type and singleton flag from its prototype with the rest of its identity:
// its path has no name part, and a name other than the type is refused without harm.
TEST_F(GenericVDNObjectTest, ACloneKeepsTheTypeAndSingletonFlagOfItsPrototype)
{
    struct SingletonPrototype : GenericVDNObject
    {
        SingletonPrototype() { setType("SESSION", true); }
    };
    const SingletonPrototype prototype;
    std::unique_ptr<GenericVDNObject> copy(static_cast<GenericVDNObject*>(prototype.clone()));
    EXPECT_EQ("SESSION", copy->getType());
    EXPECT_TRUE(copy->isSingleton());
    // This form takes the parent's path and the name. The refused call must leave the copy
    // uninitialized, because the next line initializes the same copy with the right name.
    EXPECT_THROW(copy->initialize("/A:a", "Other"), data::invalid);
    copy->initialize("/A:a", "SESSION");
    // A singleton's path ends in its type alone, where an ordinary object ends in type and name,
    // as in "/ADDER:adder".
    EXPECT_EQ("/A:a/SESSION", copy->getPath());
    EXPECT_EQ("SESSION", copy->getName());
}

TEST_F(GenericVDNObjectTest, ASecondInitializeIsRefusedAndKeepsTheSchedulers)
{
    // The prototype is a temporary that is destroyed at the end of this statement, so the object
    // has to hold its own tables or share ones that outlive it.
    auto object = createFrom(*makePrototype(), "p1");
    SchedulerObject* a = object->getSchedulerObject("a");
    try {
        object->initialize("p2");
        FAIL() << "second initialize accepted";
    } catch (const data::invalid& e) {
        // The message carries the refused name p2, yet getName() below still answers p1: the
        // failed call must not leave the new name behind.
        EXPECT_EQ("Scheduler object of type 'a' in object 'p2' is not null.", e.getMessage());
        EXPECT_EQ("GenericVDNObject", e.className());
        EXPECT_EQ("initialize", e.methodName());
    }
    EXPECT_EQ(a, object->getSchedulerObject("a"));
    EXPECT_EQ("p1", object->getName());
}

TEST_F(GenericVDNObjectTest, ALinkAndItsReverseAreAcceptedAsRulesButRefusedByInitialize)
{
    // addSchedulerLink refuses a repeated pair, but a to b and b to a are different pairs, so both
    // enter the table. The cycle comes to light when initialize() makes the real links on the
    // clone.
    TestObject prototype("LOOP");
    prototype.addScheduler("a");
    prototype.addScheduler("b");
    prototype.addSchedulerLink("a", "b");
    prototype.addSchedulerLink("b", "a");
    std::unique_ptr<GenericVDNObject> object(static_cast<GenericVDNObject*>(prototype.clone()));
    EXPECT_THROW(object->initialize("loop"), vdn::cyclicRef);
}

// One refused call on the prototype together with the error it must raise. The name becomes part
// of the test's name, so it has to be unique and made of identifier characters.
struct TableError
{
    const char* name;
    std::function<void(TestObject&)> call;
    const char* kind;
    const char* method;
    const char* message;
};

class GenericTableErrorTest : public SchedulerTest, public ::testing::WithParamInterface<TableError>
{
};

TEST_P(GenericTableErrorTest, IsRefusedWithItsMessageAndLeavesTheTablesAsTheyWere)
{
    auto prototype = makePrototype();
    // Giving a its function beforehand lets one row try a second function for it and another run a
    // calculation whose library cannot be loaded.
    prototype->addFunction("a", "libCalc.so", "calcA");
    std::ostringstream before;
    // The dump serves as a snapshot: equal text before and after the call shows that the refused
    // change left no trace in what write() prints.
    prototype->write(before);
    try {
        GetParam().call(*prototype);
        FAIL() << "accepted";
    } catch (const Error& e) {
        // Both sides are C strings, so the text has to be compared; EXPECT_EQ on two char pointers
        // would compare addresses.
        EXPECT_STREQ(GetParam().kind, e.kind());
        EXPECT_EQ("GenericVDNObject", e.className());
        EXPECT_EQ(GetParam().method, e.methodName());
        EXPECT_EQ(GetParam().message, e.getMessage());
    }
    std::ostringstream after;
    prototype->write(after);
    EXPECT_EQ(before.str(), after.str());
}

// addScheduler and addCompleteScheduler both fail in addSchedulerObject, which is why the two rows
// for duplicate types expect that method name. The rows with z depend on makePrototype() not
// adding such a type.
INSTANTIATE_TEST_SUITE_P(
    Tables, GenericTableErrorTest,
    ::testing::Values(
        TableError{"DuplicateType", [](TestObject& o) { o.addScheduler("b"); }, "data::duplicate",
                   "addSchedulerObject", "Duplicate data: Scheduler type 'b' already exists."},
        TableError{"DuplicateCompleteType", [](TestObject& o) { o.addCompleteScheduler("c"); },
                   "data::duplicate", "addSchedulerObject",
                   "Duplicate data: Scheduler type 'c' already exists."},
        TableError{"DuplicateLink", [](TestObject& o) { o.addSchedulerLink("a", "b"); },
                   "data::duplicate", "addSchedulerLink",
                   "Duplicate scheduler link between ':a' and ':b'."},
        TableError{"FunctionForUnknownType",
                   [](TestObject& o) { o.addFunction("z", "libCalc.so", "calc"); },
                   "data::notFound", "addFunction",
                   "Scheduler type 'z' for object type 'PLOT' not found."},
        TableError{"SecondFunction",
                   [](TestObject& o) { o.addFunction("a", "libOther.so", "calc"); },
                   "data::duplicate", "addFunction",
                   "Duplicate data: Scheduler type 'a' for object type 'PLOT' already exists."},
        TableError{"RemoveUnknown", [](TestObject& o) { o.removeScheduler("z"); }, "data::notFound",
                   "removeScheduler", "Scheduler 'z' does not exist."},
        TableError{"FindUnknown", [](TestObject& o) { o.findScheduler("z"); }, "data::notFound",
                   "findScheduler", "Scheduler type 'z' is not recognized."},
        TableError{"GetUnknown", [](TestObject& o) { o.getSchedulerObject("z"); }, "data::notFound",
                   "getSchedulerObject", "Scheduler type 'z' for object type 'PLOT' not found."},
        TableError{"CalculateUnloadable", [](TestObject& o) { o.calculate("a"); }, "data::notFound",
                   "calculate",
                   "Calculate function 'calcA' in library 'libCalc.so' for object type 'PLOT' was "
                   "not found."}),
    [](const ::testing::TestParamInfo<TableError>& p_info) {
        return std::string(p_info.param.name);
    });

TEST_F(GenericVDNObjectTest, AnObjectWithoutSchedulersOnlyMakesItsLinksAndListsItsHeading)
{
    auto object = makeObject("plain", {}, "NOTE");
    object->update();
    object->calculate("top"); // no function: nothing happens
    EXPECT_FALSE(object->hasPending());
    EXPECT_EQ(0, object->getUpdateMode());
    EXPECT_EQ("\nScheduler list for NOTE:plain\n", object->getSchedulerInfo());
    // The single entry comes from the direct calculate() call, since update() found no scheduler
    // to run. A type without a function is passed over quietly, unlike a function that cannot be
    // loaded, which throws.
    EXPECT_TRUE(calcLog().size() == 1u);
}

// An object keeps its scheduler tables only once it has an entry: before that it must answer
// as an empty one does, take its first entries, and copy into another object as an empty one.
TEST_F(GenericVDNObjectTest, AnObjectWithoutEntriesAnswersAsEmptyAndTakesItsFirstOnes)
{
    TestObject plain("PLAIN");
    // hasScheduler answers false for an unknown type, while the calls below, which need the type
    // to exist, throw data::notFound.
    EXPECT_FALSE(plain.hasScheduler("a"));
    EXPECT_THROW(plain.removeScheduler("a"), data::notFound);
    EXPECT_THROW(plain.findScheduler("a"), data::notFound);
    EXPECT_THROW(plain.getSchedulerObject("a"), data::notFound);
    EXPECT_THROW(plain.addFunction("a", "libCalc.so", "calc"), data::notFound);
    EXPECT_TRUE(plain.getDelayedParams().empty());
    EXPECT_EQ(0, plain.getAllUpdateModes());

    // Copied into an object with links, the empty tables leave it none.
    auto linked = makePrototype();
    // copyInternals replaces the target's link table, here with an empty one, but does not take
    // away the scheduler types the target already has.
    plain.copyInternals(linked.get());
    std::ostringstream dump;
    linked->write(dump);
    EXPECT_NE(std::string::npos, dump.str().find("m_schedLinkMap=\"{}\n")) << dump.str();
    EXPECT_TRUE(linked->hasScheduler("a")); // the types it had stay

    plain.addScheduler("a");
    plain.addScheduler("b");
    plain.addSchedulerLink("a", "b");
    plain.addFunction("a", "libCalc.so", "calc");
    auto object = createFrom(plain, "p");
    ASSERT_NE(nullptr, object->getSchedulerObject("b"));
    EXPECT_EQ(1u,
              object->getSchedulerObject("b")->getParents().count(object->getSchedulerObject("a")));
    EXPECT_TRUE(object->hasPending());
}

TEST_F(GenericVDNObjectTest, TheSchedulerListingIsOrderedByPathWhateverTheAddresses)
{
    auto target = makeObject("target", {"top", "extra"});
    auto zeta = makeObject("zeta");
    auto alpha = makeObject("alpha");
    // zeta is linked before alpha, and alpha twice. The listing still puts alpha first, because
    // types and paths are sorted, and shows the link count in brackets: 2 for alpha, 1 for zeta.
    zeta->sched()->addChild(target->sched(), true);
    alpha->sched()->addChild(target->sched(), true);
    alpha->sched()->addChild(target->sched(), true);
    target->sched()->addChild(target->sched("extra"), true);

    EXPECT_EQ("\nScheduler list for T:target\n"
              "  extra\n"
              "    Parents:\n"
              "       /T:target::top (1)\n"
              "    Children:\n"
              "       none\n"
              "  top\n"
              "    Parents:\n"
              "       /T:alpha::top (2)\n"
              "       /T:zeta::top (1)\n"
              "    Children:\n"
              "       /T:target::extra (1)\n",
              target->getSchedulerInfo());
    // A parent object appears once whatever its link count. The target itself is left out,
    // although its own top is a parent of its extra.
    EXPECT_EQ((std::vector<VDNObject*>{alpha.get(), zeta.get()}),
              target->getSchedulerParentObjects());
}

TEST_F(GenericVDNObjectTest, TheObjectModeIsTheHighestSchedulerModeReducedToOneValue)
{
    struct Row
    {
        std::uint8_t first;
        std::uint8_t second;
        std::uint8_t expected;
    };
    // 4 outranks 2, and 2 outranks 1. A combined mode is reduced to its highest part, so 5, which
    // is 4 and 1 together, reads as 4.
    for (const Row& row :
         {Row{0, 0, 0}, Row{1, 0, 1}, Row{1, 4, 4}, Row{1, 2, 2}, Row{5, 0, 4}, Row{2, 0, 2}}) {
        auto object = makeObject("m", {"a", "b"});
        object->getSchedulerObject("a")->setUpdateMode(row.first, 0);
        object->getSchedulerObject("b")->setUpdateMode(row.second, 0);
        // The modes are eight-bit integers, which a stream would print as characters, hence the
        // casts to int.
        EXPECT_EQ(row.expected, object->getUpdateMode())
            << int(row.first) << "," << int(row.second);
    }
}

TEST_F(GenericVDNObjectTest, SuspendingChildrenSuspendsDependentObjectsButNotItsOwnSchedulers)
{
    auto source = makeObject("source", {"a", "b"});
    auto dependent = makeObject("dependent");
    auto below = makeObject("below");
    source->getSchedulerObject("a")->addChild(source->getSchedulerObject("b"), true);
    source->getSchedulerObject("b")->addChild(dependent->sched(), true);
    dependent->sched()->addChild(below->sched(), true);

    // The links run from source a to source b to dependent to below. b is a child of a but belongs
    // to the same object, so it gets 2 and not 4. The first scheduler outside the source gets 4,
    // and the one under it 1.
    source->setUpdateMode(SchedulerObject::UPDATE_SUSPEND_CHILDREN);
    EXPECT_EQ(2, source->getSchedulerObject("a")->getUpdateMode());
    EXPECT_EQ(2, source->getSchedulerObject("b")->getUpdateMode());
    EXPECT_EQ(4, dependent->sched()->getUpdateMode());
    EXPECT_EQ(1, below->sched()->getUpdateMode());
    EXPECT_EQ(2, source->getUpdateMode());

    // The source still calculates; what depends on it is held back.
    source->update();
    // Mode 2 does not stop the source's own schedulers: a and b run in link order, and the run
    // halts at dependent, which keeps its pending mark.
    EXPECT_EQ((std::vector<std::string>{"source:a", "source:b"}), calcLog());
    EXPECT_TRUE(dependent->hasPending());

    source->setUpdateMode(SchedulerObject::UPDATE_NORMAL);
    EXPECT_EQ(0, dependent->sched()->getUpdateMode());
    EXPECT_EQ(0, below->sched()->getUpdateMode());
    dependent->update();
    // Two entries from the source, then dependent and below once they are resumed, make four.
    EXPECT_EQ(4u, calcLog().size());
}

// Resuming a parent that suspended its children lifts what its suspension imposed, down a chain
// and through a diamond, and leaves what another still-suspended parent imposes.
TEST_F(GenericVDNObjectTest, ResumingAParentResumesItsDependentsUnlessAnotherParentHoldsThem)
{
    // Writes the modes as one string with a digit per object, so "241" means 2, 4 and 1 in the
    // order of the list. This works because the modes here stay below ten.
    auto modes = [](const std::vector<TestObject*>& p_objects) {
        std::string text;
        for (TestObject* object : p_objects)
            text += std::to_string(object->sched()->getUpdateMode());
        return text;
    };
    // chain: p -> c -> d
    auto p = makeObject("p");
    auto c = makeObject("c");
    auto d = makeObject("d");
    p->sched()->addChild(c->sched(), true);
    c->sched()->addChild(d->sched(), true);
    p->setUpdateMode(SchedulerObject::UPDATE_SUSPEND_CHILDREN);
    EXPECT_EQ("241", modes({p.get(), c.get(), d.get()}));
    p->setUpdateMode(SchedulerObject::UPDATE_NORMAL);
    EXPECT_EQ("000", modes({p.get(), c.get(), d.get()}));
    // The three objects have been pending since they were made, so one update of p must now
    // calculate the whole chain in order.
    p->update();
    EXPECT_EQ((std::vector<std::string>{"p:top", "c:top", "d:top"}), calcLog())
        << "recalculated again";

    // diamond: top -> left, top -> right, left -> bottom, right -> bottom
    auto top = makeObject("top");
    auto left = makeObject("left");
    auto right = makeObject("right");
    auto bottom = makeObject("bottom");
    top->sched()->addChild(left->sched(), true);
    top->sched()->addChild(right->sched(), true);
    left->sched()->addChild(bottom->sched(), true);
    right->sched()->addChild(bottom->sched(), true);
    const std::vector<TestObject*> diamond = {top.get(), left.get(), right.get(), bottom.get()};
    top->setUpdateMode(SchedulerObject::UPDATE_SUSPEND_CHILDREN);
    // left and right get 4 as direct children of top, and bottom gets 1 along both routes. Lifting
    // the suspension has to undo both, or bottom would stay at 1.
    EXPECT_EQ("2441", modes(diamond));
    top->setUpdateMode(SchedulerObject::UPDATE_NORMAL);
    EXPECT_EQ("0000", modes(diamond));

    // Two suspending parents of one dependent: it resumes when the last of them does.
    auto first = makeObject("first");
    auto second = makeObject("second");
    auto shared = makeObject("shared");
    auto below = makeObject("below");
    first->sched()->addChild(shared->sched(), true);
    second->sched()->addChild(shared->sched(), true);
    shared->sched()->addChild(below->sched(), true);
    const std::vector<TestObject*> pair = {first.get(), second.get(), shared.get(), below.get()};
    first->setUpdateMode(SchedulerObject::UPDATE_SUSPEND_CHILDREN);
    second->setUpdateMode(SchedulerObject::UPDATE_SUSPEND_CHILDREN);
    EXPECT_EQ("2241", modes(pair));
    first->setUpdateMode(SchedulerObject::UPDATE_NORMAL);
    // Lifting the first parent must not simply clear shared: second is still at 2 and imposes 4 on
    // it, and that keeps below at 1.
    EXPECT_EQ("0241", modes(pair)) << "the second parent still holds them";
    second->setUpdateMode(SchedulerObject::UPDATE_NORMAL);
    EXPECT_EQ("0000", modes(pair));
}

TEST_F(GenericVDNObjectTest, TheDebugDumpWritesTheFourTables)
{
    auto prototype = makePrototype();
    prototype->addFunction("a", "libCalc.so", "calcA");
    std::ostringstream out;
    prototype->write(out);
    const std::string text = out.str();
    // The text has to match character by character, including the spaces inside the quotes and the
    // order in which the links were added.
    EXPECT_NE(std::string::npos, text.find("m_schedLinkMap=\"{\"a \",\"c\";\n\"a \",\"b\";\n}\n"));
    EXPECT_NE(std::string::npos, text.find("m_funcMap=\"{\"a \",\"libCalc.so \",\"calcA;\n}\n"));
    EXPECT_NE(std::string::npos, text.find("m_delayedParams=\"{}\n"));
    std::ostringstream viaOperator;
    viaOperator << *prototype;
    EXPECT_EQ(text, viaOperator.str());
}

TEST_F(GenericVDNObjectTest, ReferenceParametersAreDelayedAndMarkTheirSchedulerPending)
{
    auto object = std::make_unique<TestObject>("T");
    object->addScheduler("top");
    // With its fourth argument Source is a reference; Scale has just a local type, and Title has
    // neither. So a change to Title marks nothing, a change to Scale marks top pending, and a
    // change to Source also puts it on the delayed list until the next update.
    object->addParam("Source", "", "top", "top");
    object->addParam("Scale", "1", "top");
    object->addParam("Title", "");
    object->initialize("r");
    // initialize() delays the reference even though its value is empty; the update that follows
    // takes it off the list.
    EXPECT_EQ(std::set<std::string>{"Source"}, object->getDelayedParams());
    object->update();
    EXPECT_TRUE(object->getDelayedParams().empty());
    EXPECT_FALSE(object->hasPending());

    object->setValue("Title", "x"); // no Local Type: no pending mark
    EXPECT_FALSE(object->hasPending());
    object->setValue("Scale", "2");
    EXPECT_TRUE(object->hasPending());
    EXPECT_TRUE(object->getDelayedParams().empty());
    object->setValue("Source", "7"); // a number names nothing, and is never looked up
    EXPECT_EQ(std::set<std::string>{"Source"}, object->getDelayedParams());
    object->update();
    // A path to an object that does not exist would have produced a notice here; a number is
    // passed over without one.
    EXPECT_TRUE(reports().empty());
}

} // namespace
} // namespace schedtest
} // namespace qor
