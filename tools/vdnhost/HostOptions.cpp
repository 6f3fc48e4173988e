/*
 * Turns the arguments after the program name into one HostOptions and holds the help text.
 * parseOptions walks the list once from left to right and offers an option first to the three
 * readers that take a value, then to readSwitch. A reader returns false when the option is not its
 * own, which passes it on, and true once the value is stored. The index is shared by reference, so
 * a reader that takes the next argument as its value also moves the walk past it. Bad usage leaves
 * as a UsageError, so no half-filled options are returned.
 */
#include "HostOptions.h"

#include "ScriptQueries.h"

namespace vdnhost
{
namespace
{
bool isOption(const std::string& p_argument)
{
    // A lone "-" is one character long and so counts as an input, as does an empty argument; "--"
    // passes as an option and is picked out by parseOptions.
    return p_argument.size() > 1 && p_argument[0] == '-';
}

// "--rules FILE" and "--rules=FILE".
bool readRulesOption(const std::vector<std::string>& p_arguments, std::size_t& p_index,
                     HostOptions& p_options)
{
    const std::string& argument = p_arguments[p_index];
    const std::string prefix = "--rules=";
    // An argument shorter than the prefix simply compares unequal, so no length check is needed
    // first. "--rules=" with nothing after it stores an empty name here, which parseOptions
    // refuses after its loop.
    if (argument.compare(0, prefix.size(), prefix) == 0) {
        p_options.rulesFiles.push_back(argument.substr(prefix.size()));
        return true;
    }
    if (argument != "--rules")
        return false;
    if (p_index + 1 >= p_arguments.size())
        throw UsageError("option --rules needs a file name");
    // The next argument is taken whatever it looks like, even if it begins with "-". For "--rules
    // a.vdn b.vdn" the index moves from 0 to 1 here and the caller's loop moves it to 2, so b.vdn
    // becomes an input.
    p_options.rulesFiles.push_back(p_arguments[++p_index]);
    return true;
}

// "--query TEXT" and "--query=TEXT"; the text is checked at once.
bool readQueryOption(const std::vector<std::string>& p_arguments, std::size_t& p_index,
                     HostOptions& p_options)
{
    const std::string& argument = p_arguments[p_index];
    const std::string prefix = "--query=";
    std::string query;
    if (argument.compare(0, prefix.size(), prefix) == 0)
        query = argument.substr(prefix.size());
    else if (argument != "--query")
        return false;
    else if (p_index + 1 >= p_arguments.size())
        throw UsageError("option --query needs a function and its arguments");
    else
        query = p_arguments[++p_index];
    // The result is not kept: the call stands before the push so that a text it throws on ends the
    // parsing here, before any input is read. The text itself is stored.
    parseScriptQuery(query);
    p_options.queries.push_back(query);
    return true;
}

// "--max-line-length N", "--max-input-size N" and their "=N" forms: a count of bytes, at least 1.
bool readLimitOption(const std::vector<std::string>& p_arguments, std::size_t& p_index,
                     HostOptions& p_options)
{
    const std::string& argument = p_arguments[p_index];
    // Each name is paired with a pointer to its field in the caller's options, so both limits
    // share one set of checks and the value is written straight through. When an option is given
    // twice, the later value wins.
    for (auto [name, limit] :
         {std::pair<const char*, std::size_t*>{"--max-line-length", &p_options.limits.maxLineBytes},
          {"--max-input-size", &p_options.limits.maxInputBytes}}) {
        const std::string option = name;
        std::string value;
        // The extra character is the "=", so a longer name that merely starts alike does not
        // match. When the bare option is the last argument, none of the three branches applies:
        // value stays empty and is refused below with the same message as a malformed number.
        if (argument.compare(0, option.size() + 1, option + "=") == 0)
            value = argument.substr(option.size() + 1);
        else if (argument == option && p_index + 1 < p_arguments.size())
            value = p_arguments[++p_index];
        else if (argument != option)
            continue;
        // The order matters: std::stoull throws on an empty text and on one out of range, so both
        // are ruled out before it runs. Eighteen digits are at most 999999999999999999, which fits
        // in 64 bits. Signs, blanks and suffixes such as "64K" fail the digit test, and "000"
        // fails the last one.
        if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos ||
            value.size() > 18 || std::stoull(value) == 0)
            throw UsageError("option " + option + " needs a number of bytes");
        *limit = static_cast<std::size_t>(std::stoull(value));
        return true;
    }
    return false;
}

void readSwitch(const std::string& p_argument, HostOptions& p_options)
{
    // Matches are exact, so "--whole=1" ends in the error below. Switches can turn a setting on
    // but not off, and repeating one changes nothing. "--help" merely sets its flag: parsing goes
    // on, and a bad option after it still throws.
    if (p_argument == "--whole")
        p_options.whole = true;
    else if (p_argument == "--basic-rules")
        p_options.basicRules = true;
    else if (p_argument == "--dump")
        p_options.dump = true;
    else if (p_argument == "--verbose")
        p_options.verbose = true;
    else if (p_argument == "--changes")
        p_options.changes = true;
    else if (p_argument == "--project-params")
        p_options.projectParams = true;
    else if (p_argument == "--free-at-exit")
        p_options.freeAtExit = true;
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
        // This reference stays on the option itself even when a reader advances index, because the
        // argument list is not changed.
        const std::string& argument = p_arguments[index];
        // Once "--" has been seen this test takes everything, so a second "--" becomes an input.
        // Further down, the && chain stops at the first reader that returns true, so readSwitch
        // sees only what all three declined.
        if (optionsEnded || !isOption(argument))
            options.inputs.push_back(argument);
        else if (argument == "--")
            optionsEnded = true;
        else if (!readRulesOption(p_arguments, index, options) &&
                 !readQueryOption(p_arguments, index, options) &&
                 !readLimitOption(p_arguments, index, options))
            readSwitch(argument, options);
    }
    // One check covers both "--rules=" and a separate empty argument. It runs after the loop, so
    // an unknown option anywhere is reported before an empty rules name.
    for (const std::string& rules : options.rulesFiles)
        if (rules.empty())
            throw UsageError("option --rules needs a file name");
    return options;
}

std::string usageText(const std::string& p_program)
{
    // The raw string is printed exactly as laid out here, line breaks and indentation included.
    // The default limits in it are plain text that repeats the initial values of InputLimits (256
    // << 20 is 268435456, 1024 << 20 is 1073741824), so a change there must be made here too.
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
  --basic-rules  read the RULES without the extended rules: no per-type object rules, so the
                 essential and optional parameter lists and the contexts do not apply and an
                 object's state holds only the parameters that were set.
  --whole        send each FILE as one command text instead of one text per unit.
  --dump         after the last text, print the state text of every top-level object
                 (external and internal parameters) on standard output.
  --verbose      start with verbose reporting on, as "> debug verbose_on" does: every
                 notification of the database is printed on standard error.
  --changes      switch the change log on and, after each command text, print on standard
                 output what it hands a host's handler, one line per call:
                 change: onParamChange(/VIEW:Main, Title, "Pressure", true)
  --query "FUNCTION ARG, ARG..."
                 after the last text, call one of the C query functions of a host's
                 script engine and print what it returns ("NULL" when it failed, its
                 report on standard error); may be given several times. The arguments
                 are separated by ",": --query "getParamValue /VIEW:Main, Title".
                 Functions: getParamValue, getParamValueInState, getObjectType,
                 getObjectChildren, getObjectChildrenByCategory, isParameterInState,
                 isObjectCategory, objectExists, getObjectParameters,
                 getObjectParameterInfo, getState, getPreferredUnitFor.
  --max-line-length BYTES
                 refuse an input line longer than BYTES (default 268435456, 256 MiB).
  --max-input-size BYTES
                 refuse an input file larger than BYTES (default 1073741824, 1 GiB).
  --project-params
                 print on standard output what the host's project environment would receive
                 from the fields under PARAMETERIZATION: each XML document of the fields and
                 of a changed response field, and each request to delete a parameter.
  --free-at-exit free the whole database before the program ends, as a leak checker
                 wants it; without it the operating system takes the memory back at exit,
                 which is much faster for a large database. Files are complete either way.
  -h, --help     print this help and exit.
  --             end of options; later arguments are files.

Action lines: ">" then the action word, then its arguments separated by ",":
  > undo
  > updatemode object=/VIEW:Main, mode=suspend
The word runs to the first blank or ","; the rest is split at every ",".

Reports: every report of the library is printed on standard error, one per line:
  <file>:<lines>: <kind> (<type>) <class>::<method>: <message>
where <file>:<lines> names the input and the line (or first-last lines) of the command text
that caused it ("stdin" for standard input), and kind is "error" for types 1, 4 and 32,
"notice" for 8 and "warning" for 16.

Input files and the RULES are read whole before anything is sent: one that cannot be read (a
read error, a line or a size beyond the limits) is named and nothing is sent. Standard input is
read as it comes: on a read error the texts already complete have run, the rest is dropped.

Exit status: 0 when no error was reported, 1 when one was or when standard output could not
be written, 2 for bad usage (unknown option, unreadable file or standard input).
)";
}

} // namespace vdnhost
