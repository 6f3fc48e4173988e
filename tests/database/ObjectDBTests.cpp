/*
 * Exercises the object database through its public calls: filing and deleting objects, finding
 * them by path, name, type or category, and telling a listener about it. The tests work on the
 * singleton that the fixture resets beforehand, and build their trees from the top down because a
 * parent has to be filed before its children. Paths have the form /TYPE:name/TYPE:name, and lists
 * that cover the whole database are expected in the order of the path texts. Several tests mirror
 * the database in a std::set of strings, which sorts the same way. A recording listener turns
 * notifications into text, so one comparison checks both their content and their order.
 */
#include "DatabaseTestSupport.h"

#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/ParentChildInfo.h"
#include "QORVDNCore/RootVDNObject.h"

#include <gmock/gmock.h>

#include <functional>
#include <iterator>
#include <set>
#include <stdexcept>

using namespace qor;
using namespace qor::dbtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{

// Records every call as one line of text.
class RecordingListener : public DBChangeNotify
{
public:
    void paramChanged(const VDNObject* p_object, const ParamDefinition* p_param) override
    {
        events.push_back("changed " + p_object->getPath() + " " + p_param->getName());
    }
    void paramDeleted(const VDNObject* p_object, const std::string& p_name) override
    {
        events.push_back("deleted " + p_object->getPath() + " " + p_name);
    }
    void objectAdded(const VDNObject* p_object) override
    {
        events.push_back("added " + p_object->getPath());
    }
    void objectDeleteBegin(const VDNObject* p_object) override
    {
        // Recorded before onBegin runs, so a begin whose callback throws still shows up in the
        // events.
        events.push_back("begin " + p_object->getPath());
        if (onBegin) {
            onBegin(p_object);
        }
    }
    // Gets the path as text because the object may be gone by now. A non-null p_nowAtPath means
    // that an object still stands at that path, as after a deletion that was stopped.
    void objectDeleteEnd(const std::string& p_path, const VDNObject* p_nowAtPath) override
    {
        events.push_back("end " + p_path + (p_nowAtPath != nullptr ? " (still there)" : ""));
    }

    std::vector<std::string> events;
    // Optional hook for the begin of a deletion. Tests use it to look at the database midway, or
    // to throw and so stop the deletion.
    std::function<void(const VDNObject*)> onBegin;
};

// A notify an object may already hold when it is offered to the database.
class SilentNotify : public ObjectChangeNotify
{
public:
    void paramChanged(const VDNObject*, const ParamDefinition*) override {}
    void paramDeleted(const VDNObject*, const std::string&) override {}
};

using ObjectDBTest = DatabaseTest;

TEST_F(ObjectDBTest, TheRootIsFoundByEmptyPathAndSlashButIsNotIndexed)
{
    VDNObject* root = db()->getRoot();
    ASSERT_NE(nullptr, dynamic_cast<RootVDNObject*>(root));
    EXPECT_EQ("ROOT", root->getType());
    EXPECT_EQ(root, db()->getObjectByPath(""));
    EXPECT_EQ(root, db()->getObjectByPath("/"));
    // The root is its own parent, so a walk up the tree that waits for a null parent would not
    // end.
    EXPECT_EQ(root, root->getParentObject());
    EXPECT_EQ(0, db()->getSize());
    // The index does not hold the root, so hasObject denies "/" although getObjectByPath finds it.
    // An empty path is an error here and not a plain false.
    EXPECT_FALSE(db()->hasObject("/"));
    EXPECT_EQ("Input parameter path is empty.",
              errorOf([&] { db()->hasObject(""); }, "ObjectDB", "hasObject"));
    EXPECT_THAT(db()->getAllObjects(), IsEmpty());
}

// One kind of object that addObject must refuse, with the message expected. make builds the object
// on demand and hands over its ownership, so the test still frees it after the refusal.
struct AddCheckRow
{
    const char* label;
    std::function<std::unique_ptr<TestObject>()> make;
    const char* message;
};

// The six checks of addObject, in their order: each row fails the first check it reaches.
TEST_F(ObjectDBTest, AddObjectRunsItsSixChecksInOrder)
{
    addObject("", "VIEW", "v");
    // The first object has neither a type nor a name and yet fails on the type, which shows that
    // this check comes before the one for the name. The second was not initialised, so it has a
    // type but no name. The third clashes with the /VIEW:v filed above.
    const std::vector<AddCheckRow> rows = {
        {"empty type", [] { return std::make_unique<TestObject>(""); },
         "Invalid VDNObject. Type field is empty."},
        {"empty name", [] { return std::make_unique<TestObject>("VIEW"); },
         "Invalid VDNObject. name field is empty."},
        {"duplicate", [] { return makeObject("", "VIEW", "v"); },
         "VDNObject 'v' (path '/VIEW:v') already exists."},
        {"no parent", [] { return makeObject("/VIEW:none", "LEGEND", "l"); },
         "Parent of new object ('/VIEW:none/LEGEND:l') does not exist in the database."},
    };
    for (const AddCheckRow& row : rows) {
        SCOPED_TRACE(row.label);
        std::unique_ptr<TestObject> object = row.make();
        EXPECT_EQ(row.message,
                  errorOf([&] { db()->addObject(object.get()); }, "ObjectDB", "addObject"));
        // A refused object must not keep a link to a parent, so it has to hold the shared null
        // info.
        EXPECT_EQ(NullParentChildInfo::instance(), object->getParentChildInfo());
    }
    // Null leaves no object to inspect afterwards, so it is tested apart from the rows. The size
    // of 1 below is the /VIEW:v filed at the start.
    EXPECT_EQ("Null pointer to VDNObject.",
              errorOf([&] { db()->addObject(nullptr); }, "ObjectDB", "addObject"));
    EXPECT_EQ(1, db()->getSize());
    EXPECT_THAT(pathsOf(db()->getRoot()->getChildObjects()), ElementsAre("/VIEW:v"));
}

// An object that cannot take the listener as its observer must leave nothing behind: the caller
// still owns it and deletes it.
TEST_F(ObjectDBTest, AFailedAddLeavesTheDatabaseAndTheObjectAsTheyWere)
{
    RecordingListener listener;
    db()->registerChangeNotify(&listener);
    // Asked for before the addition so that the list is already cached; an addition that failed
    // without being taken back would show up in it.
    db()->getAllObjectsByType("VIEW");
    SilentNotify otherNotify;
    std::unique_ptr<TestObject> object = makeObject("", "VIEW", "v");
    // An object holds one notify at a time, so the database's attempt to register the listener
    // throws. The error is raised by VDNObject and passes out through addObject.
    object->registerObjectChangeNotify(&otherNotify);

    EXPECT_EQ(
        "Attempt to register ObjectChangeNotify when one is already registered.",
        errorOf([&] { db()->addObject(object.get()); }, "VDNObject", "registerObjectChangeNotify"));

    EXPECT_EQ(nullptr, db()->getObjectByPath("/VIEW:v"));
    EXPECT_THAT(db()->getRoot()->getChildObjects(), IsEmpty());
    EXPECT_THAT(db()->getAllObjectsByType("VIEW"), IsEmpty());
    EXPECT_EQ(NullParentChildInfo::instance(), object->getParentChildInfo());
    EXPECT_EQ(&otherNotify, object->getObjectChangeNotify());
    // The listener must not hear of an addition that did not last.
    EXPECT_THAT(listener.events, IsEmpty());

    // With the other notify removed, the same object can be added, which shows that the failure
    // left it usable.
    object->registerObjectChangeNotify(nullptr);
    // get() first and release() once the call has returned: had addObject thrown, the unique_ptr
    // would still own the object.
    db()->addObject(object.get());
    EXPECT_EQ(object.release(), db()->getObjectByPath("/VIEW:v"));
}

// An object is nearly always looked for just before it is added; what that lookup missed must
// not outlive a filing, a removal or another normalisation of the path.
TEST_F(ObjectDBTest, APathALookupMissedIsRefusedOnceAnObjectIsFiledThere)
{
    // If this miss is remembered, the filing that follows must make the database forget it;
    // otherwise second would be accepted at a path that is already taken.
    EXPECT_EQ(nullptr, db()->getObjectByPath("/VIEW:v"));
    addObject("", "VIEW", "v");
    std::unique_ptr<TestObject> second = makeObject("", "VIEW", "v");
    EXPECT_EQ("VDNObject 'v' (path '/VIEW:v') already exists.",
              errorOf([&] { db()->addObject(second.get()); }, "ObjectDB", "addObject"));

    db()->deleteObject("/VIEW:v");
    EXPECT_EQ(nullptr, db()->getObjectByPath("/VIEW:v"));
    // The object that was refused above goes in now that the path is free again.
    db()->addObject(second.get());
    EXPECT_EQ(second.release(), db()->getObjectByPath("/VIEW:v"));
    // This time the last lookup was a hit, and the duplicate must be noticed just the same.
    std::unique_ptr<TestObject> third = makeObject("", "VIEW", "v");
    EXPECT_EQ("VDNObject 'v' (path '/VIEW:v') already exists.",
              errorOf([&] { db()->addObject(third.get()); }, "ObjectDB", "addObject"));
    EXPECT_EQ(1, db()->getSize());
}

// Objects filed in every kind of order (next to the one filed last, at either end, anywhere
// else), some removed again before and after the order is read, some nested: every query in
// path order, and the destructor, see them all in path order.
TEST_F(ObjectDBTest, ObjectsFiledInAnyOrderAreListedInPathOrder)
{
    // The order matters: n comes right after m, a goes to the front, z to the end, and k falls
    // between a and m. Of these sixteen, seven are deleted below, so nine paths remain at the
    // first read.
    const std::vector<std::string> names = {"m", "n", "a", "z", "k", "q", "b", "y",
                                            "c", "p", "j", "x", "o", "d", "w", "e"};
    std::set<std::string> expected;
    for (const std::string& name : names) {
        addObject("", "VIEW", name);
        expected.insert("/VIEW:" + name);
    }
    // Removed from among those filed out of order and from the list, before the order is read.
    for (const char* name : {"k", "c", "n", "w", "q", "j", "x"}) {
        db()->deleteObject(std::string("/VIEW:") + name);
        expected.erase(std::string("/VIEW:") + name);
    }
    const auto inPathOrder = [&expected] {
        return std::vector<std::string>(expected.begin(), expected.end());
    };
    EXPECT_EQ(inPathOrder(), pathsOf(db()->getAllObjects()));

    // After a read, more of both kinds, children among them, and removals again.
    for (const char* name : {"f", "r", "g"}) {
        addObject("", "VIEW", name);
        expected.insert(std::string("/VIEW:") + name);
    }
    addObject("/VIEW:b", "LEGEND", "l");
    addObject("/VIEW:a", "LEGEND", "l");
    expected.insert("/VIEW:b/LEGEND:l");
    expected.insert("/VIEW:a/LEGEND:l");
    for (const char* removed : {"/VIEW:r", "/VIEW:a"}) {
        const std::string path(removed);
        db()->deleteObject(path);
        // Drops the path and whatever starts with it. The plain prefix test works because the
        // names are single letters; with a name such as "ab" in the set, removing "/VIEW:a" would
        // take that sibling out of the model too.
        for (auto at = expected.lower_bound(path); at != expected.end() && at->rfind(path, 0) == 0;)
            at = expected.erase(at);
    }
    // Nine paths, three more views and two legends make fourteen. Deleting r takes one of them and
    // deleting a takes two, so eleven remain.
    EXPECT_EQ(inPathOrder(), pathsOf(db()->getAllObjects()));
    EXPECT_EQ(static_cast<std::int32_t>(expected.size()), db()->getSize());
    for (const std::string& path : expected)
        EXPECT_NE(nullptr, db()->getObjectByPath(path)) << path;
    // Some left out of order for the destructor, which must free them too.
    addObject("", "VIEW", "h");
    addObject("", "VIEW", "i");
}

TEST_F(ObjectDBTest, TheListenerHearsAdditionsParameterChangesAndDeletions)
{
    RecordingListener listener;
    db()->registerChangeNotify(&listener);
    std::unique_ptr<TestObject> object = makeObject("", "VIEW", "v");
    // Added before the object is in the database, so the listener hears nothing of it. The same
    // call for Size after the addition is heard as a change.
    object->addParam("Colour", "red");
    db()->addObject(object.get());
    TestObject* view = object.release();
    view->addParam("Size", "1");
    view->setValue("Colour", "blue");
    // Unsetting is reported as two changes and not as a deletion, because the parameter itself
    // stays with the object.
    view->unsetParam("Size");
    db()->deleteObject("/VIEW:v");

    EXPECT_THAT(listener.events,
                ElementsAre("added /VIEW:v", "changed /VIEW:v Size", "changed /VIEW:v Colour",
                            "changed /VIEW:v Size", "changed /VIEW:v Size", "begin /VIEW:v",
                            "end /VIEW:v"));
}

TEST_F(ObjectDBTest, OnlyOneListenerAtATimeAndUnregisteringReachesEveryObject)
{
    RecordingListener first;
    RecordingListener second;
    db()->registerChangeNotify(&first);
    VDNObject* view = addObject("", "VIEW", "v");

    EXPECT_EQ(
        "Attempt to register DBChangeNotify when one is already registered.",
        errorOf([&] { db()->registerChangeNotify(&second); }, "ObjectDB", "registerChangeNotify"));
    EXPECT_EQ(&first, view->getObjectChangeNotify());

    // Null unregisters the listener and also clears it from objects already filed, which would
    // otherwise go on calling it.
    db()->registerChangeNotify(nullptr);
    EXPECT_EQ(nullptr, view->getObjectChangeNotify());
    db()->registerChangeNotify(&second);
    addObject("", "VIEW", "w");
    EXPECT_THAT(first.events, ElementsAre("added /VIEW:v"));
    // The second listener gets no replay: it hears of w but not of v, which was filed before it
    // was registered.
    EXPECT_THAT(second.events, ElementsAre("added /VIEW:w"));
}

// Begin of a parent comes before its children, end after them; children in type order.
TEST_F(ObjectDBTest, DeletionRemovesTheSubtreeChildrenFirst)
{
    addObject("", "X", "x");
    // D is filed before B, so a deletion in filing order would give a different list of events
    // than the one in type order expected below.
    addObject("/X:x", "D", "c2");
    addObject("/X:x", "B", "c1");
    addObject("/X:x/B:c1", "G", "g");
    addObject("", "Y", "keep");
    RecordingListener listener;
    db()->registerChangeNotify(&listener);
    std::vector<std::vector<std::string>> pendingSeen;
    listener.onBegin = [&](const VDNObject*) {
        pendingSeen.push_back(db()->getNamesPendingDeletion("ALL OBJECTS"));
    };

    db()->deleteObject("/X:x");

    EXPECT_THAT(listener.events, ElementsAre("begin /X:x", "begin /X:x/B:c1", "begin /X:x/B:c1/G:g",
                                             "end /X:x/B:c1/G:g", "end /X:x/B:c1",
                                             "begin /X:x/D:c2", "end /X:x/D:c2", "end /X:x"));
    // Four begins, for x, c1, g and c2, give four snapshots. In the first one x is the one name
    // marked, although its children are about to go too.
    ASSERT_EQ(4u, pendingSeen.size());
    EXPECT_THAT(pendingSeen.front(), ElementsAre("x"));
    EXPECT_THAT(db()->getNamesPendingDeletion("ALL OBJECTS"), IsEmpty());
    EXPECT_THAT(db()->getAllObjectPaths(), ElementsAre("/Y:keep"));
    EXPECT_THAT(pathsOf(db()->getRoot()->getChildObjects()), ElementsAre("/Y:keep"));
}

// A listener that stops a deletion midway leaves the subtree in place: each object begun is
// ended as still being there, and none stays marked as pending deletion.
TEST_F(ObjectDBTest, ADeletionStoppedMidwayEndsEveryBegunObjectAsStillThere)
{
    addObject("", "X", "x");
    addObject("/X:x", "T", "c");
    RecordingListener listener;
    db()->registerChangeNotify(&listener);
    // Throws at the inner object while the deletion of its parent is still under way, so both
    // begins have to be matched by an end as the exception travels out to the caller.
    listener.onBegin = [](const VDNObject* p_object) {
        if (p_object->getName() == "c") {
            throw std::runtime_error("refused");
        }
    };

    EXPECT_THROW(db()->deleteObject("/X:x"), std::runtime_error);

    EXPECT_THAT(listener.events,
                ElementsAre("begin /X:x", "begin /X:x/T:c", "end /X:x/T:c (still there)",
                            "end /X:x (still there)"));
    EXPECT_THAT(db()->getAllObjectPaths(), ElementsAre("/X:x", "/X:x/T:c"));
    EXPECT_THAT(db()->getPathsPendingDeletion(), IsEmpty());
}

// The end of each deletion names the whole path and finds what stands there, for paths of every
// length (short ones and ones of a hundred characters and more are kept apart while the object
// goes).
TEST_F(ObjectDBTest, TheEndOfADeletionNamesPathsOfAnyLengthWhole)
{
    // The parent and one child share this name of 120 characters, so both a path above a hundred
    // characters and a still longer one below it are covered.
    const std::string longName(120, 'n');
    addObject("", "X", longName);
    const std::string parent = "/X:" + longName;
    addObject(parent, "T", "c");
    addObject(parent, "T", longName);
    RecordingListener listener;
    db()->registerChangeNotify(&listener);
    bool refuse = true;
    listener.onBegin = [&refuse, &longName](const VDNObject* p_object) {
        // The parent has the same long name, so the type is tested as well; otherwise the refusal
        // would hit the parent and no child would begin.
        if (refuse && p_object->getName() == longName && p_object->getType() == "T")
            throw std::runtime_error("refused");
    };
    EXPECT_THROW(db()->deleteObject(parent), std::runtime_error);
    const std::string child = parent + "/T:" + longName;
    // The short child goes first and is gone for good: its end has no "(still there)", and
    // stopping the deletion does not bring it back. That is why the second run below has no events
    // for T:c.
    EXPECT_THAT(listener.events,
                ElementsAre("begin " + parent, "begin " + parent + "/T:c", "end " + parent + "/T:c",
                            "begin " + child, "end " + child + " (still there)",
                            "end " + parent + " (still there)"));
    listener.events.clear();
    // The callback captured the flag by reference, so this lets the second deletion through.
    refuse = false;
    db()->deleteObject(parent);
    EXPECT_THAT(listener.events,
                ElementsAre("begin " + parent, "begin " + child, "end " + child, "end " + parent));
    EXPECT_THAT(db()->getAllObjectPaths(), IsEmpty());
}

// Objects added and deleted in turn, each added next to the one added last or far from it: the
// index never keeps a position of a holder that is gone, and stays in path order.
TEST_F(ObjectDBTest, AddingAfterDeletionsKeepsThePathOrder)
{
    // The third step removes d, the object filed last, and the fourth files c right where d stood.
    // Traced to the end, the steps leave a, b, bb and c.
    const std::vector<std::pair<const char*, const char*>> steps = {
        {"+", "b"}, {"+", "d"}, {"-", "d"}, {"+", "c"}, {"+", "a"}, {"-", "a"},
        {"+", "e"}, {"-", "c"}, {"+", "c"}, {"+", "a"}, {"-", "e"}, {"+", "bb"}};
    std::set<std::string> model;
    for (const auto& step : steps) {
        const std::string path = std::string("/T:") + step.second;
        if (std::string(step.first) == "+") {
            addObject("", "T", step.second);
            model.insert(path);
        } else {
            db()->deleteObject(path);
            model.erase(path);
        }
        // Compared after each step and with ASSERT, so the output names the step at which the
        // order first broke.
        ASSERT_EQ(std::vector<std::string>(model.begin(), model.end()), db()->getAllObjectPaths())
            << step.first << path;
    }
    for (const std::string& path : model) {
        EXPECT_TRUE(db()->hasObject(path)) << path;
    }
}

// The path index through many growths of its hash, with paths added out of order (and names
// that sort before and after the "/" of a child's path) and subtrees deleted from the middle:
// every path still indexed is found, every deleted one is not, and the order stays the order of
// the path texts.
TEST_F(ObjectDBTest, ThePathIndexStaysFindableAndOrderedThroughGrowthAndDeletions)
{
    std::set<std::string> model;
    const auto add = [&model](const std::string& p_parent, const std::string& p_name) {
        model.insert(addObject(p_parent, "T", p_name)->getPath());
    };
    for (int index = 0; index < 400; ++index) {
        // 7919 and 400 share no factor, so the product modulo 400 visits each number from 0 to 399
        // once, but scattered: 0, 319, 238, 157 and so on. A name that came up twice would be
        // refused as a duplicate.
        const std::string name = std::to_string((index * 7919) % 400);
        add("", name);
        // Gives two children to 100 of the 400 objects, which makes 600 paths in all. The parents
        // are the names divisible by 4, because a multiple of 4 stays one modulo 400.
        if (index % 4 == 0) {
            add("/T:" + name, "child");
            add("/T:" + name, "child-" + name);
        }
    }
    for (int index = 0; index < 400; index += 3) {
        const std::string path = "/T:" + std::to_string(index);
        db()->deleteObject(path);
        for (auto it = model.lower_bound(path); it != model.end() && it->rfind(path, 0) == 0;) {
            // A path belongs to the subtree if it is the deleted path itself or goes on with "/".
            // Deleting "/T:3" must leave "/T:31" alone, although that starts with the same text.
            const bool inSubtree = it->size() == path.size() || (*it)[path.size()] == '/';
            it = inSubtree ? model.erase(it) : std::next(it);
        }
    }

    // Of the 600 paths, the 134 multiples of 3 go, and with them the two children of each of the
    // 34 multiples of 12: 600 - 134 - 68 leaves 398.
    EXPECT_EQ(std::vector<std::string>(model.begin(), model.end()), db()->getAllObjectPaths());
    EXPECT_EQ(static_cast<std::int32_t>(model.size()), db()->getSize());
    // Asks for present and absent paths alike, with the model settling which is which. A hit on a
    // path that was deleted or not added fails just as a miss on an indexed one does.
    for (int index = 0; index < 400; ++index) {
        const std::string path = "/T:" + std::to_string(index);
        EXPECT_EQ(model.count(path) != 0, db()->hasObject(path)) << path;
        const VDNObject* found = db()->getObjectByPath(path + "/T:child");
        EXPECT_EQ(model.count(path + "/T:child") != 0, found != nullptr) << path;
    }
}

// An object made under a parent path written loosely is filed under its own path as it was
// built; a lookup still normalises the path it is given first, so neither that text nor the
// normal form finds the object, while an object filed in normal form is found by either.
TEST_F(ObjectDBTest, LookupsNormaliseTheirPathEvenWhenItIsFiledAsGiven)
{
    addObject("", "X", "x");
    // The object's path is its parent path as written plus its own part, "//X:x//T:loose", while
    // the parent itself is looked up in normal form and found.
    addObject("//X:x/", "T", "loose");
    addObject("/X:x", "T", "tidy");

    EXPECT_EQ(3, db()->getSize());
    // Both texts normalise to "/X:x/T:loose", under which nothing is filed. The object counts
    // towards the size of 3 but cannot be reached by path.
    EXPECT_EQ(nullptr, db()->getObjectByPath("//X:x//T:loose"));
    EXPECT_EQ(nullptr, db()->getObjectByPath("/X:x/T:loose"));
    EXPECT_FALSE(db()->hasObject("//X:x//T:loose"));
    ASSERT_NE(nullptr, db()->getObjectByPath("/X:x/T:tidy"));
    EXPECT_EQ(db()->getObjectByPath("/X:x/T:tidy"), db()->getObjectByPath("//X:x//T:tidy/"));
    EXPECT_TRUE(db()->hasObject("//X:x/T:tidy"));
    // The message names the normalised path and not the text that was passed in.
    EXPECT_EQ("VDNObject '/X:x/T:loose' does not exist.",
              errorOf([&] { db()->deleteObject("//X:x//T:loose"); }, "ObjectDB", "deleteObject"));
    db()->deleteObject("//X:x/T:tidy");
    EXPECT_EQ(nullptr, db()->getObjectByPath("/X:x/T:tidy"));

    // The loose path sorts before its parent's; the database still frees the child first
    // (it used to free the parent's holder first and then reach it through the child).
    ObjectDB::destroyInstance();
    EXPECT_THAT(reports(), IsEmpty());
}

// A deletion right after a lookup of the same path text deletes what that lookup found, and
// what was found before a deletion is never deleted through a later one.
TEST_F(ObjectDBTest, ADeletionAfterALookupOfItsPathDeletesWhatItFound)
{
    addObject("", "X", "x");
    addObject("/X:x", "T", "a");
    addObject("/X:x", "T", "b");

    // The lookup and the deletion get the same text, trailing slash included, so the deletion can
    // reuse what the lookup found. Its sibling b must stay.
    ASSERT_NE(nullptr, db()->getObjectByPath("/X:x/T:a/"));
    db()->deleteObject("/X:x/T:a/");
    EXPECT_THAT(db()->getAllObjectPaths(), ElementsAre("/X:x", "/X:x/T:b"));

    ASSERT_NE(nullptr, db()->getObjectByPath("/X:x/T:b"));
    db()->deleteObject("/X:x/T:b");
    // The same text once more, after its object is gone: the earlier hit must have been dropped,
    // or this call would reach a freed object.
    EXPECT_EQ("VDNObject '/X:x/T:b' does not exist.",
              errorOf([&] { db()->deleteObject("/X:x/T:b"); }, "ObjectDB", "deleteObject"));
    EXPECT_THAT(db()->getAllObjectPaths(), ElementsAre("/X:x"));
}

TEST_F(ObjectDBTest, RefusedDeletionsChangeNothing)
{
    addObject("", "VIEW", "v");
    EXPECT_EQ("Input parameter p_path is empty.",
              errorOf([&] { db()->deleteObject(""); }, "ObjectDB", "deleteObject"));
    EXPECT_EQ("VDNObject '/VIEW:w' does not exist.",
              errorOf([&] { db()->deleteObject("//VIEW:w/"); }, "ObjectDB", "deleteObject"));
    // The root is refused as if it were missing, like a path that is not filed, whereas the empty
    // path has an error of its own.
    EXPECT_EQ("VDNObject '/' does not exist.",
              errorOf([&] { db()->deleteObject("/"); }, "ObjectDB", "deleteObject"));
    EXPECT_EQ(1, db()->getSize());
    EXPECT_NE(nullptr, db()->getObjectByPath("/VIEW:v"));
}

TEST_F(ObjectDBTest, NamesAreFoundAmongTopLevelObjectsAndAmbiguityIsAnError)
{
    // Two top-level objects named x, of different types, make the bare name ambiguous; the twins
    // do the same one level down, under /A:x.
    VDNObject* a = addObject("", "A", "x");
    addObject("", "B", "x");
    VDNObject* child = addObject("/A:x", "C", "only");
    addObject("/A:x", "C", "twin");
    addObject("/A:x", "D", "twin");

    EXPECT_EQ("Object name x is ambiguous.",
              errorOf([&] { db()->getObjectByName("x"); }, "ObjectDB", "getObjectByName"));
    // hasObject looks a bare name up through getObjectByName, so an ambiguous name throws instead
    // of giving true or false, and the error carries that method's name.
    EXPECT_EQ("Object name x is ambiguous.",
              errorOf([&] { db()->hasObject("x"); }, "ObjectDB", "getObjectByName"));
    EXPECT_EQ(
        "Object name twin is ambiguous.",
        errorOf([&] { db()->getObjectByName("/A:x", "twin"); }, "ObjectDB", "getObjectByName"));
    // Without a parent, getObjectByName looks at the top level and misses the child.
    // getOneObjectByName searches deeper and finds it.
    EXPECT_EQ(nullptr, db()->getObjectByName("only"));
    EXPECT_EQ(child, db()->getOneObjectByName("only"));
    EXPECT_EQ("/A:x/C:only", db()->getOneObjectPathByName("only"));
    EXPECT_EQ("", db()->getOneObjectPathByName("nothing"));
    EXPECT_EQ(child, db()->getObjectByName("/A:x", "only"));
    // A path is accepted in place of a name. In the lines below, an empty name or a missing parent
    // gives null and not an error.
    EXPECT_EQ(a, db()->getObjectByName("/A:x"));
    EXPECT_EQ(nullptr, db()->getObjectByName(""));
    EXPECT_EQ(nullptr, db()->getObjectByName("/NO:such", "only"));
    EXPECT_TRUE(db()->hasObject("/A:x/C:only"));
    EXPECT_FALSE(db()->hasObject("only"));
}

class FixedSearch : public ObjectSearchIF
{
public:
    // Finds nothing, and records the name to show that the question arrived here.
    VDNObject* findOneObjectByName(const std::string& p_name) override
    {
        asked.push_back(p_name);
        return nullptr;
    }
    std::vector<std::string> asked;
};

TEST_F(ObjectDBTest, ARegisteredSearchIsTheOnlyAnswerOfGetOneObjectByName)
{
    // x does exist, so the null answer below shows that the database does not fall back on its own
    // search while another one is registered.
    addObject("", "A", "x");
    FixedSearch search;
    ObjectDB::registerSearchIF(&search);
    EXPECT_TRUE(ObjectDB::hasSearchIF());
    VDNObject* found = db()->getOneObjectByName("x");
    // Unregistered before the checks: the registered pointer refers to a local object that ends
    // with this test, and the last check needs the database's own search back.
    ObjectDB::registerSearchIF(nullptr);

    EXPECT_EQ(nullptr, found);
    EXPECT_THAT(search.asked, ElementsAre("x"));
    EXPECT_NE(nullptr, db()->getOneObjectByName("x"));
}

// Host scripts pass unresolved text as a parent path: every such query is simply empty.
TEST_F(ObjectDBTest, QueriesUnderAMissingParentAreEmpty)
{
    Category::addCategory("deletable");
    // An object of type A is filed at the top level, so a type query that fell back to the root
    // for want of the parent would return x instead of nothing.
    addObject("", "A", "x");
    EXPECT_THAT(db()->getObjectsByType("/NO:such", "A"), IsEmpty());
    EXPECT_THAT(db()->getObjectsByCategory("/NO:such", "deletable"), IsEmpty());
    EXPECT_THAT(db()->getNamesByType("/NO:such", "A"), IsEmpty());
    EXPECT_THAT(db()->getNamesByCategory("/NO:such", "deletable"), IsEmpty());
    EXPECT_THAT(db()->getNamesPendingDeletion("/NO:such", "ALL OBJECTS"), IsEmpty());
}

TEST_F(ObjectDBTest, EmptyTypesAndCategoriesAreRefusedNamingTheArgument)
{
    struct Row
    {
        const char* method;
        const char* argument;
        std::function<void()> call;
    };
    // The second row also names a parent that does not exist. Its error shows that the argument is
    // checked before the parent is looked up, since a missing parent alone would give an empty
    // list.
    const std::vector<Row> rows = {
        {"getObjectsByType", "p_type", [this] { db()->getObjectsByType(""); }},
        {"getObjectsByCategory", "p_cat", [this] { db()->getObjectsByCategory("/NO:such", ""); }},
        {"getNamesByType", "p_type", [this] { db()->getNamesByType(""); }},
        {"getNamesByCategory", "p_cat", [this] { db()->getNamesByCategory(""); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.method);
        EXPECT_EQ(std::string("Input parameter ") + row.argument + " is empty.",
                  errorOf(row.call, "ObjectDB", row.method));
    }
}

TEST_F(ObjectDBTest, ChildQueriesByTypeCategoryAndName)
{
    Category::addCategories({"deletable", "graphic"});
    auto view = makeObject("", "VIEW", "v1");
    view->setCategory("graphic");
    db()->addObject(view.release());
    auto other = makeObject("", "VIEW", "v2");
    other->setCategory("deletable");
    db()->addObject(other.release());
    addObject("", "CAMERA", "c");
    addObject("/VIEW:v1", "LEGEND", "l");

    // Without a parent path these queries look at the top level. The legend is found by naming
    // "/VIEW:v1" as its parent, and "/" names the root explicitly.
    EXPECT_THAT(db()->getNamesByType("VIEW"), ElementsAre("v1", "v2"));
    EXPECT_THAT(db()->getNamesByType("/VIEW:v1", "LEGEND"), ElementsAre("l"));
    EXPECT_THAT(db()->getNamesByCategory("graphic"), ElementsAre("v1"));
    EXPECT_THAT(pathsOf(db()->getObjectsByCategory("deletable")), ElementsAre("/VIEW:v2"));
    EXPECT_THAT(pathsOf(db()->getObjectsByType("/", "CAMERA")), ElementsAre("/CAMERA:c"));
    EXPECT_THAT(db()->getAllObjectPaths(),
                ElementsAre("/CAMERA:c", "/VIEW:v1", "/VIEW:v1/LEGEND:l", "/VIEW:v2"));
}

TEST_F(ObjectDBTest, CachedListsStayCorrectThroughAdditionsAndDeletions)
{
    Category::addCategory("deletable");
    addObject("", "VIEW", "b");
    addObject("", "VIEW", "a");
    addObject("/VIEW:a", "VIEW", "b");
    // The lists are held by reference and read again after the changes below without a new query,
    // so they have to follow by themselves. Those for "deletable" start out empty and must still
    // pick up /VIEW:c.
    const CachedObjectList& byName = db()->getAllObjectsByName("b");
    const CachedObjectList& byType = db()->getAllObjectsByType("VIEW");
    const CachedPathList& pathsByType = db()->getAllObjectPathsByType("VIEW");
    const CachedPathList& pathsByCategory = db()->getAllObjectPathsByCategory("deletable");
    const CachedObjectList& byCategory = db()->getAllObjectsByCategory("deletable");
    EXPECT_THAT(pathsOf(byName), ElementsAre("/VIEW:a/VIEW:b", "/VIEW:b"));
    EXPECT_THAT(pathsByType.toVector(), ElementsAre("/VIEW:a", "/VIEW:a/VIEW:b", "/VIEW:b"));
    EXPECT_THAT(pathsByCategory, IsEmpty());

    auto deletable = makeObject("", "VIEW", "c");
    deletable->setCategory("deletable");
    db()->addObject(deletable.release());
    // Takes /VIEW:a/VIEW:b with it, so this one call removes one entry from byName and two from
    // byType.
    db()->deleteObject("/VIEW:a");

    EXPECT_THAT(pathsOf(byName), ElementsAre("/VIEW:b"));
    EXPECT_THAT(pathsOf(byType), ElementsAre("/VIEW:b", "/VIEW:c"));
    EXPECT_THAT(pathsByType.toVector(), ElementsAre("/VIEW:b", "/VIEW:c"));
    EXPECT_THAT(pathsByCategory.toVector(), ElementsAre("/VIEW:c"));
    EXPECT_THAT(pathsOf(byCategory), ElementsAre("/VIEW:c"));
    // Asking again gives the same list object and not a new one, so a reference taken earlier and
    // a fresh query agree.
    EXPECT_EQ(&byType, &db()->getAllObjectsByType("VIEW"));
}

// Deleting while walking a cached list: the caller walks a copy, and the list follows.
TEST_F(ObjectDBTest, DeletingEveryObjectOfACachedListThroughACopy)
{
    for (const char* name : {"a", "b", "c"}) {
        addObject("", "VIEW", name);
    }
    const CachedPathList& paths = db()->getAllObjectPathsByType("VIEW");
    for (const std::string& path : paths.toVector()) {
        db()->deleteObject(path);
    }
    EXPECT_THAT(paths, IsEmpty());
    EXPECT_EQ(0, db()->getSize());
}

TEST_F(ObjectDBTest, ObjectsWithAParameterAndPendingDeletionAreListedInPathOrder)
{
    // z is filed before a, so filing order and path order differ and the results below can tell
    // them apart.
    auto second = makeObject("", "VIEW", "z");
    second->addParam("Colour", "red");
    db()->addObject(second.release());
    auto first = makeObject("", "VIEW", "a");
    first->addParam("Colour", "blue");
    db()->addObject(first.release());
    addObject("", "VIEW", "none");

    // The output argument starts with an entry that must be gone afterwards: the query replaces
    // the contents and does not append to them.
    ObjectDB::PathValueList found = {{"stale", "entry"}};
    db()->getObjectsWithParameter("Colour", found);
    EXPECT_THAT(found, ElementsAre(std::make_pair(std::string("/VIEW:a"), std::string("blue")),
                                   std::make_pair(std::string("/VIEW:z"), std::string("red"))));

    // Setting the mark does not delete anything; it makes z show up in the pending queries. The
    // query by name also filters by type, so CAMERA gives nothing.
    db()->getObjectByPath("/VIEW:z")->setPendingDelete(true);
    EXPECT_THAT(db()->getPathsPendingDeletion(), ElementsAre("/VIEW:z"));
    EXPECT_THAT(db()->getNamesPendingDeletion("VIEW"), ElementsAre("z"));
    EXPECT_THAT(db()->getNamesPendingDeletion("CAMERA"), IsEmpty());
}

// Builds the text that getState is expected to give for one object: a newline, a line of 51
// dashes, the state with all its parameters and the scheduler information. It cannot be used for
// the root, which throws from getSchedulerInfo.
std::string stateEntry(const VDNObject* p_object)
{
    return "\n" + std::string(51, '-') + "\n" + p_object->getState(VDNObject::ALL_PARAMS) +
           p_object->getSchedulerInfo();
}

TEST_F(ObjectDBTest, StateListsEveryNamedObjectAndReportsTheMissingOnes)
{
    EXPECT_EQ("", db()->getState({"x", "/A:x"}));
    EXPECT_THAT(reports(), IsEmpty()) << "an empty database reports nothing";

    VDNObject* first = addObject("", "A", "x");
    VDNObject* second = addObject("", "B", "x");
    VDNObject* other = addObject("", "C", "y");
    // The bare name x stands for both objects of that name here and is no ambiguity error. The
    // empty entry is skipped without a report, and the two unknown ones give a warning each while
    // the others are still listed.
    const std::string state = db()->getState({"x", "", "/NO:such", "/C:y", "nobody"});

    EXPECT_EQ(stateEntry(first) + stateEntry(second) + stateEntry(other), state);
    // ASSERT stops the test when the count is off, since the indexing below needs both entries.
    ASSERT_EQ(2u, reports().size());
    EXPECT_EQ("Object '/NO:such' does not exist.", reports()[0].message());
    EXPECT_EQ(errtype::warning, reports()[0].errorType());
    EXPECT_EQ("getState", reports()[0].methodName());
    EXPECT_EQ("ObjectDB", reports()[0].className());
    EXPECT_EQ("Object 'nobody' does not exist.", reports()[1].message());
    EXPECT_EQ("", db()->getState({}));
}

TEST_F(ObjectDBTest, StateOfTheRootNeedsNoSchedulerInformation)
{
    VDNObject* top = addObject("", "A", "x");
    // The root refuses to give scheduler information, so getState has to end its entry after the
    // state instead of asking for it.
    const std::string state = db()->getState({"/"});
    EXPECT_EQ("\n" + std::string(51, '-') + "\n" + db()->getRoot()->getState(VDNObject::ALL_PARAMS),
              state);
    // The root's state mentions its child by type and name, which shows that the entry has content
    // although the root has no parameters to list.
    EXPECT_NE(std::string::npos, state.find(top->getTypeNameString()));
    EXPECT_THAT(reports(), IsEmpty());
}

} // namespace
