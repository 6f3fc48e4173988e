/*
 * Splits and checks the name=value arguments of commands: a caller parses a word, then passes the
 * result to the name check, and both throw vdn::invalid under the caller's own class and command
 * name.
 */
#include "CommandArguments.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/StringUtilities.h"

namespace qor
{

NamedArgument parseNamedArgument(const std::string& p_word, const char* p_className,
                                 const char* p_actionName)
{
    // Only the first equals sign separates: "a=b=c" gives the name "a" and the value "b=c", and
    // "=x" gives an empty name.
    const std::string::size_type equals = p_word.find('=');
    if (equals == std::string::npos) {
        UserMsg message("Syntax error: %1 parameters should have the format: %2");
        message.addArg(p_actionName).addArg("param=value");
        throw vdn::invalid(p_className, "invoke", message, errtype::error);
    }
    return NamedArgument{StringUtilities::removeWhitespace(p_word.substr(0, equals)),
                         StringUtilities::removeWhitespace(p_word.substr(equals + 1))};
}

void requireValidName(const NamedArgument& p_argument, const std::set<std::string>& p_validNames,
                      const char* p_className, const char* p_actionName)
{
    if (p_validNames.count(p_argument.name) != 0)
        return;
    UserMsg message("Invalid parameter in %1: '%2'.");
    message.addArg(p_actionName).addArg(p_argument.name);
    throw vdn::invalid(p_className, "invoke", message, errtype::error);
}

} // namespace qor
