#pragma once

#include "InputReader.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace vdnhost
{

// A build under AddressSanitizer (or LeakSanitizer) frees the database at exit unless told
// otherwise, so that the leak check at exit stays clean for tests and sanitizer runs.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_LEAK__)
constexpr bool s_freeAtExitByDefault = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
constexpr bool s_freeAtExitByDefault = true;
#else
constexpr bool s_freeAtExitByDefault = false;
#endif
#else
constexpr bool s_freeAtExitByDefault = false;
#endif

// What the command line asks for. Inputs are script files in order; "-" is standard input, and no
// input at all means standard input.
struct HostOptions
{
    std::vector<std::string> rulesFiles; // empty: the default RULES shipped with the program
    std::vector<std::string> inputs;
    // Load the RULES without the extended rules (per-type object rules, contexts): a type's
    // state then holds only the parameters that were set.
    bool basicRules = false;
    bool whole = false;         // each input as one command text instead of one per unit
    bool dump = false;          // the state text of every top-level object after the last text
    bool verbose = false;       // start with verbose reporting on, as "> debug verbose_on" does
    bool projectParams = false; // print what the host's project environment would receive
    bool help = false;
    bool changes = false;             // print the change log after each command text
    std::vector<std::string> queries; // C query calls run after the last text ("--query")
    InputLimits limits;               // --max-line-length, --max-input-size
    // Free the database object by object before the program ends ("--free-at-exit"), for leak
    // checkers; otherwise the operating system takes it back at once.
    bool freeAtExit = s_freeAtExitByDefault;
};

// Bad usage: an unknown option, a missing option value, an unreadable file. The host prints the
// message and exits with status 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name. Options may stand anywhere; "--" ends them, so a
// script file whose name begins with "-" can still be named.
HostOptions parseOptions(const std::vector<std::string>& p_arguments);

// The text of --help.
std::string usageText(const std::string& p_program);

} // namespace vdnhost
