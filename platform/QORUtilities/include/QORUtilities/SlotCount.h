#pragma once

#include <cstddef>

namespace qor
{

// The slots of an open-addressed table for p_count keys: a power of two (so a hash picks its
// slot by a mask), at least 16, and at least twice the keys, so a probe meets a free slot soon.
inline std::size_t slotCountFor(std::size_t p_count)
{
    std::size_t size = 16;
    while (size < 2 * p_count)
        size *= 2;
    return size;
}

} // namespace qor
