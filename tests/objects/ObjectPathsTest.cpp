/*
 * Checks how an object builds its path and header text, and how one object finds another through a
 * relative path. The first tests use loose objects and no database. The lookup tests share a
 * fixture that fills the process-wide ObjectDB with a small tree before a test and destroys it
 * afterwards, so no objects pass from one test to the next. Several tests are tables whose rows
 * hold an input with the expected path or error message, and one loop runs both the successes and
 * the refusals.
 */
#include "ObjectTestSupport.h"

#include "QORVDNCore/ObjectDB.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace
{
// --- setting the path ----------------------------------------------------------------------

struct SetPathRow
{
    std::string type;
    bool singleton;
    std::string parent;
    std::string name;
    std::string path;  // expected path; empty when refused
    std::string error; // expected message when refused
    // The method name carried by the error, which need not be the method called: the test calls
    // setPath throughout, yet the singleton name mismatch is reported under "initialize".
    std::string method;
};

TEST(ObjectSetPath, BuildsThePathOnceOrRefuses)
{
    // A path is the parent's path, then "/", the type, ":" and the name, so LEGEND "Legend 1"
    // below "/VIEW:View 1" gives "/VIEW:View 1/LEGEND:Legend 1". A singleton leaves out the colon
    // and the name. The parent is only joined as text and not looked up, which is why "/no/such
    // parent" is accepted.
    const std::vector<SetPathRow> rows = {
        {"VIEW", false, "", "View 1", "/VIEW:View 1", "", ""},
        {"LEGEND", false, "/VIEW:View 1", "Legend 1", "/VIEW:View 1/LEGEND:Legend 1", "", ""},
        {"SESSION", true, "", "SESSION", "/SESSION", "", ""},
        {"A", false, "/no/such parent", "x", "/no/such parent/A:x", "", ""},
        {"", false, "/P:p", "n", "",
         "Attempt to set object path from parent '/P:p' and name 'n' before type is known.",
         "setPath"},
        {"VIEW", false, "", "", "", "Input parameter p_name is empty.", "setPath"},
        {"SESSION", true, "", "Other", "",
         "'SESSION' is a singleton object, but name 'Other' does not equal type.", "initialize"},
    };
    for (const SetPathRow& row : rows) {
        SCOPED_TRACE(row.type + " '" + row.name + "'");
        TestObject object(row.type, row.singleton);
        if (row.error.empty()) {
            object.setPath(row.parent, row.name);
            EXPECT_EQ(object.getPath(), row.path);
            EXPECT_EQ(object.getName(), row.name);
            EXPECT_TRUE(object.pathIs(row.path));
            continue;
        }
        try {
            object.setPath(row.parent, row.name);
            // ADD_FAILURE records the failure without leaving the test, so the checks after the
            // try block still run for this row.
            ADD_FAILURE() << "accepted";
        } catch (const data::invalid& error) {
            EXPECT_EQ(error.getMessage(), row.error);
            EXPECT_EQ(error.className(), "VDNObject");
            EXPECT_EQ(error.methodName(), row.method);
        }
        // A refused call must leave path and name empty, as on a new object. Storing either one
        // before the checks of type, name and singleton are done would show here.
        EXPECT_EQ(object.getPath(), "");
        EXPECT_EQ(object.getName(), "");
    }
}

TEST(ObjectSetPath, SecondInitialisationIsRefusedAndChangesNothing)
{
    TestObject object("VIEW");
    object.initialize("View 1");
    // The second call uses another parent and another name, so a partial overwrite of either would
    // show in the two checks below. The message quotes the name the object already has, not the
    // one offered.
    EXPECT_EQ(thrownMessage<data::invalid>([&] { object.initialize("/X:x", "View 2"); }),
              "Object 'View 1' already initialized.");
    EXPECT_EQ(object.getPath(), "/VIEW:View 1");
    EXPECT_EQ(object.getName(), "View 1");
}

// --- header texts --------------------------------------------------------------------------

TEST(ObjectHeader, TypeNameString)
{
    // A singleton's name equals its type, so its header stops at the colon; other objects write
    // the name after it.
    TestObject session("SESSION", true);
    session.initialize("SESSION");
    TestObject view("VIEW");
    view.initialize("View 1");
    EXPECT_EQ(session.getTypeNameString(), "SESSION:");
    EXPECT_EQ(view.getTypeNameString(), "VIEW:View 1");
}

TEST(ObjectHeader, SplitTypeAndName)
{
    // Text from "#" on is dropped, then the first colon splits type from name and both are
    // trimmed. "A:b:c" therefore keeps "b:c" as its name, and "VIEW: View # 1" ends up with
    // "View". When nothing is left after the colon, as in "SESSION:  # comment", the name is taken
    // from the type.
    const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> rows = {
        {"SESSION:  # comment", {"SESSION", "SESSION"}},
        {"VIEW:View 1", {"VIEW", "View 1"}},
        {"  VIEW :  View 1  ", {"VIEW", "View 1"}},
        {"A:b:c", {"A", "b:c"}},
        {"VIEW: View # 1", {"VIEW", "View"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(VDNObject::splitObjectTypeAndName(row.first), row.second) << row.first;
    // In "VIEW # a:b" the only colon lies behind the comment sign, so the comment has to be cut
    // before the colon is looked for. The message still quotes the text as it was passed in,
    // comment included.
    for (const char* text : {"VIEW", "VIEW # a:b", ""}) {
        try {
            VDNObject::splitObjectTypeAndName(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const vdn::invalid& error) {
            EXPECT_EQ(error.getMessage(), std::string("Invalid object definition, expected: "
                                                      "'<objectType>:<objectName>', received: '") +
                                              text + "'");
            EXPECT_EQ(error.methodName(), "splitObjectTypeAndName");
        }
    }
}

// --- relative lookups over a database tree -------------------------------------------------

// /VIEW:View 1                      /VIEW:View 2        /SESSION
//   LEGEND:Legend 1                   LEGEND:Legend 1
//     TEXT:Title
//   LEGEND:Legend 2
//   AXIS:Legend 2   (shares the bare name "Legend 2")
class RelativeLookupTest : public ::testing::Test
{
protected:
    // Destroying the database first drops whatever an earlier test left in it. Parents are added
    // before their children. "Legend 1" exists under both views, so a lookup that started in the
    // wrong view would return the wrong path instead of failing.
    void SetUp() override
    {
        ObjectDB::destroyInstance();
        add("VIEW", "", "View 1");
        add("VIEW", "", "View 2");
        add("SESSION", "", "SESSION", true);
        add("LEGEND", "/VIEW:View 1", "Legend 1");
        add("LEGEND", "/VIEW:View 1", "Legend 2");
        add("AXIS", "/VIEW:View 1", "Legend 2");
        add("LEGEND", "/VIEW:View 2", "Legend 1");
        add("TEXT", "/VIEW:View 1/LEGEND:Legend 1", "Title");
    }
    void TearDown() override { ObjectDB::destroyInstance(); }

    // The unique_ptr holds the object until addObject has returned, so an exception from
    // initialize still frees it. After release the database is the owner, and the returned pointer
    // is only borrowed.
    static VDNObject* add(const std::string& p_type, const std::string& p_parent,
                          const std::string& p_name, bool p_singleton = false)
    {
        auto object = std::make_unique<TestObject>(p_type, p_singleton);
        object->initialize(p_parent, p_name);
        ObjectDB::instance()->addObject(object.get());
        return object.release();
    }
    // A missing path is recorded as a failure, but the test goes on and null is returned. Callers
    // use the result at once, so they should pass paths the fixture has built.
    static VDNObject* at(const std::string& p_path)
    {
        VDNObject* object = ObjectDB::instance()->getObjectByPath(p_path);
        EXPECT_NE(object, nullptr) << p_path;
        return object;
    }
    // Returns the path rather than the object so that the root, whose path is empty, can be
    // expected in a table like any other result.
    static std::string resolve(const std::string& p_from, const std::string& p_path)
    {
        return at(p_from)->getRelativeObject(p_path)->getPath();
    }
};

struct LookupRow
{
    // Full path of the object on which the lookup is called; the search itself begins at that
    // object's parent.
    std::string from;
    std::string path;
    std::string found; // expected path; "!" + message when it must fail
};

TEST_F(RelativeLookupTest, ResolvesFromTheObjectsParent)
{
    // From this legend "." is View 1 and ".." is the root. "../VIEW:View 2/./LEGEND:Legend 1" goes
    // up to the root, down to View 2, stays there, then takes its legend. A leading "/" starts at
    // the root, and empty parts from doubled or trailing slashes are skipped. A part without a
    // type matches on the bare name and must then be unique among the children.
    const std::string legend = "/VIEW:View 1/LEGEND:Legend 1";
    const std::vector<LookupRow> rows = {
        {legend, ".", "/VIEW:View 1"},
        {legend, "", "/VIEW:View 1"},
        {legend, "..", ""},
        {legend, "../..", ""},
        {legend, "LEGEND:Legend 2", "/VIEW:View 1/LEGEND:Legend 2"},
        {legend, "AXIS:Legend 2", "/VIEW:View 1/AXIS:Legend 2"},
        {legend, "/VIEW:View 2", "/VIEW:View 2"},
        {legend, "/VIEW:View 2/Legend 1", "/VIEW:View 2/LEGEND:Legend 1"},
        {legend, "/", ""},
        {legend, "/SESSION", "/SESSION"},
        {legend, "Legend 1/Title", legend + "/TEXT:Title"},
        {legend, "./LEGEND:Legend 1//TEXT:Title/", legend + "/TEXT:Title"},
        {legend, "../VIEW:View 2/./LEGEND:Legend 1", "/VIEW:View 2/LEGEND:Legend 1"},
        {"/VIEW:View 2", "SESSION", "/SESSION"},
        {"/VIEW:View 2", "View 1", "/VIEW:View 1"},
        {legend, "Legend 2", "!More than one object with name 'Legend 2' exists."},
        {legend, "Nothing", "!No object with name 'Nothing' exists."},
        {legend, "/View 1/Nothing", "!No object with name 'Nothing' exists."},
        {legend, "LEGEND:Legend 9", "!Object 'LEGEND:Legend 9' does not exist."},
        {legend, "AXIS:Legend 1", "!Object 'AXIS:Legend 1' does not exist."},
    };
    for (const LookupRow& row : rows) {
        SCOPED_TRACE(row.from + " -> '" + row.path + "'");
        // An empty expectation is a success, because it is the root's path; only a leading "!"
        // marks a row that must fail.
        if (row.found.empty() || row.found[0] != '!') {
            EXPECT_EQ(resolve(row.from, row.path), row.found);
            continue;
        }
        try {
            resolve(row.from, row.path);
            ADD_FAILURE() << "found something";
        } catch (const data::notFound& error) {
            // The mark is cut off before comparing. Messages name the part that failed, not the
            // whole path: "/View 1/Nothing" reports just 'Nothing'. A part with a type gets the
            // "does not exist" wording, a bare name the "No object with name" wording.
            EXPECT_EQ(error.getMessage(), row.found.substr(1));
            EXPECT_EQ(error.className(), "VDNObject");
            EXPECT_EQ(error.getErrorType(), errtype::error);
        }
    }
}

TEST_F(RelativeLookupTest, TheRootAndObjectsOutsideTheDatabase)
{
    VDNObject* root = ObjectDB::instance()->getRoot();
    // Since the root is its own parent, a path such as "../.." cannot climb out of the tree, and a
    // relative lookup on the root searches the root's own children.
    EXPECT_EQ(root->getParentObject(), root);
    EXPECT_EQ(root->getRelativeObject("/VIEW:View 1")->getPath(), "/VIEW:View 1");
    EXPECT_EQ(root->getRelativeObject("View 2"), at("/VIEW:View 2"));

    // This object is neither initialized nor added, so it stays owned by the stack. It counts as
    // sitting directly below the root, which lets it look up top-level objects by relative path.
    TestObject loose("LOOSE");
    EXPECT_EQ(loose.getParentObject(), root);
    EXPECT_TRUE(loose.getChildObjects().empty());
    EXPECT_EQ(loose.getRelativeObject("VIEW:View 1"), at("/VIEW:View 1"));
}

TEST_F(RelativeLookupTest, SearchUpGoesOnToAncestorsWithTheFlag)
{
    // "View 2" is a top-level name: seen from the title it is searched in View 1's legend,
    // then View 1, then the root.
    const std::string title = "/VIEW:View 1/LEGEND:Legend 1/TEXT:Title";
    EXPECT_THROW(resolve(title, "View 2"), data::notFound);
    // The flag is read on the object being searched, not on the one that asks. With it on the
    // legend the search may move up to View 1, but View 1 has no flag yet, so it ends there before
    // reaching the root.
    at("/VIEW:View 1/LEGEND:Legend 1")->setSearchUpForRelativeObjects(true);
    EXPECT_THROW(resolve(title, "View 2"), data::notFound) << "View 1 has no flag";
    EXPECT_EQ(resolve(title, "Legend 1"), "/VIEW:View 1/LEGEND:Legend 1") << "found one level up";
    at("/VIEW:View 1")->setSearchUpForRelativeObjects(true);
    EXPECT_EQ(resolve(title, "View 2"), "/VIEW:View 2");
    // Only the first part needs the climb: "View 2" is found at the root, and "Legend 1" is then
    // taken from below it.
    EXPECT_EQ(resolve(title, "View 2/Legend 1"), "/VIEW:View 2/LEGEND:Legend 1");
    EXPECT_EQ(thrownMessage<data::notFound>([&] { resolve(title, "Nowhere"); }),
              "No object with name 'Nowhere' exists.")
        << "the root ends the search";
    // View 1 holds a LEGEND and an AXIS with this name. The ambiguity ends the search with its own
    // message; going on to the root would have given "No object" instead.
    EXPECT_EQ(thrownMessage<data::notFound>([&] { resolve(title, "Legend 2"); }),
              "More than one object with name 'Legend 2' exists.");
}

TEST_F(RelativeLookupTest, ChildByTypeAndNameTakesTheFirstOfTheType)
{
    VDNObject* view = at("/VIEW:View 1");
    EXPECT_EQ(view->getChildObjectByNameAndType("AXIS:Legend 2")->getPath(),
              "/VIEW:View 1/AXIS:Legend 2");
    // Blanks around the type and around the name are trimmed before matching.
    EXPECT_EQ(view->getChildObjectByNameAndType(" LEGEND : Legend 2 ")->getPath(),
              "/VIEW:View 1/LEGEND:Legend 2");
    try {
        view->getChildObjectByNameAndType("TEXT:Title");
        ADD_FAILURE() << "a grandchild is no child";
    } catch (const data::notFound& error) {
        EXPECT_EQ(error.getMessage(), "Object 'TEXT:Title' does not exist.");
        EXPECT_EQ(error.methodName(), "getChildObjectByNameAndType");
    }
}

TEST_F(RelativeLookupTest, ChildrenByCategory)
{
    // The category list is process-wide, so it is emptied before use and again at the end of the
    // test.
    Category::resetCategories();
    Category::addCategories({"shown", "hidden"});
    // Sets the category from within a derived class, as TestObject adds no call of its own for it.
    class Categorised : public TestObject
    {
    public:
        using TestObject::TestObject;
        void mark(const std::string& p_category) { m_cat.setCategory(p_category); }
    };
    auto first = std::make_unique<Categorised>("MARK");
    first->initialize("/VIEW:View 2", "m1");
    first->mark("shown");
    auto second = std::make_unique<Categorised>("MARK");
    second->initialize("/VIEW:View 2", "m2");
    second->mark("hidden");
    ObjectDB::instance()->addObject(first.release());
    ObjectDB::instance()->addObject(second.release());
    // View 2 also has a legend that was given no category, so a single hit shows that both the
    // "hidden" child and the unmarked one are left out.
    std::vector<VDNObject*> shown = at("/VIEW:View 2")->getChildObjectsByCategory("shown");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->getName(), "m1");
    // A category that was not registered gives an empty result, not an error.
    EXPECT_TRUE(at("/VIEW:View 2")->getChildObjectsByCategory("other").empty());
    Category::resetCategories();
}

// Switching to the older path form is one way and process-wide, so it is the last test here.
TEST_F(RelativeLookupTest, OldStylePathsAreNormalised)
{
    VDNObject::supportOldStylePaths();
    TestObject legend("LEGEND");
    // The blank after the colon in the parent path is removed, and so is the bare colon after a
    // singleton in "/SESSION:" below, so stored paths have a single form.
    legend.initialize("/VIEW: View 1", "Legend 3");
    EXPECT_EQ(legend.getPath(), "/VIEW:View 1/LEGEND:Legend 3");
    TestObject session("X");
    session.initialize("/SESSION:", "x");
    EXPECT_EQ(session.getPath(), "/SESSION/X:x");
    // Lookups normalise their argument in the same way, and in every part of the path, not just
    // the first.
    EXPECT_EQ(resolve("/VIEW:View 2", "/VIEW: View 1/LEGEND: Legend 1"),
              "/VIEW:View 1/LEGEND:Legend 1");
    EXPECT_EQ(resolve("/VIEW:View 2", "/SESSION:"), "/SESSION");
}
} // namespace
