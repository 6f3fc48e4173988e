#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include "QORAbstractDataModels/TreeAndLeafReadModel.h"
#include "QORUtilities/refcnt_ptr.h"

#include <string>
#include <vector>

namespace qor
{
class VDNCoreAPI;
class VDNObject;

// The read view of the live database through the facade: objects are the tree's nodes,
// parameters its leaves. It only reads; it changes nothing and sends no model notifications.
// The parameter-path forms, the comma-list forms and the path conversions are the base's, built
// on the (path, name) forms below; internal and external paths are the same here.
//
// A path that names no object: hasParameter answers false; getChildObjectPaths,
// getParameterValue and getParameterNames throw data::notFound "Object '%1' does not exist."
// with the path (class "VDNCoreTreeAndLeafModel", the operation as method). Errors of the facade
// and of the objects pass through unchanged (an empty path in hasObject, an empty type in the
// by-type queries, a missing parameter in getParameterValue).
//
// Made by create and shared through refcnt_ptr; the facade is not owned.
class VDNCORE_EXPORT VDNCoreTreeAndLeafModel : public TreeAndLeafReadModel
{
public:
    // A null facade throws internal::nullPointer. Parameter name lists include internal
    // parameters only when p_includeInternal is set.
    static refcnt_ptr<VDNCoreTreeAndLeafModel> create(VDNCoreAPI* p_facade, bool p_includeInternal);

    VDNCoreTreeAndLeafModel(const VDNCoreTreeAndLeafModel& p_other);
    VDNCoreTreeAndLeafModel& operator=(const VDNCoreTreeAndLeafModel& p_other);
    ~VDNCoreTreeAndLeafModel() override;

    bool hasObject(const VDNPath& p_path) const override;
    void getChildObjectPaths(const VDNPath& p_path, std::vector<VDNPath>& p_out) const override;
    void getChildObjectNamesByType(const VDNPath& p_path, const std::string& p_type,
                                   std::vector<std::string>& p_out) const override;
    void getChildObjectPathsByType(const VDNPath& p_path, const std::string& p_type,
                                   std::vector<VDNPath>& p_out) const override;
    using TreeAndLeafReadModel::hasParameter;
    bool hasParameter(const VDNPath& p_path, const std::string& p_name) const override;
    using TreeAndLeafReadModel::getParameterValue;
    std::string getParameterValue(const VDNPath& p_path, const std::string& p_name) const override;
    void getParameterNames(const VDNPath& p_path, std::vector<std::string>& p_out) const override;

    bool includesInternal() const { return m_includeInternal; }

private:
    VDNCoreTreeAndLeafModel(VDNCoreAPI* p_facade, bool p_includeInternal);

    // The object at the path; throws data::notFound when there is none.
    VDNObject* existingObject(const VDNPath& p_path, const char* p_method) const;

    VDNCoreAPI* m_facade;
    bool m_includeInternal;
};
} // namespace qor
