#include "QORException/QORAssert.h"

#include <cstdio>
#include <cstdlib>

namespace qor
{

namespace
{
QORAssertImpl::Handler s_handler = nullptr;
} // namespace

void QORAssertImpl::assertFail(const char* p_expression, const char* p_file, int p_line)
{
    if (Handler handler = s_handler)
        handler(p_expression, p_file, p_line);
    // stdio rather than iostreams: this may run while the process is in a bad state.
    std::fprintf(stderr, "Internal assertion failed: %s (%s:%d)\n",
                 p_expression ? p_expression : "", p_file ? p_file : "", p_line);
    std::fflush(stderr);
    std::abort();
}

QORAssertImpl::Handler QORAssertImpl::setHandler(Handler p_handler)
{
    Handler previous = s_handler;
    s_handler = p_handler;
    return previous;
}

} // namespace qor
