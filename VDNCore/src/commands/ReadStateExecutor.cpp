/*
 * Reads a state file into the object database. processParams takes the settings from the STATE
 * object or the type's parameters and lets the arguments override them. processContents then
 * clears deletable objects in overwrite mode, filters the file block by block through keepBlock,
 * submits what is left and records the settings in STATE. The mode, load and STATE-present fields
 * carry the result of processParams into processContents, so processParams must run first. Derived
 * classes can step in through componentProcessing and endActions.
 */
#include "QORVDNCore/ReadStateExecutor.h"

#include "CommandArguments.h"

#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORSystem/FileChangeManager.h"
#include "QORUtilities/RawAction.h"
#include "QORUtilities/StringUtilities.h"
#include "QORVDNParseUtilities/MiniVDNParser.h"
#include "QORVDNParseUtilities/VDNBuilder.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace qor
{

namespace
{
const char* const CLASS_NAME = "ReadStateExecutor";
const char* const ACTION = "readstate";
const char* const FILE_TYPE = "kst";

// A block of one of these types is kept just when that exact object already exists, and an
// existing object of these types is not replaced by one of another type with the same name.
// keepBlock applies both rules.
const char* const RESULTS_DEFINED_TYPES[] = {"BOUNDARY",
                                             "COMPOSITE",
                                             "COMPOSITE INTER BLOCK",
                                             "COMPOSITE PERIODIC",
                                             "DOMAIN",
                                             "PRIMITIVE2D",
                                             "PRIMITIVE3D",
                                             "RES PARTICLE TRACK",
                                             "ROOT",
                                             "RULES",
                                             "SCALAR VARIABLE",
                                             "SUBDOMAIN",
                                             "VECTOR VARIABLE",
                                             "WIREFRAME"};

std::string withCapital(std::string p_text)
{
    // toupper is undefined for negative char values, hence the cast to unsigned char. The other
    // letters stay as they are: "append" becomes "Append".
    if (!p_text.empty())
        p_text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(p_text[0])));
    return p_text;
}

std::string valueOf(const std::map<std::string, std::string>& p_values, const char* p_name)
{
    const auto found = p_values.find(p_name);
    return found == p_values.end() ? std::string() : found->second;
}

// Deletes through the delete command with the paths as its words: no text is built, so no path
// is split or read as anything but one path.
void deleteObjects(const std::vector<std::string>& p_paths)
{
    VDNInterface::instance()->doAction(RawAction("delete", p_paths));
}

bool isHeaderLine(const std::string& p_line)
{
    // The comment is removed first so that text after the header cannot affect how the line is
    // classified.
    return MiniVDNParser::determineLineType(VDNFileReadExecutor::removeComment(p_line)) ==
           MiniVDNParser::OBJECT_LINE;
}
} // namespace

ReadStateExecutor::ReadStateExecutor(FileChangeManager* p_fileChangeManager, bool p_keepCatchMode)
    : VDNFileReadExecutor("State", p_keepCatchMode), m_validParams{"filename", "mode", "load"},
      m_validModes{"overwrite", "append"},
      m_resObjectTypes(std::begin(RESULTS_DEFINED_TYPES), std::end(RESULTS_DEFINED_TYPES)),
      m_fileChangeManager(p_fileChangeManager)
{
    // The manager may be null; this registration and the one in processContents are then skipped.
    if (m_fileChangeManager)
        m_fileChangeManager->registerFileType(FILE_TYPE);
}

ReadStateExecutor::~ReadStateExecutor() = default;

void ReadStateExecutor::addValidParam(const std::string& p_name)
{
    // Stored in lower case because processParams lowers each argument name before the check. An
    // added name is accepted there, but processParams itself does nothing with its value.
    m_validParams.insert(StringUtilities::toLowerCase(p_name));
}

bool ReadStateExecutor::isResDefinedObject(const TypeAndName& p_object) const
{
    return m_resObjectTypes.count(p_object.first) != 0;
}

void ReadStateExecutor::validateAction(const std::vector<std::string>& p_words)
{
    checkActionWords(p_words, CLASS_NAME, {ACTION});
}

void ReadStateExecutor::readDefaults(std::string& p_fileName)
{
    const VDNObject* state = ObjectDB::instance()->getObjectByName("STATE");
    // Noted before the file is applied. If the file itself creates the STATE object,
    // processContents does not update it afterwards.
    m_statePresent = state != nullptr;
    std::map<std::string, std::string> settings;
    if (state)
        settings = state->getParams(2, false);
    else
        settings = VDNCoreAPI::instance()->getParamsForObjectType("STATE", 2);
    p_fileName = valueOf(settings, "State Filename");
    m_readStateMode = valueOf(settings, "Read State Mode");
    m_loadData = StringUtilities::isTrue(valueOf(settings, "Load Data"));
}

std::string ReadStateExecutor::processParams(const std::vector<std::string>& p_words)
{
    std::string fileName;
    readDefaults(fileName);
    for (auto word = p_words.begin() + 1; word != p_words.end(); ++word) {
        NamedArgument argument = parseNamedArgument(*word, CLASS_NAME, ACTION);
        argument.name = StringUtilities::toLowerCase(argument.name);
        requireValidName(argument, m_validParams, CLASS_NAME, ACTION);
        if (argument.name == "filename") {
            fileName = argument.value;
        } else if (argument.name == "mode") {
            const std::string mode = StringUtilities::toLowerCase(argument.value);
            // The check ignores case, but the message quotes the value as it was typed.
            if (m_validModes.count(mode) == 0)
                throw data::invalid(
                    CLASS_NAME, "invoke",
                    UserMsg("Invalid parameter value: '%1'.").addArg(argument.value),
                    errtype::error);
            m_readStateMode = mode;
        } else if (argument.name == "load") {
            m_loadData = StringUtilities::isTrue(argument.value);
        }
    }
    // Brings the argument and the default to the same form, since processContents compares with
    // "Overwrite". "OVERWRITE" as an argument is first lowered to "overwrite" and then becomes
    // "Overwrite". A default gets its capital here too, but is not checked against m_validModes.
    m_readStateMode = withCapital(m_readStateMode);
    return fileName;
}

void ReadStateExecutor::processContents(std::vector<std::string>& p_lines,
                                        const std::vector<std::string>& p_words)
{
    // Must come before loadStateData: keepBlock compares each block with the objects that exist at
    // that moment, so names freed here no longer clash with the file's blocks.
    if (m_readStateMode == "Overwrite")
        clearStateForOverwrite();
    std::string extraText;
    // The hook gets the lines by reference, so its changes are in place when loadStateData filters
    // them. Its extra text is sent later, together with the STATE update.
    componentProcessing(p_lines, extraText, p_words);
    // The file may read another state file through this same command, which sets these fields
    // for its own read; this read ends with its own.
    const std::string mode = m_readStateMode;
    const bool loadData = m_loadData;
    const bool statePresent = m_statePresent;
    loadStateData(p_lines);
    m_readStateMode = mode;
    m_loadData = loadData;
    m_statePresent = statePresent;
    if (m_statePresent)
        updateStateObject(extraText);
    if (m_fileChangeManager)
        m_fileChangeManager->registerFileChange(getFileName(), FILE_TYPE,
                                                FileChangeManager::FILE_READ);
    endActions();
}

void ReadStateExecutor::componentProcessing(std::vector<std::string>&, std::string&,
                                            const std::vector<std::string>&)
{
}

void ReadStateExecutor::endActions() {}

void ReadStateExecutor::clearStateForOverwrite()
{
    // A copy: the cached list follows the deletions.
    const std::vector<std::string> paths(
        ObjectDB::instance()->getAllObjectPathsByCategory("deletable").begin(),
        ObjectDB::instance()->getAllObjectPathsByCategory("deletable").end());
    if (!paths.empty())
        deleteObjects(paths);
}

void ReadStateExecutor::updateStateObject(const std::string& p_extraText) const
{
    VDNBuilder builder("/STATE");
    builder.addParam("State Filename", getFileName());
    builder.addParam("Read State Mode", m_readStateMode);
    builder.addParam("Load Data", m_loadData ? "True" : "False");
    builder.popAll();
    VDNCoreAPI::instance()->processVDN(builder.getVDN() + "\n" + p_extraText,
                                       VDN_UPDATE_MODE_ENCLOSING);
}

// Decides whether a top-level block is submitted, judging it by its first header line; nested
// objects are not looked at. Despite being const, it can delete an object from the database, so
// call it once per block and before the kept text is processed.
bool ReadStateExecutor::keepBlock(const std::vector<std::string>& p_block) const
{
    const auto header = std::find_if(p_block.begin(), p_block.end(), isHeaderLine);
    if (header == p_block.end())
        return false;
    const TypeAndName object =
        VDNObject::splitObjectTypeAndName(VDNFileReadExecutor::removeComment(*header));
    // An object without a name cannot clash with another object's name.
    if (object.second.empty())
        return true;
    if (isResDefinedObject(object))
        return exactObjectExists(object);
    if (!objectNameExists(object))
        return true;
    const VDNObject* existing = ObjectDB::instance()->getObjectByName(object.second);
    if (!existing)
        return true;
    // The names match but the types differ here, because results-defined blocks were settled
    // above. With an existing "DOMAIN:Tank", a block "PLANE:Tank" is dropped and the domain stays.
    if (isResDefinedObject({existing->getType(), existing->getName()}))
        return false;
    // An object of another type has to go before the block can take its name: "PLANE:Cut" removes
    // an existing "LINE:Cut". With equal types nothing is deleted, and the block is applied to the
    // existing object.
    if (existing->getType() != object.first)
        deleteObjects({existing->getPath()});
    return true;
}

void ReadStateExecutor::loadStateData(const std::vector<std::string>& p_lines)
{
    std::vector<std::string> kept;
    std::vector<std::string> block;
    int depth = 0;
    for (const std::string& line : p_lines) {
        // Each line is collected, including those before a header, so comments or blank lines
        // between two blocks travel with the later one and are dropped if it is.
        block.push_back(line);
        const int type = MiniVDNParser::determineLineType(line);
        if (type == MiniVDNParser::OBJECT_LINE) {
            // An object with one nested object takes the depth through 1, 2, 1 and 0, so its inner
            // END does not close the block. The decrement runs on END lines alone, thanks to the
            // short-circuit. A stray END takes the depth to -1 and also closes what was collected;
            // having no header, that is dropped, and the reset keeps it from upsetting the next
            // block.
            ++depth;
        } else if (type == MiniVDNParser::END_LINE && --depth < 1) {
            if (keepBlock(block))
                kept.insert(kept.end(), block.begin(), block.end());
            block.clear();
            depth = 0;
        }
    }
    // What follows the last complete block never became a block: dropped.
    if (kept.empty())
        return;
    // Set directly before its processVDN call, and after the early return, so that it is not left
    // over for an unrelated call when no block was kept.
    VDNInterface::instance()->setBWCForNextProcessVDN(true);
    VDNCoreAPI::instance()->processVDN(StringUtilities::vectorToString(kept, "\n"),
                                       VDN_UPDATE_MODE_CLOSE);
}

} // namespace qor
