#pragma once

#include <string>

#include "QORException/Error.h"

namespace qor
{

// An error as a copyable record: what the reporter delivers. Built empty, from an Error with a
// (possibly different) error type, or from its four parts.
class ErrorMsg
{
public:
    ErrorMsg();
    ErrorMsg(const Error& p_error, qor::errorType p_errorType);
    ErrorMsg(const std::string& p_className, const std::string& p_methodName,
             const std::string& p_message, qor::errorType p_errorType);

    const std::string& className() const { return m_className; }
    const std::string& methodName() const { return m_methodName; }
    const std::string& message() const { return m_message; }
    qor::errorType errorType() const { return m_errorType; }
    // The family of the Error it was made from ("data::notFound", ...); "message" otherwise.
    const std::string& kind() const { return m_kind; }

    bool operator==(const ErrorMsg& p_other) const;
    bool operator!=(const ErrorMsg& p_other) const { return !(*this == p_other); }

private:
    std::string m_kind;
    std::string m_className;
    std::string m_methodName;
    std::string m_message;
    qor::errorType m_errorType;
};

} // namespace qor
