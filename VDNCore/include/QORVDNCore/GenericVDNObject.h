#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include "QORVDNCore/DataVDNObject.h"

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
class ParamDefinition;
class SchedulerObject;

// The default class of every type the RULES declare, and the base of the library's computing
// classes. It adds to DataVDNObject what lets an object take part in update passes:
// - schedulers: one SchedulerObject per scheduler type of the object's type, owned by the object
//   (a prototype holds the types with no scheduler objects; initialize creates them), linked as
//   the rules declare and, through reference parameters, to schedulers of other objects;
// - calculate functions: per scheduler type, a function in another shared library that computes
//   the object when that scheduler runs (a new instance per calculation, deleted afterwards);
// - delayed parameters: reference parameters whose links are made at the next update, so that a
//   value may name objects created later in the same command text.
//
// Decisions of this implementation:
// - Objects are never copied by value (VDNObject refuses it): copy construction and assignment
//   are not offered; clone() makes the duplicate, with scheduler types but no scheduler objects.
// - getSchedulerInfo lists the parents and children of each scheduler ordered by path, then
//   scheduler type, and getSchedulerParentObjects lists the owners ordered by path, so texts built
//   from them (state queries, copy) do not depend on where objects happen to live in memory.
class VDNCORE_EXPORT GenericVDNObject : public DataVDNObject
{
public:
    // The host's resolver of the items of reference values; owned by the class once installed.
    class VDNCORE_EXPORT RelatedObjectFinderIF
    {
    public:
        virtual ~RelatedObjectFinderIF();
        // Appends the objects p_item names and tells whether it resolved the item.
        virtual bool findRelatedObjects(const std::string& p_item, GenericVDNObject* p_object,
                                        const std::string& p_remotePath,
                                        std::vector<VDNObject*>& p_result) = 0;
    };

    // The host's resolver of variable and user-function names in expressions; not owned.
    class VDNCORE_EXPORT ExpressionLinkFinder
    {
    public:
        virtual int isActive() = 0;
        virtual VDNObject* findVariable(const std::string& p_name) = 0;
        virtual VDNObject* findFunction(const std::string& p_name) = 0;

    protected:
        ~ExpressionLinkFinder() = default;
    };

    GenericVDNObject();
    GenericVDNObject(const GenericVDNObject&) = delete;
    GenericVDNObject& operator=(const GenericVDNObject&) = delete;
    // Deletes the schedulers (which unlinks them), removes this object from the dependents of the
    // objects its reference parameters name and deletes the parameters; reports, never throws.
    ~GenericVDNObject() override;

    std::string getSchedulerInfo() const override;
    std::vector<VDNObject*> getSchedulerParentObjects() const override;
    // Runs the calculate function of the scheduler type, if there is one.
    void calculate(const std::string& p_schedulerType) override;
    // Makes the delayed links, then runs every scheduler (in type order).
    void update() override;
    // The scheduler of the type (null in a prototype); data::notFound for a type not entered.
    SchedulerObject* getSchedulerObject(const std::string& p_schedulerType) override;

    // A new, not yet initialized object of this class and type, owned by the caller.
    VDNObject* clone() const override;
    // Name and path, then the scheduler objects and their links; every reference parameter is
    // delayed and every scheduler pending. A second call fails with data::invalid.
    void initialize(const std::string& p_parentPath, const std::string& p_name) override;
    void initialize(const std::string& p_name) override;

    void setPending() override;
    bool hasPending() const override;
    using DataVDNObject::copyInternals;
    // The debug dump: the object part, then the four tables.
    void write(std::ostream& p_os) const override;
    bool getBoundingBox(TripletBase<float>& p_min, TripletBase<float>& p_max) override;

    // Like update(), with every scheduler run forced.
    void updateTree();

    // Update modes (SchedulerObject's values): the object's mode reduced to 0, 1, 2 or 4.
    std::uint8_t getUpdateMode() const;
    void setUpdateMode(std::uint8_t p_mode);

    static void registerBaseType();

    // Reference parameters.
    void createDelayedParamLinks();
    std::vector<VDNObject*> getRelatedObjects(const std::string& p_name, const std::string& p_value,
                                              const std::string& p_remotePath,
                                              std::vector<std::string>& p_missing) const;
    std::vector<VDNObject*> getRelatedObjects(const ParamDefinition* p_param,
                                              std::vector<std::string>& p_missing) const;
    VDNObject* getValueAsObject(const std::string& p_name) const;
    std::vector<VDNObject*> getValueAsObjects(const std::string& p_name,
                                              std::vector<std::string>& p_missing) const;
    // Installs the finder (owned; the previous one is deleted); null uninstalls.
    static void setObjectFinder(RelatedObjectFinderIF* p_finder);
    // Installs the finder (not owned; the previous one is only forgotten); null uninstalls.
    static void setExpressionLinkFinder(ExpressionLinkFinder* p_finder);
    static ExpressionLinkFinder* getExpressionLinkFinder() { return s_linkFinder; }

    const std::set<std::string>& getDelayedParams() const { return readTables().delayedParams; }

    void dbprint() {}
    void debugReportCalculateFunction(const std::string&) {}

protected:
    // Stores the value keeping the links and pending state of reference parameters; returns the
    // previous value text.
    std::string setValueInternal(ParamDefinition* p_param, const std::string& p_value) override;
    // Rules loader: a scheduler type without scheduler object, a link, a calculate function.
    void addScheduler(const std::string& p_schedulerType) override;
    void addSchedulerLink(const std::string& p_from, const std::string& p_to) override;
    void addFunction(const std::string& p_schedulerType, const std::string& p_library,
                     const std::string& p_function) override;
    // Copies the object part, the scheduler types (without scheduler objects), the links (into
    // another object) and the calculate functions; not the delayed parameters.
    virtual void copyInternals(GenericVDNObject* p_target) const;

    SchedulerObject* findScheduler(const std::string& p_schedulerType);
    const SchedulerObject* findScheduler(const std::string& p_schedulerType) const;
    bool hasScheduler(const std::string& p_schedulerType) const;
    // A type with its scheduler object (subclasses that add schedulers at run time).
    void addCompleteScheduler(const std::string& p_schedulerType);
    void removeScheduler(const std::string& p_schedulerType);
    std::uint8_t getAllUpdateModes() const;

    void makeParentLinks(ParamDefinition* p_param);

    using SchedMap = std::map<std::string, SchedulerObject*>;
    using SchedLinkMap = std::multimap<std::string, std::string>;
    using FuncMap = std::map<std::string, std::pair<std::string, std::string>>;

    const SchedMap& getSchedMap() const { return readTables().schedMap; }
    const SchedLinkMap& getSchedLinkMap() const { return readTables().schedLinkMap; }
    const FuncMap& getFuncMap() const { return readTables().funcMap; }

private:
    void runSchedulers(bool p_force);
    void createSchedulerObjects(const std::string& p_name);
    void linkOwnSchedulers();
    void delayReferenceParams();
    void removeParentLinks(ParamDefinition* p_param, const std::string& p_previous,
                           SchedulerObject* p_local);
    void deleteSchedulers();
    void releaseReferences(const std::vector<VDNObject*>& p_linked);
    bool linkToRelatedObject(VDNObject* p_object, ParamDefinition* p_param,
                             SchedulerObject* p_local);
    void reportMissingReferences(const ParamDefinition* p_param,
                                 const std::vector<std::string>& p_missing) const;
    // The links of a parameter whose Remote Type is "expression": the schedulers of what its
    // expressions use become parents of the local scheduler (made without the cycle check).
    void makeExpressionParamLinks(ParamDefinition* p_param, SchedulerObject* p_local);
    void removeExpressionParamLinks(ParamDefinition* p_param, const std::string& p_previous,
                                    SchedulerObject* p_local);
    static std::string describeLinks(const std::map<SchedulerObject*, std::uint32_t>& p_links);

    // The links made while delayed links are being made are recorded, so that a refused cycle
    // takes back every link of the run: a delayed parameter then has no links, as it must.
    friend class ExpressionLinks;
    struct LinkJournal;
    void linkScheduler(SchedulerObject* p_parent, SchedulerObject* p_child, bool p_checkCycle);
    void linkDependent(VDNObject* p_object, ParamDefinition* p_param);

    // What only some types use: schedulers, their links and functions, delayed parameters.
    struct Tables
    {
        SchedMap schedMap;
        SchedLinkMap schedLinkMap;
        FuncMap funcMap;
        std::set<std::string> delayedParams;
        // Set while delayed links are being made (only an object with delayed parameters
        // makes them).
        LinkJournal* journal = nullptr;
    };
    // The tables, made on the first entry.
    Tables& tables();
    static const Tables& noTables();
    const Tables& readTables() const { return m_tables ? *m_tables : noTables(); }

    // Null until an entry is made: most objects have no scheduler and no reference parameter,
    // and would otherwise carry four empty ordered containers each.
    std::unique_ptr<Tables> m_tables;

    static RelatedObjectFinderIF* s_objectFinder;
    static ExpressionLinkFinder* s_linkFinder;
};

VDNCORE_EXPORT std::ostream& operator<<(std::ostream& p_os, const GenericVDNObject& p_object);

} // namespace qor
