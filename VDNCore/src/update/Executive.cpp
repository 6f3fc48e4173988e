#include "QORVDNCore/Executive.h"

#include "DBUpdater.h"
#include "QORVDNCore/ActionInvocationInterface.h"
#include "QORVDNCore/ActionRegistry.h"
#include "QORVDNCore/DependentUpdates.h"
#include "QORVDNCore/GenericVDNObject.h"
#include "QORVDNCore/IActionExecutor.h"
#include "QORVDNCore/NotifyType.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/UpdateExecutor.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNObject.h"
#include "ReentrantUpdateScope.h"
#include "ReportCurrentException.h"
#include "UpdateProcessor.h"
#include "VDNCoreTreeAndLeafModel.h"

#include "QORError/ErrorReporter.h"
#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORException/QORAssert.h"
#include "QORUtilities/OperationTimer.h"
#include "QORUtilities/RawAction.h"
#include "QORVDNAPI/VDNAPIUpdateProcessor.h"
#include "QORVDNAPI/VDNChangeList.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace qor
{

namespace
{
const char* const s_className = "Executive";

// Ignores every action item until the host sets an invocator of its own.
class NullActionInvocator final : public ActionInvocationInterface
{
public:
    void invoke(const InvocableActionItem&) override {}
};

void notifyObservers(NotifyType p_type)
{
    VDNCoreAPI::instance()->notify(p_type);
}

// Sends the end of a pass when a pass is left by an exception; the notification's own errors
// must not replace the one being propagated.
void notifyModifyEndQuietly()
{
    try {
        notifyObservers(VDN_MODIFY_END);
    } catch (...) {
    }
}

refcnt_ptr<VDNCoreTreeAndLeafModel> createExternalModel()
{
    return VDNCoreTreeAndLeafModel::create(VDNCoreAPI::instance(), false);
}

void reportForceUpdateProblem(const std::string& p_message, int p_errorType)
{
    ErrorReporter::instance()->report(
        internal::error(s_className, "forceUpdate", p_message, p_errorType));
}

// The library's own update command, under its own name: the update the pre-parser adds after
// every top-level block. It reads neither a model nor an invocator, so it gets neither; a host's
// own "update" (any other class, or a subclass) goes the general way.
constexpr std::string_view s_updateWord = "update";

bool hasNoActionWord(const RawAction& p_action)
{
    const RawAction::Arguments words = p_action.getArguments();
    return std::find(words.begin(), words.end(), "noaction") != words.end();
}
} // namespace

Executive::Executive()
    : m_passRunning(false), m_reentrantCount(0), m_currentOutput(nullptr),
      m_actionRegistry(nullptr), m_invocator(new NullActionInvocator())
{
}

// The updater and processor of one application, kept for the next one (a text applies one list
// per top-level block) when their storage is small; never shared by two applications at once.
struct Executive::ApplyState
{
    ApplyState(ObjectDB* p_db, VDNChangeList* p_out) : updater(p_db), processor(&updater, p_out) {}

    ObjectDBUpdater updater;
    UpdateProcessor processor;
};

Executive::KeptState::KeptState() noexcept = default;

Executive::KeptState::KeptState(const KeptState&) noexcept {}

Executive::KeptState& Executive::KeptState::operator=(const KeptState&) noexcept
{
    return *this;
}

Executive::KeptState::~KeptState() = default;

Executive::Executive(const Executive& p_other) = default;

Executive& Executive::operator=(const Executive& p_other) = default;

Executive::~Executive() = default;

void Executive::setActionRegistry(ActionRegistry* p_registry)
{
    m_actionRegistry = p_registry;
    m_updateExecutor = nullptr;
}

void Executive::setActionInvocator(refcnt_ptr<ActionInvocationInterface> p_invocator)
{
    m_invocator = std::move(p_invocator);
}

void Executive::doAction(const RawAction& p_action)
{
    QOR_ASSERT(m_actionRegistry);
    const bool update = std::string_view(p_action.getName()) == s_updateWord;
    IActionExecutor* executor =
        update ? updateExecutor(p_action) : m_actionRegistry->getExecutor(p_action);
    if (update && m_updateIsLibrary) {
        static_cast<UpdateExecutor*>(executor)->applyParserChanges(hasNoActionWord(p_action));
        return;
    }
    refcnt_ptr<VDNCoreTreeAndLeafModel> model = createExternalModel();
    executor->processAndInvoke(p_action, model, *m_invocator);
}

// Found once: an unmapped "update" throws the registry's error and leaves nothing remembered.
IActionExecutor* Executive::updateExecutor(const RawAction& p_action)
{
    if (m_updateExecutor == nullptr) {
        IActionExecutor* const executor = m_actionRegistry->getExecutor(p_action);
        m_updateIsLibrary = typeid(*executor) == typeid(UpdateExecutor);
        m_updateExecutor = executor;
    }
    return m_updateExecutor;
}

void Executive::update(const VDNChangeList* p_changes, VDNChangeList* p_out, VDNAPI* p_api)
{
    if (p_changes->empty() && !hasChangedObjects()) {
        return;
    }
    const bool busy = inObjectUpdate();
    if (m_passRunning && p_out != m_currentOutput) {
        throw internal::error(
            s_className, "update",
            SystemMsg(
                "Executive::update() called with differentVDNChangeList from higher invocation."),
            errtype::error);
    }
    if (!m_passRunning) {
        m_currentOutput = p_out;
    }
    try {
        applyChanges(p_changes, p_out, p_api);
        if (!busy) {
            m_currentOutput = p_out;
            updateChangedObjects(ObjectDB::instance(), true);
        }
    } catch (...) {
        resetChangeProcessing();
        throw;
    }
    if (!m_passRunning) {
        m_currentOutput = nullptr;
    }
}

// Applies the list, records inverses, rewrites the dependents of deleted objects and queues
// every touched object.
void Executive::applyChanges(const VDNChangeList* p_changes, VDNChangeList* p_out, VDNAPI* p_api)
{
    // A nested application (started from inside this one) finds no kept state and makes its own.
    std::unique_ptr<ApplyState> state = std::move(m_keptState.state);
    if (state != nullptr) {
        state->updater.restart(ObjectDB::instance());
        state->processor.restart(&state->updater, p_out);
    } else {
        state = std::make_unique<ApplyState>(ObjectDB::instance(), p_out);
    }
    applyChangesWith(*state, p_changes, p_out, p_api);
    // A failed application drops it (its processor takes back the inverses of unapplied resets).
    constexpr std::size_t keptEntries = 4096;
    if (state->processor.storageEntries() <= keptEntries)
        m_keptState.state = std::move(state);
}

void Executive::applyChangesWith(ApplyState& p_state, const VDNChangeList* p_changes,
                                 VDNChangeList* p_out, VDNAPI* p_api)
{
    ObjectDBUpdater& updater = p_state.updater;
    UpdateProcessor& processor = p_state.processor;
    // One inverse per change, mostly: room made once instead of records moved at every growth.
    p_out->reserveMore(p_changes->size());
    p_changes->process(VDNChangeList::RECORDED_ORDER, &processor);
    processor.finish();

    // Only deletions rewrite dependents; without one there is nothing to collect.
    DependentUpdates* dependents = updater.getDependentUpdates();
    if (dependents != nullptr && p_changes->updateRemoteSchedulerLinks()) {
        const VDNChangeList* external = dependents->getExternalChanges(createExternalModel().get());
        if (!external->empty()) {
            external->process(VDNChangeList::RECORDED_ORDER, &processor);
            processor.finish();
        }
        // The parser's own data must hold the rewritten values too, or its next change list
        // would record changes against values the database no longer has.
        if (p_api != nullptr) {
            VDNAPIUpdateProcessor mirror(p_api, false);
            external->process(VDNChangeList::RECORDED_ORDER, &mirror);
        }
    }
    processor.handOverTouchedObjects(
        [this](std::vector<TouchedObject>& p_touched, std::string& p_text) {
            appendToChangedObjects(p_touched, p_text);
        });
    if (dependents == nullptr)
        return;

    const VDNChangeList* internal = dependents->getInternalChanges(createExternalModel().get());
    InternalParamUpdateProcessor internalProcessor(&updater);
    internal->process(VDNChangeList::RECORDED_ORDER, &internalProcessor);
    appendToChangedObjects(internalProcessor.takeTouchedPaths());
}

void Executive::updateNoAction(const VDNChangeList* p_changes, VDNChangeList* p_out, VDNAPI*)
{
    if (p_changes->empty() && !hasChangedObjects()) {
        return;
    }
    try {
        ObjectDBUpdaterNoAction updater(ObjectDB::instance());
        UpdateProcessor processor(&updater, p_out);
        p_changes->process(VDNChangeList::RECORDED_ORDER, &processor);
        processor.finish();
    } catch (...) {
        resetChangeProcessing();
        throw;
    }
}

void Executive::forceUpdate(const std::vector<std::string>& p_names)
{
    OperationTimer timer("Executive: force Update");
    notifyObservers(VDN_MODIFY_BEGIN);
    bool endSent = false;
    try {
        // Lowered before the end of the first pair when this block is left by an exception, and
        // after it when the recalculation succeeded: the second pass is over what it changed.
        ReentrantUpdateScope hold(*this);
        for (const std::string& name : p_names) {
            forceUpdateObject(name);
        }
        endSent = true;
        notifyObservers(VDN_MODIFY_END);
    } catch (...) {
        if (!endSent) {
            notifyModifyEndQuietly();
        }
        throw;
    }
}

void Executive::forceUpdateObject(const std::string& p_name)
{
    ObjectDB* db = ObjectDB::instance();
    const bool byName = p_name.find_first_of("/:") == std::string::npos;
    VDNObject* object = byName ? db->getObjectByName(p_name) : db->getObjectByPath(p_name);
    // A path the database normalises to the root ("////", "/:/:") is a typo, not an object:
    // the root is no object a user names, so it gets the notice of an unknown name.
    if (object == nullptr || object == db->getRoot()) {
        reportForceUpdateProblem(
            SystemMsg("Object '%1' does not exist. Update ignored.").addArg(p_name),
            errtype::notice);
        return;
    }
    GenericVDNObject* generic = dynamic_cast<GenericVDNObject*>(object);
    if (generic == nullptr) {
        reportForceUpdateProblem(SystemMsg("Bad cast of %1 '%2' to %3.")
                                     .addArg("VDNObject")
                                     .addArg(p_name)
                                     .addArg("GenericVDNObject"),
                                 errtype::internal);
        return;
    }
    generic->setPending();
    generic->update();
}

void Executive::setReentrantObjectUpdateMode()
{
    ++m_reentrantCount;
}

void Executive::clearReentrantObjectUpdateMode()
{
    --m_reentrantCount;
    try {
        updateChangedObjects(ObjectDB::instance(), false);
    } catch (...) {
        // What the failed pass left in the queue would make every later update count as busy.
        resetChangeProcessing();
        throw;
    }
}

bool Executive::inObjectUpdate() const
{
    return m_reentrantCount != 0 || hasChangedObjects();
}

void Executive::updateChangedObjects(ObjectDB* p_db, bool p_markRunning)
{
    static const std::string s_timerName("Executive: update changed objects");
    OperationTimer timer(s_timerName);
    if (m_passRunning) {
        return;
    }
    m_passRunning = p_markRunning;
    notifyObservers(VDN_MODIFY_BEGIN);
    try {
        drainChangedObjects(p_db);
    } catch (...) {
        notifyModifyEndQuietly();
        throw;
    }
    m_passRunning = false;
    notifyObservers(VDN_MODIFY_END);
}

bool Executive::hasChangedObjects() const
{
    return m_changedHead != m_changedObjects.size();
}

// Objects queued by nested updates while this loop runs are processed by it too; an object
// deleted since it was queued is skipped. The paths go with the queue's last entry, so a path
// that is to be looked up is copied out first.
void Executive::drainChangedObjects(ObjectDB* p_db)
{
    while (hasChangedObjects()) {
        const TouchedObject changed = m_changedObjects[m_changedHead];
        const DBUpdater::Handle& handle = changed.handle;
        const bool known = handle.object != nullptr && handle.epoch == ObjectDB::getLookupEpoch();
        const std::string path =
            known ? std::string() : std::string(changed.pathIn(m_changedPaths));
        if (++m_changedHead == m_changedObjects.size())
            releaseChangedObjects();
        VDNObject* object = known ? handle.object : p_db->getObjectByPath(path);
        if (object != nullptr) {
            object->update();
        }
    }
}

// Emptied with the queue; very large storage (a million objects queued at once) is freed, not
// kept for the next pass.
void Executive::releaseChangedObjects()
{
    constexpr std::size_t keptEntries = 4096;
    if (m_changedObjects.capacity() > keptEntries)
        std::vector<TouchedObject>().swap(m_changedObjects);
    else
        m_changedObjects.clear();
    if (m_changedPaths.capacity() > keptEntries * 64)
        std::string().swap(m_changedPaths);
    else
        m_changedPaths.clear();
    m_changedHead = 0;
}

void Executive::appendChangedObject(std::string_view p_path, VDNObject* p_object,
                                    std::uint64_t p_epoch)
{
    const std::size_t at = m_changedPaths.size();
    m_changedPaths.append(p_path);
    try {
        m_changedObjects.push_back(
            TouchedObject{at, p_path.size(), DBUpdater::Handle{p_object, p_epoch}});
    } catch (...) {
        m_changedPaths.resize(at);
        throw;
    }
}

void Executive::appendToChangedObjects(std::set<std::string>&& p_paths)
{
    for (const std::string& path : p_paths)
        appendChangedObject(path, nullptr, 0);
}

// The same for objects in path order, each once, with the handles the updater had. An empty
// queue swaps its storage for theirs (the update's own storage comes back to it emptied).
void Executive::appendToChangedObjects(std::vector<TouchedObject>& p_touched, std::string& p_text)
{
    if (!hasChangedObjects()) {
        m_changedObjects.swap(p_touched);
        m_changedPaths.swap(p_text);
        m_changedHead = 0;
        return;
    }
    for (const TouchedObject& touched : p_touched)
        appendChangedObject(touched.pathIn(p_text), touched.handle.object, touched.handle.epoch);
}

void Executive::resetChangeProcessing()
{
    m_passRunning = false;
    std::vector<TouchedObject>().swap(m_changedObjects);
    std::string().swap(m_changedPaths);
    m_changedHead = 0;
    m_currentOutput = nullptr;
}

ReentrantUpdateScope::ReentrantUpdateScope(Executive& p_executive) : m_executive(&p_executive)
{
    m_executive->setReentrantObjectUpdateMode();
}

ReentrantUpdateScope::~ReentrantUpdateScope()
{
    if (m_executive == nullptr) {
        return;
    }
    try {
        m_executive->clearReentrantObjectUpdateMode();
    } catch (...) {
        reportCurrentException(s_className, "clearReentrantObjectUpdateMode");
    }
}

void ReentrantUpdateScope::release()
{
    Executive* executive = m_executive;
    m_executive = nullptr;
    executive->clearReentrantObjectUpdateMode();
}

} // namespace qor
