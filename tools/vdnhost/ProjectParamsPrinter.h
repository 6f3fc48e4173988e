#pragma once

#include "QORVDNCore/ExpressionsVDNObject.h"
#include "QORVDNCore/ExternalQORInterface.h"

#include <ostream>
#include <string>

namespace vdnhost
{

// Stands for the host's project environment (--project-params): prints every document and
// request the fields under PARAMETERIZATION send, each after a line naming the call:
//   setParameters:      the document of the fields of one kind under a parent
//   updateParameter:    the document of a response field whose expression changed
//   deleteParameter: NAME
// As the expressions' dependency updater it tells the fields when an expression changed, as a
// host application does. Being destroyed withdraws it from the library.
class ProjectParamsPrinter : public qor::external::ExternalQORInterface,
                             public qor::ExpressionDependencyUpdaterIF
{
public:
    explicit ProjectParamsPrinter(std::ostream& p_out) : m_out(p_out) {}

    void setParameters(const std::string& p_xml) override;
    void updateParameter(const std::string& p_xml) override;
    void deleteParameter(const std::string& p_name) override;
    void expressionChanged(const std::string& p_name) override;

private:
    std::ostream& m_out;
};

} // namespace vdnhost
