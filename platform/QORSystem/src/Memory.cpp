/*
 * Copies text into new[] character arrays that the caller owns and returns through deleteString();
 * a null source gives an empty string, not null.
 */
#include "QORSystem/Memory.h"

#include <cstring>

namespace qor
{
namespace extsub
{
namespace memory
{

char* newString(const std::string& p_text)
{
    char* copy = new char[p_text.size() + 1];
    std::memcpy(copy, p_text.c_str(), p_text.size() + 1);
    return copy;
}

char* newString(const char* p_text)
{
    return newString(std::string(p_text != nullptr ? p_text : ""));
}

void deleteString(char* p_string) noexcept
{
    delete[] p_string;
}

} // namespace memory
} // namespace extsub
} // namespace qor
