#pragma once

#include "QORVDNCore/IActionExecutor.h"
#include "QORVDNCore/IActionProcessor.h"
#include "QORVDNCore/VDNCoreExport.h"

namespace qor
{
// A command that can both produce its action items and carry them out.
class VDNCORE_EXPORT ActionProcessor : public IActionExecutor, public IActionProcessor
{
public:
    ~ActionProcessor() override;
};
} // namespace qor
