// Expressions end to end through command text: the expressions object, the evaluator object and
// the links of expression parameters, with undo and redo.

#include "ExpressionHost.h"

#include "QORVDNCore/ParamDefinition.h"

#include "QORException/Errors.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qor
{
namespace exprtest
{
namespace
{
const char* const s_evaluator = "/EXPRESSION EVALUATOR:Shown";

// All tests here work on one evaluator object: a second showExpression changes it and does not add
// another.
class Expressions : public ExpressionHost
{
protected:
    static void showExpression(const std::string& p_text)
    {
        run("EXPRESSION EVALUATOR:Shown\n  Evaluated Expression = " + p_text + "\nEND\n");
    }
    // The object is used without a null check, so showExpression has to come first.
    static std::string result() { return object(s_evaluator)->getValue("Result"); }
    static std::string resultUnits() { return object(s_evaluator)->getValue("Result Units"); }
};

TEST_F(Expressions, CreateChangeAndDeleteReachTheEvaluatorAndUndoRestoresEachState)
{
    const std::string empty = state();
    // area is 2 [m] * 3 [m], hence the 6 m^2 below.
    setExpressions({"width = 2 [m]", "area = width * 3 [m]"});
    showExpression("area");
    const std::string created = state();
    EXPECT_EQ(result(), "6");
    EXPECT_EQ(resultUnits(), "m^2");

    // Only width is sent. area keeps its text and becomes 5 [m] * 3 [m] = 15 m^2 through the links
    // alone, since the evaluator is not touched.
    setExpressions({"width = 5 [m]"});
    const std::string changed = state();
    EXPECT_EQ(result(), "15") << "the evaluator follows area, which follows width";

    // An empty text deletes the expression. The evaluator still says "area", which now reads as
    // the name of a variable and so has no single value.
    setExpressions({"area = "});
    EXPECT_FALSE(expressions()->hasParam("area"));
    EXPECT_EQ(result(), "<variable>") << "the name is no expression now";
    EXPECT_EQ(resultUnits(), "");
    const std::string deleted = state();

    run("> undo");
    EXPECT_EQ(state(), changed);
    run("> undo");
    EXPECT_EQ(state(), created);
    run("> redo");
    EXPECT_EQ(state(), changed);
    run("> redo");
    EXPECT_EQ(state(), deleted);
    // Four steps lead back to the start: the expressions, the evaluator, the change of width and
    // the deletion of area.
    for (int step = 0; step < 4; ++step)
        run("> undo");
    EXPECT_EQ(state(), empty);
}

TEST_F(Expressions, EvaluatorShowsVariablesUndefinedValuesAndRankineForFahrenheit)
{
    run("VARIABLE:Pressure\n  Title = p\nEND\n");
    struct Row
    {
        std::string expression;
        std::string system;
        std::string result;
        std::string units;
    };
    // Results are converted to the preferred system: 1 km becomes 1000 m, and 100 C is 373.15 K,
    // which times 1.8 gives 671.67 R. A variable leaves the value open, but the units of the text
    // are still shown.
    const std::vector<Row> rows = {
        {"Pressure * 2 [m]", "SI", "<variable>", "m"},
        {"0 / 0", "SI", "undefined", ""},
        {"sqrt(-1 [m^2])", "SI", "undefined", ""},
        {"1 [km]", "SI", "1000", "m"},
        {"100 [C]", "US", "671.67", "R"},
        {"100 [C]", "SI", "100", "C"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expression + " in " + row.system);
        // Set before the text is sent, so that the calculation it starts already uses this system.
        // The last two rows differ in nothing else.
        EngineUnitSystemHandler::instance()->setPreferredUnitSystem(row.system);
        showExpression(row.expression);
        EXPECT_EQ(result(), row.result);
        EXPECT_EQ(resultUnits(), row.units);
    }
    // What has no value is a notice; the text stands and the result keeps its last value.
    ErrorReporter::instance()->clearReports();
    // The result that has to survive is the 100 of the last row, so this step depends on the order
    // of the rows.
    showExpression("1 [m] + 1 [s]");
    EXPECT_EQ(object(s_evaluator)->getValue("Evaluated Expression"), "1 [m] + 1 [s]");
    EXPECT_EQ(result(), "100");
    EXPECT_TRUE(reportTexts(4).empty());
    EXPECT_EQ(reportTexts(8), std::vector<std::string>{"Expression '1 [m] + 1 [s]' for 'Evaluated "
                                                       "Expression' cannot be evaluated: units 'm' "
                                                       "and 's' are not compatible."});
}

// A result stays until a calculation gives another, so one a text calculated between its blocks
// outlives a later block that leaves the expression without a value. Redo replays the text's
// changes in one go, with one calculation at their end: it must still give back the result the
// text left (a fault the command fuzzer found with the first row).
TEST_F(Expressions, RedoGivesBackTheResultItsTextLeft)
{
    // Builds the block as text without running it, so that a row can join several blocks into one
    // command text and thus one undo step.
    const auto widthIs = [](const std::string& p_value) {
        return "LIBRARY:\n  VEQ:\n    EXPRESSIONS:\n      width = " + p_value +
               "\n    END\n  END\nEND\n";
    };
    const std::string both = "LIBRARY:\n  VEQ:\n    EXPRESSIONS:\n      width = 2 [m]\n"
                             "      area = width * width\n    END\n  END\nEND\n";
    const auto shown = [](const std::string& p_text) {
        return "EXPRESSION EVALUATOR:Shown\n  Evaluated Expression = " + p_text + "\nEND\n";
    };
    struct Row
    {
        std::string what;
        std::string setup; // one text, undone after the row
        std::string text;
        std::string result;
        std::string units;
    };
    // The results come from 2 [m] squared = 4 m^2 and 5 [m] squared = 25 m^2. The units m4 leave
    // area without a value, so the last good result stands. In the third row that is the 25
    // calculated halfway through the text, not the 4 the setup had shown; a redo that calculated
    // only at the end would miss it.
    const std::vector<Row> rows = {
        {"shown, then what it uses broken", both, shown("area") + widthIs("3 [m4]"), "4", "m^2"},
        {"shown, then its own text broken", both, shown("area") + shown("1 [m] + 1 [s]"), "4",
         "m^2"},
        {"shown before, a new result, then broken", both + shown("area"),
         widthIs("5 [m]") + widthIs("3 [m4]"), "25", "m^2"},
        {"two results, the last standing", both, shown("area") + widthIs("5 [m]"), "25", "m^2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        run(row.setup);
        // The parser's own data is compared as well as the database, because undo and redo have to
        // restore both.
        const std::string before = state() + test::parserState();
        run(row.text);
        EXPECT_TRUE(reportTexts(4).empty());
        EXPECT_EQ(result(), row.result);
        EXPECT_EQ(resultUnits(), row.units);
        const std::string after = state() + test::parserState();
        run("> undo");
        // The two states are compared inside EXPECT_TRUE, so a failure prints the short message
        // and not both long texts.
        EXPECT_TRUE(state() + test::parserState() == before) << "undo left something behind";
        run("> redo");
        EXPECT_EQ(result(), row.result);
        EXPECT_EQ(resultUnits(), row.units);
        EXPECT_TRUE(state() + test::parserState() == after)
            << "redo, the parser's data included, differs from the text";
        // This undo takes back the row's text and the last one its setup, so every row starts from
        // the same state.
        run("> undo");
        EXPECT_TRUE(state() + test::parserState() == before) << "undo after redo left something";
        run("> undo");
    }
}

TEST_F(Expressions, NameClashIsRefusedOrReportedAndNoExpressionIsMade)
{
    run("VIEW:Main\n  View Mode = 3D\nEND\n");
    const std::string before = state();
    // With clashes refused, the whole text is turned down and the database stays exactly as it
    // was.
    setExpressions({"Main = 1"});
    EXPECT_EQ(state(), before);
    ASSERT_FALSE(reportTexts(4).empty());
    EXPECT_EQ(reportTexts(4).front(),
              "Cannot create an expression with the same name as an object. (Main)");

    // Starting again empties the database, so the view has to be created a second time. Now only
    // the clashing expression is dropped, and the other one in the same text is still made.
    start(false);
    run("VIEW:Main\n  View Mode = 3D\nEND\n");
    setExpressions({"Main = 1", "other = 2"});
    EXPECT_FALSE(expressions()->hasParam("Main"));
    EXPECT_TRUE(expressions()->hasParam("other"));
    EXPECT_EQ(reportTexts(4), std::vector<std::string>{"Failed to create expression 'Main'.\nAn "
                                                       "object/variable with the same name "
                                                       "already exists."});
}

TEST_F(Expressions, DeletedExpressionStillUsedKeepsItsSchedulerForTheNextOne)
{
    setExpressions({"speed = 3 [m s^-1]", "unused = 1"});
    showExpression("speed * 2 [s]");
    // This pointer is compared after the deletion and after the re-creation, to show that it is
    // the same scheduler and not a new one of the same name.
    SchedulerObject* kept = scheduler(ExpressionsVDNObject::PATH, "speed");
    ASSERT_TRUE(linked(kept, scheduler(s_evaluator, "top")));

    // Both expressions go, but the evaluator still depends on speed. Its scheduler is kept so that
    // this link has something to hold on to.
    setExpressions({"speed = ", "unused = "});
    EXPECT_EQ(expressions()->getRetainedSchedulers(), std::set<std::string>{"speed"});
    EXPECT_EQ(scheduler(ExpressionsVDNObject::PATH, "speed"), kept);
    EXPECT_THROW(scheduler(ExpressionsVDNObject::PATH, "unused"), data::notFound)
        << "nothing used it, so its scheduler went with it";

    // The evaluator was not sent again: 4 [m s^-1] * 2 [s] = 8 reaches it through the retained
    // link.
    setExpressions({"speed = 4 [m s^-1]"});
    EXPECT_TRUE(expressions()->getRetainedSchedulers().empty());
    EXPECT_EQ(scheduler(ExpressionsVDNObject::PATH, "speed"), kept) << "re-created, reused";
    EXPECT_EQ(result(), "8");
}

TEST_F(Expressions, ListIsInDependencyOrderAndEndsOnCycles)
{
    // a needs c and b, and b needs c, which gives c, b, a. x and y need each other: starting at x
    // leads to y, whose own need of x is already under way, so y is finished first and the list
    // ends.
    setExpressions({"a = c + b", "b = c * 2", "c = 1", "x = y + 1", "y = x * 2"});
    std::vector<std::string> order;
    for (const ExpressionDef& def : expressions()->getExpressionList())
        order.push_back(def.getName());
    EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "a", "y", "x"}));
    EXPECT_EQ(expressions()->getExpressionList().front().getExpression(), "1");
    // The name list, unlike the expression list, does not follow the dependencies.
    EXPECT_EQ(expressions()->getExpressionNameList(),
              (std::vector<std::string>{"a", "b", "c", "x", "y"}));
}

TEST_F(Expressions, ChainOfTenThousandIsLinkedAndListedByOnePass)
{
    const int length = 10000;
    // Each expression uses the one before it, so e9999 depends on all the others, and the order of
    // the list is fixed from end to end.
    std::vector<std::string> lines{"e0 = 1"};
    for (int i = 1; i < length; ++i)
        lines.push_back("e" + std::to_string(i) + " = e" + std::to_string(i - 1) + " + 1");
    setExpressions(lines);
    EXPECT_TRUE(reportTexts(4).empty());
    EXPECT_TRUE(linked(scheduler(ExpressionsVDNObject::PATH, "e9998"),
                       scheduler(ExpressionsVDNObject::PATH, "e9999")));
    // This is a reference to the object's own list, so it is used only before the next change of
    // the expressions.
    const std::vector<ExpressionDef>& list = expressions()->getExpressionList();
    ASSERT_EQ(list.size(), static_cast<std::size_t>(length));
    EXPECT_EQ(list.front().getName(), "e0");
    EXPECT_EQ(list.back().getName(), "e9999");
    // A change at the root concerns every later expression in the chain and must go through
    // without an error.
    setExpressions({"e0 = 2"});
    EXPECT_TRUE(reportTexts(4).empty());
}

TEST_F(Expressions, EachObjectHasAnObserverOfItsOwnThatLeavesWithIt)
{
    VDNCoreAPI* facade = VDNCoreAPI::instance();
    // Counted before the first expression exists, so observers that are already there do not
    // matter and only the difference is checked.
    const std::size_t observers = facade->observerCount();
    setExpressions({"a = 1"});
    EXPECT_EQ(facade->observerCount(), observers + 1);
    // Deleting the object has to remove its observer too, or the facade would keep one for an
    // object that is gone.
    run("> delete /LIBRARY/VEQ/EXPRESSIONS");
    EXPECT_EQ(object(ExpressionsVDNObject::PATH), nullptr);
    EXPECT_EQ(facade->observerCount(), observers);
    // TearDown destroys the facade before the factory that owns the prototype: its observer must
    // not reach for the facade then.
}

// --- links of expression parameters ----------------------------------------------------------

class ExpressionLinkTest : public ExpressionHost
{
protected:
    void SetUp() override
    {
        // The base has to run first, since it builds the host that these commands need. The view
        // is there as an object that is neither a variable nor a locator.
        ExpressionHost::SetUp();
        run("VARIABLE:Pressure\n  Title = p\nEND\nVARIABLE:Speed\n  Title = u\nEND\n"
            "LOCATOR:Inlet\n  Title = in\nEND\n"
            "VIEW:Main\n  View Mode = 3D\nEND\n");
        setExpressions({"area = 2 [m^2]"});
        // Drops whatever the preparation reported, so the tests see only messages about their own
        // plots.
        ErrorReporter::instance()->clearReports();
    }
    // A second call gives the same plot a new value, which must also remove the links of the old
    // one.
    static void plot(const std::string& p_value)
    {
        run("PLOT:P\n  Plotted Expressions = " + p_value + "\nEND\n");
    }
    // The scheduler that depends on the expressions. The things a plotted expression names become
    // its parents.
    static SchedulerObject* local() { return scheduler("/PLOT:P", "data"); }
    static SchedulerObject* top(const std::string& p_path) { return scheduler(p_path, "top"); }
};

TEST_F(ExpressionLinkTest, ExpressionsVariablesAndLocatorsAreLinkedAndChangesUnlinkThem)
{
    // Names are collected from both items of the list. Speed occurs in each, once with a locator
    // and once without.
    plot("area * Pressure + Speed@Inlet, 2 * Speed");
    EXPECT_TRUE(linked(scheduler(ExpressionsVDNObject::PATH, "area"), local()));
    EXPECT_TRUE(linked(top("/VARIABLE:Pressure"), local()));
    EXPECT_TRUE(linked(top("/VARIABLE:Speed"), local()));
    EXPECT_TRUE(linked(top("/LOCATOR:Inlet"), local()));
    EXPECT_TRUE(reports().empty()) << (reports().empty() ? "" : reports().front().message);
    EXPECT_TRUE(object("/VARIABLE:Pressure")->getDependents().empty())
        << "expression links are scheduler links only";

    // Speed is used before and after the change. The links of the names that disappeared must go
    // while this one stays.
    plot("Speed * 3");
    EXPECT_FALSE(linked(scheduler(ExpressionsVDNObject::PATH, "area"), local()));
    EXPECT_FALSE(linked(top("/VARIABLE:Pressure"), local()));
    EXPECT_FALSE(linked(top("/LOCATOR:Inlet"), local()));
    EXPECT_TRUE(linked(top("/VARIABLE:Speed"), local()));
    // The children are kept with a count. A count above 1 would outlast a single unlink and leave
    // the plot tied to a variable it no longer uses.
    EXPECT_EQ(top("/VARIABLE:Speed")->getChildren().at(local()), 1u) << "linked once, not twice";

    // Without any name the plot has no parents left at all, so nothing from the earlier values
    // remains.
    plot("1 [m], 2");
    EXPECT_TRUE(local()->getParents().empty());
}

TEST_F(ExpressionLinkTest, NamesThatCannotBeLinkedAreNoticesAndTheOthersStillLink)
{
    // Main is used twice on purpose: as a variable it is an object of the wrong kind, and as a
    // locator it has no 'top' scheduler to link to. Names that do resolve stand between and after
    // those that don't, so stopping at the first failure would show.
    const std::string value =
        "Missing + Main + Pressure + Speed@Nowhere + Speed@Main + f(1) + Speed@Inlet";
    plot(value);
    EXPECT_TRUE(linked(top("/VARIABLE:Pressure"), local()));
    EXPECT_TRUE(linked(top("/LOCATOR:Inlet"), local())) << "after the locator that failed";
    // The whole list is compared, in order, with the variables before the locators. f(1) adds no
    // message.
    EXPECT_EQ(
        reportTexts(8),
        (std::vector<std::string>{
            "Expression '" + value + "' depends on a variable 'Missing' which does not exist.",
            "Expression '" + value + "' tries to use object 'Main' as a variable.",
            "Expression '" + value + "' depends on a location 'Nowhere' which does not exist.",
            "Scheduler type 'top' for object type 'VIEW' not found."}))
        << "without a link finder user functions are not looked up";
    EXPECT_TRUE(reportTexts(4).empty());
}

TEST_F(ExpressionLinkTest, AnUnreadableValueIsANoticeAndLeavesTheObjectChangeable)
{
    // The missing parenthesis means no names can be collected, so there is nothing to link. The
    // following change to a readable value must still create its link.
    plot("2 * (Pressure");
    EXPECT_TRUE(local()->getParents().empty());
    EXPECT_FALSE(reportTexts(8).empty());
    EXPECT_TRUE(reportTexts(4).empty());
    plot("Pressure");
    EXPECT_TRUE(linked(top("/VARIABLE:Pressure"), local()));
}

// Stands in for an outside source of variables and functions. It knows one name of each kind, and
// both lead to objects that ExpressionLinkTest has created. The database keeps the ownership of
// what is returned, and null means an unknown name.
class FakeLinkFinder : public GenericVDNObject::ExpressionLinkFinder
{
public:
    int isActive() override { return active ? 1 : 0; }
    VDNObject* findVariable(const std::string& p_name) override
    {
        // The name differs from the object's own on purpose: a link to Speed through "u" can have
        // come only from the finder.
        return p_name == "u" ? ObjectDB::instance()->getObjectByPath("/VARIABLE:Speed") : nullptr;
    }
    VDNObject* findFunction(const std::string& p_name) override
    {
        return p_name == "f" ? ObjectDB::instance()->getObjectByPath("/LOCATOR:Inlet") : nullptr;
    }
    // Decides who looks up variables: the database while false, this finder while true. Functions
    // are asked for here even while it is false.
    bool active = false;
};

TEST_F(ExpressionLinkTest, LinkFinderFindsFunctionsAndWhenActiveTheVariables)
{
    FakeLinkFinder finder;
    // The finder is a local object held by a static pointer, so it is taken out again in the last
    // line of the test.
    GenericVDNObject::setExpressionLinkFinder(&finder);
    plot("f(Pressure) + g(2)");
    EXPECT_TRUE(linked(top("/LOCATOR:Inlet"), local()));
    EXPECT_TRUE(linked(top("/VARIABLE:Pressure"), local())) << "not active: the database's";
    EXPECT_EQ(reportTexts(8), std::vector<std::string>{"Expression 'f(Pressure) + g(2)' depends "
                                                       "on a function 'g' which does not exist."});

    // From here on only u is known. Pressure and Speed@Inlet exist in the database but get neither
    // a link nor a message, and the link to the Speed object comes from u alone.
    finder.active = true;
    ErrorReporter::instance()->clearReports();
    run("PLOT:Q\n  Plotted Expressions = u + Pressure + Speed@Inlet\nEND\n");
    SchedulerObject* other = scheduler("/PLOT:Q", "data");
    EXPECT_FALSE(linked(top("/LOCATOR:Inlet"), other)) << "no locator is linked";
    EXPECT_FALSE(linked(top("/VARIABLE:Pressure"), other)) << "unknown to the finder";
    EXPECT_TRUE(linked(top("/VARIABLE:Speed"), other));
    EXPECT_TRUE(reports().empty());
    // The finder is still active, so removing the old link has to resolve u the same way as when
    // the link was made.
    run("PLOT:Q\n  Plotted Expressions = 1\nEND\n");
    EXPECT_FALSE(linked(top("/VARIABLE:Speed"), other)) << "the finder's link is removed";
    GenericVDNObject::setExpressionLinkFinder(nullptr);
}

TEST_F(ExpressionLinkTest, UndoOfALaterStepKeepsTheLinks)
{
    plot("area + Pressure");
    const std::string linkedState = state();
    // This step has nothing to do with the plot. Undoing it must leave alone the links that an
    // earlier step made.
    run("VIEW:Other\n  View Mode = 2D\n  Zoom = 2\nEND\n");
    run("> undo");
    EXPECT_EQ(state(), linkedState);
    // The link is looked up at the schedulers themselves, in addition to the comparison of the
    // state text.
    EXPECT_TRUE(linked(scheduler(ExpressionsVDNObject::PATH, "area"), local()));
}
} // namespace
} // namespace exprtest
} // namespace qor
