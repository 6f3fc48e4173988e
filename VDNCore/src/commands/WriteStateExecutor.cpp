/*
 * Saves the object database as a state text, to a file named in the command or in the STATE
 * object. invoke() runs three steps in order: initializeAction settles the object list, mode and
 * file name and opens the stream, writeStateData writes the chosen objects, and finalizeAction
 * commits. The steps share m_stateStream and m_fileName, which are set in openFile and dropped
 * when invoke ends, however it ends. Objects go out as nested blocks, so one already contained in
 * a written ancestor is not written again. Types and parameters on the purge lists are filtered
 * out along the way.
 */
#include "QORVDNCore/WriteStateExecutor.h"

#include "QORVDNCore/CameraPositionUpdaterIF.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/StateChangeObserver.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNObject.h"

#include "ScopeExit.h"

#include "QORError/ErrorReporter.h"
#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORSystem/AtomicFileWriter.h"
#include "QORSystem/FileChangeManager.h"
#include "QORSystem/FileSystem.h"
#include "QORUtilities/PathUtils.h"
#include "QORUtilities/StringUtilities.h"
#include "QORUtilities/VDNPath.h"
#include "QORUtilities/cTime.h"
#include "QORVDNParseUtilities/MiniVDNParser.h"

#include <cerrno>
#include <sstream>

namespace qor
{

namespace
{
const char* const CLASS_NAME = "WriteStateExecutor";
const char* const ACTION = "savestate";
const char* const BANNER = "VYK-13.0 build 2010.10.03-23.02";
const std::size_t LINE_WIDTH = 80;

// Objects of these types get no block of their own, neither at the top of a save nor nested inside
// another object. ROOT is here because its contents are saved as separate top-level blocks.
const char* const PURGED_TYPES[] = {"ROOT", "RULES", "SYMBOL", "STATE", "SESSION", "ANIMATION",
                                    "KEYFRAME", "EXPRESSION EVALUATOR", "EXPRESSION PREVIEW",
                                    "INTERNAL POINT", "INTERNAL POINT CLOUD", "INTERNAL TABLE",
                                    "INTERNAL COMMENT", "DOMAIN GROUP",
                                    // What the file readers are reading now: a snapshot of it
                                    // would set that status in the middle of a later read.
                                    "FILE PROCESSING"};
// For objects of these types only the "Domain List" parameter is left out; the rest of the object
// is still saved.
const char* const DOMAIN_LIST_TYPES[] = {
    "BOUNDARY",           "COMPOSITE",   "COMPOSITE INTER BLOCK",
    "COMPOSITE PERIODIC", "PRIMITIVE2D", "PRIMITIVE3D"};
const char* const VIEWPORT_PARAMS[] = {"Viewer Eye Point", "Viewer Camera Z",
                                       "Viewer Eye Separation"};

// The messages of the command, each built in one place.
[[noreturn]] void throwSyntaxError()
{
    throw vdn::invalid(CLASS_NAME, "invoke",
                       UserMsg("Syntax error: %1 parameters should have the format: %2")
                           .addArg(ACTION)
                           .addArg("param=value"),
                       errtype::error);
}

[[noreturn]] void throwInvalidParameter(const std::string& p_name)
{
    throw vdn::invalid(CLASS_NAME, "invoke",
                       UserMsg("Invalid parameter in %1: '%2'.").addArg(ACTION).addArg(p_name),
                       errtype::error);
}

[[noreturn]] void throwInvalidMode(const std::string& p_value)
{
    throw data::invalid(CLASS_NAME, "invoke",
                        UserMsg("Invalid parameter value: '%1'.").addArg(p_value), errtype::error);
}

// Reached only by a mode taken from the STATE object: a mode given in the command was already
// checked against m_validModes in readArguments.
[[noreturn]] void throwUnknownDefaultMode()
{
    throw vdn::invalid(CLASS_NAME, "invoke", UserMsg("Invalid parameter value: %1.").addArg("mode"),
                       errtype::error);
}

[[noreturn]] void throwOverwriteNotAllowed(const std::string& p_fileName)
{
    throw file::error(CLASS_NAME, "invoke", UserMsg("Overwrite not allowed: %1").addArg(p_fileName),
                      errtype::error);
}

[[noreturn]] void throwStatusError(const std::string& p_fileName, int p_errno)
{
    throw file::error(CLASS_NAME, "invoke",
                      UserMsg("File status error: '%1' - %2.")
                          .addArg(p_fileName)
                          .addArg(Error::getSystemError(p_errno)),
                      errtype::error);
}

// A failure of the file system while saving: names the file the user asked for, then what failed
// (which may name the temporary file beside it).
[[noreturn]] void throwSaveFailed(const std::string& p_fileName, const Error& p_cause)
{
    throw file::error(CLASS_NAME, "invoke",
                      UserMsg("The state file %1 was not saved: %2")
                          .addArg(p_fileName)
                          .addArg(p_cause.getMessage()),
                      errtype::error);
}

// Reports instead of throwing, so one unknown name in the list does not stop the other objects
// from being saved.
void reportMissingObject(const std::string& p_name)
{
    ErrorReporter::instance()->report(data::invalid(
        CLASS_NAME, "writeStateData",
        UserMsg("Cannot find object %1. No state written for that object.").addArg(p_name),
        errtype::error));
}

// A missing object, a missing parameter and an empty value all give an empty string, so callers
// need no separate null test before applying their defaults.
std::string settingOf(const VDNObject* p_state, const std::string& p_name)
{
    return p_state && p_state->hasParam(p_name) ? p_state->getValue(p_name) : std::string();
}

std::string header()
{
    std::ostringstream text;
    text << "# State file created: " << cTime() << "\n# " << BANNER << "\n\n";
    return text.str();
}

const VDNObject* findListed(const std::string& p_name)
{
    ObjectDB* database = ObjectDB::instance();
    // A "/" or ":" marks the entry as a path, such as "/A/B:C"; a bare word such as "C" is looked
    // up by name instead.
    if (p_name.find_first_of("/:") != std::string::npos)
        return database->getObjectByPath(p_name);
    return database->getObjectByName(p_name);
}

// Goes by the object's name, not its type. Only writeOneObject asks this; a child reached through
// validatedParameters is judged by isValidForWriting alone.
bool isDataReaderWithoutResults(const VDNObject* p_object)
{
    return p_object->getName() == "DATA READER" &&
           settingOf(p_object, "Current Results File").empty();
}
} // namespace

// What the command itself gave. The two flags keep "given but empty" apart from "not given",
// because only a parameter that was not given falls back to the STATE object.
struct WriteStateExecutor::Arguments
{
    std::string fileName;
    std::string mode;
    std::vector<std::string> objects;
    bool hasFileName = false;
    bool hasMode = false;
};

// Both pointers may be null: each later use is guarded, and the save then simply skips that
// notification. The file type is registered here so that it is known before finalizeAction reports
// a change under it.
WriteStateExecutor::WriteStateExecutor(FileChangeManager* p_fileChangeManager,
                                       StateChangeObserver* p_stateChangeObserver,
                                       const std::string& p_fileType)
    : m_validParams{"filename", "mode", "object"}, m_validModes{"none", "overwrite"},
      m_purgedTypes(std::begin(PURGED_TYPES), std::end(PURGED_TYPES)),
      m_fileChangeManager(p_fileChangeManager), m_stateChangeObserver(p_stateChangeObserver),
      m_fileType(p_fileType)
{
    // One type may have several entries, as VIEWPORT MANAGER has below, so isPurgedParameter must
    // search the whole range of a type.
    for (const char* type : DOMAIN_LIST_TYPES)
        m_purgedParams.emplace(type, "Domain List");
    for (const char* name : VIEWPORT_PARAMS)
        m_purgedParams.emplace("VIEWPORT MANAGER", name);
    if (m_fileChangeManager)
        m_fileChangeManager->registerFileType(m_fileType);
}

WriteStateExecutor::~WriteStateExecutor() = default;

void WriteStateExecutor::registerCameraPositionUpdater(CameraPositionUpdaterIF* p_updater)
{
    m_cameraUpdater = p_updater;
}

void WriteStateExecutor::addObjectTypeToPurge(const std::string& p_type)
{
    m_purgedTypes.insert(p_type);
}

void WriteStateExecutor::addParameterToPurge(const std::string& p_type,
                                             const std::string& p_parameter)
{
    m_purgedParams.emplace(p_type, p_parameter);
}

// Accepts null and answers false for it. The test is by exact type, so a type added through
// addObjectTypeToPurge takes effect from the next save.
bool WriteStateExecutor::isValidForWriting(const VDNObject* p_object) const
{
    return p_object && m_purgedTypes.count(p_object->getType()) == 0;
}

bool WriteStateExecutor::parentAlreadyWritten(const std::string& p_path,
                                              const std::set<std::string>& p_writtenPaths)
{
    // A written path followed by "/" is a prefix that ends just before one of the path's "/":
    // looking each of those prefixes up costs the depth, not the number of written paths.
    for (std::size_t slash = p_path.find('/', 1); slash != std::string::npos;
         slash = p_path.find('/', slash + 1)) {
        // For "/A/B/C" the lookups are "/A" and then "/A/B". Starting the search at 1 passes over
        // the leading slash, so no empty prefix is tried, and "/AB" is not mistaken for something
        // inside "/A".
        if (p_writtenPaths.count(p_path.substr(0, slash)) != 0)
            return true;
    }
    return false;
}

void WriteStateExecutor::invoke(const std::vector<std::string>& p_words)
{
    // Whatever ends the save, the stream is closed and an unfinished temporary file removed.
    auto closeStream = onScopeExit([this] {
        // After a successful save the stream is already gone and this does nothing more. After an
        // exception it drops the uncommitted writer, leaving no stream or name behind for the next
        // command.
        m_stateStream.reset();
        m_fileName.clear();
    });
    std::string objectList;
    const std::string fileName = initializeAction(p_words, objectList);
    writeStateData(StringUtilities::stringToVector(objectList, ','));
    finalizeAction(fileName);
}

// Needs at least one word, since it starts after the action word; checkActionWords in
// initializeAction has made sure of that. A repeated "filename" or "mode" replaces the earlier
// one, while each "object" adds to the list.
WriteStateExecutor::Arguments
WriteStateExecutor::readArguments(const std::vector<std::string>& p_words) const
{
    Arguments arguments;
    for (auto word = p_words.begin() + 1; word != p_words.end(); ++word) {
        // Only the first "=" separates, so "filename=a=b" gives the value "a=b".
        const std::size_t equals = word->find('=');
        if (equals == std::string::npos)
            throwSyntaxError();
        const std::string name = StringUtilities::removeWhitespace(word->substr(0, equals));
        const std::string value = StringUtilities::removeWhitespace(word->substr(equals + 1));
        if (m_validParams.count(name) == 0)
            throwInvalidParameter(name);
        if (name == "filename") {
            arguments.fileName = value;
            arguments.hasFileName = true;
        } else if (name == "mode") {
            if (m_validModes.count(value) == 0)
                throwInvalidMode(value);
            arguments.mode = value;
            arguments.hasMode = true;
        } else {
            arguments.objects.push_back(value);
        }
    }
    return arguments;
}

std::string WriteStateExecutor::initializeAction(const std::vector<std::string>& p_words,
                                                 std::string& p_objectList)
{
    // Everything that can be refused in the command is checked before openFile, so a bad argument
    // leaves an existing state file as it was.
    checkActionWords(p_words, CLASS_NAME, {ACTION});
    // Done before any object is read for the save, so that changes the updater makes in the
    // database are part of the saved text.
    if (m_cameraUpdater)
        m_cameraUpdater->updateCameraPosition();

    const VDNObject* state = ObjectDB::instance()->getObjectByPath("/STATE");
    p_objectList = settingOf(state, "Save State Objects");
    const Arguments arguments = readArguments(p_words);
    // Objects named in the command replace the stored list; they are not added to it. Joining and
    // splitting again lets one argument carry several names: "object=/A,/B" with "object=/C"
    // becomes "/A,/B,/C".
    if (!arguments.objects.empty())
        p_objectList = StringUtilities::vectorToString(arguments.objects, ",");
    p_objectList = StringUtilities::vectorToString(
        PathUtils::normalisePathsBwdComp(StringUtilities::stringToVector(p_objectList, ',')), ",");

    std::string mode = arguments.hasMode ? arguments.mode : settingOf(state, "Save State Mode");
    // The default must be filled in before the next statement, which writes to mode[0].
    if (mode.empty())
        mode = "overwrite";
    // The command takes "none" and "overwrite", while openFile compares with "None" and
    // "Overwrite". Raising the first letter makes both spellings meet; other differences in case,
    // such as "NONE", are refused there. The cast is needed because toupper is undefined for
    // negative char values.
    mode[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(mode[0])));
    // The flag decides, not the content: "filename=" selects an empty name and not the stored one.
    std::string fileName =
        arguments.hasFileName ? arguments.fileName : settingOf(state, "State Filename");

    openFile(fileName, mode);
    write(header());
    return fileName;
}

// Mode "None" demands that the file does not exist yet, so ENOENT is the one status that lets the
// save go on. Status 0 means the file is there, and other codes are reported as errors because
// they leave its existence open.
void WriteStateExecutor::openFile(const std::string& p_fileName, const std::string& p_mode)
{
    if (p_mode == "None") {
        const int status = sys::FileSystem::instance().statusError(p_fileName);
        if (status == 0)
            throwOverwriteNotAllowed(p_fileName);
        if (status != ENOENT)
            throwStatusError(p_fileName, status);
    } else if (p_mode != "Overwrite") {
        throwUnknownDefaultMode();
    }
    // Kept for write(), which has to name the requested file when a later write fails.
    m_fileName = p_fileName;
    try {
        m_stateStream = std::make_unique<sys::AtomicFileWriter>(
            p_fileName, sys::AtomicFileWriter::Mode::replace);
    } catch (const file::error& cause) {
        throwSaveFailed(p_fileName, cause);
    }
}

// Needs the stream from openFile. File errors are rethrown with the requested name in front; other
// exceptions pass through unchanged.
void WriteStateExecutor::write(const std::string& p_text)
{
    try {
        m_stateStream->write(p_text);
    } catch (const file::error& cause) {
        throwSaveFailed(m_fileName, cause);
    }
}

// An empty list means the whole database. Otherwise the names are handled in list order, and one
// set of written paths covers them all: after "/A", a listed "/A/B" is skipped because the block
// of "/A" already holds it.
void WriteStateExecutor::writeStateData(const std::vector<std::string>& p_objectNames)
{
    std::set<std::string> writtenPaths;
    auto writeUnlessInside = [&](const VDNObject* p_object) {
        const std::string& path = p_object->getPath();
        if (parentAlreadyWritten(path, writtenPaths))
            return;
        writeOneObject(p_object);
        // Also when nothing was written: the descendants of a skipped object are skipped too.
        writtenPaths.insert(path);
    };
    auto writeAll = [&]() {
        // The ancestor test looks only at objects handled earlier, so it depends on a parent
        // coming before its descendants in this sequence.
        for (const VDNObject* object : ObjectDB::instance()->getAllObjects())
            writeUnlessInside(object);
    };
    if (p_objectNames.empty()) {
        writeAll();
        return;
    }
    for (const std::string& name : p_objectNames) {
        const VDNObject* object = findListed(name);
        if (!object)
            reportMissingObject(name);
        else if (object == ObjectDB::instance()->getRoot())
            writeAll(); // the root is never written itself: naming it saves what it holds
        else
            writeUnlessInside(object);
    }
}

// The block is built completely in memory before the single write. The path supplies the enclosing
// header lines and their endings, and its size sets the indentation of the body: a path of two
// levels starts its parameters at 4 spaces.
void WriteStateExecutor::writeOneObject(const VDNObject* p_object)
{
    if (!isValidForWriting(p_object) || isDataReaderWithoutResults(p_object))
        return;
    const VDNPath path(p_object->getPath());
    std::string opening;
    std::string closing;
    path.makeVDNPathAndEnd(opening, closing, 2);
    write(opening + validatedParameters(p_object, path.size()) + closing);
}

bool WriteStateExecutor::isPurgedParameter(const std::string& p_type,
                                           const std::string& p_name) const
{
    const auto purged = m_purgedParams.equal_range(p_type);
    for (auto entry = purged.first; entry != purged.second; ++entry) {
        if (entry->second == p_name)
            return true;
    }
    return false;
}

std::string WriteStateExecutor::parameterLines(const VDNObject* p_object, std::size_t p_depth) const
{
    const std::string indent(2 * p_depth, ' ');
    const int level = static_cast<int>(p_depth) + 1;
    std::string text;
    for (const auto& entry : p_object->getParams(2, false)) {
        // Parameters with blank values are left out, so the text does not record that they were
        // set.
        if (StringUtilities::removeWhitespace(entry.second).empty() ||
            isPurgedParameter(p_object->getType(), entry.first))
            continue;
        // The value protected as the state text protects it, so that "#" and a final "\" read
        // back unchanged.
        const std::string line = MiniVDNParser::parameterLine(entry.first, entry.second) + "\n";
        text += indent + StringUtilities::splitStringToSize(line, level, LINE_WIDTH);
    }
    return text;
}

// Recurses through the children, each nested one level deeper. With depth 1, a child's header and
// END stand at 2 spaces and its parameters at 4. Skipping a purged child drops its whole subtree,
// because the recursion never enters it.
std::string WriteStateExecutor::validatedParameters(const VDNObject* p_object,
                                                    std::size_t p_depth) const
{
    std::string text = parameterLines(p_object, p_depth);
    const std::string indent(2 * p_depth, ' ');
    for (const VDNObject* child : p_object->getChildObjects()) {
        if (!isValidForWriting(child))
            continue;
        text += indent + VDNPath::headerLine(child->getTypeNameString()) + "\n";
        text += validatedParameters(child, p_depth + 1);
        text += indent + "END\n";
    }
    return text;
}

void WriteStateExecutor::finalizeAction(const std::string& p_fileName)
{
    try {
        // Until this succeeds the new text does not count as saved. A failure leaves the change
        // manager unnotified and the dirty mark untouched.
        m_stateStream->commit();
    } catch (const file::error& cause) {
        throwSaveFailed(p_fileName, cause);
    }
    // The writer is released before the notification, so those who react to it do not meet a
    // stream still held open here.
    m_stateStream.reset();
    if (m_fileChangeManager)
        m_fileChangeManager->registerFileChange(p_fileName, m_fileType,
                                                FileChangeManager::FILE_WRITTEN);
    if (m_stateChangeObserver)
        m_stateChangeObserver->setDBStateDirty(false);
}

} // namespace qor
