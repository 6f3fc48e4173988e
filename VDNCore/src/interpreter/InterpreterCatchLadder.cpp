#include "InterpreterCatchLadder.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"

#include <new>
#include <string>

namespace qor
{

namespace
{
const char* const LADDER_CLASS = "VDNInterface";
const errorType FATAL_ERROR_TYPE = 1;
const errorType LIBRARY_ERROR_TYPE = 4;
const errorType INTERNAL_ERROR_TYPE = 32;

ErrorMsg systemFailure(const char* p_method, const char* p_template, const std::string* p_text)
{
    UserMsg message(p_template, nullptr);
    if (p_text)
        message.addArg(*p_text);
    return ErrorMsg(LADDER_CLASS, p_method, message.str(), FATAL_ERROR_TYPE);
}

ErrorMsg classifyCurrentException(const char* p_method)
{
    try {
        throw;
    } catch (const AbortException& abort) {
        return abort.errorMsg();
    } catch (const internal::error& error) {
        return ErrorMsg(error, INTERNAL_ERROR_TYPE);
    } catch (const Error& error) {
        return ErrorMsg(error, LIBRARY_ERROR_TYPE);
    } catch (const std::bad_alloc&) {
        return systemFailure(p_method, "Operation failed. Insufficient memory.", nullptr);
    } catch (const std::exception& exception) {
        const std::string text = exception.what();
        return systemFailure(p_method, "Operation failed. (System exception: %1)", &text);
    } catch (const std::string& thrown) {
        return systemFailure(p_method, "Operation failed. (System exception string: %1)", &thrown);
    } catch (const char* thrown) {
        const std::string text = thrown ? thrown : "";
        return systemFailure(p_method, "Operation failed. (System exception message: %1)", &text);
    } catch (...) {
        return systemFailure(p_method, "Operation failed with unrecognized system exception.",
                             nullptr);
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
        return classifyCurrentException(p_methodName);
    } catch (...) {
        // Building the message itself failed (memory is short): keep a message that needs none.
        return ErrorMsg();
    }
}

} // namespace qor
