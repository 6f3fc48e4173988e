/*
 * Publishes the kind and directory of the file being read through a shared database object for as
 * long as the scope lives. The constructor saves the two old values before overwriting them and
 * the destructor writes them back, so nested scopes must close in reverse order of opening.
 */
#include "FileProcessingScope.h"

#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORSystem/QORFile.h"

namespace qor
{

const char* const FileProcessingScope::s_objectPath = "/FILE PROCESSING";
const char* const FileProcessingScope::s_objectName = "FILE PROCESSING";
const char* const FileProcessingScope::s_modeParam = "Processing Mode";
const char* const FileProcessingScope::s_stackParam = "Path Stack";

FileProcessingScope::FileProcessingScope(const std::string& p_fileName,
                                         const std::string& p_fileKind)
{
    VDNObject* settings = ObjectDB::instance()->getObjectByPath(s_objectPath);
    if (settings == nullptr)
        throw internal::error("FileProcessingScope", "FileProcessingScope",
                              SystemMsg("Unable to find object %1").addArg(s_objectName),
                              errtype::error);
    m_savedMode = settings->getValue(s_modeParam);
    m_savedStack = settings->getValue(s_stackParam);
    // Worked out before the first set: an exception up to here leaves the object untouched, which
    // matters because no destructor runs for a constructor that threw.
    const std::string directory = sys::QORFile(p_fileName).getPath();
    settings->setValueWithoutPending(s_modeParam, p_fileKind);
    // With "/a, /b" saved and a file in "/c", the stack becomes "/c, /a, /b".
    settings->setValueWithoutPending(s_stackParam, directory + ", " + m_savedStack);
}

FileProcessingScope::~FileProcessingScope()
{
    try {
        // Looked up afresh, as the object may have gone since the constructor ran; then there is
        // nothing to restore.
        VDNObject* settings = ObjectDB::instance()->getObjectByName(s_objectName);
        if (settings == nullptr)
            return;
        settings->setValueWithoutPending(s_modeParam, m_savedMode);
        settings->setValueWithoutPending(s_stackParam, m_savedStack);
    } catch (const Error&) {
    }
}

} // namespace qor
