#include "ReportCurrentException.h"

#include "InterpreterCatchLadder.h"

#include "QORError/CurrentException.h"
#include "QORError/ErrorMsg.h"
#include "QORError/ErrorReporter.h"
#include "QORError/Messages.h"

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
        } catch (...) {
            const CaughtException caught = classifyCurrentException();
            if (caught.error != nullptr) {
                ErrorReporter::instance()->report(*caught.error);
                return;
            }
            UserMsg message("Operation failed with unrecognized system exception.");
            if (caught.kind == ExceptionKind::outOfMemory)
                message = UserMsg("Operation failed. Insufficient memory.");
            else if (caught.kind == ExceptionKind::standard)
                message = UserMsg("Operation failed. (System exception: %1)").addArg(caught.text);
            ErrorReporter::instance()->report(
                ErrorMsg(p_className, p_methodName, message, errtype::fatal));
        }
    } catch (...) {
        // Reporting must never throw out of a clean-up path.
    }
}

} // namespace qor
