/*
 * Sorts the exception now being handled into one kind by throwing it again inside the function and
 * letting a ladder of handlers choose the first match.
 */
#include "QORError/CurrentException.h"

#include "QORException/Errors.h"

#include <exception>
#include <new>
#include <string>

namespace qor
{

CaughtException classifyCurrentException() noexcept
{
    CaughtException caught;
    try {
        // Needs an exception in flight: with none being handled, a bare throw ends the process
        // through std::terminate.
        throw;
    } catch (const Interrupt& error) {
        // Interrupt and internal::error derive from Error, so their handlers must stand above it
        // or they would be classed as plain library errors. The stored address is that of the
        // thrown object itself, so it is good only while that exception lives.
        caught = {ExceptionKind::interrupt, &error, error.what()};
    } catch (const internal::error& error) {
        caught = {ExceptionKind::internalError, &error, error.what()};
    } catch (const Error& error) {
        caught = {ExceptionKind::libraryError, &error, error.what()};
    } catch (const std::bad_alloc& error) {
        caught = {ExceptionKind::outOfMemory, nullptr, error.what()};
    } catch (const std::exception& error) {
        caught = {ExceptionKind::standard, nullptr, error.what()};
    } catch (const std::string& thrown) {
        caught = {ExceptionKind::string, nullptr, thrown.c_str()};
    } catch (const char* thrown) {
        // A null pointer can be thrown as a const char*; it becomes empty text.
        caught = {ExceptionKind::cString, nullptr, thrown != nullptr ? thrown : ""};
    } catch (...) {
        caught = {ExceptionKind::unknown, nullptr, ""};
    }
    return caught;
}

} // namespace qor
