#pragma once

#include <cstdint>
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
    // A new object that is to stand at p_place among its siblings (see VDNChangeList::Record);
    // a processor to which the order of siblings means nothing takes it as newObject.
    virtual void newObjectAt(const std::string& p_path, std::uint64_t p_place)
    {
        static_cast<void>(p_place);
        newObject(p_path);
    }
    virtual void deletedObject(const std::string& p_path) = 0;
    virtual void newParam(const std::string& p_path, const std::string& p_name,
                          const std::string& p_value) = 0;
    virtual void modifiedParam(const std::string& p_path, const std::string& p_name,
                               const std::string& p_newValue, const std::string& p_oldValue) = 0;
    virtual void deletedParam(const std::string& p_path, const std::string& p_name,
                              const std::string& p_value) = 0;
};

} // namespace qor
