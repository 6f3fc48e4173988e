#pragma once

#include <string>

namespace qor
{

// Told about every object that loaded VDN text gives in "&replace" mode, with the object's full
// path, before the parser records the replacement. Registered with
// VDNAPI::registerReplaceModeHandler; not owned by the parser.
class VDNReplaceModeHandler
{
public:
    virtual void addReplacedObject(const std::string& p_path) = 0;
    virtual ~VDNReplaceModeHandler() = default;
};

} // namespace qor
