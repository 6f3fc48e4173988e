// The executive on its own: applying lists, the changed-object queue, passes held back and
// nested, forced updates, and what a failure leaves behind.

#include "QORVDNCore/NotifyType.h"
#include "UpdateTestHost.h"

#include "QORException/QORAssert.h"
#include "QORUtilities/RawAction.h"
#include "QORVDNAPI/VDNChangeList.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace qor
{
namespace test
{
namespace
{

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ExecutiveDirect : public UpdateTestHost
{
protected:
    void SetUp() override
    {
        UpdateTestHost::SetUp();
        run("T:a\n p = 1\nEND\nT:b\n p = 1\nEND\nC:c1\n x = 1\nEND");
        // The setup text can itself cause updates and notifications, so the logs are emptied to
        // let each test see its own events alone.
        updateLog().clear();
        m_notes.types.clear();
        clearReports();
    }

    static VDNChangeList setP(const std::string& p_path, const std::string& p_value)
    {
        VDNChangeList list;
        list.changeParam(p_path, "p", p_value, "1");
        return list;
    }

    void update(const VDNChangeList& p_list) { m_executive.update(&p_list, &m_out, parser()); }

    // Collects the inverses of the updates a test makes and is not cleared in between, so size
    // checks count from the start of the test.
    VDNChangeList m_out;
};

TEST_F(ExecutiveDirect, EmptyListWithEmptyQueueDoesNothing)
{
    update(VDNChangeList());
    EXPECT_THAT(m_notes.types, IsEmpty());
    EXPECT_TRUE(m_out.empty());
}

TEST_F(ExecutiveDirect, PassRunsEveryTouchedObjectOnceBetweenFourAndFive)
{
    // /T:b is listed first and changed twice, yet the pass runs it once and after /T:a. The record
    // still grows by one inverse per change, three in all.
    VDNChangeList list = setP("/T:b", "2");
    list.changeParam("/T:b", "q", "x", "");
    list.changeParam("/T:a", "p", "3", "1");
    update(list);
    EXPECT_THAT(m_notes.types, ElementsAre(VDN_MODIFY_BEGIN, VDN_MODIFY_END));
    EXPECT_THAT(updateLog(), ElementsAre("/T:a", "/T:b"));
    EXPECT_EQ("2", value("/T:b", "p"));
    EXPECT_EQ(3u, m_out.size());
    EXPECT_FALSE(m_executive.inObjectUpdate());
}

TEST_F(ExecutiveDirect, HeldBackChangesAreAppliedAndRunWhenTheCounterIsLowered)
{
    // While the counter is raised, changes reach the database but their objects wait in the queue.
    // Repeats are dropped within one list, not between lists, so two updates of /T:a run it twice.
    m_executive.setReentrantObjectUpdateMode();
    update(setP("/T:a", "2"));
    update(setP("/T:a", "3"));
    EXPECT_EQ("3", value("/T:a", "p")) << "applied at once";
    EXPECT_THAT(m_notes.types, IsEmpty());
    EXPECT_TRUE(m_executive.inObjectUpdate());

    // Lowering the counter runs the waiting pass before the call returns.
    m_executive.clearReentrantObjectUpdateMode();
    EXPECT_THAT(m_notes.types, ElementsAre(VDN_MODIFY_BEGIN, VDN_MODIFY_END));
    EXPECT_THAT(updateLog(), ElementsAre("/T:a", "/T:a")) << "once per queued occurrence";
    EXPECT_FALSE(m_executive.inObjectUpdate());
}

TEST_F(ExecutiveDirect, QueuedObjectDeletedBeforeThePassIsSkipped)
{
    m_executive.setReentrantObjectUpdateMode();
    update(setP("/T:a", "2"));
    VDNChangeList deletion;
    deletion.deleteObject("/T:a");
    update(deletion);
    // The deletion leaves a queued entry without its object. The pass skips it, but still sends
    // its begin and end with nothing left to run.
    m_executive.clearReentrantObjectUpdateMode();
    EXPECT_FALSE(has("/T:a"));
    EXPECT_THAT(updateLog(), IsEmpty());
    EXPECT_THAT(m_notes.types, ElementsAre(VDN_MODIFY_BEGIN, VDN_MODIFY_END));
}

TEST_F(ExecutiveDirect, NestedUpdateDuringAPassJoinsThatPass)
{
    updateHook() = [this](VDNObject& p_object) {
        // The hook also fires for /T:n, so without this test of the path the nested update would
        // be issued again for it.
        if (p_object.getPath() == "/T:a") {
            VDNChangeList nested;
            nested.createParam("/T:n", "p", "7");
            m_executive.update(&nested, &m_out, parser());
        }
    };
    update(setP("/T:a", "2"));
    EXPECT_THAT(m_notes.types, ElementsAre(VDN_MODIFY_BEGIN, VDN_MODIFY_END));
    EXPECT_THAT(updateLog(), ElementsAre("/T:a", "/T:n"));
    EXPECT_EQ("7", value("/T:n", "p"));
    // The outer change's inverse, then the nested creation's and its parameter's.
    EXPECT_EQ(3u, m_out.size()) << "the nested inverses join the outer record";
}

TEST_F(ExecutiveDirect, NestedUpdateWithAnotherRecordIsRefusedAndNothingIsLeftQueued)
{
    updateHook() = [this](VDNObject& p_object) {
        if (p_object.getPath() == "/T:a") {
            VDNChangeList nested;
            nested.createParam("/T:n", "p", "7");
            // A nested update must pass the outer call's own record. Another one is refused before
            // the list is applied, so /T:n is never created.
            VDNChangeList otherRecord;
            m_executive.update(&nested, &otherRecord, parser());
        }
    };
    try {
        update(setP("/T:a", "2"));
        FAIL() << "expected the nested update to be refused";
    } catch (const internal::error& e) {
        EXPECT_EQ("Executive::update() called with differentVDNChangeList from higher invocation.",
                  e.getMessage());
        EXPECT_EQ("update", e.methodName());
    }
    EXPECT_FALSE(has("/T:n"));
    EXPECT_THAT(m_notes.types, ElementsAre(VDN_MODIFY_BEGIN, VDN_MODIFY_END))
        << "the failed pass still ends";
    EXPECT_FALSE(m_executive.inObjectUpdate());

    updateHook() = nullptr;
    m_notes.types.clear();
    // This would send no notifications if the failed pass had left the executive marked as busy.
    update(setP("/T:b", "5"));
    EXPECT_THAT(m_notes.types, ElementsAre(VDN_MODIFY_BEGIN, VDN_MODIFY_END)) << "passes run again";
}

TEST_F(ExecutiveDirect, FailureWhileApplyingResetsTheQueueAndKeepsThePartialRecord)
{
    // The counter is raised so that /T:b is still queued when the second list fails. Two inverses
    // remain, one for each p; the refused value of limited adds none.
    m_executive.setReentrantObjectUpdateMode();
    update(setP("/T:b", "2")); // queued
    VDNChangeList list = setP("/T:a", "2");
    list.changeParam("/T:a", "limited", "refused", "a");
    EXPECT_THROW(update(list), data::invalid);
    EXPECT_EQ(2u, m_out.size()) << "the inverses of what was applied stay for the recovery";
    m_executive.clearReentrantObjectUpdateMode();
    EXPECT_FALSE(m_executive.inObjectUpdate());
    EXPECT_THAT(updateLog(), IsEmpty()) << "the queue was emptied by the failure";
}

TEST_F(ExecutiveDirect, FailingPassAfterLoweringIsReportedAndLeavesNothingQueued)
{
    // The forced recalculation changes two objects; the first one's update fails in the pass
    // that lowering the counter runs, with the second still queued.
    updateHook() = [this](VDNObject& p_object) {
        // forceUpdate holds passes back while it runs, so both changes queue here and wait for the
        // pass that follows.
        if (p_object.getPath() == "/C:c1") {
            VDNChangeList changes = setP("/T:a", "5");
            changes.changeParam("/T:b", "p", "5", "1");
            m_executive.update(&changes, &m_out, parser());
        } else if (p_object.getPath() == "/T:a") {
            throw data::invalid("Test", "update", "update failed", errtype::error);
        }
    };
    // The forced run has finished by the time the pass fails, so the error is reported rather than
    // thrown, unlike a failure in the forced object itself.
    EXPECT_NO_THROW(m_executive.forceUpdate({"/C:c1"}));
    EXPECT_THAT(m_notes.types,
                ElementsAre(VDN_MODIFY_BEGIN, VDN_MODIFY_END, VDN_MODIFY_BEGIN, VDN_MODIFY_END));
    EXPECT_EQ(std::vector<std::string>{"update failed"}, reportTexts());
    EXPECT_FALSE(m_executive.inObjectUpdate()) << "the rest of the failed pass was dropped";

    updateHook() = nullptr;
    updateLog().clear();
    m_notes.types.clear();
    update(setP("/T:b", "6"));
    EXPECT_THAT(m_notes.types, ElementsAre(VDN_MODIFY_BEGIN, VDN_MODIFY_END));
    EXPECT_THAT(updateLog(), ElementsAre("/T:b"));
}

TEST_F(ExecutiveDirect, ForceUpdateOfNothingStillSendsBothPairs)
{
    m_executive.forceUpdate({});
    EXPECT_THAT(m_notes.types,
                ElementsAre(VDN_MODIFY_BEGIN, VDN_MODIFY_END, VDN_MODIFY_BEGIN, VDN_MODIFY_END));
}

TEST_F(ExecutiveDirect, ForceUpdateFailureEndsBothPairsAndPropagates)
{
    updateHook() = [](VDNObject&) {
        throw data::invalid("Test", "update", "boom", errtype::error);
    };
    EXPECT_THROW(m_executive.forceUpdate({"/C:c1"}), data::invalid);
    // On success one pair ends before the next begins. Here both begin before either ends, yet
    // each begin still gets its end.
    EXPECT_THAT(m_notes.types,
                ElementsAre(VDN_MODIFY_BEGIN, VDN_MODIFY_BEGIN, VDN_MODIFY_END, VDN_MODIFY_END));
    EXPECT_FALSE(m_executive.inObjectUpdate());
}

TEST_F(ExecutiveDirect, NoActionSetsExistingValuesOnlyAndRecordsEveryInverse)
{
    // Of the four changes just the value of the existing /T:a is applied, but each leaves an
    // inverse, so the record follows the list rather than what changed in the database.
    VDNChangeList list;
    list.createObject("/T:z");
    list.createParam("/T:z", "p", "1");
    list.changeParam("/T:a", "p", "9", "1");
    list.deleteObject("/T:b");
    m_executive.updateNoAction(&list, &m_out, parser());
    EXPECT_FALSE(has("/T:z"));
    EXPECT_TRUE(has("/T:b"));
    EXPECT_EQ("9", value("/T:a", "p"));
    EXPECT_EQ(4u, m_out.size());
    EXPECT_THAT(m_notes.types, IsEmpty());
    EXPECT_THAT(updateLog(), IsEmpty());
}

// An assertion handler that throws lets the test catch the failure and read the failed expression
// as its text.
[[noreturn]] void throwingAssert(const char* p_expression, const char*, int)
{
    throw std::logic_error(p_expression);
}

TEST_F(ExecutiveDirect, DoActionNeedsARegistryAndARegisteredName)
{
    Executive bare;
    // The handler is shared state, so the previous one is put back once the assertion has been
    // checked.
    const QORAssertImpl::Handler previous = QORAssertImpl::setHandler(&throwingAssert);
    try {
        bare.doAction(RawAction("update", {}));
        ADD_FAILURE() << "expected the assertion";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ("m_actionRegistry", e.what());
    }
    QORAssertImpl::setHandler(previous);

    try {
        // The fixture's executive has a registry, so this call gets past the assertion and fails
        // on the unknown name.
        m_executive.doAction(RawAction("nosuch", {}));
        ADD_FAILURE() << "expected the registry's error";
    } catch (const internal::error& e) {
        EXPECT_EQ("Action nosuch is not recognized.", e.getMessage());
    }
}

} // namespace
} // namespace test
} // namespace qor
