#include "QORVDNCore/ParentChildInfo.h"

namespace qor
{

namespace
{
// Constant-initialised (it holds no data), so it is ready before any dynamic initialisation.
const NullParentChildInfo s_nullParentChildInfo{};
} // namespace

const NullParentChildInfo* NullParentChildInfo::instance()
{
    return &s_nullParentChildInfo;
}

std::vector<VDNObject*> NullParentChildInfo::getChildObjects() const
{
    return {};
}

std::vector<VDNObject*> NullParentChildInfo::getChildObjectsByName(const std::string&) const
{
    return {};
}

std::vector<VDNObject*> NullParentChildInfo::getChildObjectsByType(const std::string&) const
{
    return {};
}

VDNObject* NullParentChildInfo::getParentObject() const
{
    return nullptr;
}

} // namespace qor
