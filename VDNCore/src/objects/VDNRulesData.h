#pragma once

// Internal to the rules loader: the scratch data of one object definition and the one place its
// errors are built.

#include "QORVDNCore/ObjectRulesDef.h"
#include "QORVDNCore/VDNRules.h"

#include <map>
#include <set>
#include <string>

namespace qor
{
struct VDNRules::ProcessedObjectData
{
    std::set<std::string> schedulerTypes;
    // Every name of the essential, optional, default and internal lists, of the object and of
    // its contexts: the parameters the prototype gets.
    std::set<std::string> listedParams;
    std::set<std::string> internalParams;
    std::set<std::string> allowedOptions;
    std::string defaultOption;
    std::map<std::string, RulesPtr> localParamRules;
    TypeContextParamRules contextParamRules;
    ObjectRulesDef rulesDef;
};

namespace rules
{
// A vdn::invalid of the loader (class "VDNRules", error type 4).
[[noreturn]] void throwInvalid(const char* p_method, const std::string& p_message);
// "Scheduler type '%1' is not recognized." unless the type is among the known ones.
void requireSchedulerType(const std::string& p_type, const std::set<std::string>& p_known,
                          const char* p_method);
} // namespace rules
} // namespace qor
