#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include "QORVDNCore/VDNObject.h"

#include <string>

namespace qor
{

// A plain data object: parameters, categories and dependents, but no schedulers and no calculate
// functions. Every class the RULES definition may name for an object type derives from it; the
// factory knows it under the base-type name "DataVDNObject". setValue is how the database's
// updater sets parameters; it returns a VDN line that sets the previous value again.
class VDNCORE_EXPORT DataVDNObject : public VDNObject
{
public:
    DataVDNObject();
    ~DataVDNObject() override;

    // "\nScheduler list for TYPE:name\n".
    std::string getSchedulerInfo() const override;
    void calculate(const std::string& p_schedulerType) override;
    void update() override;
    // Always throws data::notFound: a data object has no schedulers.
    SchedulerObject* getSchedulerObject(const std::string& p_schedulerType) override;

    // A new DataVDNObject with this type, singleton flag, categories, object rules and the
    // parameters at their defaults; no name or path. Owned by the caller.
    VDNObject* clone() const override;
    void initialize(const std::string& p_parentPath, const std::string& p_name) override;
    // A top-level object.
    void initialize(const std::string& p_name) override;

    // Sets the parameter and returns "PATH/NAME = undo value". A "Logical" value whose meaning
    // does not change is stored directly (no update is started) and the undo value is the new
    // text; every other change goes through setValueInternal and undoes to the previous text.
    // A "Logical" parameter whose current value is no boolean (an empty default) counts as
    // changing its meaning, and its default is accepted back even when it is no boolean (so
    // that unsetParam and undo can restore an empty default).
    std::string setValue(const std::string& p_name, const std::string& p_value) override;
    // Sets the parameter exactly as setValue does, without building the undo line: the
    // database's updater records its own inverses and would only drop it. Not virtual; the
    // updater calls it only for the library's own classes, and a subclass's setValue otherwise.
    void assignValue(const std::string& p_name, const std::string& p_value);
    // assignValue for an object of exactly DataVDNObject, GenericVDNObject or UnitsVDNObject,
    // whose setValueInternal sets a parameter without a local type (nearly every one) directly:
    // such a parameter is set without its previous text being built. Any other class must be
    // set through assignValue; the updater calls this form only for those three.
    void assignLibraryClassValue(const std::string& p_name, const std::string& p_value);
    // Sets the parameter without starting an update; returns the bare previous value.
    std::string setValueWithoutPending(const std::string& p_name,
                                       const std::string& p_value) override;
    void setPending() override;
    bool hasPending() const override;

    // Registers a new DataVDNObject as the prototype of the base type "DataVDNObject"; when the
    // registration throws, the prototype is deleted and the error passes on.
    static void registerBaseType();

protected:
    // Stores the value and returns the previous value text. Subclasses keep their links and
    // pending state here.
    virtual std::string setValueInternal(ParamDefinition* p_param, const std::string& p_value);
    // A data object refuses schedulers and functions (data::invalid); GenericVDNObject has them.
    virtual void addScheduler(const std::string& p_schedulerType);
    virtual void addSchedulerLink(const std::string& p_from, const std::string& p_to);
    virtual void addFunction(const std::string& p_schedulerType, const std::string& p_library,
                             const std::string& p_function);

    void setCategory(const std::string& p_name);

private:
    friend class VDNRules;

    // The parameter or data::notFound with the given message (method "setValue").
    ParamDefinition* requireParam(const std::string& p_name, bool p_nameObject);
    // What setValue and assignValue share: the change itself; returns the undo value.
    std::string applyValue(const std::string& p_name, const std::string& p_value);
    static bool keepsLogicalMeaning(const ParamDefinition& p_param, const std::string& p_value);
    // keepsLogicalMeaning for a parameter of type "Logical".
    static bool logicalMeaningKept(const ParamDefinition& p_param, const std::string& p_value);
};

} // namespace qor
