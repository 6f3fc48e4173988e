/*
 * Builds the flat record that the reporter hands to its sink, either from an Error or from
 * separate texts, and compares two such records field by field.
 */
#include "QORError/ErrorMsg.h"

namespace qor
{

ErrorMsg::ErrorMsg() : m_kind("message"), m_errorType(0) {}

// The severity comes from p_errorType even when p_error carries another one, which lets a caller
// report an error under a different severity. The kind is that of the thrown family, since kind()
// is virtual.
ErrorMsg::ErrorMsg(const Error& p_error, qor::errorType p_errorType)
    : m_kind(p_error.kind()), m_className(p_error.className()), m_methodName(p_error.methodName()),
      m_message(p_error.getMessage()), m_errorType(p_errorType)
{
}

ErrorMsg::ErrorMsg(const std::string& p_className, const std::string& p_methodName,
                   const std::string& p_message, qor::errorType p_errorType)
    : m_kind("message"), m_className(p_className), m_methodName(p_methodName), m_message(p_message),
      m_errorType(p_errorType)
{
}

bool ErrorMsg::operator==(const ErrorMsg& p_other) const
{
    return m_kind == p_other.m_kind && m_className == p_other.m_className &&
           m_methodName == p_other.m_methodName && m_message == p_other.m_message &&
           m_errorType == p_other.m_errorType;
}

} // namespace qor
