/*
 * Collects changes to objects and parameters as a list of runs, each holding neighbouring records
 * of one kind, and plays them back to a handler later. The change callbacks add to the last run
 * through itemOfType; processUpdates walks the runs in order and leaves them in place until reset.
 * While an object's deletion is open, its path tops a stack, and parameter changes, parameter
 * deletions and further object deletions at or below it are dropped. The deletion must therefore
 * be ended with the same path, or later records there stay dropped.
 */
#include "VDNUpdateRecorder.h"

#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/VDNObject.h"
#include "QORVDNCore/VDNUpdateHandler.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"

namespace qor
{

// Empty bodies, so a handler overrides these only if it wants them.
void VDNUpdateHandler::onBeginObjectParamChanges(const std::string&) {}
void VDNUpdateHandler::onInternalParamChange(const std::string&, const std::string&,
                                             const std::string&, bool)
{
}
void VDNUpdateHandler::onEndObjectParamChanges(const std::string&) {}
void VDNUpdateHandler::onInternalParamDeletion(const std::string&, const std::string&) {}

VDNUpdateRecorder::~VDNUpdateRecorder() = default;

int VDNUpdateRecorder::getCurrentID() const
{
    return m_currentId;
}

bool VDNUpdateRecorder::isSynchronised(int p_id) const
{
    return p_id >= m_syncId;
}

VDNUpdateInfo::ItemRange VDNUpdateRecorder::getUpdates() const
{
    return ItemRange(m_items.cbegin(), m_items.cend());
}

void VDNUpdateRecorder::reset()
{
    // With items held and a current id of 5, the sync id becomes 5 and the current id 6:
    // isSynchronised then accepts 5 but refuses 4. Dropping an empty list loses nothing, so the
    // sync id stays.
    if (!m_items.empty())
        m_syncId = m_currentId;
    // Makes the next record open a new item; otherwise one of the same kind as before would reach
    // back() on an empty list.
    m_lastUpdateType = NONE;
    m_items.clear();
    ++m_currentId;
}

// A new run begins whenever the kind of record changes, so the items keep the order in which
// the kinds of change happened.
VDNUpdateInfo::UpdateItem& VDNUpdateRecorder::itemOfType(UpdateType p_type)
{
    if (p_type != m_lastUpdateType) {
        m_items.emplace_back();
        m_items.back().type = p_type;
        m_lastUpdateType = p_type;
    }
    return m_items.back();
}

// The deletion of the object on top of the stack covers everything below it.
bool VDNUpdateRecorder::isInsideDeletion(const std::string& p_path) const
{
    if (m_deleteStack.empty())
        return false;
    const std::string& top = m_deleteStack.back();
    // With "A/B" on top, "A/B" and "A/B/C" are inside, but "A/BC" is not: its character after the
    // prefix is no slash. The size test comes first to keep that index in range.
    return p_path == top || (p_path.size() > top.size() &&
                             p_path.compare(0, top.size(), top) == 0 && p_path[top.size()] == '/');
}

void VDNUpdateRecorder::recordParam(ParamMap& p_params, const ParamDefinition& p_param)
{
    // A parameter changed twice within a run keeps one entry with the later state; the handler
    // never hears the earlier value.
    ParamValStatus& status = p_params[p_param.getName()];
    status.value = p_param.getValue(false, "", false);
    status.hasBeenSet = p_param.hasBeenSet();
    status.internal = p_param.isInternal();
}

// The object's path is recorded even when it has no parameters, so a handler still hears of it.
void VDNUpdateRecorder::recordAllParams(const VDNObject& p_object)
{
    ParamMap& params = itemOfType(PARAM_CHANGES).objects[p_object.getPath()];
    for (const std::string& name : p_object.getParamNames(VDNObject::ALL_PARAMS))
        recordParam(params, *p_object.getParam(name));
}

void VDNUpdateRecorder::paramChanged(const VDNObject* p_object, const ParamDefinition* p_param)
{
    if (isInsideDeletion(p_object->getPath()))
        return;
    recordParam(itemOfType(PARAM_CHANGES).objects[p_object->getPath()], *p_param);
}

void VDNUpdateRecorder::paramDeleted(const VDNObject* p_object, const std::string& p_name)
{
    if (isInsideDeletion(p_object->getPath()))
        return;
    itemOfType(PARAM_DELETIONS).objects[p_object->getPath()].emplace(p_name, ParamValStatus());
}

void VDNUpdateRecorder::objectAdded(const VDNObject* p_object)
{
    recordAllParams(*p_object);
}

void VDNUpdateRecorder::objectDeleteBegin(const VDNObject* p_object)
{
    const std::string& path = p_object->getPath();
    if (isInsideDeletion(path))
        return;
    // The entry is wanted for its path alone; its parameter map stays empty.
    itemOfType(OBJECT_DELETIONS).objects[path];
    m_deleteStack.push_back(path);
}

void VDNUpdateRecorder::objectDeleteEnd(const std::string& p_path, const VDNObject* p_nowAtPath)
{
    // A nested deletion was never pushed, so its end matches nothing here and leaves the outer one
    // open.
    if (!m_deleteStack.empty() && m_deleteStack.back() == p_path)
        m_deleteStack.pop_back();
    // Recorded after the deletion, so the handler hears the object go before it gets the values of
    // its successor.
    if (p_nowAtPath != nullptr)
        recordAllParams(*p_nowAtPath);
}

void VDNUpdateRecorder::processUpdates(VDNUpdateHandler* p_handler) const
{
    if (p_handler == nullptr)
        throw internal::nullPointer(
            "VDNUpdateRecorder", "processUpdates",
            SystemMsg("Input parameter %1 is a null pointer.").addArg("p_handler").str(),
            errtype::error);
    // A callback must not reset this recorder, as the loop is still reading its items.
    for (const UpdateItem& item : m_items) {
        switch (item.type) {
        case PARAM_CHANGES:
            replayParamChanges(item, *p_handler);
            break;
        case OBJECT_DELETIONS:
            replayObjectDeletions(item, *p_handler);
            break;
        case PARAM_DELETIONS:
            replayParamDeletions(item, *p_handler);
            break;
        default:
            break;
        }
    }
}

void VDNUpdateRecorder::replayParamChanges(const UpdateItem& p_item, VDNUpdateHandler& p_handler)
{
    for (const auto& object : p_item.objects) {
        p_handler.onBeginObjectParamChanges(object.first);
        for (const auto& param : object.second) {
            const ParamValStatus& status = param.second;
            if (status.internal)
                p_handler.onInternalParamChange(object.first, param.first, status.value,
                                                status.hasBeenSet);
            else
                p_handler.onParamChange(object.first, param.first, status.value, status.hasBeenSet);
        }
        p_handler.onEndObjectParamChanges(object.first);
    }
}

void VDNUpdateRecorder::replayObjectDeletions(const UpdateItem& p_item, VDNUpdateHandler& p_handler)
{
    for (const auto& object : p_item.objects)
        p_handler.onObjectDeletion(object.first);
}

void VDNUpdateRecorder::replayParamDeletions(const UpdateItem& p_item, VDNUpdateHandler& p_handler)
{
    for (const auto& object : p_item.objects)
        for (const auto& param : object.second)
            p_handler.onParamDeletion(object.first, param.first);
}

} // namespace qor
