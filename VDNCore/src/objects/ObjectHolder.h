#pragma once

#include "QORVDNCore/ParentChildInfo.h"

namespace qor
{

// One node of the object tree kept by the database: the held object, its parent holder and the
// object's children indexed by name and by type. The holder is the navigator of its own object.
// A holder owns nothing: the database owns every holder and every object, and destroying a
// holder leaves its children, its object and its parent holder untouched.
class ObjectHolder : public ParentChildInfo
{
public:
    // A new holder with no children for p_object under p_parent (null for the root). It does not
    // register itself with the parent: the database does that.
    static ObjectHolder* create(ObjectHolder* p_parent, VDNObject* p_object);
    // Deletes a holder; null is ignored.
    static void destroy(ObjectHolder* p_holder);

    virtual ~ObjectHolder();
    virtual VDNObject* getObject() const = 0;
    // Throws internal::error when the child is already held; the holder is then unchanged.
    virtual void addChildObject(VDNObject* p_child) = 0;
    // Throws internal::error when the child is not held.
    virtual void removeChildObject(VDNObject* p_child) = 0;
    virtual ObjectHolder* getParentHolder() const = 0;
};

} // namespace qor
