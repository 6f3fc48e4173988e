/*
 * Applies replayed change records to a VDNAPI. Parameter removals can be held back as a run for
 * one object; any other change applies the run first, except the deletion of that same object,
 * which discards it. A replay has to end with finish(), as no later record comes to push out a run
 * still held.
 */
#include "QORVDNAPI/VDNAPIUpdateProcessor.h"

#include "QORException/Errors.h"
#include "QORVDNAPI/VDNAPI.h"

namespace qor
{

VDNAPIUpdateProcessor::VDNAPIUpdateProcessor(VDNAPI* p_api, bool p_recordChanges)
    : m_api(p_api), m_recordChanges(p_recordChanges)
{
    // The other methods use m_api unchecked, so null is refused here.
    if (!m_api)
        throw internal::nullPointer("VDNAPIUpdateProcessor", "VDNAPIUpdateProcessor",
                                    "Null pointer to VDNAPI.", errtype::error);
}

void VDNAPIUpdateProcessor::HeldText::hold(const std::string& p_text)
{
    // The match is by address and size, not content: an equal string stored elsewhere is copied.
    if (const VDNRecordText* replayed = VDNChangeList::replayedText(p_text)) {
        shared.share(*replayed);
        isShared = true;
        return;
    }
    own.assign(p_text);
    isShared = false;
}

void VDNAPIUpdateProcessor::newObject(const std::string& p_path)
{
    applyHeldRemovals();
    m_api->applyCreateObject(p_path, m_recordChanges);
}

void VDNAPIUpdateProcessor::deletedObject(const std::string& p_path)
{
    if (m_heldCount != 0 && m_heldPath.holds(p_path))
        m_heldCount = 0; // they go with the object
    else
        applyHeldRemovals();
    m_api->applyDeleteObject(p_path, m_recordChanges);
}

void VDNAPIUpdateProcessor::newParam(const std::string& p_path, const std::string& p_name,
                                     const std::string& p_value)
{
    applyHeldRemovals();
    m_api->applySetParam(p_path, p_name, p_value, m_recordChanges);
}

void VDNAPIUpdateProcessor::modifiedParam(const std::string& p_path, const std::string& p_name,
                                          const std::string& p_newValue, const std::string&)
{
    applyHeldRemovals();
    m_api->applySetParam(p_path, p_name, p_newValue, m_recordChanges);
}

void VDNAPIUpdateProcessor::deletedParam(const std::string& p_path, const std::string& p_name,
                                         const std::string&)
{
    // One path serves the whole run: with two removals held for /A, one for /B applies both, then
    // starts a new run.
    if (m_heldCount != 0 && !m_heldPath.holds(p_path))
        applyHeldRemovals();
    if (!m_hold) {
        m_api->applyDeleteParam(p_path, p_name, m_recordChanges);
        return;
    }
    // Slots outlive their run: after three removals are applied, the next three reuse them.
    if (m_heldCount == m_heldNames.size())
        m_heldNames.emplace_back();
    if (m_heldCount == 0)
        m_heldPath.hold(p_path);
    m_heldNames[m_heldCount].hold(p_name);
    // Counted only once stored, so a failed copy leaves the run unchanged.
    ++m_heldCount;
}

void VDNAPIUpdateProcessor::finish()
{
    applyHeldRemovals();
}

// The count drops first: a removal that fails ends the held run, as a failed record ends a
// replay.
void VDNAPIUpdateProcessor::applyHeldRemovals()
{
    const std::size_t count = m_heldCount;
    m_heldCount = 0;
    for (std::size_t i = 0; i < count; ++i)
        m_api->applyDeleteParam(m_heldPath.str(), m_heldNames[i].str(), m_recordChanges);
}

} // namespace qor
