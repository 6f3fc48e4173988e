/*
 * Keeps a stack of change lists, each entry tagged with a serial number that grows with every new
 * entry. writeableTop() hands out the list to write into and opens an entry when none is open;
 * delimit() closes the open one, so that the next write starts another. takeTop() and putBack()
 * move a whole entry out and back in with its serial.
 */
#include "QORVDNCore/HistoryStack.h"

#include "QORVDNAPI/ChangeListModifierIF.h"
#include "QORVDNAPI/VDNChangeList.h"

#include <utility>

namespace qor
{

namespace
{
const char* const HISTORY_ENTRY_NAME = "undoredo";
}

HistoryStack::HistoryStack() : m_delimited(true), m_modifier(nullptr), m_lastSerial(0) {}

HistoryStack::~HistoryStack() = default;

bool HistoryStack::isDelimited() const
{
    return m_delimited;
}

void HistoryStack::registerChangeListModifier(ChangeListModifierIF* p_modifier)
{
    m_modifier = p_modifier;
}

const VDNChangeList* HistoryStack::top() const
{
    return m_entries.empty() ? nullptr : m_entries.back().list.get();
}

std::uint64_t HistoryStack::topSerial() const
{
    return m_entries.empty() ? 0 : m_entries.back().serial;
}

VDNChangeList* HistoryStack::writeableTop()
{
    if (m_delimited || m_entries.empty()) {
        pushNewTop();
        m_delimited = false;
    }
    Entry& top = m_entries.back();
    // The observer runs before the caller writes, so the size it gets does not include the coming
    // changes.
    if (m_writeObserver)
        m_writeObserver(*this, top.serial, top.list->size());
    return top.list.get();
}

void HistoryStack::delimit()
{
    // An entry that was opened but holds no changes is dropped, so it does not count as a step.
    if (!m_entries.empty() && m_entries.back().list->empty())
        m_entries.pop_back();
    m_delimited = true;
}

void HistoryStack::pop()
{
    takeTop();
}

HistoryStack::Entry HistoryStack::takeTop()
{
    Entry taken;
    if (!m_entries.empty()) {
        taken = std::move(m_entries.back());
        m_entries.pop_back();
    }
    // The entry now on top is closed too, so later changes do not join it.
    delimit();
    return taken;
}

void HistoryStack::putBack(Entry p_entry)
{
    delimit();
    // An entry taken from an empty stack has no list and is not pushed.
    if (p_entry.list)
        m_entries.push_back(std::move(p_entry));
}

void HistoryStack::clear()
{
    // m_lastSerial stays as it is, so entries made later do not reuse old serials.
    m_entries.clear();
    delimit();
}

std::size_t HistoryStack::size() const
{
    return m_entries.size();
}

std::uint64_t HistoryStack::lastSerial() const
{
    return m_lastSerial;
}

const VDNChangeList* HistoryStack::findEntry(std::uint64_t p_serial) const
{
    // Serials grow towards the top, and the entries looked for are the newest.
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (entry->serial == p_serial)
            return entry->list.get();
        // With serials 3 and 7, a search for 5 passes 7 and stops at 3.
        if (entry->serial < p_serial)
            break;
    }
    return nullptr;
}

void HistoryStack::dropEntriesAfter(std::uint64_t p_serial)
{
    while (!m_entries.empty() && m_entries.back().serial > p_serial)
        m_entries.pop_back();
    delimit();
}

void HistoryStack::setWriteObserver(WriteObserver p_observer)
{
    m_writeObserver = std::move(p_observer);
}

void HistoryStack::pushNewTop()
{
    auto list = std::make_unique<VDNChangeList>(HISTORY_ENTRY_NAME, m_modifier, false);
    m_entries.push_back(Entry{std::move(list), ++m_lastSerial});
}

} // namespace qor
