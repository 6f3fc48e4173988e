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
#include "QORUtilities/StringUtilities.h"
#include "QORUtilities/VDNPath.h"

#include <memory>
#include <string_view>

namespace qor
{

bool DBUpdater::resetIsUnseen(const std::string&, const std::string&)
{
    return false;
}

DBUpdater::Handle DBUpdater::handleOf(const std::string&)
{
    return Handle();
}

void DBUpdater::setParamAt(Handle& p_handle, const std::string& p_path, const std::string& p_name,
                           const std::string& p_value)
{
    p_handle = Handle();
    setParam(p_path, p_name, p_value);
}

ObjectDBUpdater::ObjectDBUpdater(ObjectDB* p_db) : m_db(p_db) {}

ObjectDBUpdater::~ObjectDBUpdater() = default;

// What it remembers stays while the lookup epoch does (another database is another epoch: the
// former one's destruction moved it).
void ObjectDBUpdater::restart(ObjectDB* p_db)
{
    m_dependentUpdates.reset();
    if (p_db != m_db) {
        m_object.valid = false;
        m_existing.valid = false;
    }
    m_db = p_db;
}

bool ObjectDBUpdater::isKnown(const Known& p_known, const std::string& p_path)
{
    return p_known.valid && p_known.epoch == ObjectDB::getLookupEpoch() && p_known.path == p_path;
}

void ObjectDBUpdater::remember(Known& p_known, const std::string& p_path, VDNObject* p_object,
                               std::uint64_t p_epoch)
{
    p_known.valid = false; // the assignment may fail
    p_known.path = p_path;
    p_known.object = p_object;
    p_known.epoch = p_epoch;
    p_known.valid = true;
}

// The object remembered answers only for an indexed object named by a path (the root is not
// indexed, and a name without "/" is looked up as a name). What hasObject found stays: only an
// object leaving the database, or another normalisation, could change the answer.
bool ObjectDBUpdater::hasObject(const std::string& p_path)
{
    if (isKnown(m_existing, p_path))
        return true;
    if (p_path.empty() || p_path[0] != '/')
        return m_db->hasObject(p_path);
    if (isKnown(m_object, p_path))
        return m_object.object != m_db->getRoot();
    // A path gives the same index entry to both lookups; the one by path also gives the object,
    // which the records that follow (the resets and the deletion of undo) use.
    const std::uint64_t epoch = ObjectDB::getLookupEpoch();
    VDNObject* object = m_db->getObjectByPath(p_path);
    if (object == nullptr || object == m_db->getRoot())
        return false;
    remember(m_object, p_path, object, epoch);
    remember(m_existing, p_path, nullptr, epoch);
    return true;
}

DBUpdater::Handle ObjectDBUpdater::handleOf(const std::string& p_path)
{
    return isKnown(m_object, p_path) ? Handle{m_object.object, m_object.epoch} : Handle();
}

VDNObject* ObjectDBUpdater::findObject(const std::string& p_path)
{
    if (isKnown(m_object, p_path))
        return m_object.object;
    const std::uint64_t epoch = ObjectDB::getLookupEpoch();
    VDNObject* object = m_db->getObjectByPath(p_path);
    if (object != nullptr)
        remember(m_object, p_path, object, epoch);
    return object;
}

std::uint64_t ObjectDBUpdater::placeOf(const std::string& p_path)
{
    return m_db->getPlace(p_path);
}

namespace
{
// Makes the object of that parent path, type and name and gives it to the database, which must
// name it p_fullPath (the full form of the path text p_path of the change list).
VDNObject* addNewObject(ObjectDB& p_db, const std::string& p_path, const std::string& p_fullPath,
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
    return object.release(); // the database owns it now
}
} // namespace

// A path in full-path form (nearly every one) is split in place; any other is parsed, and the
// object must then be named by its full path. The object made is what a lookup of a path in
// full and simplified form gives next (the database files it under its path), unless something
// left the database meanwhile (the epoch is the one before the object was made).
void ObjectDBUpdater::createObject(const std::string& p_path, std::uint64_t p_place)
{
    std::string_view parent;
    std::string_view type;
    std::string_view name;
    if (VDNPath::splitFullPath(p_path, parent, type, name)) {
        const std::uint64_t epoch = ObjectDB::getLookupEpoch();
        // The path hasObject has just missed is in normal form, so simplified already.
        const bool simplified = m_db->isLastMissed(p_path);
        const std::string typeText(type);
        // A singleton's component carries no name: its name is its type.
        VDNObject* object = addNewObject(*m_db, p_path, p_path, std::string(parent), typeText,
                                         name.empty() ? typeText : std::string(name), p_place);
        if (simplified || StringUtilities::isSimplifiedPath(p_path))
            remember(m_object, p_path, object, epoch);
        return;
    }
    const VDNPath path(p_path);
    const std::string& lastName = path.isSingleton() ? path.getLastType() : path.getLastName();
    addNewObject(*m_db, p_path, path.getFullPath(), path.getParentObject().getFullPath(),
                 path.getLastType(), lastName, p_place);
}

void ObjectDBUpdater::deleteObject(const std::string& p_path)
{
    VDNObject* object = findObject(p_path);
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
        static_cast<DataVDNObject&>(p_object).assignLibraryClassValue(p_name, p_value);
        return;
    }
    p_object.setValue(p_name, p_value);
}
} // namespace

void ObjectDBUpdater::setParam(const std::string& p_path, const std::string& p_name,
                               const std::string& p_value)
{
    if (VDNObject* object = findObject(p_path)) {
        setValueOf(*object, p_name, p_value);
    }
}

// While the lookup epoch stays, the handle's object is what a lookup of its path gives: the
// path is neither compared nor looked up again.
void ObjectDBUpdater::setParamAt(Handle& p_handle, const std::string& p_path,
                                 const std::string& p_name, const std::string& p_value)
{
    const std::uint64_t epoch = ObjectDB::getLookupEpoch();
    if (p_handle.object == nullptr || p_handle.epoch != epoch) {
        p_handle = Handle();
        VDNObject* object = findObject(p_path);
        if (object == nullptr)
            return;
        p_handle = Handle{object, epoch};
    }
    setValueOf(*p_handle.object, p_name, p_value);
}

void ObjectDBUpdater::unsetParam(const std::string& p_path, const std::string& p_name)
{
    if (VDNObject* object = findObject(p_path)) {
        object->unsetParam(p_name);
    }
}

bool ObjectDBUpdater::resetIsUnseen(const std::string& p_path, const std::string& p_name)
{
    const VDNObject* object = findObject(p_path);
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
