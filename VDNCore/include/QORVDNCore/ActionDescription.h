#pragma once

#include "QORVDNCore/IActionValidator.h"
#include "QORVDNCore/ParseableActionDescription.h"
#include "QORVDNCore/VDNCoreExport.h"

#include "QORUtilities/refcnt_ptr.h"

#include <cstddef>
#include <string>
#include <vector>

namespace qor
{
class InvocableActionItem;
class TreeAndLeafReadModel;
class ValidAction;

// Describes an action a host command accepts, and turns a validated action into the items that
// carry out its effect. A subclass sets the name and the parameters in its constructor and
// implements createActionItems; descriptions are shared through refcnt_ptr and not changed by
// validation. The validator is shared too: copies of a description use the same one.
class VDNCORE_EXPORT ActionDescription : public ParseableActionDescription
{
public:
    using ActionItems = std::vector<refcnt_ptr<InvocableActionItem>>;

    // Holds a new default ActionValidator.
    ActionDescription();
    explicit ActionDescription(refcnt_ptr<const IActionValidator> p_validator);
    ActionDescription(const ActionDescription& p_other);
    ActionDescription& operator=(const ActionDescription& p_other);
    ~ActionDescription() override;

    const std::string& getName() const override;
    const std::vector<ActionParamDescription>& getOptionalParameters() const override;
    const std::vector<EssentialActionParamGroup>& getEssentialParameters() const override;

    // Hands the raw action and this description to the held validator.
    void validateAction(const RawAction& p_raw, std::string& p_name,
                        std::vector<ActionArgument>& p_arguments) const override;

    // Appends the effects of the validated action to p_items.
    virtual void createActionItems(const ValidAction& p_action,
                                   refcnt_ptr<const TreeAndLeafReadModel> p_model,
                                   ActionItems& p_items) = 0;

protected:
    void setName(const std::string& p_name);
    void addOptionalParameter(const ActionParamDescription& p_param);

    // Each returns the stored group for filling at once; the reference is invalidated by the
    // next group added.
    EssentialActionParamGroup& addEssentialParameterGroup();
    EssentialActionParamGroup& addEssentialParameterGroup(std::size_t p_position);

private:
    EssentialActionParamGroup& addEssentialParameterGroup(const EssentialActionParamGroup& p_group);

    std::string m_name;
    std::vector<ActionParamDescription> m_optionalParams;
    std::vector<EssentialActionParamGroup> m_essentialGroups;
    refcnt_ptr<const IActionValidator> m_validator;
};
} // namespace qor
