#pragma once

#include "QORError/ErrorMsg.h"

namespace qor
{

// Carries the first error of an outermost command text up through nested parse levels. Thrown
// only by the interpreter and caught only by its catch ladder; deliberately not an Error, so
// that no other handler of the library mistakes it for one of its own.
class AbortException
{
public:
    explicit AbortException(const ErrorMsg& p_msg);
    virtual ~AbortException();
    virtual const ErrorMsg& errorMsg() const;

private:
    ErrorMsg m_msg;
};

// The interpreter's one catch ladder, shared by the parse level ("parseVDN"), the action handler
// ("invoke") and the history replay ("parseHistory"). Call only from inside a catch handler: it
// rethrows the exception being handled and turns it into the message to keep or report.
ErrorMsg errorMsgOfCurrentException(const char* p_methodName) noexcept;

} // namespace qor
