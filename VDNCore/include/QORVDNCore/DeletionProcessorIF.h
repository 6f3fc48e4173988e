#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <string>
#include <vector>

namespace qor
{

// A host's hook around every "delete" command: deleteBegin receives the command's argument
// words before anything is resolved or deleted, deleteEnd is called once the deletions and
// their update have been applied. Owned by the DeleteExecutor it is handed to.
class VDNCORE_EXPORT DeletionProcessorIF
{
public:
    virtual ~DeletionProcessorIF();

    virtual void deleteBegin(const std::vector<std::string>& p_names) = 0;
    virtual void deleteEnd() = 0;
};

} // namespace qor
