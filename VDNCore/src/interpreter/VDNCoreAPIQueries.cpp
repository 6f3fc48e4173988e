// The facade's read queries: thin forwards to the database, the factory and the objects.

#include "QORVDNCore/VDNCoreAPI.h"

#include "QORVDNCore/Category.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORUtilities/StringUtilities.h"

namespace qor
{

namespace
{
// Passed as the parent path, it turns the database's child queries into the top-level ones.
const char* const TOP_LEVEL = "";

// Refuses an empty argument with data::invalid, naming the facade method and the parameter. Only
// the queries that call it do so; the others hand an empty string on to the database or the
// factory.
void requireArgument(const std::string& p_value, const char* p_method, const char* p_name)
{
    if (p_value.empty())
        throw data::invalid("VDNCoreAPI", p_method, emptyInputMessage(p_name).str(),
                            errtype::error);
}

// Asked for anew on each use and not kept, since the host may destroy the database between two
// calls and a stored pointer would then dangle.
ObjectDB* database()
{
    return ObjectDB::instance();
}

// Builds one string per object by applying p_take, in the order of p_objects and without removing
// duplicates, so result[i] belongs to p_objects[i]. The pointers are dereferenced as they are, so
// the list must not hold null.
template <class F> VDNCoreAPI::NameList collect(const VDNCoreAPI::ObjectList& p_objects, F p_take)
{
    VDNCoreAPI::NameList result;
    result.reserve(p_objects.size());
    for (const VDNObject* object : p_objects)
        result.push_back(p_take(*object));
    return result;
}

VDNCoreAPI::NameList pathsOf(const VDNCoreAPI::ObjectList& p_objects)
{
    return collect(p_objects, [](const VDNObject& p_object) { return p_object.getPath(); });
}

// A singleton's type-and-name string ends in ":"; the host wants its type alone.
VDNCoreAPI::NameList typeNamesOf(const VDNCoreAPI::ObjectList& p_objects)
{
    return collect(p_objects, [](const VDNObject& p_object) {
        std::string typeName = p_object.getTypeNameString();
        // Only one final colon is removed: "Setup:" becomes "Setup", while "Box:Box1" stays whole.
        // The empty() test must come first, because back() on an empty string is undefined.
        if (!typeName.empty() && typeName.back() == ':')
            typeName.pop_back();
        return typeName;
    });
}
// Common end of the four object parameter queries, which differ only in how they find the object
// and in p_internal. A null object gives an empty map, so the caller cannot tell an unknown object
// from one without parameters.
std::map<std::string, std::string> paramsOf(const VDNObject* p_object, int p_unitsType, bool p_flag,
                                            bool p_internal)
{
    if (!p_object)
        return {};
    return p_internal ? p_object->getInternalParams(p_unitsType, p_flag)
                      : p_object->getParams(p_unitsType, p_flag);
}
} // namespace

VDNObject* VDNCoreAPI::getObjectByPath(const std::string& p_path) const
{
    return database()->getObjectByPath(p_path);
}

VDNObject* VDNCoreAPI::getTopObjectByName(const std::string& p_name) const
{
    return database()->getObjectByName(p_name);
}

VDNObject* VDNCoreAPI::getOneObjectByName(const std::string& p_name) const
{
    return database()->getOneObjectByName(p_name);
}

// This and the other Cached... queries pass on the reference they get from the database without
// copying the list. The queries that return an ObjectList or a NameList give the caller a list of
// its own.
const CachedObjectList& VDNCoreAPI::getAllObjectsByName(const std::string& p_name) const
{
    return database()->getAllObjectsByName(p_name);
}

const CachedObjectList& VDNCoreAPI::getAllObjectsByType(const std::string& p_type) const
{
    return database()->getAllObjectsByType(p_type);
}

const CachedObjectList& VDNCoreAPI::getObjectsByCategory(const std::string& p_category) const
{
    return database()->getAllObjectsByCategory(p_category);
}

const CachedPathList& VDNCoreAPI::getObjectPathsByType(const std::string& p_type) const
{
    return database()->getAllObjectPathsByType(p_type);
}

const CachedPathList& VDNCoreAPI::getObjectPathsByCategory(const std::string& p_category) const
{
    return database()->getAllObjectPathsByCategory(p_category);
}

void VDNCoreAPI::getObjectsWithParameter(const std::string& p_param, PathValueList& p_out) const
{
    database()->getObjectsWithParameter(p_param, p_out);
}

// Goes straight to the factory and not through processVDN(), so the facade itself neither counts a
// parse level nor sends its parse notifications here. The method can be const because the facade's
// own members do not change, though an object is created.
VDNObject* VDNCoreAPI::createObject(const std::string& p_parentPath, const std::string& p_type,
                                    const std::string& p_name) const
{
    return ObjectFactory::instance()->createObject(p_parentPath, p_type, p_name);
}

VDNObject* VDNCoreAPI::createObject(const std::string& p_type, const std::string& p_name) const
{
    return ObjectFactory::instance()->createObject(p_type, p_name);
}

// An empty path is an error here and throws; it is not answered with false, as toValidatedPath()
// does.
bool VDNCoreAPI::hasObject(const std::string& p_path) const
{
    requireArgument(p_path, "hasObject", "p_path");
    return database()->hasObject(p_path);
}

bool VDNCoreAPI::hasObjectGotParam(const std::string& p_path, const std::string& p_param) const
{
    // Both arguments are checked before the database is asked. When both are empty, the error
    // names p_path.
    requireArgument(p_path, "hasObjectGotParam", "p_path");
    requireArgument(p_param, "hasObjectGotParam", "p_param");
    const VDNObject* object = database()->getObjectByPath(p_path);
    // False stands for two cases: there is no such object, or the object lacks the parameter.
    return object && object->hasParam(p_param);
}

// Makes the same database call as getTopObjectsByType() and so gives the same list.
// getAllObjectsByType() uses a different database query.
VDNCoreAPI::ObjectList VDNCoreAPI::getObjectsByType(const std::string& p_type) const
{
    return database()->getObjectsByType(TOP_LEVEL, p_type);
}

VDNCoreAPI::ObjectList VDNCoreAPI::getTopObjectsByType(const std::string& p_type) const
{
    return database()->getObjectsByType(TOP_LEVEL, p_type);
}

VDNCoreAPI::ObjectList VDNCoreAPI::getChildObjectsByType(const std::string& p_parentPath,
                                                         const std::string& p_type) const
{
    return database()->getObjectsByType(p_parentPath, p_type);
}

VDNCoreAPI::ObjectList VDNCoreAPI::getChildObjectsByCategory(const std::string& p_parentPath,
                                                             const std::string& p_category) const
{
    return database()->getObjectsByCategory(p_parentPath, p_category);
}

VDNCoreAPI::ObjectList VDNCoreAPI::getTopObjectsByCategory(const std::string& p_category) const
{
    return database()->getObjectsByCategory(TOP_LEVEL, p_category);
}

// The path, name and type name queries work in two steps: the matching object query finds the
// objects, then a helper turns them into strings. A change to the object query therefore changes
// these results too.
VDNCoreAPI::NameList VDNCoreAPI::getChildObjectPathsByType(const std::string& p_parentPath,
                                                           const std::string& p_type) const
{
    return pathsOf(getChildObjectsByType(p_parentPath, p_type));
}

VDNCoreAPI::NameList VDNCoreAPI::getTopObjectPathsByType(const std::string& p_type) const
{
    return pathsOf(getTopObjectsByType(p_type));
}

VDNCoreAPI::NameList VDNCoreAPI::getChildObjectPathsByCategory(const std::string& p_parentPath,
                                                               const std::string& p_category) const
{
    return pathsOf(getChildObjectsByCategory(p_parentPath, p_category));
}

VDNCoreAPI::NameList VDNCoreAPI::getTopObjectPathsByCategory(const std::string& p_category) const
{
    return pathsOf(getTopObjectsByCategory(p_category));
}

VDNCoreAPI::NameList VDNCoreAPI::getChildObjectNamesByType(const std::string& p_parentPath,
                                                           const std::string& p_type) const
{
    return collect(getChildObjectsByType(p_parentPath, p_type),
                   [](const VDNObject& p_object) { return p_object.getName(); });
}

// Reuses the child query with the top-level parent, so both take the names in the same way.
VDNCoreAPI::NameList VDNCoreAPI::getTopObjectNamesByType(const std::string& p_type) const
{
    return getChildObjectNamesByType(TOP_LEVEL, p_type);
}

// The list has one element per object, not per type, so equal strings can occur more than once.
VDNCoreAPI::NameList
VDNCoreAPI::getChildObjectTypeNamesByCategory(const std::string& p_parentPath,
                                              const std::string& p_category) const
{
    return typeNamesOf(getChildObjectsByCategory(p_parentPath, p_category));
}

VDNCoreAPI::NameList
VDNCoreAPI::getTopObjectTypeNamesByCategory(const std::string& p_category) const
{
    return typeNamesOf(getTopObjectsByCategory(p_category));
}

// Checks a path, or turns an object name into its path in place. If the object named "Box1" has
// the path "/Box1", the text "Box1" is rewritten to "/Box1" and the result is true; the text
// "/Box1" is only looked up. Whenever the result is false, p_text is unchanged, and an empty text
// gives false without an exception.
bool VDNCoreAPI::toValidatedPath(std::string& p_text) const
{
    if (p_text.empty())
        return false;
    // The database answers a text without a leading "/" as a name, so asking it for a path first
    // would accept the bare name and leave it unconverted.
    if (p_text[0] == '/')
        return database()->hasObject(p_text);
    // The name lookup is the one getTopObjectByName() uses, so both find the same object for a
    // name.
    const VDNObject* object = database()->getObjectByName(p_text);
    if (!object)
        return false;
    p_text = object->getPath();
    return true;
}

std::string VDNCoreAPI::getState(const std::vector<std::string>& p_paths) const
{
    return database()->getState(p_paths);
}

// Splits the text at commas and calls the vector overload: "/A,/B" asks for the two paths "/A" and
// "/B". A path that contains a comma itself has to go through the vector overload.
std::string VDNCoreAPI::getState(const std::string& p_paths) const
{
    return getState(StringUtilities::splitValue(p_paths, ','));
}

// Types come from the factory and not from the objects now in the database.
VDNCoreAPI::NameList VDNCoreAPI::getTypesByCategory(const std::string& p_category) const
{
    return ObjectFactory::instance()->getTypesByCategory(p_category);
}

VDNCoreAPI::NameList VDNCoreAPI::getCategories() const
{
    return Category::getCategories();
}

VDNCoreAPI::NameList VDNCoreAPI::getObjectTypes() const
{
    return ObjectFactory::instance()->getObjectTypes();
}

// An empty path throws, but a path without an object gives an empty string. getObjectExternalVDN()
// follows the same rules and differs only in asking for EXTERNAL_PARAMS.
std::string VDNCoreAPI::getObjectVDN(const std::string& p_path) const
{
    requireArgument(p_path, "getObjectVDN", "p_path");
    const VDNObject* object = database()->getObjectByPath(p_path);
    return object ? object->getState(VDNObject::ALL_PARAMS) : std::string();
}

std::string VDNCoreAPI::getObjectExternalVDN(const std::string& p_path) const
{
    requireArgument(p_path, "getObjectExternalVDN", "p_path");
    const VDNObject* object = database()->getObjectByPath(p_path);
    return object ? object->getState(VDNObject::EXTERNAL_PARAMS) : std::string();
}

// The parameter queries come in pairs: the ...ByPath form finds the object by path, the other by
// name through getObjectByName(). The last argument to paramsOf() chooses between getParams()
// (false) and getInternalParams() (true).
std::map<std::string, std::string>
VDNCoreAPI::getObjectParamsByPath(const std::string& p_path, int p_unitsType, bool p_flag) const
{
    requireArgument(p_path, "getObjectParamsByPath", "p_path");
    return paramsOf(database()->getObjectByPath(p_path), p_unitsType, p_flag, false);
}

std::map<std::string, std::string> VDNCoreAPI::getObjectParams(const std::string& p_name,
                                                               int p_unitsType, bool p_flag) const
{
    requireArgument(p_name, "getObjectParams", "p_name");
    return paramsOf(database()->getObjectByName(p_name), p_unitsType, p_flag, false);
}

std::map<std::string, std::string>
VDNCoreAPI::getObjectInternalParamsByPath(const std::string& p_path, int p_unitsType,
                                          bool p_flag) const
{
    requireArgument(p_path, "getObjectInternalParamsByPath", "p_path");
    return paramsOf(database()->getObjectByPath(p_path), p_unitsType, p_flag, true);
}

// The units type and the flag are handed to the object unchanged, as in the other object parameter
// queries.
std::map<std::string, std::string>
VDNCoreAPI::getObjectInternalParams(const std::string& p_name, int p_unitsType, bool p_flag) const
{
    requireArgument(p_name, "getObjectInternalParams", "p_name");
    return paramsOf(database()->getObjectByName(p_name), p_unitsType, p_flag, true);
}

// Needs no object: the factory is asked about the type itself. Only an empty type is refused here;
// how an unknown type is answered is up to the factory.
std::map<std::string, std::string> VDNCoreAPI::getParamsForObjectType(const std::string& p_type,
                                                                      int p_unitsType) const
{
    requireArgument(p_type, "getParamsForObjectType", "p_type");
    return ObjectFactory::instance()->getParamsForObjectType(p_type, p_unitsType);
}

} // namespace qor
