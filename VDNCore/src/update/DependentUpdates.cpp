/*
 * Collects the new values that parameters get when objects they refer to go away, and turns them
 * into change lists on demand. Rewrites are queued in two independent queues, internal and
 * external, and only marked as out of date. The first getter called after that merges both queues,
 * compares the results with the values the given model holds, and refills both lists. Later getter
 * calls return the same lists untouched until another rewrite is queued.
 */
#include "QORVDNCore/DependentUpdates.h"

#include "QORAbstractDataModels/TreeAndLeafReadModel.h"
#include "QORUtilities/StringUtilities.h"
#include "QORUtilities/VDNPath.h"
#include "QORVDNAPI/VDNChangeList.h"

#include <algorithm>
#include <iterator>

namespace qor
{

namespace
{
// Sorted because set_intersection below needs both inputs in order; the merged value is therefore
// written in sorted order too.
std::vector<std::string> sortedItems(const std::string& p_value)
{
    std::vector<std::string> items = StringUtilities::stringToVector(p_value, ',');
    std::sort(items.begin(), items.end());
    return items;
}
} // namespace

// Starts as synchronised, since empty queues already match empty lists.
DependentUpdates::DependentUpdates()
    : m_synchronised(true), m_externalChanges(std::make_unique<VDNChangeList>(
                                "Dependent VDN - external params", nullptr, false)),
      m_internalChanges(
          std::make_unique<VDNChangeList>("Dependent VDN - internal params", nullptr, false))
{
}

DependentUpdates::~DependentUpdates() = default;

// Nothing is merged here, so one parameter may be queued several times, once for each rewrite.
void DependentUpdates::setModifiedParam(const std::string& p_objectPath,
                                        const std::string& p_paramName,
                                        const std::string& p_newValue, bool p_isInternal)
{
    (p_isInternal ? m_internalUpdates : m_externalUpdates)
        .push_back(ParamUpdate{p_objectPath, p_paramName, p_newValue});
    m_synchronised = false;
}

const VDNChangeList* DependentUpdates::getExternalChanges(const TreeAndLeafReadModel* p_model)
{
    // The model is consulted only if a rewrite was queued since the last synchronisation. The
    // returned list stays owned by this object and is refilled in place by the next one.
    syncChangeLists(p_model);
    return m_externalChanges.get();
}

const VDNChangeList* DependentUpdates::getInternalChanges(const TreeAndLeafReadModel* p_model)
{
    syncChangeLists(p_model);
    return m_internalChanges.get();
}

void DependentUpdates::syncChangeLists(const TreeAndLeafReadModel* p_model)
{
    if (m_synchronised) {
        return;
    }
    consolidateUpdates(p_model, m_externalUpdates);
    fillChangeList(p_model, m_externalUpdates, *m_externalChanges);
    consolidateUpdates(p_model, m_internalUpdates);
    fillChangeList(p_model, m_internalUpdates, *m_internalChanges);
    // Set last, so an exception on the way leaves the lists marked as out of date and the next
    // getter call rebuilds them.
    m_synchronised = true;
}

// One update per (object, parameter) whose object still exists, its value the items that every
// rewrite of that parameter kept.
void DependentUpdates::consolidateUpdates(const TreeAndLeafReadModel* p_model,
                                          std::vector<ParamUpdate>& p_updates)
{
    if (p_updates.empty()) {
        return;
    }
    const auto samePlace = [](const ParamUpdate& a, const ParamUpdate& b) {
        return a.m_objectPath == b.m_objectPath && a.m_paramName == b.m_paramName;
    };
    // Brings the rewrites of one parameter next to each other, which the run search below depends
    // on.
    std::stable_sort(p_updates.begin(), p_updates.end(),
                     [](const ParamUpdate& a, const ParamUpdate& b) {
                         return a.m_objectPath != b.m_objectPath ? a.m_objectPath < b.m_objectPath
                                                                 : a.m_paramName < b.m_paramName;
                     });
    std::vector<ParamUpdate> merged;
    for (auto run = p_updates.begin(); run != p_updates.end();) {
        auto runEnd = std::find_if_not(run, p_updates.end(),
                                       [&](const ParamUpdate& u) { return samePlace(u, *run); });
        // Checked now rather than when queued, because the dependent object may itself have been
        // deleted in between.
        if (p_model->hasObject(VDNPath(run->m_objectPath))) {
            std::vector<std::string> kept = sortedItems(run->m_newValue);
            for (auto other = std::next(run); other != runEnd; ++other) {
                const std::vector<std::string> items = sortedItems(other->m_newValue);
                std::vector<std::string> common;
                // With "a,b,c" rewritten to "b,c" and then to "a,c", the run keeps "c": an item
                // dropped by one rewrite stays dropped. The output is sorted again, ready for the
                // next round.
                std::set_intersection(kept.begin(), kept.end(), items.begin(), items.end(),
                                      std::back_inserter(common));
                kept.swap(common);
            }
            merged.push_back(ParamUpdate{run->m_objectPath, run->m_paramName,
                                         StringUtilities::vectorToString(kept, ',')});
        }
        run = runEnd;
    }
    // The merged entries stay queued, so rewrites added later are intersected with them.
    p_updates.swap(merged);
}

void DependentUpdates::fillChangeList(const TreeAndLeafReadModel* p_model,
                                      const std::vector<ParamUpdate>& p_updates,
                                      VDNChangeList& p_list)
{
    p_list.clear();
    for (const ParamUpdate& update : p_updates) {
        const std::string current =
            p_model->getParameterValue(VDNPath(update.m_objectPath), update.m_paramName);
        // A rewrite equal to the present value gives no change, so a list can come out empty
        // although rewrites were queued.
        if (current != update.m_newValue) {
            p_list.changeParam(update.m_objectPath, update.m_paramName, update.m_newValue, current);
        }
    }
}

} // namespace qor
