/*
 * Checks how library errors are thrown, caught, recorded and reported, and how failed assertions
 * end. caughtAs and thrower turn an error type into a callable and the callable into the name of
 * the handler that takes it; the classification test feeds the same callables to
 * classifyCurrentException. The reporter tests share one global ErrorReporter, so their fixture
 * destroys it around each test, and sinks are swapped through setSink. The assertion handler is
 * global as well: one test puts the former handler back by hand, and the aborting paths run as
 * death tests in a child process.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "QORError/CurrentException.h"
#include "QORError/ErrorMsg.h"
#include "QORError/ErrorReporter.h"
#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORException/QORAssert.h"

using namespace qor;

namespace
{

// The interpreter's ladder in miniature: which handler catches a thrown error.
std::string caughtAs(const std::function<void()>& p_throw)
{
    // Handlers are tried from top to bottom and the first match wins, so the families must stand
    // before their base Error. With Error first, a data::notFound would come back as "Error"
    // instead of "data::error".
    try {
        p_throw();
    } catch (const Interrupt&) {
        return "Interrupt";
    } catch (const internal::error&) {
        return "internal::error";
    } catch (const data::error&) {
        return "data::error";
    } catch (const vdn::error&) {
        return "vdn::error";
    } catch (const Error&) {
        return "Error";
    } catch (const std::exception&) {
        return "std::exception";
    }
    // Reached only when p_throw returns without throwing. A thrown type that no handler names,
    // such as an int, leaves this function and goes on to the caller.
    return "nothing";
}

// Works for an error type that can be built from three texts and a number. The returned callable
// captures nothing, so it can be kept in a table and called later.
template <class E> std::function<void()> thrower()
{
    // The throw expression has the static type E, so the full derived object is thrown and not a
    // slice of a base. The text "message" is what the classification table expects back.
    return [] { throw E("Class", "method", "message", 4); };
}

// One row of the family table. The family text only labels a failed row, while caughtBy has to
// match one of the strings caughtAs returns, letter for letter.
struct CatchCase
{
    const char* family;
    std::function<void()> raise;
    const char* caughtBy;
};

TEST(ErrorFamilies, EachIsCaughtByItsFamilyBeforeError)
{
    // file::error, expressions::eval and extsub::error::ExtExecutionError have no handler of their
    // own in caughtAs, so they must fall through to "Error". A new handler there means changing
    // the expected text of its rows here.
    const std::vector<CatchCase> cases = {
        {"internal::badParam", thrower<internal::badParam>(), "internal::error"},
        {"internal::nullPointer", thrower<internal::nullPointer>(), "internal::error"},
        {"internal::error", thrower<internal::error>(), "internal::error"},
        {"data::notFound", thrower<data::notFound>(), "data::error"},
        {"data::invalid", thrower<data::invalid>(), "data::error"},
        {"data::duplicate", thrower<data::duplicate>(), "data::error"},
        {"vdn::invalid", thrower<vdn::invalid>(), "vdn::error"},
        {"vdn::cyclicRef", thrower<vdn::cyclicRef>(), "vdn::error"},
        {"file::error", thrower<file::error>(), "Error"},
        {"expressions::eval", thrower<expressions::eval>(), "Error"},
        {"extsub::error::ExtExecutionError", thrower<extsub::error::ExtExecutionError>(), "Error"},
        {"Interrupt", thrower<Interrupt>(), "Interrupt"},
        {"Error", thrower<Error>(), "Error"},
        {"std::runtime_error", [] { throw std::runtime_error("x"); }, "std::exception"},
    };
    for (const CatchCase& c : cases)
        EXPECT_EQ(caughtAs(c.raise), c.caughtBy) << c.family;
}

// The one classification of the exception being handled: the most specific kind wins, library
// errors come with the error itself, and the text is what() or the thrown text.
TEST(CurrentException, IsClassifiedMostSpecificFirst)
{
    // A row says what is thrown and what the classification must report. hasError is true just for
    // library errors, where the caught error object itself is handed over; for other exceptions
    // the pointer must be null.
    struct Row
    {
        const char* what;
        std::function<void()> raise;
        ExceptionKind kind;
        bool hasError;
        const char* text;
    };
    // A typed variable is needed because throwing a plain nullptr would throw a std::nullptr_t,
    // not a const char*. The matching row expects an empty text, so a null pointer must never
    // reach the reader of the text.
    const char* nullText = nullptr;
    // The wording of std::bad_alloc is left to the standard library, so that row asks a fresh
    // object for it instead of spelling it out.
    const std::vector<Row> rows = {
        {"Interrupt", thrower<Interrupt>(), ExceptionKind::interrupt, true, "message"},
        {"internal::badParam", thrower<internal::badParam>(), ExceptionKind::internalError, true,
         "message"},
        {"data::invalid", thrower<data::invalid>(), ExceptionKind::libraryError, true, "message"},
        {"Error", thrower<Error>(), ExceptionKind::libraryError, true, "message"},
        {"bad_alloc", [] { throw std::bad_alloc(); }, ExceptionKind::outOfMemory, false,
         std::bad_alloc().what()},
        {"runtime_error", [] { throw std::runtime_error("disk"); }, ExceptionKind::standard, false,
         "disk"},
        {"string", [] { throw std::string("text"); }, ExceptionKind::string, false, "text"},
        {"C text", [] { throw "c text"; }, ExceptionKind::cString, false, "c text"},
        {"null C text", [nullText] { throw nullText; }, ExceptionKind::cString, false, ""},
        {"int", [] { throw 42; }, ExceptionKind::unknown, false, ""},
    };
    for (const Row& row : rows) {
        try {
            row.raise();
            // Reached only if the callable returned. ADD_FAILURE records the failure and lets the
            // loop go on with the next row.
            ADD_FAILURE() << row.what << " did not throw";
        } catch (...) {
            // The call takes no argument and looks at the exception being handled, so it has to
            // stay inside the handler. The error and text pointers are also compared here, while
            // the exception object still exists.
            const CaughtException caught = classifyCurrentException();
            // The kinds are compared as integers so that a mismatch can be printed as two numbers.
            EXPECT_EQ(static_cast<int>(row.kind), static_cast<int>(caught.kind)) << row.what;
            EXPECT_EQ(row.hasError, caught.error != nullptr) << row.what;
            EXPECT_STREQ(row.text, caught.text) << row.what;
        }
    }
}

TEST(ErrorFamilies, FamiliesAreDistinctAndKeepTheirParts)
{
    try {
        // The message is built first, with "x" in place of %1, and the error must keep the
        // finished text. The two handlers for the wrong families come before Error, since Error
        // would otherwise take the exception and hide a wrong base class.
        throw data::notFound("VDNObject", "getRelativeObjectInternal",
                             SystemMsg("No object with name '%1' exists.").addArg("x"),
                             errtype::error);
    } catch (const internal::error&) {
        FAIL() << "a data error must not be caught as an internal one";
    } catch (const data::invalid&) {
        FAIL() << "notFound is not invalid";
    } catch (const Error& error) {
        EXPECT_EQ(error.className(), "VDNObject");
        EXPECT_EQ(error.methodName(), "getRelativeObjectInternal");
        EXPECT_EQ(error.getMessage(), "No object with name 'x' exists.");
        EXPECT_STREQ(error.what(), "No object with name 'x' exists.");
        EXPECT_EQ(error.getErrorType(), errtype::error);
        // The error is seen through a reference to its base here, so this also checks that kind()
        // still gives the name of the derived type.
        EXPECT_STREQ(error.kind(), "data::notFound");
    }
}

TEST(ErrorFamilies, CopyKeepsFamilyAndParts)
{
    const expressions::fundvars original("Expr", "eval", "bad", errtype::notice);
    const expressions::fundvars copy(original);
    // All four parts differ from those of the original, so an assignment that forgets one of them
    // shows up in the loop below.
    expressions::fundvars assigned("a", "b", "c", errtype::fatal);
    assigned = original;
    // The loop goes over pointers so that the two objects themselves are checked and no further
    // copy is made.
    for (const expressions::fundvars* error :
         std::vector<const expressions::fundvars*>{&copy, &assigned}) {
        EXPECT_EQ(error->className(), "Expr");
        EXPECT_EQ(error->methodName(), "eval");
        EXPECT_EQ(error->getMessage(), "bad");
        EXPECT_EQ(error->getErrorType(), errtype::notice);
        EXPECT_STREQ(error->kind(), "expressions::fundvars");
    }
    // Throwing a named object copies it once more into the exception. The copy must still be
    // caught through Error, as this family has no handler of its own in caughtAs.
    EXPECT_EQ(caughtAs([&] { throw copy; }), "Error");
}

TEST(ErrorFamilies, SystemErrorTextNamesTheError)
{
    // The wording depends on the platform, so only its presence and the difference between two
    // codes are checked. An unknown number such as -12345 must give some text too.
    EXPECT_FALSE(Error::getSystemError(ENOENT).empty());
    EXPECT_NE(Error::getSystemError(ENOENT), Error::getSystemError(EACCES));
    EXPECT_FALSE(Error::getSystemError(-12345).empty());
}

TEST(ErrorMsgRecord, BuiltEmptyFromAnErrorOrFromParts)
{
    const ErrorMsg empty;
    EXPECT_EQ(empty.className(), "");
    EXPECT_EQ(empty.message(), "");

    const internal::badParam error("ActionExecutor", "invoke", "Input parameter p_action is empty.",
                                   errtype::error);
    // The second argument replaces the severity of the error: it was built with errtype::error,
    // and the record must say errtype::internal. The other parts are taken over unchanged.
    const ErrorMsg fromError(error, errtype::internal);
    EXPECT_EQ(fromError.className(), "ActionExecutor");
    EXPECT_EQ(fromError.methodName(), "invoke");
    EXPECT_EQ(fromError.message(), "Input parameter p_action is empty.");
    EXPECT_EQ(fromError.errorType(), errtype::internal);
    EXPECT_EQ(fromError.kind(), "internal::badParam");

    const ErrorMsg fromParts("HistoryStack", "undo", "Nothing to undo", errtype::notice);
    const ErrorMsg copy = fromParts;
    EXPECT_EQ(copy, fromParts);
    EXPECT_EQ(copy.errorType(), errtype::notice);
    EXPECT_NE(copy, fromError);
}

// A sink that captures, and one that fails, for the reporter tests.
class CapturingSink : public ErrorReportSink
{
public:
    // The report arrives by reference and push_back stores a copy, so a test can look at it after
    // the reported error is gone.
    void deliver(const ErrorMsg& p_report) override { m_reports.push_back(p_report); }
    const std::vector<ErrorMsg>& reports() const override { return m_reports; }
    void clear() override { m_reports.clear(); }

private:
    std::vector<ErrorMsg> m_reports;
};

// Only delivery differs from the base: it throws before anything is stored, so reports() stays
// empty.
class ThrowingSink : public CapturingSink
{
public:
    void deliver(const ErrorMsg&) override { throw std::runtime_error("sink broken"); }
};

class ErrorReporterTest : public ::testing::Test
{
protected:
    // Dropping the instance first gives each test a reporter with the default sink, echo switched
    // on and no kept reports, whatever ran earlier. Pointers from instance() must not be kept
    // across this call.
    void SetUp() override { ErrorReporter::destroyInstance(); }
    void TearDown() override { ErrorReporter::destroyInstance(); }
};

TEST_F(ErrorReporterTest, DefaultSinkWritesOneLinePerReportAndKeepsThem)
{
    qor::test::CerrCapture capture;
    ErrorReporter* reporter = ErrorReporter::instance();
    EXPECT_EQ(reporter, ErrorReporter::instance());
    const data::notFound error("VDNObject", "getChildObjectByNameAndType",
                               "Object 'A:b' does not exist.", errtype::error);
    // The one-argument form keeps the error's own severity, giving "error 4". The next call
    // overrides it for that report only, giving "notice 8". A record built from parts has no error
    // type behind it and is written with the kind "message".
    reporter->report(error);
    reporter->report(error, errtype::notice);
    reporter->report(ErrorMsg("Executive", "forceUpdate", "Bad cast.", errtype::internal));
    EXPECT_EQ(capture.text(), "error 4 data::notFound VDNObject::getChildObjectByNameAndType: "
                              "Object 'A:b' does not exist.\n"
                              "notice 8 data::notFound VDNObject::getChildObjectByNameAndType: "
                              "Object 'A:b' does not exist.\n"
                              "internal 32 message Executive::forceUpdate: Bad cast.\n");
    // ASSERT stops the test on a wrong size, since the indexing below would otherwise read past
    // the end.
    ASSERT_EQ(reporter->reports().size(), 3u);
    EXPECT_EQ(reporter->reports()[0].errorType(), errtype::error);
    EXPECT_EQ(reporter->reports()[1].errorType(), errtype::notice);
    EXPECT_EQ(reporter->reports()[2].className(), "Executive");
    reporter->clearReports();
    EXPECT_TRUE(reporter->reports().empty());
}

TEST_F(ErrorReporterTest, EchoCanBeSilencedWhileReportsAreStillKept)
{
    qor::test::CerrCapture capture;
    // Switching the echo off must silence only the output; the sink goes on storing reports.
    ErrorReporter::instance()->setEchoToStderr(false);
    ErrorReporter::instance()->report(ErrorMsg("C", "m", "quiet", errtype::error));
    EXPECT_EQ(capture.text(), "");
    ASSERT_EQ(ErrorReporter::instance()->reports().size(), 1u);
    EXPECT_EQ(ErrorReporter::instance()->reports()[0].message(), "quiet");
}

TEST_F(ErrorReporterTest, InstalledSinkReceivesEveryReportAndDefaultComesBack)
{
    qor::test::CerrCapture capture;
    ErrorReporter* reporter = ErrorReporter::instance();
    // setSink takes ownership of the new sink and hands back the one it replaces, here the default
    // one.
    auto previous = reporter->setSink(std::make_unique<CapturingSink>());
    ASSERT_NE(previous, nullptr);
    reporter->report(internal::error("VDNInterface", "parseVDN", "boom", errtype::error),
                     errtype::internal);
    ASSERT_EQ(reporter->reports().size(), 1u);
    EXPECT_EQ(reporter->reports()[0],
              ErrorMsg(internal::error("VDNInterface", "parseVDN", "boom", errtype::error),
                       errtype::internal));
    EXPECT_EQ(capture.text(), "") << "a replaced sink must take the output over";
    // Passing null brings back a default sink. The report kept above belonged to the replaced
    // sink, so the list is empty again.
    reporter->setSink(nullptr);
    EXPECT_TRUE(reporter->reports().empty());
    EXPECT_NE(dynamic_cast<DefaultErrorReportSink*>(&reporter->sink()), nullptr);
}

TEST_F(ErrorReporterTest, NeverThrowsEvenWhenTheSinkFails)
{
    ErrorReporter* reporter = ErrorReporter::instance();
    reporter->setSink(std::make_unique<ThrowingSink>());
    // The sink throws std::runtime_error for each delivery, and all three forms of report must
    // stop it. A report is often made inside a handler, where another exception would hide the
    // first error.
    EXPECT_NO_THROW(reporter->report(data::invalid("C", "m", "x", errtype::error)));
    EXPECT_NO_THROW(reporter->report(data::invalid("C", "m", "x", errtype::error), errtype::fatal));
    EXPECT_NO_THROW(reporter->report(ErrorMsg("C", "m", "x", errtype::error)));
}

TEST_F(ErrorReporterTest, DefaultSinkKeepsOnlyTheMostRecentReports)
{
    ErrorReporter* reporter = ErrorReporter::instance();
    reporter->setEchoToStderr(false);
    // Five more than the limit are sent, numbered from 0. Reports "0" to "4" are dropped, so "5"
    // is the oldest one left and total - 1 the newest.
    const std::size_t total = DefaultErrorReportSink::s_keptReports + 5;
    for (std::size_t i = 0; i < total; ++i)
        reporter->report(ErrorMsg("C", "m", std::to_string(i), errtype::error));
    ASSERT_EQ(reporter->reports().size(), DefaultErrorReportSink::s_keptReports);
    EXPECT_EQ(reporter->reports().front().message(), "5");
    EXPECT_EQ(reporter->reports().back().message(), std::to_string(total - 1));
}

TEST(QORAssert, InstalledHandlerReceivesExpressionFileAndLine)
{
    // Static variables can be used by the lambda below without a capture.
    static std::string seen;
    static int seenLine = 0;
    auto handler = [](const char* p_expression, const char* p_file, int p_line) {
        seen = std::string(p_expression) + "@" + p_file;
        seenLine = p_line;
        // Both values are stored before this throw. Leaving by an exception is what keeps the
        // process alive, because a handler that returns is followed by an abort.
        throw qor::test::AssertionFired("fired");
    };
    const QORAssertImpl::Handler previous = QORAssertImpl::setHandler(handler);
    int line = 0;
    // The comma expression puts __LINE__ and the assertion on one source line, so both give the
    // same number. Splitting it over two lines would break the comparison at the end.
    EXPECT_THROW((line = __LINE__, QOR_ASSERT(1 + 1 == 3)), qor::test::AssertionFired);
    EXPECT_NO_THROW(QOR_ASSERT(1 + 1 == 2));
    // The handler is global, so it is put back before the checks; otherwise later tests would run
    // with this one.
    QORAssertImpl::setHandler(previous);
    EXPECT_EQ(seen, std::string("1 + 1 == 3@") + __FILE__);
    EXPECT_EQ(seenLine, line);
}

TEST(QORAssertDeathTest, DefaultWritesTheFailureAndAborts)
{
    // The statement runs in a child process, and the pattern is matched against what that child
    // writes to stderr. The parentheses are escaped because the text is a regular expression.
    ASSERT_DEATH(QORAssertImpl::assertFail("x > 0", "some.cpp", 12),
                 "Internal assertion failed: x > 0 \\(some.cpp:12\\)");
}

TEST(QORAssertDeathTest, HandlerThatReturnsIsFollowedByAbort)
{
    // setHandler is called inside the death statement, so only the child process gets the empty
    // handler and nothing has to be restored. Although the handler writes nothing, the standard
    // failure text must still appear.
    ASSERT_DEATH(
        {
            QORAssertImpl::setHandler([](const char*, const char*, int) {});
            QORAssertImpl::assertFail("returned", "f.cpp", 1);
        },
        "Internal assertion failed: returned");
}

} // namespace
