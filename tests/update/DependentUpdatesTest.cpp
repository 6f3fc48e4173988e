// Rewrites of references to deleted objects: several rewrites of one parameter merge into one
// value lacking every deleted reference, and only changes of existing objects are recorded.

#include "UpdateTestHost.h"

#include "QORVDNCore/DependentUpdates.h"
#include "VDNCoreTreeAndLeafModel.h"

#include "QORVDNAPI/VDNChangeList.h"

#include <gmock/gmock.h>

namespace qor
{
namespace test
{
namespace
{

using ::testing::ElementsAreArray;

class DependentRewrites : public UpdateTestHost
{
protected:
    // The base SetUp must come first, because run and m_facade belong to it. Hidden lists /T:a
    // twice so that the handling of repeated items can be tested.
    void SetUp() override
    {
        UpdateTestHost::SetUp();
        run("R:x\n Refs = /T:c,/T:b,/T:a\n Hidden = /T:a,/T:a,/T:b\nEND\n"
            "R:y\n Refs = /T:a\nEND");
        m_model = VDNCoreTreeAndLeafModel::create(m_facade, false);
    }

    // Gives one text per record, in list order, with the old value beside the new one, so a wrong
    // old value fails the comparison as well.
    static std::vector<std::string> describe(const VDNChangeList* p_list)
    {
        std::vector<std::string> texts;
        for (const VDNChangeList::Record& record : p_list->records()) {
            texts.push_back(record.path + " " + record.name + ": " + record.oldValue + " -> " +
                            record.value);
        }
        return texts;
    }

    refcnt_ptr<VDNCoreTreeAndLeafModel> m_model;
};

TEST_F(DependentRewrites, MergedIntoOneSortedValuePerParameter)
{
    struct Update
    {
        const char* path;
        const char* name;
        // The whole list left after one deletion, not the deleted item.
        const char* value;
        bool internal;
    };
    struct Row
    {
        const char* name;
        std::vector<Update> updates;
        std::vector<std::string> external;
        std::vector<std::string> internal;
    };
    // Rewrites of one parameter are merged by keeping what they all still hold: /T:c,/T:a has lost
    // b and /T:c,/T:b has lost a, so only /T:c remains. The result is sorted, and one equal to the
    // current value yields no record.
    const std::vector<Row> rows = {
        {"two deletions from one list merge into one rewrite",
         {{"/R:x", "Refs", "/T:c,/T:a", false}, {"/R:x", "Refs", "/T:c,/T:b", false}},
         {"/R:x Refs: /T:c,/T:b,/T:a -> /T:c"},
         {}},
        {"one deletion writes the rest back in ascending order",
         {{"/R:x", "Refs", "/T:c,/T:b", false}},
         {"/R:x Refs: /T:c,/T:b,/T:a -> /T:b,/T:c"},
         {}},
        {"a referring object that no longer exists is dropped",
         {{"/R:gone", "Refs", "", false}, {"/R:y", "Refs", "", false}},
         {"/R:y Refs: /T:a -> "},
         {}},
        {"a rewrite that changes nothing is not recorded",
         {{"/R:y", "Refs", "/T:a", false}},
         {},
         {}},
        {"internal and external rewrites land in their own lists; repeated items are kept",
         {{"/R:x", "Hidden", "/T:a,/T:a", true}, {"/R:y", "Refs", "", false}},
         {"/R:y Refs: /T:a -> "},
         {"/R:x Hidden: /T:a,/T:a,/T:b -> /T:a,/T:a"}},
    };
    for (const Row& row : rows) {
        DependentUpdates updates;
        for (const Update& update : row.updates) {
            updates.setModifiedParam(update.path, update.name, update.value, update.internal);
        }
        // Both lists are read for each row, so a rewrite that lands in the wrong one shows up
        // twice, missing in one list and extra in the other.
        EXPECT_THAT(describe(updates.getExternalChanges(m_model.get())),
                    ElementsAreArray(row.external))
            << row.name;
        EXPECT_THAT(describe(updates.getInternalChanges(m_model.get())),
                    ElementsAreArray(row.internal))
            << row.name;
    }
}

TEST_F(DependentRewrites, ListsAreRebuiltOnlyAfterNewRewrites)
{
    DependentUpdates updates;
    updates.setModifiedParam("/R:y", "Refs", "", false);
    const VDNChangeList* first = updates.getExternalChanges(m_model.get());
    ASSERT_EQ(1u, first->size());
    // Without a new rewrite the same list comes back, so reading it again has no side effect.
    EXPECT_EQ(first, updates.getExternalChanges(m_model.get()));
    EXPECT_EQ(1u, first->size()) << "a second read does not merge again";

    // A new rewrite makes the list stale; the rebuild keeps the earlier rewrite of /R:y, hence two
    // records.
    updates.setModifiedParam("/R:x", "Refs", "/T:a", false);
    EXPECT_EQ(2u, updates.getExternalChanges(m_model.get())->size());
}

} // namespace
} // namespace test
} // namespace qor
