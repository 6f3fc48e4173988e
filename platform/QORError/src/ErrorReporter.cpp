/*
 * Turns errors and messages into ErrorMsg records and passes them to the one installed sink. The
 * report overloads for an Error funnel into the one that takes an ErrorMsg, which alone calls
 * deliver. The default sink echoes a formatted line and keeps a bounded list.
 */
#include "QORError/ErrorReporter.h"

#include <iostream>

namespace qor
{

ErrorReportSink::~ErrorReportSink() = default;

void DefaultErrorReportSink::deliver(const ErrorMsg& p_report)
{
    if (m_echo) {
        std::cerr << ErrorReporter::formatReport(p_report) << std::endl;
    }
    // Makes room before appending: with 1000 reports kept, the next one drops the oldest and the
    // size stays 1000.
    if (m_reports.size() >= s_keptReports)
        m_reports.erase(m_reports.begin());
    m_reports.push_back(p_report);
}

ErrorReporter* ErrorReporter::s_instance = nullptr;

ErrorReporter::ErrorReporter() : m_sink(new DefaultErrorReportSink) {}

ErrorReporter::~ErrorReporter() = default;

ErrorReporter* ErrorReporter::instance()
{
    if (!s_instance)
        s_instance = new ErrorReporter;
    return s_instance;
}

void ErrorReporter::destroyInstance()
{
    // The installed sink dies with the reporter, and pointers from earlier instance() calls become
    // invalid. The next instance() call starts again with a default sink.
    delete s_instance;
    s_instance = nullptr;
}

void ErrorReporter::report(const Error& p_error, qor::errorType p_errorType) noexcept
{
    try {
        // Copying the texts can throw, and an exception leaving a noexcept function would
        // terminate the process.
        report(ErrorMsg(p_error, p_errorType));
    } catch (...) {
        // Building the record failed (out of memory); there is nothing left to report with.
    }
}

void ErrorReporter::report(const Error& p_error) noexcept
{
    report(p_error, p_error.getErrorType());
}

void ErrorReporter::report(const ErrorMsg& p_message) noexcept
{
    try {
        m_sink->deliver(p_message);
    } catch (...) {
        // A failing sink must not turn a report into a new error at the caller.
    }
}

std::unique_ptr<ErrorReportSink> ErrorReporter::setSink(std::unique_ptr<ErrorReportSink> p_sink)
{
    // m_sink must never be null, because sink(), reports() and deliver calls dereference it
    // without a test.
    if (!p_sink)
        p_sink.reset(new DefaultErrorReportSink);
    // After the swap p_sink holds the replaced sink, whose ownership goes to the caller.
    m_sink.swap(p_sink);
    return p_sink;
}

void ErrorReporter::setEchoToStderr(bool p_echo)
{
    if (auto* defaultSink = dynamic_cast<DefaultErrorReportSink*>(m_sink.get()))
        defaultSink->setEcho(p_echo);
}

const char* ErrorReporter::severityName(qor::errorType p_errorType)
{
    switch (p_errorType) {
    case 1:
        return "fatal";
    case 8:
        return "notice";
    case 16:
        return "warning";
    case 32:
        return "internal";
    // Both 4 and any number outside the known severities end here.
    default:
        return "error";
    }
}

std::string ErrorReporter::formatReport(const ErrorMsg& p_report)
{
    // An error of family data::notFound with severity 4, class A, method b and message "gone"
    // gives "error 4 data::notFound A::b: gone".
    return std::string(severityName(p_report.errorType())) + " " +
           std::to_string(p_report.errorType()) + " " + p_report.kind() + " " +
           p_report.className() + "::" + p_report.methodName() + ": " + p_report.message();
}

} // namespace qor
