#include "QORException/Error.h"

#include <cstring>

namespace qor
{

Error::Error(const std::string& p_className, const std::string& p_methodName,
             const std::string& p_message, errorType p_errorType)
    : m_className(p_className), m_methodName(p_methodName), m_message(p_message),
      m_errorType(p_errorType)
{
}

Error::~Error() = default;

std::string Error::getMessage() const
{
    return m_message;
}

const char* Error::kind() const
{
    return "Error";
}

const char* Error::what() const noexcept
{
    return m_message.c_str();
}

namespace
{
// strerror_r comes in two shapes: the XSI one returns a status and fills the buffer, the GNU one
// returns the text (which may or may not be the buffer). One overload for each.
[[maybe_unused]] std::string systemErrorText(int p_status, const char* p_buffer, int p_errorNumber)
{
    return p_status == 0 ? std::string(p_buffer) : "Unknown error " + std::to_string(p_errorNumber);
}
[[maybe_unused]] std::string systemErrorText(const char* p_text, const char*, int p_errorNumber)
{
    return p_text ? std::string(p_text) : "Unknown error " + std::to_string(p_errorNumber);
}
} // namespace

std::string Error::getSystemError(int p_errorNumber)
{
    char buffer[256] = {0};
    return systemErrorText(strerror_r(p_errorNumber, buffer, sizeof buffer), buffer, p_errorNumber);
}

} // namespace qor
