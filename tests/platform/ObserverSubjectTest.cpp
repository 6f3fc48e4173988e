/*
 * Checks how a subject delivers typed notifications to observers that it knows by raw pointer. The
 * recording observer appends a "name:type" entry to a log owned by the fixture, so comparing the
 * log shows at once who was called, for which type and in which order. An optional callback lets a
 * test attach, detach, delete or throw from inside a running notification.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QORUtilities/ObserverSubject.h"

using qor::NotifyType;
using qor::Observer;
using qor::ObserverSubject;

namespace
{

class RecordingObserver : public Observer
{
public:
    RecordingObserver(std::string p_name, std::vector<std::string>& p_log)
        : m_name(std::move(p_name)), m_log(p_log)
    {
    }
    void update(NotifyType p_type) override
    {
        m_log.push_back(m_name + ":" + std::to_string(p_type));
        // The entry is logged before the callback runs, so an observer that detaches itself or
        // throws still leaves its trace.
        if (onUpdate)
            onUpdate(p_type);
    }
    std::function<void(NotifyType)> onUpdate;

private:
    std::string m_name;
    // Held by reference, so the log must outlive the observer; here it is a fixture member and the
    // observers are locals of the test.
    std::vector<std::string>& m_log;
};

class ObserverSubjectTest : public ::testing::Test
{
protected:
    ObserverSubject subject;
    std::vector<std::string> log;
};

TEST_F(ObserverSubjectTest, ObserversReceiveOnlyTheirTypesInAttachOrder)
{
    RecordingObserver a("a", log), b("b", log);
    subject.attach(&a, std::set<NotifyType>{0, 1});
    subject.attach(&b, 1);
    subject.attach(&b, 4);
    subject.notify(0);
    subject.notify(1);
    subject.notify(4);
    // Nobody is attached to type 5, so this call must add nothing to the log.
    subject.notify(5);
    EXPECT_EQ(log, (std::vector<std::string>{"a:0", "a:1", "b:1", "b:4"}));
}

TEST_F(ObserverSubjectTest, AttachingTwiceDoesNotNotifyTwice)
{
    RecordingObserver a("a", log);
    subject.attach(&a, 4);
    // Type 4 is a repeat and 5 is new; the count of 1 below shows that observers are counted, not
    // their types.
    subject.attach(&a, std::set<NotifyType>{4, 5});
    subject.notify(4);
    EXPECT_EQ(log, (std::vector<std::string>{"a:4"}));
    EXPECT_EQ(subject.observerCount(), 1u);
}

TEST_F(ObserverSubjectTest, DetachRemovesEveryTypeAndIgnoresStrangers)
{
    RecordingObserver a("a", log), stranger("s", log);
    subject.attach(&a, std::set<NotifyType>{4, 5});
    subject.detach(&stranger);
    subject.detach(&a);
    subject.notify(4);
    subject.notify(5);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(subject.isAttached(&a, 4));
}

TEST_F(ObserverSubjectTest, ObserverMayDetachItselfDuringNotification)
{
    RecordingObserver a("a", log), b("b", log);
    a.onUpdate = [&](NotifyType) { subject.detach(&a); };
    subject.attach(&a, 4);
    subject.attach(&b, 4);
    subject.notify(4);
    subject.notify(4);
    EXPECT_EQ(log, (std::vector<std::string>{"a:4", "b:4", "b:4"}));
}

TEST_F(ObserverSubjectTest, ObserverDetachedAndDeletedByAnotherIsNotCalled)
{
    auto victim = std::make_unique<RecordingObserver>("victim", log);
    RecordingObserver killer("killer", log);
    killer.onUpdate = [&](NotifyType) {
        // The victim is still due in the running notification. It must be detached while its
        // pointer is valid, since reset() deletes it.
        subject.detach(victim.get());
        victim.reset();
    };
    subject.attach(&killer, 6);
    subject.attach(victim.get(), 6);
    subject.notify(6);
    EXPECT_EQ(log, (std::vector<std::string>{"killer:6"}));
}

TEST_F(ObserverSubjectTest, ObserverAttachedDuringNotificationWaitsForTheNextOne)
{
    RecordingObserver a("a", log), late("late", log);
    // The second notification attaches late again, yet it is logged once.
    a.onUpdate = [&](NotifyType) { subject.attach(&late, 0); };
    subject.attach(&a, 0);
    subject.notify(0);
    EXPECT_EQ(log, (std::vector<std::string>{"a:0"}));
    subject.notify(0);
    EXPECT_EQ(log, (std::vector<std::string>{"a:0", "a:0", "late:0"}));
}

TEST_F(ObserverSubjectTest, ExceptionOfAnObserverReachesTheCallerAndKeepsTheList)
{
    RecordingObserver a("a", log), b("b", log);
    a.onUpdate = [](NotifyType) { throw std::runtime_error("observer failed"); };
    subject.attach(&a, 1);
    subject.attach(&b, 1);
    EXPECT_THROW(subject.notify(1), std::runtime_error);
    // b is next in attach order, so the exception ends the round before b is reached.
    EXPECT_EQ(log, (std::vector<std::string>{"a:1"}));
    EXPECT_TRUE(subject.isAttached(&b, 1));
}

} // namespace
