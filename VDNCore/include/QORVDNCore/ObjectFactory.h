#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include "QORUtilities/NonCopyable.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qor
{

class ObjectRules;
class ParamDefinition;
class VDNObject;

// The process-wide registry of prototypes from which every object and every parameter is made:
// object types (keyed by the prototype's type), base types (object classes, keyed by class name)
// and parameters (keyed by the prototype's name). Every listing is in byte-wise key order.
//
// Ownership: a successful registration hands the prototype to the factory, which deletes it with
// itself; a registration that fails leaves the prototype with the caller. What createObject,
// createBaseType and createParam return belongs to the caller (an object until it is added to
// the database, a parameter until it is added to an object).
//
// Decisions:
// - Base-type prototypes are owned like the others: the built-in ones and those of the library's
//   own classes are made with new for the factory, and a host registers its prototypes the same
//   way (a prototype the factory must not delete cannot be registered).
// - createObject deletes the clone when its initialize throws; the error passes on.
class VDNCORE_EXPORT ObjectFactory : private NonCopyable
{
public:
    // The host's choice of parameter prototypes for getFilteredParamNames.
    class VDNCORE_EXPORT ParamFilter
    {
    public:
        virtual bool accept(const ParamDefinition* p_param) = 0;

    protected:
        ~ParamFilter() = default;
    };

    // The first call creates the factory and registers the base types "DataVDNObject" and
    // "GenericVDNObject".
    static ObjectFactory* instance();
    static void destroyInstance();
    static bool hasInstance() { return m_instance != nullptr; }
    virtual ~ObjectFactory();

    // Registration.
    void registerBaseType(const std::string& p_baseType, VDNObject* p_prototype);
    void addObject(VDNObject* p_prototype);
    void addParam(ParamDefinition* p_prototype);

    // Creation: a clone of the prototype, owned by the caller.
    VDNObject* createObject(const std::string& p_parentPath, const std::string& p_type,
                            const std::string& p_name) const;
    VDNObject* createObject(const std::string& p_type, const std::string& p_name) const;
    VDNObject* createBaseType(const std::string& p_baseType) const;
    ParamDefinition* createParam(const std::string& p_name) const;

    // Queries.
    bool hasObject(const std::string& p_type) const;
    std::vector<std::string> getObjectTypes() const;
    std::vector<std::string> getTypesByCategory(const std::string& p_category) const;
    // The type's shared rules, or null when the type is not registered or has none.
    const ObjectRules* getObjectRules(const std::string& p_type) const;
    // The prototype's external parameters as name to value text; units type 0 converts quantity
    // values to the user's units, any other value gives them as stored.
    std::map<std::string, std::string> getParamsForObjectType(const std::string& p_type,
                                                              int p_unitsType) const;
    std::vector<std::string> getFilteredParamNames(ParamFilter& p_filter) const;

private:
    ObjectFactory();
    static void registerBuiltInBaseTypes();
    const VDNObject* findObjectPrototype(const std::string& p_type, const char* p_method) const;

    static ObjectFactory* m_instance;

    std::map<std::string, std::unique_ptr<VDNObject>> m_objectTypes;
    // The entry findObjectPrototype found last (objects are made many of one type in a row);
    // entries are only ever added until the factory goes, so it stays valid.
    mutable const std::pair<const std::string, std::unique_ptr<VDNObject>>* m_lastType = nullptr;
    std::map<std::string, std::unique_ptr<VDNObject>> m_baseTypes;
    std::map<std::string, std::unique_ptr<ParamDefinition>> m_params;
};

} // namespace qor
