/*
 * Checks the preference store that the whole process shares through instance(): values are kept by
 * name, a later value replaces an earlier one, and destroyInstance() forgets them all.
 */
#include "QORApplicationSupport/Preferences.h"

#include "QORException/Errors.h"

#include <gtest/gtest.h>

namespace
{

using qor::Preferences;

class PreferencesTest : public ::testing::Test
{
protected:
    // Destroyed before the test as well as after it, so values set elsewhere in the process cannot
    // leak in.
    void SetUp() override { Preferences::destroyInstance(); }
    void TearDown() override { Preferences::destroyInstance(); }
};

TEST_F(PreferencesTest, KeepsTheLastValueOfEachNameUntilDestroyed)
{
    Preferences* store = Preferences::instance();
    store->setPrefValue("Temporary Directory", "/a");
    store->setPrefValue("Temporary Directory", "/b");
    store->setPrefValue("Empty", "");
    EXPECT_EQ(Preferences::instance(), store);
    EXPECT_EQ(store->getPrefValue("Temporary Directory", false), "/b");
    // A name set to "" counts as set, so even a required read returns the empty text and does not
    // throw.
    EXPECT_TRUE(store->hasPrefValue("Empty"));
    EXPECT_EQ(store->getPrefValue("Empty", true), "");

    Preferences::destroyInstance();
    EXPECT_FALSE(Preferences::instance()->hasPrefValue("Temporary Directory"));
}

TEST_F(PreferencesTest, AnUnsetNameIsEmptyUnlessItIsRequired)
{
    EXPECT_EQ(Preferences::instance()->getPrefValue("Never Set", false), "");
    try {
        Preferences::instance()->getPrefValue("Never Set", true);
        FAIL() << "no error";
    } catch (const qor::data::notFound& error) {
        EXPECT_EQ(error.getMessage(), "Preference 'Never Set' is not set.");
        EXPECT_EQ(error.className(), "Preferences");
        EXPECT_EQ(error.methodName(), "getPrefValue");
    }
    // A failed read must not create an entry for the name.
    EXPECT_FALSE(Preferences::instance()->hasPrefValue("Never Set"));
}

} // namespace
