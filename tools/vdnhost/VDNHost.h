#pragma once

#include "HostOptions.h"
#include "InputReader.h"
#include "ProjectParamsPrinter.h"

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vdnhost
{

class ChangePrinter;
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
//   with nothing of the database left behind; unless the owner says the process ends with run()
//   (leaveLibraryToExit, the program without --free-at-exit): then run() still detaches the
//   host's observers, ends a session being recorded with its trailer and flushes standard
//   output, and the rest is left to the operating system, which takes it back at once where
//   freeing a large database object by object takes long. The files the library writes are
//   complete when their command ends (state and output files are closed by it), and a stream
//   drops unflushed text when destroyed, so leaving them changes no file.
// - --changes switches the change log on after the RULES are read, so what it prints is what
//   the command texts did; --query calls run after the last text and before the dump.
// - Input files (scripts and RULES) are read whole, through the file-system seam, before
//   anything is sent, each into one buffer (InputReader::readAll); the units are cut from views
//   into it. A read error, a line longer than the limit or a file larger than it is bad usage
//   naming the file (status 2), so nothing of a file that could not be read is sent.
//   Standard input is read as it comes (a terminal, or a peer waiting for each answer): on a
//   read error there, the units already complete have run, the one being read is dropped, the
//   error is printed and the status is 2. Running out of memory while reading is reported as an
//   error of type 1, the dump is still printed, and the status is 1.
// - Standard output is flushed and checked before the end: when it could not be written (a full
//   disk, a closed pipe with SIGPIPE ignored) that is printed on standard error and the status
//   is 1, although no report said so.
class VDNHost
{
public:
    // p_interactive: standard input is a terminal (prompt, one unit at a time).
    VDNHost(const HostOptions& p_options, std::istream& p_in, std::ostream& p_out,
            std::ostream& p_err, bool p_interactive);
    ~VDNHost();
    VDNHost(const VDNHost&) = delete;
    VDNHost& operator=(const VDNHost&) = delete;

    // The exit status: 0 without reported errors, 1 with, 2 after a read error on standard
    // input. Bad usage throws UsageError.
    int run();

    // Reads standard input from this file through the file-system seam ("/dev/stdin") instead
    // of the stream given to the constructor, so that its read errors are seen.
    void readStandardInputFrom(const std::string& p_file) { m_stdinFile = p_file; }

    // The process ends when run() returns: the library is not freed (see the decisions above).
    void leaveLibraryToExit() { m_freeLibrary = false; }

    // Where the default RULES are: beside the program, in the share folder of its prefix.
    static std::string defaultRulesFile();

private:
    void bringUp();
    void takeDown();
    void releaseLibrary();
    void finishSession() noexcept;
    std::vector<std::string> rulesFiles() const;
    struct Input
    {
        std::string name;
        std::string text; // as read, line ends and carriage returns kept
    };

    Input readWhole(const std::string& p_file, const std::string& p_what) const;
    std::unique_ptr<InputReader> openStandardInput() const;
    bool loadRules();
    void processInputs();
    void processStandardInput();
    void processWhole(const std::string& p_name, std::string p_text, std::size_t p_lineCount);
    template <typename NextLine>
    void processUnits(const std::string& p_name, NextLine p_next, bool p_interactive);
    void prompt(bool p_continuing);
    void send(const std::string& p_text);
    void printChanges();
    void runQueries();
    void dumpState();
    bool outputWritten();

    HostOptions m_options;
    std::istream& m_in;
    std::ostream& m_out;
    std::ostream& m_err;
    bool m_interactive;
    std::string m_stdinFile;     // empty: m_in
    std::vector<Input> m_inputs; // the files, read before anything is sent
    bool m_stdinFailed = false;
    ConsoleReporter* m_reporter = nullptr; // owned by the error reporter while the host is up
    std::unique_ptr<VerboseReport> m_verbose;
    std::unique_ptr<CommandSet> m_commands;
    std::unique_ptr<ChangePrinter> m_changes;              // set while --changes is in force
    std::unique_ptr<ProjectParamsPrinter> m_projectParams; // with --project-params only
    bool m_up = false;
    bool m_freeLibrary = true;
};

} // namespace vdnhost
