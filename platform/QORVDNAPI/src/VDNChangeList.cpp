#include "QORVDNAPI/VDNChangeList.h"

#include "QORVDNAPI/VDNChangeProcessor.h"

#include <algorithm>
#include <utility>

namespace qor
{

VDNChangeList::VDNChangeList(const std::string& p_name, ChangeListModifierIF* p_modifier,
                             bool p_alwaysUpdateLinks)
    : m_name(p_name), m_modifier(p_modifier), m_alwaysUpdateLinks(p_alwaysUpdateLinks)
{
}

VDNChangeList::~VDNChangeList() = default;

void VDNChangeList::append(Record p_record)
{
    if (p_record.kind == Kind::DeleteObject)
        ++m_objectDeletions;
    m_records.push_back(std::move(p_record));
}

void VDNChangeList::createObject(const std::string& p_path)
{
    append({Kind::CreateObject, p_path, {}, {}, {}});
}

void VDNChangeList::deleteObject(const std::string& p_path)
{
    append({Kind::DeleteObject, p_path, {}, {}, {}});
}

void VDNChangeList::createParam(const std::string& p_path, const std::string& p_name,
                                const std::string& p_value)
{
    append({Kind::CreateParam, p_path, p_name, p_value, {}});
}

void VDNChangeList::deleteParam(const std::string& p_path, const std::string& p_name,
                                const std::string& p_value)
{
    append({Kind::DeleteParam, p_path, p_name, p_value, {}});
}

void VDNChangeList::changeParam(const std::string& p_path, const std::string& p_name,
                                const std::string& p_newValue, const std::string& p_oldValue)
{
    append({Kind::ChangeParam, p_path, p_name, p_newValue, p_oldValue});
}

void VDNChangeList::dispatch(const Record& p_record, VDNChangeProcessor& p_processor)
{
    switch (p_record.kind)
    {
    case Kind::CreateObject:
        p_processor.newObject(p_record.path);
        break;
    case Kind::DeleteObject:
        p_processor.deletedObject(p_record.path);
        break;
    case Kind::CreateParam:
        p_processor.newParam(p_record.path, p_record.name, p_record.value);
        break;
    case Kind::DeleteParam:
        p_processor.deletedParam(p_record.path, p_record.name, p_record.value);
        break;
    case Kind::ChangeParam:
        p_processor.modifiedParam(p_record.path, p_record.name, p_record.value,
                                  p_record.oldValue);
        break;
    }
}

void VDNChangeList::process(int p_direction, VDNChangeProcessor& p_processor) const
{
    process(0, m_records.size(), p_direction, p_processor);
}

void VDNChangeList::process(std::size_t p_begin, std::size_t p_end, int p_direction,
                            VDNChangeProcessor& p_processor) const
{
    // Index loops over a snapshot of the size: a processor that appends to this very list
    // (a copy processor aimed at its source) must not make the replay run forever or read
    // through invalidated iterators.
    const std::size_t end = std::min(p_end, m_records.size());
    if (p_begin >= end)
        return;
    if (p_direction == RECORDED_ORDER)
    {
        for (std::size_t i = p_begin; i < end; ++i)
            dispatch(Record(m_records[i]), p_processor);
    }
    else
    {
        for (std::size_t i = end; i > p_begin; --i)
            dispatch(Record(m_records[i - 1]), p_processor);
    }
}

void VDNChangeList::process(int p_direction, VDNChangeProcessor* p_processor) const
{
    if (p_processor)
        process(p_direction, *p_processor);
}

void VDNChangeList::clear()
{
    m_records.clear();
    m_objectDeletions = 0;
}

void VDNChangeList::truncate(std::size_t p_size)
{
    while (m_records.size() > p_size)
    {
        if (m_records.back().kind == Kind::DeleteObject)
            --m_objectDeletions;
        m_records.pop_back();
    }
}

bool VDNChangeList::updateRemoteSchedulerLinks() const
{
    return m_alwaysUpdateLinks || m_objectDeletions > 0;
}

} // namespace qor
