#include "ConsoleReporter.h"

namespace vdnhost
{

ConsoleReporter::ConsoleReporter(std::ostream& p_out) : m_out(p_out) {}

void ConsoleReporter::deliver(const qor::ErrorMsg& p_report)
{
    if (std::string(kindOf(p_report.errorType())) == "error")
        ++m_errorCount;
    m_out << formatLine(p_report) << '\n';
    m_out.flush();
}

const std::vector<qor::ErrorMsg>& ConsoleReporter::reports() const
{
    return m_none;
}

void ConsoleReporter::clear() {}

const char* ConsoleReporter::kindOf(qor::errorType p_type)
{
    switch (p_type) {
    case 8:
        return "notice";
    case 16:
        return "warning";
    default:
        return "error";
    }
}

std::string ConsoleReporter::formatLine(const qor::ErrorMsg& p_report)
{
    return std::string(kindOf(p_report.errorType())) + " (" + std::to_string(p_report.errorType()) +
           ") " + p_report.className() + "::" + p_report.methodName() + ": " + p_report.message();
}

} // namespace vdnhost
