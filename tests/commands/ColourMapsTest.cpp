/*
 * Checks how the name of the default colour map is resolved and how the list of map names is put
 * together, on a small database built for each test. SetUp registers the types once the base host
 * is up; the helpers then send command texts that create maps or set the name held by the
 * singleton. Each test reads the outcome from the static functions of ColourMaps, which take no
 * arguments and so depend on what those texts left behind.
 */
#include "../interpreter/InterpreterReports.h"
#include "../update/UpdateTestHost.h"

#include "QORVDNCore/Category.h"
#include "QORVDNCore/ColourMaps.h"

#include <gtest/gtest.h>

#include <string>

namespace qor
{
namespace test
{
namespace
{

// A test data type in the category "colourmap".
class ColourMapType : public TestDataObject
{
public:
    ColourMapType(const std::string& p_type, const std::vector<TestParam>& p_params,
                  bool p_singleton)
        : TestDataObject(p_type, p_params, p_singleton)
    {
        // SetUp builds two of these types, so the same category name is passed to addCategory
        // twice for each test.
        Category::addCategory("colourmap");
        setCategory("colourmap");
    }
};

class ColourMapsTest : public UpdateTestHost
{
protected:
    void SetUp() override
    {
        UpdateTestHost::SetUp();
        registerType(new ColourMapType("COLOURMAP", {{"Colours", ""}}, false));
        // No test creates a map named Rainbow, so a result of Rainbow comes from this parameter
        // default and not from an object.
        registerType(
            new ColourMapType("Default Colour Map", {{"Colour Map Name", "Rainbow"}}, true));
        registerDataType("VIEW", {{"Title", ""}});
    }

    void map(const std::string& p_name) { run("COLOURMAP:" + p_name + "\n  Colours = red\nEND"); }
    void defaultMapNames(const std::string& p_name)
    {
        run("Default Colour Map:\n  Colour Map Name = " + p_name + "\nEND");
    }
};

TEST_F(ColourMapsTest, DefaultNameIsAnExistingTopLevelMapElseTheRuleDefault)
{
    map("Blues");
    run("VIEW:Main\n  Title = t\nEND");
    struct Row
    {
        const char* named;
        const char* expected;
    };
    const Row rows[] = {
        {"Blues", "Blues"},
        {"Greens", "Rainbow"},     // no such object: the default, not checked
        {"/VIEW:Main", "Rainbow"}, // a path names no top-level colour map
    };
    for (const Row& row : rows) {
        defaultMapNames(row.named);
        EXPECT_EQ(ColourMaps::getDefaultName(), row.expected) << row.named;
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(ColourMapsTest, NamesInChildOrderWithoutTheMinimalAndTheDefaultMap)
{
    EXPECT_EQ(ColourMaps::getNames(), "");
    map("B");
    map("Minimal Map");
    // The singleton shares the category of the maps but is itself left out of the list. The map it
    // names, B, stays in, and B comes before A because it was created first.
    defaultMapNames("B");
    map("A");
    EXPECT_EQ(ColourMaps::getNames(), "B,A");
}

TEST_F(ColourMapsTest, MissingDefaultMapObjectIsAnError)
{
    // A map exists but the singleton was never created: its registered default of Rainbow does not
    // help, and the lookup throws.
    map("Blues");
    try {
        ColourMaps::getDefaultName();
        FAIL() << "no error";
    } catch (const data::notFound& error) {
        EXPECT_EQ(
            Report(error.className(), error.methodName(), error.getMessage(), error.getErrorType()),
            Report("ColourMaps", "getDefaultName",
                   "Default Colour Map Object [Default Colour Map] does not exist.", 4));
    }
}

} // namespace
} // namespace test
} // namespace qor
