// The tree model over the parser's data, validation against the rules, library files and the
// cost of loading.

#include "ParserTestSupport.h"

#include "QORAbstractDataModels/TreeAndLeafReadModel.h"
#include "QORException/Errors.h"
#include "QORSystem/FaultInjectingFileSystem.h"
#include "QORUtilities/VDNPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace qor
{
namespace
{

using parsertest::lines;
using parsertest::snapshot;

std::vector<std::string> fullPaths(const std::vector<VDNPath>& p_paths)
{
    std::vector<std::string> texts;
    for (const VDNPath& path : p_paths)
        texts.push_back(path.getFullPath());
    return texts;
}

const char* const s_rules = "RULES:\n"
                            "  Categories = view, legend ,  ,last\n"
                            "  PARAMETER: Colour\n"
                            "    Default = red\n"
                            "  END\n"
                            "  OBJECT: VIEW\n"
                            "    Allowed Parent List = ROOT\n"
                            "  END\n"
                            "  SINGLETON: SESSION\n"
                            "  END\n"
                            "  OBJECT: LEGEND\n"
                            "  END\n"
                            "END";

TEST(VDNAPITreeModel, ReadsRulesLikeTheRulesLoaderDoes)
{
    VDNAPI api;
    api.loadVDNData(lines(s_rules));
    refcnt_ptr<TreeAndLeafReadModel> model = api.getTreeModel();
    const VDNPath rules("/RULES");
    ASSERT_TRUE(model->hasObject(rules));
    std::vector<std::string> categories = {"stale"};
    model->getParamValueAsList(rules, "Categories", categories);
    EXPECT_EQ((std::vector<std::string>{"view", "legend", "", "last"}), categories);

    std::vector<VDNPath> objects = {VDNPath("/kept")};
    model->getChildObjectPathsByType(rules, "OBJECT", objects);
    EXPECT_EQ((std::vector<std::string>{"/kept", "/RULES/OBJECT:VIEW", "/RULES/OBJECT:LEGEND"}),
              fullPaths(objects));
    EXPECT_EQ("LEGEND", objects[2].getLastName());
    std::vector<std::string> names;
    model->getChildObjectNamesByType(rules, "SINGLETON", names);
    EXPECT_EQ((std::vector<std::string>{"SESSION"}), names);

    const VDNPath view("/RULES/OBJECT:VIEW");
    EXPECT_TRUE(model->hasParameter(view, "Allowed Parent List"));
    EXPECT_TRUE(model->hasParameter(VDNPath("/RULES/OBJECT:VIEW/Allowed Parent List")));
    EXPECT_FALSE(model->hasParameter(view, "Category"));
    EXPECT_EQ("red", model->getParameterValue(VDNPath("/RULES/PARAMETER:Colour/Default")));
    EXPECT_THROW(model->getParameterValue(view, "Category"), vdn::error);

    std::vector<VDNPath> children;
    model->getChildObjectPaths(rules, children);
    EXPECT_EQ(4u, children.size());
    std::vector<std::string> params;
    model->getParameterNames(rules, params);
    EXPECT_EQ((std::vector<std::string>{"Categories"}), params);
}

TEST(VDNAPITreeModel, IsLiveAndAnswersNothingForMissingObjects)
{
    auto api = std::make_unique<VDNAPI>();
    refcnt_ptr<TreeAndLeafReadModel> model = api->getTreeModel();
    EXPECT_FALSE(model->hasObject(VDNPath("/RULES")));
    std::vector<VDNPath> paths;
    model->getChildObjectPathsByType(VDNPath("/RULES"), "OBJECT", paths);
    EXPECT_TRUE(paths.empty());
    EXPECT_FALSE(model->hasParameter(VDNPath("/RULES"), "Categories"));

    api->loadVDNData(lines("A: 1\n  x = 1\nEND"));
    EXPECT_TRUE(model->hasObject(VDNPath("/A:1")));
    api->deleteObj("/A:1");
    EXPECT_FALSE(model->hasObject(VDNPath("/A:1")));
    api->loadVDNData(lines("B:\n  y = 2\nEND"));
    api.reset();
    // The model keeps the data it reads.
    EXPECT_EQ("2", model->getParameterValue(VDNPath("/B"), "y"));
}

// An object's name as written, whether the text named it in a block, a replayed path gave it
// (with blanks around it) or it is a singleton's; read back by type and in the expanded text.
TEST(VDNAPITreeModel, NamesReadBackAsWrittenHoweverTheObjectWasMade)
{
    VDNAPI api;
    api.loadVDNData(lines(s_rules));
    api.loadVDNData(
        lines("VIEW: Main Map\nEND\nVIEW:\nEND\nSESSION: SESSION\nEND\nLEGEND: SESSION\nEND"));
    api.applyCreateObject("/VIEW: Side ", false);
    api.applySetParam("/VIEW: Side /LEGEND: Key", "x", "1", false);
    refcnt_ptr<TreeAndLeafReadModel> model = api.getTreeModel();
    std::vector<std::string> names;
    model->getChildObjectNamesByType(VDNPath(""), "VIEW", names);
    EXPECT_EQ((std::vector<std::string>{"Main Map", "VIEW", "Side"}), names);
    model->getChildObjectNamesByType(VDNPath(""), "SESSION", names);
    EXPECT_EQ((std::vector<std::string>{"SESSION"}), names);
    const std::vector<std::string> expanded = api.getExpandedVDN();
    ASSERT_GE(expanded.size(), 11u);
    EXPECT_EQ(lines("VIEW: Main Map\nEND\nVIEW:\nEND\nSESSION: SESSION\nEND\nLEGEND: SESSION\nEND\n"
                    "VIEW: Side\n  LEGEND: Key\n    x = 1\n  END\nEND"),
              std::vector<std::string>(expanded.end() - 13, expanded.end()));
}

// A node finds its name where its path holds it, at a place and of a size kept in sixteen bits
// each: names further into a long path, or longer than that, must read back as written too,
// whether the object came from a block or from a path.
TEST(VDNAPITreeModel, NamesFarIntoALongPathReadBackAsWritten)
{
    const std::string longName(70000, 'n');
    const std::string parent = "/G:" + longName;
    VDNAPI api;
    api.loadVDNData(
        lines("G: " + longName + "\n  I: near\n  END\n  I: " + longName + "\n  END\nEND"));
    api.applyCreateObject(parent + "/I:far", false);
    api.applyCreateObject(parent + "/J", false);
    refcnt_ptr<TreeAndLeafReadModel> model = api.getTreeModel();
    std::vector<std::string> names;
    model->getChildObjectNamesByType(VDNPath(parent), "I", names);
    EXPECT_EQ((std::vector<std::string>{"near", longName, "far"}), names);
    model->getChildObjectNamesByType(VDNPath(""), "G", names);
    EXPECT_EQ((std::vector<std::string>{longName}), names);
    EXPECT_EQ(lines("G: " + longName + "\n  I: near\n  END\n  I: " + longName +
                    "\n  END\n  I: far\n  END\n  J:\n  END\nEND"),
              api.getExpandedVDN());
}

// The delete command reads parameter names through the API by path text: it must answer for
// every text as the tree model answers for the VDNPath of that text, also for texts that are not
// full paths, and replace what the output held.
TEST(VDNAPITreeModel, ParameterNamesByTextAgreeWithTheModel)
{
    VDNAPI api;
    api.loadVDNData(lines("r = 0\nA: 1\n  z = 1\n  a = 2\n  C: k\n    m = 3\n  END\nEND\n"
                          "B:\n  y = 4\nEND"));
    refcnt_ptr<TreeAndLeafReadModel> model = api.getTreeModel();
    for (const char* text : {"/A:1", "A:1", " /A: 1 ", "/A:1/", "//A:1", "/A:1/C:k", "/B",
                             "/B:", "B", "", "/Z:9", "/A:1/C", "/A: 2"}) {
        SCOPED_TRACE(text);
        std::vector<std::string> expected;
        model->getParameterNames(VDNPath(text), expected);
        std::vector<std::string> names{"stale", "entries", "to", "replace", "here"};
        EXPECT_EQ(model->hasObject(VDNPath(text)), api.getParameterNames(text, names));
        EXPECT_EQ(expected, names);
        // The views the deletion reads give the same names.
        std::vector<std::string_view> views{"stale", "views"};
        EXPECT_EQ(model->hasObject(VDNPath(text)), api.getParameterNames(text, views));
        EXPECT_EQ(expected, std::vector<std::string>(views.begin(), views.end()));
        // A caller that knows the text to be a full path gets the same without its check.
        std::string_view parent;
        std::string_view type;
        std::string_view name;
        if (VDNPath::splitFullPath(text, parent, type, name)) {
            views.assign({"stale"});
            EXPECT_EQ(model->hasObject(VDNPath(text)), api.getParameterNames(text, views, true));
            EXPECT_EQ(expected, std::vector<std::string>(views.begin(), views.end()));
        }
    }
}

TEST(VDNAPIValidation, RefusesTypesTheRulesDoNotDefine)
{
    VDNAPI api;
    api.loadVDNData(lines("STRAY: s\nEND"));
    api.loadVDNData(lines(s_rules));
    api.enableValidation(true);
    EXPECT_THROW(api.validateVDNData(), vdn::invalid); // STRAY came before validation
    api.deleteObj("/STRAY:s");
    EXPECT_NO_THROW(api.validateVDNData());

    api.loadVDNData(lines("VIEW: V\n  LEGEND: L\n  END\nEND\nSESSION:\nEND"));
    const std::string before = snapshot(api);
    try {
        api.loadVDNData(lines("VIEW: W\nEND\nUNKNOWN: u\nEND"));
        FAIL() << "no error";
    } catch (const vdn::invalid& error) {
        EXPECT_EQ("Object type 'UNKNOWN' of '/UNKNOWN:u' is not defined in the rules.",
                  error.getMessage());
    }
    EXPECT_EQ(before, snapshot(api));
    // Rules definitions themselves are not objects of the database.
    EXPECT_NO_THROW(
        api.loadVDNData(lines("RULES:\n  OBJECT: NEWTYPE\n  END\nEND\nNEWTYPE: n\nEND")));
    api.enableValidation(false);
    EXPECT_NO_THROW(api.loadVDNData(lines("UNKNOWN: u\nEND")));
}

class VDNAPILibraries : public ::testing::Test
{
protected:
    std::string write(const std::string& p_name, const std::string& p_text)
    {
        const std::string path = ::testing::TempDir() + p_name;
        std::ofstream(path) << p_text;
        m_files.push_back(path);
        return path;
    }
    void TearDown() override
    {
        for (const std::string& file : m_files)
            std::remove(file.c_str());
    }

private:
    std::vector<std::string> m_files;
};

TEST_F(VDNAPILibraries, ReadsNamedFilesJoiningContinuationsAndDroppingComments)
{
    const std::string rules = write("parser_rules.vdn", "RULES: # the rules\n"
                                                        "  Categories = a, \\\n"
                                                        "     b, c\n"
                                                        "  OBJECT: VIEW\n"
                                                        "  END\n"
                                                        "END\n");
    const std::string extra = write("parser_extra.vdn", "VIEW: V\n  Title = \"x # y\"\nEND\n");
    VDNAPI api;
    api.readNamedLibraries(rules, "");
    api.readNamedLibraries("", extra);
    auto model = api.getTreeModel();
    EXPECT_EQ("a, b, c", model->getParameterValue(VDNPath("/RULES"), "Categories"));
    EXPECT_EQ("\"x # y\"", model->getParameterValue(VDNPath("/VIEW:V"), "Title"));

    VDNAPI defaults;
    defaults.readLibraries(); // none set
    EXPECT_EQ(0u, defaults.objectCount());
    defaults.setLibraryFiles({rules, extra});
    defaults.readLibraries();
    EXPECT_EQ(snapshot(api), snapshot(defaults));
}

TEST_F(VDNAPILibraries, MissingFileIsAFileErrorAndReadsNothing)
{
    const std::string good = write("parser_good.vdn", "A:\nEND\n");
    VDNAPI api;
    EXPECT_THROW(api.readNamedLibraries(::testing::TempDir() + "no_such_file.vdn", good),
                 file::error);
    EXPECT_EQ(0u, api.objectCount());
}

// Opening or reading a library file fails: the error names the file and the system's reason, and
// the data read before stays as it was.
TEST_F(VDNAPILibraries, AFailingFileSystemCallIsAFileErrorAndChangesNothing)
{
    using Call = sys::FaultInjectingFileSystem::Call;
    const std::string first = write("parser_first.vdn", "A: a\n x = 1\nEND\n");
    const std::string second = write("parser_second.vdn", "B: b\n y = 2\nEND\n");
    for (const auto& [call, error] : {std::pair{Call::openRead, EACCES}, {Call::read, EIO}}) {
        VDNAPI api;
        api.readNamedLibraries(first, "");
        const auto before = snapshot(api);
        auto faults = std::make_unique<sys::FaultInjectingFileSystem>();
        faults->failNth(call, 1, error);
        sys::FaultInjectingFileSystem* installed = faults.get();
        sys::FileSystem::install(std::move(faults));
        try {
            api.readNamedLibraries(second, "");
            ADD_FAILURE() << "no error for a failed " << static_cast<int>(call);
        } catch (const file::error& e) {
            EXPECT_NE(std::string::npos, e.getMessage().find(second)) << e.getMessage();
            EXPECT_NE(std::string::npos, e.getMessage().find(std::strerror(error)))
                << e.getMessage();
        }
        EXPECT_TRUE(installed->fired(call));
        sys::FileSystem::destroyInstance();
        EXPECT_EQ(before, snapshot(api));
        api.readNamedLibraries(second, "");
        EXPECT_EQ(2u, api.objectCount()) << "the next read works";
    }
}

TEST(VDNAPIPerformance, LoadsAHundredThousandObjectsQuickly)
{
    std::vector<std::string> text;
    for (int i = 0; i < 100000; ++i) {
        text.push_back("VIEW: View " + std::to_string(i));
        for (int p = 0; p < 5; ++p)
            text.push_back("  Param " + std::to_string(p) + " = value " + std::to_string(i));
        text.push_back("END");
    }
    VDNAPI api;
    api.recordChanges();
    const auto start = std::chrono::steady_clock::now();
    api.loadVDNData(text);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(100000u, api.objectCount());
    EXPECT_EQ(600000u, api.getVDNChangeList().size());
    // Loose bound: a quadratic step would take many minutes; sanitizer builds on a busy machine
    // take several times longer than optimised ones (about 15 s seen).
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 60000);
}

TEST(VDNAPIPerformance, ManyParametersOnOneObjectStayLinear)
{
    std::vector<std::string> text = {"BIG:"};
    for (int p = 0; p < 50000; ++p)
        text.push_back("p" + std::to_string(p) + " = " + std::to_string(p));
    text.push_back("p7 = changed");
    text.push_back("END");
    VDNAPI api;
    api.loadVDNData(text);
    EXPECT_EQ("changed", api.getTreeModel()->getParameterValue(VDNPath("/BIG"), "p7"));
    api.undo();
    EXPECT_EQ(0u, api.objectCount());
}

TEST(VDNAPILimits, RefusesAbsurdNesting)
{
    std::vector<std::string> text;
    for (int i = 0; i < 5000; ++i)
        text.push_back("A:");
    for (int i = 0; i < 5000; ++i)
        text.push_back("END");
    VDNAPI api;
    EXPECT_THROW(api.loadVDNData(text), vdn::invalid);
    EXPECT_EQ(0u, api.objectCount());
}

// Siblings of one type mostly set the same names in the same order, which the data use to skip
// searching a node's names; a sibling that repeats, reorders or leaves out names of the one
// before must still hold each name once, with the value set last.
TEST(VDNAPIData, SiblingsSettingTheNamesOfTheOneBeforeHoldEachNameOnce)
{
    struct Case
    {
        const char* second; // the parameter lines of the sibling after "I: a" (x, y, z)
        const char* expected;
    };
    const Case cases[] = {
        {"x = 4\n y = 5\n z = 6", "  x = 4\n  y = 5\n  z = 6\n"},
        {"x = 4\n x = 5\n y = 6\n z = 7", "  x = 5\n  y = 6\n  z = 7\n"},
        {"x = 4\n y = 5\n x = 6\n z = 7", "  x = 6\n  y = 5\n  z = 7\n"},
        {"y = 4\n x = 5\n y = 6\n z = 7", "  y = 6\n  x = 5\n  z = 7\n"},
        {"x = 4\n z = 5\n y = 6\n z = 7", "  x = 4\n  z = 7\n  y = 6\n"},
        {"w = 4\n y = 5\n y = 6", "  w = 4\n  y = 6\n"},
        {"y = 4\n y = 5", "  y = 5\n"},
        {"x = 4\n z = 5\n z = 6", "  x = 4\n  z = 6\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.second);
        VDNAPI api;
        api.loadVDNData(lines(std::string("I: a\n x = 1\n y = 2\n z = 3\nEND\nI: b\n ") +
                              test.second + "\nEND"));
        EXPECT_EQ(std::string("I: a\n  x = 1\n  y = 2\n  z = 3\nEND\nI: b\n") + test.expected +
                      "END\n",
                  snapshot(api));
    }
}

// Names and types are compared by their characters in pieces chosen by their length: at every
// length up to past those pieces, names that differ in one character only (the first, a middle
// or the last) are distinct parameters, the same name again replaces its value, on an object
// and on its sibling that sets them in the same order; siblings whose types differ in one
// character keep their own types.
TEST(VDNAPIData, NamesDifferingInOneCharacterStayDistinctAtEveryLength)
{
    for (std::size_t length = 1; length <= 20; ++length) {
        SCOPED_TRACE(length);
        std::string base;
        for (std::size_t i = 0; i < length; ++i)
            base.push_back(static_cast<char>('a' + i));
        std::vector<std::string> names{base};
        for (const std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
            std::string variant = base;
            variant[at] = 'Z';
            if (std::find(names.begin(), names.end(), variant) == names.end())
                names.push_back(variant);
        }
        std::string block;
        std::string expected;
        for (std::size_t i = 0; i < names.size(); ++i) {
            block += " " + names[i] + " = " + std::to_string(i) + "\n";
            expected += "  " + names[i] + " = " + (i == 0 ? "again" : std::to_string(i)) + "\n";
        }
        block += " " + base + " = again\n";
        std::string otherType = "T" + base;
        otherType.back() = 'Z';
        VDNAPI api;
        api.loadVDNData(lines("T" + base + ": a\n" + block + "END\nT" + base + ": b\n" + block +
                              "END\n" + otherType + ": c\n" + block + "END"));
        EXPECT_EQ("T" + base + ": a\n" + expected + "END\nT" + base + ": b\n" + expected + "END\n" +
                      otherType + ": c\n" + expected + "END\n",
                  snapshot(api));
    }
}

} // namespace
} // namespace qor
