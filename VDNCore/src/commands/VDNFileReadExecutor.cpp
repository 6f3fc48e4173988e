/*
 * Runs a command that reads a file: it finds the file name from the action words, loads and cleans
 * the lines, and hands them to processContents while the file is marked as being processed. The
 * steps share m_fileName, which first holds the requested name and then that of the file actually
 * opened. Since processing may read further files, nesting depth, file name, read chain and catch
 * mode are restored on scope exit, also after an exception. A file with no data is reported rather
 * than thrown.
 */
#include "QORVDNCore/VDNFileReadExecutor.h"

#include "FileProcessingScope.h"
#include "ScopeExit.h"

#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/QORMPStream.h"
#include "QORVDNCore/SchedulerObject.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/ErrorReporter.h"
#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORSystem/QORFile.h"
#include "QORUtilities/StringUtilities.h"
#include "QORVDNParseUtilities/VDNBuilder.h"
#include "QORVDNParseUtilities/VDNValueText.h"

#include <algorithm>

namespace qor
{

namespace
{
const char* const s_className = "VDNFileReadExecutor";

// The files being read, outermost first, across every reader: a file reading a state file that
// reads the first file again is caught as well as a file reading itself.
std::vector<std::string>& readChain()
{
    // A single static list, so executors of different kinds see each other's files.
    static std::vector<std::string> s_chain;
    return s_chain;
}

void refuseFileOnReadChain(const std::string& p_fileName)
{
    const std::vector<std::string>& chain = readChain();
    // Compares through sameFile instead of by text, leaving it to the system class to decide
    // whether two names mean one file.
    const bool reading = std::any_of(chain.begin(), chain.end(), [&](const std::string& p_file) {
        return sys::QORFile::sameFile(p_file, p_fileName);
    });
    if (!reading)
        return;
    UserMsg message("File %1 is already being read: a file cannot read itself, directly or "
                    "through the files it reads.");
    message.addArg(p_fileName);
    throw file::error(s_className, "invoke", message, errtype::error);
}

// Keeps the file on the read chain while it is processed.
class ReadChainEntry
{
public:
    // Entries must end in the reverse order of their creation, because the destructor removes
    // whatever is last. Local objects guarantee this.
    explicit ReadChainEntry(const std::string& p_fileName) { readChain().push_back(p_fileName); }
    ~ReadChainEntry() { readChain().pop_back(); }
    ReadChainEntry(const ReadChainEntry&) = delete;
    ReadChainEntry& operator=(const ReadChainEntry&) = delete;
};
} // namespace

VDNFileReadExecutor::VDNFileReadExecutor(std::string p_fileKind, bool p_keepCatchMode)
    : m_fileKind(std::move(p_fileKind)), m_keepCatchMode(p_keepCatchMode)
{
}

VDNFileReadExecutor::~VDNFileReadExecutor() = default;

void VDNFileReadExecutor::invoke(const std::vector<std::string>& p_words)
{
    validateAction(p_words);
    // A file read from inside the processing of another one by this same command must not
    // leave the outer processing looking at the inner file's name.
    const std::string outerFileName = m_fileName;
    // Taken before the depth is raised. The outermost call does not restore the name, so
    // m_fileName still holds its file after invoke returns.
    const bool nested = m_depth > 0;
    ++m_depth;
    auto leave = onScopeExit([&] {
        --m_depth;
        if (nested)
            m_fileName = outerFileName;
    });
    if (m_keepCatchMode) {
        readAndProcess(p_words);
        return;
    }
    // Exceptions are caught during the read unless the executor was told to keep the mode. The old
    // mode is put back only when it was off, so a nested read does not switch catching off for the
    // outer one.
    const bool previous = SchedulerObject::setCatchExceptions(true);
    auto restore = onScopeExit([previous] {
        if (!previous)
            SchedulerObject::setCatchExceptions(false);
    });
    readAndProcess(p_words);
}

void VDNFileReadExecutor::readAndProcess(const std::vector<std::string>& p_words)
{
    m_fileName = processParams(p_words);
    if (m_fileName.empty())
        throw vdn::invalid(s_className, "invoke", UserMsg("No file name to open provided."),
                           errtype::error);
    // The object has to exist before FileProcessingScope is entered below.
    ensureFileProcessingObject();
    std::vector<std::string> lines = readLines();
    // Returns normally after the report, so the caller sees no exception and processContents is
    // not called.
    if (emptyInputFile(lines)) {
        ErrorReporter::instance()->report(vdn::error(
            s_className, "invoke", UserMsg("State file contains no data."), errtype::error));
        return;
    }
    // Comes after readLines, which settles the name actually opened, and before the entry is
    // added, since the file would otherwise find itself on the chain.
    refuseFileOnReadChain(m_fileName);
    ReadChainEntry onChain(m_fileName);
    FileProcessingScope scope(m_fileName, m_fileKind);
    processContents(lines, p_words);
}

void VDNFileReadExecutor::ensureFileProcessingObject() const
{
    if (exactObjectExists(std::string(FileProcessingScope::s_objectPath)))
        return;
    VDNBuilder builder(FileProcessingScope::s_objectPath);
    builder.addParam(FileProcessingScope::s_modeParam, "None");
    builder.addParam(FileProcessingScope::s_stackParam, ".");
    builder.popAll();
    VDNCoreAPI::instance()->processVDN(builder.getVDN(), VDN_UPDATE_MODE_ENCLOSING);
    // Looks again instead of relying on processVDN, because the interpreter reports the failure of
    // an outermost text without throwing.
    if (!exactObjectExists(std::string(FileProcessingScope::s_objectPath)))
        throw vdn::invalid(
            s_className, "invoke",
            SystemMsg("Unable to create object %1").addArg(FileProcessingScope::s_objectName),
            errtype::error);
}

// The file's lines with continuations joined and comments removed; m_fileName becomes the name
// of the file actually opened.
std::vector<std::string> VDNFileReadExecutor::readLines()
{
    QORMPStream stream(m_fileName, sys::QORStream::readMode, true);
    m_fileName = stream.getFilename();
    const std::vector<std::string> raw = stream.getFileAsVector();
    stream.close();
    // Joining goes before comment removal, so a "#" also cuts off the text that continuation lines
    // added behind it.
    std::vector<std::string> lines = StringUtilities::removeContinuation(raw);
    for (std::string& line : lines)
        line = removeComment(line);
    return lines;
}

// The lookup uses the name alone and the type is compared afterwards: an object of that name with
// another type does not count.
bool VDNFileReadExecutor::exactObjectExists(const TypeAndName& p_object)
{
    const VDNObject* found = ObjectDB::instance()->getObjectByName(p_object.second);
    return found != nullptr && found->getType() == p_object.first;
}

bool VDNFileReadExecutor::exactObjectExists(const std::string& p_path)
{
    return ObjectDB::instance()->getObjectByPath(p_path) != nullptr;
}

// Unlike exactObjectExists, ignores the type: the name being taken is enough.
bool VDNFileReadExecutor::objectNameExists(const TypeAndName& p_object)
{
    return ObjectDB::instance()->hasObject(p_object.second);
}

// True for a file without lines, and for one holding nothing but blanks and comments. Comments are
// stripped here too, so raw lines may be passed.
bool VDNFileReadExecutor::emptyInputFile(const std::vector<std::string>& p_lines)
{
    return std::all_of(p_lines.begin(), p_lines.end(), [](const std::string& p_line) {
        return StringUtilities::removeWhitespace(removeComment(p_line)).empty();
    });
}

// Cuts at the first "#" that is neither inside double quotes nor escaped: a = "x#y" # z becomes a
// = "x#y" with the blank before the comment kept. The quote state starts afresh on each line, and
// an unclosed quote protects every "#" after it.
std::string VDNFileReadExecutor::removeComment(const std::string& p_line)
{
    bool quoted = false;
    for (std::size_t i = 0; i < p_line.size(); ++i) {
        if (p_line[i] == '"')
            quoted = !quoted;
        else if (p_line[i] == '#' && !quoted && !VDNValueText::isEscapedHash(p_line, i))
            return p_line.substr(0, i);
    }
    return p_line;
}

} // namespace qor
