/*
 * Answers tree and leaf queries by turning each path into its full string and looking it up
 * through the facade at every call; no object or result is kept between calls. Existence and
 * by-type queries hand the string straight to the facade. Child paths, parameter values and
 * parameter names first fetch the object through one shared lookup that throws when there is none.
 */
#include "VDNCoreTreeAndLeafModel.h"

#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"

namespace qor
{
namespace
{
const char* const s_className = "VDNCoreTreeAndLeafModel";
} // namespace

refcnt_ptr<VDNCoreTreeAndLeafModel> VDNCoreTreeAndLeafModel::create(VDNCoreAPI* p_facade,
                                                                    bool p_includeInternal)
{
    // The only null check on the facade: the query methods dereference the stored pointer without
    // testing it.
    if (p_facade == nullptr) {
        const SystemMsg msg = nullInputMessage("p_facade");
        throw internal::nullPointer(s_className, "create", msg, errtype::error);
    }
    return refcnt_ptr<VDNCoreTreeAndLeafModel>(
        new VDNCoreTreeAndLeafModel(p_facade, p_includeInternal));
}

VDNCoreTreeAndLeafModel::VDNCoreTreeAndLeafModel(VDNCoreAPI* p_facade, bool p_includeInternal)
    : m_facade(p_facade), m_includeInternal(p_includeInternal)
{
}

// Copying duplicates the facade pointer and the flag, so the copies query the same facade, which
// must outlive them all.
VDNCoreTreeAndLeafModel::VDNCoreTreeAndLeafModel(const VDNCoreTreeAndLeafModel& p_other) = default;
VDNCoreTreeAndLeafModel&
VDNCoreTreeAndLeafModel::operator=(const VDNCoreTreeAndLeafModel& p_other) = default;
VDNCoreTreeAndLeafModel::~VDNCoreTreeAndLeafModel() = default;

VDNObject* VDNCoreTreeAndLeafModel::existingObject(const VDNPath& p_path,
                                                   const char* p_method) const
{
    VDNObject* object = m_facade->getObjectByPath(p_path.getFullPath());
    if (object != nullptr)
        return object;
    UserMsg msg("Object '%1' does not exist.");
    msg.addArg(p_path.getFullPath());
    throw data::notFound(s_className, p_method, msg.str(), errtype::error);
}

bool VDNCoreTreeAndLeafModel::hasObject(const VDNPath& p_path) const
{
    return m_facade->hasObject(p_path.getFullPath());
}

void VDNCoreTreeAndLeafModel::getChildObjectPaths(const VDNPath& p_path,
                                                  std::vector<VDNPath>& p_out) const
{
    const std::vector<VDNObject*> children =
        existingObject(p_path, "getChildObjectPaths")->getChildObjects();
    // Paths are appended, not replaced: with 2 entries already in p_out and 3 children, 5 remain.
    // The lookup above throws before p_out is touched.
    p_out.reserve(p_out.size() + children.size());
    for (const VDNObject* child : children)
        p_out.emplace_back(child->getPath());
}

void VDNCoreTreeAndLeafModel::getChildObjectNamesByType(const VDNPath& p_path,
                                                        const std::string& p_type,
                                                        std::vector<std::string>& p_out) const
{
    // Unlike the path queries, this assignment discards what p_out held before.
    p_out = m_facade->getChildObjectNamesByType(p_path.getFullPath(), p_type);
}

void VDNCoreTreeAndLeafModel::getChildObjectPathsByType(const VDNPath& p_path,
                                                        const std::string& p_type,
                                                        std::vector<VDNPath>& p_out) const
{
    const std::vector<std::string> paths =
        m_facade->getChildObjectPathsByType(p_path.getFullPath(), p_type);
    // Appends like getChildObjectPaths, but an unknown parent path is left for the facade to
    // handle, as existingObject is not used.
    p_out.reserve(p_out.size() + paths.size());
    for (const std::string& path : paths)
        p_out.emplace_back(path);
}

bool VDNCoreTreeAndLeafModel::hasParameter(const VDNPath& p_path, const std::string& p_name) const
{
    // Bypasses existingObject because a missing object is an answer here, not an error; the null
    // test must stay ahead of hasParam.
    const VDNObject* object = m_facade->getObjectByPath(p_path.getFullPath());
    return object != nullptr && object->hasParam(p_name);
}

std::string VDNCoreTreeAndLeafModel::getParameterValue(const VDNPath& p_path,
                                                       const std::string& p_name) const
{
    return existingObject(p_path, "getParameterValue")->getValue(p_name);
}

void VDNCoreTreeAndLeafModel::getParameterNames(const VDNPath& p_path,
                                                std::vector<std::string>& p_out) const
{
    const VDNObject::ParamFilter filter =
        m_includeInternal ? VDNObject::ALL_PARAMS : VDNObject::EXTERNAL_PARAMS;
    // Replaces the contents of p_out; if the object is missing, the throw comes before the
    // assignment and p_out keeps its old names.
    p_out = existingObject(p_path, "getParameterNames")->getParamNamesInContext(filter);
}
} // namespace qor
