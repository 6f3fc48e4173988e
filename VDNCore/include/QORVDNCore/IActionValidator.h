#pragma once

#include "QORVDNCore/ActionArgument.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <string>
#include <vector>

namespace qor
{
class RawAction;
class ParseableActionDescription;

// Checks a raw action against a description. Validators hold no per-action state, so one may be
// shared by any number of descriptions.
class VDNCORE_EXPORT IActionValidator
{
public:
    virtual ~IActionValidator();

    // Writes p_name and p_arguments only when every check passed; a failed check throws.
    virtual void validate(const RawAction& p_raw, const ParseableActionDescription& p_description,
                          std::string& p_name, std::vector<ActionArgument>& p_arguments) const = 0;
};
} // namespace qor
