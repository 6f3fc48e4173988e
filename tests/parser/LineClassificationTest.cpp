// Line kinds and action words: the syntax users type.

#include "QORVDNParseUtilities/MiniVDNParser.h"

#include "QORUtilities/StringUtilities.h"
#include "TextCases.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qor
{
namespace
{

struct LineCase
{
    const char* line;
    int kind;
    const char* first;
    const char* second;
    bool replace;
};

std::ostream& operator<<(std::ostream& p_out, const LineCase& p_case)
{
    return p_out << '"' << p_case.line << '"';
}

class LineClassification : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(LineClassification, KindAndParts)
{
    const LineCase& c = GetParam();
    std::string first = "stale";
    std::string second = "stale";
    EXPECT_EQ(c.kind, MiniVDNParser::determineLineType(c.line, first, second));
    EXPECT_EQ(c.first, first);
    EXPECT_EQ(c.second, second);
    EXPECT_EQ(c.kind, MiniVDNParser::determineLineType(c.line));
    EXPECT_EQ(c.replace, MiniVDNParser::parseLine(c.line).replace);
}

// The forms without copies read every line of the table as the string forms do.
TEST_P(LineClassification, ViewFormsAgree)
{
    const LineCase& c = GetParam();
    std::string scratch = "stale";
    const MiniVDNParser::LineView parsed = MiniVDNParser::parseLineView(c.line, scratch);
    EXPECT_EQ(c.kind, parsed.type);
    EXPECT_EQ(c.first, parsed.first);
    EXPECT_EQ(c.second, parsed.second);
    EXPECT_EQ(c.replace, parsed.replace);
    EXPECT_EQ(c.kind, MiniVDNParser::lineKind(c.line));
    EXPECT_EQ(MiniVDNParser::stripComment(c.line), MiniVDNParser::commentFree(c.line));
}

const int INV = MiniVDNParser::INVALID_LINE;
const int EMP = MiniVDNParser::EMPTY_LINE;
const int ACT = MiniVDNParser::ACTION_LINE;
const int OBJ = MiniVDNParser::OBJECT_LINE;
const int PAR = MiniVDNParser::PARAMETER_LINE;
const int END = MiniVDNParser::END_LINE;

INSTANTIATE_TEST_SUITE_P(
    Lines, LineClassification,
    ::testing::Values(
        // blank and comments
        LineCase{"", EMP, "", "", false}, LineCase{"   \t ", EMP, "", "", false},
        LineCase{"# VIEW: x", EMP, "", "", false}, LineCase{"  #> update", EMP, "", "", false},
        // headers: a ":" before any "="
        LineCase{"VIEW:View 1", OBJ, "VIEW", "View 1", false},
        LineCase{"  VIEW:  View 1  # comment", OBJ, "VIEW", "View 1", false},
        LineCase{"SESSION:", OBJ, "SESSION", "", false},
        LineCase{"FILE PROCESSING:", OBJ, "FILE PROCESSING", "", false},
        LineCase{"A:b:c", OBJ, "A", "b:c", false}, LineCase{"A:b=c", OBJ, "A", "b=c", false},
        LineCase{"&replace VIEW: View 1", OBJ, "VIEW", "View 1", true},
        LineCase{"&replace   LEGEND:", OBJ, "LEGEND", "", true},
        // parameters: split at the first "="
        LineCase{"Path = /A:b", PAR, "Path", "/A:b", false},
        LineCase{"Colour=red", PAR, "Colour", "red", false},
        LineCase{"Empty =", PAR, "Empty", "", false},
        LineCase{"Expr = a = b", PAR, "Expr", "a = b", false},
        LineCase{"Title = \"a # b\" # gone", PAR, "Title", "\"a # b\"", false},
        LineCase{"Title = a # b", PAR, "Title", "a", false},
        LineCase{"Colour = \\#ff0000 # red", PAR, "Colour", "#ff0000", false},
        LineCase{"Dir = C:\\ #", PAR, "Dir", "C:\\", false},
        // END
        LineCase{"END", END, "", "", false}, LineCase{"  END  # done", END, "", "", false},
        // actions: the word, then the rest after one delimiter
        LineCase{"> update", ACT, "update", "", false},
        LineCase{">copy /A, /B # why", ACT, "copy", "/A, /B", false},
        LineCase{">", ACT, "", "", false},
        // errors
        LineCase{"end", INV, "", "", false}, LineCase{"END END", INV, "", "", false},
        LineCase{"just words", INV, "", "", false}, LineCase{":name", INV, "", "", false},
        LineCase{"= value", INV, "", "", false}, LineCase{"VIEW:a/b", INV, "", "", false},
        LineCase{"VI/EW:a", INV, "", "", false}, LineCase{"&replace", INV, "", "", false},
        LineCase{"&replaceVIEW", INV, "", "", false},
        LineCase{"&replace &replace VIEW: x", INV, "", "", false},
        LineCase{"&replace >VIEW: x", INV, "", "", false},
        LineCase{"&replace: x", OBJ, "&replace", "x", false}));

struct ActionCase
{
    const char* line;
    std::vector<std::string> words;
};

class ActionSplitting : public ::testing::TestWithParam<ActionCase>
{
};

TEST_P(ActionSplitting, Words)
{
    EXPECT_EQ(GetParam().words, MiniVDNParser::splitAction(GetParam().line));
    // A list kept from line to line: the words of a longer line before are written over or gone.
    std::vector<std::string> kept{"stale", "w1", "w2", "w3", "w4", "w5"};
    EXPECT_EQ(MiniVDNParser::splitAction(GetParam().line, kept), !GetParam().words.empty());
    EXPECT_EQ(GetParam().words, kept);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ActionSplitting,
    ::testing::Values(
        ActionCase{"> delete /VIEW:View 1, /VIEW:View 2",
                   {"delete", "/VIEW:View 1", "/VIEW:View 2"}},
        ActionCase{">delete, /VIEW:View 1, /VIEW:View 2",
                   {"delete", "/VIEW:View 1", "/VIEW:View 2"}},
        ActionCase{"> getstate /A, filename = x.txt", {"getstate", "/A", "filename = x.txt"}},
        ActionCase{"> session start, filename=a b.ses", {"session", "start", "filename=a b.ses"}},
        ActionCase{"> update", {"update"}}, ActionCase{"> update   ", {"update"}},
        ActionCase{"> update noaction # note", {"update", "noaction"}},
        ActionCase{"> copy /A,,/B", {"copy", "/A", "", "/B"}},
        ActionCase{"> copy /A,", {"copy", "/A", ""}}, ActionCase{">word,", {"word", ""}},
        ActionCase{">   spaced   a ,b", {"spaced", "a", "b"}}, ActionCase{">", {""}},
        ActionCase{">, a", {"", "a"}}, ActionCase{"VIEW: x", {}}, ActionCase{"# > update", {}}));

// A reader of many lines scans each raw line once (eight bytes at a time) and classifies it from
// what the scan found. Its answer must be the one of the slow road, the line simplified and then
// read: the trimmed range, whether simplifying would change it, the first "#" and separator, and
// the kind and parts. A fault would show where a character falls at a word's edge.
void expectScanAgreesWithTheSlowRoad(const std::string& p_raw)
{
    const MiniVDNParser::LineScan scan = MiniVDNParser::scanLine(p_raw);
    const std::string trimmed = StringUtilities::removeWhitespace(p_raw);
    ASSERT_EQ(std::string_view(p_raw).substr(scan.begin, scan.end - scan.begin), trimmed)
        << '"' << p_raw << '"';
    ASSERT_EQ(scan.simplified, StringUtilities::simplifyWhitespace(p_raw) == trimmed)
        << '"' << p_raw << '"';
    if (!scan.simplified)
        return;
    const std::size_t hash = trimmed.find('#');
    const std::size_t separator = trimmed.find_first_of(":=");
    ASSERT_EQ(scan.hash, hash == std::string::npos ? hash : scan.begin + hash) << p_raw;
    ASSERT_EQ(scan.separator, separator == std::string::npos ? separator : scan.begin + separator)
        << p_raw;
    std::string scratch;
    const MiniVDNParser::ReadLine expected = MiniVDNParser::readLine(trimmed, scratch);
    const std::string first(expected.parsed.first);
    const std::string second(expected.parsed.second);
    MiniVDNParser::ReadLine scanned;
    MiniVDNParser::readScannedLine(p_raw, scan, scratch, scanned);
    ASSERT_EQ(scanned.text, trimmed);
    ASSERT_EQ(scanned.parsed.type, expected.parsed.type) << '"' << p_raw << '"';
    ASSERT_EQ(scanned.parsed.first, first) << '"' << p_raw << '"';
    ASSERT_EQ(scanned.parsed.second, second) << '"' << p_raw << '"';
    ASSERT_EQ(scanned.parsed.replace, expected.parsed.replace) << '"' << p_raw << '"';
}

TEST_P(LineClassification, ScanAgreesWithTheSlowRoad)
{
    expectScanAgreesWithTheSlowRoad(GetParam().line);
}

TEST(LineScan, AgreesWithTheSlowRoadForEveryShortLine)
{
    testsupport::forEveryWord(std::string(" \ta#:="), 6, [](const std::string& p_line) {
        expectScanAgreesWithTheSlowRoad(p_line);
    });
}

TEST(LineScan, AgreesWithTheSlowRoadWhereverOneCharacterFalls)
{
    // Control characters that are no white space, a quote, a byte of its high bit set and every
    // kind of white space, in lines of every length up to three words, indented or not.
    const std::vector<std::string> specials = {" ",    "  ", "\t", "\r", "\v", "\f",   "#",
                                               ":",    "=",  "\"", "!",  "$",  "\x01", "\x1f",
                                               "\xe9", " =", "= ", " :", "\\#"};
    const std::vector<std::string> shapes = {"Name = value", "TYPE:Some name", "END",
                                             "> copy a, b",  "&replace T:n",   "plain"};
    for (const std::string& indent : {std::string(), std::string("    "), std::string("\t ")})
        testsupport::forEverySpecialInEveryShape(
            shapes, specials, 24, [&indent](const std::string& p_line, std::size_t) {
                expectScanAgreesWithTheSlowRoad(indent + p_line);
                expectScanAgreesWithTheSlowRoad(indent + p_line + " ");
            });
}

// readPlainLineOfString stops its searches at the NUL that ends a string: it must read every line
// as readPlainLine reads its view, a NUL inside the text included.
void expectStringReadingAgrees(const std::string& p_text, std::size_t p_begin, std::size_t p_end,
                               const MiniVDNParser::ReadLine& p_read)
{
    MiniVDNParser::ReadLine read;
    read.text = "untouched";
    ASSERT_EQ(MiniVDNParser::readPlainLineOfString(p_text, p_begin, read), p_end)
        << '"' << p_text << '"';
    if (p_end == std::string::npos) {
        ASSERT_EQ(read.text, "untouched") << '"' << p_text << '"';
        return;
    }
    ASSERT_EQ(read.text.data(), p_read.text.data()) << '"' << p_text << '"';
    ASSERT_EQ(read.text.size(), p_read.text.size()) << '"' << p_text << '"';
    ASSERT_EQ(read.parsed.type, p_read.parsed.type) << '"' << p_text << '"';
    ASSERT_EQ(read.parsed.first.data(), p_read.parsed.first.data()) << '"' << p_text << '"';
    ASSERT_EQ(read.parsed.first.size(), p_read.parsed.first.size()) << '"' << p_text << '"';
    ASSERT_EQ(read.parsed.second.data(), p_read.parsed.second.data()) << '"' << p_text << '"';
    ASSERT_EQ(read.parsed.second.size(), p_read.parsed.second.size()) << '"' << p_text << '"';
}

// The usual lines are read byte by byte without the scan: where that reading takes a line, it must
// give what the scan's road gives, and it must take the shapes a state file writes.
void expectPlainReadingAgreesWithTheScan(const std::string& p_raw)
{
    MiniVDNParser::ReadLine plain;
    plain.text = "untouched";
    const std::size_t end = MiniVDNParser::readPlainLine(p_raw, 0, plain);
    // The line read where a text goes on after it gives the same reading and its end.
    MiniVDNParser::ReadLine inText;
    const std::string text = "x\n" + p_raw + "\nA:a";
    const std::size_t endInText = MiniVDNParser::readPlainLine(text, 2, inText);
    // The reading of a string, which stops at the NUL after its end, reads the same.
    expectStringReadingAgrees(p_raw, 0, end, plain);
    expectStringReadingAgrees(text, 2, endInText, inText);
    if (end == std::string::npos) {
        ASSERT_EQ(plain.text, "untouched") << '"' << p_raw << '"';
        ASSERT_EQ(endInText, std::string::npos) << '"' << p_raw << '"';
        return;
    }
    ASSERT_EQ(end, p_raw.size()) << '"' << p_raw << '"';
    ASSERT_NE(p_raw.back(), '\\') << "a continued line: \"" << p_raw << '"';
    ASSERT_EQ(endInText, p_raw.size() + 2) << '"' << p_raw << '"';
    ASSERT_EQ(inText.text, plain.text) << '"' << p_raw << '"';
    ASSERT_EQ(inText.parsed.first, plain.parsed.first) << '"' << p_raw << '"';
    ASSERT_EQ(inText.parsed.second, plain.parsed.second) << '"' << p_raw << '"';
    const MiniVDNParser::LineScan scan = MiniVDNParser::scanLine(p_raw);
    ASSERT_TRUE(scan.simplified) << '"' << p_raw << '"';
    std::string scratch;
    MiniVDNParser::ReadLine scanned;
    MiniVDNParser::readScannedLine(p_raw, scan, scratch, scanned);
    ASSERT_EQ(plain.text, scanned.text) << '"' << p_raw << '"';
    ASSERT_EQ(plain.parsed.type, scanned.parsed.type) << '"' << p_raw << '"';
    ASSERT_EQ(plain.parsed.first, scanned.parsed.first) << '"' << p_raw << '"';
    ASSERT_EQ(plain.parsed.second, scanned.parsed.second) << '"' << p_raw << '"';
    ASSERT_EQ(plain.parsed.replace, scanned.parsed.replace) << '"' << p_raw << '"';
    ASSERT_FALSE(plain.parsed.inScratch) << '"' << p_raw << '"';
}

TEST(LinePlainReading, AgreesWithTheScanForEveryShortLine)
{
    testsupport::forEveryWord(std::string(" \tEN:#=/>&\\"), 6, [](const std::string& p_line) {
        expectPlainReadingAgreesWithTheScan(p_line);
    });
}

TEST(LinePlainReading, AgreesWithTheScanWhereverOneCharacterFalls)
{
    const std::vector<std::string> specials = {" ", "  ", "\t", "\r", "#",    ":",    "=",   "/",
                                               ">", "&",  "\"", "!",  "\x01", "\xe9", " = ", "\\#"};
    const std::vector<std::string> shapes = {"Name = value", "TYPE:Some name", "TYPE: name",
                                             "END",          "&replace T:n",   "> copy a, b"};
    for (const std::string& indent : {std::string(), std::string("    "), std::string(" \t")})
        testsupport::forEverySpecialInEveryShape(
            shapes, specials, 16, [&indent](const std::string& p_line, std::size_t) {
                expectPlainReadingAgreesWithTheScan(indent + p_line);
                expectPlainReadingAgreesWithTheScan(indent + p_line + " ");
            });
}

TEST(LinePlainReading, ANulInsideTheTextIsNoEndOfIt)
{
    using namespace std::string_literals;
    for (const std::string& text :
         {"A = b\0c"s, "A = b\0"s, "A\0 = b"s, "T:n\0"s, "T:\0n"s, "END\0"s, "  \0END"s,
          "A = b c\0\nB = d"s, "\0"s, "A = b\n\0"s, "A = \0"s, "T: \0"s}) {
        for (std::size_t begin = 0; begin < text.size(); ++begin) {
            MiniVDNParser::ReadLine view;
            const std::size_t end =
                MiniVDNParser::readPlainLine(std::string_view(text), begin, view);
            expectStringReadingAgrees(text, begin, end, view);
        }
    }
}

TEST(LinePlainReading, TakesTheLinesAStateFileWrites)
{
    for (const char* line : {"    Alpha = 12.5", "  ITEM:Item 12", "GROUP:Bench", "  END",
                             "x = a b:c=d", "T:", "T: a b"}) {
        MiniVDNParser::ReadLine plain;
        EXPECT_NE(MiniVDNParser::readPlainLine(line, 0, plain), std::string::npos) << line;
    }
}

// The balance of blocks is read ahead from the block kind of each raw line alone, without
// simplifying it: that kind must be the one the parser gives the simplified line, whatever white
// space, comment, separator, "/", ">" or "&replace" the line holds and wherever.
void expectBlockKindOfTheSlowRoad(const std::string& p_raw)
{
    const int kind = MiniVDNParser::parseLine(StringUtilities::simplifyWhitespace(p_raw)).type;
    const int expected = kind == MiniVDNParser::OBJECT_LINE || kind == MiniVDNParser::END_LINE
                             ? kind
                             : MiniVDNParser::EMPTY_LINE;
    ASSERT_EQ(MiniVDNParser::blockKind(p_raw), expected) << '"' << p_raw << '"';
}

TEST(LineBlockKind, AgreesWithTheSlowRoadForEveryShortLine)
{
    testsupport::forEveryWord(std::string(" \tEND:#=/>&"), 5, [](const std::string& p_line) {
        expectBlockKindOfTheSlowRoad(p_line);
    });
}

TEST(LineBlockKind, AgreesWithTheSlowRoadWhereverOneCharacterFalls)
{
    const std::vector<std::string> specials = {" ", "\t", "\r",  "#",   ":",  "=",        "/",
                                               ">", "&",  "END", "\\#", "\"", "&replace "};
    const std::vector<std::string> shapes = {"TYPE:Some name", "END",   "&replace T:n", "x = a:b",
                                             "> copy a:b",     "T:a/b", "plain"};
    for (const std::string& indent : {std::string(), std::string("  \t")})
        testsupport::forEverySpecialInEveryShape(shapes, specials, 16,
                                                 [&indent](const std::string& p_line, std::size_t) {
                                                     expectBlockKindOfTheSlowRoad(indent + p_line);
                                                 });
}

// The depth of a text is read from the lines that hold a ":" or "END" alone, most of them only
// in part: it must be the sum of the block kinds of all its lines, whatever the other lines hold
// and wherever a line feed falls.
void expectBlockDepthOfEveryLine(const std::string& p_text)
{
    int expected = 0;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = std::min(p_text.find('\n', begin), p_text.size());
        const int kind =
            MiniVDNParser::blockKind(std::string_view(p_text).substr(begin, end - begin));
        expected += kind == MiniVDNParser::OBJECT_LINE ? 1
                    : kind == MiniVDNParser::END_LINE  ? -1
                                                       : 0;
        if (end == p_text.size())
            break;
        begin = end + 1;
    }
    ASSERT_EQ(MiniVDNParser::blockDepth(p_text), expected) << '"' << p_text << '"';
}

TEST(LineBlockDepth, IsTheSumOfTheBlockKindsForEveryShortText)
{
    testsupport::forEveryWord(std::string(" \nEND:#=/>&"), 5, [](const std::string& p_text) {
        expectBlockDepthOfEveryLine(p_text);
    });
}

TEST(LineBlockDepth, IsTheSumOfTheBlockKindsWhereverOneCharacterFalls)
{
    const std::vector<std::string> specials = {"\n", " ", "\t", "\r",  "#",   ":",  "=",
                                               "/",  ">", "&",  "END", "\\#", "\"", "&replace "};
    const std::vector<std::string> shapes = {"A:a\n  x = b:c\nEND", "T:n\nEND\nEND",
                                             "x = END\n> c a:b", "&replace T:n # c\nEND # e"};
    testsupport::forEverySpecialInEveryShape(shapes, specials, 24,
                                             [](const std::string& p_text, std::size_t) {
                                                 expectBlockDepthOfEveryLine(p_text);
                                                 expectBlockDepthOfEveryLine("  " + p_text + "\n");
                                             });
}

} // namespace
} // namespace qor
