/*
 * Fills one parameter's rule fields, with the category "Other" when nothing is given.
 */
#include "QORVDNCore/ParamDefRules.h"

namespace qor
{
ParamDefRules::ParamDefRules() : m_category("Other") {}

// All arguments are strings, so a swap compiles unnoticed; p_type comes third.
ParamDefRules::ParamDefRules(const std::string& p_name, const std::string& p_localType,
                             const std::string& p_remoteType, const std::string& p_type,
                             const std::string& p_default, const std::string& p_category)
    : m_name(p_name), m_type(p_type), m_default(p_default), m_localType(p_localType),
      m_remoteType(p_remoteType), m_category(p_category)
{
}
} // namespace qor
