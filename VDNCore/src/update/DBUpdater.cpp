#include "DBUpdater.h"

#include "QORVDNCore/DataVDNObject.h"
#include "QORVDNCore/DependentUpdates.h"
#include "QORVDNCore/GenericVDNObject.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/UnitsVDNObject.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/VDNPath.h"

#include <memory>
#include <string_view>

namespace qor
{

bool DBUpdater::resetIsUnseen(const std::string&, const std::string&)
{
    return false;
}

ObjectDBUpdater::ObjectDBUpdater(ObjectDB* p_db) : m_db(p_db) {}

ObjectDBUpdater::~ObjectDBUpdater() = default;

bool ObjectDBUpdater::hasObject(const std::string& p_path)
{
    return m_db->hasObject(p_path);
}

std::uint64_t ObjectDBUpdater::placeOf(const std::string& p_path)
{
    return m_db->getPlace(p_path);
}

namespace
{
// Makes the object of that parent path, type and name and gives it to the database, which must
// name it p_fullPath (the full form of the path text p_path of the change list).
void addNewObject(ObjectDB& p_db, const std::string& p_path, const std::string& p_fullPath,
                  const std::string& p_parentPath, const std::string& p_type,
                  const std::string& p_name, std::uint64_t p_place)
{
    std::unique_ptr<VDNObject> object(
        ObjectFactory::instance()->createObject(p_parentPath, p_type, p_name));
    // The change list and the database must name the object alike: an object filed under
    // another path (a header without a name, of a type that is no singleton) would never be
    // reached by the parameter changes and the deletion recorded for it, nor by its undo.
    if (object->getPath() != p_fullPath) {
        throw data::invalid(
            "ObjectDBUpdater", "createObject",
            UserMsg("Object '%1' cannot be created: the database would name it '%2'.")
                .addArg(p_path)
                .addArg(object->getPath())
                .str(),
            errtype::error);
    }
    p_db.addObject(object.get(), p_place);
    object.release(); // the database owns it now
}
} // namespace

// A path in full-path form (nearly every one) is split in place; any other is parsed, and the
// object must then be named by its full path.
void ObjectDBUpdater::createObject(const std::string& p_path, std::uint64_t p_place)
{
    std::string_view parent;
    std::string_view type;
    std::string_view name;
    if (VDNPath::splitFullPath(p_path, parent, type, name)) {
        const std::string typeText(type);
        // A singleton's component carries no name: its name is its type.
        addNewObject(*m_db, p_path, p_path, std::string(parent), typeText,
                     name.empty() ? typeText : std::string(name), p_place);
        return;
    }
    const VDNPath path(p_path);
    const std::string& lastName = path.isSingleton() ? path.getLastType() : path.getLastName();
    addNewObject(*m_db, p_path, path.getFullPath(), path.getParentObject().getFullPath(),
                 path.getLastType(), lastName, p_place);
}

void ObjectDBUpdater::deleteObject(const std::string& p_path)
{
    VDNObject* object = m_db->getObjectByPath(p_path);
    if (object == nullptr) {
        return;
    }
    if (!m_dependentUpdates)
        m_dependentUpdates = std::make_unique<DependentUpdates>();
    object->addToDependentUpdates(m_dependentUpdates.get());
    object->deleteAllDependent();
    m_db->deleteObject(p_path);
}

namespace
{
// A class that may override setValue (or see its values change in some other way of its own)
// is any but the library's own data classes.
bool isLibraryDataClass(const VDNObject& p_object)
{
    const std::type_info& type = typeid(p_object);
    return type == typeid(GenericVDNObject) || type == typeid(DataVDNObject) ||
           type == typeid(UnitsVDNObject);
}

// The library's own data classes are set without the undo line that setValue builds and this
// updater would drop; any other class gets its setValue.
void setValueOf(VDNObject& p_object, const std::string& p_name, const std::string& p_value)
{
    if (isLibraryDataClass(p_object)) {
        static_cast<DataVDNObject&>(p_object).assignValue(p_name, p_value);
        return;
    }
    p_object.setValue(p_name, p_value);
}
} // namespace

void ObjectDBUpdater::setParam(const std::string& p_path, const std::string& p_name,
                               const std::string& p_value)
{
    if (VDNObject* object = m_db->getObjectByPath(p_path)) {
        setValueOf(*object, p_name, p_value);
    }
}

void ObjectDBUpdater::unsetParam(const std::string& p_path, const std::string& p_name)
{
    if (VDNObject* object = m_db->getObjectByPath(p_path)) {
        object->unsetParam(p_name);
    }
}

bool ObjectDBUpdater::resetIsUnseen(const std::string& p_path, const std::string& p_name)
{
    const VDNObject* object = m_db->getObjectByPath(p_path);
    if (object == nullptr || !isLibraryDataClass(*object) ||
        object->getObjectChangeNotify() != nullptr || !object->getDependents().empty())
        return false;
    const ParamDefinition* param = object->getParam(p_name);
    return param != nullptr && param->getLocalType().empty();
}

ObjectDBUpdaterNoAction::ObjectDBUpdaterNoAction(ObjectDB* p_db) : m_db(p_db) {}

bool ObjectDBUpdaterNoAction::hasObject(const std::string& p_path)
{
    return m_db->hasObject(p_path);
}

void ObjectDBUpdaterNoAction::createObject(const std::string&, std::uint64_t) {}

std::uint64_t ObjectDBUpdaterNoAction::placeOf(const std::string&)
{
    return 0;
}

void ObjectDBUpdaterNoAction::deleteObject(const std::string&) {}

void ObjectDBUpdaterNoAction::setParam(const std::string& p_path, const std::string& p_name,
                                       const std::string& p_value)
{
    if (VDNObject* object = m_db->getObjectByPath(p_path)) {
        object->setValueWithoutPending(p_name, p_value);
    }
}

void ObjectDBUpdaterNoAction::unsetParam(const std::string&, const std::string&) {}

} // namespace qor
