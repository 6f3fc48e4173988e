/*
 * Answers path queries by looking the path's full text up in the shared VDNDataTree on each call,
 * so changes made between two calls show in the second. No node is kept from call to call, and
 * results are copied out. What p_out held before is treated in two ways: the path lists are added
 * to it, while the name lists replace it.
 */
#include "VDNAPITreeModel.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "VDNDataTree.h"

namespace qor
{

VDNAPITreeModel::VDNAPITreeModel(std::shared_ptr<const VDNDataTree> p_data)
    : m_data(std::move(p_data))
{
}

bool VDNAPITreeModel::hasObject(const VDNPath& p_path) const
{
    return m_data->find(p_path.getFullPath()) != nullptr;
}

void VDNAPITreeModel::getChildObjectPaths(const VDNPath& p_path, std::vector<VDNPath>& p_out) const
{
    const VDNDataTree::Node* node = m_data->find(p_path.getFullPath());
    if (!node)
        return;
    // Paths go behind those already in p_out, so 3 present and 2 children reserve room for 5.
    p_out.reserve(p_out.size() + node->children.size());
    for (const auto& child : node->children)
        p_out.emplace_back(child.path);
}

void VDNAPITreeModel::getChildObjectNamesByType(const VDNPath& p_path, const std::string& p_type,
                                                std::vector<std::string>& p_out) const
{
    // Cleared before the lookup, so that an unknown path leaves no names from an earlier call.
    p_out.clear();
    const VDNDataTree::Node* node = m_data->find(p_path.getFullPath());
    if (!node)
        return;
    // An unnamed child is listed under its type: of type A, a child named x gives "x" and one
    // without a name gives "A".
    for (const auto& child : node->children)
        if (child.type == p_type)
            p_out.emplace_back(child.name().empty() ? child.type.str() : child.name());
}

void VDNAPITreeModel::getChildObjectPathsByType(const VDNPath& p_path, const std::string& p_type,
                                                std::vector<VDNPath>& p_out) const
{
    const VDNDataTree::Node* node = m_data->find(p_path.getFullPath());
    if (!node)
        return;
    for (const auto& child : node->children)
        if (child.type == p_type)
            p_out.emplace_back(child.path);
}

bool VDNAPITreeModel::hasParameter(const VDNPath& p_path, const std::string& p_name) const
{
    const VDNDataTree::Node* node = m_data->find(p_path.getFullPath());
    return node && node->findParam(p_name) != nullptr;
}

std::string VDNAPITreeModel::getParameterValue(const VDNPath& p_path,
                                               const std::string& p_name) const
{
    const std::string path = p_path.getFullPath();
    const VDNDataTree::Node* node = m_data->find(path);
    // A missing object and a missing parameter both end as null here, so one error covers both.
    const VDNRecordString* value = node ? node->findParam(p_name) : nullptr;
    if (!value)
        throw vdn::error(
            "VDNAPITreeModel", "getParameterValue",
            SystemMsg("Parameter '%1' does not exist in object '%2'.").addArg(p_name).addArg(path),
            errtype::error);
    return value->str();
}

void VDNAPITreeModel::getParameterNames(const VDNPath& p_path,
                                        std::vector<std::string>& p_out) const
{
    p_out.clear();
    const VDNDataTree::Node* node = m_data->find(p_path.getFullPath());
    if (!node)
        return;
    for (const auto& param : node->params)
        p_out.push_back(param.first);
}

} // namespace qor
