/*
 * Keeps prototypes in three maps, keyed by base type, object type and parameter name, and makes
 * new instances by cloning the one found. Registering hands a raw pointer over to its map, which
 * owns it from then on; creating hands back a raw clone that the caller owns. The built-in base
 * types come with the first instance() call, while object types and parameters are added later
 * through addObject and addParam. Lookups by object type that may fail with an exception share
 * findObjectPrototype, which remembers the last entry it found.
 */
#include "QORVDNCore/ObjectFactory.h"

#include "ObjectLayerHooks.h"
#include "QORVDNCore/DataVDNObject.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"

namespace qor
{

namespace
{

const char* const s_className = "ObjectFactory";

} // namespace

ObjectFactory* ObjectFactory::m_instance = nullptr;

// The singleton is stored before the built-in base types register themselves, because their
// registration goes through instance() again.
ObjectFactory* ObjectFactory::instance()
{
    if (m_instance == nullptr) {
        m_instance = new ObjectFactory();
        registerBuiltInBaseTypes();
    }
    return m_instance;
}

// Pointers got from instance() earlier dangle after this. A later instance() call builds a new
// factory that holds the built-in base types alone, so object types and parameters have to be
// added again. Calling it twice is harmless, since deleting null does nothing.
void ObjectFactory::destroyInstance()
{
    delete m_instance;
    m_instance = nullptr;
}

// Meant to run once per factory: a second run would meet the duplicate check in registerBaseType
// and throw.
void ObjectFactory::registerBuiltInBaseTypes()
{
    DataVDNObject::registerBaseType();
    objectlayer::registerAddedBaseTypes(); // the calculated objects of the update layer
}

ObjectFactory::ObjectFactory() = default;

// The object-type and parameter prototypes go first, as they were made from the base types.
ObjectFactory::~ObjectFactory()
{
    // m_lastType points into m_objectTypes, so it is dropped before that map is emptied.
    m_lastType = nullptr;
    m_objectTypes.clear();
    m_params.clear();
    m_baseTypes.clear();
}

// --- registration ---------------------------------------------------------------------------

void ObjectFactory::registerBaseType(const std::string& p_baseType, VDNObject* p_prototype)
{
    if (p_baseType.empty()) {
        throw vdn::error(s_className, "registerBaseType",
                         SystemMsg("Invalid VDNObject. %1 field is empty.").addArg("p_baseType"),
                         errtype::error);
    }
    // A duplicate here is reported as vdn::error, whereas addObject and addParam throw
    // data::duplicate; handlers have to tell them apart.
    if (m_baseTypes.count(p_baseType) != 0) {
        throw vdn::error(s_className, "registerBaseType",
                         SystemMsg("Duplicate data: VDNObject base type '%1' already exists.")
                             .addArg(p_baseType),
                         errtype::error);
    }
    // The entry is made before the prototype is taken: when making it fails, the prototype is
    // still the caller's (a temporary owner would delete it under the caller's hands).
    m_baseTypes[p_baseType].reset(p_prototype);
}

// The key is the type the prototype itself reports. Ownership passes only in the last statement,
// so after any exception the prototype still belongs to the caller.
void ObjectFactory::addObject(VDNObject* p_prototype)
{
    if (p_prototype == nullptr) {
        throw internal::nullPointer(s_className, "addObject", nullInputMessage("p_prototype"),
                                    errtype::error);
    }
    const std::string& type = p_prototype->getType();
    if (type.empty()) {
        throw vdn::error(s_className, "addObject",
                         SystemMsg("Invalid VDNObject. %1 field is empty.").addArg("Type"),
                         errtype::error);
    }
    if (m_objectTypes.count(type) != 0) {
        throw data::duplicate(
            s_className, "addObject",
            SystemMsg("Duplicate data: VDNObject type '%1' already exists.").addArg(type),
            errtype::error);
    }
    m_objectTypes[type].reset(p_prototype);
}

// Ownership follows the same rule as in addObject: a null pointer or a known name throws before
// the map has taken anything.
void ObjectFactory::addParam(ParamDefinition* p_prototype)
{
    if (p_prototype == nullptr) {
        throw internal::nullPointer(s_className, "addParameter", nullInputMessage("p_prototype"),
                                    errtype::error);
    }
    const std::string& name = p_prototype->getName();
    if (m_params.count(name) != 0) {
        throw data::duplicate(
            s_className, "addParameter",
            SystemMsg("Duplicate data: Parameter '%1' already exists.").addArg(name),
            errtype::error);
    }
    m_params[name].reset(p_prototype);
}

// --- creation -------------------------------------------------------------------------------

const VDNObject* ObjectFactory::findObjectPrototype(const std::string& p_type,
                                                    const char* p_method) const
{
    // Requests for one type in a row skip the map search: for types A, A, B the second A costs one
    // string comparison, and B is searched for and becomes the remembered entry. A failed search
    // leaves the remembered entry as it was.
    if (m_lastType != nullptr && m_lastType->first == p_type) {
        return m_lastType->second.get();
    }
    auto found = m_objectTypes.find(p_type);
    if (found == m_objectTypes.end()) {
        // p_method carries the public caller's name, so the error points to createObject or
        // getParamsForObjectType instead of this helper.
        throw data::notFound(s_className, p_method,
                             SystemMsg("Could not find object: %1").addArg(p_type), errtype::error);
    }
    m_lastType = &*found;
    return found->second.get();
}

// A clone whose initialize fails is deleted here: the caller never received it.
VDNObject* ObjectFactory::createObject(const std::string& p_parentPath, const std::string& p_type,
                                       const std::string& p_name) const
{
    std::unique_ptr<VDNObject> object(findObjectPrototype(p_type, "createObject")->clone());
    object->initialize(p_parentPath, p_name);
    return object.release();
}

VDNObject* ObjectFactory::createObject(const std::string& p_type, const std::string& p_name) const
{
    return createObject("", p_type, p_name);
}

// Unlike createObject, this returns the bare clone: initialize is not called on it.
VDNObject* ObjectFactory::createBaseType(const std::string& p_baseType) const
{
    auto found = m_baseTypes.find(p_baseType);
    if (found == m_baseTypes.end()) {
        throw data::notFound(s_className, "createBaseType",
                             SystemMsg("Could not find base type: %1").addArg(p_baseType),
                             errtype::error);
    }
    return found->second->clone();
}

ParamDefinition* ObjectFactory::createParam(const std::string& p_name) const
{
    auto found = m_params.find(p_name);
    if (found == m_params.end()) {
        throw data::notFound(s_className, "createParam",
                             SystemMsg("Could not find parameter: %1").addArg(p_name),
                             errtype::error);
    }
    return found->second->clone();
}

// --- queries --------------------------------------------------------------------------------

bool ObjectFactory::hasObject(const std::string& p_type) const
{
    // Answers without throwing and leaves m_lastType alone.
    return m_objectTypes.count(p_type) != 0;
}

std::vector<std::string> ObjectFactory::getObjectTypes() const
{
    std::vector<std::string> types;
    types.reserve(m_objectTypes.size());
    for (const auto& entry : m_objectTypes) {
        types.push_back(entry.first);
    }
    return types;
}

std::vector<std::string> ObjectFactory::getTypesByCategory(const std::string& p_category) const
{
    std::vector<std::string> types;
    // An empty category gives an empty list, not every type.
    if (p_category.empty()) {
        return types;
    }
    for (const auto& entry : m_objectTypes) {
        // The prototype decides, so one type can be listed under several categories.
        if (entry.second->isA(p_category)) {
            types.push_back(entry.first);
        }
    }
    return types;
}

// An unknown type gives null here, where getParamsForObjectType throws data::notFound.
const ObjectRules* ObjectFactory::getObjectRules(const std::string& p_type) const
{
    auto found = m_objectTypes.find(p_type);
    return found != m_objectTypes.end() ? found->second->getObjectRules() : nullptr;
}

std::map<std::string, std::string> ObjectFactory::getParamsForObjectType(const std::string& p_type,
                                                                         int p_unitsType) const
{
    // The prototype is asked directly, so no object is cloned for the query.
    return findObjectPrototype(p_type, "getParamsForObjectType")->getParams(p_unitsType, false);
}

std::vector<std::string> ObjectFactory::getFilteredParamNames(ParamFilter& p_filter) const
{
    std::vector<std::string> names;
    for (const auto& entry : m_params) {
        // The filter is passed as non-const and sees each parameter once, in map order, so it may
        // keep state between calls. The names collected are the map's keys, which createParam
        // accepts.
        if (p_filter.accept(entry.second.get())) {
            names.push_back(entry.first);
        }
    }
    return names;
}

} // namespace qor
