#include "QORVDNCore/SchedulerObject.h"

#include "QORVDNCore/GenericVDNObject.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/CurrentException.h"
#include "QORError/ErrorReporter.h"
#include "QORError/Messages.h"
#include "QORException/Errors.h"

#include <algorithm>
#include <new>
#include <set>
#include <vector>

namespace qor
{
namespace
{
const char* const s_className = "SchedulerObject";

bool isSuspended(std::uint8_t p_mode)
{
    return (p_mode &
            (SchedulerObject::UPDATE_SUSPENDED | SchedulerObject::UPDATE_SUSPENDED_BY_PARENT)) != 0;
}
} // namespace

bool SchedulerObject::s_catchExceptions = false;

// One update walk. Its stack of open schedulers lives on the heap; a scheduler is opened at most
// once per walk (after that it has calculated or is held back by its own suspension, so a second
// visit could only repeat its children). Walks in progress hear of every scheduler destroyed
// meanwhile, so a calculation that deletes objects cannot leave the walk on freed memory.
class SchedulerObject::UpdateRun
{
public:
    explicit UpdateRun(bool p_force) : m_force(p_force) { s_active.push_back(this); }
    ~UpdateRun();
    UpdateRun(const UpdateRun&) = delete;
    UpdateRun& operator=(const UpdateRun&) = delete;

    void run(SchedulerObject* p_start);
    // Opens p_node; the index of its frame, valid until it is closed.
    std::size_t open(SchedulerObject* p_node);
    // After the node's calculation: snapshots its children; false when the node is gone.
    bool startChildren(std::size_t p_frame);

    static void forget(const SchedulerObject* p_destroyed);

private:
    struct Frame
    {
        SchedulerObject* node;
        bool wasUpdating;
        std::vector<SchedulerObject*> children;
        std::size_t next;
    };

    void visit(SchedulerObject* p_node);
    SchedulerObject* nextChild(Frame& p_frame);
    void close();

    bool m_force;
    std::vector<Frame> m_frames;
    std::set<const SchedulerObject*> m_opened;

    static std::vector<UpdateRun*> s_active;
};

std::vector<SchedulerObject::UpdateRun*> SchedulerObject::UpdateRun::s_active;

SchedulerObject::UpdateRun::~UpdateRun()
{
    // An error left the walk: every scheduler still open stops updating.
    while (!m_frames.empty())
        close();
    s_active.erase(std::find(s_active.begin(), s_active.end(), this));
}

void SchedulerObject::UpdateRun::run(SchedulerObject* p_start)
{
    visit(p_start);
    while (!m_frames.empty()) {
        SchedulerObject* child = nextChild(m_frames.back());
        if (child == nullptr)
            close();
        else
            visit(child);
    }
}

void SchedulerObject::UpdateRun::visit(SchedulerObject* p_node)
{
    if (m_opened.count(p_node) == 0)
        p_node->startRun(m_force, *this);
}

std::size_t SchedulerObject::UpdateRun::open(SchedulerObject* p_node)
{
    m_opened.insert(p_node);
    m_frames.push_back(Frame{p_node, p_node->m_updating, {}, 0});
    return m_frames.size() - 1;
}

bool SchedulerObject::UpdateRun::startChildren(std::size_t p_frame)
{
    Frame& frame = m_frames[p_frame];
    if (frame.node == nullptr) {
        m_frames.pop_back(); // its own calculation deleted it
        return false;
    }
    frame.node->m_updating = true;
    frame.children.reserve(frame.node->m_children.size());
    for (const auto& link : frame.node->m_children)
        frame.children.push_back(link.first);
    return true;
}

SchedulerObject* SchedulerObject::UpdateRun::nextChild(Frame& p_frame)
{
    if (p_frame.node == nullptr)
        return nullptr;
    while (p_frame.next < p_frame.children.size()) {
        SchedulerObject* child = p_frame.children[p_frame.next++];
        // A child deleted by an earlier calculation has unlinked itself; no link can be added
        // while the node updates, so a live entry is the child of the snapshot.
        if (p_frame.node->m_children.count(child) != 0)
            return child;
    }
    return nullptr;
}

void SchedulerObject::UpdateRun::close()
{
    Frame& frame = m_frames.back();
    if (frame.node != nullptr)
        frame.node->m_updating = frame.wasUpdating;
    m_frames.pop_back();
}

void SchedulerObject::UpdateRun::forget(const SchedulerObject* p_destroyed)
{
    for (UpdateRun* run : s_active) {
        for (Frame& frame : run->m_frames) {
            if (frame.node == p_destroyed)
                frame.node = nullptr;
        }
        run->m_opened.erase(p_destroyed);
    }
}

SchedulerObject::SchedulerObject() = default;

SchedulerObject::SchedulerObject(const std::string& p_name, VDNObject* p_owner,
                                 const std::string& p_type)
    : m_name(p_name), m_type(p_type), m_owner(p_owner)
{
}

SchedulerObject::SchedulerObject(const SchedulerObject& p_other) = default;

SchedulerObject::~SchedulerObject()
{
    for (const auto& child : m_children)
        destroyLink(child.first->m_parents, this);
    for (const auto& parent : m_parents)
        destroyLink(parent.first->m_children, this);
    UpdateRun::forget(this);
}

std::string SchedulerObject::getPath() const
{
    return m_owner != nullptr ? m_owner->getPath() : std::string();
}

bool SchedulerObject::setCatchExceptions(bool p_catch)
{
    const bool previous = s_catchExceptions;
    s_catchExceptions = p_catch;
    return previous;
}

void SchedulerObject::addChild(SchedulerObject* p_child, bool p_checkCycle)
{
    if (p_child == nullptr)
        throw internal::badParam(s_className, "addChild", emptyInputMessage("p_child"),
                                 errtype::error);
    if (p_child == this)
        throw vdn::cyclicRef(
            s_className, "addChild",
            UserMsg("Tried to make object %1 (%2) reference itself.").addArg(m_name).addArg(m_type),
            errtype::error);
    if (p_checkCycle && checkCyclic(p_child))
        throw vdn::cyclicRef(
            s_className, "addChild",
            UserMsg(
                "Attempt to create a cyclic dependency between object %1 (%2) and object %3 (%4).")
                .addArg(m_name)
                .addArg(m_type)
                .addArg(p_child->m_name)
                .addArg(p_child->m_type),
            errtype::error);
    if (m_updating)
        return;
    addLink(m_children, p_child);
    addLink(p_child->m_parents, this);

    std::uint8_t handedOn = UPDATE_NORMAL;
    if (isSuspended(m_updateMode))
        handedOn = UPDATE_SUSPENDED_BY_PARENT;
    else if ((m_updateMode & UPDATE_SUSPEND_CHILDREN) != 0)
        handedOn = UPDATE_SUSPENDED;
    p_child->setUpdateMode(handedOn, m_updateMode);
}

void SchedulerObject::deleteChild(SchedulerObject* p_child)
{
    if (m_updating || p_child == nullptr)
        return;
    deleteLink(m_children, p_child);
    deleteLink(p_child->m_parents, this);
}

// Linking the candidate below this scheduler closes a cycle exactly when the candidate is this
// scheduler or one of its ancestors, that is when this scheduler is the candidate or one of its
// descendants. Both searches run in turns and the first to finish answers, so linking a new
// object below a long chain (or a long chain below a new object) costs only the short side.
bool SchedulerObject::checkCyclic(SchedulerObject* p_candidate) const
{
    if (p_candidate == this)
        return true;
    std::vector<const SchedulerObject*> up{this};
    std::vector<const SchedulerObject*> down{p_candidate};
    std::set<const SchedulerObject*> seenUp{this};
    std::set<const SchedulerObject*> seenDown{p_candidate};
    while (!up.empty() && !down.empty()) {
        const SchedulerObject* ancestor = up.back();
        up.pop_back();
        for (const auto& parent : ancestor->m_parents) {
            if (parent.first == p_candidate)
                return true;
            if (seenUp.insert(parent.first).second)
                up.push_back(parent.first);
        }
        const SchedulerObject* descendant = down.back();
        down.pop_back();
        for (const auto& child : descendant->m_children) {
            if (child.first == this)
                return true;
            if (seenDown.insert(child.first).second)
                down.push_back(child.first);
        }
    }
    return false;
}

void SchedulerObject::addLink(LinkMap& p_map, SchedulerObject* p_other)
{
    ++p_map[p_other]; // a new entry starts at 0
}

void SchedulerObject::deleteLink(LinkMap& p_map, SchedulerObject* p_other)
{
    const auto entry = p_map.find(p_other);
    if (entry == p_map.end())
        return;
    if (entry->second < 2)
        p_map.erase(entry);
    else
        --entry->second;
}

void SchedulerObject::destroyLink(LinkMap& p_map, SchedulerObject* p_other)
{
    p_map.erase(p_other);
}

void SchedulerObject::setPending()
{
    std::vector<SchedulerObject*> toMark{this};
    std::set<const SchedulerObject*> seen{this};
    while (!toMark.empty()) {
        SchedulerObject* node = toMark.back();
        toMark.pop_back();
        node->m_pending = true;
        for (const auto& child : node->m_children) {
            if (seen.insert(child.first).second)
                toMark.push_back(child.first);
        }
    }
}

// Steps 1 to 4 of a mode change on one scheduler: a scheduler keeps a higher mode of its own or
// one that an ancestor still imposes.
bool SchedulerObject::changeOwnMode(std::uint8_t p_mode, std::uint8_t p_previousMode,
                                    std::uint8_t& p_old)
{
    const std::uint8_t own = m_updateMode;
    if (p_mode != UPDATE_NORMAL && own > p_mode)
        return false;
    if (p_previousMode != UPDATE_NORMAL && own > p_previousMode)
        return false;
    if (own > p_mode && getMaxParentUpdateMode() > p_mode)
        return false;
    p_old = own;
    m_updateMode = p_mode;
    return true;
}

// The mode flows down in the order of each child table, depth first, as a recursive call per
// child would; the stack of open schedulers lives on the heap.
void SchedulerObject::setUpdateMode(std::uint8_t p_mode, std::uint8_t p_previousMode)
{
    struct Frame
    {
        SchedulerObject* node;
        LinkMap::const_iterator next;
        std::uint8_t target;
        std::uint8_t old;
    };
    std::vector<Frame> frames;
    auto enter = [&frames](SchedulerObject* p_node, std::uint8_t p_newMode, std::uint8_t p_prev) {
        std::uint8_t old = UPDATE_NORMAL;
        if (!p_node->changeOwnMode(p_newMode, p_prev, old))
            return;
        if ((p_newMode & UPDATE_SUSPEND_CHILDREN) != 0)
            return; // the children keep their modes
        const std::uint8_t target = (p_newMode & UPDATE_SUSPENDED) != 0
                                        ? std::uint8_t(UPDATE_SUSPENDED_BY_PARENT)
                                        : p_newMode;
        frames.push_back(Frame{p_node, p_node->m_children.begin(), target, old});
    };
    enter(this, p_mode, p_previousMode);
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.next == frame.node->m_children.end()) {
            frames.pop_back();
            continue;
        }
        SchedulerObject* child = (frame.next++)->first;
        if (child->m_updateMode != frame.target)
            enter(child, frame.target, frame.old);
    }
}

// The highest mode among the ancestors reached through suspended parents, found as a depth-first
// walk in parent-table order that stops once the result reaches 4 (as the plain recursion would).
// A parent's result is remembered, so shared ancestors are walked once, and a parent already on
// the walk's stack (a cycle) adds only its own mode.
std::uint8_t SchedulerObject::getMaxParentUpdateMode() const
{
    struct Frame
    {
        const SchedulerObject* node;
        LinkMap::const_iterator next;
        std::uint8_t result;
    };
    std::map<const SchedulerObject*, std::uint8_t> known;
    std::set<const SchedulerObject*> onStack{this};
    std::vector<Frame> frames{Frame{this, m_parents.begin(), UPDATE_NORMAL}};
    for (;;) {
        Frame& frame = frames.back();
        if (frame.result >= UPDATE_SUSPENDED || frame.next == frame.node->m_parents.end()) {
            const SchedulerObject* done = frame.node;
            const std::uint8_t result = frame.result;
            known[done] = result;
            onStack.erase(done);
            frames.pop_back();
            if (frames.empty())
                return result;
            Frame& caller = frames.back();
            caller.result = std::max({caller.result, done->m_updateMode, result});
            ++caller.next;
            continue;
        }
        const SchedulerObject* parent = frame.next->first;
        if (parent->m_updateMode == UPDATE_NORMAL) {
            ++frame.next;
            continue;
        }
        const auto remembered = known.find(parent);
        if (remembered != known.end() || onStack.count(parent) != 0) {
            const std::uint8_t above = remembered != known.end() ? remembered->second : 0;
            frame.result = std::max({frame.result, parent->m_updateMode, above});
            ++frame.next;
            continue;
        }
        onStack.insert(parent);
        frames.push_back(Frame{parent, parent->m_parents.begin(), UPDATE_NORMAL});
    }
}

void SchedulerObject::update(bool p_force)
{
    UpdateRun run(p_force);
    run.run(this);
}

// Steps 1 to 6 of a run; true when the scheduler goes on with its children.
bool SchedulerObject::startRun(bool p_force, UpdateRun& p_run)
{
    if (!m_pending && !p_force)
        return false;
    GenericVDNObject* owner = calculatingOwner();
    owner->createDelayedParamLinks(); // may add parents
    if (hasPendingParent())
        return false; // that parent runs this scheduler as its child
    const std::size_t frame = p_run.open(this);
    if (m_pending && !isSuspended(m_updateMode))
        calculateGuarded(owner);
    return p_run.startChildren(frame);
}

GenericVDNObject* SchedulerObject::calculatingOwner() const
{
    if (m_owner == nullptr)
        throw internal::nullPointer(
            s_className, "update", SystemMsg("Null pointer to %1.").addArg(m_name), errtype::error);
    auto* owner = dynamic_cast<GenericVDNObject*>(m_owner);
    if (owner == nullptr)
        throw internal::nullPointer(
            s_className, "update",
            SystemMsg("Object %1 has scheduler but is not GenericVDNObject.").addArg(m_name),
            errtype::error);
    return owner;
}

bool SchedulerObject::hasPendingParent() const
{
    return std::any_of(m_parents.begin(), m_parents.end(),
                       [](const LinkMap::value_type& p_link) { return p_link.first->m_pending; });
}

// With the catch flag set a failing calculation costs only its own result: it is reported and
// the run goes on; an Interrupt (the user stopping the work) always passes.
void SchedulerObject::calculateGuarded(GenericVDNObject* p_owner)
{
    m_pending = false;
    const std::string name = m_name; // the calculation may delete this scheduler
    const std::string type = m_type;
    if (!s_catchExceptions) {
        p_owner->calculate(type);
        return;
    }
    try {
        p_owner->calculate(type);
    } catch (...) {
        const CaughtException caught = classifyCurrentException();
        if (caught.kind == ExceptionKind::interrupt)
            throw;
        if (caught.error != nullptr) {
            ErrorReporter::instance()->report(*caught.error, errtype::error);
            return;
        }
        const bool standard =
            caught.kind == ExceptionKind::standard || caught.kind == ExceptionKind::outOfMemory;
        SystemMsg message(standard ? "Operation '%1' failed (system exception: %2)."
                                   : "Operation '%1' failed with unrecognized exception.");
        message.addArg(name);
        if (standard)
            message.addArg(caught.text);
        ErrorReporter::instance()->report(internal::error(name, type, message, errtype::fatal));
    }
}

} // namespace qor
