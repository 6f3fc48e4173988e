/*
 * Checks how scheduled objects get their calculations from shared libraries and how the object
 * database holds them together. Objects are given a scheduler type and a library function,
 * initialized, and then handed to the database, which owns them from then on. An update resolves
 * the function through the loader and runs it on the object. The second fixture registers its
 * function inside the process instead of loading a file, and builds chains in which an object
 * reads the one before it. Those tests follow a reference as it becomes a scheduler link, a
 * dependent record and a pending mark, and as it disappears again.
 */
#include "SchedulerTestSupport.h"

#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"

#include "QORDynamicLoader/SharedLibrary.h"
#include "QORException/Errors.h"

#include <locale>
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

const std::string s_testLibrary = std::string("lib") + "QORTestCalc" + SHLIBEXT;

// Objects live in the database; the loader finds the test library in the build's library folder.
class CalcLibraryTest : public SchedulerTest
{
protected:
    void SetUp() override
    {
        SchedulerTest::SetUp();
        SharedLibrary::instance()->addSearchPath(QOR_LIBRARY_DIR);
    }
    void TearDown() override
    {
        // The database goes first, so that objects bound to library functions are destroyed while
        // the loader that supplied those functions still exists.
        ObjectDB::destroyInstance();
        SharedLibrary::destroyInstance();
        SchedulerTest::TearDown();
    }

    // A calculated object in the database: "Sum" = "A" + "B" by the function of the library.
    TestObject* addSumObject(const std::string& p_name, const std::string& p_function)
    {
        // The scheduler type must exist before addFunction names it, or addFunction throws
        // data::notFound. A and B carry the type "top", so a change to them marks that scheduler
        // pending; Sum and Calculated By carry none.
        auto object = std::make_unique<TestObject>("ADDER");
        object->addScheduler("top");
        object->addFunction("top", s_testLibrary, p_function);
        object->addParam("A", "0", "top");
        object->addParam("B", "0", "top");
        object->addParam("Sum", "");
        object->addParam("Calculated By", "");
        object->initialize(p_name);
        ObjectDB::instance()->addObject(object.get());
        // From here on the database owns the object. The returned pointer is borrowed and ends
        // with the object's deletion from the database.
        return object.release();
    }
};

// The caller owns what getInstance returns, hence the unique_ptrs. A failed call returns null and
// leaves its reason in lastError(), which is empty after a success.
TEST_F(CalcLibraryTest, TheLoaderHandsOutANewInstanceOfAnExportedFunctionOrNull)
{
    SharedLibrary* loader = SharedLibrary::instance();
    std::unique_ptr<CalcBase> first(loader->getInstance(s_testLibrary, "sumCalc"));
    std::unique_ptr<CalcBase> second(loader->getInstance(s_testLibrary, "sumCalc"));
    ASSERT_TRUE(first && second) << loader->lastError();
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(loader->lastError().empty());

    struct Missing
    {
        std::string library;
        std::string function;
        std::string reason;
    };
    // The third row is refused for its form: a relative path with folders is not accepted as a
    // library name, while the absolute path further down is.
    for (const Missing& row : {Missing{s_testLibrary, "noSuchCalc", "noSuchCalc"},
                               Missing{"libNoSuchCalc.so", "sumCalc", "libNoSuchCalc.so"},
                               Missing{"../lib/" + s_testLibrary, "sumCalc", "not a plain"}}) {
        EXPECT_EQ(nullptr, loader->getInstance(row.library, row.function)) << row.library;
        EXPECT_NE(std::string::npos, loader->lastError().find(row.reason)) << loader->lastError();
    }
    std::unique_ptr<CalcBase> absolute(
        loader->getInstance(std::string(QOR_LIBRARY_DIR) + "/" + s_testLibrary, "sumCalc"));
    EXPECT_TRUE(absolute);
}

TEST_F(CalcLibraryTest, TheLoaderFindsLibrariesBesideItselfWithoutASearchPath)
{
    // SetUp gave the current loader a search path. Destroying it makes the next instance() call
    // create a loader without that path, so the library has to be found another way.
    SharedLibrary::destroyInstance();
    std::unique_ptr<CalcBase> calc(
        SharedLibrary::instance()->getInstance(s_testLibrary, "sumCalc"));
    EXPECT_TRUE(calc) << SharedLibrary::instance()->lastError();
}

TEST_F(CalcLibraryTest, AnUpdateRunsTheLibraryFunctionAndTheDatabaseShowsItsResult)
{
    TestObject* adder = addSumObject("adder", "sumCalc");
    // 2 + 3.5 gives 5.5. Later B alone changes and 2 + 10 gives 12, so A must keep its value
    // between the runs.
    adder->setValue("A", "2");
    adder->setValue("B", "3.5");
    adder->update();

    VDNObject* stored = ObjectDB::instance()->getObjectByPath("/ADDER:adder");
    // The same pointer comes back: the database stores the object itself, not a copy.
    ASSERT_EQ(adder, stored);
    EXPECT_EQ("5.5", stored->getValue("Sum"));
    EXPECT_EQ("top", stored->getValue("Calculated By"));
    EXPECT_FALSE(stored->hasPending());

    stored->setValue("B", "10");
    EXPECT_TRUE(stored->hasPending());
    stored->update();
    EXPECT_EQ("12", stored->getValue("Sum"));
}

TEST_F(CalcLibraryTest, AFailingLibraryFunctionIsReportedUnderTheCatchFlagAndTheChildrenRun)
{
    TestObject* failing = addSumObject("failing", "failingCalc");
    TestObject* adder = addSumObject("adder", "sumCalc");
    adder->setValue("A", "1");
    failing->sched()->addChild(adder->sched(), true);

    // The catch flag is off here, so the exception leaves update() and ends the run before the
    // child is reached.
    EXPECT_THROW(failing->update(), std::runtime_error);
    EXPECT_TRUE(adder->hasPending());

    // The failed run has cleared the pending mark although the calculation threw. Without a new
    // mark the next update() would find nothing to calculate.
    failing->setPending();
    SchedulerObject::setCatchExceptions(true);
    failing->update();
    ASSERT_EQ(1u, reports().size());
    EXPECT_EQ("Operation 'failing' failed (system exception: test calculation failed).",
              reports()[0].message());
    EXPECT_EQ(errtype::fatal, reports()[0].errorType());
    // A is 1 and B is still 0, so a Sum of 1 shows that the child ran after its parent's failure
    // was reported.
    EXPECT_EQ("1", adder->getValue("Sum"));
}

// o0 <- o1 <- ... : each object's "Source" names the one before; "Value" = source's Value + 1.
class DependentChainTest : public CalcLibraryTest
{
protected:
    class NextValue : public CalcBase
    {
    public:
        // Stores the Value of the object named by Source, plus one. An empty Source names no
        // object, so the loop body is skipped and the head of a chain gets 0; o1 then becomes 1
        // and o2 becomes 2.
        void calculate(VDNObject* p_object, const std::string&) override
        {
            auto* object = static_cast<GenericVDNObject*>(p_object);
            int value = 0;
            std::vector<std::string> missing;
            for (VDNObject* source : object->getRelatedObjects(object->getParam("Source"), missing))
                value = source->getIntValue("Value") + 1;
            // Stored without a pending mark, so that writing the result does not ask for another
            // calculation.
            object->setValueWithoutPending("Value", std::to_string(value));
        }
    };

    void SetUp() override
    {
        CalcLibraryTest::SetUp();
        // The loader serves this pair of names from the process, so no file libChain.so is needed.
        // TearDown destroys the loader, which is why the factory is registered again for each
        // test.
        SharedLibrary::instance()->registerFactory("libChain.so", "next",
                                                   [] { return new NextValue(); });
    }

    TestObject* addLink(std::size_t p_index)
    {
        // Index 0 gets an empty Source and index 3 gets "/LINK:o2". The fourth argument of
        // addParam makes Source a reference. Its link is made by update(), not here, so the named
        // object must exist by then.
        auto object = std::make_unique<TestObject>("LINK");
        object->addScheduler("top");
        object->addFunction("top", "libChain.so", "next");
        object->addParam("Source", p_index == 0 ? "" : "/LINK:o" + std::to_string(p_index - 1),
                         "top", "top");
        object->addParam("Value", "0");
        object->initialize("o" + std::to_string(p_index));
        ObjectDB::instance()->addObject(object.get());
        return object.release();
    }
};

TEST_F(DependentChainTest, OneHundredThousandDependentObjectsAreUpdatedByOnePass)
{
    const std::size_t length = 100000;
    std::vector<TestObject*> chain;
    chain.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        chain.push_back(addLink(i));

    // The first pass, as the executive runs it: every new object in turn, which links its
    // reference and calculates.
    for (TestObject* object : chain)
        object->update();
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(std::to_string(length - 1), chain.back()->getValue("Value"));
    EXPECT_TRUE(chain.back()->getDependents().empty()); // nobody names the last one
    EXPECT_EQ(1u, chain[length - 2]->getDependents().size());

    // A change at the head reaches the tail in one run.
    calcLog().clear();
    chain.front()->setValue("Source", ""); // marks the head and everything below it pending
    EXPECT_TRUE(chain.back()->hasPending());
    chain.front()->update();
    // The head's Source was empty before as well, so the values stay the same. What counts is that
    // the log holds one entry per object, 100000 in all.
    EXPECT_EQ(length, calcLog().size());
    EXPECT_EQ(std::to_string(length - 1), chain.back()->getValue("Value"));

    // Deleting the database deletes the chain object by object.
    ObjectDB::destroyInstance();
}

TEST_F(DependentChainTest, ADeletedReferenceIsForgottenByTheObjectItNamed)
{
    TestObject* first = addLink(0);
    TestObject* second = addLink(1);
    first->update();
    second->update();
    ASSERT_EQ(1u, first->getDependents().size());
    ASSERT_EQ(1u, first->sched()->getChildren().size());

    // setValue itself drops the old link and the dependent record, before update() looks for the
    // new target.
    second->setValue("Source", "/LINK:nothing");
    EXPECT_TRUE(first->getDependents().empty());
    EXPECT_TRUE(first->sched()->getChildren().empty());

    // The new name cannot be resolved here. That gives a notice among the reports, not an
    // exception.
    second->update();
    ASSERT_EQ(1u, reports().size());
    EXPECT_EQ("Object(s) '/LINK:nothing' referenced in object 'o1/Source' either do not exist or "
              "have a scheduler type.",
              reports()[0].message());
    EXPECT_EQ(errtype::notice, reports()[0].errorType());
}

TEST_F(DependentChainTest, DeletingAReferringObjectRemovesItsDependentRecordAndItsLinks)
{
    TestObject* first = addLink(0);
    TestObject* second = addLink(1);
    TestObject* third = addLink(2);
    for (TestObject* object : {first, second, third})
        object->update();
    ASSERT_EQ(1u, first->getDependents().size());

    // o1 is the middle of o0 <- o1 <- o2, so its deletion has to clear both sides; an entry left
    // in either neighbour would point to a destroyed scheduler. The variable second must not be
    // used after this call.
    ObjectDB::instance()->deleteObject("/LINK:o1");
    EXPECT_TRUE(first->getDependents().empty());
    EXPECT_TRUE(first->sched()->getChildren().empty());
    EXPECT_TRUE(third->sched()->getParents().empty());
    EXPECT_TRUE(reports().empty());
}

} // namespace
} // namespace schedtest
} // namespace qor
