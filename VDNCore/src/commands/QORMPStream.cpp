/*
 * Opens files with a fallback that applies while another file is being read: if the given path
 * fails, the same file name is tried in the directories on the file processing stack. open tests a
 * candidate by opening it, whereas findLocalFile tests for existence and returns a path. Both take
 * their settings from readingSettings and their candidates from localCandidates, and the first
 * candidate that works ends the search.
 */
#include "QORVDNCore/QORMPStream.h"

#include "FileProcessingScope.h"

#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/ErrorReporter.h"
#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORSystem/QORFile.h"
#include "QORUtilities/StringUtilities.h"

#include <vector>

namespace qor
{

namespace
{
const char* const s_className = "QORMPStream";
const char* const s_suppressParam = "Supress File Replacement Warnings";

// "/FILE PROCESSING" while a file is being read; null otherwise.
const VDNObject* readingSettings()
{
    const VDNObject* settings =
        ObjectDB::instance()->getObjectByName(FileProcessingScope::s_objectName);
    if (settings == nullptr || !settings->hasParam(FileProcessingScope::s_modeParam) ||
        settings->getValue(FileProcessingScope::s_modeParam) == "None")
        return nullptr;
    return settings;
}

// The places to look for the path's file name, innermost file's directory first.
std::vector<std::string> localCandidates(const VDNObject& p_settings, const std::string& p_path)
{
    // The directory part of the path is dropped. "/data/mesh.def" with the stack "/a,/b" gives
    // "/a/mesh.def" and then "/b/mesh.def".
    const std::string name = sys::QORFile(p_path).getFilename();
    std::vector<std::string> candidates;
    if (!p_settings.hasParam(FileProcessingScope::s_stackParam))
        return candidates;
    const std::string stack = p_settings.getValue(FileProcessingScope::s_stackParam);
    // An empty entry has to become ".", because joining "" with "/" and the name would point to
    // the root directory.
    for (const std::string& directory : StringUtilities::stringToVector(stack, ',', true))
        candidates.push_back((directory.empty() ? std::string(".") : directory) + "/" + name);
    return candidates;
}

bool warningsSuppressed(const VDNObject& p_settings)
{
    return p_settings.hasParam(s_suppressParam) &&
           StringUtilities::isTrue(p_settings.getValue(s_suppressParam));
}

void reportLocalFile(const char* p_method, const std::string& p_path, const std::string& p_local)
{
    UserMsg message("File %1 not found.\n  -> Used local file %2 instead.");
    message.addArg(p_path).addArg(p_local);
    ErrorReporter::instance()->report(
        internal::error(s_className, p_method, message, errtype::notice));
}
} // namespace

QORMPStream::QORMPStream() = default;

QORMPStream::QORMPStream(const std::string& p_path, int p_mode, bool p_throw)
{
    // The base constructor would call its own open: this one must run.
    open(p_path, p_mode, p_throw);
}

QORMPStream::~QORMPStream() = default;

void QORMPStream::open(const std::string& p_path, int p_mode, bool p_throw)
{
    const VDNObject* settings = readingSettings();
    // Only a file to read is looked for elsewhere: a file to write must not appear in another
    // folder because its own could not be created.
    if (settings == nullptr || p_mode != sys::QORStream::readMode) {
        QORStream::open(p_path, p_mode, p_throw);
        return;
    }
    try {
        // Throws whatever p_throw says, because the exception is what leads to the fallback.
        // Exceptions other than file::error leave the method at once.
        QORStream::open(p_path, p_mode, true);
        return;
    } catch (const file::error&) {
    }
    for (const std::string& local : localCandidates(*settings, p_path)) {
        try {
            QORStream::open(local, p_mode, true);
        } catch (const file::error&) {
            continue;
        }
        if (!warningsSuppressed(*settings))
            reportLocalFile("open", p_path, local);
        return;
    }
    // No candidate opened, so the original path is tried once more with the caller's p_throw. The
    // failure then concerns the path that was asked for and is signalled in the way the caller
    // chose.
    QORStream::open(p_path, p_mode, p_throw);
}

std::string QORMPStream::findLocalFile(const std::string& p_path, bool p_warn)
{
    if (sys::QORFile::exists(p_path))
        return p_path;
    const VDNObject* settings = readingSettings();
    if (settings == nullptr)
        return p_path;
    // p_warn alone decides about the notice here; the suppress parameter that open checks is not
    // consulted. If no candidate exists, the path comes back unchanged, so a returned path is no
    // proof that the file exists.
    for (const std::string& local : localCandidates(*settings, p_path)) {
        if (!sys::QORFile::exists(local))
            continue;
        if (p_warn)
            reportLocalFile("findLocalFile", p_path, local);
        return local;
    }
    return p_path;
}

} // namespace qor
