#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <list>
#include <map>
#include <string>
#include <utility>

namespace qor
{

class VDNUpdateHandler;

// The host's read view of the change log (VDNCoreAPI::getUpdateInfo): which parameters the last
// outermost command text changed (with their final values), which parameters it removed and
// which objects it deleted, as runs of one kind in the order the changes happened. The host
// walks the items itself or lets processUpdates call its VDNUpdateHandler.
//
// Ids: every reset of the log (the start of each outermost text) raises the current id by one. A
// host that remembers the id it last read can ask isSynchronised(id): false exactly when a log
// that was not empty has been thrown away since, so the host missed changes and must read the
// objects themselves.
//
// Not deleted through this interface (protected destructor): the facade owns the log.
class VDNCORE_EXPORT VDNUpdateInfo
{
public:
    enum UpdateType
    {
        NONE = 0,
        PARAM_CHANGES = 1,
        OBJECT_DELETIONS = 2,
        PARAM_DELETIONS = 3
    };

    struct ParamValStatus
    {
        std::string value;
        bool hasBeenSet = false;
        bool internal = false;
    };

    // Parameter name to status, in byte order.
    using ParamMap = std::map<std::string, ParamValStatus>;
    // Object path to its parameters, in byte order. An object-deletion item uses only the paths;
    // a parameter-deletion item the paths and names (the statuses stay empty).
    using ObjectMap = std::map<std::string, ParamMap>;

    struct UpdateItem
    {
        UpdateType type = NONE;
        ObjectMap objects;
    };

    using ItemList = std::list<UpdateItem>;
    using ItemRange = std::pair<ItemList::const_iterator, ItemList::const_iterator>;

    VDNUpdateInfo() = default;
    VDNUpdateInfo(const VDNUpdateInfo&) = default;
    VDNUpdateInfo& operator=(const VDNUpdateInfo&) = default;

    virtual int getCurrentID() const = 0;
    virtual bool isSynchronised(int p_id) const = 0;
    // Replays the items to the handler; a null handler is refused with internal::nullPointer.
    virtual void processUpdates(VDNUpdateHandler* p_handler) const = 0;
    virtual ItemRange getUpdates() const = 0;

protected:
    ~VDNUpdateInfo() = default;
};

} // namespace qor
