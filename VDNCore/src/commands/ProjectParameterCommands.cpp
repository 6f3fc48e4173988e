/*
 * Runs two text commands on parameters that are looked up by name: one gives a parameter a value,
 * the other deletes parameters. Both check their words first, turn each name into an object path
 * with getParameterPath, and then send VDN text through a single processVDN call. An unknown name
 * makes the set command throw, while the delete command skips it and goes on with the rest.
 */
#include "QORVDNCore/SetMVParameterExecutor.h"

#include "QORVDNCore/DeleteMVParamExecutor.h"

#include "QORVDNCore/ExpressionsVDNObject.h"
#include "QORVDNCore/ParameterizationVDNObject.h"
#include "QORVDNCore/VDNCoreAPI.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/StringUtilities.h"
#include "QORVDNParseUtilities/VDNBuilder.h"

namespace qor
{
namespace
{
const char* const s_setClass = "SetMVParameterExecutor";
const char* const s_deleteClass = "DeleteMVParamExecutor";

[[noreturn]] void refuse(const char* p_className, const UserMsg& p_message)
{
    throw vdn::invalid(p_className, "invoke", p_message.str(), 4);
}

void requireWordCount(const char* p_className, bool p_correct)
{
    if (!p_correct)
        refuse(p_className, UserMsg("Did not specify correct number of parameters"));
}

// The expression a field stands for takes the value, unless it already has it.
void addExpressionValue(const VDNObject& p_field, const std::string& p_value, VDNBuilder& p_builder)
{
    const std::string name =
        p_field.hasParam("Expression Name") ? p_field.getValue("Expression Name") : "";
    const VDNObject* expressions =
        VDNCoreAPI::instance()->getObjectByPath(ExpressionsVDNObject::PATH);
    if (expressions != nullptr && expressions->hasParam(name) &&
        expressions->getValue(name) == p_value)
        return;
    // The builder still has the parameter's own block open. Closing it first puts the expressions
    // block beside it instead of inside it, and both go out in the caller's one processVDN call.
    p_builder.popAll();
    p_builder.pushRoot(ExpressionsVDNObject::PATH);
    p_builder.addParam(name, p_value);
}
} // namespace

void SetMVParameterExecutor::invoke(const std::vector<std::string>& p_words)
{
    checkActionWords(p_words, s_setClass, {"setMVParameter", "setExpression"});
    requireWordCount(s_setClass, p_words.size() == 2);
    // The whole assignment has to arrive as one word, since exactly two words are accepted.
    // "width=5" gives the name "width" and the value "5"; "width=" leaves the value empty and is
    // refused.
    const auto [name, value] = StringUtilities::splitString(p_words[1], '=');
    if (name.empty() || value.empty())
        refuse(s_setClass, UserMsg("Invalid expression format: %1\nExpecting 'name = value' "
                                   "format.")
                               .addArg(p_words[1]));
    std::string type;
    std::string method;
    // Fills type and method by reference along with the returned path; an empty path means that
    // the name is unknown.
    const std::string path = ParameterizationVDNObject::getParameterPath(name, type, method);
    if (path.empty())
        refuse(s_setClass,
               UserMsg("The specified Morvane parameter, %1, was not found.").addArg(name));
    if (type == "RESPONSE FIELD")
        refuse(s_setClass, UserMsg("%1 cannot be used to set the value of an %2 Morvane "
                                   "parameter.")
                               .addArg(p_words[0])
                               .addArg(type));
    VDNBuilder builder(path);
    builder.addParam("MV Parameter Value", value);
    const VDNObject* field = VDNCoreAPI::instance()->getObjectByPath(path);
    // The method decides what changes besides "MV Parameter Value": an expression is updated too,
    // or the parameter object adds its own text to the builder. With another method the value
    // alone is written.
    if (method == "Expression") {
        addExpressionValue(*field, value, builder);
    } else if (method == "Parameter") {
        if (const auto* parameterField = dynamic_cast<const ParameterizationVDNObject*>(field))
            parameterField->applyParameterValue(value, false, builder);
    }
    builder.popAll();
    VDNCoreAPI::instance()->processVDN(builder.getVDN(), 1);
}

void DeleteMVParamExecutor::invoke(const std::vector<std::string>& p_words)
{
    ActionWordCheck check;
    check.comparison = ActionWordCheck::Comparison::lowerCased;
    checkActionWords(p_words, s_deleteClass, {"deletemvparam"}, check);
    requireWordCount(s_deleteClass, p_words.size() >= 2);
    std::vector<std::string> paths;
    for (auto name = p_words.begin() + 1; name != p_words.end(); ++name) {
        std::string type;
        std::string method;
        // The lookup requires type and method, but deletion uses just the path.
        const std::string path = ParameterizationVDNObject::getParameterPath(*name, type, method);
        if (!path.empty())
            paths.push_back(path);
    }
    // With no path found, no command is sent. Otherwise one command removes them together: "/A"
    // and "/B" become ">delete /A,/B".
    if (!paths.empty())
        VDNCoreAPI::instance()->processVDN(">delete " + StringUtilities::vectorToString(paths, ","),
                                           1);
}
} // namespace qor
