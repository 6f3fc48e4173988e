/*
 * Checks a raw action against its description and turns its texts into name and value pairs.
 * validate() works in three steps: the action name must match, each argument is split and its
 * value checked, and each essential group must be represented. The first violation throws. The
 * caller's outputs are assigned only after all checks, so a refused action leaves them as they
 * were.
 */
#include "QORVDNCore/ActionValidator.h"

#include "QORVDNCore/ParseableActionDescription.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/RawAction.h"
#include "QORUtilities/StringUtilities.h"

#include <algorithm>
#include <set>

namespace qor
{
namespace
{
const char* const s_className = "ActionValidator";

using ParamList = std::vector<ActionParamDescription>;

// Matches names that no description mentions: any value passes.
const ActionParamDescription s_unrestricted;

void checkActionName(const RawAction& p_raw, const ParseableActionDescription& p_description)
{
    if (p_raw.getName() == p_description.getName())
        return;
    UserMsg msg("Action '%1' cannot be handled as a %2.");
    msg.addArg(p_raw.getName()).addArg(p_description.getName());
    throw internal::badParam(s_className, "validateActionName", msg.str(), errtype::error);
}

// The optional parameters, then those of each essential group in stored order.
ParamList allowedParameters(const ParseableActionDescription& p_description)
{
    // Works on a copy, as the essential parameters are appended to it. The order matters to
    // matchingParameter, which takes the first entry with a given name.
    ParamList allowed = p_description.getOptionalParameters();
    for (const EssentialActionParamGroup& group : p_description.getEssentialParameters())
        allowed.insert(allowed.end(), group->begin(), group->end());
    return allowed;
}

// One parameter described with an empty name is enough to permit arguments without "=" throughout
// the action.
bool allowsAnonymous(const ParamList& p_allowed)
{
    return std::any_of(p_allowed.begin(), p_allowed.end(),
                       [](const ActionParamDescription& p) { return p.getName().empty(); });
}

// Splits at the first "=", so "x=1=2" gives "x" and "1=2". A text that begins with "=" is refused
// even where unnamed arguments are permitted.
ActionArgument splitArgument(const std::string& p_argument, bool p_anonymousAllowed,
                             const ParseableActionDescription& p_description)
{
    const std::string::size_type equals = p_argument.find('=');
    if (equals == 0 || (equals == std::string::npos && !p_anonymousAllowed)) {
        UserMsg msg("Syntax error: %1 parameters should have the format: %2");
        msg.addArg(p_description.getName()).addArg("param=value");
        throw vdn::invalid(s_className, "validateArgumentFormat", msg.str(), errtype::error);
    }
    if (equals == std::string::npos)
        return ActionArgument("", p_argument);
    return ActionArgument(StringUtilities::removeWhitespace(p_argument.substr(0, equals)),
                          StringUtilities::removeWhitespace(p_argument.substr(equals + 1)));
}

// A name absent from the description is not an error here. The returned reference points into
// p_allowed or to the static entry, so the list must outlive its use. An unnamed argument finds
// the entry with the empty name, and so its permitted values apply.
const ActionParamDescription& matchingParameter(const ParamList& p_allowed,
                                                const std::string& p_name)
{
    const auto found =
        std::find_if(p_allowed.begin(), p_allowed.end(),
                     [&p_name](const ActionParamDescription& p) { return p.getName() == p_name; });
    return found == p_allowed.end() ? s_unrestricted : *found;
}

void checkArgumentValue(const ActionArgument& p_argument, const ActionParamDescription& p_param,
                        const ParseableActionDescription& p_description)
{
    const std::set<std::string>& values = p_param.getValues();
    // Values are compared exactly, including case; an empty set places no restriction. The
    // unrestricted entry therefore always leaves here and its empty name does not reach the
    // message.
    if (values.empty() || values.count(p_argument.getValue()) > 0)
        return;
    UserMsg msg("Invalid parameter in %1: '%2'.");
    msg.addArg(p_description.getName()).addArg(p_param.getName());
    throw vdn::invalid(s_className, "validateArgumentValue", msg.str(), errtype::error);
}

std::vector<ActionArgument> parseArguments(const RawAction& p_raw,
                                           const ParseableActionDescription& p_description)
{
    const ParamList allowed = allowedParameters(p_description);
    const bool anonymousAllowed = allowsAnonymous(allowed);
    std::vector<ActionArgument> arguments;
    for (const std::string& text : p_raw.getArguments()) {
        ActionArgument argument = splitArgument(text, anonymousAllowed, p_description);
        checkArgumentValue(argument, matchingParameter(allowed, argument.getName()), p_description);
        // Arguments keep their given order, which the fixed-position test relies on.
        arguments.push_back(argument);
    }
    return arguments;
}

std::set<std::string> groupNames(const EssentialActionParamGroup& p_group)
{
    std::set<std::string> names;
    for (const ActionParamDescription& param : *p_group)
        names.insert(param.getName());
    return names;
}

// The members of a group are alternatives: one of them is enough. With a fixed position, a member
// must also stand there. For arguments a=1 b=2 and position 1, the group {b, c} passes, while the
// group {a} is present but fails for its place.
void checkEssentialGroup(const EssentialActionParamGroup& p_group,
                         const std::vector<ActionArgument>& p_arguments,
                         const std::set<std::string>& p_givenNames,
                         const ParseableActionDescription& p_description)
{
    const std::set<std::string> names = groupNames(p_group);
    const bool anyGiven = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        return p_givenNames.count(name) > 0;
    });
    if (!anyGiven) {
        UserMsg msg("Essential parameter(s) from %1 missing in '%2'.");
        msg.addArg(StringUtilities::setToString(names, ',')).addArg(p_description.getName());
        throw vdn::invalid(s_className, "validateEssentialParameters", msg.str(), errtype::error);
    }
    if (!p_group.isFixedPos())
        return;
    const std::uint64_t position = p_group.getFixedPos();
    // The size test guards the index: a position beyond the last argument counts as missing.
    if (p_arguments.size() > position && names.count(p_arguments[position].getName()) > 0)
        return;
    UserMsg msg("Essential parameter(s) %1 missing from position %2 in '%3'.");
    msg.addArg(StringUtilities::setToString(names, ','))
        .addArg(position)
        .addArg(p_description.getName());
    throw vdn::invalid(s_className, "validateEssentialParameters", msg.str(), errtype::error);
}

void checkEssentialParameters(const std::vector<ActionArgument>& p_arguments,
                              const ParseableActionDescription& p_description)
{
    // Collected once for all groups. Unnamed arguments enter as an empty name, which satisfies a
    // group that contains an unnamed parameter.
    std::set<std::string> givenNames;
    for (const ActionArgument& argument : p_arguments)
        givenNames.insert(argument.getName());
    for (const EssentialActionParamGroup& group : p_description.getEssentialParameters())
        checkEssentialGroup(group, p_arguments, givenNames, p_description);
}
} // namespace

ActionValidator::~ActionValidator() = default;

void ActionValidator::validate(const RawAction& p_raw,
                               const ParseableActionDescription& p_description, std::string& p_name,
                               std::vector<ActionArgument>& p_arguments) const
{
    checkActionName(p_raw, p_description);
    // Parsed into a local list, so that an exception in this step or the next does not touch
    // p_arguments.
    std::vector<ActionArgument> arguments = parseArguments(p_raw, p_description);
    checkEssentialParameters(arguments, p_description);
    p_name = p_raw.getName();
    p_arguments = std::move(arguments);
}
} // namespace qor
