#include "ReportCurrentException.h"

#include "InterpreterCatchLadder.h"

#include "QORError/ErrorMsg.h"
#include "QORError/ErrorReporter.h"
#include "QORError/Messages.h"
#include "QORException/Error.h"

#include <exception>
#include <new>

namespace qor
{

void reportCurrentException(const std::string& p_className, const std::string& p_methodName)
{
    try {
        try {
            throw;
        } catch (const AbortException&) {
            // A nested text failed: its error is pending with the interpreter, which reports it
            // once at the outermost level.
        } catch (const Error& e) {
            ErrorReporter::instance()->report(e);
        } catch (const std::bad_alloc&) {
            ErrorReporter::instance()->report(ErrorMsg(
                p_className, p_methodName, UserMsg("Operation failed. Insufficient memory."), 1));
        } catch (const std::exception& e) {
            ErrorReporter::instance()->report(
                ErrorMsg(p_className, p_methodName,
                         UserMsg("Operation failed. (System exception: %1)").addArg(e.what()), 1));
        } catch (...) {
            ErrorReporter::instance()->report(
                ErrorMsg(p_className, p_methodName,
                         UserMsg("Operation failed with unrecognized system exception."), 1));
        }
    } catch (...) {
        // Reporting must never throw out of a clean-up path.
    }
}

} // namespace qor
