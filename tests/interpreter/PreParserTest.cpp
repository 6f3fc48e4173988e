// The pre-parser's output for one command text under each update mode, as one table.

#include "CommandPreParser.h"

#include "QORException/Errors.h"
#include "QORUtilities/StringUtilities.h"
#include "TextCases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor
{
namespace
{

using Lines = std::vector<std::string>;

// One row drives three tests. A set errorMessage makes the first of them expect a throw and ignore
// expected, makes the classification test skip the row, and changes nothing for the comparison of
// runs, which takes every row.
struct PreParseCase
{
    const char* name;
    // Only 1 and 2 have results of their own in the table; the row with 7 expects what 0 gives.
    vdnUpdateMode mode;
    std::string input;
    Lines expected;           // when no error is expected
    const char* errorMessage; // null: the text must pre-parse
};

// Gtest finds this by argument-dependent lookup and prints a failing row by its name; without it
// the report would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& p_out, const PreParseCase& p_case)
{
    return p_out << p_case.name;
}

// Mode 1 counts depth: a header adds one, END takes one, and an END that brings it to 0 is
// followed by "> update". In mode_one_tests_only_final_depth it runs -1, 0, 1, 0, so the text
// passes and only the last END gets an update. In mode_one_worked_example the block's update and
// the action's opening one stand side by side, while the action's closing one also ends the text.
// A continued line loses its leading blanks but keeps those before the backslash: "x = 1", "2 "
// and "3" join to "x = 12 3".
const PreParseCase kCases[] = {
    {"blanks_and_empty_lines_give_nothing", 1, "   \n\n \t \n", {}, nullptr},
    {"empty_text_gives_nothing", 0, "", {}, nullptr},
    {"continuation_joins_without_blank", 0, "a\\\nb", {"ab", "> update"}, nullptr},
    {"continuation_over_three_lines_simplifies_joined_lines",
     0,
     "x = 1\\\n   2 \\\n  3",
     {"x = 12 3", "> update"},
     nullptr},
    {"blank_after_backslash_ends_continuation", 0, "a\\ \nb", {"a\\", "b", "> update"}, nullptr},
    {"carriage_return_after_backslash_ends_continuation",
     0,
     "a\\\r\nb",
     {"a\\", "b", "> update"},
     nullptr},
    {"backslash_on_last_line_is_removed", 0, "a\\", {"a", "> update"}, nullptr},
    {"update_without_blank_stands_alone", 0, ">update", {"> update"}, nullptr},
    {"update_with_many_blanks_stands_alone", 0, ">    update", {"> update"}, nullptr},
    {"updatemode_stands_alone_and_closes_text",
     0,
     "> updatemode suspend",
     {"> updatemode suspend"},
     nullptr},
    {"update_noaction_stands_alone", 0, "> update noaction", {"> update noaction"}, nullptr},
    {"action_is_bracketed_and_gets_a_blank",
     0,
     ">copy a, b",
     {"> update", "> copy a, b", "> update"},
     nullptr},
    {"lone_gt_is_bracketed", 0, ">", {"> update", ">", "> update"}, nullptr},
    {"comment_line_is_never_bracketed", 0, "# > copy a", {"# > copy a", "> update"}, nullptr},
    {"action_keeps_its_comment",
     0,
     "  >copy a #why",
     {"> update", "> copy a #why", "> update"},
     nullptr},
    {"mode_two_ends_with_noaction_after_update",
     2,
     "> update",
     {"> update", "> update noaction"},
     nullptr},
    {"mode_two_does_not_test_balance", 2, "END", {"END", "> update noaction"}, nullptr},
    {"mode_zero_lets_extra_end_pass",
     0,
     "A:a\nEND\nEND",
     {"A:a", "END", "END", "> update"},
     nullptr},
    {"mode_zero_adds_no_update_after_blocks",
     0,
     "A:a\nx = 1\nEND\nB:b\nEND",
     {"A:a", "x = 1", "END", "B:b", "END", "> update"},
     nullptr},
    {"other_mode_values_act_as_zero",
     7,
     "A:a\nEND\nEND",
     {"A:a", "END", "END", "> update"},
     nullptr},
    {"mode_one_updates_after_each_top_level_block",
     1,
     "A:a\nB:b\nEND\nEND\nC:c\nEND",
     {"A:a", "B:b", "END", "END", "> update", "C:c", "END", "> update"},
     nullptr},
    {"mode_one_worked_example",
     1,
     "A:a\n  x = 1,\\\n      2\nEND\n>copy a, b # twice",
     {"A:a", "x = 1,2", "END", "> update", "> update", "> copy a, b # twice", "> update"},
     nullptr},
    {"mode_one_missing_end", 1, "A:a\nB:b\nEND", {}, "Not enough END statements in VDN."},
    {"mode_one_end_before_header", 1, "END", {}, "Too many END statements in VDN."},
    {"mode_one_counts_only_lines_that_read_as_headers_and_ends",
     1,
     "A:a\n x = b:c # END\n y = END\n>copy a:b\nEND # closing\nB:b/c\n&replace C:c\nEND",
     {"A:a", "x = b:c # END", "y = END", "> update", "> copy a:b", "> update", "END # closing",
      "> update", "B:b/c", "&replace C:c", "END", "> update"},
     nullptr},
    {"mode_one_reads_continued_headers_and_ends_joined",
     1,
     "A:\\\na\nEN\\\nD",
     {"A:a", "END", "> update"},
     nullptr},
    {"mode_one_continued_end_joins_the_header",
     1,
     "A:a\\\nEND",
     {},
     "Not enough END statements in VDN."},
    {"mode_one_header_with_slash_opens_no_block",
     1,
     "A:a/b\nEND",
     {},
     "Too many END statements in VDN."},
    {"mode_one_tests_only_final_depth",
     1,
     "END\nA:a\nB:b\nEND",
     {"END", "A:a", "B:b", "END", "> update"},
     nullptr},
};

// Empty on purpose: it only ties the TEST_P bodies to the one table, so a new row runs through all
// of them.
class PreParserTable : public ::testing::TestWithParam<PreParseCase>
{
};

TEST_P(PreParserTable, GivesTheLinesOrTheError)
{
    const PreParseCase& row = GetParam();
    // The object is built anew for each row, so no depth or pending line can carry over from
    // another text.
    CommandPreParser preParser(row.mode);
    if (!row.errorMessage) {
        EXPECT_EQ(preParser.run(row.input), row.expected);
        return;
    }
    try {
        preParser.run(row.input);
        // Reached only when run() returns; FAIL() leaves the test body here, so a missing throw
        // cannot pass unnoticed.
        FAIL() << "expected data::error";
    } catch (const data::error& error) {
        EXPECT_EQ(error.getMessage(), row.errorMessage);
        // The error names VDNInterface and preParseVDN as its source, although the call goes to
        // CommandPreParser. Code that throws it must keep both names.
        EXPECT_EQ(error.className(), "VDNInterface");
        EXPECT_EQ(error.methodName(), "preParseVDN");
        EXPECT_EQ(error.getErrorType(), errtype::error);
    }
}

// Gtest combines suites and instantiations when the tests are registered at start-up, so the
// TEST_P bodies further down get these rows too.
INSTANTIATE_TEST_SUITE_P(Cases, PreParserTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PreParseCase>& p_info) {
                             // The name becomes part of the test's name, where gtest takes only
                             // letters, digits and underscores and refuses duplicates.
                             return std::string(p_info.param.name);
                         });

// read() hands the parser every line classified once; the parts must be what parseLine gives
// for the line as run() gives it, also for lines it rewrote (spaced action, joined and simplified
// lines) and for values unescaped one after the other.
TEST_P(PreParserTable, ReadClassifiesEveryLineAsTheParserWould)
{
    const PreParseCase& row = GetParam();
    // An error row lists no lines to compare; RunsGiveTheLinesOfNext still covers its text up to
    // the throw.
    if (row.errorMessage)
        return;
    CommandPreParser preParser(row.mode);
    for (const MiniVDNParser::ReadLine& line : preParser.read(row.input)) {
        const MiniVDNParser::ParsedLine expected = MiniVDNParser::parseLine(std::string(line.text));
        EXPECT_EQ(expected.type, line.parsed.type) << line.text;
        EXPECT_EQ(expected.first, line.parsed.first) << line.text;
        EXPECT_EQ(expected.second, line.parsed.second) << line.text;
        EXPECT_EQ(expected.replace, line.parsed.replace) << line.text;
    }
}

// The parser takes the lines in runs (nextRun), the plain ones read ahead: it must get the lines
// next() gives, each with its kind and parts, the updates after top-level blocks and around
// actions in their places, and the same error.
void expectRunsGiveTheLinesOfNext(vdnUpdateMode p_mode, const std::string& p_text)
{
    // First pass, the reference: lines gathered before a throw stay in expected, so the second
    // pass has to deliver those same lines before it fails too.
    CommandPreParser oneByOne(p_mode);
    oneByOne.start(p_text);
    std::vector<MiniVDNParser::ReadLine> expected;
    std::string error;
    try {
        // A null pointer ends the text. The line is copied because expected is read again long
        // after this call.
        while (const MiniVDNParser::ReadLine* line = oneByOne.next())
            expected.push_back(*line);
    } catch (const data::error& caught) {
        error = caught.getMessage();
    }
    // A second object keeps the passes apart: its depth and read-ahead start fresh, whatever state
    // the first one ended in.
    CommandPreParser inRuns(p_mode);
    inRuns.start(p_text);
    std::size_t index = 0;
    try {
        const MiniVDNParser::ReadLine* run = nullptr;
        // nextRun() points run at count adjacent lines; a count of 0 ends the text.
        while (const std::size_t count = inRuns.nextRun(run)) {
            // i restarts with each run while index goes on over the whole text: after a run of 3
            // lines, run[0] of the next is compared with expected[3].
            for (std::size_t i = 0; i < count; ++i, ++index) {
                const MiniVDNParser::ReadLine& line = run[i];
                // Guards the indexing below when the runs give too many lines. The assertion
                // leaves only this helper, so a caller that loops goes on with its next text.
                ASSERT_LT(index, expected.size()) << p_text;
                EXPECT_EQ(line.text, expected[index].text) << p_text;
                EXPECT_EQ(line.parsed.type, expected[index].parsed.type) << line.text;
                EXPECT_EQ(line.parsed.first, expected[index].parsed.first) << line.text;
                EXPECT_EQ(line.parsed.second, expected[index].parsed.second) << line.text;
                EXPECT_EQ(line.parsed.replace, expected[index].parsed.replace) << line.text;
            }
        }
        // Reached only if the second pass did not throw, so a message left by the first pass is a
        // failure here.
        EXPECT_EQ(error, "") << p_text;
    } catch (const data::error& caught) {
        EXPECT_EQ(caught.getMessage(), error) << p_text;
    }
    // Catches runs that stop early, which the comparisons in the loop cannot see; it also holds
    // after a throw.
    EXPECT_EQ(index, expected.size()) << p_text;
}

TEST_P(PreParserTable, RunsGiveTheLinesOfNext)
{
    expectRunsGiveTheLinesOfNext(GetParam().mode, GetParam().input);
}

// Runs longer than one read-ahead, top-level blocks ending inside them, and lines of other kinds
// between plain ones, under every mode.
TEST(PreParserRuns, GiveTheLinesOfNextAcrossLongRunsAndBlocks)
{
    // Makes 1 + 40 * 3 + 1 = 122 lines. The depth swings between 1 and 2 for each inner block and
    // reaches 0 only at the last END, so mode 1 adds a single update, far from the start.
    std::string longBlock = "A:a\n";
    for (int i = 0; i < 40; ++i)
        longBlock += "  B:b" + std::to_string(i) + "\n    x = " + std::to_string(i) + "\n  END\n";
    longBlock += "END\n";
    // Under mode 1 three of these texts end at a depth other than 0 and must throw in both passes:
    // the one starting with "x = 1" at -1, the one with a single END for two headers at 1, and the
    // last at -1, after a long stretch of good lines.
    const std::vector<std::string> texts = {
        longBlock,
        longBlock + longBlock,
        "A:a\nEND\nA:b\nEND\nA:c\n  x = 1\nEND",
        "A:a\n  x = 1\n> echo a\n  y = 2\nEND\nB:b\n  # note\n  z  =  3\nEND\n",
        "A:a\n  x = 1\\\n  2\n  y = 3\nEND\n",
        "x = 1\ny = 2\nEND\nEND\nA:a\n",
        "A:a\n  B:b\n  END\n",
        "A:a\r\n  x = 1\r\nEND\r\n",
        longBlock + "END\n",
    };
    for (const vdnUpdateMode mode : {0, 1, 2})
        for (const std::string& text : texts)
            expectRunsGiveTheLinesOfNext(mode, text);
}

TEST(PreParserRead, KeepsTheUnescapedPartsOfEveryLine)
{
    CommandPreParser preParser(1);
    const std::string text = "A:a\n  c = \\#f00 # red\n  d  =  \\#0f0\n>copy a\\#, b\nEND";
    const std::vector<MiniVDNParser::ReadLine>& lines = preParser.read(text);
    // Five lines become eight: updates at 3 and 5 bracket the action at 4, and the one at 7
    // follows the closing END.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1].parsed.first, "c");
    // Looked at after the whole text was read, when the value of d had been unescaped as well:
    // that must not disturb this earlier value.
    EXPECT_EQ(lines[1].parsed.second, "#f00");
    EXPECT_EQ(lines[2].text, "d = \\#0f0");
    EXPECT_EQ(lines[2].parsed.second, "#0f0");
    EXPECT_EQ(lines[4].text, "> copy a\\#, b");
    EXPECT_EQ(lines[4].parsed.first, "copy");
    // An action's remainder keeps its backslash, unlike an assigned value: \#f00 reads as #f00
    // above, but a\#, b stays as written.
    EXPECT_EQ(lines[4].parsed.second, "a\\#, b");
}

// Most lines are read in place from one scan of their bytes; the others are simplified first.
// Either way each line must read as its simplified form does, whatever white space, "#" or
// separator it holds and wherever in the line (and in the scan's eight-byte words) it falls.
TEST(PreParserRead, ReadsEveryLineAsItsSimplifiedForm)
{
    // "\x01" is below the blank yet not white space, and "\xe9" is negative where char is signed,
    // so a scan that compares bytes carelessly would misread them.
    const std::vector<std::string> specials = {" ", "  ", "\t",   "\r",   "\f",  "#",  ":",
                                               "=", "\"", "\x01", "\xe9", " = ", "\\#"};
    const std::vector<std::string> shapes = {"Name = value", "TYPE:Some name", "END", "plain"};
    std::vector<std::string> raw;
    testsupport::forEverySpecialInEveryShape(
        shapes, specials, 20, [&raw](const std::string& p_line, std::size_t p_at) {
            // The two blanks make every line start with white space to strip; the "\r" on even
            // positions mixes both line endings in one text.
            raw.push_back("  " + p_line + (p_at % 2 == 0 ? "\r" : ""));
        });
    std::string text;
    for (const std::string& line : raw)
        text += line + "\n";
    // Mode 0 tests no balance, so the unmatched END lines pass, and it adds just the closing
    // update.
    CommandPreParser preParser(0);
    const std::vector<MiniVDNParser::ReadLine>& lines = preParser.read(text);
    std::size_t next = 0;
    for (const std::string& line : raw) {
        const std::string simplified = StringUtilities::simplifyWhitespace(line);
        // Blank lines give no output, so next must not move for them.
        if (simplified.empty())
            continue;
        ASSERT_LT(next, lines.size());
        const MiniVDNParser::ReadLine& read = lines[next++];
        const MiniVDNParser::ParsedLine expected = MiniVDNParser::parseLine(simplified);
        // Asserted, not merely expected: after one lost or extra line all later pairs would be
        // shifted and fail as well.
        ASSERT_EQ(read.text, simplified);
        ASSERT_EQ(read.parsed.type, expected.type) << simplified;
        ASSERT_EQ(read.parsed.first, expected.first) << simplified;
        ASSERT_EQ(read.parsed.second, expected.second) << simplified;
        ASSERT_EQ(read.parsed.replace, expected.replace) << simplified;
    }
    // The one line beyond the raw ones is the closing update; this check also ensures that back()
    // has an element.
    ASSERT_EQ(next + 1, lines.size());
    EXPECT_EQ(lines.back().text, "> update");
}

// What counts is a leading ">" once the comment is cut off: "#>a" leaves nothing, and "x = >a" has
// it too late.
TEST(PreParserActionLine, IsDecidedWithoutTheComment)
{
    EXPECT_TRUE(CommandPreParser::isActionLine(">a"));
    EXPECT_TRUE(CommandPreParser::isActionLine("> a # b"));
    EXPECT_FALSE(CommandPreParser::isActionLine("#>a"));
    EXPECT_FALSE(CommandPreParser::isActionLine("x = >a"));
    EXPECT_FALSE(CommandPreParser::isActionLine(""));
}

} // namespace
} // namespace qor
