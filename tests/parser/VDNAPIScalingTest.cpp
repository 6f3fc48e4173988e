// Costs that must stay linear in the size of the data: deleting many children of one parent in
// any order (a state file read in overwrite mode deletes them in the database's byte order), the
// replays and the journal undo around them, and the per-line lookups of a large text. Each case
// checks the result exactly and prints its time; a quadratic step shows as minutes, not as a
// failed bound.

#include "ParserTestSupport.h"

#include "QORUtilities/VDNPath.h"
#include "QORVDNAPI/VDNAPIUpdateProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>

namespace qor
{
namespace
{

using parsertest::Inverter;
using parsertest::recordsOf;
using parsertest::snapshot;

const int s_count = 100000;

// Runs the function and prints how long it took.
void timed(const std::string& p_label, const std::function<void()>& p_function)
{
    const auto start = std::chrono::steady_clock::now();
    p_function();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::cout << "[   TIME   ] " << p_label << ": "
              << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << " ms"
              << std::endl;
}

std::string childPath(int p_index)
{
    return "/PARENT:P/ITEM:Item " + std::to_string(p_index);
}

// One parent holding s_count children of one parameter each, loaded with recording on; the
// creation records are kept and the change list is cleared.
class ManyChildren : public ::testing::Test
{
protected:
    void SetUp() override
    {
        api.recordChanges();
        api.loadVDNData({"PARENT: P", "END"});
        api.clearVDNChangeList();
        std::vector<std::string> text = {"PARENT: P"};
        for (int i = 0; i < s_count; ++i) {
            text.push_back("  ITEM: Item " + std::to_string(i));
            text.push_back("    v = " + std::to_string(i));
            text.push_back("  END");
        }
        text.push_back("END");
        api.loadVDNData(text);
        creation = api.getVDNChangeList();
        api.clearVDNChangeList();
        before = snapshot(api);
    }

    std::size_t childCount() const
    {
        std::vector<VDNPath> children;
        api.getTreeModel()->getChildObjectPaths(VDNPath("/PARENT:P"), children);
        return children.size();
    }

    VDNAPI api;
    VDNChangeList creation;
    std::string before;
};

struct DeletionOrder
{
    const char* name;
    std::function<std::vector<int>()> indices;
};

std::vector<int> textOrder()
{
    std::vector<int> indices(s_count);
    for (int i = 0; i < s_count; ++i)
        indices[static_cast<std::size_t>(i)] = i;
    return indices;
}

std::vector<int> reverseOrder()
{
    std::vector<int> indices = textOrder();
    std::reverse(indices.begin(), indices.end());
    return indices;
}

// The order in which the database lists paths: "Item 1", "Item 10", "Item 100", ...
std::vector<int> byteOrder()
{
    std::vector<int> indices = textOrder();
    std::sort(indices.begin(), indices.end(),
              [](int p_a, int p_b) { return childPath(p_a) < childPath(p_b); });
    return indices;
}

// Every other child, then the rest: each deletion hits the middle of the siblings.
std::vector<int> interleaved()
{
    std::vector<int> indices;
    for (int start : {0, 1})
        for (int i = start; i < s_count; i += 2)
            indices.push_back(i);
    return indices;
}

class DeletingManyChildren : public ManyChildren,
                             public ::testing::WithParamInterface<DeletionOrder>
{
};

TEST_P(DeletingManyChildren, DeleteObjEachThenUndoRestoresTheOrder)
{
    const std::vector<int> order = GetParam().indices();
    timed(std::string("deleteObj of 100,000 siblings, ") + GetParam().name, [&] {
        for (int index : order)
            api.deleteObj(childPath(index));
    });
    EXPECT_EQ(1u, api.objectCount());
    EXPECT_EQ(0u, childCount());
    ASSERT_EQ(2u * s_count, api.getVDNChangeList().size());
    const std::string first = childPath(order.front());
    const std::string last = childPath(order.back());
    const auto& records = api.getVDNChangeList().records();
    EXPECT_EQ(first, records[0].path);
    EXPECT_EQ("v", records[0].name);
    EXPECT_EQ(VDNChangeList::Kind::DeleteObject, records[1].kind);
    EXPECT_EQ(last, records.back().path);

    timed(std::string("undo of those deletions, ") + GetParam().name, [&] { api.undo(); });
    EXPECT_EQ(before, snapshot(api)); // every child back in its place
    EXPECT_TRUE(api.getVDNChangeList().empty());
}

INSTANTIATE_TEST_SUITE_P(Orders, DeletingManyChildren,
                         ::testing::Values(DeletionOrder{"TextOrder", textOrder},
                                           DeletionOrder{"ReverseOrder", reverseOrder},
                                           DeletionOrder{"ByteOrder", byteOrder},
                                           DeletionOrder{"Interleaved", interleaved}),
                         [](const ::testing::TestParamInfo<DeletionOrder>& p_info) {
                             return p_info.param.name;
                         });

// What undo of the creating text does to the parser: the inverse of the creation records,
// replayed in reverse; then the redo, the inverse of that, replayed in reverse again.
TEST_F(ManyChildren, ReverseReplayOfTheCreationRemovesThemAndItsInverseRebuildsThem)
{
    Inverter undoRecord;
    creation.process(0, undoRecord);
    VDNAPIUpdateProcessor apply(&api, true);
    timed("reverse replay deleting 100,000 siblings",
          [&] { undoRecord.inverse.process(1, apply); });
    EXPECT_EQ(1u, api.objectCount());
    EXPECT_EQ(0u, childCount());
    EXPECT_EQ(2u * s_count, api.getVDNChangeList().size());
    EXPECT_EQ(childPath(s_count - 1), api.getVDNChangeList().records().front().path);

    Inverter redoRecord;
    api.getVDNChangeList().process(0, redoRecord);
    api.clearVDNChangeList();
    timed("reverse replay rebuilding 100,000 siblings",
          [&] { redoRecord.inverse.process(1, apply); });
    EXPECT_EQ(before, snapshot(api));

    timed("journal undo of the rebuild", [&] { api.undo(); });
    EXPECT_EQ(1u, api.objectCount());
}

// One object with many parameters: each line and each record finds its parameter by name, and
// the removal of parameters in either order keeps the others findable. Removing them last first
// (undo) costs the same for each; removing them from the front shifts the rest, so that case runs
// on fewer of them.
class LargeObject
{
public:
    // Loaded with recording on; the inverse of its creation is kept and the change list cleared.
    explicit LargeObject(int p_count)
    {
        api.recordChanges();
        std::vector<std::string> text = {"BIG:"};
        for (int p = 0; p < p_count; ++p)
            text.push_back("p" + std::to_string(p) + " = " + std::to_string(p));
        text.push_back("END");
        timed("load of " + std::to_string(p_count) + " parameters of one object",
              [&] { api.loadVDNData(text); });
        api.getVDNChangeList().process(0, m_undoRecord);
        api.clearVDNChangeList();
        before = snapshot(api);
    }

    // Replays the inverse of the creation in the direction given: every parameter goes.
    void removeAll(int p_direction)
    {
        VDNAPIUpdateProcessor apply(&api, true);
        m_undoRecord.inverse.process(p_direction, apply);
    }

    std::vector<std::string> parameterNames() const
    {
        std::vector<std::string> names;
        api.getTreeModel()->getParameterNames(VDNPath("/BIG"), names);
        return names;
    }

    VDNAPI api;
    std::string before;

private:
    Inverter m_undoRecord;
};

TEST(VDNAPIScaling, ParametersOfOneLargeObjectAreRemovedLastFirstAndRestored)
{
    LargeObject big(s_count);
    timed("reverse replay removing them, last first", [&] { big.removeAll(1); });
    EXPECT_TRUE(big.parameterNames().empty());
    timed("journal undo of the removal", [&] { big.api.undo(); });
    EXPECT_EQ(big.before, snapshot(big.api));
    EXPECT_EQ("99999", big.api.getTreeModel()->getParameterValue(VDNPath("/BIG"), "p99999"));
}

TEST(VDNAPIScaling, ParametersRemovedFromTheFrontOrMiddleKeepTheRestFoundByName)
{
    const int count = 5000;
    LargeObject big(count);
    VDNAPI& api = big.api;
    big.removeAll(0); // first first
    EXPECT_TRUE(big.parameterNames().empty());
    api.undo();
    EXPECT_EQ(big.before, snapshot(api));

    // Every second one removed, the rest still found by name with their values.
    for (int p = 0; p < count; p += 2)
        api.applyDeleteParam("/BIG", "p" + std::to_string(p), false);
    auto model = api.getTreeModel();
    EXPECT_FALSE(model->hasParameter(VDNPath("/BIG"), "p4"));
    EXPECT_EQ("4999", model->getParameterValue(VDNPath("/BIG"), "p4999"));
    EXPECT_EQ("2501", model->getParameterValue(VDNPath("/BIG"), "p2501"));
    api.undo();
    EXPECT_EQ(big.before, snapshot(api));
}

// A text of s_count objects with five parameters each, loaded again over itself (every header
// found by path, every parameter by name), expanded, read back, and undone by the journal.
TEST(VDNAPIScaling, LargeTextReloadsExpandsAndUndoesLinearly)
{
    std::vector<std::string> text;
    for (int i = 0; i < s_count; ++i) {
        text.push_back("VIEW: View " + std::to_string(i));
        for (int p = 0; p < 5; ++p)
            text.push_back("  Param " + std::to_string(p) + " = value " + std::to_string(i));
        text.push_back("  LEGEND:");
        text.push_back("  END");
        text.push_back("END");
    }
    VDNAPI api;
    api.recordChanges();
    timed("load of 100,000 objects", [&] { api.loadVDNData(text); });
    api.clearVDNChangeList();
    timed("reload of the same text", [&] { api.loadVDNData(text); });
    EXPECT_EQ(2u * s_count, api.objectCount());
    ASSERT_EQ(5u * s_count, api.getVDNChangeList().size());
    EXPECT_EQ(VDNChangeList::Kind::ChangeParam, api.getVDNChangeList().records().back().kind);

    std::vector<std::string> expanded;
    timed("getExpandedVDN", [&] { expanded = api.getExpandedVDN(); });
    VDNAPI copy;
    timed("load of the expanded text", [&] { copy.loadVDNData(expanded); });
    EXPECT_EQ(snapshot(api), snapshot(copy));

    timed("journal undo of a 100,000-object load", [&] { copy.undo(); });
    EXPECT_EQ(0u, copy.objectCount());
    EXPECT_TRUE(copy.getExpandedVDN().empty());
}

} // namespace
} // namespace qor
