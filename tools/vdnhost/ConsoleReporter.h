#pragma once

#include "QORError/ErrorReporter.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace vdnhost
{

// The host's sink for the library's error reporter: every report becomes one line on the given
// stream (standard error), "<kind> (<type>) <class>::<method>: <message>". Kind is "notice" for
// type 8, "warning" for type 16 and "error" for every other type (1, 4 and 32 are the ones the
// library uses). A message of several lines is printed as it is, so its later lines follow the
// report line.
//
// While the host sends a unit of its input, every report is preceded by where the unit stands,
// "<file>:<line>: " or "<file>:<first>-<last>: " (setOrigin), so that a user finds the line in
// a long script; reports outside a unit (the RULES load) carry none.
//
// The sink counts the reports of kind "error": the host's exit status depends on whether there
// was one. Reports are not kept beyond the count.
class ConsoleReporter : public qor::ErrorReportSink
{
public:
    explicit ConsoleReporter(std::ostream& p_out);

    void deliver(const qor::ErrorMsg& p_report) override;
    const std::vector<qor::ErrorMsg>& reports() const override;
    void clear() override;

    std::size_t errorCount() const { return m_errorCount; }
    // The prefix of the reports from now on ("" for none).
    void setOrigin(const std::string& p_origin) { m_origin = p_origin; }
    static std::string originOf(const std::string& p_input, std::size_t p_first,
                                std::size_t p_last);

    static const char* kindOf(qor::errorType p_type);
    static std::string formatLine(const qor::ErrorMsg& p_report);

private:
    std::ostream& m_out;
    std::size_t m_errorCount = 0;
    std::string m_origin;
    std::vector<qor::ErrorMsg> m_none;
};

} // namespace vdnhost
