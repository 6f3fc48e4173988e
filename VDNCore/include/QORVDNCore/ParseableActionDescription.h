#pragma once

#include "QORVDNCore/ActionArgument.h"
#include "QORVDNCore/ActionParamDescription.h"
#include "QORVDNCore/EssentialActionParamGroup.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <string>
#include <vector>

namespace qor
{
class RawAction;

// What a validator needs of a description: the action name, the optional parameters, the
// groups of essential parameters, and the check of a raw action against them.
class VDNCORE_EXPORT ParseableActionDescription
{
public:
    virtual ~ParseableActionDescription();

    virtual const std::string& getName() const = 0;
    virtual const std::vector<ActionParamDescription>& getOptionalParameters() const = 0;
    virtual const std::vector<EssentialActionParamGroup>& getEssentialParameters() const = 0;

    // Fills p_name and p_arguments when the raw action passes every check; throws otherwise and
    // leaves both untouched.
    virtual void validateAction(const RawAction& p_raw, std::string& p_name,
                                std::vector<ActionArgument>& p_arguments) const = 0;
};
} // namespace qor
