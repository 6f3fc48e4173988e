#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace qor
{

// Times a long operation in named sections. It only records: each finished section (and the
// whole operation, with an empty section name) is added to a process-wide list that a host or a
// test may read and clear; nothing is printed. A section ends when the next one is entered, when
// endSection is called, or when the timer is destroyed (also by an exception).
class OperationTimer
{
public:
    struct Record
    {
        std::string timerName;
        std::string sectionName; // empty for the whole operation
        std::chrono::nanoseconds duration;
    };

    explicit OperationTimer(const std::string& p_name);
    OperationTimer(const OperationTimer&) = delete;
    OperationTimer& operator=(const OperationTimer&) = delete;
    ~OperationTimer();

    // Ends the current section, if any, and starts the named one.
    void enterSection(const std::string& p_sectionName);
    void endSection();

    const std::string& name() const { return m_name; }

    // The records, oldest first. At most s_keptRecords are kept: when the list is full, its
    // older half is dropped.
    static const std::vector<Record>& records();
    static void clearRecords();
    static constexpr std::size_t s_keptRecords = 10000;

private:
    using Clock = std::chrono::steady_clock;
    static void addRecord(Record p_record);

    std::string m_name;
    Clock::time_point m_start;
    std::string m_section;
    Clock::time_point m_sectionStart;
    bool m_inSection = false;
};

} // namespace qor
