#pragma once

#include "HostOptions.h"
#include "ProjectParamsPrinter.h"

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vdnhost
{

class CommandSet;
class ConsoleReporter;
class VerboseReport;

// The reference host: brings the library up as a host application does, reads the RULES, sends
// the command texts of its inputs through the facade's external entry, optionally prints the
// state of every top-level object, and takes everything down again.
//
// Standard output carries what the commands print and the dump; standard error every report of
// the library (see ConsoleReporter) and the verbose notifications.
//
// Decisions:
// - Every input file is checked before anything runs: an unreadable one is bad usage (status 2)
//   and no command text is sent, so a typo in the second file name cannot leave half a run.
// - When the RULES cannot be read (a missing file) that is bad usage too; when they are read but
//   the loader refuses them, its error is reported and no command text is sent (status 1).
// - The library's singletons are destroyed at the end, the facade first, so the process ends
//   with nothing of the database left behind.
class VDNHost
{
public:
    // p_interactive: standard input is a terminal (prompt, one unit at a time).
    VDNHost(const HostOptions& p_options, std::istream& p_in, std::ostream& p_out,
            std::ostream& p_err, bool p_interactive);
    ~VDNHost();
    VDNHost(const VDNHost&) = delete;
    VDNHost& operator=(const VDNHost&) = delete;

    // The exit status: 0 without reported errors, 1 with. Bad usage throws UsageError.
    int run();

    // Where the default RULES are: beside the program, in the share folder of its prefix.
    static std::string defaultRulesFile();

private:
    void bringUp();
    void takeDown();
    std::vector<std::string> rulesFiles() const;
    void checkReadable(const std::string& p_file, const std::string& p_what) const;
    bool loadRules();
    void processInputs();
    void processInput(std::istream& p_in, bool p_interactive);
    void processUnits(std::istream& p_in, bool p_interactive);
    void prompt(bool p_continuing);
    void send(const std::string& p_text);
    void dumpState();

    HostOptions m_options;
    std::istream& m_in;
    std::ostream& m_out;
    std::ostream& m_err;
    bool m_interactive;
    ConsoleReporter* m_reporter = nullptr; // owned by the error reporter while the host is up
    std::unique_ptr<VerboseReport> m_verbose;
    std::unique_ptr<CommandSet> m_commands;
    std::unique_ptr<ProjectParamsPrinter> m_projectParams; // with --project-params only
    bool m_up = false;
};

} // namespace vdnhost
