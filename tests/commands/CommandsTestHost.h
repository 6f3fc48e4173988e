#pragma once

// The update tests' host, with the state of the whole database as its state text and objects
// added straight to the database, as a host or a calculation adds them.

#include "../update/UpdateTestHost.h"

#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/VDNObject.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qor
{
namespace test
{

class CommandsTestHost : public UpdateTestHost
{
protected:
    // Every object in path order with every parameter's value and set flag, then the state text
    // of each top-level object (with internal parameters) in path order: what a restored
    // database must equal. Child order is left out, as a re-created object joins its siblings
    // at the end.
    static std::string stateText()
    {
        std::string text = databaseState();
        for (const VDNObject* found : ObjectDB::instance()->getAllObjects())
            if (found->getParentObject() == ObjectDB::instance()->getRoot())
                text += found->getState(VDNObject::ALL_PARAMS);
        return text;
    }

    // Adds an object to the database without the parser knowing it; p_values are set on it.
    void addDirectly(const std::string& p_parentPath, const std::string& p_type,
                     const std::string& p_name,
                     const std::vector<std::pair<std::string, std::string>>& p_values = {})
    {
        std::unique_ptr<VDNObject> added(m_facade->createObject(p_parentPath, p_type, p_name));
        for (const auto& value : p_values)
            added->setValue(value.first, value.second);
        ObjectDB::instance()->addObject(added.get());
        added.release();
    }

    static std::string firstReport()
    {
        return reports().empty() ? std::string("<no report>") : reports().front().message();
    }
};

} // namespace test
} // namespace qor
