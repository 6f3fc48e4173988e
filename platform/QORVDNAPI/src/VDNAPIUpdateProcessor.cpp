#include "QORVDNAPI/VDNAPIUpdateProcessor.h"

#include "QORException/Errors.h"
#include "QORVDNAPI/VDNAPI.h"

namespace qor
{

VDNAPIUpdateProcessor::VDNAPIUpdateProcessor(VDNAPI* p_api, bool p_recordChanges)
    : m_api(p_api), m_recordChanges(p_recordChanges)
{
    if (!m_api)
        throw internal::nullPointer("VDNAPIUpdateProcessor", "VDNAPIUpdateProcessor",
                                    "Null pointer to VDNAPI.", errtype::error);
}

void VDNAPIUpdateProcessor::newObject(const std::string& p_path)
{
    applyHeldRemovals();
    m_api->applyCreateObject(p_path, m_recordChanges);
}

void VDNAPIUpdateProcessor::deletedObject(const std::string& p_path)
{
    if (m_heldCount != 0 && p_path == m_heldPath)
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
    if (m_heldCount != 0 && p_path != m_heldPath)
        applyHeldRemovals();
    if (!m_hold) {
        m_api->applyDeleteParam(p_path, p_name, m_recordChanges);
        return;
    }
    if (m_heldCount == m_heldNames.size())
        m_heldNames.emplace_back();
    if (m_heldCount == 0)
        m_heldPath = p_path;
    m_heldNames[m_heldCount] = p_name;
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
        m_api->applyDeleteParam(m_heldPath, m_heldNames[i], m_recordChanges);
}

} // namespace qor
