#pragma once

#include "QORVDNCore/IActionValidator.h"
#include "QORVDNCore/VDNCoreExport.h"

namespace qor
{
class EssentialActionParamGroup;

// The default validator. In order, and throwing at the first failed check:
// - the action word must equal the description's name exactly (internal::badParam);
// - every argument must be "name=value" with a non-empty name, or anonymous when the
//   description allows anonymous arguments (vdn::invalid);
// - a value must be one of the allowed values of the first parameter of that name, when that
//   parameter restricts its values; names no parameter describes pass with any value;
// - every essential group must have one of its names among the arguments, and a fixed group one
//   of its names at its position (vdn::invalid).
// Duplicate argument names are kept, in order.
class VDNCORE_EXPORT ActionValidator : public IActionValidator
{
public:
    ~ActionValidator() override;

    void validate(const RawAction& p_raw, const ParseableActionDescription& p_description,
                  std::string& p_name, std::vector<ActionArgument>& p_arguments) const override;
};
} // namespace qor
