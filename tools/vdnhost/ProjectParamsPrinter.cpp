/*
 * Prints the XML documents and delete requests it is given, each after the name of the call.
 * expressionChanged prints nothing itself but hands the current expression text to
 * ParameterizationVDNObject.
 */
#include "ProjectParamsPrinter.h"

#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/ParameterizationVDNObject.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNObject.h"

namespace vdnhost
{

void ProjectParamsPrinter::setParameters(const std::string& p_xml)
{
    m_out << "setParameters:\n" << p_xml;
}

void ProjectParamsPrinter::updateParameter(const std::string& p_xml)
{
    m_out << "updateParameter:\n" << p_xml;
}

void ProjectParamsPrinter::deleteParameter(const std::string& p_name)
{
    m_out << "deleteParameter: " << p_name << "\n";
}

// A deleted expression has no text, which sends nothing.
void ProjectParamsPrinter::expressionChanged(const std::string& p_name)
{
    const qor::VDNObject* expressions =
        qor::VDNCoreAPI::instance()->getObjectByPath(qor::ExpressionsVDNObject::PATH);
    // The null test must come first, and hasParam must hold before getParam's result is
    // dereferenced below.
    if (expressions == nullptr || !expressions->hasParam(p_name))
        return;
    // A local carrying just the name; its address is valid only until this method returns.
    qor::ParamDefinition expression(p_name, "", "", "", "", "");
    qor::ParameterizationVDNObject::expressionValueChanged(
        &expression, expressions->getParam(p_name)->getExpression());
}

} // namespace vdnhost
