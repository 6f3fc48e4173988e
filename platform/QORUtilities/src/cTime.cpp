/*
 * Holds a time in seconds and prints it in the local time zone with English names, as in "Mon Jan
 * 5 09:03:07 2026".
 */
#include "QORUtilities/cTime.h"

#include <cstdio>
#include <ostream>

namespace qor
{

cTime::cTime() : m_time(std::time(nullptr)) {}

cTime::cTime(std::time_t p_time) : m_time(p_time) {}

std::string cTime::toString() const
{
    // Written by hand: strftime would follow the process's LC_TIME.
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    // localtime_r gives null when the year does not fit its field.
    if (!localtime_r(&m_time, &local))
        return "unknown time";
    char buffer[64];
    // tm_year counts from 1900, so 126 prints as 2026; a one-digit day is padded with a blank.
    std::snprintf(buffer, sizeof buffer, "%s %s %2d %02d:%02d:%02d %d", days[local.tm_wday % 7],
                  months[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec, local.tm_year + 1900);
    return buffer;
}

std::ostream& operator<<(std::ostream& p_stream, const cTime& p_time)
{
    return p_stream << p_time.toString();
}

} // namespace qor
