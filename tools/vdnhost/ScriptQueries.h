#pragma once

#include <string>
#include <vector>

namespace vdnhost
{

// One --query of the command line: an exported C query function and its arguments, written as
// an action line is: the function name runs to the first blank, the rest is split at every ","
// and each argument trimmed ("getObjectParameterInfo /VIEW:Main, Title, default value").
struct ScriptQuery
{
    std::string function;
    std::vector<std::string> arguments;
};

// Throws UsageError for an unknown function or a wrong number of arguments, so a mistyped query
// stops the program before anything runs.
ScriptQuery parseScriptQuery(const std::string& p_text);

// Calls the function through the library's C header, as a host's script engine does, and gives
// the line to print: 'FUNCTION(ARG, ARG) = "text"', '= NULL' for a failed string query (its
// report goes to standard error), or '= 1' / '= 0'. Every returned string is released.
std::string runScriptQuery(const ScriptQuery& p_query);

} // namespace vdnhost
