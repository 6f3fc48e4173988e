/*
 * Checks the setPreferences command in two stages: first the text it builds from a settings map,
 * then its effect on a live database. The live tests compare the database parameters, the
 * Preferences store, the settings handed to the hook and the error reports, since one command can
 * reach some of these and not others. Names and values are checked before anything is applied, the
 * nested text then changes the database, and the store is filled once the outermost text has
 * succeeded. The store is a singleton shared by all tests of the process, so the fixture destroys
 * it around each one.
 */
#include "../interpreter/InterpreterReports.h"
#include "../update/UpdateTestHost.h"

#include "PreferencesText.h"

#include "QORVDNCore/PreferencesExecutorBase.h"

#include "QORApplicationSupport/Preferences.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qor
{
namespace test
{
namespace
{

using Settings = PreferencesExecutorBase::Settings;

// ---- the command text ------------------------------------------------------------------------

struct TextCase
{
    // Becomes part of the gtest name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    Settings settings;
    std::string expected;
};

class PreferencesText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(PreferencesText, BlocksAndLinesInTheirOrder)
{
    // The call needs a list to work with, but this test compares just the returned text.
    preferences::StoreList stored;
    EXPECT_EQ(preferences::settingsText(GetParam().settings, stored), GetParam().expected);
}

// Some settings lose their "Viewer" prefix in the text and some keep it: "Viewer Background Type"
// becomes "Background Type", while "Viewer Eye Separation" stays whole. A block without settings
// is left out, so a map with no text setting gives an empty string.
const TextCase s_textCases[] = {
    {"OneViewSettingGivesFourViews",
     {{"Viewer Axis Visibility", "off"}},
     "VIEW:View 1\n  Axis Visibility = off\nEND\nVIEW:View 2\n  Axis Visibility = off\nEND\n"
     "VIEW:View 3\n  Axis Visibility = off\nEND\nVIEW:View 4\n  Axis Visibility = off\nEND\n"},
    // The map is sorted by name; the lines follow the table, the blocks their fixed order.
    {"TableOrderNotNameOrder",
     {{"Viewer Eye Separation", "2"},
      {"Viewer Background Type", "image"},
      {"Update Units to Preferred", "true"},
      {"Preferred Units System", "SI"}},
     "UNIT SYSTEM:\n  Preferred Units System = SI\n  Update Units to Preferred = true\nEND\n"
     "VIEWPORT MANAGER:\n  Background Type = image\n  Viewer Eye Separation = 2\nEND\n"},
    {"NoTextSettings", {{"Temp Dir", "/tmp"}, {"Host Setting", "x"}}, ""},
    // A "#" would start a comment and cut the value short.
    {"HashIsKept",
     {{"Global Text Colour", "#ff0000"}},
     "VIEWPORT MANAGER:\n  Global Text Colour = \\#ff0000\nEND\n"},
};

INSTANTIATE_TEST_SUITE_P(Settings, PreferencesText, ::testing::ValuesIn(s_textCases),
                         [](const auto& p_info) { return std::string(p_info.param.name); });

// ---- the command on a live database ----------------------------------------------------------

struct LabelRow
{
    const char* name;
    const char* object; // "VIEW" stands for the four views
    // The parameter's name in the database, which can differ from the setting's name in the
    // command.
    const char* label;
    // Nearly every value is "v-" and the label, so a setting that lands on another row's parameter
    // shows up as a mismatch. Highlight Type accepts a fixed list of values and therefore uses one
    // of them.
    const char* value;
};

// Every setting of the command text with the object and the parameter it reaches.
const std::vector<LabelRow> s_labelTable = {
    {"Preferred Units System", "/UNIT SYSTEM", "Preferred Units System",
     "v-Preferred Units System"},
    {"Custom Units Setting", "/UNIT SYSTEM", "Custom Units Setting", "v-Custom Units Setting"},
    {"Update Units to Preferred", "/UNIT SYSTEM", "Update Units to Preferred",
     "v-Update Units to Preferred"},
    {"Viewer Background Type", "/VIEWPORT MANAGER", "Background Type", "v-Background Type"},
    {"Viewer Background Colour Type", "/VIEWPORT MANAGER", "Background Colour Type",
     "v-Background Colour Type"},
    {"Viewer Background Image Type", "/VIEWPORT MANAGER", "Background Image Type",
     "v-Background Image Type"},
    {"Viewer Background Image", "/VIEWPORT MANAGER", "Background Image", "v-Background Image"},
    {"Viewer Background Image File", "/VIEWPORT MANAGER", "Background Image File",
     "v-Background Image File"},
    {"Viewer Background Image Mapping", "/VIEWPORT MANAGER", "Background Image Mapping",
     "v-Background Image Mapping"},
    {"Viewer Background Colour", "/VIEWPORT MANAGER", "Background Colour", "v-Background Colour"},
    {"Viewer Background Colour 2", "/VIEWPORT MANAGER", "Background Colour 2",
     "v-Background Colour 2"},
    {"Global Edge Colour", "/VIEWPORT MANAGER", "Global Edge Colour", "v-Global Edge Colour"},
    {"Global Text Colour", "/VIEWPORT MANAGER", "Global Text Colour", "v-Global Text Colour"},
    {"Viewer Eye Separation", "/VIEWPORT MANAGER", "Viewer Eye Separation",
     "v-Viewer Eye Separation"},
    {"Viewer Axis Visibility", "VIEW", "Axis Visibility", "v-Axis Visibility"},
    {"Viewer Ruler Visibility", "VIEW", "Ruler Visibility", "v-Ruler Visibility"},
    {"Viewer Highlight Type", "VIEW", "Highlight Type", "outline"},
};

const char* const s_views[] = {"/VIEW:View 1", "/VIEW:View 2", "/VIEW:View 3", "/VIEW:View 4"};

class PreferencesCommand : public UpdateTestHost
{
protected:
    void SetUp() override
    {
        UpdateTestHost::SetUp();
        // Drops values left by an earlier test, so that each test starts from an empty store.
        Preferences::destroyInstance();
        std::vector<TestParam> units, viewport;
        // Taking the labels from the table keeps the registered types in step with the rows
        // tested. VIEW rows are passed over here because that type needs real defaults and a list
        // of allowed values.
        for (const LabelRow& row : s_labelTable) {
            if (std::string(row.object) == "/UNIT SYSTEM")
                units.emplace_back(row.label, "");
            else if (std::string(row.object) == "/VIEWPORT MANAGER")
                viewport.emplace_back(row.label, "");
        }
        registerDataType("UNIT SYSTEM", units, true);
        registerDataType("VIEWPORT MANAGER", viewport, true);
        // "on" as the default matters to the test that sets "on" explicitly, and the two allowed
        // highlight types make "glow" a value the database refuses.
        registerDataType("VIEW", {{"Axis Visibility", "on"},
                                  {"Ruler Visibility", "on"},
                                  {"Highlight Type", "none", false, {"none", "outline"}}});
        clearReports();
    }

    void TearDown() override
    {
        UpdateTestHost::TearDown();
        Preferences::destroyInstance();
    }

    // The registry must hold a RecordingPreferences under this name; with another executor the
    // cast to a reference throws std::bad_cast.
    RecordingPreferences& command() const
    {
        return dynamic_cast<RecordingPreferences&>(*m_registry->getExecutor("setPreferences"));
    }

    // Returns a copy, so a result taken earlier does not change with the store.
    static std::map<std::string, std::string> store()
    {
        return Preferences::instance()->getValues();
    }
};

TEST_F(PreferencesCommand, EverySettingReachesItsLabelTheStoreAndTheHook)
{
    std::string line = "> setPreferences ";
    Settings given;
    for (const LabelRow& row : s_labelTable) {
        line += std::string(row.name) + "=" + row.value + ", ";
        given[row.name] = row.value;
    }
    // Each table row has already added its comma, so this last setting follows without one.
    line += "Temp Dir=/scratch";
    ::testing::internal::CaptureStderr();
    run(line);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "NOTICE: Temporary Directory set to: /scratch\n");
    // The streamed text is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(reports().empty()) << reportTexts().front();

    for (const LabelRow& row : s_labelTable) {
        const std::string expected = row.value;
        if (std::string(row.object) == "VIEW") {
            // One view setting must arrive in all four views.
            for (const char* view : s_views)
                EXPECT_EQ(value(view, row.label), expected) << view << " " << row.name;
        } else {
            EXPECT_EQ(value(row.object, row.label), expected) << row.name;
        }
    }
    Settings stored = given;
    // The store uses the long name as its key, not the "Temp Dir" of the command.
    stored["Temporary Directory"] = "/scratch";
    EXPECT_EQ(store(), stored);
    ASSERT_EQ(command().received.size(), 1u);
    EXPECT_EQ(command().received.front(), given); // everything but "Temp Dir"
}

TEST_F(PreferencesCommand, AmpersandBecomesACommaEverywhere)
{
    // A comma separates settings in the command line, so a value writes "&" where it needs one.
    // The replacement happens before the value goes anywhere: database, store and hook all get
    // "0.1,0.2,0.3".
    run("> setPreferences Global Edge Colour=0.1&0.2&0.3");
    const std::string colour = "0.1,0.2,0.3";
    EXPECT_EQ(value("/VIEWPORT MANAGER", "Global Edge Colour"), colour);
    EXPECT_EQ(store(), (Settings{{"Global Edge Colour", colour}}));
    EXPECT_EQ(command().received.front(), (Settings{{"Global Edge Colour", colour}}));
}

TEST_F(PreferencesCommand, TempDirAloneRunsNoTextAndWritesTheNotice)
{
    ::testing::internal::CaptureStderr();
    // A single begin, success and end belong to the outer text; there is no second set from a
    // nested one. The spaces around "=" are not part of the name or the value.
    EXPECT_EQ(notesOf("> setPreferences Temp Dir = /var/tmp/x"),
              (std::vector<int>{VDN_PARSE_BEGIN, VDN_PARSE_SUCCESS, VDN_PARSE_END}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "NOTICE: Temporary Directory set to: /var/tmp/x\n");
    EXPECT_EQ(store(), (Settings{{"Temporary Directory", "/var/tmp/x"}}));
    // The hook is still called once, with an empty map, because "Temp Dir" is held back from it.
    EXPECT_EQ(command().received, (std::vector<Settings>{Settings{}}));
    EXPECT_TRUE(ObjectDB::instance()->getAllObjects().empty());
}

TEST_F(PreferencesCommand, EmptyTempDirChangesNothing)
{
    // An old value is needed here to show that an empty one neither replaces nor removes it, while
    // the other setting of the same command is applied.
    Preferences::instance()->setPrefValue("Temporary Directory", "/old");
    ::testing::internal::CaptureStderr();
    run("> setPreferences Temp Dir=, Viewer Ruler Visibility=off");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(store(),
              (Settings{{"Temporary Directory", "/old"}, {"Viewer Ruler Visibility", "off"}}));
    EXPECT_EQ(command().received.front(), (Settings{{"Viewer Ruler Visibility", "off"}}));
}

TEST_F(PreferencesCommand, TheLaterValueWins)
{
    run("> setPreferences Viewer Axis Visibility=off, Viewer Axis Visibility=on");
    EXPECT_EQ(value("/VIEW:View 3", "Axis Visibility"), "on");
    // "on" is also the default, so the value alone would not prove that the parameter was set.
    EXPECT_TRUE(object("/VIEW:View 3")->getParam("Axis Visibility")->hasBeenSet());
    EXPECT_EQ(store(), (Settings{{"Viewer Axis Visibility", "on"}}));
}

TEST_F(PreferencesCommand, ANameOfASubclassReachesOnlyTheHook)
{
    // Makes the name pass the check that refuses unknown ones. It has no line in the command text,
    // so no nested text runs and nothing is stored.
    command().addToValidParamSet("Host Font");
    EXPECT_EQ(notesOf("> setPreferences Host Font=Sans"),
              (std::vector<int>{VDN_PARSE_BEGIN, VDN_PARSE_SUCCESS, VDN_PARSE_END}));
    EXPECT_EQ(command().received.front(), (Settings{{"Host Font", "Sans"}}));
    EXPECT_TRUE(store().empty());
}

// What a refused command must leave: no object, no stored value, no call of the hook, no step.
TEST_F(PreferencesCommand, AnInvalidNameAppliesNothing)
{
    // Good settings stand on both sides of the bad name, which shows that all names are checked
    // before the first one is applied.
    run("> setPreferences Viewer Axis Visibility=off, Bogus=1, Temp Dir=/t");
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(asReport(reports().front()),
              Report("PreferencesExecutorBase", "invoke",
                     "Invalid parameter in setPreferences: 'Bogus'.", 4));
    EXPECT_EQ(reports().front().kind(), "vdn::invalid");
    EXPECT_TRUE(ObjectDB::instance()->getAllObjects().empty());
    EXPECT_TRUE(store().empty());
    EXPECT_TRUE(command().received.empty());
    EXPECT_EQ(undoSteps(), 0u);
}

TEST_F(PreferencesCommand, ALineBreakInAValueIsRefusedBeforeAnythingIsApplied)
{
    try {
        // Called directly, because in a command text the line break would end the command. Written
        // into the nested text, this value would close its block with END and open a VIEW:X of its
        // own. The valid setting after it must not be applied either.
        command().invoke({"setPreferences", "Viewer Background Image=a.png\nEND\nVIEW:X\n  A = 1",
                          "Viewer Axis Visibility=off"});
        FAIL() << "no error";
    } catch (const vdn::invalid& error) {
        EXPECT_EQ(error.getMessage(), "Invalid value in setPreferences for 'Viewer Background "
                                      "Image': a value cannot hold a line break.");
    }
    EXPECT_TRUE(ObjectDB::instance()->getAllObjects().empty());
    EXPECT_TRUE(store().empty());
}

TEST_F(PreferencesCommand, CommonChecksComeFirst)
{
    EXPECT_THROW(command().invoke({}), internal::badParam);
    try {
        // The action word is wrong and so is the setting; the error about the action word shows
        // which check runs first.
        command().invoke({"setPreference", "Bogus=1"});
        FAIL() << "no error";
    } catch (const internal::badParam& error) {
        EXPECT_EQ(error.getMessage(),
                  "Action 'setPreference' cannot be handled by PreferencesExecutorBase.");
    }
}

// The store must hold what the database keeps: a failed text is rolled back, and so the values
// it gave must not be stored.
TEST_F(PreferencesCommand, ValuesAreStoredOnlyWhenTheOutermostTextSucceeds)
{
    // A value stored beforehand makes an unwanted write visible: "glow" would replace "outline".
    Preferences::instance()->setPrefValue("Viewer Highlight Type", "outline");
    const std::string before = databaseState();

    // The nested text fails: "glow" is not an allowed value. The hook and "Temp Dir" are skipped.
    run("> setPreferences Viewer Axis Visibility=off, Viewer Highlight Type=glow, Temp Dir=/t");
    EXPECT_EQ(reports().size(), 1u);
    EXPECT_EQ(databaseState(), before);
    EXPECT_EQ(store(), (Settings{{"Viewer Highlight Type", "outline"}}));
    EXPECT_TRUE(command().received.empty());

    // The nested text succeeds but the outermost one fails after it.
    clearReports();
    // The nested text has already succeeded when the next line fails, so storing at that point
    // would keep "off" and "/t" although the database is rolled back.
    run("> setPreferences Viewer Axis Visibility=off, Temp Dir=/t\n> fail");
    EXPECT_EQ(asReport(reports().at(0)),
              Report("FailingExecutor", "invoke", "deliberate failure", 4));
    EXPECT_EQ(databaseState(), before);
    EXPECT_EQ(store(), (Settings{{"Viewer Highlight Type", "outline"}}));

    // Two commands in one text that succeeds: both stored, the later value last.
    clearReports();
    // Values wait for the end of the outermost text and are then stored in command order: "off"
    // gives way to "on", and "none" replaces the "outline" stored at the start.
    run("> setPreferences Viewer Axis Visibility=off\n"
        "> setPreferences Viewer Axis Visibility=on, Viewer Highlight Type=none");
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(store(),
              (Settings{{"Viewer Axis Visibility", "on"}, {"Viewer Highlight Type", "none"}}));
}

// A host may call the command outside any text; its text is then the outermost one.
TEST_F(PreferencesCommand, CalledOutsideATextItStoresOnItsOwnTextsSuccess)
{
    // The refused value ends in a report and not in an exception out of invoke, so the test can go
    // on to use the same command again.
    command().invoke({"setPreferences", "Viewer Highlight Type=glow", "Temp Dir=/t"});
    EXPECT_EQ(reports().size(), 1u);
    EXPECT_TRUE(store().empty());
    EXPECT_TRUE(command().received.empty());
    EXPECT_FALSE(has("/VIEW:View 1"));

    clearReports();
    ::testing::internal::CaptureStderr();
    // The capture just keeps the notice out of the test's own output; its text is checked
    // elsewhere.
    command().invoke({"setPreferences", "Viewer Highlight Type=outline", "Temp Dir=/t"});
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(store(),
              (Settings{{"Temporary Directory", "/t"}, {"Viewer Highlight Type", "outline"}}));
    EXPECT_EQ(value("/VIEW:View 4", "Highlight Type"), "outline");
    EXPECT_EQ(m_facade->observerCount(), 1u); // only the test's log: the store let go
}

TEST_F(PreferencesCommand, UndoTakesTheViewerSettingsBackAndLeavesTheStore)
{
    // View 1 exists before the command and the other three views do not, so undo has to restore a
    // value in one and remove the rest.
    run("VIEW:View 1\n  Axis Visibility = on\nEND");
    const std::string before = databaseState();
    run("> setPreferences Viewer Axis Visibility=off");
    EXPECT_EQ(value("/VIEW:View 1", "Axis Visibility"), "off");
    const std::size_t steps = undoSteps();
    run("> undo");
    // One undo takes back the whole command, all four views together, as a single step.
    EXPECT_EQ(undoSteps(), steps - 1);
    EXPECT_EQ(databaseState(), before);
    // Undo works on the database; the stored preference keeps the value last given.
    EXPECT_EQ(store(), (Settings{{"Viewer Axis Visibility", "off"}}));
    run("> redo");
    // View 2 was gone after the undo, so redo has to create it again as well as set its value.
    EXPECT_EQ(value("/VIEW:View 2", "Axis Visibility"), "off");
}

} // namespace
} // namespace test
} // namespace qor
