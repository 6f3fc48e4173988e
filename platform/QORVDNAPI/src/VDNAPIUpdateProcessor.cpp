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
    m_api->applyCreateObject(p_path, m_recordChanges);
}

void VDNAPIUpdateProcessor::deletedObject(const std::string& p_path)
{
    m_api->applyDeleteObject(p_path, m_recordChanges);
}

void VDNAPIUpdateProcessor::newParam(const std::string& p_path, const std::string& p_name,
                                     const std::string& p_value)
{
    m_api->applySetParam(p_path, p_name, p_value, m_recordChanges);
}

void VDNAPIUpdateProcessor::modifiedParam(const std::string& p_path, const std::string& p_name,
                                          const std::string& p_newValue, const std::string&)
{
    m_api->applySetParam(p_path, p_name, p_newValue, m_recordChanges);
}

void VDNAPIUpdateProcessor::deletedParam(const std::string& p_path, const std::string& p_name,
                                         const std::string&)
{
    m_api->applyDeleteParam(p_path, p_name, m_recordChanges);
}

} // namespace qor
