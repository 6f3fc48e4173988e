#pragma once

#include "QORVDNAPI/VDNChangeList.h"
#include "QORVDNAPI/VDNChangeProcessor.h"

#include <string>

namespace qor
{
namespace test
{

// Writes the inverse of every record into a list, in the order received, as the database's
// update processor does for undo: replaying that list in reverse undoes the changes.
class Inverter : public VDNChangeProcessor
{
public:
    VDNChangeList inverse{"inverse"};

    void newObject(const std::string& p_path) override { inverse.deleteObject(p_path); }
    void deletedObject(const std::string& p_path) override { inverse.createObject(p_path); }
    void newParam(const std::string& p_path, const std::string& p_name,
                  const std::string& p_value) override
    {
        inverse.deleteParam(p_path, p_name, p_value);
    }
    void modifiedParam(const std::string& p_path, const std::string& p_name,
                       const std::string& p_new, const std::string& p_old) override
    {
        inverse.changeParam(p_path, p_name, p_old, p_new);
    }
    void deletedParam(const std::string& p_path, const std::string& p_name,
                      const std::string& p_value) override
    {
        inverse.createParam(p_path, p_name, p_value);
    }
};

} // namespace test
} // namespace qor
