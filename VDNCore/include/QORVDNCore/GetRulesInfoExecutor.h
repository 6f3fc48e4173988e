#pragma once

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/VDNCoreExport.h"

#include <string>
#include <vector>

namespace qor
{

// "getrulesinfo [type=object|parameter] name=NAME": prints, for a person at the host's command
// line, what the rules and the database say about one object (its children, its external and
// internal parameters with their rules, its scheduler information) or about one parameter name
// (its rules as the first object in path order has them, then every object's raw value). Keys
// and the type are read in any case; the name is kept as written. Changes nothing; every line
// goes to standard output and is flushed.
class VDNCORE_EXPORT GetRulesInfoExecutor : public ActionExecutor
{
public:
    GetRulesInfoExecutor() = default;
    GetRulesInfoExecutor(const GetRulesInfoExecutor&) = default;
    GetRulesInfoExecutor& operator=(const GetRulesInfoExecutor&) = default;
    ~GetRulesInfoExecutor() override;

    void invoke(const std::vector<std::string>& p_words) override;
};

} // namespace qor
