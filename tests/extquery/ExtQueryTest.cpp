// The exported C queries on a database built from the viewer's RULES: every function's answers,
// both catch ladders rung by rung, raw argument texts, and the release of every result.

#include "../rules/RulesTestSupport.h"

#include "ExtExecutionLadders.h"

#include "QORVDNCore/ActionRegistry.h"
#include "QORVDNCore/EngineUnitSystemHandler.h"
#include "QORVDNCore/Executive.h"
#include "QORVDNCore/UpdateExecutor.h"
#include "QORVDNCore/VDNCoreExtExecution.h"

#include <functional>
#include <new>
#include <stdexcept>

namespace qor
{
namespace extquerytest
{
namespace
{

using Strings = std::vector<std::string>;

// The scene holds one case for each answer the tests check: REPORT and SESSION have no name, t1
// has a path right after a comma, t2 has one after a comma and a blank, and flat has a comma but
// no path. Changing a title, a name or the order of objects changes the expected texts below.
const char* const s_scene = R"(VIEW: main
  Visibility = true
  Title = Main view
  LEGEND: key
    Visibility = false
  END
END
VIEW: flat
  View Mode = 2D
  Title = a, b
END
REPORT:
  Title = Results
  TABLE: t1
    Title = Summary,/VIEW:main/LEGEND:key
    Rows = 5
  END
  TABLE: t2
    Title = Totals, /VIEW:flat, plain
  END
END
SESSION:
  Recording = On
END)";

// A C result as the test sees it; the string is released here, as a host must.
struct Answer
{
    // Starts as true, so a default Answer stands for NULL and not for an empty string.
    bool isNull = true;
    std::string text;
    // The null flag counts as well as the text. NULL and "" both leave the text empty, yet the
    // functions use them for different outcomes, a failure and an empty answer.
    bool operator==(const Answer& p_other) const
    {
        return isNull == p_other.isNull && text == p_other.text;
    }
};

// Takes over a returned C string: copies it into an Answer, then hands the pointer back to the
// library. The pointer must not be used after this call, so tests pass the function result
// straight in.
Answer take(char* p_result)
{
    Answer answer;
    if (p_result != nullptr) {
        answer.isNull = false;
        answer.text = p_result;
    }
    // Must follow the copy above, which still reads the buffer. It is called for a null result
    // too, so failed queries go through the same release path.
    extsub_memory_freeString(p_result);
    return answer;
}

Answer text(const std::string& p_text)
{
    return Answer{false, p_text};
}

// Equals only the answer taken from a null pointer; a query that returns "" does not match it.
const Answer s_null;

// GoogleTest uses this to print a mismatch. The quotes let an empty string show as "" beside a
// bare NULL, which would otherwise be hard to tell apart in the failure text.
std::ostream& operator<<(std::ostream& p_os, const Answer& p_answer)
{
    return p_os << (p_answer.isNull ? std::string("NULL") : "\"" + p_answer.text + "\"");
}

// Gives each test its own executive and action registry, connected to the shared VDN singletons,
// with the rules and the scene already loaded.
class ExtQueryTest : public rulestest::RulesTest
{
protected:
    // The order matters: the executor is registered and the executive connected before any text is
    // processed, and the rules are loaded before the scene that depends on them. They also supply
    // what the scene does not set, such as the default "black" that the InfoDefault row expects
    // for Colour.
    void SetUp() override
    {
        RulesTest::SetUp();
        VDNCoreAPI::instance();
        m_registry.registerExecutor("update", std::make_unique<UpdateExecutor>(&m_executive));
        m_executive.setActionRegistry(&m_registry);
        VDNInterface::instance()->setExecutive(&m_executive);
        loadFile("viewer_rules.vdn", rulestest::viewerRules());
        VDNCoreAPI::instance()->processVDN(s_scene, 1);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a scene that does not
        // load cleanly shows up here and not as a series of wrong answers.
        ASSERT_EQ(reportTexts(), Strings());
    }

    // The hook outlives a single test, and some hooks capture local variables of the test body by
    // reference. It is cleared first so that nothing during the rest of the teardown or in the
    // next test can call into a dead frame.
    void TearDown() override
    {
        extexec::setTestHook(nullptr);
        EngineUnitSystemHandler::destroyInstance();
        RulesTest::TearDown();
    }

    // Only the message texts, in the order they were reported, so that a single comparison checks
    // both the number of reports and their wording.
    static Strings reportTexts()
    {
        Strings texts;
        for (const ErrorMsg& report : ErrorReporter::instance()->reports())
            texts.push_back(report.message());
        return texts;
    }

    static void clearReports() { ErrorReporter::instance()->clearReports(); }

    // Declared before the registry because members are destroyed in reverse order: the registry
    // owns an UpdateExecutor that holds a pointer to this object, so the executor goes first.
    Executive m_executive;
    ActionRegistry m_registry;
};

struct QueryRow
{
    const char* name;
    // A function and not a result, because the rows are built when the tests are registered,
    // before SetUp has filled the database. The query runs only when the test body calls it.
    std::function<Answer()> call;
    Answer expected;
    const char* report; // the one report expected, or "" for none
};

Answer yes()
{
    return text("1");
}
Answer no()
{
    return text("0");
}
// Turns an int result into the same Answer type that string results use, so one table can hold
// both kinds. Any nonzero value becomes "1"; the rows therefore check truth and not the exact
// number returned.
Answer flag(int p_result)
{
    return p_result != 0 ? yes() : no();
}

// Adds the row parameter to the fixture. Each row is a test of its own with a freshly loaded
// scene, so one row cannot disturb another.
class ExtQueryAnswers : public ExtQueryTest, public ::testing::WithParamInterface<QueryRow>
{
};

// Runs one row: clears old reports, makes the call, then compares the answer and the complete list
// of reports. The loop at the end checks the origin and type of a report and does nothing for rows
// that expect none.
TEST_P(ExtQueryAnswers, AnswerAsAScriptExpects)
{
    const QueryRow& row = GetParam();
    clearReports();
    EXPECT_EQ(row.call(), row.expected);
    const std::string report = row.report;
    // Compares whole lists, so a second report fails the row even when the first has the right
    // text.
    EXPECT_EQ(reportTexts(), report.empty() ? Strings() : Strings{report});
    for (const ErrorMsg& each : ErrorReporter::instance()->reports()) {
        EXPECT_EQ(each.className(), "ExtFunctor");
        EXPECT_EQ(each.methodName(), "operator()");
        EXPECT_EQ(each.errorType(), errtype::error);
    }
}

const char* const s_noSuchObject =
    "Error executing script command: Object nothing was not found in the VDN database.";

// Rows that look alike differ on purpose. For a missing object getObjectChildren gives NULL and a
// report, while getObjectChildrenByCategory gives "" and none. For path items,
// "Summary,/VIEW:main/LEGEND:key" becomes "Summary,LEGEND:key", and in "Totals, /VIEW:flat, plain"
// only the path changes, so the blanks around it stay. An int function that fails answers 0 as it
// does for a plain no; only the report tells the two apart, as IsNotCategory and
// CategoryOfMissingObject show.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExtQueryAnswers,
    ::testing::Values(
        // Object arguments: the root by "" and "/", bare names anywhere in the tree, paths.
        QueryRow{"ExistsRootByEmptyText", [] { return flag(objectExists("")); }, yes(), ""},
        QueryRow{"ExistsRootBySlash", [] { return flag(objectExists("/")); }, yes(), ""},
        QueryRow{"ExistsBareNameBelowTheTop", [] { return flag(objectExists("key")); }, yes(), ""},
        QueryRow{"MissingObjectIsZeroWithoutReport", [] { return flag(objectExists("nothing")); },
                 no(), ""},
        QueryRow{"TypeOfRoot", [] { return take(getObjectType("/")); }, text("ROOT"), ""},
        QueryRow{"TypeByBareName", [] { return take(getObjectType("key")); }, text("LEGEND"), ""},
        QueryRow{"TypeOfMissingBareName", [] { return take(getObjectType("nothing")); }, s_null,
                 s_noSuchObject},
        QueryRow{"TypeOfMissingPath", [] { return take(getObjectType("/VIEW:nothing")); }, s_null,
                 "Error executing script command: Object /VIEW:nothing was not found in the VDN "
                 "database."},
        // Child lists: singletons by their type alone.
        QueryRow{"ChildrenOfRoot", [] { return take(getObjectChildren("", "")); },
                 text("REPORT,SESSION,VIEW:main,VIEW:flat"), ""},
        QueryRow{"ChildrenOfAType", [] { return take(getObjectChildren("/", "VIEW")); },
                 text("VIEW:main,VIEW:flat"), ""},
        QueryRow{"ChildrenOfASingletonByName", [] { return take(getObjectChildren("REPORT", "")); },
                 text("TABLE:t1,TABLE:t2"), ""},
        QueryRow{"NoChildren", [] { return take(getObjectChildren("key", "")); }, text(""), ""},
        QueryRow{"ChildrenOfMissingObject", [] { return take(getObjectChildren("nothing", "")); },
                 s_null, s_noSuchObject},
        QueryRow{"ByCategoryUnderRoot",
                 [] { return take(getObjectChildrenByCategory("/", "application-object")); },
                 text("REPORT,SESSION,VIEW:main,VIEW:flat"), ""},
        QueryRow{"ByCategoryUnderANamedParent",
                 [] { return take(getObjectChildrenByCategory("main", "annotation")); },
                 text("LEGEND:key"), ""},
        QueryRow{"ByCategoryUnderAMissingName",
                 [] { return take(getObjectChildrenByCategory("nothing", "annotation")); },
                 text(""), ""},
        QueryRow{"ByCategoryUnderAMissingPath",
                 [] { return take(getObjectChildrenByCategory("/VIEW:nothing", "annotation")); },
                 text(""), ""},
        QueryRow{"ByEmptyCategory", [] { return take(getObjectChildrenByCategory("/", "")); },
                 s_null, "Error executing script command: Input parameter p_cat is empty."},
        // Values: path items become their last component, other values stay as they are.
        QueryRow{"PathItemReplaced",
                 [] { return take(getParamValue("/REPORT/TABLE:t1", "Title")); },
                 text("Summary,LEGEND:key"), ""},
        QueryRow{"PathItemAfterABlankReplacedBlankKept",
                 [] { return take(getParamValue("t2", "Title")); },
                 text("Totals, VIEW:flat, plain"), ""},
        QueryRow{"ValueWithoutPathsUnchanged", [] { return take(getParamValue("flat", "Title")); },
                 text("a, b"), ""},
        QueryRow{"ValueOfMissingParameter", [] { return take(getParamValue("main", "Nope")); },
                 s_null,
                 "Error executing script command: Parameter 'Nope' does not exist on object "
                 "/VIEW:main."},
        QueryRow{"InStateValue", [] { return take(getParamValueInState("flat", "Zoom")); },
                 text("1"), ""},
        QueryRow{"NotInStateGivesEmptyText",
                 [] { return take(getParamValueInState("flat", "Perspective")); }, text(""), ""},
        QueryRow{"InStateOfMissingObject",
                 [] { return take(getParamValueInState("nothing", "Title")); }, s_null,
                 s_noSuchObject},
        QueryRow{"IsInState", [] { return flag(isParameterInState("main", "Visibility")); }, yes(),
                 ""},
        QueryRow{"IsNotInState", [] { return flag(isParameterInState("flat", "Perspective")); },
                 no(), ""},
        QueryRow{"IsCategory", [] { return flag(isObjectCategory("main", "graphics-object")); },
                 yes(), ""},
        QueryRow{"IsNotCategory", [] { return flag(isObjectCategory("key", "graphics-object")); },
                 no(), ""},
        QueryRow{"CategoryOfMissingObject",
                 [] { return flag(isObjectCategory("nothing", "annotation")); }, no(),
                 s_noSuchObject},
        QueryRow{"ParameterNamesInOrder", [] { return take(getObjectParameters("t1")); },
                 text("Rows,Title"), ""},
        // Parameter information: requests in any case.
        QueryRow{"InfoTypeInCapitals",
                 [] { return take(getObjectParameterInfo("main", "Colour", "TYPE")); },
                 text("String"), ""},
        QueryRow{"InfoValue",
                 [] { return take(getObjectParameterInfo("main", "Visibility", "Value")); },
                 text("true"), ""},
        QueryRow{"InfoDefault",
                 [] { return take(getObjectParameterInfo("main", "Colour", "Default Value")); },
                 text("black"), ""},
        QueryRow{
            "InfoAllowedSorted",
            [] { return take(getObjectParameterInfo("main", "Visibility", "allowed values")); },
            text("false,true"), ""},
        QueryRow{"InfoNoAllowedValues",
                 [] { return take(getObjectParameterInfo("main", "Title", "ALLOWED VALUES")); },
                 text(""), ""},
        QueryRow{"InfoUnknownRequest",
                 [] { return take(getObjectParameterInfo("main", "Title", "colour")); },
                 text("Unknown request"), ""},
        QueryRow{"InfoMissingParameter",
                 [] { return take(getObjectParameterInfo("main", "Nope", "type")); }, s_null,
                 "Error executing script command: Parameter Nope does not exist for object main."},
        // State text: the whole argument names one object.
        QueryRow{"StateOfOneObject", [] { return take(getState("/VIEW:main/LEGEND:key")); },
                 text("\n---------------------------------------------------\nVIEW:main\n  "
                      "LEGEND:key\n    Title = Legend\n    Visibility = false\n  END\nEND\n\n"
                      "Scheduler list for LEGEND:key\n"),
                 ""},
        QueryRow{"PreferredUnit", [] { return take(getPreferredUnitFor("Length")); }, text("m"),
                 ""},
        QueryRow{"NoPreferredUnit", [] { return take(getPreferredUnitFor("Nonsense")); }, text(""),
                 ""},
        // A null argument is refused, not read.
        QueryRow{"NullArgument", [] { return take(getObjectType(nullptr)); }, s_null,
                 "Error executing script command: Input parameter p_object is a null pointer."},
        QueryRow{"NullSecondArgument", [] { return flag(isObjectCategory("main", nullptr)); }, no(),
                 "Error executing script command: Input parameter p_category is a null "
                 "pointer."}),
    [](const ::testing::TestParamInfo<QueryRow>& p_info) {
        // GoogleTest makes this part of the test name, so row names must be unique within the
        // table and hold only letters, digits or underscores.
        return std::string(p_info.param.name);
    });

// The text with a comma is not split: no object has that path, which the database reports as a
// warning and answers with an empty state.
TEST_F(ExtQueryTest, StateOfATextWithACommaAsksForOneObject)
{
    clearReports();
    EXPECT_EQ(take(getState("/VIEW:main,/VIEW:flat")), text(""));
    // Fatal on purpose: the next line reads the first report, which must exist.
    ASSERT_EQ(ErrorReporter::instance()->reports().size(), 1u);
    EXPECT_EQ(ErrorReporter::instance()->reports()[0].errorType(), errtype::warning);
    // Finding both paths still joined by the comma in one message shows that the argument was
    // looked up whole and not item by item.
    EXPECT_NE(reportTexts()[0].find("/VIEW:main,/VIEW:flat"), std::string::npos);
}

// ---- the two ladders ---------------------------------------------------------------------------

struct Thrown
{
    const char* name;
    // Throws a fresh exception on each call, so one entry can serve several tests and several
    // calls within a test.
    std::function<void()> raise;
    const char* executionMessage; // what the first ladder makes of it
    errorType executionType;
    const char* wrapperReport; // what the second ladder reports when it arrives there unconverted
    errorType wrapperType;
};

// The table shared by the ladder tests, built once on first use. The library's own three kinds
// keep their message and are of type error on both ladders, even InternalError, which is thrown
// with 32 and not 4. The other kinds are fatal. For strings and other thrown values only the first
// ladder keeps any detail, while the second gives the bare prefix. The null char pointer has to
// yield an empty text, so the ladder must test it before reading. The std::bad_alloc wording comes
// from the standard library's what(), which may differ between implementations.
const std::vector<Thrown>& thrownKinds()
{
    static const std::vector<Thrown> kinds = {
        {"InternalError", [] { throw internal::nullPointer("C", "m", "internal trouble", 32); },
         "internal trouble", errtype::error, "Error executing script command: internal trouble",
         errtype::error},
        {"LibraryError", [] { throw data::invalid("C", "m", "bad data", 4); }, "bad data",
         errtype::error, "Error executing script command: bad data", errtype::error},
        {"Interrupt", [] { throw Interrupt("C", "m", "stopped", 4); }, "stopped", errtype::error,
         "Error executing script command: stopped", errtype::error},
        {"OutOfMemory", [] { throw std::bad_alloc(); }, "Operation failed. Insufficient memory.",
         errtype::fatal, "System Error executing script command: std::bad_alloc", errtype::fatal},
        {"StandardException", [] { throw std::runtime_error("disk on fire"); },
         "Operation failed. (System exception: disk on fire)", errtype::fatal,
         "System Error executing script command: disk on fire", errtype::fatal},
        {"String", [] { throw std::string("a thrown string"); },
         "Operation failed. (System exception message: a thrown string)", errtype::fatal,
         "Error executing script command", errtype::fatal},
        {"CharPointer", [] { throw "a thrown text"; },
         "Operation failed. (System exception message: a thrown text)", errtype::fatal,
         "Error executing script command", errtype::fatal},
        {"NullCharPointer", [] { throw static_cast<const char*>(nullptr); },
         "Operation failed. (System exception message: )", errtype::fatal,
         "Error executing script command", errtype::fatal},
        {"Anything", [] { throw 42; }, "Operation failed with unrecognized exception",
         errtype::fatal, "Error executing script command", errtype::fatal},
    };
    return kinds;
}

// Calls the first ladder on its own. It takes only the function name and finds the exception as
// the one currently being handled, which is why it has to be called from inside a catch block.
TEST_F(ExtQueryTest, FirstLadderConvertsEachKindUnderTheFunctionsName)
{
    for (const Thrown& kind : thrownKinds()) {
        try {
            try {
                kind.raise();
            } catch (...) {
                extexec::throwExtExecutionError("getObjectType");
            }
            // Reached when the ladder returns normally instead of throwing. An exception of some
            // other type is not caught here and ends the test as a failure.
            ADD_FAILURE() << kind.name << ": nothing thrown";
        } catch (const extsub::error::ExtExecutionError& error) {
            EXPECT_EQ(error.className(), "External Interface Execution") << kind.name;
            EXPECT_EQ(error.methodName(), "getObjectType") << kind.name;
            EXPECT_EQ(error.getMessage(), kind.executionMessage) << kind.name;
            EXPECT_EQ(error.getErrorType(), kind.executionType) << kind.name;
        }
    }
}

// Feeds the raw exceptions to the second ladder without the first, which shows what it does with
// things that were not converted. This ladder also works on the exception being handled, but it
// reports and returns, so the checks can follow directly after the catch block.
TEST_F(ExtQueryTest, SecondLadderReportsWhatArrivesUnconverted)
{
    for (const Thrown& kind : thrownKinds()) {
        clearReports();
        try {
            kind.raise();
        } catch (...) {
            extexec::reportExtFunctorFailure();
        }
        // Stops the test before the first report is read if there is none, and also catches a
        // ladder that reports twice.
        ASSERT_EQ(ErrorReporter::instance()->reports().size(), 1u) << kind.name;
        const ErrorMsg& report = ErrorReporter::instance()->reports()[0];
        EXPECT_EQ(report.message(), kind.wrapperReport) << kind.name;
        EXPECT_EQ(report.errorType(), kind.wrapperType) << kind.name;
        EXPECT_EQ(report.className(), "ExtFunctor") << kind.name;
        EXPECT_EQ(report.methodName(), "operator()") << kind.name;
    }
}

// Through an exported function: whatever its body throws reaches the caller as NULL or 0 with
// one report of the converted message, type 4.
TEST_F(ExtQueryTest, EveryKindThrownInABodyIsOneReportAndNull)
{
    for (const Thrown& kind : thrownKinds()) {
        // The hook runs inside the exported function, so the exception starts where a failing body
        // would throw it. The reference to kind stays good because the table is static.
        extexec::setTestHook([&kind](const std::string&) { kind.raise(); });
        clearReports();
        EXPECT_EQ(take(getObjectType("main")), s_null) << kind.name;
        EXPECT_EQ(isObjectCategory("main", "graphics-object"), 0) << kind.name;
        // Two calls were made since the reports were cleared, one returning a string and one an
        // int, and each must add exactly one report.
        ASSERT_EQ(ErrorReporter::instance()->reports().size(), 2u) << kind.name;
        for (const ErrorMsg& report : ErrorReporter::instance()->reports()) {
            // The prefix of the second ladder stands before the message of the first. For the
            // thrown 42 this gives "Error executing script command: Operation failed with
            // unrecognized exception".
            EXPECT_EQ(report.message(),
                      std::string("Error executing script command: ") + kind.executionMessage)
                << kind.name;
            // Error even for kinds that the first ladder marks as fatal, such as OutOfMemory: the
            // fatal type does not survive the way through both ladders.
            EXPECT_EQ(report.errorType(), errtype::error) << kind.name;
        }
    }
}

// objectExists answers 0 for not-found before its ladder, without a report; anything else is
// a failure like in every other function.
TEST_F(ExtQueryTest, ObjectExistsSwallowsOnlyNotFound)
{
    extexec::setTestHook([](const std::string&) { throw data::notFound("C", "m", "gone", 4); });
    clearReports();
    EXPECT_EQ(objectExists("main"), 0);
    EXPECT_EQ(reportTexts(), Strings());

    // Replaces the first hook. The reports need no clearing in between, since the check above
    // expects the list to be empty.
    extexec::setTestHook([](const std::string&) { throw data::invalid("C", "m", "broken", 4); });
    EXPECT_EQ(objectExists("main"), 0);
    EXPECT_EQ(reportTexts(), Strings{"Error executing script command: broken"});
}

// The inner implementations' errors arrive converted and are converted once more under the outer
// name: still one report with the original message.
TEST_F(ExtQueryTest, ValueInStateConvertsInnerErrorsOnceMore)
{
    Strings functions;
    extexec::setTestHook([&functions](const std::string& p_function) {
        // The name is noted before the throw, so the call that fails is part of the list too.
        functions.push_back(p_function);
        if (p_function == "getParamValue")
            throw data::invalid("C", "m", "inner failure", 4);
    });
    clearReports();
    EXPECT_EQ(take(getParamValueInState("main", "Visibility")), s_null);
    // Fixes the path through the code: the outer function asks first whether the parameter is in
    // state and only then fetches the value, and each inner step passes through the hook under its
    // own name.
    EXPECT_EQ(functions, (Strings{"getParamValueInState", "isParameterInState", "getParamValue"}));
    // The prefix appears once although the error is converted twice, because it is added only
    // where the failure is reported.
    EXPECT_EQ(reportTexts(), Strings{"Error executing script command: inner failure"});
}

// ---- raw argument texts ------------------------------------------------------------------------

// Every function with each text in each argument: a string, NULL or 0 with at most one report,
// and every string released.
TEST_F(ExtQueryTest, RawTextsNeverCrashAndReportAtMostOnce)
{
    // 1 << 20 is 1,048,576 characters, far beyond any sensible name; the joined text further down
    // has 2,097,153.
    const std::string huge(1 << 20, 'a');
    // Besides missing, empty and huge names, the list has paths made only of separators or dots
    // and bytes that are not valid UTF-8: 0xff does not occur in UTF-8, and 0xc3 needs a
    // continuation byte, which "(" is not. The last text names an existing object without the
    // leading slash.
    const Strings texts = {"/VIEW:nothing",
                           "",
                           huge,
                           "/" + huge,
                           huge + ":" + huge,
                           "\xff\xfe/\xc3(",
                           "\xc3\x28:\xa0\xa1",
                           "..",
                           "/..",
                           "/VIEW:main/..",
                           "::",
                           "//",
                           "/VIEW:main/",
                           std::string("a\0b", 3),
                           "VIEW:main"};
    for (const std::string& raw : texts) {
        // The functions see a C string, so the text with an embedded zero arrives as "a", although
        // its size in the failure message is 3. The pointer is good only while raw lives, which
        // covers all the calls below.
        const char* t = raw.c_str();
        // String results go through take, which releases them; int results are dropped, since the
        // values are not checked here. The failure message gives the position in this list counted
        // from 0, so call 11 is objectExists.
        const std::vector<std::function<void()>> calls = {
            [t] { take(getParamValue(t, t)); },
            [t] { take(getParamValue("main", t)); },
            [t] { take(getParamValueInState(t, "Title")); },
            [t] { take(getObjectType(t)); },
            [t] { take(getObjectChildren(t, "")); },
            [t] { take(getObjectChildren("", t)); },
            [t] { take(getObjectChildrenByCategory(t, "annotation")); },
            [t] { take(getObjectChildrenByCategory("", t)); },
            [t] { isParameterInState(t, t); },
            [t] { isObjectCategory(t, t); },
            [t] { isObjectCategory("main", t); },
            [t] { objectExists(t); },
            [t] { take(getObjectParameters(t)); },
            [t] { take(getObjectParameterInfo(t, t, t)); },
            [t] { take(getObjectParameterInfo("main", "Title", t)); },
            [t] { take(getState(t)); },
            [t] { take(getPreferredUnitFor(t)); },
        };
        for (std::size_t call = 0; call < calls.size(); ++call) {
            clearReports();
            calls[call]();
            // At most one and not exactly one, because some of the texts are valid for some of the
            // functions and then nothing is reported.
            EXPECT_LE(ErrorReporter::instance()->reports().size(), 1u)
                << "call " << call << " with a text of " << raw.size() << " bytes";
        }
    }
}

// Sets the two lenient functions against a strict one: the category query and objectExists treat
// an unknown object as an ordinary answer, while getObjectType reports it. In the last text the
// path up to the first LEGEND:key exists, but that legend has no child of the same name.
TEST_F(ExtQueryTest, TextsThatNameNoObjectGiveEmptyNullOrZero)
{
    const std::string huge(1 << 20, 'a');
    for (const std::string& raw : Strings{"/VIEW:nothing", huge, "/" + huge, "\xff\xfe/\xc3(",
                                          "/VIEW:main/LEGEND:key/LEGEND:key"}) {
        const char* t = raw.c_str();
        clearReports();
        EXPECT_EQ(take(getObjectChildrenByCategory(t, "annotation")), text(""));
        EXPECT_EQ(objectExists(t), 0);
        EXPECT_EQ(reportTexts(), Strings());
        EXPECT_EQ(take(getObjectType(t)), s_null);
        // The reports were not cleared after the silent calls, so the one counted here must come
        // from getObjectType.
        EXPECT_EQ(ErrorReporter::instance()->reports().size(), 1u);
    }
}

} // namespace
} // namespace extquerytest
} // namespace qor
