#pragma once

namespace qor
{

// Failed internal assertions. assertFail never returns: by default it writes the expression, file
// and line to standard error and aborts. A test may install a handler that throws instead; a
// handler that returns normally is followed by the abort all the same.
class QORAssertImpl
{
public:
    using Handler = void (*)(const char* p_expression, const char* p_file, int p_line);

    [[noreturn]] static void assertFail(const char* p_expression, const char* p_file, int p_line);

    // Installs p_handler (null restores the default) and returns the one installed before.
    static Handler setHandler(Handler p_handler);
};

} // namespace qor

// Always on, in every build type: the assertions guard data, not only development.
#define QOR_ASSERT(expr)                                                                           \
    ((expr) ? static_cast<void>(0) : ::qor::QORAssertImpl::assertFail(#expr, __FILE__, __LINE__))
