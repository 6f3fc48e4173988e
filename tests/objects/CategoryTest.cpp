#include "QORVDNCore/Category.h"

#include "ObjectTestSupport.h"

#include <gtest/gtest.h>

using namespace qor;

namespace
{
class CategoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Category::resetCategories();
        Category::addCategories({"A", "B", "A", "C"});
    }
    void TearDown() override { Category::resetCategories(); }
};

TEST_F(CategoryTest, RepeatedNameKeepsItsNumberAndUsesUpOne)
{
    EXPECT_EQ(Category::getCategories(), (std::vector<std::string>{"A", "B", "C"}));
    // "C" got number 3: setting it on a fresh object must not make A or B true, and a later
    // name gets 4, so the repeated registration's number 2 is never handed out.
    Category bits;
    bits.setCategory("C");
    EXPECT_TRUE(bits.isA("C"));
    EXPECT_FALSE(bits.isA("A"));
    EXPECT_FALSE(bits.isA("B"));
    Category::addCategory("D");
    bits.setCategory("D");
    EXPECT_TRUE(bits.isA("C"));
    EXPECT_TRUE(bits.isA("D"));
}

TEST_F(CategoryTest, SetUnsetAndIsA)
{
    Category bits;
    EXPECT_FALSE(bits.isA("B")) << "registered, never set, fewer bits";
    EXPECT_FALSE(bits.isA("unknown"));
    bits.setCategory("B");
    EXPECT_TRUE(bits.isA("B"));
    bits.unsetCategory("C"); // not set: nothing changes
    EXPECT_TRUE(bits.isA("B"));
    bits.unsetCategory("B");
    EXPECT_FALSE(bits.isA("B"));
}

TEST_F(CategoryTest, UnregisteredNameIsRefusedAndBitsStay)
{
    Category bits;
    bits.setCategory("A");
    for (const char* method : {"setCategory", "unsetCategory"}) {
        try {
            if (std::string(method) == "setCategory")
                bits.setCategory("Z");
            else
                bits.unsetCategory("Z");
            ADD_FAILURE() << method << " accepted an unregistered name";
        } catch (const internal::badParam& error) {
            EXPECT_EQ(error.getMessage(), "Category 'Z' is not recognized.");
            EXPECT_EQ(error.className(), "Category");
            EXPECT_EQ(error.methodName(), method);
            EXPECT_EQ(error.getErrorType(), errtype::error);
        }
        EXPECT_TRUE(bits.isA("A"));
    }
}

TEST_F(CategoryTest, CopiesShareNoBits)
{
    Category prototype;
    prototype.setCategory("A");
    Category clone(prototype);
    clone.setCategory("C");
    clone.unsetCategory("A");
    EXPECT_TRUE(prototype.isA("A"));
    EXPECT_FALSE(prototype.isA("C"));
}

// A set keeps low numbers in one word and moves to storage of its own at the first number past
// it: every bit set before must survive the move, and copies and assignments of such a set
// must still share nothing.
TEST_F(CategoryTest, HighNumbersKeepEveryBitAndCopiesStayApart)
{
    std::vector<std::string> names;
    for (int index = 0; index < 150; ++index)
        names.push_back("N" + std::to_string(index));
    Category::addCategories(names); // "N0" has number 4, "N149" number 153
    Category bits;
    const std::vector<int> low{0, 1, 27, 28, 58};
    for (int index : low)
        bits.setCategory(names[static_cast<std::size_t>(index)]);
    bits.setCategory("A");
    bits.setCategory("N149");
    for (int index : low)
        EXPECT_TRUE(bits.isA(names[static_cast<std::size_t>(index)])) << index;
    EXPECT_TRUE(bits.isA("A"));
    EXPECT_TRUE(bits.isA("N149"));
    EXPECT_FALSE(bits.isA("N2"));
    EXPECT_FALSE(bits.isA("N100"));
    EXPECT_FALSE(bits.isA("B"));

    Category copy(bits);
    copy.unsetCategory("N149");
    copy.unsetCategory("N0");
    copy.unsetCategory("N148"); // beyond nothing set: nothing changes
    EXPECT_TRUE(bits.isA("N149"));
    EXPECT_TRUE(bits.isA("N0"));
    EXPECT_FALSE(copy.isA("N149"));
    EXPECT_TRUE(copy.isA("N58"));

    Category assigned;
    assigned.setCategory("B");
    assigned = bits; // a word set takes a stored one
    bits.unsetCategory("A");
    EXPECT_TRUE(assigned.isA("A"));
    EXPECT_FALSE(assigned.isA("B"));
    Category small;
    small.setCategory("C");
    assigned = small; // and a stored set takes a word one
    EXPECT_TRUE(assigned.isA("C"));
    EXPECT_FALSE(assigned.isA("N149"));
    Category moved(std::move(bits));
    EXPECT_TRUE(moved.isA("N149"));
    EXPECT_FALSE(moved.isA("A"));
}
} // namespace
