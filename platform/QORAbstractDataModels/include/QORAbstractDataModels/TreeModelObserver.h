#pragma once

namespace qor
{

struct TreeModelChange;

// Attached to a TreeAndLeafReadModel (not owned by it) to hear of its changes.
class TreeModelObserver
{
public:
    virtual ~TreeModelObserver() = default;
    virtual void modelChanged(const TreeModelChange& p_change) = 0;
};

} // namespace qor
