/*
 * Builds the command text that copies or renames an object, without changing the model itself. The
 * action words are parsed into two paths, the paths are normalised and checked against each other,
 * and the source object is then written out from the model under the target's path. An optional
 * modifier may edit the lines before the text is returned. A rename is the same copy text with a
 * delete line for the source in front. Failures are thrown as exceptions, while an empty result
 * means that source and target are the same object.
 */
#include "QORVDNCore/VDNCopyImpl.h"

#include "QORVDNCore/CopiedVDNModifer.h"

#include "QORAbstractDataModels/TreeAndLeafReadModel.h"
#include "QORError/Messages.h"
#include "QORException/Error.h"
#include "QORException/Errors.h"
#include "QORUtilities/StringUtilities.h"
#include "QORUtilities/VDNPath.h"
#include "QORVDNParseUtilities/VDNValueText.h"

namespace qor
{

namespace
{
const char* const CLASS_NAME = "VDNCopyImpl";

[[noreturn]] void refuseWords(const UserMsg& p_message)
{
    throw vdn::invalid(CLASS_NAME, "parseParams", p_message, errtype::error);
}

[[noreturn]] void refusePaths(const UserMsg& p_message)
{
    throw data::invalid(CLASS_NAME, "normalisePaths", p_message, errtype::error);
}

[[noreturn]] void refuseCopy(const char* p_template, const std::string& p_path)
{
    throw data::invalid(CLASS_NAME, "performCopy", UserMsg(p_template).addArg(p_path),
                        errtype::error);
}

UserMsg pathsMessage(const char* p_template, const std::string& p_from, const std::string& p_to)
{
    return UserMsg(p_template).addArg(p_from).addArg(p_to);
}

// An action line splits its words at every "," and ends at a "#": a path holding either could
// not be named on the delete line of a rename, which would then delete other objects.
void refuseUnspeakablePath(const std::string& p_path)
{
    // Finds the first offending character only, and the message names that one: a path holding
    // "x,y#z" is refused for its ",".
    const std::string::size_type found = p_path.find_first_of(",#");
    if (found == std::string::npos)
        return;
    refusePaths(UserMsg("Object '%1' cannot be copied or renamed: its path holds '%2', which an "
                        "action argument cannot carry.")
                    .addArg(p_path)
                    .addArg(p_path.substr(found, 1)));
}

// The header of a child block: "TYPE:" alone for a singleton, which the parser reads back as the
// singleton's path; "TYPE: name" for every other object.
std::string headerLine(const VDNPath& p_child)
{
    // The test comes first because a singleton has no name to put behind the colon.
    if (p_child.isSingleton())
        return p_child.getLastType() + ":";
    return VDNPath::headerLine(p_child.getLastType() + ": " + p_child.getLastName());
}

// The parameters in the model's order, then each child's block, without indentation.
void appendBody(const TreeAndLeafReadModel& p_model, const VDNPath& p_path,
                std::vector<std::string>& p_lines)
{
    // Works depth first and writes no header for p_path itself; the caller has to open and close
    // that block. A child's END therefore follows everything nested inside the child.
    std::vector<std::string> names;
    p_model.getParameterNames(p_path, names);
    for (const std::string& name : names)
        p_lines.push_back(name + " = " +
                          VDNValueText::escape(p_model.getParameterValue(p_path, name)));
    std::vector<VDNPath> children;
    p_model.getChildObjectPaths(p_path, children);
    for (const VDNPath& child : children) {
        p_lines.push_back(headerLine(child));
        appendBody(p_model, child, p_lines);
        p_lines.push_back("END");
    }
}

std::string buildCopyText(const TreeAndLeafReadModel& p_model, const VDNPath& p_from,
                          const VDNPath& p_to)
{
    std::string opening;
    std::string closing;
    // The opening and closing lines come from the target path while the body is read from the
    // source, which is how the copied object gets its new name and place.
    p_to.makeVDNPathAndEnd(opening, closing, 2);
    std::vector<std::string> body;
    appendBody(p_model, p_from, body);
    return opening + StringUtilities::vectorToString(body, "\n") + "\n" + closing;
}
} // namespace

CopiedVDNModifer::~CopiedVDNModifer() = default;

VDNCopyImpl::VDNCopyImpl(CopiedVDNModifer* p_modifier) : m_modifier(p_modifier) {}

VDNCopyImpl::~VDNCopyImpl() = default;

// Expects p_from and p_to to be empty on entry, since a parameter missing from the words leaves
// them as they were. When a parameter is given twice, the later one wins.
void VDNCopyImpl::parseParams(const std::vector<std::string>& p_words, std::string& p_from,
                              std::string& p_to)
{
    const std::string action = p_words.empty() ? std::string() : p_words.front();
    // An empty word list gives an empty action and is refused here, which keeps the begin() + 1
    // below within range.
    if (action != "rename" && action != "copy")
        refuseWords(UserMsg("Action '%1' is not supported.").addArg(action));
    for (auto word = p_words.begin() + 1; word != p_words.end(); ++word) {
        // Splits at the first "=", so "from=a=b" gives the value "a=b". A word without "=" keeps
        // an empty name and ends in the bad parameter error.
        const std::string::size_type equals = word->find('=');
        const std::string name = equals == std::string::npos
                                     ? std::string()
                                     : StringUtilities::simplifyWhitespace(word->substr(0, equals));
        const std::string value = StringUtilities::simplifyWhitespace(
            equals == std::string::npos ? *word : word->substr(equals + 1));
        if (name == "from")
            p_from = value;
        else if (name == "to")
            p_to = value;
        else
            refuseWords(UserMsg("Action '%1' is provided with a bad parameter '%2'.")
                            .addArg(action)
                            .addArg(*word));
    }
    // Also guards normalisePaths, which looks at the first character of both values.
    if (p_from.empty() || p_to.empty())
        refuseWords(
            UserMsg("Action '%1' needs a 'from' parameter and a 'to' parameter.").addArg(action));
    normalisePaths(p_from, p_to);
}

// Replaces both values by full paths. The source must be absolute; the target may be absolute or a
// bare name.
void VDNCopyImpl::normalisePaths(std::string& p_from, std::string& p_to)
{
    const VDNPath from(p_from);
    // The root is no object that a copy could recreate.
    if (p_from[0] != '/' || from.empty())
        refusePaths(UserMsg("Copy action has a '%1' parameter that is not a path: '%2'.")
                        .addArg("from")
                        .addArg(p_from));
    VDNPath to;
    // A target without a leading "/" is a new name beside the source: "b" for a BOX named "a"
    // means the BOX named "b" under the same parent. A singleton has no name to exchange, so it is
    // refused.
    if (p_to[0] != '/') {
        if (from.isSingleton())
            refusePaths(pathsMessage(
                "Attempt to copy from singleton to named object (copy from '%1' to '%2').", p_from,
                p_to));
        to = from.getParentObject().getChildPath(from.getLastType(), p_to);
    } else {
        to = VDNPath(p_to);
        if (from.isSingleton() != to.isSingleton())
            refusePaths(pathsMessage("Attempt to copy from singleton to named object or vice "
                                     "versa (copy from '%1' to '%2').",
                                     p_from, p_to));
        // Just the last type has to agree; the parents may differ, so a copy can move to another
        // place in the tree.
        if (from.getLastType() != to.getLastType())
            refusePaths(pathsMessage("Attempt to copy an object to an object of different type "
                                     "(copy from '%1' to '%2').",
                                     p_from, p_to));
    }
    p_from = from.getFullPath();
    p_to = to.getFullPath();
    // Checked on the full paths, because a bare target name shows nothing of the parents it will
    // be placed under.
    refuseUnspeakablePath(p_from);
    refuseUnspeakablePath(p_to);
}

// Hands the normalised source path back through p_from, so that obtainRenameVDN can name it on the
// delete line.
std::string VDNCopyImpl::copyText(const TreeAndLeafReadModel* p_model,
                                  const std::vector<std::string>& p_words,
                                  std::string& p_from) const
{
    std::string to;
    parseParams(p_words, p_from, to);
    const VDNPath fromPath(p_from);
    const VDNPath toPath(to);
    if (!p_model->hasObject(fromPath))
        refuseCopy("Attempt to copy nonexistent object '%1' failed.", p_from);
    std::string text = buildCopyText(*p_model, fromPath, toPath);
    // The modifier sees the finished text line by line, opening and closing lines included. It is
    // called before the two target checks, thus also for a copy whose text is then dropped.
    if (m_modifier != nullptr) {
        std::vector<std::string> lines = StringUtilities::stringToVector(text, '\n');
        m_modifier->modify(fromPath, toPath, lines);
        text = StringUtilities::vectorToString(lines, "\n");
    }
    // Has to precede the existence check: the source is known to exist, so an object copied onto
    // itself would otherwise be refused as an existing target.
    if (fromPath == toPath)
        return std::string();
    if (p_model->hasObject(toPath))
        refuseCopy("Attempt to copy to existing object '%1' failed.", to);
    return text;
}

std::string VDNCopyImpl::obtainCopyVDN(const TreeAndLeafReadModel* p_model,
                                       const std::vector<std::string>& p_words) const
{
    std::string from;
    return copyText(p_model, p_words, from);
}

std::string VDNCopyImpl::obtainRenameVDN(const TreeAndLeafReadModel* p_model,
                                         const std::vector<std::string>& p_words) const
{
    std::string from;
    const std::string copy = copyText(p_model, p_words, from);
    // An empty copy must not get a delete line, or renaming an object to its own name would remove
    // it. Otherwise the delete comes first; the copy text was already taken from the model and
    // does not need the source any more.
    return copy.empty() ? std::string() : ">delete, " + from + "\n" + copy;
}

} // namespace qor
