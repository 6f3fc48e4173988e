// Links of parameters whose Remote Type is "expression". They need the expression evaluator's
// lists of the names an expression uses (expressions, variables, fixed locators, user
// functions); until that analysis exists such a parameter makes no scheduler links: it still
// marks its local scheduler pending on every change and is delayed like any reference parameter.

#include "QORVDNCore/GenericVDNObject.h"

namespace qor
{
void GenericVDNObject::makeExpressionParamLinks(ParamDefinition* /*p_param*/,
                                                SchedulerObject* /*p_local*/)
{
}

void GenericVDNObject::removeExpressionParamLinks(ParamDefinition* /*p_param*/,
                                                  const std::string& /*p_previous*/,
                                                  SchedulerObject* /*p_local*/)
{
}

} // namespace qor
