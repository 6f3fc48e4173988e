#pragma once

#include "QORException/Error.h"

namespace qor
{

// What a catch-all handler is holding. The rungs of the library's catch ladders (library errors
// most derived first, then memory, standard exceptions, thrown texts, anything else) are written
// here once; every place that must not let an exception pass (a destructor, a guarded
// calculation, a reporting step, the interpreter's ladder, an exported C function) catches
// everything and asks this for the kind, then builds its own message from the pieces:
//
//     try {
//         body();
//     } catch (...) {
//         const CaughtException caught = classifyCurrentException();
//         if (caught.kind == ExceptionKind::interrupt)
//             throw;                         // where the user's stop must pass
//         if (caught.error != nullptr)
//             report(*caught.error);         // a library error as it is
//         else
//             report(myTemplate(caught.kind).addArg(caught.text));
//     }
//
// A boundary that must not throw at all (a C function) wraps the message building in its own
// try { } catch (...) { } as well: building a message can run out of memory.
enum class ExceptionKind
{
    interrupt,     // Interrupt, the user stopping a long calculation (an Error too)
    internalError, // internal::error, a broken promise inside the library (an Error too)
    libraryError,  // any other Error
    outOfMemory,   // std::bad_alloc
    standard,      // any other std::exception
    string,        // a thrown std::string
    cString,       // a thrown const char* (a null pointer gives the empty text)
    unknown        // anything else
};

struct CaughtException
{
    ExceptionKind kind = ExceptionKind::unknown;
    // The library error for interrupt, internalError and libraryError; null otherwise.
    const Error* error = nullptr;
    // what() of an error or standard exception, or the thrown text; "" for the other kinds.
    const char* text = "";
};

// Call only inside a catch handler. The pointers stay valid while that handler runs; nothing is
// copied, so classifying never fails for want of memory.
CaughtException classifyCurrentException() noexcept;

} // namespace qor
