/*
 * Checks the text helpers: splitting and joining, trimming, replacing, booleans, numbers,
 * continued lines, indentation and paths. Most tests walk a table of inputs and expected outputs
 * and print the input when a row fails. Helpers that undo each other are run as pairs, as with
 * joining and splitting, number to text and back, or breaking a long line and joining it again.
 * The test for simplified paths compares the fast check with a plain model over a large set of
 * generated paths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <locale>
#include <string>
#include <vector>

#include "QORUtilities/StringUtilities.h"
#include "TextCases.h"

using qor::StringUtilities;
using Strings = std::vector<std::string>;

namespace
{

struct SplitCase
{
    std::string text;
    char separator;
    bool trim;
    Strings expected;
};

TEST(StringUtilitiesSplit, StringToVectorWithAndWithoutTrimming)
{
    // Each separator adds one item, so "," gives two empty items and "a,,b," gives four. Empty
    // text is the exception and gives no items at all, not one empty item.
    const std::vector<SplitCase> cases = {
        {"", ',', false, {}},
        {"a", ',', false, {"a"}},
        {"a,b", ',', false, {"a", "b"}},
        {"a, b ,c", ',', false, {"a", " b ", "c"}},
        {"a, b ,c", ',', true, {"a", "b", "c"}},
        {"a,,b,", ',', false, {"a", "", "b", ""}},
        {",", ',', true, {"", ""}},
        // Lines keep their blanks and carriage returns: the pre-parser looks at them raw.
        {"x \\ \r\n  y\n", '\n', false, {"x \\ \r", "  y", ""}},
        {"/dir one, /dir two", ',', true, {"/dir one", "/dir two"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(StringUtilities::stringToVector(c.text, c.separator, c.trim), c.expected)
            << "'" << c.text << "' trim=" << c.trim;
}

TEST(StringUtilitiesSplit, SplitValueTrimsItems)
{
    // Splits at a comma unless told otherwise, and trims only around the items: the blank inside
    // "1 [m]" stays.
    EXPECT_EQ(StringUtilities::splitValue("1 [m], Length"), (Strings{"1 [m]", "Length"}));
    EXPECT_EQ(StringUtilities::splitValue(""), Strings{});
    EXPECT_EQ(StringUtilities::splitValue("a;b", ';'), (Strings{"a", "b"}));
}

TEST(StringUtilitiesSplit, JoiningIsTheInverseOfSplitting)
{
    const Strings items = {"/A:1", "", "b c"};
    EXPECT_EQ(StringUtilities::vectorToString(items), "/A:1,,b c");
    EXPECT_EQ(StringUtilities::vectorToString(items, ", "), "/A:1, , b c");
    EXPECT_EQ(StringUtilities::vectorToString(items, '\n'), "/A:1\n\nb c");
    // The round trip keeps the empty middle item. It holds only while no item contains the
    // separator, since an item with a comma would come back as two.
    EXPECT_EQ(StringUtilities::stringToVector(StringUtilities::vectorToString(items), ','), items);
    EXPECT_EQ(StringUtilities::vectorToString({}), "");
    // The items come out in the set's sorted order, not in the order they are written here.
    EXPECT_EQ(StringUtilities::setToString({"Zeta", "Alpha", "Mid"}, ','), "Alpha,Mid,Zeta");
}

struct PairCase
{
    std::string text;
    std::string first;
    std::string second;
};

TEST(StringUtilitiesSplit, PairsSplitAtTheFirstSeparatorAndTrim)
{
    // Only the first "=" separates, so " a=b=c " gives "a" and "b=c". Without a separator the
    // whole text becomes the first part and the second is empty.
    const std::vector<PairCase> nameValues = {
        {"name = value", "name", "value"},
        {" a=b=c ", "a", "b=c"},
        {"noequals", "noequals", ""},
        {"=v", "", "v"},
        {"n=", "n", ""},
    };
    for (const PairCase& c : nameValues) {
        const auto split = StringUtilities::splitNameValue(c.text);
        EXPECT_EQ(split.first, c.first) << c.text;
        EXPECT_EQ(split.second, c.second) << c.text;
        // The general split with "=" must agree with the name and value split on every row.
        EXPECT_EQ(StringUtilities::splitString(c.text, '='), split) << c.text;
    }
    // "VIEW" and "SESSION:" both give an empty name, so the result alone does not tell whether the
    // text had a ":".
    const std::vector<PairCase> headers = {
        {"VIEW:View 1", "VIEW", "View 1"},
        {" VIEW :  View 1  ", "VIEW", "View 1"},
        {"SESSION:", "SESSION", ""},
        {"A:b:c", "A", "b:c"},
        {"VIEW", "VIEW", ""},
    };
    for (const PairCase& c : headers) {
        const auto split = StringUtilities::splitObjectTypeAndName(c.text);
        EXPECT_EQ(split.first, c.first) << c.text;
        EXPECT_EQ(split.second, c.second) << c.text;
    }
}

struct TextCase
{
    std::string input;
    std::string expected;
};

TEST(StringUtilitiesText, TrimSimplifyAndComment)
{
    // Blanks, tabs and line ends go from both ends only; "Base Units" keeps its inner blank.
    const std::vector<TextCase> trims = {
        {"", ""}, {"   ", ""}, {" \t a b \r\n", "a b"}, {"x", "x"}, {"Base Units", "Base Units"}};
    for (const TextCase& c : trims)
        EXPECT_EQ(StringUtilities::removeWhitespace(c.input), c.expected) << c.input;

    // Trims both ends and also turns each inner run of blanks and tabs into a single blank.
    const std::vector<TextCase> simplified = {{"", ""},
                                              {" \t ", ""},
                                              {">   update \t now ", "> update now"},
                                              {"a\r", "a"},
                                              {"  filename =  x", "filename = x"}};
    for (const TextCase& c : simplified)
        EXPECT_EQ(StringUtilities::simplifyWhitespace(c.input), c.expected) << c.input;

    // Cuts at the first "#" and does not trim, so the two blanks before the comment in the first
    // row remain.
    const std::vector<TextCase> comments = {
        {"SESSION:  # comment", "SESSION:  "}, {"# all", ""}, {"none", "none"}, {"a#b#c", "a"}};
    for (const TextCase& c : comments)
        EXPECT_EQ(StringUtilities::removeComment(c.input, '#'), c.expected) << c.input;
}

TEST(StringUtilitiesText, PrefixCaseAndReplacement)
{
    EXPECT_TRUE(StringUtilities::startsWith("> updatemode", "> update"));
    EXPECT_TRUE(StringUtilities::startsWith("abc", ""));
    // A text shorter than the prefix must simply give false, without reading past its end; the
    // short ".kst" case below checks the same for suffixes.
    EXPECT_FALSE(StringUtilities::startsWith("> upd", "> update"));
    EXPECT_FALSE(StringUtilities::startsWith("x> update", "> update"));
    EXPECT_TRUE(StringUtilities::endsWith("file.kst", ".kst"));
    EXPECT_FALSE(StringUtilities::endsWith("st", ".kst"));

    // The last two bytes are the UTF-8 form of a capital A with diaeresis. They stay as they are,
    // because only ASCII letters change case.
    EXPECT_EQ(StringUtilities::toLowerCase("DeleteMVParam \xC3\x84"), "deletemvparam \xC3\x84");
    EXPECT_EQ(StringUtilities::toUpperCase("readState"), "READSTATE");

    EXPECT_EQ(StringUtilities::replaceSubstring("a TOC b TOC", "TOC", "table"), "a table b table");
    // The last argument limits the replacement to the first match.
    EXPECT_EQ(StringUtilities::replaceSubstring("a TOC b TOC", "TOC", "x", false), "a x b TOC");
    // Both letters are replaced once, which gives four. Searching the inserted text again would
    // find a new "a" each time and never end.
    EXPECT_EQ(StringUtilities::replaceSubstring("aa", "a", "aa"), "aaaa")
        << "inserted text is not searched again";
    // An empty search text matches nothing and leaves the input as it was.
    EXPECT_EQ(StringUtilities::replaceSubstring("abc", "", "x"), "abc");
}

TEST(StringUtilitiesText, BooleansTellTrueFalseAndUnknownApart)
{
    struct BoolCase
    {
        std::string text;
        bool value;
        bool recognised;
    };
    // Case and surrounding blanks do not matter. Empty text, "maybe" and "2" are read as false
    // too, but are marked as not recognised.
    const std::vector<BoolCase> cases = {
        {"true", true, true}, {" TRUE ", true, true}, {"Yes", true, true},     {"on", true, true},
        {"1", true, true},    {"false", false, true}, {"No", false, true},     {"OFF", false, true},
        {"0", false, true},   {"", false, false},     {"maybe", false, false}, {"2", false, false}};
    for (const BoolCase& c : cases) {
        // Starts as the opposite of the expected flag, so the check fails if isTrue() does not
        // write it.
        bool recognised = !c.recognised;
        EXPECT_EQ(StringUtilities::isTrue(c.text, &recognised), c.value) << c.text;
        EXPECT_EQ(recognised, c.recognised) << c.text;
        // Without the flag, unknown text looks the same as a real "false"; callers who need the
        // difference have to use isTrue().
        EXPECT_EQ(StringUtilities::stringToBool(c.text), c.value) << c.text;
    }
}

TEST(StringUtilitiesNumbers, TextOfNumbersIsShortestAndRoundTrips)
{
    // Negative zero prints as "0" and still passes the way back, because 0.0 and -0.0 compare
    // equal. 1e20 and 1.5e-7 use an exponent, while 100000 and 0.00001 stay in plain digits.
    const std::vector<std::pair<double, std::string>> cases = {{0.0, "0"},
                                                               {-0.0, "0"},
                                                               {1.0, "1"},
                                                               {2.5, "2.5"},
                                                               {-0.1, "-0.1"},
                                                               {100000.0, "100000"},
                                                               {1.0 / 3.0, "0.3333333333333333"},
                                                               {1e20, "1e+20"},
                                                               {1.5e-7, "1.5e-07"},
                                                               {0.00001, "0.00001"}};
    for (const auto& c : cases) {
        EXPECT_EQ(StringUtilities::toString(c.first), c.second);
        double back = 0;
        // ASSERT stops here on a failed read, since the comparison after it would only look at the
        // initial 0.
        ASSERT_TRUE(StringUtilities::toDouble(c.second, back)) << c.second;
        EXPECT_EQ(back, c.first) << c.second;
    }
    EXPECT_EQ(StringUtilities::toString(-42), "-42");
    // This is 2 to the power 64 minus 1. Going through a signed type would print -1, and a double
    // could not hold all the digits.
    EXPECT_EQ(StringUtilities::toString(std::size_t(18446744073709551615ull)),
              "18446744073709551615");
}

TEST(StringUtilitiesNumbers, LocaleOfTheProcessDoesNotChangeNumbers)
{
    // Under this locale a stream would write 1234.5 as "1.234,5", so a conversion that follows the
    // global locale is caught in both directions.
    struct CommaPunct : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        // The character with value 3, not the digit "3": it means groups of three digits.
        std::string do_grouping() const override { return "\3"; }
    };
    // The new locale takes ownership of the facet, so it must not be deleted here.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    const std::string text = StringUtilities::toString(1234.5);
    double value = 0;
    const bool read = StringUtilities::toDouble("1234.5", value);
    // The former locale is put back before anything is checked, so neither the failure messages
    // nor later tests run under the altered one.
    std::locale::global(previous);
    EXPECT_EQ(text, "1234.5");
    EXPECT_TRUE(read);
    EXPECT_EQ(value, 1234.5);
}

TEST(StringUtilitiesNumbers, ReadingRefusesPartialNumbersAndKeepsTheTarget)
{
    // A value that no bad text could produce; it must survive every refused read.
    double value = 7.0;
    // A number followed or preceded by other text is refused as a whole, so "1.5x" does not give
    // 1.5, and a comma is not taken as a decimal point.
    for (const char* bad : {"", " ", "1.5x", "x1", "1,5", "--1"}) {
        EXPECT_FALSE(StringUtilities::toDouble(bad, value)) << bad;
        EXPECT_EQ(value, 7.0) << bad;
    }
    long long integer = 3;
    // Blanks around the number are accepted, though blanks alone are not a number.
    EXPECT_TRUE(StringUtilities::toInteger(" -12 ", integer));
    EXPECT_EQ(integer, -12);
    EXPECT_FALSE(StringUtilities::toInteger("1.0", integer));
    // Twenty digits exceed the range of long long. The read fails and does not clamp the value,
    // and the target keeps -12.
    EXPECT_FALSE(StringUtilities::toInteger("99999999999999999999", integer));
    EXPECT_EQ(integer, -12);
}

TEST(StringUtilitiesLines, ContinuationJoinsLinesAndDropsLeadingBlanks)
{
    EXPECT_EQ(StringUtilities::removeContinuation({"a\\", "b"}), Strings{"ab"});
    // The blank before the first backslash stays, while the leading blanks of each continued line
    // go: "x = 1 " + "2" + "3" gives "x = 1 23". The line "y" follows one without a backslash and
    // so starts a new entry.
    EXPECT_EQ(StringUtilities::removeContinuation({"x = 1 \\", "    2\\", "  3", "y"}),
              (Strings{"x = 1 23", "y"}));
    // A backslash on the last line has nothing to join, but is removed all the same.
    EXPECT_EQ(StringUtilities::removeContinuation({"last\\"}), Strings{"last"});
    EXPECT_EQ(StringUtilities::removeContinuation({"", "a"}), (Strings{"", "a"}));
}

TEST(StringUtilitiesLines, SplitToSizeBreaksLongLinesSoTheyJoinBack)
{
    // Longer than the width of 80 on its own and without any blank, so the break has to fall
    // inside the word.
    const std::string value(200, 'v');
    const std::vector<std::string> lines = {
        "Name = " + value,
        "Name = " + std::string(30, 'a') + "      " + std::string(60, 'b') + " " +
            std::string(40, 'c'),
        "List = " + std::string(100, ' ') + "x",
        "    Deep = " + value,
    };
    // The levels run from -1, below the outermost object, to 40, which is deep enough for
    // indentation to use up much of the width of 80.
    for (int level : {-1, 0, 1, 3, 40})
        for (const std::string& line : lines) {
            const std::string split = StringUtilities::splitStringToSize(line + "\n", level, 80);
            // back() on an empty string is undefined, so the test has to stop before it.
            ASSERT_FALSE(split.empty());
            EXPECT_EQ(split.back(), '\n');
            // The final line end is cut off first, as it would otherwise give an extra empty
            // piece.
            Strings pieces =
                StringUtilities::stringToVector(split.substr(0, split.size() - 1), '\n');
            // Guarantees that a break took place; with a single piece the loop below would check
            // nothing.
            ASSERT_GT(pieces.size(), 1u);
            // The last piece is left out because it ends the line and carries no backslash.
            // Writing i + 1 on the left avoids subtracting from an unsigned size.
            for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
                EXPECT_EQ(pieces[i].back(), '\\') << "piece " << i << " level " << level;
                // A run of blanks is never broken, so only that line may exceed the width.
                if (level <= 30 && line.find(std::string(50, ' ')) == std::string::npos) {
                    // The backslash counts towards the width, so a full piece holds at most 79
                    // characters of its own.
                    EXPECT_LE(pieces[i].size(), 80u) << "piece " << i << " level " << level;
                }
            }
            // Joining drops the blanks at the start of each continued piece. The lines can only
            // come back unchanged if blanks of the value stay before a break and just the added
            // indentation follows it.
            EXPECT_EQ(StringUtilities::removeContinuation(pieces), Strings{line})
                << "level " << level;
        }
    EXPECT_EQ(StringUtilities::splitStringToSize("short = 1\n", 2, 80), "short = 1\n");
    // Exactly 80 characters still fit, so the line is returned without a break.
    EXPECT_EQ(StringUtilities::splitStringToSize(std::string(80, 'x'), 0, 80),
              std::string(80, 'x'));
    EXPECT_EQ(StringUtilities::splitStringToSize("", -1, 80), "");
}

TEST(StringUtilitiesLines, IndentVDNFollowsObjectNesting)
{
    // A header opens a level and END closes it, whatever blanks the input had. "Show=true" lies
    // inside two objects and gets four blanks, and each END lines up with its header. The "a:" in
    // the comment opens nothing, and the surplus END at the bottom stays at the margin instead of
    // going below level 0.
    const Strings lines = {"VIEW: View 1", "Name = x", "   LEGEND:", "Show=true",    "END",
                           "END",          "",         "> update",   "# a: comment", "  END"};
    const Strings expected = {"VIEW: View 1", "  Name = x", "  LEGEND:", "    Show=true", "  END",
                              "END",          "",           "> update",  "# a: comment",  "END"};
    EXPECT_EQ(StringUtilities::indentVDN(lines), expected);
}

TEST(StringUtilitiesPaths, SimplifyBaseNameAndLatin1)
{
    // Empty and "." components are dropped, as are blanks around the whole path, but ".." is kept
    // and never resolved against its parent. Where nothing would remain, "/." still gives "/" and
    // "./" gives ".". Names that merely begin with dots, such as ".x" and "..y", are ordinary
    // components.
    const std::vector<TextCase> paths = {{"", ""},
                                         {"/", "/"},
                                         {"//", "/"},
                                         {" /VIEW:V 1//LEGEND:L/ ", "/VIEW:V 1/LEGEND:L"},
                                         {"/A:1/./B:2", "/A:1/B:2"},
                                         {".", "."},
                                         {"./B:2", "B:2"},
                                         {"..", ".."},
                                         {"../x", "../x"},
                                         {"name", "name"},
                                         {"/A:1/B 2", "/A:1/B 2"},
                                         {"/A:1/.", "/A:1"},
                                         {"A:1/", "A:1"},
                                         {"./", "."},
                                         {"/A:1\t", "/A:1"},
                                         {"/A:1/", "/A:1"},
                                         {"/A:1//B", "/A:1/B"},
                                         {"/.", "/"},
                                         {"/.x/..y", "/.x/..y"},
                                         {"a/./", "a"},
                                         {"/A:1/B:2/C:3", "/A:1/B:2/C:3"}};
    for (const TextCase& c : paths)
        EXPECT_EQ(StringUtilities::simplifyPath(c.input), c.expected) << c.input;

    EXPECT_EQ(StringUtilities::pathBaseName("/VIEW:V/LEGEND:L"), "LEGEND:L");
    EXPECT_EQ(StringUtilities::pathBaseName("plain"), "plain");
    // Everything after the last "/" is the base name, so a path with a trailing "/" has an empty
    // one.
    EXPECT_EQ(StringUtilities::pathBaseName("/A/"), "");

    EXPECT_EQ(StringUtilities::toLatin1("caf\xC3\xA9.kst"), "caf\xE9.kst");
    // The euro sign has no Latin-1 code, so its three UTF-8 bytes become a single "?".
    EXPECT_EQ(StringUtilities::toLatin1("\xE2\x82\xAC"), "?");
    // A lone E9 byte is not valid UTF-8; the text comes back unchanged.
    EXPECT_EQ(StringUtilities::toLatin1("bad\xE9"), "bad\xE9");
    EXPECT_EQ(StringUtilities::toLatin1("plain"), "plain");
}

// The model of a simplified path, component by component: isSimplifiedPath reads eight bytes at a
// time, and a fault would show where a "/" or "." falls at a word's edge or in the last, shorter
// word of a path.
bool simplifiedByComponents(const std::string& p_path)
{
    // The test for empty text has to come first, since front() and back() need at least one
    // character.
    if (p_path.empty() || StringUtilities::isWhitespace(p_path.front()) ||
        StringUtilities::isWhitespace(p_path.back()))
        return false;
    // Both are simplified by definition, but the loop below would refuse them: "/" leaves an empty
    // component and "." is one that gets dropped.
    if (p_path == "/" || p_path == ".")
        return true;
    // Skips one leading "/", so that an absolute path does not begin with an empty component. For
    // "/a/./b" the loop reads "a" from 1, then "." from 3, and returns false.
    for (std::size_t start = p_path[0] == '/' ? 1 : 0;;) {
        const std::size_t slash = p_path.find('/', start);
        const std::size_t stop = slash == std::string::npos ? p_path.size() : slash;
        const std::string component = p_path.substr(start, stop - start);
        if (component.empty() || component == ".")
            return false;
        // Reached only after the last component has been checked. A trailing "/" does not end
        // here: "a/" sets start to 2, the size of the text, and the next pass finds an empty
        // component and refuses it.
        if (stop == p_path.size())
            return true;
        start = stop + 1;
    }
}

TEST(StringUtilitiesPaths, SimplifiedTestAgreesWithTheComponentsAtEveryLength)
{
    // Every path of up to 11 characters of "/", "." and "a", then paths of 12 to 26 characters
    // with one fault at each place.
    qor::testsupport::forEveryWord(std::string("/.a"), 11, [](const std::string& p_path) {
        // There are 177147 words of length 11 alone. ASSERT_EQ returns only from the lambda, so a
        // mismatch is reported but does not itself end the walk over the remaining words.
        ASSERT_EQ(StringUtilities::isSimplifiedPath(p_path), simplifiedByComponents(p_path))
            << '"' << p_path << '"';
    });
    std::string path;
    // Not every entry spoils the path: ".." placed before a name merely makes a longer name, so
    // both answers occur.
    const std::vector<std::string> faults = {"//", "/./", "/.", "/", " ", "\t", "./", ".."};
    for (std::size_t length = 12; length <= 26; ++length)
        for (std::size_t at = 0; at <= length; ++at)
            for (const std::string& fault : faults) {
                // Seven characters come before the run of "x", so the path has 19 to 33 characters
                // before the fault goes in. It is built anew each time because the insertion
                // changes it.
                path = "/A:b/C:" + std::string(length, 'x');
                // At 5 the fault "./" gives "/A:b/./C:xx...", which has a "." component and must
                // be refused; at 0 a blank gives a path that starts with white space.
                path.insert(std::min(at, path.size()), fault);
                ASSERT_EQ(StringUtilities::isSimplifiedPath(path), simplifiedByComponents(path))
                    << '"' << path << '"';
            }
}

} // namespace
