/*
 * Writes reports to a stream as they arrive and keeps just a count of the errors. In deliver,
 * kindOf supplies both the printed word and the test for the count, so the two agree; originOf
 * builds text in the form setOrigin takes.
 */
#include "ConsoleReporter.h"

namespace vdnhost
{

ConsoleReporter::ConsoleReporter(std::ostream& p_out) : m_out(p_out) {}

void ConsoleReporter::deliver(const qor::ErrorMsg& p_report)
{
    if (std::string(kindOf(p_report.errorType())) == "error")
        ++m_errorCount;
    if (!m_origin.empty())
        m_out << m_origin << ": ";
    m_out << formatLine(p_report) << '\n';
    m_out.flush();
}

const std::vector<qor::ErrorMsg>& ConsoleReporter::reports() const
{
    // A reference is returned, so the empty list must be a member that outlives the call.
    return m_none;
}

void ConsoleReporter::clear() {}

std::string ConsoleReporter::originOf(const std::string& p_input, std::size_t p_first,
                                      std::size_t p_last)
{
    std::string origin = p_input + ":" + std::to_string(p_first);
    if (p_last > p_first)
        origin += "-" + std::to_string(p_last);
    return origin;
}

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
