// Counts the program's calls of operator new, so that a case can say how many allocations its
// timed part made (timeOnce). Counting here, in the program, sees exactly the timed part: a
// profiler's call counts of a function entered both inside and outside the part it collects
// also count the calls outside.

#include "BenchWorkload.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<std::uint64_t> s_allocations{0};
} // namespace

namespace qor
{
namespace bench
{
std::uint64_t allocationsSoFar()
{
    return s_allocations.load(std::memory_order_relaxed);
}
} // namespace bench
} // namespace qor

// The other plain forms (arrays, nothrow) reach this one; delete stays the library's, which
// frees what malloc gave.
void* operator new(std::size_t p_size)
{
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    for (;;) {
        if (void* memory = std::malloc(p_size != 0 ? p_size : 1))
            return memory;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}
