/*
 * Checks what a DataConversionInfo reads from its report objects and what it gathers itself while
 * a report is built. The settings tests change a ReportObjects, build an info from it and compare
 * the answers; the info refers to those objects by pointer, so they have to live longer. Sizes,
 * heading numbers and tables of contents run from case tables, one test for each row. The viewport
 * tests need a live database instead: they process command text through UpdateTestHost and look at
 * the values after a save and a restore.
 */
#include "../interpreter/InterpreterReports.h"
#include "../update/UpdateTestHost.h"
#include "ReportSupport.h"

#include "QORVDNCore/ConvertibleObject.h"
#include "QORVDNCore/DataConversionInfo.h"
#include "QORVDNCore/StateConverterIF.h"

#include "QORException/Errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qor
{
namespace test
{
namespace
{

using Info = DataConversionInfo;
using Size = std::pair<int, int>;

// ---- image sizes and types -------------------------------------------------------------------

struct SizeCase
{
    // Becomes the last part of the test name, so it must be unique in the table and consist of
    // letters, digits or underscores.
    const char* name;
    const char* figure;
    const char* figureWidth;
    const char* figureHeight;
    const char* chart;
    const char* chartWidth;
    const char* chartHeight;
    // Width first, then height. An unknown setting is expected to give {0, 0}, and two settings
    // that each refer to the figure give {10, 10}.
    Size expectedFigure;
    Size expectedChart;
};

class ImageSizes : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(ImageSizes, FollowTheSettingsTable)
{
    const SizeCase& row = GetParam();
    ReportObjects objects;
    VDNObject& output = *objects.output;
    // All six parameters are written, which replaces the "512 x 384" that ReportObjects starts
    // with; no row depends on a default.
    ReportObjects::set(output, "Figure Size", row.figure);
    ReportObjects::set(output, "Custom Figure Size Width", row.figureWidth);
    ReportObjects::set(output, "Custom Figure Size Height", row.figureHeight);
    ReportObjects::set(output, "Chart Size", row.chart);
    ReportObjects::set(output, "Custom Chart Size Width", row.chartWidth);
    ReportObjects::set(output, "Custom Chart Size Height", row.chartHeight);
    const Info info = objects.info(Info::FORMAT_HTML);
    // In the first row the figure takes "800" and "600" from the custom parameters, and the chart
    // follows with the same pair. In the last row "Huge" matches no size, so the figure gives {0,
    // 0} and the chart that follows it does too.
    EXPECT_EQ(info.figureSize(), row.expectedFigure);
    EXPECT_EQ(info.chartSize(), row.expectedChart);
}

// Unset custom sizes ("") are read only for "Custom".
const SizeCase s_sizeCases[] = {
    {"CustomFigureFollowedByChart",
     "Custom",
     "800",
     "600",
     "Same As Figure",
     "",
     "",
     {800, 600},
     {800, 600}},
    {"BothSameAsFigure", "Same As Figure", "", "", "Same As Figure", "", "", {10, 10}, {10, 10}},
    {"NamedFigureCustomChart",
     "1024 x 768",
     "",
     "",
     "Custom",
     "300",
     "200",
     {1024, 768},
     {300, 200}},
    {"NamedSizes", "512 x 384", "", "", "2048 x 1536", "", "", {512, 384}, {2048, 1536}},
    {"ChartFollowsANamedFigure",
     "2048 x 1536",
     "",
     "",
     "Same As Figure",
     "",
     "",
     {2048, 1536},
     {2048, 1536}},
    {"UnknownSettings", "Huge", "", "", "Same As Figure", "", "", {0, 0}, {0, 0}},
};

// The case name replaces the running index, so a failure reads like
// Settings/ImageSizes.FollowTheSettingsTable/NamedSizes.
INSTANTIATE_TEST_SUITE_P(Settings, ImageSizes, ::testing::ValuesIn(s_sizeCases),
                         [](const auto& p_info) { return std::string(p_info.param.name); });

TEST(ReportSettings, FileTypesFitAndHZVByFormat)
{
    ReportObjects objects;
    // "yes" has to count as true just as "true" does; ReportObjects starts this parameter as
    // "false".
    ReportObjects::set(*objects.publish, "Generate HZV", "yes");
    const Info html = objects.info(Info::FORMAT_HTML);
    EXPECT_EQ(html.figureFileType(), "jpg");
    EXPECT_EQ(html.chartFileType(), "bmp");
    EXPECT_TRUE(html.exportHZV());
    EXPECT_TRUE(html.fitView());

    // Format 1 reads no report object for these.
    const Info temporary(Info::FORMAT_TEMPORARY, false);
    // No object is registered with this info, so a lookup would throw an internal error. The fixed
    // answers therefore have to be chosen from the format first.
    EXPECT_EQ(temporary.figureFileType(), "png");
    EXPECT_EQ(temporary.chartFileType(), "png");
    EXPECT_FALSE(temporary.exportHZV());
}

// ---- report objects --------------------------------------------------------------------------

TEST(ReportSettings, AnUnregisteredReportObjectIsAnInternalError)
{
    // One query and the key that its error must name.
    struct Row
    {
        std::function<void(Info&)> call;
        std::string key;
    };
    // The keys appear in the message exactly as they are registered, with or without a leading
    // slash. insertTOC needs the placeholder in its text here, because without it the title page
    // is not looked up.
    const std::vector<Row> rows = {
        {[](Info& p_info) { p_info.figureSize(); }, "OUTPUT SETTINGS"},
        {[](Info& p_info) { p_info.exportHZV(); }, "/REPORT/PUBLISH"},
        {[](Info& p_info) { p_info.reportPath(); }, "/REPORT/PUBLISH"},
        {[](Info& p_info) { p_info.insertTOC("TOC PLACEHOLDER TOC"); }, "/TITLE PAGE"},
    };
    for (const Row& row : rows) {
        // A new info for each row, with nothing registered, so the first lookup is the one that
        // fails.
        Info info(Info::FORMAT_HTML, true);
        try {
            row.call(info);
            ADD_FAILURE() << "no error for " << row.key;
        } catch (const internal::error& error) {
            // Packing the four parts into a Report compares them in one step and shows them
            // together on failure.
            EXPECT_EQ(Report(error.className(), error.methodName(), error.getMessage(),
                             error.getErrorType()),
                      Report("DataConversionInfo", "getReportObject",
                             "Report object with path '" + row.key + "' has not been registered!",
                             4));
        }
    }
}

TEST(ReportSettings, AKeyKeepsItsFirstObject)
{
    ReportObjects first;
    ReportObjects second;
    // The second object differs from the first in this value, so the answer below tells which of
    // the two is in use.
    ReportObjects::set(*second.output, "Figure Image Type", "tif");
    Info info = first.info(Info::FORMAT_HTML);
    // The key is already taken by first.output. The call is ignored without an error, and "jpg"
    // stays.
    info.setReportObject(second.output.get(), Info::outputSettingsKey());
    EXPECT_EQ(info.figureFileType(), "jpg");
}

// ---- counters, inclusion, styles and headings ------------------------------------------------

TEST(ReportSettings, ItemCountersCountFourItems)
{
    Info info;
    EXPECT_EQ(info.incrementItemCounter(Info::COUNTER_2), 1);
    EXPECT_EQ(info.incrementItemCounter(Info::COUNTER_2), 2);
    EXPECT_EQ(info.incrementItemCounter(Info::COUNTER_3), 1);
    const auto outside = static_cast<Info::CounterItem>(4);
    // Counters run from 0 to 3, so 4 is the first value outside. Both the increment and the query
    // answer -1, and the checks below show that the real counters are unchanged.
    EXPECT_EQ(info.incrementItemCounter(outside), -1);
    EXPECT_EQ(info.itemCounter(outside), -1);
    EXPECT_EQ(info.itemCounter(Info::COUNTER_0), 0);
    EXPECT_EQ(info.itemCounter(Info::COUNTER_2), 2);
    EXPECT_EQ(info.itemCounter(Info::COUNTER_3), 1);

    info.includeObject("/VIEW:Main");
    EXPECT_TRUE(info.isObjectIncluded("/VIEW:Main"));
    EXPECT_FALSE(info.isObjectIncluded("/VIEW:Other"));
}

TEST(ReportSettings, StylesKeepTheFirstOfAKeyAndOfAClass)
{
    Info info;
    EXPECT_EQ(info.getStyles(), "");
    info.addStyle("table", "tbl", ".tbl { border: 1px }");
    info.addStyle("table", "other", ".other {}");          // the key is taken
    // Two keys may share a class. "chart" is mapped to "tbl", but the class keeps the text it got
    // with "table", so the 2px border is dropped.
    info.addStyle("chart", "tbl", ".tbl { border: 2px }"); // the class has its first text
    info.addStyle("figure", "fig", ".fig { margin: 0 }");
    EXPECT_EQ(info.getStyleClass("table"), "tbl");
    EXPECT_EQ(info.getStyleClass("chart"), "tbl");
    EXPECT_EQ(info.getStyleClass("none"), "");
    // The texts come out in the order of their class names, not of their insertion: "fig" before
    // "tbl", although "tbl" was added first. Each text ends with a newline, and a shared class
    // appears once.
    EXPECT_EQ(info.getStyles(), ".fig { margin: 0 }\n.tbl { border: 1px }\n");
}

struct HeadingCase
{
    const char* name;
    // The levels are asked for in this order on one info; expected holds one string for each of
    // them.
    std::vector<int> levels;
    std::vector<std::string> expected;
};

class HeadingNumbers : public ::testing::TestWithParam<HeadingCase>
{
};

TEST_P(HeadingNumbers, NumberEachLevel)
{
    Info info;
    std::vector<std::string> numbers;
    // The info must be the same for the whole row, since each number depends on the headings
    // before it.
    for (int level : GetParam().levels)
        numbers.push_back(info.getNextHeadingString(level));
    EXPECT_EQ(numbers, GetParam().expected);
}

// In the first row the return to level 1 gives "2." and drops the deeper counts; the jump to level
// 3 then counts the skipped level as 1, giving "2.1.1.". In the second row the missing top level
// is filled the same way, so the next level 1 heading is "2.". A level below 1 repeats the current
// number, which is empty at the start.
const HeadingCase s_headingCases[] = {
    {"DeeperAndBack", {1, 2, 2, 1, 3}, {"1.", "1.1.", "1.2.", "2.", "2.1.1."}},
    {"StartBelowTheTop", {2, 1, 2}, {"1.1.", "2.", "2.1."}},
    {"LevelsBelowOneChangeNothing", {0, 1, -1, 2}, {"", "1.", "1.", "1.1."}},
};

INSTANTIATE_TEST_SUITE_P(Levels, HeadingNumbers, ::testing::ValuesIn(s_headingCases),
                         [](const auto& p_info) { return std::string(p_info.param.name); });

// ---- table of contents -----------------------------------------------------------------------

struct TOCCase
{
    const char* name;
    Info::ConversionFormat format;
    bool captions;
    std::string expected; // the table between "[" and "]"
};

class TableOfContents : public ::testing::TestWithParam<TOCCase>
{
};

TEST_P(TableOfContents, ReplacesThePlaceholder)
{
    ReportObjects objects;
    ReportObjects::set(*objects.titlePage, "Show Captions in TOC",
                       GetParam().captions ? "true" : "false");
    Info info = objects.info(GetParam().format);
    // The arguments are level, text, anchor and caption. An empty anchor gives plain text instead
    // of a link, and an empty caption adds nothing, not even the gap before it.
    info.setTOCItem(1, "Intro", "intro", "");
    info.setTOCItem(0, "Figure 1", "", "cap 1"); // below level 1: one indent more, same level
    info.setTOCItem(2, "Details", "det", "cap 2");
    info.setTOCItem(3, "Deep", "", "");
    // The brackets show that text on both sides of the placeholder survives and that the table
    // adds no line of its own around it.
    EXPECT_EQ(info.insertTOC("[TOC PLACEHOLDER TOC]"), "[" + GetParam().expected + "]");
}

// Level 1 starts at the margin, level 2 is indented by two blanks and level 3 by four. HTML writes
// them as &nbsp; and ends a line with <br>, while the text format uses spaces and drops the
// anchors. FORMAT_NONE still removes the placeholder but puts nothing in its place.
const TOCCase s_tocCases[] = {
    {"HtmlWithoutCaptions", Info::FORMAT_HTML, false,
     "<a href=\"#intro\">Intro</a><br>\n"
     "&nbsp;&nbsp;&nbsp;&nbsp;Figure 1<br>\n"
     "&nbsp;&nbsp;<a href=\"#det\">Details</a><br>\n"
     "&nbsp;&nbsp;&nbsp;&nbsp;Deep<br>\n"},
    {"HtmlWithCaptions", Info::FORMAT_HTML, true,
     "<a href=\"#intro\">Intro</a><br>\n"
     "&nbsp;&nbsp;&nbsp;&nbsp;Figure 1&nbsp;&nbsp;cap 1<br>\n"
     "&nbsp;&nbsp;<a href=\"#det\">Details</a>&nbsp;&nbsp;cap 2<br>\n"
     "&nbsp;&nbsp;&nbsp;&nbsp;Deep<br>\n"},
    {"TemporaryIsHtml", Info::FORMAT_TEMPORARY, false,
     "<a href=\"#intro\">Intro</a><br>\n"
     "&nbsp;&nbsp;&nbsp;&nbsp;Figure 1<br>\n"
     "&nbsp;&nbsp;<a href=\"#det\">Details</a><br>\n"
     "&nbsp;&nbsp;&nbsp;&nbsp;Deep<br>\n"},
    {"TextWithCaptions", Info::FORMAT_TEXT, true,
     "Intro\n    Figure 1  cap 1\n  Details  cap 2\n    Deep\n"},
    {"OtherFormatAddsNothing", Info::FORMAT_NONE, true, ""},
};

INSTANTIATE_TEST_SUITE_P(Formats, TableOfContents, ::testing::ValuesIn(s_tocCases),
                         [](const auto& p_info) { return std::string(p_info.param.name); });

TEST(ReportTOC, TextWithoutThePlaceholderIsUnchanged)
{
    const Info info(Info::FORMAT_HTML, true); // no title page needed
    // If the title page were fetched before the placeholder is searched for, this call would throw
    // the internal error for "/TITLE PAGE".
    EXPECT_EQ(info.insertTOC("<p>no table here</p>"), "<p>no table here</p>");
}

// An anchor must not leave its attribute, and a heading must not add markup; text a converter
// made as HTML is taken as it is. The text table needs no escaping.
TEST(ReportTOC, HtmlEscapesTextButNotReadyMadeHtml)
{
    ReportObjects objects;
    ReportObjects::set(*objects.titlePage, "Show Captions in TOC", "true");
    Info html = objects.info(Info::FORMAT_HTML);
    html.setTOCItem(1, "<b>x & y</b>", "a\"><script>'", "1 < 2");
    // Text and caption are passed through here, but the anchor is still escaped: b" becomes
    // b&quot; because it sits inside the href attribute.
    html.setTOCItemHtml(1, "<i>made</i> &amp; done", "b\"", "<em>c</em>");
    EXPECT_EQ(html.insertTOC("TOC PLACEHOLDER TOC"),
              "<a href=\"#a&quot;&gt;&lt;script&gt;&#39;\">&lt;b&gt;x &amp; y&lt;/b&gt;</a>"
              "&nbsp;&nbsp;1 &lt; 2<br>\n"
              "<a href=\"#b&quot;\"><i>made</i> &amp; done</a>&nbsp;&nbsp;<em>c</em><br>\n");

    // Shares the title page with the first info, so captions are on, but has no items of its own
    // yet.
    Info text = objects.info(Info::FORMAT_TEXT);
    text.setTOCItem(1, "<b>x & y</b>", "a\"", "1 < 2");
    EXPECT_EQ(text.insertTOC("TOC PLACEHOLDER TOC"), "<b>x & y</b>  1 < 2\n");
}

// ---- converters ------------------------------------------------------------------------------

class RecordingConverter : public StateConverterIF
{
public:
    // The counter belongs to the caller and must outlive the converter, whose destructor
    // increments it.
    explicit RecordingConverter(int* p_destroyed) : m_destroyed(p_destroyed) {}
    ~RecordingConverter() override { ++*m_destroyed; }
    void convert(DataConversionInfo& p_info) override { p_info.setResults("converted"); }

private:
    int* m_destroyed;
};

// Joins a plain data object with the converter interface, so that convert() can be tried without a
// real figure class.
class ConvertibleTestObject : public TestDataObject, public ConvertibleObject
{
public:
    ConvertibleTestObject() : TestDataObject("FIGURE", {}) {}
};

TEST(ReportConverters, TheObjectOwnsItsConverterAndHandsItselfOver)
{
    // Declared outside the inner block because the figure's converter still writes to it when the
    // block ends.
    int destroyed = 0;
    {
        ConvertibleTestObject figure;
        Info info;
        // Without a converter, convert() has to clear this text; otherwise the results of an
        // earlier object would appear under this one.
        info.setResults("stale");
        figure.convert(info);
        EXPECT_EQ(info.results(), "");
        EXPECT_FALSE(figure.isConvertible());

        figure.registerConverter(new RecordingConverter(&destroyed));
        // The object takes ownership of the raw pointer. A second registration deletes the first
        // converter, so the count is 1 while the figure is still alive.
        figure.registerConverter(new RecordingConverter(&destroyed));
        EXPECT_EQ(destroyed, 1);
        EXPECT_TRUE(figure.isConvertible());
        figure.convert(info);
        EXPECT_EQ(info.results(), "converted");
        // The cast picks the VDNObject base. The object has more than one base class, and their
        // addresses may differ.
        EXPECT_EQ(info.referenceObject(), static_cast<VDNObject*>(&figure));
    }
    EXPECT_EQ(destroyed, 2);
}

// ---- viewport layout -------------------------------------------------------------------------

class ViewportLayout : public UpdateTestHost
{
protected:
    void SetUp() override
    {
        // The base class has to set up its host first, since the type is registered with it. The
        // values given here are the defaults that a newly created manager starts with.
        UpdateTestHost::SetUp();
        registerDataType("VIEWPORT MANAGER",
                         {{"Viewport 1 View", "View 1"},
                          {"Maximized Viewport", "0"},
                          {"Viewport Layout", "1x1"},
                          {"Background Type", "plain"}},
                         true);
    }
};

TEST_F(ViewportLayout, RestoreWritesBackTheSavedLayout)
{
    run("VIEWPORT MANAGER:\n  Viewport 1 View = View 2\n  Viewport Layout = 2x2\nEND");
    Info info;
    info.saveVPMState();
    // Changes the three layout values and also the background, which tells restored parameters
    // from those left alone.
    run("VIEWPORT MANAGER:\n  Viewport 1 View = View 3\n  Maximized Viewport = 1\n"
        "  Viewport Layout = 1x2\n  Background Type = image\nEND");
    info.restoreVPM();
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(value("/VIEWPORT MANAGER", "Viewport 1 View"), "View 2");
    EXPECT_EQ(value("/VIEWPORT MANAGER", "Maximized Viewport"), "0");
    EXPECT_EQ(value("/VIEWPORT MANAGER", "Viewport Layout"), "2x2");
    // The background is not part of the saved layout, so the later "image" stays while the other
    // three go back to "View 2", "0" and "2x2".
    EXPECT_EQ(value("/VIEWPORT MANAGER", "Background Type"), "image");
}

TEST_F(ViewportLayout, RestoreWithoutASaveChangesNothing)
{
    run("VIEWPORT MANAGER:\n  Viewport 1 View = View 2\n  Viewport Layout = 2x2\nEND");
    const std::string before = databaseState();
    // The undo count is compared as well, because a restore that writes equal values could leave
    // the same state and still add a step.
    const std::size_t steps = undoSteps();
    Info info;
    // Drops the notes of the setup text, so that anything found afterwards comes from
    // restoreVPM().
    m_notes.types.clear();
    info.restoreVPM();
    EXPECT_TRUE(m_notes.types.empty()); // no text was processed
    EXPECT_EQ(databaseState(), before);
    EXPECT_EQ(undoSteps(), steps);

    // A save made while there was no viewport manager saved nothing either.
    run("> delete /VIEWPORT MANAGER");
    Info empty;
    empty.saveVPMState();
    // Creates the manager anew after the empty save. The restore must neither reset 3x3 nor touch
    // "View 1", which is the registered default.
    run("VIEWPORT MANAGER:\n  Viewport Layout = 3x3\nEND");
    empty.restoreVPM();
    EXPECT_EQ(value("/VIEWPORT MANAGER", "Viewport Layout"), "3x3");
    EXPECT_EQ(value("/VIEWPORT MANAGER", "Viewport 1 View"), "View 1");
}

} // namespace
} // namespace test
} // namespace qor
