/*
 * Checks how VDNObject stores parameters, reports changes, clones itself, switches rules by
 * context and tracks the objects that refer to it. The tests drive it through TestObject, while
 * RecordingNotify and RecordingUpdates turn callbacks into strings that are compared in order. The
 * fixture drops the shared ObjectDB before and after a test, because parents and referrers are
 * looked up there by path. Ownership matters throughout: addParameter takes a parameter over only
 * when it succeeds, so tests keep a unique_ptr where they expect a refusal and release it where
 * they expect success. Some lifetime rules show up only in a sanitizer build.
 */
#include "ObjectTestSupport.h"

#include "QORVDNCore/DependentUpdates.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

using namespace qor;
using namespace qor::test;

namespace
{
// ObjectDB is one instance for the whole process. Destroying it first shields a test from what
// earlier code left there, and destroying it afterwards ends the objects a test has handed over.
// The next call to instance() starts with a new database. A derived fixture that overrides SetUp
// has to call this one before it adds objects.
class VDNObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { ObjectDB::destroyInstance(); }
    void TearDown() override { ObjectDB::destroyInstance(); }
};

TEST_F(VDNObjectTest, NewObjectIsEmpty)
{
    TestObject object("");
    EXPECT_EQ(object.getType(), "");
    EXPECT_EQ(object.getName(), "");
    EXPECT_EQ(object.getPath(), "");
    EXPECT_FALSE(object.isSingleton());
    EXPECT_TRUE(object.getParamNames(VDNObject::ALL_PARAMS).empty());
    EXPECT_TRUE(object.getDependents().empty());
    EXPECT_TRUE(object.hasValidData());
    EXPECT_FALSE(object.isPendingDelete());
    EXPECT_EQ(object.getObjectRules(), nullptr);
    EXPECT_EQ(object.getObjectChangeNotify(), nullptr);
    EXPECT_EQ(object.getParentObject(), ObjectDB::instance()->getRoot());
    // The two corners start with recognisable values so that the false result can be told from one
    // that also wrote to its arguments: min must still be 1, 2, 3 after the call.
    TripletBase<float> min(1, 2, 3);
    TripletBase<float> max(4, 5, 6);
    EXPECT_FALSE(object.getBoundingBox(min, max));
    EXPECT_EQ(min, TripletBase<float>(1, 2, 3));
}

// Objects share the text of their type: each must still read the type it was given, whatever
// was given to others in between (names of one length, a name given twice in a row, its own
// text given back, the empty name), and a type read before its object went stays readable.
TEST_F(VDNObjectTest, EachObjectKeepsTheTypeItWasGiven)
{
    const std::vector<std::string> names = {"ITEM", "ITEX", "ITEX", "", "ITEM", "VIEW", "I"};
    std::vector<std::unique_ptr<TestObject>> objects;
    for (const std::string& name : names)
        objects.push_back(std::make_unique<TestObject>(name));
    // The argument refers to the text the object already holds, so setType must not let go of the
    // old text before it has finished with the new one. The second argument turns the singleton
    // flag on, which is checked after the loop.
    objects[1]->setType(objects[1]->getType(), true);
    // Object 3 was created with the empty name and now takes the text of object 0. That is why the
    // loop expects "ITEM" at index 3 and names[i] everywhere else.
    objects[3]->setType(objects[0]->getType(), false);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(objects[i]->getType(), i == 3 ? "ITEM" : names[i]);
        EXPECT_TRUE(objects[i]->typeIs(i == 3 ? "ITEM" : names[i]));
    }
    EXPECT_TRUE(objects[1]->isSingleton());
    // This is a reference, not a copy. The vector destroys its objects before the text is read, so
    // the text has to live somewhere other than in the object that returned it.
    const std::string& kept = objects[5]->getType();
    objects.clear();
    EXPECT_EQ(kept, "VIEW");
}

TEST_F(VDNObjectTest, DuplicateParameterIsRefusedAndStaysTheCallers)
{
    TestObject object("VIEW");
    object.initialize("View 1");
    RecordingNotify notify;
    object.registerObjectChangeNotify(&notify);
    // The observer is already registered, so this add produces the one "changed VIEW Size=1" event
    // expected at the end. The refused second add must not produce another.
    ParamDefinition* first = addParam(object, {"Size", "1"});
    std::unique_ptr<ParamDefinition> second = makeParam({"Size", "2"});
    try {
        // The call gets a bare pointer while the unique_ptr keeps ownership. If addParameter
        // stored or freed the parameter before throwing, it would be deleted twice when the test
        // ends.
        object.addParameter(second.get());
        ADD_FAILURE() << "duplicate accepted";
    } catch (const data::duplicate& error) {
        EXPECT_EQ(error.getMessage(), "Duplicate data: Parameter 'Size' already exists.");
        EXPECT_EQ(error.methodName(), "addParameter");
    }
    EXPECT_EQ(object.getParam("Size"), first);
    EXPECT_EQ(object.getValue("Size"), "1");
    EXPECT_EQ(second->getChangeObserver(), nullptr) << "the refused one was not touched";
    EXPECT_EQ(notify.m_events, (std::vector<std::string>{"changed VIEW Size=1"}));
}

TEST_F(VDNObjectTest, ParameterWithAnObserverIsRefusedBeforeItIsStored)
{
    TestObject object("VIEW");
    RecordingNotify notify;
    object.registerObjectChangeNotify(&notify);
    TestObject other("OTHER");
    std::unique_ptr<ParamDefinition> param = makeParam({"Size", "1"});
    param->registerChangeObserver(&other);
    // A parameter has room for one observer, and this one is taken by other. Because object has a
    // notify registered, adding the parameter means observing it, which fails. The failure must
    // come before the parameter is stored or announced, and must leave the existing observer in
    // place.
    EXPECT_THROW(object.addParameter(param.get()), internal::error);
    EXPECT_FALSE(object.hasParam("Size"));
    EXPECT_EQ(param->getChangeObserver(), &other);
    EXPECT_TRUE(notify.m_events.empty());
}

TEST_F(VDNObjectTest, GetParamNamesTheObjectsPath)
{
    TestObject object("VIEW");
    object.initialize("View 1");
    // Four different reads have to fail with the same exception type and text. The path in the
    // message comes from initialize: type VIEW and name "View 1" directly below the root give
    // /VIEW:View 1.
    for (auto read : std::vector<std::function<void()>>{
             [&] { object.getParam("Missing"); }, [&] { object.getValue("Missing"); },
             [&] { object.getIntValue("Missing"); }, [&] { object.isParamChanged("Missing"); }})
        EXPECT_EQ(thrownMessage<data::notFound>(read),
                  "Parameter 'Missing' does not exist on object /VIEW:View 1.");
}

// --- change notifications ------------------------------------------------------------------

struct NotifyRow
{
    std::string what;
    std::function<void(TestObject&)> action;
    // The strings RecordingNotify is expected to hold, in order: "changed", type and name=value
    // for an add or a set, "deleted", type and name for a removal. An empty list means that the
    // action must stay silent.
    std::vector<std::string> events;
};

TEST_F(VDNObjectTest, ChangeNotifications)
{
    // The rows act on the parameters prepared in the loop below. Unsetting Full, whose default is
    // allowed, reports a change twice. Unsetting Empty reports the change and then a deletion. The
    // default Z of Choice is not among A and B, so its value stays A and a single change is
    // reported.
    const std::vector<NotifyRow> rows = {
        {"add",
         [](TestObject& o) {
             addParam(o, {"New", "n"});
         },
         {"changed T New=n"}},
        {"remove", [](TestObject& o) { o.removeParameter("Full"); }, {"deleted T Full"}},
        {"set", [](TestObject& o) { o.setValue("Full", "v"); }, {"changed T Full=v"}},
        {"unset, non-empty default",
         [](TestObject& o) { o.unsetParam("Full"); },
         {"changed T Full=dflt", "changed T Full=dflt"}},
        {"unset, empty default",
         [](TestObject& o) { o.unsetParam("Empty"); },
         {"changed T Empty=", "deleted T Empty"}},
        {"unset of an unknown name", [](TestObject& o) { o.unsetParam("None"); }, {}},
        {"unset, default not allowed",
         [](TestObject& o) { o.unsetParam("Choice"); },
         {"changed T Choice=A"}},
    };
    for (const NotifyRow& row : rows) {
        SCOPED_TRACE(row.what);
        TestObject object("T");
        addParam(object, {"Full", "dflt"});
        addParam(object, {"Empty", ""});
        addParam(object, {"Choice", "Z", "", {"A", "B"}});
        // Both values are set before the notify is registered, so they leave no events behind and
        // the list holds just what the row's action causes. The object is new for each row, so no
        // action can affect the next one.
        object.setValue("Empty", "x");
        object.setValue("Choice", "A");
        RecordingNotify notify;
        object.registerObjectChangeNotify(&notify);
        EXPECT_TRUE(notify.m_events.empty()) << "registering tells nothing";
        row.action(object);
        EXPECT_EQ(notify.m_events, row.events);
    }
}

TEST_F(VDNObjectTest, UnsetParamResetsToTheDefaultUnlessItIsNotAllowed)
{
    TestObject object("T");
    ParamDefinition* full = addParam(object, {"Full", "dflt"});
    ParamDefinition* choice = addParam(object, {"Choice", "Z", "", {"A", "B"}});
    object.setValue("Full", "v");
    object.setValue("Choice", "B");
    // unsetParam puts the default back and also clears the mark that the parameter has been set.
    // Full goes from "v" to "dflt" and loses the mark. Choice cannot take its default Z, so it
    // keeps "B", yet it loses the mark as well.
    object.unsetParam("Full");
    object.unsetParam("Choice");
    EXPECT_EQ(full->getExpression(), "dflt");
    EXPECT_FALSE(full->hasBeenSet());
    EXPECT_EQ(choice->getExpression(), "B") << "the default is not allowed: no set";
    EXPECT_FALSE(choice->hasBeenSet());
}

TEST_F(VDNObjectTest, UnsetParamSurvivesASetThatRemovesTheParameter)
{
    // The subclass drops a parameter that is set back to its default, empty or not; unsetParam
    // must not touch the deleted parameter afterwards (the sanitizer build catches a use after
    // free).
    for (const std::string defaultValue : {"", "dflt"}) {
        SCOPED_TRACE("default '" + defaultValue + "'");
        TestObject object("T");
        // These two fields make TestObject remove the parameter as soon as it is set to its
        // default, that is, while unsetParam is still working on it. The value "x" set further
        // down differs from both defaults, so the parameter survives until unsetParam runs.
        object.m_removeWhenSet = true;
        object.m_removeValue = defaultValue;
        addParam(object, {"P", defaultValue});
        object.setValue("P", "x");
        object.unsetParam("P");
        EXPECT_FALSE(object.hasParam("P"));
    }
}

TEST_F(VDNObjectTest, RegisteringASecondNotifyFails)
{
    TestObject object("T");
    ParamDefinition* param = addParam(object, {"P", ""});
    RecordingNotify first;
    RecordingNotify second;
    object.registerObjectChangeNotify(&first);
    // Registering a notify makes the object the observer of the parameters it already has. This is
    // the link through which a later setValue reaches the notify.
    EXPECT_EQ(param->getChangeObserver(), &object);
    EXPECT_EQ(thrownMessage<internal::error>([&] { object.registerObjectChangeNotify(&second); }),
              "Attempt to register ObjectChangeNotify when one is already registered.");
    EXPECT_EQ(object.getObjectChangeNotify(), &first);
    // Passing null takes the object off its parameters again and frees the place for another
    // notify. The value "quiet" is set while none is registered, so neither recorder may list it;
    // "heard" comes after the second registration and must reach that one alone.
    object.registerObjectChangeNotify(nullptr);
    EXPECT_EQ(param->getChangeObserver(), nullptr);
    object.setValue("P", "quiet");
    object.registerObjectChangeNotify(&second);
    object.setValue("P", "heard");
    EXPECT_TRUE(first.m_events.empty());
    EXPECT_EQ(second.m_events, (std::vector<std::string>{"changed T P=heard"}));
}

TEST_F(VDNObjectTest, NotifyRefusedByAParameterLeavesTheObjectUnchanged)
{
    TestObject object("T");
    ParamDefinition* a = addParam(object, {"A", ""});
    ParamDefinition* b = addParam(object, {"B", ""});
    TestObject stranger("S");
    b->registerChangeObserver(&stranger); // B already has an observer
    RecordingNotify notify;
    // Registration has to attach the object to both parameters or to neither. A accepts, B throws
    // because the stranger observes it, and so A must be let go again and the notify must not be
    // remembered.
    EXPECT_THROW(object.registerObjectChangeNotify(&notify), internal::error);
    EXPECT_EQ(object.getObjectChangeNotify(), nullptr);
    EXPECT_EQ(a->getChangeObserver(), nullptr) << "A was observed before B refused: undone";
    EXPECT_EQ(b->getChangeObserver(), &stranger);
    b->registerChangeObserver(nullptr);
    // With the stranger gone from B the same call goes through, which shows that the failed
    // attempt left nothing behind to block it.
    object.registerObjectChangeNotify(&notify);
    EXPECT_EQ(a->getChangeObserver(), &object);
}

// --- parameters ----------------------------------------------------------------------------

TEST_F(VDNObjectTest, ParamNamesByFilterAndClearingChangedFlags)
{
    TestObject object("T");
    // The parameters are added in the order b, a, c, so the sorted lists expected below cannot be
    // the order of adding. Marking c as internal moves it out of the external list and into the
    // internal one; the unfiltered list has both kinds.
    addParam(object, {"b", "", "", {}, "sched"});
    addParam(object, {"a", "", "", {}, ""});
    addParam(object, {"c", "", "", {}, "sched"})->setInternal(true);
    for (const char* name : {"a", "b", "c"})
        object.setValue(name, "1");
    EXPECT_EQ(object.getParamNames(VDNObject::EXTERNAL_PARAMS),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(object.getParamNames(VDNObject::INTERNAL_PARAMS), (std::vector<std::string>{"c"}));
    EXPECT_EQ(object.getParamNames(VDNObject::ALL_PARAMS),
              (std::vector<std::string>{"a", "b", "c"}));
    // The named parameters are the same names with what getParam gives for each, of the
    // object and of its clone (which keeps its parameters without a map).
    std::unique_ptr<VDNObject> clone(object.clone());
    for (const VDNObject* source :
         {static_cast<const VDNObject*>(&object), static_cast<const VDNObject*>(clone.get())})
        for (VDNObject::ParamFilter filter :
             {VDNObject::EXTERNAL_PARAMS, VDNObject::INTERNAL_PARAMS, VDNObject::ALL_PARAMS}) {
            // The vector starts with one null entry on purpose. getNamedParams must replace what
            // it finds: if it appended instead, the size check would be off by one and stop the
            // test before the null name is dereferenced.
            std::vector<VDNObject::NamedParam> named{{nullptr, nullptr}};
            source->getNamedParams(filter, named);
            const std::vector<std::string> names = source->getParamNames(filter);
            ASSERT_EQ(names.size(), named.size()) << filter;
            for (std::size_t i = 0; i < names.size(); ++i) {
                EXPECT_EQ(names[i], *named[i].first);
                EXPECT_EQ(source->getParam(names[i]), named[i].second) << names[i];
            }
        }
    // Clearing goes by the last string given to addParam. With "sched" it reaches b and c, the
    // internal one included, while a was not added under that string and stays marked as changed
    // until the second call.
    object.clearChangedParameters("sched");
    EXPECT_TRUE(object.isParamChanged("a"));
    EXPECT_FALSE(object.isParamChanged("b"));
    EXPECT_FALSE(object.isParamChanged("c"));
    object.clearChangedParameters("");
    EXPECT_FALSE(object.isParamChanged("a"));
}

TEST_F(VDNObjectTest, RemoveUnknownParameterFails)
{
    TestObject object("T");
    addParam(object, {"P", ""});
    // A plain EXPECT_THROW would not let the test look at the exception, so it is caught by hand
    // to compare the message and the method name. The ADD_FAILURE covers the case in which nothing
    // is thrown.
    try {
        object.removeParameter("Q");
        ADD_FAILURE() << "removed";
    } catch (const data::notFound& error) {
        EXPECT_EQ(error.getMessage(), "Parameter 'Q' does not exist.");
        EXPECT_EQ(error.methodName(), "removeParameter");
    }
    EXPECT_TRUE(object.hasParam("P"));
}

TEST_F(VDNObjectTest, TypedReadsGoThroughTheParameter)
{
    TestObject object("T");
    addParam(object, {"I", "42"});
    addParam(object, {"F", "2 [m]"});
    addParam(object, {"B", "yes"});
    addParam(object, {"V", "1,2,3"});
    EXPECT_EQ(object.getIntValue("I"), 42);
    // The unit in the call is the one the caller wants: "2 [m]" read in cm gives 200, and as an
    // array in mm it gives one element, 2000. getQuantityValue does not convert and still reports
    // m. The text "1,2,3" can be read as a triplet or as a list of integers.
    EXPECT_FLOAT_EQ(object.getFloatValue("F", "cm"), 200.0f);
    EXPECT_EQ(object.getQuantityValue("F").getUnits(), "m");
    EXPECT_TRUE(object.getBoolValue("B"));
    EXPECT_EQ(object.getTripletValue("V"), TripletBase<float>(1, 2, 3));
    EXPECT_EQ(object.getIntArray("V"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(object.getFloatArray("F", "mm"), (std::vector<float>{2000.0f}));
}

// --- copying -------------------------------------------------------------------------------

TEST_F(VDNObjectTest, CloneCopiesTypeCategoriesRulesAndDefaults)
{
    // Categories are kept in static state shared by the whole process, so the test clears them at
    // both ends. Without the last reset "plot" would still be known to tests that run later.
    Category::resetCategories();
    Category::addCategories({"plot"});
    // The category member can be reached from a derived class only, so this local class exists to
    // set it. The clone is then checked through the public isA.
    class Marked : public TestObject
    {
    public:
        using TestObject::TestObject;
        void mark() { m_cat.setCategory("plot"); }
    };
    Marked prototype("PLOT", true);
    prototype.mark();
    prototype.setObjectRules(makeObjectRules("Mode"));
    addParam(prototype, {"Size", "1"});
    // The clone takes the default and not the current value: the prototype reads "5" here, the
    // clone must read "1". The mark that the parameter has been set is copied all the same, so a
    // clone can be marked as set while it holds its default.
    prototype.setValue("Size", "5");
    prototype.initialize("PLOT");
    std::unique_ptr<VDNObject> clone(prototype.clone());
    EXPECT_EQ(clone->getType(), "PLOT");
    EXPECT_TRUE(clone->isSingleton());
    EXPECT_TRUE(clone->isA("plot"));
    // Both objects must return the same rules object; the rules are shared between prototype and
    // clone rather than duplicated.
    EXPECT_EQ(clone->getObjectRules(), prototype.getObjectRules());
    EXPECT_EQ(clone->getValue("Size"), "1");
    EXPECT_TRUE(clone->getParam("Size")->hasBeenSet());
    EXPECT_EQ(clone->getName(), "") << "name and path are not copied";
    EXPECT_EQ(clone->getPath(), "");
    Category::resetCategories();
}

// Clones of one prototype get their parameters made together; each must still be a parameter
// of its own: a change through one object never shows on the prototype or another clone, and a
// parameter removed, replaced or left in place ends once (the sanitizer build sees the rest).
TEST_F(VDNObjectTest, ClonedParametersAreEachObjectsOwn)
{
    struct Change
    {
        const char* what;
        // Applied to one clone only. The prototype and a second clone are then compared with their
        // original state, so a change that leaks through shared storage shows up there.
        void (*apply)(TestObject&);
        void (*check)(const TestObject&); // on the changed clone
    };
    // The rows change B, so B is what the untouched objects are checked for. The last row also
    // removes A and C, which is why the address check of C in the loop asks first whether C is
    // still there.
    const std::vector<Change> changes = {
        {"value", [](TestObject& o) { o.setValue("B", "7"); },
         [](const TestObject& o) { EXPECT_EQ(o.getValue("B"), "7"); }},
        {"internal flag", [](TestObject& o) { o.findParam("B")->setInternal(true); },
         [](const TestObject& o) { EXPECT_TRUE(o.getParam("B")->isInternal()); }},
        {"changed flag", [](TestObject& o) { o.findParam("B")->setChanged(); },
         [](const TestObject& o) { EXPECT_TRUE(o.isParamChanged("B")); }},
        {"rules",
         [](TestObject& o) {
             o.findParam("B")->setRules(makeRules({"B", "x", "float"}));
         },
         [](const TestObject& o) { EXPECT_EQ(o.getParam("B")->getType(), "float"); }},
        {"removed", [](TestObject& o) { o.removeParameter("B"); },
         [](const TestObject& o) { EXPECT_FALSE(o.hasParam("B")); }},
        {"replaced",
         [](TestObject& o) {
             o.removeParameter("B");
             addParam(o, {"B", "new"});
         },
         [](const TestObject& o) { EXPECT_EQ(o.getValue("B"), "new"); }},
        {"all removed, one added",
         [](TestObject& o) {
             for (const std::string& name : o.getParamNames(VDNObject::ALL_PARAMS))
                 o.removeParameter(name);
             addParam(o, {"Z", "z"});
         },
         [](const TestObject& o) {
             EXPECT_EQ(o.getParamNames(VDNObject::ALL_PARAMS), (std::vector<std::string>{"Z"}));
         }},
    };
    TestObject prototype("T");
    for (const char* name : {"A", "B", "C"})
        addParam(prototype, {name, std::string(name) + "0"});
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        std::unique_ptr<VDNObject> changed(prototype.clone());
        std::unique_ptr<VDNObject> other(prototype.clone());
        const ParamDefinition* otherB = other->getParam("B");
        // Three objects, three different addresses for B. Equal pointers would mean that two
        // objects use one parameter, and freeing both objects would then free it twice.
        EXPECT_NE(changed->getParam("B"), otherB);
        EXPECT_NE(changed->getParam("B"), prototype.getParam("B"));
        // Remembered before the change, so that it can be shown that removing or replacing B does
        // not move its neighbour. Code that holds a pointer to C relies on this.
        const ParamDefinition* keptC = changed->getParam("C");
        change.apply(static_cast<TestObject&>(*changed));
        change.check(static_cast<TestObject&>(*changed));
        if (changed->hasParam("C")) {
            EXPECT_EQ(changed->getParam("C"), keptC)
                << "a parameter left in place keeps its address";
        }
        for (const VDNObject* untouched : {static_cast<const VDNObject*>(&prototype),
                                           static_cast<const VDNObject*>(other.get())}) {
            // Names, value, flags and type are compared separately because the rows alter
            // different ones: a shared value would show as "7", shared rules as type "float", a
            // shared removal as a missing B.
            EXPECT_EQ(untouched->getParamNames(VDNObject::ALL_PARAMS),
                      (std::vector<std::string>{"A", "B", "C"}));
            const ParamDefinition* b = untouched->getParam("B");
            EXPECT_EQ(untouched->getValue("B"), "B0");
            EXPECT_FALSE(b->isInternal());
            EXPECT_FALSE(b->isChanged());
            EXPECT_EQ(b->getType(), "");
        }
        EXPECT_EQ(other->getParam("B"), otherB);
        changed.reset(); // before the other clone: each object frees only its own parameters
    }
}

// A clone answers by name before and after its map is built (a search of many names, a scan of
// few), keeps its parameters' addresses when the map is built, and is keyed as addParameter
// would key it: under the name of the rules each parameter has when it is cloned.
TEST_F(VDNObjectTest, CloneFindsItsParametersByTheNamesAddParameterWouldUse)
{
    const auto namesOf = [](const VDNObject& p_object) {
        return p_object.getParamNames(VDNObject::ALL_PARAMS);
    };
    // Besides the names that must be found it tries two near misses: "P", the start of the
    // generated names, and the last name with a "0" added, such as P1020 next to P102. A lookup
    // that compared just a common beginning would accept one of them.
    const auto findsEach = [](const VDNObject& p_object, const std::vector<std::string>& p_names) {
        for (const std::string& name : p_names)
            EXPECT_TRUE(p_object.hasParam(name)) << name;
        EXPECT_FALSE(p_object.hasParam("P"));
        EXPECT_FALSE(p_object.hasParam(p_names.back() + "0"));
    };
    // Three names are few enough for the scan, forty are enough for the search, so both ways of
    // finding a parameter in a clone without a map are covered.
    for (const int count : {3, 40}) {
        SCOPED_TRACE(count);
        TestObject prototype("T");
        std::vector<std::string> names;
        // The index runs down, so names are added in descending order and the clone has to return
        // them sorted. Adding 100 keeps the numbers at three digits, which makes text order equal
        // to number order. After sorting, names[0] is P100, made with index 0, hence the value
        // "d0".
        for (int index = count - 1; index >= 0; --index) {
            names.push_back("P" + std::to_string(100 + index));
            addParam(prototype, {names.back(), "d" + std::to_string(index)});
        }
        std::sort(names.begin(), names.end());
        std::unique_ptr<VDNObject> first(prototype.clone());
        auto& clone = static_cast<TestObject&>(*first);
        std::unique_ptr<VDNObject> second(clone.clone()); // a clone of a clone
        for (const VDNObject* object : {first.get(), second.get()}) {
            EXPECT_EQ(namesOf(*object), names);
            findsEach(*object, names);
            EXPECT_EQ(object->getValue(names[0]), "d0");
        }

        // Given rules of another name, a parameter stays under its key, and a clone made from
        // it then is filed under the new name (as addParameter files it).
        clone.findParam(names[0])->setRules(makeRules({"Other", "o"}));
        EXPECT_EQ(clone.getParam(names[0])->getName(), "Other");
        std::unique_ptr<VDNObject> renamed(clone.clone());
        // The renamed clone loses P100 and gains "Other", which upper_bound places in front
        // because O sorts before P. The last name therefore stays the same, and the near misses in
        // findsEach still fit.
        std::vector<std::string> expected(names.begin() + 1, names.end());
        expected.insert(std::upper_bound(expected.begin(), expected.end(), "Other"), "Other");
        EXPECT_EQ(namesOf(*renamed), expected);
        findsEach(*renamed, expected);
        EXPECT_FALSE(renamed->hasParam(names[0]));

        // The addresses are taken while the clone has no map yet. The add that follows builds one,
        // and afterwards each old name, P100 with its foreign rules included, must lead to the
        // same parameter as before.
        std::vector<const ParamDefinition*> before;
        for (const std::string& name : names)
            before.push_back(clone.getParam(name));
        addParam(clone, {"A new one", "n"}); // builds the map
        for (std::size_t index = 0; index < names.size(); ++index)
            EXPECT_EQ(clone.getParam(names[index]), before[index]) << names[index];
        EXPECT_TRUE(clone.hasParam("A new one"));
        // Building the map keeps the keys the clone already had. The parameter calls itself
        // "Other", but on this object it is still filed under P100; it is only a further clone
        // that files it anew.
        EXPECT_FALSE(clone.hasParam("Other"));
    }
}

// Clones made from one object share what keys their parameters while the object's parameters
// keep their set and their rules. A change between two clones must show on the later clone only,
// whether the source is a prototype with its map or a clone itself, and the clones must outlive
// their source (the sanitizer build sees a key that went with it).
TEST_F(VDNObjectTest, ACloneMadeAfterItsSourceChangedFollowsTheChange)
{
    struct Change
    {
        const char* what;
        void (*apply)(TestObject&);
        std::vector<std::string> names; // of the later clone
        const char* typeOfB;            // of the later clone, when it has B
    };
    // The names are those a clone taken after the change must have. In the fourth row B gets rules
    // named Q, so the later clone lists A, C, Q and has no B at all; the type in that row is then
    // not looked at.
    const std::vector<Change> changes = {
        {"nothing", [](TestObject&) {}, {"A", "B", "C"}, ""},
        {"value", [](TestObject& o) { o.findParam("B")->setValue("7"); }, {"A", "B", "C"}, ""},
        {"rules of the same name",
         [](TestObject& o) {
             o.findParam("B")->setRules(makeRules({"B", "x", "float"}));
         },
         {"A", "B", "C"},
         "float"},
        {"rules of another name",
         [](TestObject& o) {
             o.findParam("B")->setRules(makeRules({"Q", "q"}));
         },
         {"A", "C", "Q"},
         ""},
        {"added",
         [](TestObject& o) {
             addParam(o, {"D", "d"});
         },
         {"A", "B", "C", "D"},
         ""},
        {"removed", [](TestObject& o) { o.removeParameter("A"); }, {"B", "C"}, ""},
        {"replaced",
         [](TestObject& o) {
             o.removeParameter("B");
             addParam(o, {"B", "b", "int"});
         },
         {"A", "B", "C"},
         "int"},
    };
    for (const bool sourceIsClone : {false, true}) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.what) + (sourceIsClone ? ", of a clone" : ""));
            auto prototype = std::make_unique<TestObject>("T");
            for (const char* name : {"A", "B", "C"})
                addParam(*prototype, {name, std::string(name) + "0"});
            std::unique_ptr<VDNObject> cloned(sourceIsClone ? prototype->clone() : nullptr);
            // source refers to whichever object is under test, the prototype or its clone. Both
            // are destroyed once the later clone exists, so source dangles from then on and the
            // checks below must not use it.
            TestObject& source = sourceIsClone ? static_cast<TestObject&>(*cloned) : *prototype;
            // Made before the change, so whatever keys it shares with its source describe the old
            // state. If the later clone reused them, it would miss an added D or still list a
            // removed A; if the change altered them in place, this clone would be wrong instead.
            std::unique_ptr<VDNObject> earlier(source.clone());
            change.apply(source);
            std::unique_ptr<VDNObject> later(source.clone());
            prototype.reset();
            cloned.reset();
            EXPECT_EQ(earlier->getParamNames(VDNObject::ALL_PARAMS),
                      (std::vector<std::string>{"A", "B", "C"}));
            EXPECT_EQ(earlier->getParam("B")->getType(), "");
            EXPECT_EQ(later->getParamNames(VDNObject::ALL_PARAMS), change.names);
            for (const std::string& name : change.names)
                EXPECT_TRUE(later->hasParam(name)) << name;
            if (later->hasParam("B")) {
                EXPECT_EQ(later->getParam("B")->getType(), change.typeOfB);
            }
            // No row touches C, so it has its original default whatever was changed. Reading it
            // after both sources are gone also shows that the clone does not depend on their
            // storage.
            EXPECT_EQ(later->getValue("C"), "C0");
            std::unique_ptr<VDNObject> third(later->clone()); // shares the later clone's keys
            EXPECT_EQ(third->getParamNames(VDNObject::ALL_PARAMS), change.names);
        }
    }
}

// A clone counts the parameters of its block in 16 bits: a source with more must still give
// every parameter to its clone.
TEST_F(VDNObjectTest, ACloneOfMoreParametersThanABlockCountsHasThemAll)
{
    TestObject prototype("T");
    // Sixteen bits count up to 65535. With 65538 parameters a count cut to that size would wrap
    // round to 2, and the clone would seem complete while nearly everything was missing. P65537 is
    // the last parameter added.
    const int count = 65536 + 2;
    for (int index = 0; index < count; ++index)
        addParam(prototype, {"P" + std::to_string(index), std::to_string(index)});
    std::unique_ptr<VDNObject> clone(prototype.clone());
    EXPECT_EQ(clone->getParamNames(VDNObject::ALL_PARAMS).size(), static_cast<std::size_t>(count));
    EXPECT_EQ(clone->getValue("P0"), "0");
    EXPECT_EQ(clone->getValue("P65537"), "65537");
    EXPECT_NE(clone->getParam("P65537"), prototype.getParam("P65537"));
}

TEST_F(VDNObjectTest, CopyInternalsIntoAnObjectWithTheSameParameterFails)
{
    TestObject source("T");
    addParam(source, {"A", "a"});
    addParam(source, {"B", "b"});
    TestObject target("U");
    ParamDefinition* own = addParam(target, {"B", "mine"});
    // B exists on both sides, so copying must stop there with the same error as a direct
    // addParameter. The target keeps its own B by address and by value, and the source is
    // unchanged. The checks do not cover whether A has reached the target by then.
    EXPECT_EQ(thrownMessage<data::duplicate>([&] { source.copyInternals(&target); }),
              "Duplicate data: Parameter 'B' already exists.");
    // The refused clone of B is freed (the sanitizer build reports a leak otherwise).
    EXPECT_EQ(target.getParam("B"), own);
    EXPECT_EQ(target.getValue("B"), "mine");
    EXPECT_EQ(source.getParamNames(VDNObject::ALL_PARAMS), (std::vector<std::string>{"A", "B"}));
}

// --- context-dependent rules ---------------------------------------------------------------

TEST_F(VDNObjectTest, ContextParameterSwitchesTheRulesOfDependentParameters)
{
    TestObject object("T");
    // Names Mode as the parameter whose value selects the rules of others. The context rules
    // passed with Size are looked up by that value, here with a single entry for "fancy".
    object.setObjectRules(makeObjectRules("Mode"));
    addParam(object, {"Mode", "plain"});
    VDNObject::ContextRules sizeRules = {{"fancy", makeRules({"Size", "9", "", {"9", "10"}})}};
    std::unique_ptr<ParamDefinition> size = makeParam({"Size", "1"});
    ParamDefinition* sizeParam = size.get();
    // Ownership passes to the object here, and sizeParam stays behind as a plain pointer for the
    // checks. It remains valid because Size is not removed in this test.
    object.addParameter(size.release(), sizeRules);
    RecordingNotify notify;
    object.registerObjectChangeNotify(&notify);
    // "other" has no entry in the context rules, so Size goes without a list of allowed values.
    // Setting "fancy" brings in 9 and 10. The current value 1 is not one of them, yet a switch of
    // rules does not alter it.
    object.setValue("Mode", "other");
    EXPECT_TRUE(sizeParam->getAllowedValues().empty());
    object.setValue("Mode", "fancy");
    EXPECT_EQ(sizeParam->getAllowedValues(), (std::set<std::string>{"9", "10"}));
    EXPECT_EQ(sizeParam->getExpression(), "1") << "the value stays";

    // A duplicate with its own context rules is refused and records nothing.
    std::unique_ptr<ParamDefinition> duplicate = makeParam({"Size", "2"});
    // These rules allow just "0", which differs from the first set, so it can be told which of the
    // two is in force. If the refused call had recorded them, the allowed values after the next
    // set of Mode could be "0" instead of 9 and 10.
    VDNObject::ContextRules otherRules = {{"fancy", makeRules({"Size", "0", "", {"0"}})}};
    EXPECT_THROW(object.addParameter(duplicate.get(), otherRules), data::duplicate);
    object.setValue("Mode", "fancy");
    EXPECT_EQ(sizeParam->getAllowedValues(), (std::set<std::string>{"9", "10"}));
}

// An add that the observer refuses drops the pair too: a parameter of that name added later
// without rules does not take the rules of the refused one.
TEST_F(VDNObjectTest, ContextRulesOfARefusedParameterAreDropped)
{
    struct RefusingNotify : RecordingNotify
    {
        // Throwing from the callback makes addParameter fail after its own checks have passed, at
        // the point where the new parameter is announced. The object then has to take back both
        // the stored parameter and the rules that came with it.
        void paramChanged(const VDNObject*, const ParamDefinition*) override
        {
            if (m_refuse)
                throw data::invalid("RefusingNotify", "paramChanged", "refused", errtype::error);
        }
        bool m_refuse = true;
    };
    TestObject object("T");
    object.setObjectRules(makeObjectRules("Mode"));
    addParam(object, {"Mode", "plain"});
    RefusingNotify notify;
    object.registerObjectChangeNotify(&notify);
    std::unique_ptr<ParamDefinition> refused = makeParam({"Size", "1"});
    VDNObject::ContextRules rules = {{"fancy", makeRules({"Size", "9", "", {"9", "10"}})}};
    EXPECT_THROW(object.addParameter(refused.get(), rules), data::invalid);
    EXPECT_FALSE(object.hasParam("Size"));

    // The refusal has to end before the next steps, because adding Size and setting Mode both
    // report a change through this notify. Size comes without context rules this time, so "fancy"
    // must not restrict it; rules left over from the refused add would show as 9 and 10.
    notify.m_refuse = false;
    std::unique_ptr<ParamDefinition> later = makeParam({"Size", "2"});
    ParamDefinition* laterParam = later.get();
    object.addParameter(later.release());
    object.setValue("Mode", "fancy");
    EXPECT_TRUE(laterParam->getAllowedValues().empty());
}

// --- dependents ----------------------------------------------------------------------------

class RecordingUpdates : public DependentUpdates
{
public:
    // Writes the request down instead of carrying it out, so a test can compare both the order of
    // the calls and their content. The word "internal" is added only when the flag is set, which
    // makes a wrong flag visible in the text.
    void setModifiedParam(const std::string& p_path, const std::string& p_name,
                          const std::string& p_value, bool p_internal) override
    {
        m_calls.push_back(p_path + " " + p_name + "=" + p_value + (p_internal ? " internal" : ""));
    }
    std::vector<std::string> m_calls;
};

// Sets up two A objects, a B below a1 and an X that can refer to them through a visible and an
// internal parameter. The members are plain pointers to objects handed to ObjectDB, and the
// inherited TearDown destroys that database, so they must not be used or deleted after it.
class DependentsTest : public VDNObjectTest
{
protected:
    void SetUp() override
    {
        VDNObjectTest::SetUp();
        m_a1 = add("A", "", "a1");
        m_a2 = add("A", "", "a2");
        m_child = add("B", "/A:a1", "b1");
        m_referrer = add("X", "", "x");
        m_list = addParam(*m_referrer, {"Targets", ""});
        m_hidden = addParam(*m_referrer, {"Hidden", ""});
        m_hidden->setInternal(true);
    }

    TestObject* add(const std::string& p_type, const std::string& p_parent,
                    const std::string& p_name)
    {
        auto object = std::make_unique<TestObject>(p_type);
        object->initialize(p_parent, p_name);
        // The unique_ptr gives the object up only after addObject has returned. If adding throws,
        // the object is still freed here; if it succeeds, the database has it and the caller gets
        // a pointer just for use.
        ObjectDB::instance()->addObject(object.get());
        return object.release();
    }

    TestObject* m_a1 = nullptr;
    TestObject* m_a2 = nullptr;
    TestObject* m_child = nullptr;
    TestObject* m_referrer = nullptr;
    ParamDefinition* m_list = nullptr;
    ParamDefinition* m_hidden = nullptr;
};

TEST_F(DependentsTest, RecordsAreKeptOnceAndRemovedQuietly)
{
    m_a1->addDependent(m_referrer, m_list);
    m_a1->addDependent(m_referrer, m_list);
    // Hidden was never recorded, so this must neither throw nor disturb the record of Targets. The
    // two adds above count as one, and the single delete further down is enough to empty the set.
    m_a1->delDependent(m_referrer, m_hidden);
    ASSERT_EQ(m_a1->getDependents().size(), 1u);
    const Dependent& dependent = *m_a1->getDependents().begin();
    EXPECT_EQ(dependent.getObjPath(), "/X:x");
    EXPECT_EQ(dependent.getParamName(), "Targets");
    EXPECT_EQ(dependent.getObject(), m_referrer);
    EXPECT_EQ(dependent.getParam(), m_list);
    m_a1->delDependent(m_referrer, m_list);
    EXPECT_TRUE(m_a1->getDependents().empty());
    EXPECT_THROW(m_a1->addDependent(nullptr, m_list), internal::nullPointer);
}

struct DependentRow
{
    std::string what;
    std::string value;
    std::vector<std::string> calls;
};

TEST_F(DependentsTest, DeletedObjectIsDroppedFromReferringLists)
{
    // In the third row a1 drops its own item and leaves "/A:a1/B:b1,A:a2", then the child below it
    // drops its item and leaves "A:a1,A:a2". Both results start from the unchanged value, so the
    // second still lists A:a1. The remaining items keep their spelling, relative or absolute, but
    // lose the blanks after the commas.
    const std::vector<DependentRow> rows = {
        {"one of two", "/A:a1,/A:a2", {"/X:x Targets=/A:a2"}},
        {"the only one", "/A:a1", {"/X:x Targets="}},
        {"relative and a child below",
         "A:a1, /A:a1/B:b1, A:a2",
         {"/X:x Targets=/A:a1/B:b1,A:a2", "/X:x Targets=A:a1,A:a2"}},
        {"unknown names are left alone", "Nothing, /A:a2", {}},
    };
    for (const DependentRow& row : rows) {
        SCOPED_TRACE(row.what);
        m_referrer->setValue("Targets", row.value);
        // The objects live through the whole loop, so the records of the previous row are cleared
        // first. The child needs its own record because a1 passes the request on to the objects
        // below it, and each looks at its own dependents.
        m_a1->deleteAllDependent();
        m_child->deleteAllDependent();
        m_a1->addDependent(m_referrer, m_list);
        m_child->addDependent(m_referrer, m_list);
        RecordingUpdates updates;
        m_a1->addToDependentUpdates(&updates);
        EXPECT_EQ(updates.m_calls, row.calls);
        EXPECT_EQ(m_list->getExpression(), row.value) << "only queued, never written here";
    }
}

TEST_F(DependentsTest, InternalFlagAndMissingReferrersOrParameters)
{
    m_referrer->setValue("Hidden", "/A:a1, /A:a2");
    m_a1->addDependent(m_referrer, m_hidden);
    m_referrer->setValue("Targets", "/A:a1");
    m_a1->addDependent(m_referrer, m_list);
    TestObject gone("G");
    ParamDefinition* goneParam = addParam(gone, {"P", "/A:a1"});
    gone.initialize("gone");
    // gone is never added to ObjectDB, so its path leads nowhere although its value names a1. Such
    // a record has to be skipped, as does the one for Targets, whose parameter is removed next. Of
    // the three records only Hidden yields an update.
    m_a1->addDependent(&gone, goneParam);     // not in the database
    m_referrer->removeParameter("Targets");   // the parameter is gone too
    m_a1->addDependent(m_referrer, m_hidden); // kept once
    RecordingUpdates updates;
    m_a1->addToDependentUpdates(&updates);
    EXPECT_EQ(updates.m_calls, (std::vector<std::string>{"/X:x Hidden=/A:a2 internal"}));
}

TEST_F(DependentsTest, EmptyItemOfAChildIsNoReferenceToItsParent)
{
    // Resolved, an empty item would name the referrer's parent, which is being deleted here.
    ParamDefinition* own = addParam(*m_child, {"Links", ""});
    // The value has two empty items after /A:a2 and none that names a1. The referrer is itself a
    // child of a1, so resolving an empty item relative to it would wrongly count as a reference
    // and queue a new value.
    m_child->setValue("Links", "/A:a2,,");
    m_a1->addDependent(m_child, own);
    RecordingUpdates updates;
    m_a1->addToDependentUpdates(&updates);
    EXPECT_TRUE(updates.m_calls.empty());
}

// --- debug dump ----------------------------------------------------------------------------

TEST_F(VDNObjectTest, WriteDumpsNameTypeParametersAndDependents)
{
    TestObject object("T");
    object.initialize("t");
    ParamDefinition* param = addParam(object, {"P", ""});
    TestObject referrer("R");
    referrer.initialize("r");
    ParamDefinition* refParam = addParam(referrer, {"Ref", ""});
    object.addDependent(&referrer, refParam);
    std::ostringstream expected;
    // The dump contains the address of the parameter, which differs from run to run, so the
    // expected text is put together here with the same stream formatting. The dependent appears by
    // path and parameter name, not by address.
    expected << "m_name=\"t\"\nm_type=\"T\"\nm_paramMap={\n\"P \","
             << static_cast<const void*>(param)
             << ";\n}\nm_cat=not yet implemented.\nm_isSingleton=0\nm_dependents={\n"
                "\"/R:r\",\"Ref\";\n}\n";
    std::ostringstream written;
    written << object;
    EXPECT_EQ(written.str(), expected.str());
}
} // namespace
