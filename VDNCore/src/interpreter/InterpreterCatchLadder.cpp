/*
 * Turns the exception being handled into an ErrorMsg for the interpreter. An AbortException gives
 * back the message it carries, a library error is wrapped as internal or plain error, and anything
 * else gets a template text marked fatal. errorMsgOfCurrentException() is the outer guard: if
 * building the message throws as well, it returns a default ErrorMsg, which keeps its noexcept
 * promise.
 */
#include "InterpreterCatchLadder.h"

#include "QORError/CurrentException.h"
#include "QORError/Messages.h"

namespace qor
{

namespace
{
const char* const s_className = "VDNInterface";

// The message template of an exception that is not the library's own.
const char* systemTemplate(ExceptionKind p_kind)
{
    switch (p_kind) {
    case ExceptionKind::outOfMemory:
        return "Operation failed. Insufficient memory.";
    case ExceptionKind::standard:
        return "Operation failed. (System exception: %1)";
    case ExceptionKind::string:
        return "Operation failed. (System exception string: %1)";
    case ExceptionKind::cString:
        return "Operation failed. (System exception message: %1)";
    default:
        return "Operation failed with unrecognized system exception.";
    }
}

ErrorMsg messageOfCurrentException(const char* p_method)
{
    try {
        throw;
    } catch (const AbortException& abort) {
        // Caught ahead of the classification because AbortException is not an Error; the message
        // it carries must pass through unchanged.
        return abort.errorMsg();
    } catch (...) {
        const CaughtException caught = classifyCurrentException();
        if (caught.kind == ExceptionKind::internalError)
            return ErrorMsg(*caught.error, errtype::internal);
        if (caught.error != nullptr)
            return ErrorMsg(*caught.error, errtype::error);
        UserMsg message(systemTemplate(caught.kind), nullptr);
        // The templates of these two kinds have no %1 to fill. For the others the text goes in: a
        // thrown std::string "x" gives "(System exception string: x)".
        if (caught.kind != ExceptionKind::outOfMemory && caught.kind != ExceptionKind::unknown)
            message.addArg(caught.text);
        return ErrorMsg(s_className, p_method, message.str(), errtype::fatal);
    }
}
} // namespace

AbortException::AbortException(const ErrorMsg& p_msg) : m_msg(p_msg) {}

AbortException::~AbortException() = default;

const ErrorMsg& AbortException::errorMsg() const
{
    return m_msg;
}

ErrorMsg errorMsgOfCurrentException(const char* p_methodName) noexcept
{
    try {
        return messageOfCurrentException(p_methodName);
    } catch (...) {
        // Building the message itself failed (memory is short): keep a message that needs none.
        return ErrorMsg();
    }
}

} // namespace qor
