/*
 * Handles getstate, or "s" for short: gathers object names from the command words, asks ObjectDB
 * for their state as one text, and prints that text or appends it to a file. A file name word is
 * known by its prefix, so it may stand anywhere among the names.
 */
#include "QORVDNCore/GetStateExecutor.h"

#include "QORVDNCore/ObjectDB.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORSystem/AtomicFileWriter.h"
#include "QORUtilities/PathUtils.h"
#include "QORUtilities/StringUtilities.h"

#include <iostream>

namespace qor
{

namespace
{
const char* const CLASS_NAME = "GetStateExecutor";

// Whitespace is simplified first so that a blank before the '=' is accepted too. The match is
// case-sensitive.
bool isFileNameWord(const std::string& p_word)
{
    const std::string simplified = StringUtilities::simplifyWhitespace(p_word);
    return StringUtilities::startsWith(simplified, "filename=") ||
           StringUtilities::startsWith(simplified, "filename =");
}

void appendToFile(const std::string& p_fileName, const std::string& p_text)
{
    try {
        sys::AtomicFileWriter file(p_fileName, sys::AtomicFileWriter::Mode::append);
        file.write(p_text);
        file.commit();
    } catch (const file::error& cause) {
        throw file::error(CLASS_NAME, "invoke",
                          UserMsg("The state could not be written to %1: %2")
                              .addArg(p_fileName)
                              .addArg(cause.getMessage()),
                          errtype::error);
    }
}
} // namespace

GetStateExecutor::GetStateExecutor() = default;
// Takes nothing from the source: the base is built by its default constructor.
GetStateExecutor::GetStateExecutor(const GetStateExecutor&) : ActionExecutor() {}
GetStateExecutor::~GetStateExecutor() = default;

void GetStateExecutor::invoke(const std::vector<std::string>& p_words)
{
    checkActionWords(p_words, CLASS_NAME, {"getstate", "s"});
    std::vector<std::string> names;
    std::string fileName;
    // The first word is the action itself. A later file name word replaces an earlier one, and
    // "filename=" without a value leaves fileName empty, which means standard output.
    for (auto word = p_words.begin() + 1; word != p_words.end(); ++word) {
        const std::string trimmed = StringUtilities::removeWhitespace(*word);
        if (isFileNameWord(trimmed))
            fileName = StringUtilities::removeWhitespace(trimmed.substr(trimmed.find('=') + 1));
        else if (StringUtilities::startsWith(trimmed, "/"))
            names.push_back(PathUtils::normalisePathBwdComp(trimmed));
        else
            names.push_back(trimmed);
    }
    const std::string text = ObjectDB::instance()->getState(names);
    if (fileName.empty()) {
        std::cout << text << std::endl;
        return;
    }
    // The line break matches the one printed to standard output and keeps appended states apart.
    appendToFile(fileName, text + "\n");
}

} // namespace qor
