#pragma once

#include "QORVDNCore/VDNCoreExport.h"

#include "QORVDNCore/VDNObject.h"

#include <string>

namespace qor
{

class ObjectDB;

// The root of the object tree: type "ROOT", singleton, empty name and empty path. The database
// creates exactly one. It keeps the navigation, path walking and parameter map of every object
// and refuses, with internal::error, every operation that only makes sense for a real object
// (it has no readable parameters, no schedulers and cannot be a dependent's target).
class VDNCORE_EXPORT RootVDNObject : public VDNObject
{
public:
    ~RootVDNObject() override;

    std::string getSchedulerInfo() const override;
    void calculate(const std::string& p_schedulerType) override;
    void update() override;
    SchedulerObject* getSchedulerObject(const std::string& p_schedulerType) override;
    void addDependent(VDNObject* p_object, ParamDefinition* p_param) override;
    void delDependent(VDNObject* p_object, ParamDefinition* p_param) override;
    VDNObject* clone() const override;
    void initialize(const std::string& p_parentPath, const std::string& p_name) override;
    void initialize(const std::string& p_name) override;
    std::string setValue(const std::string& p_name, const std::string& p_value) override;
    std::string setValueWithoutPending(const std::string& p_name,
                                       const std::string& p_value) override;
    const ParamDefinition* getParam(const std::string& p_name) const override;
    void setPending() override;
    bool hasPending() const override;
    // Writes nothing.
    void write(std::ostream& p_os) const override;

    virtual std::string getDependentVDN() const;

private:
    friend class ObjectDB;
    RootVDNObject();
};

} // namespace qor
