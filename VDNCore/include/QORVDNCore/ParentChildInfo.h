#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <string>
#include <vector>

namespace qor
{

class VDNObject;

// The navigator through which an object answers its child and parent queries. An object does
// not hold its children: the database installs one navigator per object (the object's holder),
// and an object outside the database has the shared NullParentChildInfo.
//
// A navigator is never deleted through this interface (it owns nothing and has no virtual
// destructor); the database owns the holders that implement it.
class VDNCORE_EXPORT ParentChildInfo
{
public:
    // Every child: grouped by type in ascending byte-wise order of the type, within one type in
    // the order of adding.
    virtual std::vector<VDNObject*> getChildObjects() const = 0;
    // The children whose name equals p_name exactly, in the order of adding.
    virtual std::vector<VDNObject*> getChildObjectsByName(const std::string& p_name) const = 0;
    // The children whose type equals p_type exactly, in the order of adding.
    virtual std::vector<VDNObject*> getChildObjectsByType(const std::string& p_type) const = 0;
    // The parent object, or null.
    virtual VDNObject* getParentObject() const = 0;

protected:
    ParentChildInfo() = default;
    ParentChildInfo(const ParentChildInfo&) = default;
    ParentChildInfo& operator=(const ParentChildInfo&) = default;
    ~ParentChildInfo() = default;
};

// The empty navigator of every object that is not in the database: no children, no parent.
// One process-wide instance exists from the loading of the library to its unloading (it holds
// no data, so it is ready even for objects built during static initialisation).
class VDNCORE_EXPORT NullParentChildInfo final : public ParentChildInfo
{
public:
    // The shared instance.
    static const NullParentChildInfo* instance();

    std::vector<VDNObject*> getChildObjects() const override;
    std::vector<VDNObject*> getChildObjectsByName(const std::string& p_name) const override;
    std::vector<VDNObject*> getChildObjectsByType(const std::string& p_type) const override;
    VDNObject* getParentObject() const override;

    constexpr NullParentChildInfo() = default;
};

} // namespace qor
