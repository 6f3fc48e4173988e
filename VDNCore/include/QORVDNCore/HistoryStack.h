#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qor
{

class ChangeListModifierIF;
class VDNChangeList;

// A stack of history entries, each a change list of inverse changes ("undoredo") that the stack
// owns. An entry stays open until the stack is delimited: every write between two delimits goes
// into the same entry, so that one outermost command text makes one step.
//
// Every entry gets a serial number when it is pushed, never reused within the stack's life
// (topSerial()). Callers that must know whether the top is still the entry they saw earlier
// compare serials, not addresses: a freed entry's address may be handed to a new one.
//
// An entry can be taken off the top instead of deleted (takeTop) and put back later (putBack)
// with its serial, so that a caller can undo a pop exactly.
//
// The modifier is not owned; it is handed to the entries created after it was registered.
class VDNCORE_EXPORT HistoryStack
{
public:
    struct Entry
    {
        std::unique_ptr<VDNChangeList> list;
        std::uint64_t serial = 0;
    };

    HistoryStack();
    ~HistoryStack();
    HistoryStack(const HistoryStack&) = delete;
    HistoryStack& operator=(const HistoryStack&) = delete;

    bool isDelimited() const;
    void registerChangeListModifier(ChangeListModifierIF* p_modifier);

    // The last entry, or null when the stack is empty.
    const VDNChangeList* top() const;
    // The serial of the last entry, 0 when the stack is empty.
    std::uint64_t topSerial() const;
    // Opens a new entry when the stack is delimited; returns the last entry.
    VDNChangeList* writeableTop();
    // Drops a last entry that is empty, then closes the top.
    void delimit();
    // Deletes the last entry (if any), then delimits.
    void pop();
    // Removes the last entry and hands it over (an empty Entry when there is none), then
    // delimits: pop() without deleting.
    Entry takeTop();
    // Puts an entry taken earlier back on top, closed, with its serial. An empty open top is
    // dropped first, as delimit() would.
    void putBack(Entry p_entry);
    // Deletes every entry, then delimits.
    void clear();

    // The serial the last entry pushed got (0 before the first); entries pushed later have
    // greater ones, whether or not this one is still on the stack.
    std::uint64_t lastSerial() const;
    // The entry with this serial while it is on the stack, else null.
    const VDNChangeList* findEntry(std::uint64_t p_serial) const;
    // Deletes the entries from the top down while their serial is greater than p_serial, then
    // delimits.
    void dropEntriesAfter(std::uint64_t p_serial);

    // Called by writeableTop() with the serial and the current size of the entry handed out,
    // before the caller writes into it; an empty function (the default) calls nothing.
    using WriteObserver =
        std::function<void(const HistoryStack&, std::uint64_t p_serial, std::size_t p_size)>;
    void setWriteObserver(WriteObserver p_observer);

    std::size_t size() const;

private:
    void pushNewTop();

    bool m_delimited;
    std::vector<Entry> m_entries;
    ChangeListModifierIF* m_modifier;
    std::uint64_t m_lastSerial;
    WriteObserver m_writeObserver;
};

} // namespace qor
