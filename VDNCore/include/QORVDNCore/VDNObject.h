#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include "QORUnits/Quantity.h"
#include "QORUtilities/TripletBase.h"
#include "QORUtilities/refcnt_ptr.h"
#include "QORVDNCore/Category.h"
#include "QORVDNCore/Dependent.h"
#include "QORVDNCore/ObjectRules.h"
#include "QORVDNCore/ParamChangeObserver.h"
#include "QORVDNCore/ParamDefRules.h"
#include "QORVDNCore/ParamDefinition.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qor
{
class DependentUpdates;
class ObjectChangeNotify;
class ParamDefinition;
class ParentChildInfo;
class SchedulerObject;
class VDNStateLogger;

// The abstract base of every database object: identity (type, name, path), parameters by name
// (owned), categories, the dependents that refer to it, the shared per-type rules, the navigator
// the database installs (not owned) and at most one change notify (not owned).
//
// An object does not hold its children; it asks its navigator. Outside the database it has the
// shared empty navigator and the root as parent. Objects are never copied by value: clone() makes
// a duplicate. An operation that throws leaves the object unchanged unless its comment says so.
//
// Paths: a component is "TYPE:name", or the type alone for a singleton (whose name equals its
// type); the root has the empty path. Relative paths are read from the object's parent: "" and "."
// name the parent, "TYPE:name" a sibling, ".." the grandparent; a bare name must be unique among
// the children searched.
namespace testsupport
{
// The test suites' way back from supportOldStylePaths() of objects and database (not exported).
void restoreNewStylePaths();
void restoreNewStyleObjectPaths();
} // namespace testsupport

class VDNCORE_EXPORT VDNObject : public ParamChangeObserver
{
public:
    // Bits selecting parameters: 1 the external (not internal) ones, 2 the internal ones.
    enum ParamFilter
    {
        EXTERNAL_PARAMS = 1,
        INTERNAL_PARAMS = 2,
        ALL_PARAMS = 3
    };
    using PathNormaliseFun = std::string (*)(const std::string&);
    using ContextRules = std::map<std::string, refcnt_ptr<const ParamDefRules>>;
    using ContextRulesList = std::vector<std::pair<std::string, ContextRules>>;
    using ParamMap = std::map<std::string, ParamDefinition*>;

    VDNObject();
    VDNObject(const VDNObject&) = delete;
    VDNObject& operator=(const VDNObject&) = delete;

private:
    // A parameter reports its change; passed on to the change notify, and a change of the
    // context-rule parameter switches the rules of the context-dependent parameters.
    void paramChanged(const ParamDefinition* p_param) override;

public:
    // Deletes the parameters still held; touches neither the navigator nor the notify.
    ~VDNObject() override;

    // Navigation, answered by the navigator.
    virtual std::vector<VDNObject*> getChildObjects() const;
    virtual std::vector<VDNObject*> getChildObjectsByName(const std::string& p_name) const;
    virtual std::vector<VDNObject*> getChildObjectsByType(const std::string& p_type) const;
    // The first child (navigator's order) of the type and name of a "TYPE:name" text; throws
    // data::notFound "Object '%1' does not exist." when there is none.
    virtual VDNObject* getChildObjectByNameAndType(const std::string& p_typeAndName) const;
    virtual std::vector<VDNObject*> getChildObjectsByCategory(const std::string& p_category) const;
    // The navigator's parent, or the database root when there is none (the root is its own
    // parent).
    virtual VDNObject* getParentObject() const;
    // Resolves a path seen from this object; never null, throws data::notFound instead.
    virtual VDNObject* getRelativeObject(const std::string& p_path) const;

    // Schedulers and updates.
    virtual std::string getSchedulerInfo() const = 0;
    virtual std::vector<VDNObject*> getSchedulerParentObjects() const;
    virtual void calculate(const std::string& p_schedulerType) = 0;
    virtual void update() = 0;
    virtual SchedulerObject* getSchedulerObject(const std::string& p_schedulerType) = 0;

    // Dependents: records of other objects' parameters that refer to this one.
    virtual void addDependent(VDNObject* p_object, ParamDefinition* p_param);
    virtual void delDependent(VDNObject* p_object, ParamDefinition* p_param);
    virtual void deleteAllDependent();

    // A new object of the same class and type with clones of the parameters (at their defaults),
    // owned by the caller.
    virtual VDNObject* clone() const = 0;

    // Objects are allocated through these, so that a clone can carry the block of its
    // parameters in its own allocation (see offerParamRoom); the plain forms are the global ones.
    struct ParamRoom
    {
        std::size_t bytes;
    };
    static void* operator new(std::size_t p_size);
    static void* operator new(std::size_t p_size, ParamRoom p_room);
    static void operator delete(void* p_memory) noexcept;
    static void operator delete(void* p_memory, ParamRoom p_room) noexcept;
    virtual void initialize(const std::string& p_parentPath, const std::string& p_name) = 0;
    virtual void initialize(const std::string& p_name) = 0;
    // Sets a parameter and returns a VDN line that sets the previous value again.
    virtual std::string setValue(const std::string& p_name, const std::string& p_value) = 0;
    // Sets a parameter without starting an update; returns the previous value.
    virtual std::string setValueWithoutPending(const std::string& p_name,
                                               const std::string& p_value) = 0;
    // Throws data::notFound "Parameter '%1' does not exist on object %2." for an unknown name.
    virtual const ParamDefinition* getParam(const std::string& p_name) const;
    virtual void setPending() = 0;
    virtual bool hasPending() const = 0;
    // Adds clones of every parameter to the target (through its addParameter) and gives it the
    // singleton flag, categories, type and object rules. A clone the target refuses is deleted.
    virtual void copyInternals(VDNObject* p_target) const;
    // The debug dump.
    virtual void write(std::ostream& p_os) const;
    virtual bool hasValidData() const;
    // False and the boxes untouched unless a class knows its extent.
    virtual bool getBoundingBox(TripletBase<float>& p_min, TripletBase<float>& p_max);

private:
    // One step of the path walk, on the object the step stands at.
    virtual VDNObject* getRelativeObjectInternal(const std::string& p_path) const;

public:
    // Identity.
    const std::string& getName() const { return m_name; }
    const std::string& getType() const { return *m_type; }
    const std::string& getPath() const { return m_path; }
    bool isSingleton() const { return m_isSingleton; }
    bool nameIs(const std::string& p_name) const { return m_name == p_name; }
    bool typeIs(const std::string& p_type) const { return *m_type == p_type; }
    bool pathIs(const std::string& p_path) const { return m_path == p_path; }
    // "TYPE:name", or "TYPE:" for a singleton.
    std::string getTypeNameString() const;
    // Splits a header text (a "#" comment dropped) into type and name; an empty name becomes the
    // type. Throws vdn::invalid when there is no ":".
    static std::pair<std::string, std::string> splitObjectTypeAndName(const std::string& p_text);
    // From now on parent paths and looked-up paths in the older form are normalised; one way.
    static void supportOldStylePaths();
    static PathNormaliseFun getPathNormaliser() { return m_pathNormaliseFun; }
    friend void testsupport::restoreNewStyleObjectPaths();
    void setSearchUpForRelativeObjects(bool p_searchUp) { m_searchUp = p_searchUp; }

    // Parameters.
    bool hasParam(const std::string& p_name) const;
    std::string getValue(const std::string& p_name) const;
    int getIntValue(const std::string& p_name) const;
    float getFloatValue(const std::string& p_name) const;
    float getFloatValue(const std::string& p_name, const std::string& p_units) const;
    Quantity getQuantityValue(const std::string& p_name) const;
    bool getBoolValue(const std::string& p_name) const;
    TripletBase<float> getTripletValue(const std::string& p_name) const;
    TripletBase<float> getTripletValue(const std::string& p_name, const std::string& p_units) const;
    std::vector<int> getIntArray(const std::string& p_name) const;
    std::vector<float> getFloatArray(const std::string& p_name) const;
    std::vector<float> getFloatArray(const std::string& p_name, const std::string& p_units) const;
    bool isParamChanged(const std::string& p_name) const;
    // Every parameter when the local type is empty, else those of that local type.
    void clearChangedParameters(const std::string& p_localType);
    // The names the filter selects, in name order.
    std::vector<std::string> getParamNames(ParamFilter p_filter) const;
    // The same parameters with the names they are filed under, in name order, into p_out: what
    // getParamNames and getParam of each name give, without copying a name.
    using NamedParam = std::pair<const std::string*, const ParamDefinition*>;
    void getNamedParams(ParamFilter p_filter, std::vector<NamedParam>& p_out) const;
    // Back to the default (when allowed) through setValue, then marked as not set; an unknown name
    // does nothing.
    void unsetParam(const std::string& p_name);

    // A second notify is refused with internal::error (nothing changes); null clears it.
    void registerObjectChangeNotify(ObjectChangeNotify* p_notify);
    ObjectChangeNotify* getObjectChangeNotify() const { return m_notify; }
    // Null installs the shared empty navigator.
    void setParentChildInfo(const ParentChildInfo* p_info);
    const ParentChildInfo* getParentChildInfo() const { return m_parentChildInfo; }
    void setObjectRules(const refcnt_ptr<const ObjectRules>& p_rules);
    const ObjectRules* getObjectRules() const;
    bool isA(const std::string& p_category) const { return m_cat.isA(p_category); }
    const std::set<Dependent>& getDependents() const;
    // Called on the top of a subtree being deleted: every parameter listing this object (or one
    // below it) is handed over without those items.
    void addToDependentUpdates(DependentUpdates* p_updates) const;
    void setPendingDelete(bool p_pending) { m_pendingDelete = p_pending; }
    bool isPendingDelete() const { return m_pendingDelete; }
    void setValidData(bool p_valid) { m_validData = p_valid; }

    static void registerBaseTypeWithFactory(const std::string& p_className, VDNObject* p_prototype);

    // State text: the object's block with the parameters in the state and its children's
    // blocks, wrapped in the header and END lines of its ancestors. Sent as a command text to a
    // database without the object, it recreates it with the same parameters: values holding "#"
    // or ending in a backslash are written protected (VDNValueText); leading and trailing blanks,
    // inner runs of white space and line feeds of a value do not survive.
    std::string getState(ParamFilter p_filter) const;
    // External parameters only; "application-param" parameters and "application-object"
    // children (with their subtrees) left out.
    std::string getAppStrippedState() const;
    void traverseState(ParamFilter p_filter, bool p_appStripped, VDNStateLogger* p_logger) const;
    // False for a name the object does not have.
    bool isParameterInState(const std::string& p_name, ParamFilter p_filter,
                            bool p_appStripped) const;
    std::vector<std::string> getParamNamesInContext(ParamFilter p_filter) const;
    // Name to value of the external (internal) parameters. Units type 0
    // (UnitSystemTypes::USER_UNITS) converts quantity literals to the "User Units" of the object,
    // else to each parameter's preferred units; every other units type gives the values as
    // stored. Preferred units exist for "Value", "Value 1" and "Value 2" (the units of the
    // variable named by "Variable") and for "Min" and "Max" by "Colour Mode": "Use Plot Variable"
    // and "Variable" the units of the variable named by "Variable" or "Colour Variable", "Time"
    // the preferred unit for time; any other mode gives none, and the literal keeps to the
    // preferred units of its own units.
    std::map<std::string, std::string> getParams(int p_unitsType, bool p_flag) const;
    std::map<std::string, std::string> getInternalParams(int p_unitsType, bool p_flag) const;

protected:
    void setType(const std::string& p_type, bool p_isSingleton);
    // Stores name and path once; throws data::invalid and changes nothing otherwise.
    void setPath(const std::string& p_parentPath, const std::string& p_name);

    // Inline: every value set finds its parameter.
    ParamDefinition* findParam(const std::string& p_name) { return lookupParam(p_name); }
    const ParamDefinition* findParam(const std::string& p_name) const
    {
        return lookupParam(p_name);
    }
    // The parameters by name. A clone keeps the parameters it got from its prototype without a
    // map until one is asked for or the set of parameters changes; the first call builds it.
    const ParamMap& getParamMap() const;
    // Calls p_visit(name, parameter) for every parameter in name order, without building the map.
    template <typename Visit> void forEachParam(Visit p_visit) const
    {
        if (m_paramMapBuilt) {
            if (m_paramMap)
                for (const auto& entry : *m_paramMap)
                    p_visit(entry.first, entry.second);
            return;
        }
        for (std::size_t index = 0; index < m_paramBlockSize; ++index)
            p_visit(m_keys->entries[index].rules->m_name, clonedParamAt(index));
    }
    // Takes the parameter; a duplicate name is refused with data::duplicate and the parameter
    // stays the caller's.
    void addParameter(ParamDefinition* p_param);
    // Records the per-context rules of the parameter and adds it. When the add throws (a
    // duplicate name, a refusing observer) the pair is dropped again: rules kept for a refused
    // parameter would later switch the rules of another parameter of that name.
    void addParameter(ParamDefinition* p_param, const ContextRules& p_rulesByContext);
    void removeParameter(const std::string& p_name);

    // The room a clone of this object needs behind itself for the block of its parameters.
    ParamRoom paramRoomForClone() const;
    // Gives a fresh object, made by operator new with p_room, the room that follows its
    // p_objectSize bytes: its next copy of parameters builds the block there.
    void offerParamRoom(std::size_t p_objectSize, ParamRoom p_room);

    Category m_cat;

private:
    // The rules loader builds prototypes with the protected operations.
    friend class VDNRules;

    // The rules each parameter of a clone was made with, which stay with it and give its name
    // as the key even when the parameter is given other rules; entry i belongs to the parameter
    // at m_paramBlock + i. All clones made from one object while its parameters keep their set
    // and their rules share one table, counted by the objects holding it. Kept by an object
    // whose parameters are in its map, the table is the one its next clone shares: its entries
    // then also name the parameters they were made from (in map order), and it is dropped
    // whenever a parameter joins or leaves that map.
    struct ParamKeys
    {
        struct Entry
        {
            refcnt_ptr<const ParamDefRules> rules;
            const ParamDefinition* source;
            // Length, first and last character of the name (see lookupParam).
            std::uint64_t mark;
        };
        std::size_t holders = 1;
        std::vector<Entry> entries;
    };

    // The parameter of entry p_index of the clone's block; inline, as every walk over a clone's
    // parameters reads it.
    ParamDefinition* clonedParamAt(std::size_t p_index) const { return m_paramBlock + p_index; }
    void copyIdentityTo(VDNObject* p_target) const;
    bool cloneParamsInto(VDNObject& p_target) const;
    // The table the clone of this object's parameters shares, counted for it; null when a
    // parameter is not filed under the name of its rules.
    ParamKeys* keysForClone() const;
    ParamKeys* buildKeys() const;
    void dropKeys() const;
    void destroyParam(ParamDefinition* p_param) const;
    void freeParamBlock();
    ParamDefinition* lookupParam(const std::string& p_name) const;
    ParamMap& paramMap();
    std::string buildState(ParamFilter p_filter, bool p_appStripped) const;
    bool isParamInState(const ParamDefinition* p_param, const std::string& p_context,
                        ParamFilter p_filter, bool p_appStripped, const ObjectRules* p_rules) const;
    std::string getContextValue() const;
    std::string getPreferredUnits(const std::string& p_name) const;
    std::string unitsOfVariableIn(const std::string& p_param) const;
    std::map<std::string, std::string> paramValues(bool p_internal, int p_unitsType,
                                                   bool p_flag) const;

    void notifyParamChanged(const ParamDefinition* p_param) const;
    void switchContextRules(const ParamDefinition* p_param);
    VDNObject* walkBareName(const std::string& p_component, const std::string& p_rest,
                            const std::string& p_fullPath) const;
    // The comma items of a referrer's value without those naming this object; true when any
    // was dropped.
    bool withoutReferencesToThis(const VDNObject* p_referrer, const std::string& p_value,
                                 std::vector<std::string>& p_kept) const;

    // What few objects have: dependents, per-context rules of parameters. Made with the first
    // of either; null means none of both.
    struct Rare
    {
        std::set<Dependent> dependents;
        ContextRulesList contextRules;
    };
    Rare& rare();
    std::unique_ptr<Rare> m_rare;
    std::string m_name;
    // The type's text, shared by every object of the type and kept for the life of the process
    // (types are few; a clone copies the pointer, not the text). See sharedType.
    const std::string* m_type;
    std::string m_path;
    // Complete when m_paramMapBuilt (null then means no parameter); until then (a clone whose
    // parameters were not asked for by map nor changed in number) null, and the parameters are
    // those of m_paramBlock. Kept apart because nearly every object, a clone, never needs it.
    mutable std::unique_ptr<ParamMap> m_paramMap;
    // The parameters cloned from the prototype (in name order), made in one allocation (null
    // when there was none). A parameter that leaves the set is ended in place; the block goes
    // with the object.
    ParamDefinition* m_paramBlock = nullptr;
    // The block's keys until the map is built; after that the table kept for the next clone
    // (null while there is none).
    mutable ParamKeys* m_keys = nullptr;

    const ParentChildInfo* m_parentChildInfo;
    ObjectChangeNotify* m_notify = nullptr;
    refcnt_ptr<const ObjectRules> m_objectRules;
    // The flags together, in one word.
    bool m_validData = true;
    bool m_isSingleton = false;
    mutable bool m_paramMapBuilt = true;
    bool m_pendingDelete = false;
    bool m_searchUp = false;
    // Whether m_paramBlock lies in the object's own allocation: none (a block of its own, or no
    // block), room offered (nothing built there yet; m_paramBlockSize counts the room) or used.
    enum class BlockRoom : std::uint8_t
    {
        none,
        offered,
        used
    };
    BlockRoom m_blockRoom = BlockRoom::none;
    // The number of parameters in m_paramBlock (a source with more clones them one by one).
    std::uint16_t m_paramBlockSize = 0;

    static PathNormaliseFun m_pathNormaliseFun;

    // The one text of a type name, made the first time the name is given.
    static const std::string* sharedType(const std::string& p_type);
    // The empty type of an object not given one yet.
    static const std::string* noType();
};

VDNCORE_EXPORT std::ostream& operator<<(std::ostream& p_os, const VDNObject& p_object);
} // namespace qor
