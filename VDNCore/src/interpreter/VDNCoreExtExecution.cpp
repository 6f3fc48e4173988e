// The twelve query functions for the host's script engine, exported with C linkage. Each
// implementation is an ordinary function of strings whose body runs inside the first catch
// ladder (runImplementation); the exported function calls it through the ExtFunctor wrapper,
// which owns the second ladder and the conversion of arguments and results.
//
// Decisions:
// - Error::getMessage of the converted ExtExecutionError is the message alone, so a report reads
//   "Error executing script command: <the original message>".
// - getParamValue finds the object paths among a value's items after their leading blanks
//   ("a, /VIEW:v" as well as "a,/VIEW:v"), since list values are usually written with ", ";
//   the blanks stay where they were. A value without path items comes back unchanged.

#include "QORVDNCore/VDNCoreExtExecution.h"

#include "ExtFunctor.h"

#include "QORVDNCore/EngineUnitSystemHandler.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/Messages.h"
#include "QORException/Errors.h"
#include "QORSystem/Memory.h"
#include "QORUtilities/StringUtilities.h"

#include <string>
#include <vector>

namespace qor
{
namespace extexec
{
namespace
{

using Strings = std::vector<std::string>;

template <typename Body>
auto runImplementation(const char* p_function, Body p_body) -> decltype(p_body())
{
    try {
        callTestHook(p_function);
        return p_body();
    } catch (...) {
        throwExtExecutionError(p_function);
    }
}

bool isBareName(const std::string& p_text)
{
    return !p_text.empty() && p_text.find_first_of("/:") == std::string::npos;
}

VDNObject* getObjectFromNameOrPath(const std::string& p_text)
{
    ObjectDB* database = ObjectDB::instance();
    VDNObject* found = isBareName(p_text)
                           ? database->getOneObjectByName(p_text)
                           : database->getObjectByPath(p_text == "/" ? std::string() : p_text);
    if (found == nullptr)
        throw data::notFound(
            "", "getObjectFromNameOrPath()",
            UserMsg("Object %1 was not found in the VDN database.").addArg(p_text).str(),
            errtype::error);
    return found;
}

// A singleton child is written as its type alone.
std::string childEntry(const VDNObject& p_child)
{
    const std::string& name = p_child.getName();
    if (name.empty() || name == p_child.getType())
        return p_child.getType();
    return p_child.getType() + ":" + name;
}

std::string childList(const std::vector<VDNObject*>& p_children)
{
    Strings entries;
    for (const VDNObject* child : p_children)
        entries.push_back(childEntry(*child));
    return StringUtilities::vectorToString(entries, ",");
}

// The item with its path replaced by the path's last component, its leading blanks kept; false
// when the item is no path.
bool replacePathItem(std::string& p_item)
{
    const std::size_t start = p_item.find_first_not_of(" \t");
    if (start == std::string::npos || p_item[start] != '/')
        return false;
    p_item = p_item.substr(0, start) + StringUtilities::pathBaseName(p_item.substr(start));
    return true;
}

std::string getParamValueImpl(const std::string& p_object, const std::string& p_param)
{
    return runImplementation("getParamValue", [&] {
        const std::string value = getObjectFromNameOrPath(p_object)->getValue(p_param);
        Strings items = StringUtilities::stringToVector(value, ',');
        bool replaced = false;
        for (std::string& item : items)
            replaced = replacePathItem(item) || replaced;
        return replaced ? StringUtilities::vectorToString(items, ",") : value;
    });
}

bool isParameterInStateImpl(const std::string& p_object, const std::string& p_param)
{
    return runImplementation("isParameterInState", [&] {
        return getObjectFromNameOrPath(p_object)->isParameterInState(p_param, VDNObject::ALL_PARAMS,
                                                                     false);
    });
}

// Both steps are themselves implementations: their errors arrive converted and are converted
// once more under this function's name.
std::string getParamValueInStateImpl(const std::string& p_object, const std::string& p_param)
{
    return runImplementation("getParamValueInState", [&] {
        if (!isParameterInStateImpl(p_object, p_param))
            return std::string();
        return getParamValueImpl(p_object, p_param);
    });
}

std::string getObjectTypeImpl(const std::string& p_object)
{
    return runImplementation("getObjectType",
                             [&] { return getObjectFromNameOrPath(p_object)->getType(); });
}

std::string getObjectChildrenImpl(const std::string& p_object, const std::string& p_type)
{
    return runImplementation("getObjectChildren", [&] {
        const VDNObject* parent = getObjectFromNameOrPath(p_object);
        return childList(p_type.empty() ? parent->getChildObjects()
                                        : parent->getChildObjectsByType(p_type));
    });
}

// The parent is never looked up as an object argument: a name that finds no top-level object
// is passed on as it is, and a parent path that names no object gives an empty list.
std::string getObjectChildrenByCategoryImpl(const std::string& p_object,
                                            const std::string& p_category)
{
    return runImplementation("getObjectChildrenByCategory", [&] {
        ObjectDB* database = ObjectDB::instance();
        std::string parentPath = p_object == "/" ? std::string() : p_object;
        if (isBareName(p_object))
            if (const VDNObject* named = database->getObjectByName(p_object))
                parentPath = named->getPath();
        return childList(database->getObjectsByCategory(parentPath, p_category));
    });
}

bool isObjectCategoryImpl(const std::string& p_object, const std::string& p_category)
{
    return runImplementation("isObjectCategory",
                             [&] { return getObjectFromNameOrPath(p_object)->isA(p_category); });
}

// A missing object is the answer 0, not a failure: not-found is caught before the ladder.
bool objectExistsImpl(const std::string& p_object)
{
    try {
        callTestHook("objectExists");
        getObjectFromNameOrPath(p_object);
        return true;
    } catch (const data::notFound&) {
        return false;
    } catch (...) {
        throwExtExecutionError("objectExists");
    }
}

std::string getObjectParametersImpl(const std::string& p_object)
{
    return runImplementation("getObjectParameters", [&] {
        return StringUtilities::vectorToString(
            getObjectFromNameOrPath(p_object)->getParamNames(VDNObject::EXTERNAL_PARAMS), ",");
    });
}

std::string parameterInfo(const ParamDefinition& p_param, const std::string& p_request)
{
    if (p_request == "type")
        return p_param.getType();
    if (p_request == "value")
        return p_param.getValue(false, "", false);
    if (p_request == "default value")
        return p_param.getDefaultValue();
    if (p_request == "allowed values")
        return StringUtilities::setToString(p_param.getAllowedValues(), ",");
    return "Unknown request";
}

std::string getObjectParameterInfoImpl(const std::string& p_object, const std::string& p_param,
                                       const std::string& p_request)
{
    return runImplementation("getObjectParameterInfo", [&] {
        const std::string request = StringUtilities::toLowerCase(p_request);
        const VDNObject* object = getObjectFromNameOrPath(p_object);
        const ParamDefinition* param =
            object->hasParam(p_param) ? object->getParam(p_param) : nullptr;
        if (param == nullptr)
            throw data::notFound("VDNCoreExtExecution", "getObjectParameterInfo()",
                                 UserMsg("Parameter %1 does not exist for object %2.")
                                     .addArg(p_param)
                                     .addArg(p_object)
                                     .str(),
                                 errtype::error);
        return parameterInfo(*param, request);
    });
}

std::string getStateImpl(const std::string& p_path)
{
    return runImplementation("getState",
                             [&] { return ObjectDB::instance()->getState(Strings{p_path}); });
}

std::string getPreferredUnitForImpl(const std::string& p_quantityType)
{
    return runImplementation("getPreferredUnitFor", [&] {
        return EngineUnitSystemHandler::instance()->getPreferredUnitFor(p_quantityType);
    });
}

} // namespace
} // namespace extexec
} // namespace qor

using qor::extexec::CArgument;
using qor::extexec::ExtFunctor;

extern "C" {

char* getParamValue(const char* p_object, const char* p_parameter)
{
    return ExtFunctor<std::string>()(qor::extexec::getParamValueImpl,
                                     CArgument{"p_object", p_object},
                                     CArgument{"p_parameter", p_parameter});
}

char* getParamValueInState(const char* p_object, const char* p_parameter)
{
    return ExtFunctor<std::string>()(qor::extexec::getParamValueInStateImpl,
                                     CArgument{"p_object", p_object},
                                     CArgument{"p_parameter", p_parameter});
}

char* getObjectType(const char* p_object)
{
    return ExtFunctor<std::string>()(qor::extexec::getObjectTypeImpl,
                                     CArgument{"p_object", p_object});
}

char* getObjectChildren(const char* p_object, const char* p_type)
{
    return ExtFunctor<std::string>()(qor::extexec::getObjectChildrenImpl,
                                     CArgument{"p_object", p_object}, CArgument{"p_type", p_type});
}

char* getObjectChildrenByCategory(const char* p_object, const char* p_category)
{
    return ExtFunctor<std::string>()(qor::extexec::getObjectChildrenByCategoryImpl,
                                     CArgument{"p_object", p_object},
                                     CArgument{"p_category", p_category});
}

int isParameterInState(const char* p_object, const char* p_parameter)
{
    return ExtFunctor<bool>()(qor::extexec::isParameterInStateImpl, CArgument{"p_object", p_object},
                              CArgument{"p_parameter", p_parameter});
}

int isObjectCategory(const char* p_object, const char* p_category)
{
    return ExtFunctor<bool>()(qor::extexec::isObjectCategoryImpl, CArgument{"p_object", p_object},
                              CArgument{"p_category", p_category});
}

int objectExists(const char* p_object)
{
    return ExtFunctor<bool>()(qor::extexec::objectExistsImpl, CArgument{"p_object", p_object});
}

char* getObjectParameters(const char* p_object)
{
    return ExtFunctor<std::string>()(qor::extexec::getObjectParametersImpl,
                                     CArgument{"p_object", p_object});
}

char* getObjectParameterInfo(const char* p_object, const char* p_parameter, const char* p_request)
{
    return ExtFunctor<std::string>()(
        qor::extexec::getObjectParameterInfoImpl, CArgument{"p_object", p_object},
        CArgument{"p_parameter", p_parameter}, CArgument{"p_request", p_request});
}

char* getState(const char* p_path)
{
    return ExtFunctor<std::string>()(qor::extexec::getStateImpl, CArgument{"p_path", p_path});
}

char* getPreferredUnitFor(const char* p_quantityType)
{
    return ExtFunctor<std::string>()(qor::extexec::getPreferredUnitForImpl,
                                     CArgument{"p_quantityType", p_quantityType});
}

void extsub_memory_freeString(char* p_string)
{
    qor::extsub::memory::deleteString(p_string);
}

} // extern "C"
