/*
 * Answers the getrulesinfo action by printing what is known about one object or one parameter to
 * standard output. invoke turns the words into a Query and then takes one of two ways:
 * queryParameter lists the objects that hold the parameter, queryObject dumps one object's
 * children, parameters and scheduler information. Bad arguments and an unknown object throw
 * through refuse, while an unknown parameter only gives a line of output.
 */
#include "QORVDNCore/GetRulesInfoExecutor.h"

#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/Messages.h"
#include "QORException/Error.h"
#include "QORException/Errors.h"
#include "QORUtilities/StringUtilities.h"

#include <iostream>

namespace qor
{

namespace
{
const char* const CLASS_NAME = "GetRulesInfoExecutor";
const char* const ACTION = "getrulesinfo";
const char* const RULER = "********************************";

// Must not return: queryObject uses its pointer straight after the null test and relies on this
// throw.
[[noreturn]] void refuse(const UserMsg& p_message)
{
    throw vdn::invalid(CLASS_NAME, "invoke", p_message, errtype::error);
}

void writeLine(const std::string& p_line)
{
    std::cout << p_line << std::endl;
}

struct Query
{
    // The default lets "getrulesinfo name=/X" query an object without a type word.
    std::string type = "object";
    std::string name;
};

Query readArguments(const std::vector<std::string>& p_words)
{
    Query query;
    for (auto word = p_words.begin() + 1; word != p_words.end(); ++word) {
        // Only the first '=' splits, so "name=a=b" gives the key "name" and the value "a=b".
        // Blanks are kept, so "name =x" has the key "name " and is refused.
        const std::string::size_type equals = word->find('=');
        if (equals == std::string::npos)
            refuse(UserMsg("Syntax error: getrulesinfo [type=object*|parameter] name=objectname"));
        // Keys and the type value ignore case; the name value keeps its case for the lookup.
        const std::string key = StringUtilities::toLowerCase(word->substr(0, equals));
        const std::string value = word->substr(equals + 1);
        if (key == "name")
            query.name = value;
        else if (key == "type")
            query.type = StringUtilities::toLowerCase(value);
        else
            refuse(UserMsg("Invalid parameter in %1: '%2'.").addArg(ACTION).addArg(key));
    }
    // Checked after the loop, so the words may come in either order. A bare "name=" counts as not
    // given, and of repeated keys the last one wins.
    if (query.name.empty())
        refuse(UserMsg("Syntax error: getrulesinfo name must be specified."));
    if (query.type != "object" && query.type != "parameter")
        refuse(UserMsg("Syntax error: getrulesinfo type can be object or parameter."));
    return query;
}

// ", default=..., local type=..., remote type=..." of a parameter's rules; all empty without one.
std::string rulesText(const ParamDefinition* p_param)
{
    const std::string none;
    return ", default=" + (p_param ? p_param->getDefaultValue() : none) +
           ", local type=" + (p_param ? p_param->getLocalType() : none) +
           ", remote type=" + (p_param ? p_param->getRemoteType() : none);
}

void queryParameter(const std::string& p_name)
{
    VDNCoreAPI* facade = VDNCoreAPI::instance();
    VDNCoreAPI::PathValueList pairs;
    facade->getObjectsWithParameter(p_name, pairs);
    if (pairs.empty()) {
        writeLine("Parameter '" + p_name + "' not found.");
        return;
    }
    // The headline's rules come from the first object found; the lines below it give each object's
    // own value. If that object can't be fetched, rulesText gets null and prints its labels with
    // nothing after them.
    const VDNObject* first = facade->getObjectByPath(pairs.front().first);
    writeLine(RULER);
    writeLine("Usage of '" + p_name + "'" + rulesText(first ? first->getParam(p_name) : nullptr));
    writeLine("");
    for (const auto& pair : pairs)
        writeLine(pair.first + ", value=" + pair.second);
}

void writeParameters(const VDNObject& p_object, VDNObject::ParamFilter p_filter)
{
    for (const std::string& name : p_object.getParamNames(p_filter)) {
        const ParamDefinition* param = p_object.getParam(name);
        // A name without a definition is left out. The blank line after the loop closes the
        // section even when nothing was listed.
        if (param != nullptr)
            writeLine("\t" + name + "=" + param->getExpression() + rulesText(param));
    }
    writeLine("");
}

void queryObject(const std::string& p_path)
{
    const VDNObject* object = VDNCoreAPI::instance()->getObjectByPath(p_path);
    if (object == nullptr)
        refuse(UserMsg("getrulesinfo: object %1 does not exist.").addArg(p_path));
    writeLine(RULER);
    writeLine("Current state of " + p_path);
    writeLine("Children:");
    for (const VDNObject* child : object->getChildObjects())
        writeLine("\t" + child->getType() + ":" + child->getName());
    writeLine("");
    writeLine("External Parameters:");
    writeParameters(*object, VDNObject::EXTERNAL_PARAMS);
    writeLine("Internal Parameters:");
    writeParameters(*object, VDNObject::INTERNAL_PARAMS);
    // The scheduler text is written as it comes, with no line break added, hence the explicit
    // flush.
    std::cout << object->getSchedulerInfo() << std::flush;
}
} // namespace

GetRulesInfoExecutor::~GetRulesInfoExecutor() = default;

void GetRulesInfoExecutor::invoke(const std::vector<std::string>& p_words)
{
    checkActionWords(p_words, CLASS_NAME, {ACTION});
    const Query query = readArguments(p_words);
    if (query.type == "parameter")
        queryParameter(query.name);
    else
        queryObject(query.name);
}

} // namespace qor
