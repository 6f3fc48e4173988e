#include "QORVDNAPI/VDNChangeList.h"
#include "QORVDNAPI/VDNChangeProcessor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qor
{
namespace
{

// The values of the new parameters a replay hands over, in order; the other calls are ignored.
struct NewValues : VDNChangeProcessor
{
    std::vector<std::string> seen;
    void newObject(const std::string&) override {}
    void deletedObject(const std::string&) override {}
    void newParam(const std::string&, const std::string&, const std::string& p_value) override
    {
        seen.push_back(p_value);
    }
    void deletedParam(const std::string&, const std::string&, const std::string&) override {}
    void modifiedParam(const std::string&, const std::string&, const std::string&,
                       const std::string&) override
    {
    }
};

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

// A compact text made from p_value reads as that string, compares with it, and keeps it when
// copied, moved and when the text it was copied from changes; returns the copy.
template <class Text> Text readsAsItsString(const std::string& p_value)
{
    const Text given(p_value);
    EXPECT_EQ(p_value, given.str());
    EXPECT_EQ(p_value.size(), given.size());
    EXPECT_EQ(p_value.empty(), given.empty());
    EXPECT_TRUE(given == p_value);
    EXPECT_FALSE(given != p_value);
    EXPECT_FALSE(given == p_value + "x");
    EXPECT_EQ("<" + p_value + ">", "<" + given + ">");

    Text copy(given);
    Text moved(std::move(copy));
    EXPECT_EQ(p_value, moved.str());
    EXPECT_TRUE(copy.empty()); // NOLINT(bugprone-use-after-move): a moved-from text is empty
    copy = moved;
    moved.assign(std::string_view("other"));
    moved = std::string("another");
    EXPECT_EQ(p_value, copy.str()); // a copy holds its own value
    return copy;
}

// Old values at the edges of the in-word form (seven characters, eight), bytes with the high bit
// set and a NUL inside must come back exactly: by value, copied, moved, and handed to a processor
// by a replay, whether the record was given the value by copy or by move.
TEST(VDNRecordValue, ValuesComeBackExactlyInEveryForm)
{
    const std::vector<std::string> values{std::string(),
                                          "1",
                                          "4995.5",
                                          "1234567",
                                          "12345678",
                                          "\xff\x80\xe9\x7f",
                                          std::string("a\0b\0", 4),
                                          std::string(64, 'v')};
    struct OldValues : VDNChangeProcessor
    {
        std::vector<std::string> seen;
        void newObject(const std::string&) override {}
        void deletedObject(const std::string&) override {}
        void newParam(const std::string&, const std::string&, const std::string&) override {}
        void deletedParam(const std::string&, const std::string&, const std::string&) override {}
        void modifiedParam(const std::string&, const std::string&, const std::string&,
                           const std::string& p_old) override
        {
            seen.push_back(p_old);
        }
    } processor;
    VDNChangeList list;
    for (const std::string& value : values) {
        SCOPED_TRACE(testing::PrintToString(value));
        VDNRecordValue copy = readsAsItsString<VDNRecordValue>(value);
        const VDNRecordValue& self = copy;
        copy = self; // assigned to itself
        EXPECT_EQ(value, copy.str());

        list.changeParam("/A", "p", "new", value);
        list.changeParam("/A", "p", "new", std::string(value));
    }
    list.process(VDNChangeList::RECORDED_ORDER, processor);
    ASSERT_EQ(2 * values.size(), processor.seen.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i], processor.seen[2 * i]);
        EXPECT_EQ(values[i], processor.seen[2 * i + 1]);
        EXPECT_EQ(values[i], list.records()[2 * i].oldValue);
    }
}

// Values at the edges of the in-place form (fifteen characters, sixteen), bytes with the high bit
// set and a NUL inside must come back exactly: read, copied, moved, swapped between the two
// forms, assigned from their own text, and handed to a processor by a replay, whether the record
// was given the value by copy or by move.
TEST(VDNRecordString, ValuesComeBackExactlyInEveryForm)
{
    const std::vector<std::string> values{std::string(),
                                          "1",
                                          "4995.5",
                                          std::string(15, 'f'),
                                          std::string(16, 's'),
                                          "\xff\x80\xe9\x7f",
                                          std::string("a\0b\0", 4),
                                          std::string(64, 'v')};
    struct Values : NewValues
    {
        void deletedParam(const std::string&, const std::string&,
                          const std::string& p_value) override
        {
            seen.push_back(p_value);
        }
        void modifiedParam(const std::string&, const std::string&, const std::string& p_new,
                           const std::string& p_old) override
        {
            seen.push_back(p_new + "|" + p_old);
        }
    } processor;
    VDNChangeList list;
    const VDNRecordString longOne(std::string_view(std::string(40, 'L')));
    for (const std::string& value : values) {
        SCOPED_TRACE(testing::PrintToString(value));
        VDNRecordString copy = readsAsItsString<VDNRecordString>(value);
        const VDNRecordString& self = copy;
        copy = self;
        copy.assign(copy.view()); // its own text, in place or held
        EXPECT_EQ(value, copy.str());
        if (!value.empty()) {
            copy.assign(copy.view().substr(1));
            EXPECT_EQ(value.substr(1), copy.str());
            copy = value;
        }
        VDNRecordString other(longOne);
        copy.swap(other);
        EXPECT_EQ(longOne, copy);
        EXPECT_EQ(value, other.str());

        list.createParam("/A", "p", value);
        list.deleteParam("/A", "p", std::string(value));
        list.changeParam("/A", "p", value, "old");
        list.changeParam("/A", "p", std::string(value), std::string("old"));
    }
    const VDNChangeList copied = list;
    list.process(VDNChangeList::RECORDED_ORDER, processor);
    ASSERT_EQ(4 * values.size(), processor.seen.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i], processor.seen[4 * i]);
        EXPECT_EQ(values[i], processor.seen[4 * i + 1]);
        EXPECT_EQ(values[i] + "|old", processor.seen[4 * i + 2]);
        EXPECT_EQ(values[i] + "|old", processor.seen[4 * i + 3]);
        EXPECT_EQ(values[i], list.records()[4 * i].value);
        EXPECT_EQ(values[i], copied.records()[4 * i + 3].value);
    }
}

// The in-place form copies a value in pieces chosen by its length (bytes, halves, words that
// may overlap): every length up to the room's and one past it must come back exactly, each
// character at its place, from a view in the middle of a longer text whose neighbours must not
// leak in, and through a record and its replay.
TEST(VDNRecordString, EveryLengthOfTheRoomIsCopiedExactly)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text.push_back(static_cast<char>('A' + i));
    NewValues processor;
    VDNChangeList list;
    for (std::size_t length = 0; length <= 16; ++length) {
        SCOPED_TRACE(length);
        const std::string_view slice = std::string_view(text).substr(7, length);
        VDNRecordString value("previous value, held");
        value.assign(slice);
        EXPECT_EQ(slice, value.view());
        VDNRecordString shorter("x");
        shorter = value;
        EXPECT_EQ(slice, shorter.view());
        list.createParam("/A", "p", std::string(slice));
    }
    list.process(VDNChangeList::RECORDED_ORDER, processor);
    ASSERT_EQ(17u, processor.seen.size());
    for (std::size_t length = 0; length <= 16; ++length)
        EXPECT_EQ(text.substr(7, length), processor.seen[length]);
}

} // namespace
} // namespace qor
