/*
 * Checks the parsing, comparison and printing of object paths, and the helpers that normalise and
 * filter lists of path texts. A path is a chain of "TYPE:name" components, and most tests run a
 * table of texts against the expected result. The parsed VDNPath serves as the reference: the
 * in-place split is compared with it directly, and the filter is expected to see two spellings as
 * equal when they parse to the same components.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "QORUtilities/PathUtils.h"
#include "QORUtilities/VDNPath.h"

using qor::PathUtils;
using qor::VDNPath;
using Strings = std::vector<std::string>;

namespace
{

struct ParseCase
{
    std::string text;
    std::string fullPath;
    std::size_t size;
    std::string lastType;
    std::string lastName;
    // True when the last component has a type but no name; the root has no component and counts as
    // false.
    bool singleton;
};

TEST(VDNPathParse, ComponentsTypesNamesAndFullPath)
{
    // Empty components vanish, blanks around a name are trimmed, and the first ":" ends the type.
    // So "//A:x//B" has size 2 and prints as "/A:x/B", while "/T:a:b" has type "T" and name "a:b".
    const std::vector<ParseCase> cases = {
        {"", "", 0, "", "", false},
        {"/", "", 0, "", "", false},
        {"/VIEW:View 1", "/VIEW:View 1", 1, "VIEW", "View 1", false},
        {"/VIEW:View 1/LEGEND:Legend 1", "/VIEW:View 1/LEGEND:Legend 1", 2, "LEGEND", "Legend 1",
         false},
        {"/SESSION", "/SESSION", 1, "SESSION", "", true},
        {"/SESSION:", "/SESSION", 1, "SESSION", "", true},
        {"VIEW:V/", "/VIEW:V", 1, "VIEW", "V", false},
        {"//A:x//B", "/A:x/B", 2, "B", "", true},
        {"/A: spaced name ", "/A:spaced name", 1, "A", "spaced name", false},
        {"/T:a:b", "/T:a:b", 1, "T", "a:b", false},
    };
    for (const ParseCase& c : cases) {
        const VDNPath path(c.text);
        EXPECT_EQ(path.getFullPath(), c.fullPath) << c.text;
        EXPECT_EQ(path.size(), c.size) << c.text;
        EXPECT_EQ(path.getLastType(), c.lastType) << c.text;
        EXPECT_EQ(path.getLastName(), c.lastName) << c.text;
        EXPECT_EQ(path.isSingleton(), c.singleton) << c.text;
        // The printed form must be stable: parsing it again gives an equal path, even where the
        // input was spelled differently.
        EXPECT_EQ(VDNPath(path.getFullPath()), path) << "full path must parse back: " << c.text;
    }
}

TEST(VDNPathParse, ParentChildAndParameterPaths)
{
    const VDNPath legend("/VIEW:V1/LEGEND:L1");
    EXPECT_EQ(legend.getParentObject().getFullPath(), "/VIEW:V1");
    EXPECT_EQ(legend.getParentObject().getParentObject().getFullPath(), "");
    // The parent of the root is the root again, so a walk upwards has to stop on isRoot() and not
    // wait for an error.
    EXPECT_TRUE(VDNPath("").getParentObject().isRoot());
    EXPECT_EQ(legend.getType(0), "VIEW");
    EXPECT_EQ(legend.getName(1), "L1");
    EXPECT_THROW(legend.getType(2), std::out_of_range);

    // With one argument the child is a component without a name, so the parameter's own name is
    // found in getLastType().
    const VDNPath parameter = legend.getChildPath("Show Legend");
    EXPECT_EQ(parameter.getFullPath(), "/VIEW:V1/LEGEND:L1/Show Legend");
    EXPECT_EQ(parameter.getParentObject(), legend);
    EXPECT_EQ(parameter.getLastType(), "Show Legend");

    EXPECT_TRUE(VDNPath("/A:1").isAncestorOf(legend.getChildPath("X", "y")) == false);
    EXPECT_TRUE(VDNPath("/VIEW:V1").isAncestorOf(legend));
    EXPECT_TRUE(VDNPath("").isAncestorOf(legend));
    // The relation is strict: a path is not its own ancestor.
    EXPECT_FALSE(legend.isAncestorOf(legend));
    // "/VIEW:V" is a prefix of the other text but not of its components, because the names "V" and
    // "V1" differ.
    EXPECT_FALSE(VDNPath("/VIEW:V").isAncestorOf(VDNPath("/VIEW:V1/LEGEND:L1")));
}

// The split in place must agree with the parse wherever it answers, and answer only for texts
// that are their own full path: anything else would create an object under another name.
TEST(VDNPathParse, SplitFullPathAgreesWithTheParseAndRefusesEveryOtherForm)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"/GROUP:Bench/ITEM:Item 7", true},
        {"/SESSION", true},
        {"/A:x/SESSION", true},
        {"/T:a:b", true},
        {"/T:a: b", true},
        {"/:x", true},
        {"/A:name with  inner blanks", true},
        {"", false},
        {"/", false},
        {"A:x", false},
        {"/A:x/", false},
        {"//A:x", false},
        {"/A:x//B", false},
        {"/SESSION:", false},
        {"/A:x/B:", false},
        {"/A: x", false},
        {"/A :x", false},
        {"/A:x ", false},
        {" /A:x", false},
        {"/ A:x", false},
        {"/A:x/ /B", false},
        {"/A:\tx", false},
        {"/:", false},
    };
    for (const auto& [text, split] : cases) {
        // A marker value, so that a refused text can be shown to leave all three outputs as they
        // were.
        std::string_view parent = "untouched";
        std::string_view type = parent;
        std::string_view name = parent;
        const VDNPath path(text);
        // The root needs its own test: the full path of "" is "" and equals the text, yet the
        // split must refuse it because there is no last component to return.
        const bool own = !path.isRoot() && path.getFullPath() == text;
        // Checks the table itself against the parse first, so a wrong entry is reported as such
        // and not as a failure of the split.
        ASSERT_EQ(own, split) << "table entry disagrees with the parse: " << text;
        ASSERT_EQ(VDNPath::splitFullPath(text, parent, type, name), split) << text;
        if (!split) {
            EXPECT_EQ(parent, "untouched") << text;
            continue;
        }
        EXPECT_EQ(parent, path.getParentObject().getFullPath()) << text;
        EXPECT_EQ(type, path.getLastType()) << text;
        EXPECT_EQ(name, path.getLastName()) << text;
    }
}

TEST(VDNPathParse, OrderingIsComponentWiseAndAPrefixComesFirst)
{
    // Five entries with "/A:1" given twice leave four. "/A:1/C" sorts before "/A:2" because the
    // first component decides before the length does.
    const std::set<VDNPath> ordered = {VDNPath("/B:1"), VDNPath("/A:2"), VDNPath("/A:1/C"),
                                       VDNPath("/A:1"), VDNPath("/A:1")};
    std::vector<std::string> texts;
    for (const VDNPath& path : ordered)
        texts.push_back(path.getFullPath());
    EXPECT_EQ(texts, (Strings{"/A:1", "/A:1/C", "/A:2", "/B:1"}));
    std::ostringstream stream;
    stream << VDNPath("/A:1/C");
    EXPECT_EQ(stream.str(), "/A:1/C");
}

TEST(VDNPathText, MakeVDNPathAndEndNestsHeadersAndEnds)
{
    // Both strings start with old text to show that the call replaces their content and does not
    // append to it.
    std::string opening = "stale", closing = "stale";
    VDNPath("/VIEW:View 1/SESSION/LEGEND:L").makeVDNPathAndEnd(opening, closing, 2);
    // A singleton keeps its ":" in a header, unlike in a full path. The third component sits at
    // depth 2 and so gets 2 * 2 = 4 blanks, and the END lines run from the innermost object
    // outwards.
    EXPECT_EQ(opening, "VIEW:View 1\n  SESSION:\n    LEGEND:L\n");
    EXPECT_EQ(closing, "    END\n  END\nEND\n");
    VDNPath("").makeVDNPathAndEnd(opening, closing, 2);
    EXPECT_EQ(opening, "");
    EXPECT_EQ(closing, "");
}

TEST(PathUtilsNormalise, OlderFormBecomesCurrentAndCurrentStays)
{
    // Texts that do not start with "/" get none added: "A:1/B:" becomes "A:1/B", and "../A:1"
    // stays. A lone "/" also stays, though its parsed full path would be empty. A component with
    // neither type nor name is dropped, so "/:/B" gives "/B", but "/:x" is kept for its name.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/VIEW:View 1/LEGEND:L", "/VIEW:View 1/LEGEND:L"},
        {"/VIEW: View 1 / LEGEND : L", "/VIEW:View 1/LEGEND:L"},
        {"/SESSION:", "/SESSION"},
        {"//A:1//B:", "/A:1/B"},
        {"", ""},
        {"../A:1", "../A:1"},
        {"./name", "./name"},
        {"bare name", "bare name"},
        {"/", "/"},
        {" /A:1", "/A:1"},
        {"/A:1/", "/A:1"},
        {"/A :1", "/A:1"},
        {"/A: 1", "/A:1"},
        {"/A:1 /B", "/A:1/B"},
        {"/ A:1", "/A:1"},
        {"/:x", "/:x"},
        {"/:/B", "/B"},
        {"/A:b:c", "/A:b:c"},
        {"A:1/B:", "A:1/B"},
        {"/A:1/ /B", "/A:1/B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathUtils::normalisePathBwdComp(c.first), c.second) << c.first;
        // Normalising a result again must change nothing, so callers may apply it to paths of
        // either form.
        EXPECT_EQ(PathUtils::normalisePathBwdComp(c.second), c.second)
            << "idempotent: " << c.second;
    }
    EXPECT_EQ(PathUtils::normalisePathsBwdComp({"/A: 1", "x", "/S:"}),
              (Strings{"/A:1", "x", "/S"}));
}

TEST(PathUtilsFilter, DropsDescendantsAndRepeatsKeepingOrder)
{
    // A parent removes its children even when they come earlier in the list, as "/A:1/B:2" does
    // here. "/A:10" stays, for it only shares the leading text with "/A:1".
    EXPECT_EQ(PathUtils::filterChildPaths({"/A:1/B:2", "/A:10", "/A:1", "/C", "/A:1/B:2/D", "/C"}),
              (Strings{"/A:10", "/A:1", "/C"}));
    EXPECT_EQ(PathUtils::filterChildPaths({}), Strings{});
    EXPECT_EQ(PathUtils::filterChildPaths({"/X:1"}), Strings{"/X:1"});
}

// Many paths, so that keys share slots of the filter's table: every child and every repeat goes,
// each parent stays once at its first place, and a path whose first component only begins like
// a listed one stays.
TEST(PathUtilsFilter, ManyPathsKeepEachParentOnce)
{
    Strings paths;
    Strings expected;
    for (int i = 0; i < 600; ++i) {
        const std::string parent = "/A:" + std::to_string(i);
        // For i = 0 the list gets "/A:0/B:1", "/A:0", "/A:0x/C", "/A:0" and "/A:0/B"; only "/A:0"
        // and "/A:0x/C" remain. All 600 rounds give 3000 paths, of which 1200 are expected back.
        paths.insert(paths.end(), {parent + "/B:1", parent, parent + "x/C", parent, parent + "/B"});
        expected.insert(expected.end(), {parent, parent + "x/C"});
    }
    EXPECT_EQ(PathUtils::filterChildPaths(paths), expected);
}

// Paths compare as VDNPath reads them, whatever their spelling: blanks around type and name, a
// missing leading "/", empty components, "TYPE:" for a singleton, the root.
TEST(PathUtilsFilter, ComparesComponentsNotSpelling)
{
    // Among equal paths the first one stays, in its own spelling. "/S:x" and "/S" are different
    // objects, as are "/A:1:2" and "/A:1", while the root is an ancestor of every other path and
    // leaves only itself.
    const std::vector<std::pair<Strings, Strings>> cases{
        {{"A: 1/B", "/ A:1 "}, {"/ A:1 "}},
        {{"/A:1", "A:1", "//A:1/"}, {"/A:1"}},
        {{"/S:/T:2", "/S"}, {"/S"}},
        {{"/S:x", "/S"}, {"/S:x", "/S"}},
        {{"/A:1:2/B", "/A:1"}, {"/A:1:2/B", "/A:1"}},
        {{"/A:1/B:2", "/", "/A:1"}, {"/"}},
        {{"", "/"}, {""}},
        {{"/A:1/B:2/C", "/A:1/B:3", "/A:1/B:2"}, {"/A:1/B:3", "/A:1/B:2"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathUtils::filterChildPaths(c.first), c.second) << c.first.front();
        // Handing the list over by move must give the same result. The move works on a copy
        // because c.first is still needed for the message.
        Strings taken = c.first;
        EXPECT_EQ(PathUtils::filterChildPaths(std::move(taken)), c.second) << c.first.front();
    }
}

} // namespace
