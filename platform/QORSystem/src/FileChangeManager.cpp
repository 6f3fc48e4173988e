/*
 * Records changes to files of registered types and tells an optional listener about each. Internal
 * and external types are kept in separate sets, so a type must be registered on the side its
 * changes are reported on. Both reporting methods check the type first and then meet in record().
 */
#include "QORSystem/FileChangeManager.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"

namespace qor
{

namespace
{
[[noreturn]] void throwUnknownType(const char* p_method, const std::string& p_type)
{
    throw data::invalid("FileChangeManager", p_method,
                        UserMsg("File type '%1' is not registered.").addArg(p_type),
                        errtype::error);
}
} // namespace

FileChangeManager::FileChangeManager() = default;
FileChangeManager::~FileChangeManager() = default;

void FileChangeManager::registerFileType(const std::string& p_type)
{
    m_types.insert(p_type);
}

void FileChangeManager::registerExternalFileType(const std::string& p_type)
{
    m_externalTypes.insert(p_type);
}

void FileChangeManager::registerFileChange(const std::string& p_file, const std::string& p_type,
                                           int p_kind)
{
    // Checked before anything is stored, so a refused change reaches neither the list nor the
    // listener.
    if (!isFileType(p_type))
        throwUnknownType("registerFileChange", p_type);
    record(Change{p_file, p_type, p_kind});
}

void FileChangeManager::registerExternalFileChange(const std::string& p_file,
                                                   const std::string& p_type)
{
    if (!isExternalFileType(p_type))
        throwUnknownType("registerExternalFileChange", p_type);
    record(Change{p_file, p_type, FILE_CHANGED_EXTERNALLY});
}

void FileChangeManager::record(Change p_change)
{
    // Stored before the listener runs, so the listener sees a list that already holds the change,
    // and the change stays recorded if the listener throws.
    m_changes.push_back(std::move(p_change));
    if (m_listener)
        m_listener(m_changes.back());
}

} // namespace qor
