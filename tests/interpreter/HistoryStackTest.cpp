// The entry rules of a history stack: when writes open a new entry, when delimiting drops one,
// and that an entry's identity survives address reuse.

#include "QORVDNCore/HistoryStack.h"

#include "QORVDNAPI/ChangeListModifierIF.h"
#include "QORVDNAPI/VDNChangeList.h"

#include <gtest/gtest.h>

namespace qor
{
namespace
{

TEST(HistoryStack, WritesBetweenDelimitsShareOneEntry)
{
    HistoryStack stack;
    EXPECT_TRUE(stack.isDelimited());
    EXPECT_EQ(stack.top(), nullptr);
    EXPECT_EQ(stack.topSerial(), 0u);

    stack.writeableTop()->createObject("/A:a");
    VDNChangeList* second = stack.writeableTop();
    second->createParam("/A:a", "x", "1");
    EXPECT_FALSE(stack.isDelimited());
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.top()->size(), 2u);
    EXPECT_EQ(stack.top()->getName(), "undoredo");

    stack.delimit();
    stack.writeableTop()->createObject("/B:b");
    EXPECT_EQ(stack.size(), 2u);
}

TEST(HistoryStack, DelimitDropsAnEmptyTopAndKeepsAClosedOne)
{
    HistoryStack stack;
    stack.writeableTop()->createObject("/A:a");
    stack.delimit();
    const std::uint64_t closed = stack.topSerial();

    stack.delimit(); // a non-empty closed top: only the flag
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.topSerial(), closed);

    stack.writeableTop(); // opened and left empty
    EXPECT_EQ(stack.size(), 2u);
    stack.delimit();
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.topSerial(), closed);
    EXPECT_TRUE(stack.isDelimited());
}

TEST(HistoryStack, PopAndClearLeaveTheStackDelimited)
{
    HistoryStack stack;
    stack.writeableTop()->createObject("/A:a");
    stack.delimit();
    stack.writeableTop()->createObject("/B:b");
    stack.pop();
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_TRUE(stack.isDelimited());

    stack.pop();
    stack.pop(); // on an empty stack: nothing to remove
    EXPECT_EQ(stack.size(), 0u);

    stack.writeableTop()->createObject("/C:c");
    stack.clear();
    EXPECT_EQ(stack.top(), nullptr);
    EXPECT_TRUE(stack.isDelimited());
}

// A new entry never takes the serial of a freed one, even when the allocator hands it the same
// address: the interpreter relies on this to tell whether a text recorded a new step.
TEST(HistoryStack, SerialOfANewEntryDiffersFromAFreedOne)
{
    HistoryStack stack;
    stack.writeableTop()->createObject("/A:a");
    const std::uint64_t first = stack.topSerial();
    stack.pop();
    stack.writeableTop()->createObject("/A:a");
    EXPECT_NE(stack.topSerial(), first);
    EXPECT_NE(stack.topSerial(), 0u);
}

// A taken entry put back restores the stack exactly: the same list, the same serial, closed, so
// that the next write opens a new entry above it.
TEST(HistoryStack, TakenTopPutBackRestoresTheStack)
{
    HistoryStack stack;
    stack.writeableTop()->createObject("/A:a");
    stack.delimit();
    stack.writeableTop()->createObject("/B:b");
    const VDNChangeList* open = stack.top();
    const std::uint64_t serial = stack.topSerial();

    HistoryStack::Entry taken = stack.takeTop();
    EXPECT_EQ(taken.list.get(), open);
    EXPECT_EQ(taken.serial, serial);
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_TRUE(stack.isDelimited());

    stack.writeableTop(); // an empty open entry is dropped by the put-back
    stack.putBack(std::move(taken));
    EXPECT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack.top(), open);
    EXPECT_EQ(stack.topSerial(), serial);
    EXPECT_TRUE(stack.isDelimited());
    EXPECT_NE(stack.writeableTop(), open);
    EXPECT_EQ(stack.size(), 3u);

    HistoryStack empty;
    HistoryStack::Entry nothing = empty.takeTop();
    EXPECT_EQ(nothing.list, nullptr);
    empty.putBack(std::move(nothing));
    EXPECT_EQ(empty.size(), 0u);
}

TEST(HistoryStack, NewEntriesCarryTheRegisteredModifier)
{
    struct Modifier : ChangeListModifierIF
    {
    } modifier;
    HistoryStack stack;
    stack.writeableTop();
    EXPECT_EQ(stack.top()->getModifier(), nullptr);
    stack.registerChangeListModifier(&modifier);
    stack.delimit();
    stack.writeableTop();
    EXPECT_EQ(stack.top()->getModifier(), &modifier);
}

} // namespace
} // namespace qor
