/*
 * Feeds short lists of lines to ParamVDNParser and compares the map it builds from block name to
 * parameter value. The table cases make one parseForParam call on a fresh parser; the later tests
 * reuse, copy or assign a parser, or end the input inside an open block. Results gather in the
 * parser across runs, so the order of parseForParam and resetResults calls decides what each check
 * sees.
 */
#include "QORVDNCore/ParamVDNParser.h"

#include "QORException/Errors.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qor
{
namespace
{

using Results = std::map<std::string, std::string>;

// The name becomes part of the test's name, so gtest needs it unique and free of blanks or dashes.
// An empty expected map means the run succeeds and collects nothing.
struct CollectCase
{
    const char* name;
    std::vector<std::string> lines;
    Results expected;
};

class ParamVDNParserCollect : public ::testing::TestWithParam<CollectCase>
{
};

TEST_P(ParamVDNParserCollect, CollectsTheNearestBlockOfTheType)
{
    ParamVDNParser parser(GetParam().lines);
    parser.parseForParam("VIEW", "Visibility");
    EXPECT_EQ(parser.getResults(), GetParam().expected);
}

const CollectCase s_collectCases[] = {
    {"OwnLine", {"VIEW:View 1", "  Visibility = off", "END"}, {{"View 1", "off"}}},
    // A child block of another type counts for the enclosing VIEW.
    {"InsideChildBlock",
     {"VIEW:View 1", "  LEGEND:L", "    Visibility = on", "  END", "END"},
     {{"View 1", "on"}}},
    // The innermost VIEW wins over an outer one.
    {"NestedViews",
     {"VIEW:Outer", "  VIEW:Inner", "    Visibility = a", "  END", "  Visibility = b", "END"},
     {{"Inner", "a"}, {"Outer", "b"}}},
    {"OtherTypeOutsideAnyView", {"LEGEND:L", "  Visibility = on", "END"}, {}},
    {"OtherParameter", {"VIEW:V", "  Title = t", "END"}, {}},
    {"TopLevelLine", {"Visibility = on"}, {}},
    {"FirstValueOfARepeatedName",
     {"VIEW:V", "  Visibility = first", "END", "VIEW:V", "  Visibility = second", "END"},
     {{"V", "first"}}},
    // Actions and comments are not parameter lines; names are ordered byte-wise.
    {"ActionsAndOrder",
     {"> update", "VIEW:b", "  Visibility = 1 # note", "END", "VIEW:B", "  Visibility = 2", "END"},
     {{"B", "2"}, {"b", "1"}}},
};

INSTANTIATE_TEST_SUITE_P(Lines, ParamVDNParserCollect, ::testing::ValuesIn(s_collectCases),
                         [](const auto& p_info) { return std::string(p_info.param.name); });

TEST(ParamVDNParser, ResultsStayAcrossRunsUntilReset)
{
    ParamVDNParser parser({"VIEW:V", "  Visibility = on", "  Title = t", "END", "TEXT:T",
                           "  Title = caption", "END"});
    parser.parseForParam("VIEW", "Visibility");
    parser.parseForParam("TEXT", "Title");
    EXPECT_EQ(parser.getResults(), (Results{{"T", "caption"}, {"V", "on"}}));

    // A second run keeps the first value of a name already collected.
    parser.getResults()["V"] = "edited";
    // getResults hands out the parser's own map, so this run meets "edited" under V; had it
    // overwritten the entry, V would read "on" again.
    parser.parseForParam("VIEW", "Visibility");
    EXPECT_EQ(parser.getResults().at("V"), "edited");

    // With V gone from the map, the next run can store "t" under it; T from the earlier run must
    // vanish too.
    parser.resetResults();
    parser.parseForParam("VIEW", "Title");
    EXPECT_EQ(parser.getResults(), (Results{{"V", "t"}}));
}

TEST(ParamVDNParser, CopiesAreIndependent)
{
    ParamVDNParser parser({"VIEW:V", "  Visibility = on", "END"});
    parser.parseForParam("VIEW", "Visibility");
    ParamVDNParser copy(parser);
    copy.resetResults();
    copy.parseForParam("VIEW", "Title");
    EXPECT_EQ(parser.getResults().size(), 1u);
    EXPECT_TRUE(copy.getResults().empty());

    ParamVDNParser assigned({});
    assigned = parser;
    EXPECT_EQ(assigned.getResults(), parser.getResults());
    assigned.parseForParam("VIEW", "Visibility"); // the lines came with the assignment
    EXPECT_EQ(assigned.getResults().at("V"), "on");
}

TEST(ParamVDNParser, PassesOnTheBaseParsersErrorAndKeepsWhatItHad)
{
    // VIEW:W has no END, which shows only when the lines run out. By then "off" is already stored,
    // and the throw does not roll it back.
    ParamVDNParser parser({"VIEW:V", "  Visibility = on", "END", "VIEW:W", "  Visibility = off"});
    EXPECT_THROW(parser.parseForParam("VIEW", "Visibility"), vdn::invalid);
    EXPECT_EQ(parser.getResults(), (Results{{"V", "on"}, {"W", "off"}}));
}

} // namespace
} // namespace qor
