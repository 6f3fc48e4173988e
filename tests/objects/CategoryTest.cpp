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
} // namespace
