#pragma once

#include <exception>
#include <string>

// Error classes keep default visibility even inside libraries built with hidden visibility, so
// that their type information is one and the same in every library that throws or catches them.
#define QOR_EXCEPTION_API __attribute__((visibility("default")))

namespace qor
{

// Severity of an error: 1 fatal (out of memory, system exceptions, failed recovery), 4 error,
// 8 notice, 16 warning (an object missing from a state query), 32 internal error.
using errorType = int;

// The five severities by name; write these, never the bare numbers.
namespace errtype
{
constexpr errorType fatal = 1;     // out of memory, system exceptions, failed recovery
constexpr errorType error = 4;     // every error the library throws
constexpr errorType notice = 8;    // "Nothing to undo", linking problems, unknown names
constexpr errorType warning = 16;  // an object missing from a state query
constexpr errorType internal = 32; // a broken promise inside the library
} // namespace errtype

// Base of every exception the system throws or catches by family.
//
// Error derives from std::exception so that a host which only knows the standard library still
// sees the message through what(). Because of that, every catch ladder must catch Error (and its
// families, most derived first) BEFORE std::exception, or library errors would be reported as
// "System exception".
class QOR_EXCEPTION_API Error : public std::exception
{
public:
    Error(const std::string& p_className, const std::string& p_methodName,
          const std::string& p_message, errorType p_errorType);
    Error(const Error&) = default;
    Error& operator=(const Error&) = default;
    ~Error() override;

    const std::string& className() const { return m_className; }
    const std::string& methodName() const { return m_methodName; }
    virtual std::string getMessage() const;
    errorType getErrorType() const { return m_errorType; }

    // The family's name as written in code ("Error", "data::notFound", ...), for reports.
    virtual const char* kind() const;

    // The message text; valid as long as the error lives.
    const char* what() const noexcept override;

    // The text the C runtime gives for a system error number (an errno value).
    static std::string getSystemError(int p_errorNumber);

private:
    std::string m_className;
    std::string m_methodName;
    std::string m_message;
    errorType m_errorType;
};

} // namespace qor
