#pragma once

#include <string>

namespace qor
{

// Receives the records of a VDNChangeList, one call per record (VDNChangeList::process). The
// records are handed on exactly as they were recorded; a processor decides what each means to it.
class VDNChangeProcessor
{
public:
    virtual ~VDNChangeProcessor() = default;

    virtual void newObject(const std::string& p_path) = 0;
    virtual void deletedObject(const std::string& p_path) = 0;
    virtual void newParam(const std::string& p_path, const std::string& p_name,
                          const std::string& p_value) = 0;
    virtual void modifiedParam(const std::string& p_path, const std::string& p_name,
                               const std::string& p_newValue, const std::string& p_oldValue) = 0;
    virtual void deletedParam(const std::string& p_path, const std::string& p_name,
                              const std::string& p_value) = 0;
};

} // namespace qor
