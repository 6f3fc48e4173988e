/*
 * Holds the observer list of a tree model and the default forms of its read operations. A change
 * handed to notify goes to the observers attached at that moment, in attach order. The one-path
 * parameter reads split the path and call the two-argument forms, which a derived model supplies,
 * and the list reads build on those value reads.
 */
#include "QORAbstractDataModels/TreeAndLeafReadModel.h"

#include "QORAbstractDataModels/TreeModelChange.h"
#include "QORAbstractDataModels/TreeModelObserver.h"
#include "QORUtilities/StringUtilities.h"

#include <algorithm>

namespace qor
{

TreeAndLeafReadModel::TreeAndLeafReadModel(const TreeAndLeafReadModel&) {}

TreeAndLeafReadModel& TreeAndLeafReadModel::operator=(const TreeAndLeafReadModel&)
{
    // Observers belong to the model they were attached to, not to its value.
    return *this;
}

TreeAndLeafReadModel::~TreeAndLeafReadModel() = default;

void TreeAndLeafReadModel::attach(TreeModelObserver* p_observer)
{
    // Null and repeated pointers are ignored, so notify needs no null check and calls an observer
    // once per change.
    if (p_observer &&
        std::find(m_observers.begin(), m_observers.end(), p_observer) == m_observers.end())
        m_observers.push_back(p_observer);
}

void TreeAndLeafReadModel::detach(TreeModelObserver* p_observer)
{
    // The pointers are not owned, so an observer has to be detached before it dies; detaching an
    // unknown one changes nothing.
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), p_observer),
                      m_observers.end());
}

void TreeAndLeafReadModel::notify(const TreeModelChange& p_change) const
{
    // A snapshot, so that an observer may detach itself while being notified.
    const std::vector<TreeModelObserver*> observers = m_observers;
    // An observer detached by another one during this loop is still called from the snapshot, so
    // it must outlive the loop; one attached meanwhile hears only later changes.
    for (TreeModelObserver* observer : observers)
        observer->modelChanged(p_change);
}

bool TreeAndLeafReadModel::hasParameter(const VDNPath& p_parameterPath) const
{
    return hasParameter(p_parameterPath.getParentObject(), p_parameterPath.getLastType());
}

std::string TreeAndLeafReadModel::getParameterValue(const VDNPath& p_parameterPath) const
{
    return getParameterValue(p_parameterPath.getParentObject(), p_parameterPath.getLastType());
}

void TreeAndLeafReadModel::getParamValueAsList(const VDNPath& p_parameterPath,
                                               std::vector<std::string>& p_out) const
{
    p_out = StringUtilities::splitValue(getParameterValue(p_parameterPath), ',');
}

void TreeAndLeafReadModel::getParamValueAsList(const VDNPath& p_path, const std::string& p_name,
                                               std::vector<std::string>& p_out) const
{
    p_out = StringUtilities::splitValue(getParameterValue(p_path, p_name), ',');
}

void TreeAndLeafReadModel::intToExtObjectPaths(PathIterator p_first, PathIterator p_last,
                                               PathOutput p_out) const
{
    // The output appends to a vector, which must not be the one the input range points into, since
    // growth would invalidate the iterators.
    std::copy(p_first, p_last, p_out);
}

void TreeAndLeafReadModel::extToIntObjectPaths(PathIterator p_first, PathIterator p_last,
                                               PathOutput p_out) const
{
    std::copy(p_first, p_last, p_out);
}

} // namespace qor
