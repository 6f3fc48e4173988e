/*
 * Keeps one entry per observer with the set of notification types it asked for, and calls the
 * matching observers when a type is notified. attach and detach edit the list, while notify walks
 * a copy, so an update may attach or detach observers without upsetting the loop. The entries are
 * plain pointers that are not owned here, so an observer must be detached before it is destroyed.
 */
#include "QORUtilities/ObserverSubject.h"

#include <algorithm>

namespace qor
{

Observer::~Observer() = default;

ObserverSubject::ObserverSubject() = default;

ObserverSubject::~ObserverSubject() = default;

void ObserverSubject::attach(Observer* p_observer, const std::set<NotifyType>& p_types)
{
    if (!p_observer || p_types.empty())
        return;
    // Attaching again widens the existing set: type A and then type B leave one entry with both,
    // so a notify reaches the observer once.
    if (Entry* entry = findEntry(p_observer))
        entry->types.insert(p_types.begin(), p_types.end());
    else
        m_entries.push_back(Entry{p_observer, p_types});
}

void ObserverSubject::attach(Observer* p_observer, NotifyType p_type)
{
    attach(p_observer, std::set<NotifyType>{p_type});
}

void ObserverSubject::detach(Observer* p_observer)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [p_observer](const Entry& p_entry) {
                                       return p_entry.observer == p_observer;
                                   }),
                    m_entries.end());
}

void ObserverSubject::notify(NotifyType p_type)
{
    std::vector<Observer*> snapshot;
    // Observers attached during the round are not in this copy and are not called by it.
    for (const Entry& entry : m_entries)
        if (entry.types.count(p_type))
            snapshot.push_back(entry.observer);
    for (Observer* observer : snapshot) {
        // An observer detached by an earlier one in this round may already be gone.
        if (isAttached(observer, p_type))
            observer->update(p_type);
    }
}

bool ObserverSubject::isAttached(const Observer* p_observer, NotifyType p_type) const
{
    const Entry* entry = findEntry(p_observer);
    return entry && entry->types.count(p_type) != 0;
}

ObserverSubject::Entry* ObserverSubject::findEntry(const Observer* p_observer)
{
    auto found =
        std::find_if(m_entries.begin(), m_entries.end(),
                     [p_observer](const Entry& p_entry) { return p_entry.observer == p_observer; });
    return found == m_entries.end() ? nullptr : &*found;
}

const ObserverSubject::Entry* ObserverSubject::findEntry(const Observer* p_observer) const
{
    return const_cast<ObserverSubject*>(this)->findEntry(p_observer);
}

} // namespace qor
