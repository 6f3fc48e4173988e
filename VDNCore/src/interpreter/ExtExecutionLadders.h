#pragma once

#include <functional>
#include <string>

namespace qor
{
namespace extexec
{

// The exception being handled, reduced to what the C query layer's two catch ladders need: its
// kind in ladder order and its text (the error's message, what(), or the thrown text). The one
// place that knows the rungs; each ladder only maps kinds to its own messages and types.
struct CaughtException
{
    enum Kind
    {
        INTERNAL_ERROR, // internal::error and its families
        LIBRARY_ERROR,  // any other Error
        OUT_OF_MEMORY,  // std::bad_alloc
        STANDARD,       // any other std::exception
        STRING,         // a thrown std::string
        CHAR_POINTER,   // a thrown character pointer (null gives "")
        UNKNOWN
    };
    Kind kind = UNKNOWN;
    std::string text;
};

// Call only from inside a catch handler.
CaughtException classifyCurrentException();

// The first ladder, around each query's body: turns the exception being handled into
// extsub::error::ExtExecutionError of context "External Interface Execution" named after the
// exported function, and throws it. Call only from inside a catch handler.
[[noreturn]] void throwExtExecutionError(const char* p_function);

// The second ladder, in the call wrapper: reports the exception being handled ("Error executing
// script command: %1" and its two system variants) as class "ExtFunctor", method "operator()".
// Never throws; when memory is too short to build the report, nothing is reported. Call only
// from inside a catch handler.
void reportExtFunctorFailure() noexcept;

// For tests: runs first inside every query's first ladder with the exported function's name, so
// that a test can throw any kind of exception there. Empty by default.
using TestHook = std::function<void(const std::string& p_function)>;
void setTestHook(TestHook p_hook);
void callTestHook(const char* p_function);

} // namespace extexec
} // namespace qor
