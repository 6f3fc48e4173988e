#include "HostOptions.h"

namespace vdnhost
{
namespace
{
bool isOption(const std::string& p_argument)
{
    return p_argument.size() > 1 && p_argument[0] == '-';
}

// "--rules FILE" and "--rules=FILE".
bool readRulesOption(const std::vector<std::string>& p_arguments, std::size_t& p_index,
                     HostOptions& p_options)
{
    const std::string& argument = p_arguments[p_index];
    const std::string prefix = "--rules=";
    if (argument.compare(0, prefix.size(), prefix) == 0) {
        p_options.rulesFiles.push_back(argument.substr(prefix.size()));
        return true;
    }
    if (argument != "--rules")
        return false;
    if (p_index + 1 >= p_arguments.size())
        throw UsageError("option --rules needs a file name");
    p_options.rulesFiles.push_back(p_arguments[++p_index]);
    return true;
}

void readSwitch(const std::string& p_argument, HostOptions& p_options)
{
    if (p_argument == "--whole")
        p_options.whole = true;
    else if (p_argument == "--dump")
        p_options.dump = true;
    else if (p_argument == "--verbose")
        p_options.verbose = true;
    else if (p_argument == "--project-params")
        p_options.projectParams = true;
    else if (p_argument == "--help" || p_argument == "-h")
        p_options.help = true;
    else
        throw UsageError("unknown option '" + p_argument + "' (see --help)");
}
} // namespace

HostOptions parseOptions(const std::vector<std::string>& p_arguments)
{
    HostOptions options;
    bool optionsEnded = false;
    for (std::size_t index = 0; index < p_arguments.size(); ++index) {
        const std::string& argument = p_arguments[index];
        if (optionsEnded || !isOption(argument))
            options.inputs.push_back(argument);
        else if (argument == "--")
            optionsEnded = true;
        else if (!readRulesOption(p_arguments, index, options))
            readSwitch(argument, options);
    }
    for (const std::string& rules : options.rulesFiles)
        if (rules.empty())
            throw UsageError("option --rules needs a file name");
    return options;
}

std::string usageText(const std::string& p_program)
{
    return "Usage: " + p_program +
           " [OPTION]... [FILE]...\n"
           R"(Send VDN command texts to the object database, as a host application does.

Each FILE is read in order; with no FILE, or when FILE is "-", standard input is read.
Every top-level object block (a header line "TYPE:NAME" to its matching "END") and every
top-level action line (a line beginning with ">") is sent as one command text, so each is one
undo step and a failing one is rolled back alone. On a terminal the program prompts and sends
each unit as soon as it is complete.

Options:
  --rules FILE   read the RULES definition (object types, parameters, categories) from FILE;
                 may be given several times, the files are read in order. Without it the
                 default RULES shipped with the program are read.
  --whole        send each FILE as one command text instead of one text per unit.
  --dump         after the last text, print the state text of every top-level object
                 (external and internal parameters) on standard output.
  --verbose      start with verbose reporting on, as "> debug verbose_on" does: every
                 notification of the database is printed on standard error.
  --project-params
                 print on standard output what the host's project environment would receive
                 from the fields under PARAMETERIZATION: each XML document of the fields and
                 of a changed response field, and each request to delete a parameter.
  -h, --help     print this help and exit.
  --             end of options; later arguments are files.

Action lines: ">" then the action word, then its arguments separated by ",":
  > undo
  > updatemode object=/VIEW:Main, mode=suspend
The word runs to the first blank or ","; the rest is split at every ",".

Reports: every report of the library is printed on standard error, one per line:
  <kind> (<type>) <class>::<method>: <message>
where kind is "error" for types 1, 4 and 32, "notice" for 8 and "warning" for 16.

Exit status: 0 when no error was reported, 1 when one was, 2 for bad usage (unknown option,
unreadable file).
)";
}

} // namespace vdnhost
