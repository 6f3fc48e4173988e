#pragma once

#include <string>

namespace qor
{
namespace extsub
{
namespace memory
{

// The strings that the library hands across a C boundary (the exported query functions): a new
// NUL-terminated copy of the text, the empty text included, owned by the caller. Release it with
// deleteString, never with free() or delete: the pair belongs together, so a host never needs to
// know how the bytes were allocated. Throws std::bad_alloc when memory is short.
char* newString(const std::string& p_text);
char* newString(const char* p_text);

// Releases a string from newString; null is allowed and does nothing.
void deleteString(char* p_string) noexcept;

} // namespace memory
} // namespace extsub
} // namespace qor
