#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "QORError/ErrorMsg.h"
#include "QORException/Error.h"

namespace qor
{

// Where the reporter delivers. The host may install its own (a message window, a log); tests
// install one that captures. deliver must not throw; if it does, the reporter swallows it.
class ErrorReportSink
{
public:
    virtual ~ErrorReportSink();
    virtual void deliver(const ErrorMsg& p_report) = 0;
    // The reports kept for inspection, oldest first, and a way to forget them.
    virtual const std::vector<ErrorMsg>& reports() const = 0;
    virtual void clear() = 0;
};

// The default sink: writes each report as one line to standard error (unless the echo is off)
// and keeps the most recent s_keptReports reports, so a long-running host does not grow without
// bound.
class DefaultErrorReportSink : public ErrorReportSink
{
public:
    static constexpr std::size_t s_keptReports = 1000;

    void deliver(const ErrorMsg& p_report) override;
    const std::vector<ErrorMsg>& reports() const override { return m_reports; }
    void clear() override { m_reports.clear(); }

    void setEcho(bool p_echo) { m_echo = p_echo; }
    bool echo() const { return m_echo; }

private:
    std::vector<ErrorMsg> m_reports;
    bool m_echo = true;
};

// The process-wide reporter. Every report operation delivers to the installed sink and never
// throws; callers go on after it.
class ErrorReporter
{
public:
    static ErrorReporter* instance();
    static void destroyInstance();
    static bool hasInstance() { return s_instance != nullptr; }

    ErrorReporter(const ErrorReporter&) = delete;
    ErrorReporter& operator=(const ErrorReporter&) = delete;
    virtual ~ErrorReporter();

    // The error with the given severity in place of its own.
    virtual void report(const Error& p_error, qor::errorType p_errorType) noexcept;
    // The error with its own severity.
    virtual void report(const Error& p_error) noexcept;
    virtual void report(const ErrorMsg& p_message) noexcept;

    // Installs p_sink (null restores a new default sink); returns the sink it replaces.
    std::unique_ptr<ErrorReportSink> setSink(std::unique_ptr<ErrorReportSink> p_sink);
    ErrorReportSink& sink() { return *m_sink; }

    // Shortcuts to the installed sink.
    const std::vector<ErrorMsg>& reports() const { return m_sink->reports(); }
    void clearReports() { m_sink->clear(); }
    // Turns the standard-error echo of the default sink on or off (no effect on other sinks).
    void setEchoToStderr(bool p_echo);

    // The one readable line written for a report, without a line end:
    // "<severity> <errorType> <kind> <class>::<method>: <message>".
    static std::string formatReport(const ErrorMsg& p_report);
    // "fatal" (1), "error" (4), "notice" (8), "warning" (16), "internal" (32), else "error".
    static const char* severityName(qor::errorType p_errorType);

private:
    ErrorReporter();

    static ErrorReporter* s_instance;
    std::unique_ptr<ErrorReportSink> m_sink;
};

} // namespace qor
