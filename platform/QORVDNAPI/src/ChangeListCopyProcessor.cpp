/*
 * Forwards the change callbacks to the matching record calls of one target VDNChangeList, so that
 * a list processed through it is recorded again in the target, in the order the callbacks arrive.
 * The target is held by pointer and not deleted here, so it must outlive the processor.
 */
#include "QORVDNAPI/ChangeListCopyProcessor.h"

#include "QORException/Errors.h"
#include "QORVDNAPI/VDNChangeList.h"

namespace qor
{

ChangeListCopyProcessor::ChangeListCopyProcessor(VDNChangeList& p_target) : m_target(&p_target) {}

ChangeListCopyProcessor::ChangeListCopyProcessor(VDNChangeList* p_target) : m_target(p_target)
{
    // The callbacks use the pointer unchecked, so null has to be refused here.
    if (!m_target)
        throw internal::nullPointer("ChangeListCopyProcessor", "ChangeListCopyProcessor",
                                    "Null pointer to VDNChangeList.", errtype::error);
}

void ChangeListCopyProcessor::newObject(const std::string& p_path)
{
    m_target->createObject(p_path);
}

// Overridden because the base class falls back to newObject, which would lose the place in the
// copy.
void ChangeListCopyProcessor::newObjectAt(const std::string& p_path, std::uint64_t p_place)
{
    m_target->createObject(p_path, p_place);
}

void ChangeListCopyProcessor::deletedObject(const std::string& p_path)
{
    m_target->deleteObject(p_path);
}

void ChangeListCopyProcessor::newParam(const std::string& p_path, const std::string& p_name,
                                       const std::string& p_value)
{
    m_target->createParam(p_path, p_name, p_value);
}

void ChangeListCopyProcessor::modifiedParam(const std::string& p_path, const std::string& p_name,
                                            const std::string& p_newValue,
                                            const std::string& p_oldValue)
{
    // New value before old; both are strings, so a swap would compile and record the change
    // backwards.
    m_target->changeParam(p_path, p_name, p_newValue, p_oldValue);
}

void ChangeListCopyProcessor::deletedParam(const std::string& p_path, const std::string& p_name,
                                           const std::string& p_value)
{
    m_target->deleteParam(p_path, p_name, p_value);
}

} // namespace qor
