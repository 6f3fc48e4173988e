/*
 * Turns whatever exception is in flight into one of two outcomes: a thrown ExtExecutionError, or a
 * report to the ErrorReporter with nothing thrown. Both start from classifyCurrentException, which
 * reduces the exception to a kind and a text, and each then picks its own wording and severity
 * from that pair. The argument check and the test hook serve the calls being wrapped.
 */
#include "ExtExecutionLadders.h"
#include "ExtFunctor.h"

#include "QORError/ErrorMsg.h"
#include "QORError/ErrorReporter.h"
#include "QORError/Messages.h"
#include "QORException/Errors.h"

#include <exception>
#include <new>
#include <utility>

namespace qor
{
namespace extexec
{

namespace
{
const char* const s_context = "External Interface Execution";
const char* const s_wrapperClass = "ExtFunctor";
const char* const s_wrapperMethod = "operator()";

TestHook& testHook()
{
    // Built on first use, so a hook can be set even during static initialisation of another source
    // file.
    static TestHook hook;
    return hook;
}

// The first ladder's message and type for each kind.
std::pair<std::string, errorType> executionFailure(const CaughtException& p_caught)
{
    // Library errors keep their own text and stay ordinary errors; the other kinds are fatal. A
    // thrown std::string "x" gives "Operation failed. (System exception message: x)".
    switch (p_caught.kind) {
    case CaughtException::INTERNAL_ERROR:
    case CaughtException::LIBRARY_ERROR:
        return {p_caught.text, errtype::error};
    case CaughtException::OUT_OF_MEMORY:
        return {UserMsg("Operation failed. Insufficient memory.").str(), errtype::fatal};
    case CaughtException::STANDARD:
        return {UserMsg("Operation failed. (System exception: %1)").addArg(p_caught.text).str(),
                errtype::fatal};
    case CaughtException::STRING:
    case CaughtException::CHAR_POINTER:
        return {
            UserMsg("Operation failed. (System exception message: %1)").addArg(p_caught.text).str(),
            errtype::fatal};
    case CaughtException::UNKNOWN:
        break;
    }
    return {UserMsg("Operation failed with unrecognized exception").str(), errtype::fatal};
}

// The second ladder's report for each kind.
ErrorMsg wrapperFailure(const CaughtException& p_caught)
{
    // Grouped differently from the first ladder: out of memory keeps its what() text here, while
    // strings, char pointers and unknown exceptions share the general message without their text.
    switch (p_caught.kind) {
    case CaughtException::INTERNAL_ERROR:
    case CaughtException::LIBRARY_ERROR:
        return ErrorMsg(s_wrapperClass, s_wrapperMethod,
                        SystemMsg("Error executing script command: %1").addArg(p_caught.text),
                        errtype::error);
    case CaughtException::OUT_OF_MEMORY:
    case CaughtException::STANDARD:
        return ErrorMsg(
            s_wrapperClass, s_wrapperMethod,
            SystemMsg("System Error executing script command: %1").addArg(p_caught.text),
            errtype::fatal);
    default:
        break;
    }
    return ErrorMsg(s_wrapperClass, s_wrapperMethod, SystemMsg("Error executing script command"),
                    errtype::fatal);
}
} // namespace

CaughtException classifyCurrentException()
{
    CaughtException caught;
    try {
        // Rethrows the exception being handled, so this must be called from within a catch block,
        // directly or through a helper; with none in flight, a bare throw ends in std::terminate.
        // The handlers are tried in order: bad_alloc has to precede std::exception, its base, or
        // it would be classed as STANDARD.
        throw;
    } catch (const internal::error& error) {
        caught.kind = CaughtException::INTERNAL_ERROR;
        caught.text = ErrorMsg(error, errtype::internal).message();
    } catch (const Error& error) {
        caught.kind = CaughtException::LIBRARY_ERROR;
        caught.text = ErrorMsg(error, errtype::error).message();
    } catch (const std::bad_alloc& error) {
        caught.kind = CaughtException::OUT_OF_MEMORY;
        caught.text = error.what();
    } catch (const std::exception& error) {
        caught.kind = CaughtException::STANDARD;
        caught.text = error.what();
    } catch (const std::string& thrown) {
        caught.kind = CaughtException::STRING;
        caught.text = thrown;
    } catch (const char* thrown) {
        caught.kind = CaughtException::CHAR_POINTER;
        // Building a std::string from a null pointer is undefined, so a thrown null becomes an
        // empty text.
        caught.text = thrown != nullptr ? thrown : "";
    } catch (...) {
        caught.kind = CaughtException::UNKNOWN;
    }
    return caught;
}

void throwExtExecutionError(const char* p_function)
{
    const std::pair<std::string, errorType> failure = executionFailure(classifyCurrentException());
    throw extsub::error::ExtExecutionError(s_context, p_function, failure.first, failure.second);
}

void reportExtFunctorFailure() noexcept
{
    try {
        // The function is noexcept, so anything escaping from the classification or the reporter
        // would terminate the process.
        ErrorReporter::instance()->report(wrapperFailure(classifyCurrentException()));
    } catch (...) {
        // Too little memory to build the report: the NULL or 0 result still tells the caller.
    }
}

void checkArguments(std::initializer_list<CArgument> p_arguments)
{
    // Checked in the order given; the first null pointer is the one named in the error. An empty
    // string passes.
    for (const CArgument& argument : p_arguments)
        if (argument.text == nullptr)
            throw internal::nullPointer(
                s_wrapperClass, s_wrapperMethod,
                SystemMsg("Input parameter %1 is a null pointer.").addArg(argument.name).str(),
                errtype::error);
}

void setTestHook(TestHook p_hook)
{
    testHook() = std::move(p_hook);
}

void callTestHook(const char* p_function)
{
    // Does nothing while no hook is set. What a hook throws reaches the caller.
    if (testHook())
        testHook()(p_function);
}

} // namespace extexec
} // namespace qor
