#pragma once

#include "QORUtilities/VDNPath.h"

#include <iterator>
#include <string>
#include <vector>

namespace qor
{

class TreeModelObserver;
struct TreeModelChange;

// A read interface over a tree of objects (nodes) and their parameters (leaves), both addressed
// by VDNPath values; a parameter path is the object's path with the parameter name as its last
// component. Implementations only read; they are shared through refcnt_ptr.
//
// The parameter-path forms, the list forms and the two path conversions have defaults built on
// the (path, name) forms through the virtual table, so an implementation that overrides the
// two-argument forms changes them too. The list forms split the value at "," and trim each item
// ("" gives no items). The observer operations keep observers (not owned) in attach order;
// notify calls each with the change.
class TreeAndLeafReadModel
{
public:
    using PathIterator = std::vector<VDNPath>::const_iterator;
    using PathOutput = std::back_insert_iterator<std::vector<VDNPath>>;

    TreeAndLeafReadModel() = default;
    TreeAndLeafReadModel(const TreeAndLeafReadModel& p_other);
    TreeAndLeafReadModel& operator=(const TreeAndLeafReadModel& p_other);
    virtual ~TreeAndLeafReadModel();

    // Observers; a copy of a model starts without observers.
    void attach(TreeModelObserver* p_observer);
    void detach(TreeModelObserver* p_observer);
    void notify(const TreeModelChange& p_change) const;

    virtual bool hasObject(const VDNPath& p_path) const = 0;
    // Appends one path per child, in the model's order.
    virtual void getChildObjectPaths(const VDNPath& p_path, std::vector<VDNPath>& p_out) const = 0;
    // Replaces p_out with the names of the children of the type.
    virtual void getChildObjectNamesByType(const VDNPath& p_path, const std::string& p_type,
                                           std::vector<std::string>& p_out) const = 0;
    // Appends the paths of the children of the type.
    virtual void getChildObjectPathsByType(const VDNPath& p_path, const std::string& p_type,
                                           std::vector<VDNPath>& p_out) const = 0;
    virtual bool hasParameter(const VDNPath& p_parameterPath) const;
    virtual bool hasParameter(const VDNPath& p_path, const std::string& p_name) const = 0;
    virtual std::string getParameterValue(const VDNPath& p_parameterPath) const;
    virtual std::string getParameterValue(const VDNPath& p_path,
                                          const std::string& p_name) const = 0;
    // Replace p_out with the value's comma items.
    virtual void getParamValueAsList(const VDNPath& p_parameterPath,
                                     std::vector<std::string>& p_out) const;
    virtual void getParamValueAsList(const VDNPath& p_path, const std::string& p_name,
                                     std::vector<std::string>& p_out) const;
    // Replaces p_out with the object's parameter names.
    virtual void getParameterNames(const VDNPath& p_path,
                                   std::vector<std::string>& p_out) const = 0;
    // Conversions between the model's internal and external paths; by default identical.
    virtual void intToExtObjectPaths(PathIterator p_first, PathIterator p_last,
                                     PathOutput p_out) const;
    virtual void extToIntObjectPaths(PathIterator p_first, PathIterator p_last,
                                     PathOutput p_out) const;

private:
    std::vector<TreeModelObserver*> m_observers;
};

} // namespace qor
