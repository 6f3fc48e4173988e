#pragma once

// Object types for tests, registered with the ObjectFactory directly (no RULES needed): a plain
// data type and a calculated type with one scheduler, each with the parameters a test names.
// update() of both is logged, and a test may hook it (to throw, or to start a nested text).

#include "QORVDNCore/Category.h"
#include "QORVDNCore/DataVDNObject.h"
#include "QORVDNCore/GenericVDNObject.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/ParamDefRules.h"
#include "QORVDNCore/ParamDefinition.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qor
{
namespace test
{

struct TestParam
{
    TestParam(std::string p_name, std::string p_default, bool p_internal = false,
              std::set<std::string> p_allowed = {})
        : name(std::move(p_name)), defaultValue(std::move(p_default)), internal(p_internal),
          allowed(std::move(p_allowed))
    {
    }

    std::string name;
    std::string defaultValue;
    bool internal;
    std::set<std::string> allowed; // empty: any value
};

// The paths whose update() ran, in call order; tests clear it.
inline std::vector<std::string>& updateLog()
{
    static std::vector<std::string> log;
    return log;
}

// Runs inside every logged update(); empty by default. Tests reset it.
inline std::function<void(VDNObject&)>& updateHook()
{
    static std::function<void(VDNObject&)> hook;
    return hook;
}

// The paths whose calculate() ran (calculated objects only), in call order; tests clear it.
inline std::vector<std::string>& calculateLog()
{
    static std::vector<std::string> log;
    return log;
}

// Runs inside every logged calculate(); empty by default. Tests reset it.
inline std::function<void(VDNObject&)>& calculateHook()
{
    static std::function<void(VDNObject&)> hook;
    return hook;
}

inline void logUpdate(VDNObject& p_object)
{
    updateLog().push_back(p_object.getPath());
    if (updateHook()) {
        updateHook()(p_object);
    }
}

// A parameter with a local type marks that scheduler of its object pending when it changes.
inline ParamDefinition* makeParam(const TestParam& p_param, const std::string& p_localType = "")
{
    auto rules = std::make_unique<ParamDefRules>(p_param.name, p_localType, "", "",
                                                 p_param.defaultValue, "");
    rules->m_allowedValues = p_param.allowed;
    auto* param = new ParamDefinition(refcnt_ptr<const ParamDefRules>(rules.release()));
    param->setInternal(p_param.internal);
    return param;
}

// A data object whose clones keep the class, so that objects made from the prototype log their
// updates too.
class TestDataObject : public DataVDNObject
{
public:
    TestDataObject() = default;
    TestDataObject(const std::string& p_type, const std::vector<TestParam>& p_params,
                   bool p_singleton = false)
    {
        setType(p_type, p_singleton);
        for (const TestParam& param : p_params) {
            addParameter(makeParam(param));
        }
    }

    void update() override { logUpdate(*this); }

    VDNObject* clone() const override
    {
        auto copy = std::make_unique<TestDataObject>();
        copy->setType(getType(), isSingleton());
        copyInternals(copy.get());
        return copy.release();
    }
};

// A calculated object with the scheduler type "CALC", which every change of its parameters
// makes pending; with p_suspendible it is in the category "suspendible", which the update-mode
// command asks for.
class TestCalcObject : public GenericVDNObject
{
public:
    TestCalcObject() = default;
    TestCalcObject(const std::string& p_type, const std::vector<TestParam>& p_params,
                   bool p_suspendible)
    {
        setType(p_type, false);
        for (const TestParam& param : p_params) {
            addParameter(makeParam(param, "CALC"));
        }
        addScheduler("CALC");
        if (p_suspendible) {
            Category::addCategory("suspendible");
            setCategory("suspendible");
        }
    }

    void update() override
    {
        logUpdate(*this);
        GenericVDNObject::update();
    }

    void calculate(const std::string& p_schedulerType) override
    {
        calculateLog().push_back(getPath());
        if (calculateHook()) {
            calculateHook()(*this);
        }
        GenericVDNObject::calculate(p_schedulerType);
    }

    VDNObject* clone() const override
    {
        auto copy = std::make_unique<TestCalcObject>();
        copy->setType(getType(), isSingleton());
        GenericVDNObject::copyInternals(static_cast<GenericVDNObject*>(copy.get()));
        return copy.release();
    }
};

// Registers a prototype with the factory, which owns it from then on.
inline void registerType(VDNObject* p_prototype)
{
    std::unique_ptr<VDNObject> owned(p_prototype);
    ObjectFactory::instance()->addObject(owned.get());
    owned.release();
}

inline void registerDataType(const std::string& p_type, const std::vector<TestParam>& p_params,
                             bool p_singleton = false)
{
    registerType(new TestDataObject(p_type, p_params, p_singleton));
}

inline void registerCalcType(const std::string& p_type, const std::vector<TestParam>& p_params,
                             bool p_suspendible = true)
{
    registerType(new TestCalcObject(p_type, p_params, p_suspendible));
}

} // namespace test
} // namespace qor
