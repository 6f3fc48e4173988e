#include "QORVDNAPI/VDNChangeList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qor
{
namespace
{

// A shared text must outlive every holder but the last, whatever order they go in, and an
// assignment from itself (directly or through a copy) must neither free nor lose it.
TEST(VDNRecordText, SharedTextLivesWhileAnyHolderKeepsIt)
{
    std::vector<VDNRecordText> holders;
    {
        const VDNRecordText first(
            std::string_view("/PARENT:p/ITEM:a text longer than a short one"));
        holders.push_back(first);
        holders.emplace_back();
        holders.back().share(first);
        holders.emplace_back(first);
    }
    const std::string& text = holders.front().str();
    for (const auto& holder : holders)
        EXPECT_TRUE(holder.isText(text));
    holders.erase(holders.begin());
    EXPECT_EQ("/PARENT:p/ITEM:a text longer than a short one", holders.front().str());

    VDNRecordText& kept = holders.front();
    kept.share(kept);
    kept = holders.back(); // the same text through another holder
    VDNRecordText& self = kept;
    kept = std::move(self);
    EXPECT_EQ("/PARENT:p/ITEM:a text longer than a short one", kept.str());
    holders.pop_back();
    EXPECT_EQ("/PARENT:p/ITEM:a text longer than a short one", kept.str());
}

TEST(VDNRecordText, AssignMoveAndEmptyTexts)
{
    VDNRecordText text(std::string_view("name"));
    VDNRecordText moved(std::move(text));
    EXPECT_EQ("name", moved);
    EXPECT_TRUE(text.empty()); // NOLINT(bugprone-use-after-move): a moved-from text is empty

    VDNRecordText other(std::string_view("name"));
    EXPECT_EQ(moved, other);                 // equal texts read the same
    EXPECT_FALSE(moved.isText(other.str())); // but are not the same text

    other.assign(std::string());
    EXPECT_TRUE(other.empty());
    EXPECT_FALSE(other.isText(other.str())); // an empty text holds nothing
    other = moved;
    moved.assign(std::string_view("changed"));
    EXPECT_EQ("name", other);
    EXPECT_EQ("changed", moved);
    EXPECT_STREQ("changed", moved.c_str());
}

} // namespace
} // namespace qor
