#pragma once

#include <set>
#include <string>

namespace qor
{

// One "name=value" argument of a file command, both parts trimmed.
struct NamedArgument
{
    std::string name;
    std::string value;
};

// Splits at the first "="; an argument without one throws vdn::invalid "Syntax error: %1
// parameters should have the format: %2" (the command's name, "param=value").
NamedArgument parseNamedArgument(const std::string& p_word, const char* p_className,
                                 const char* p_actionName);
// A name not among p_validNames throws vdn::invalid "Invalid parameter in %1: '%2'.".
void requireValidName(const NamedArgument& p_argument, const std::set<std::string>& p_validNames,
                      const char* p_className, const char* p_actionName);

} // namespace qor
