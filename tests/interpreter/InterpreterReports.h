/*
 * Reduces an ErrorMsg to its class, method, text and type, so that a test checks a whole report
 * with one equality instead of four.
 */
#pragma once

// The four parts of a report that the interpreter fixes, compared as one value in tests.

#include "QORError/ErrorMsg.h"

#include <ostream>
#include <string>
#include <utility>

namespace qor
{
namespace test
{

struct Report
{
    Report(std::string p_class, std::string p_method, std::string p_message, int p_type)
        : className(std::move(p_class)), methodName(std::move(p_method)),
          message(std::move(p_message)), type(p_type)
    {
    }
    std::string className;
    std::string methodName;
    std::string message;
    int type;
    bool operator==(const Report& p_other) const
    {
        return className == p_other.className && methodName == p_other.methodName &&
               message == p_other.message && type == p_other.type;
    }
};

inline Report asReport(const ErrorMsg& p_msg)
{
    return Report(p_msg.className(), p_msg.methodName(), p_msg.message(), p_msg.errorType());
}

// Googletest finds this by argument-dependent lookup, so it must stay in Report's own namespace
// with this signature; otherwise a failed comparison prints raw bytes. A row shows as "C::m [type]
// gone".
inline void PrintTo(const Report& p_report, std::ostream* p_out)
{
    *p_out << p_report.className << "::" << p_report.methodName << " [" << p_report.type << "] "
           << p_report.message;
}

} // namespace test
} // namespace qor
