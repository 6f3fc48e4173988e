#include "QORUtilities/OperationTimer.h"

namespace qor
{

namespace
{
std::vector<OperationTimer::Record>& recordList()
{
    static std::vector<OperationTimer::Record> s_records;
    return s_records;
}
} // namespace

OperationTimer::OperationTimer(const std::string& p_name) : m_name(p_name), m_start(Clock::now()) {}

OperationTimer::~OperationTimer()
{
    try {
        endSection();
        addRecord(Record{m_name, std::string(), Clock::now() - m_start});
    } catch (...) {
        // Timing is never worth an error of its own (out of memory while recording).
    }
}

void OperationTimer::enterSection(const std::string& p_sectionName)
{
    endSection();
    m_section = p_sectionName;
    m_sectionStart = Clock::now();
    m_inSection = true;
}

void OperationTimer::endSection()
{
    if (!m_inSection)
        return;
    m_inSection = false;
    addRecord(Record{m_name, m_section, Clock::now() - m_sectionStart});
}

const std::vector<OperationTimer::Record>& OperationTimer::records()
{
    return recordList();
}

void OperationTimer::clearRecords()
{
    recordList().clear();
}

void OperationTimer::addRecord(Record p_record)
{
    std::vector<Record>& records = recordList();
    // Dropping the older half at once keeps recording cheap on the hot update path.
    if (records.size() >= s_keptRecords)
        records.erase(records.begin(), records.begin() + s_keptRecords / 2);
    records.push_back(std::move(p_record));
}

} // namespace qor
