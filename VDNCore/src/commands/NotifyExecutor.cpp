/*
 * Handles the notify action, by which an outside program reports that a file has changed. invoke
 * reads its words by position through extractParamValue, checks each one, and passes the file name
 * and type to the FileChangeManager. The expected form is "notify op=filechange filename=F
 * type=T", in that order.
 */
#include "QORVDNCore/NotifyExecutor.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORSystem/FileChangeManager.h"
#include "QORUtilities/StringUtilities.h"

namespace qor
{

namespace
{
const char* const CLASS_NAME = "NotifyExecutor";
const char* const ACTION = "notify";

// Both throw helpers are marked as not returning, so the checks in invoke and extractParamValue
// can simply run on after them.
[[noreturn]] void throwWrongCount()
{
    throw vdn::invalid(CLASS_NAME, "invoke",
                       UserMsg("Did not specify correct number of parameters"), errtype::error);
}

[[noreturn]] void throwInvalidParameter(const std::string& p_name)
{
    throw vdn::invalid(CLASS_NAME, "invoke",
                       UserMsg("Invalid parameter in %1: '%2'.").addArg(ACTION).addArg(p_name),
                       errtype::error);
}

void requireValue(const std::pair<std::string, std::string>& p_param)
{
    if (p_param.second.empty())
        throw data::invalid(CLASS_NAME, "invoke",
                            UserMsg("Empty '%1' parameter.").addArg(p_param.first), errtype::error);
}
} // namespace

// The manager is kept as a plain pointer and not deleted here, so it has to outlive this executor.
NotifyExecutor::NotifyExecutor(FileChangeManager* p_fileChangeManager)
    : m_validParams{"op", "filename", "type"}, m_fileChangeManager(p_fileChangeManager)
{
    if (!m_fileChangeManager)
        throw internal::badParam(CLASS_NAME, "NotifyExecutor",
                                 SystemMsg("Null pointer to %1.").addArg("FileChangeManager"),
                                 errtype::error);
    // Done after the null test and once per executor, so the type is known before invoke can
    // report a change.
    m_fileChangeManager->registerExternalFileType("vmz");
}

NotifyExecutor::~NotifyExecutor() = default;

std::pair<std::string, std::string>
NotifyExecutor::extractParamValue(const std::vector<std::string>& p_words,
                                  std::size_t p_position) const
{
    // The caller must have checked that p_position lies within p_words; invoke does so with its
    // size tests.
    const std::string& word = p_words[p_position];
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos)
        throw vdn::invalid(CLASS_NAME, "invoke",
                           UserMsg("Syntax error: %1 parameters should have the format: %2")
                               .addArg(ACTION)
                               .addArg("param=value"),
                           errtype::error);
    std::string name = StringUtilities::removeWhitespace(word.substr(0, equals));
    // An unknown name is refused here whatever its position. Whether a valid name stands in the
    // right place is left to invoke.
    if (m_validParams.count(name) == 0)
        throwInvalidParameter(name);
    return {name, StringUtilities::removeWhitespace(word.substr(equals + 1))};
}

void NotifyExecutor::invoke(const std::vector<std::string>& p_words)
{
    checkActionWords(p_words, CLASS_NAME, {ACTION});
    if (p_words.size() < 2)
        throwWrongCount();
    // The operation is read before the full count is required, so "notify op=other" with just two
    // words is accepted.
    const auto op = extractParamValue(p_words, 1);
    if (op.first != "op")
        throwInvalidParameter(op.first);
    requireValue(op);
    if (op.second != "filechange")
        return; // other operations are accepted and ignored
    if (p_words.size() < 4)
        throwWrongCount();
    const auto fileName = extractParamValue(p_words, 2);
    // A valid name in the wrong place, such as type before filename, ends the call without an
    // error and without a notification.
    if (fileName.first != "filename")
        return;
    requireValue(fileName);
    const auto type = extractParamValue(p_words, 3);
    if (type.first != "type")
        return;
    requireValue(type);
    // Words after the fourth are not looked at.
    m_fileChangeManager->registerExternalFileChange(fileName.second, type.second);
}

} // namespace qor
