#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include <cstdint>
#include <map>
#include <string>

namespace qor
{
class VDNObject;
class GenericVDNObject;

// One node of the update graph. A scheduler belongs to one object (not owned; the object owns
// the scheduler) and has a type, the name under which its object keeps it ("top", ...). Its
// parents are what it depends on, its children what depends on it, within one object and across
// objects. Running a scheduler waits for pending parents, lets the owner calculate for the type
// and then runs the children, so one call carries a change down the graph.
//
// Every link is recorded on both ends with the same count; a link made for several reasons
// survives until each reason has removed it.
//
// The graph may hold cycles (expression links are made without the cycle check) and shared
// descendants; every walk over it (pending marks, runs, the cycle test, update modes) visits a
// scheduler at most once per walk and keeps its own stack on the heap, so neither a cycle nor a
// long chain of dependent objects can stop or overflow it.
//
// Decisions of this implementation:
// - The link tables are ordered by address. Wherever their order reaches text (the object's
//   scheduler listing, the owners of parent schedulers) it is re-sorted by path and type.
// - A run reaches each scheduler at most once after it has started its children; reaching it a
//   second time through another path does nothing (it has already calculated, or it was held
//   back and stays pending).
// - A calculation may delete other objects: a run iterates a snapshot of the children and skips
//   those that are no longer linked (a deleted scheduler unlinks itself), and it stops at a
//   scheduler whose own destruction it has seen.
// - While a scheduler runs its children, link changes on it are ignored (see addChild).
class VDNCORE_EXPORT SchedulerObject
{
public:
    using LinkMap = std::map<SchedulerObject*, std::uint32_t>;

    // Update modes, combined as bits.
    enum : std::uint8_t
    {
        UPDATE_NORMAL = 0,
        UPDATE_SUSPENDED_BY_PARENT = 1,
        UPDATE_SUSPEND_CHILDREN = 2,
        UPDATE_SUSPENDED = 4
    };

    SchedulerObject();
    SchedulerObject(const std::string& p_name, VDNObject* p_owner, const std::string& p_type);
    // Copies every field, the link tables included (the other ends are not told).
    SchedulerObject(const SchedulerObject& p_other);
    SchedulerObject& operator=(const SchedulerObject&) = delete;
    // Removes every link of this scheduler on the other end, whatever its count.
    ~SchedulerObject();

    std::string getName() const { return m_name; }
    std::string getType() const { return m_type; }
    const LinkMap& getParents() const { return m_parents; }
    const LinkMap& getChildren() const { return m_children; }
    VDNObject* getVDNObject() const { return m_owner; }
    std::uint8_t getUpdateMode() const { return m_updateMode; }
    bool isPending() const { return m_pending; }
    // The owner's full path, or the empty text without an owner.
    std::string getPath() const;

    // Sets the process-wide catch flag and returns its previous value. With the flag set, a
    // failing calculation is reported and the run goes on; an Interrupt always passes.
    static bool setCatchExceptions(bool p_catch);

    // Makes p_child depend on this scheduler (one more reference when already linked) and
    // hands this scheduler's update mode on to it. Throws internal::badParam for null and
    // vdn::cyclicRef for a self link or, with p_checkCycle, a link that would close a cycle.
    void addChild(SchedulerObject* p_child, bool p_checkCycle);
    // Removes one reference of the link to p_child; a missing link is left alone.
    void deleteChild(SchedulerObject* p_child);

    // Marks this scheduler and every descendant pending.
    void setPending();
    void setUpdateMode(std::uint8_t p_mode, std::uint8_t p_previousMode);
    std::uint8_t getMaxParentUpdateMode() const;

    // Runs this scheduler and what depends on it; p_force gets a scheduler that is not pending
    // past the first test (it still calculates only when pending).
    void update(bool p_force);

private:
    // The state of one update walk; walks in progress are told when a scheduler is destroyed.
    class UpdateRun;
    friend class UpdateRun;

    bool checkCyclic(SchedulerObject* p_candidate) const;
    static void addLink(LinkMap& p_map, SchedulerObject* p_other);
    static void deleteLink(LinkMap& p_map, SchedulerObject* p_other);
    static void destroyLink(LinkMap& p_map, SchedulerObject* p_other);

    // The steps of one scheduler's own run, before its children.
    bool startRun(bool p_force, UpdateRun& p_run);
    GenericVDNObject* calculatingOwner() const;
    bool hasPendingParent() const;
    void calculateGuarded(GenericVDNObject* p_owner);
    // One scheduler's own mode change; false when it keeps its mode.
    bool changeOwnMode(std::uint8_t p_mode, std::uint8_t p_previousMode, std::uint8_t& p_old);

    std::string m_name;
    bool m_pending = false;
    std::string m_type;
    VDNObject* m_owner = nullptr;
    LinkMap m_children;
    LinkMap m_parents;
    bool m_updating = false;
    std::uint8_t m_updateMode = UPDATE_NORMAL;

    static bool s_catchExceptions;
};

} // namespace qor
