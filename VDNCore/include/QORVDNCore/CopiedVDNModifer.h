#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <string>
#include <vector>

namespace qor
{

class VDNPath;

// A host's rewriting of the copy text before it is used: modify receives the source and target
// paths and the lines of the text (split at each line feed), which it may change in place.
class VDNCORE_EXPORT CopiedVDNModifer
{
public:
    virtual ~CopiedVDNModifer();

    virtual void modify(const VDNPath& p_from, const VDNPath& p_to,
                        std::vector<std::string>& p_lines) = 0;
};

} // namespace qor
