#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <string>

namespace qor
{
namespace external
{

// The host's file manager: maps the file path stored in a parameter to the path to use (a
// moved project, a file cached elsewhere) and learns when a reference to the path ends. The key
// names the parameter (see ExternalFileReference); the manager counts one reference per
// ExternalFileReference object, copies included, and gets one release per object.
class VDNCORE_EXPORT ExternalFileManagerIF
{
public:
    virtual ~ExternalFileManagerIF();

    virtual std::string resolveFilePath(const std::string& p_key,
                                        const std::string& p_storedPath) = 0;
    virtual void releaseFileReference(const std::string& p_key) = 0;
};

} // namespace external
} // namespace qor
