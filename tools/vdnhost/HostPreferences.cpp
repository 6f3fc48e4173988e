/*
 * Prints the settings it is handed, one per line, and flushes once after the last.
 */
#include "HostPreferences.h"

#include <ostream>

namespace vdnhost
{

void HostPreferences::handleOtherPreferences(Settings& p_settings)
{
    for (const auto& setting : p_settings)
        *m_out << "preference " << setting.first << " = " << setting.second << '\n';
    m_out->flush();
}

} // namespace vdnhost
