/*
 * Supplies the session steps for VDNFileReadExecutor: checking the action word, choosing the file
 * name and applying the lines that were read. The name comes from the arguments or else from the
 * SESSION object. The contents are processed as one text, either together with a session update
 * strategy or as plain VDN.
 */
#include "QORVDNCore/ReadSessionExecutor.h"

#include "CommandArguments.h"

#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/StringUtilities.h"

#include <map>

namespace qor
{

namespace
{
const char* const s_className = "ReadSessionExecutor";
const char* const s_actionName = "readsession";
} // namespace

ReadSessionExecutor::ReadSessionExecutor(SessionUpdateStrategy* p_strategy, bool p_keepCatchMode)
    : VDNFileReadExecutor("Session", p_keepCatchMode), m_validNames{"filename"},
      m_strategy(p_strategy)
{
}

ReadSessionExecutor::~ReadSessionExecutor() = default;

void ReadSessionExecutor::validateAction(const std::vector<std::string>& p_words)
{
    checkActionWords(p_words, s_className, {"readsession", "rs"});
}

std::string ReadSessionExecutor::processParams(const std::vector<std::string>& p_words)
{
    std::map<std::string, std::string> values;
    for (auto word = p_words.begin() + 1; word != p_words.end(); ++word) {
        const NamedArgument argument = parseNamedArgument(*word, s_className, s_actionName);
        requireValidName(argument, m_validNames, s_className, s_actionName);
        // A name given twice keeps its last value.
        values[argument.name] = argument.value;
    }
    std::string fileName;
    // A given filename wins over the SESSION object even if its value is empty. An empty name from
    // either source ends in the exception below.
    if (values.count("filename") != 0)
        fileName = values["filename"];
    else if (const VDNObject* session = ObjectDB::instance()->getObjectByName("SESSION"))
        fileName = session->getValue("Session Filename");
    if (fileName.empty())
        throw vdn::invalid(s_className, "invoke", UserMsg("No Filename Specified"), errtype::error);
    return fileName;
}

void ReadSessionExecutor::processContents(std::vector<std::string>& p_lines,
                                          const std::vector<std::string>& /*p_words*/)
{
    const std::string text = StringUtilities::vectorToString(p_lines, "\n");
    if (m_strategy != nullptr) {
        VDNCoreAPI::instance()->processVDNWithSessionUpdate(text, m_strategy);
        return;
    }
    // Meant for the processVDN call that follows, so no other processVDN call may come between the
    // two. The strategy branch returns before this and does not set it.
    VDNInterface::instance()->setBWCForNextProcessVDN(true);
    VDNCoreAPI::instance()->processVDN(text, VDN_UPDATE_MODE_ENCLOSING);
}

} // namespace qor
