#pragma once

#include "QORAbstractDataModels/TreeAndLeafReadModel.h"

#include <memory>

namespace qor
{

class VDNDataTree;

// The live read view of a parser's data. It shares the data, so it stays valid after its VDNAPI
// is gone. A path that names no object reads as an object with nothing in it; the value of a
// missing parameter is a vdn::error.
class VDNAPITreeModel : public TreeAndLeafReadModel
{
public:
    explicit VDNAPITreeModel(std::shared_ptr<const VDNDataTree> p_data);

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

private:
    std::shared_ptr<const VDNDataTree> m_data;
};

} // namespace qor
