#pragma once

#include <string>

namespace qor
{

// Reports the exception being handled through ErrorReporter, without throwing: library errors
// as they are, anything else as an "Operation failed" message of error type 1 naming the class
// and method. The abort of a nested text is not reported again: the interpreter reports its
// error at the outermost level. Call only from inside a catch handler.
void reportCurrentException(const std::string& p_className, const std::string& p_methodName);

} // namespace qor
