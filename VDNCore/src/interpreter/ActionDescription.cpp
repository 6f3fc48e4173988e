/*
 * Holds the description of an action, meaning its name and its optional and essential parameters,
 * and the result of checking a raw action against it. Descriptions are filled through setName and
 * the add methods. Constructing a ValidAction calls validateAction, which hands the description
 * itself to its validator; that in turn reads the parameters back through the getters and fills in
 * the name and arguments.
 */
#include "QORVDNCore/ActionDescription.h"

#include "QORVDNCore/ActionValidator.h"
#include "QORVDNCore/ValidAction.h"

#include "QORUtilities/RawAction.h"

#include <utility>

namespace qor
{
ActionArgument::ActionArgument(const std::string& p_name, const std::string& p_value)
    : m_name(p_name), m_value(p_value)
{
}

bool ActionArgument::operator==(const ActionArgument& p_other) const
{
    return m_name == p_other.m_name && m_value == p_other.m_value;
}

// An empty value set means that ActionValidator accepts any value. An empty name stands for an
// argument written without "name=".
ActionParamDescription::ActionParamDescription(const std::string& p_name,
                                               const std::set<std::string>& p_values)
    : m_name(p_name), m_values(p_values)
{
}

EssentialActionParamGroup::EssentialActionParamGroup(const Parameters& p_params)
    : m_params(p_params)
{
}

// The position indexes the parsed arguments from zero, so 0 requires the first argument to belong
// to this group.
EssentialActionParamGroup::EssentialActionParamGroup(const Parameters& p_params,
                                                     std::uint64_t p_position)
    : m_params(p_params), m_fixed(true), m_position(p_position)
{
}

// Starts without parameters, so they must be added before use: ActionValidator finds no match for
// an empty group and refuses the action.
EssentialActionParamGroup::EssentialActionParamGroup(std::uint64_t p_position)
    : m_fixed(true), m_position(p_position)
{
}

ParseableActionDescription::~ParseableActionDescription() = default;
IActionValidator::~IActionValidator() = default;

ActionDescription::ActionDescription() : m_validator(new ActionValidator()) {}

// The validator must not be null, since validateAction uses it without a test.
ActionDescription::ActionDescription(refcnt_ptr<const IActionValidator> p_validator)
    : m_validator(std::move(p_validator))
{
}

ActionDescription::ActionDescription(const ActionDescription& p_other) = default;
ActionDescription& ActionDescription::operator=(const ActionDescription& p_other) = default;
ActionDescription::~ActionDescription() = default;

const std::string& ActionDescription::getName() const
{
    return m_name;
}

const std::vector<ActionParamDescription>& ActionDescription::getOptionalParameters() const
{
    return m_optionalParams;
}

const std::vector<EssentialActionParamGroup>& ActionDescription::getEssentialParameters() const
{
    return m_essentialGroups;
}

void ActionDescription::validateAction(const RawAction& p_raw, std::string& p_name,
                                       std::vector<ActionArgument>& p_arguments) const
{
    m_validator->validate(p_raw, *this, p_name, p_arguments);
}

void ActionDescription::setName(const std::string& p_name)
{
    m_name = p_name;
}

void ActionDescription::addOptionalParameter(const ActionParamDescription& p_param)
{
    m_optionalParams.push_back(p_param);
}

EssentialActionParamGroup& ActionDescription::addEssentialParameterGroup()
{
    return addEssentialParameterGroup(EssentialActionParamGroup());
}

EssentialActionParamGroup& ActionDescription::addEssentialParameterGroup(std::size_t p_position)
{
    return addEssentialParameterGroup(EssentialActionParamGroup(p_position));
}

// Returns the stored group, so the caller can go on filling it. The reference lasts only until the
// next group is added, because the vector may then move its elements.
EssentialActionParamGroup&
ActionDescription::addEssentialParameterGroup(const EssentialActionParamGroup& p_group)
{
    m_essentialGroups.push_back(p_group);
    return m_essentialGroups.back();
}

// If validation throws, no object comes into being, so an existing ValidAction has passed its
// description's validator.
ValidAction::ValidAction(const RawAction& p_raw, const ParseableActionDescription& p_description)
{
    p_description.validateAction(p_raw, m_name, m_arguments);
}

const std::string& ValidAction::getParameterName(std::size_t p_index) const
{
    // at() throws std::out_of_range for an index past the last argument.
    return m_arguments.at(p_index).getName();
}

const std::string& ValidAction::getParameterValue(std::size_t p_index) const
{
    return m_arguments.at(p_index).getValue();
}
} // namespace qor
