/*
 * Checks and runs one query text against a fixed table of the library's exported C query
 * functions. Parsing cuts the text into a name and arguments and settles both against the table;
 * running looks the name up again and calls through the entry found. The entries read their
 * arguments by index without a check, so a query must come from the parser or hold at least as
 * many arguments as its entry's arity.
 */
#include "ScriptQueries.h"

#include "HostOptions.h"

#include "QORVDNCore/VDNCoreExtExecution.h"

#include "QORUtilities/StringUtilities.h"

#include <cstddef>

namespace vdnhost
{
namespace
{
using Args = std::vector<std::string>;

// Each exported function once: its name, how many arguments it takes, and a call that hands
// back what a script would get (a released string, or "NULL", or "1"/"0").
struct QueryFunction
{
    const char* name;
    // Must match the highest index the call reads plus one, because this number is all that keeps
    // the call inside the argument vector.
    std::size_t arity;
    std::string (*call)(const Args& p_args);
};

// Takes ownership of p_result: the text is copied first, then the buffer goes back through the
// library's own free function. An empty result prints as a pair of quotes, which keeps it apart
// from NULL.
std::string taken(char* p_result)
{
    if (p_result == nullptr)
        return "NULL";
    std::string text = "\"" + std::string(p_result) + "\"";
    extsub_memory_freeString(p_result);
    return text;
}

std::string flag(int p_result)
{
    return p_result != 0 ? "1" : "0";
}

// The pointer stays valid only while p_args is alive and unchanged, which holds for the length of
// one call.
const char* c(const Args& p_args, std::size_t p_index)
{
    return p_args[p_index].c_str();
}

const std::vector<QueryFunction>& queryFunctions()
{
    // Built on the first call and kept until the program exits, so the pointers findFunction gives
    // out into it stay valid.
    static const std::vector<QueryFunction> functions = {
        {"getParamValue", 2, [](const Args& a) { return taken(getParamValue(c(a, 0), c(a, 1))); }},
        {"getParamValueInState", 2,
         [](const Args& a) { return taken(getParamValueInState(c(a, 0), c(a, 1))); }},
        {"getObjectType", 1, [](const Args& a) { return taken(getObjectType(c(a, 0))); }},
        {"getObjectChildren", 2,
         [](const Args& a) { return taken(getObjectChildren(c(a, 0), c(a, 1))); }},
        {"getObjectChildrenByCategory", 2,
         [](const Args& a) { return taken(getObjectChildrenByCategory(c(a, 0), c(a, 1))); }},
        {"isParameterInState", 2,
         [](const Args& a) { return flag(isParameterInState(c(a, 0), c(a, 1))); }},
        {"isObjectCategory", 2,
         [](const Args& a) { return flag(isObjectCategory(c(a, 0), c(a, 1))); }},
        {"objectExists", 1, [](const Args& a) { return flag(objectExists(c(a, 0))); }},
        {"getObjectParameters", 1,
         [](const Args& a) { return taken(getObjectParameters(c(a, 0))); }},
        {"getObjectParameterInfo", 3,
         [](const Args& a) { return taken(getObjectParameterInfo(c(a, 0), c(a, 1), c(a, 2))); }},
        {"getState", 1, [](const Args& a) { return taken(getState(c(a, 0))); }},
        {"getPreferredUnitFor", 1,
         [](const Args& a) { return taken(getPreferredUnitFor(c(a, 0))); }},
    };
    return functions;
}

// The match is exact, including case; null means the name is not in the table.
const QueryFunction* findFunction(const std::string& p_name)
{
    for (const QueryFunction& function : queryFunctions())
        if (p_name == function.name)
            return &function;
    return nullptr;
}

} // namespace

ScriptQuery parseScriptQuery(const std::string& p_text)
{
    const std::string text = qor::StringUtilities::removeWhitespace(p_text);
    // Without a blank this is npos and the whole text becomes the name, so "getState" alone has 0
    // arguments and is refused below, as its arity is 1.
    const std::size_t blank = text.find_first_of(" \t");
    ScriptQuery query;
    query.function = text.substr(0, blank);
    // "getParamValue /VIEW:Main, Title" gives two arguments, "/VIEW:Main" and "Title", matching
    // arity 2. An argument cannot contain a comma itself.
    if (blank != std::string::npos)
        query.arguments = qor::StringUtilities::stringToVector(text.substr(blank + 1), ',', true);
    const QueryFunction* function = findFunction(query.function);
    if (function == nullptr)
        throw UsageError("--query: unknown function '" + query.function + "' (see --help)");
    if (query.arguments.size() != function->arity)
        throw UsageError("--query: " + query.function + " takes " +
                         std::to_string(function->arity) + " argument" +
                         (function->arity == 1 ? "" : "s") + " separated by \",\", not " +
                         std::to_string(query.arguments.size()));
    return query;
}

std::string runScriptQuery(const ScriptQuery& p_query)
{
    std::string line = p_query.function + "(";
    for (std::size_t index = 0; index < p_query.arguments.size(); ++index)
        line += (index == 0 ? "" : ", ") + p_query.arguments[index];
    const QueryFunction* function = findFunction(p_query.function);
    // The NULL branch covers a query that was filled in by hand with an unknown name; parsed ones
    // always find their entry.
    return line + ") = " + (function != nullptr ? function->call(p_query.arguments) : "NULL");
}

} // namespace vdnhost
