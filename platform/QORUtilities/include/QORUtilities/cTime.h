#pragma once

#include <ctime>
#include <iosfwd>
#include <string>

namespace qor
{

// A moment as local time, written for the headers of session and state files in the fixed,
// locale-independent form "Wed Oct  3 23:02:05 2010" (English names, day padded with a blank).
class cTime
{
public:
    // Now.
    cTime();
    explicit cTime(std::time_t p_time);

    std::time_t value() const { return m_time; }
    std::string toString() const;

private:
    std::time_t m_time;
};

std::ostream& operator<<(std::ostream& p_stream, const cTime& p_time);

} // namespace qor
