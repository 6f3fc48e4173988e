#pragma once

#include <set>
#include <vector>

namespace qor
{

// The numbers a subject sends its observers. The meaning of each value belongs to the subject
// (the facade names its values); here it is only an integer to attach for.
using NotifyType = int;

// Receives the notifications it was attached for.
class Observer
{
public:
    virtual ~Observer();
    virtual void update(NotifyType p_type) = 0;
};

// Keeps observers per NotifyType, in the order they were first attached, and notifies them.
// Observers are not owned. A notification runs over a snapshot of the observers attached for
// the type when it starts: an observer attached during a notification is first called by the
// next one, and an observer detached during a notification (also one that detaches itself, or
// that another observer detaches and deletes) is not called any more by it. An exception thrown
// by an observer ends the notification and reaches the caller of notify.
class ObserverSubject
{
public:
    ObserverSubject();
    ObserverSubject(const ObserverSubject&) = delete;
    ObserverSubject& operator=(const ObserverSubject&) = delete;
    virtual ~ObserverSubject();

    // Attaches for every type of the set (adding to the types it was attached for before).
    virtual void attach(Observer* p_observer, const std::set<NotifyType>& p_types);
    virtual void attach(Observer* p_observer, NotifyType p_type);
    // Detaches from every type; an observer that is not attached is ignored.
    virtual void detach(Observer* p_observer);
    virtual void notify(NotifyType p_type);

    bool isAttached(const Observer* p_observer, NotifyType p_type) const;
    std::size_t observerCount() const { return m_entries.size(); }

private:
    struct Entry
    {
        Observer* observer;
        std::set<NotifyType> types;
    };
    Entry* findEntry(const Observer* p_observer);
    const Entry* findEntry(const Observer* p_observer) const;

    std::vector<Entry> m_entries;
};

} // namespace qor
