#pragma once

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <string>
#include <vector>

namespace qor
{
// "setMVParameter" / "setExpression" (alike): "name = value" sets the input field of that name
// under "PARAMETERIZATION" and pushes the value on to the field's expression or to the object
// parameters it names, as one nested command text (update mode 1), so the change is part of the
// undo step of the text that holds the action. Nothing changes when the action is refused.
class VDNCORE_EXPORT SetMVParameterExecutor : public ActionExecutor
{
public:
    void invoke(const std::vector<std::string>& p_words) override;
};
} // namespace qor
