#pragma once

#include "QORVDNCore/GenericVDNObject.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/SchedulerObject.h"

#include "QORError/ErrorReporter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qor
{
namespace schedtest
{

// Every calculation of the test objects, as "name:type", in the order they ran.
inline std::vector<std::string>& calcLog()
{
    static std::vector<std::string> s_log;
    return s_log;
}

// A generic object whose schedulers, links and parameters a test sets directly, and whose
// calculation is logged (and can be replaced) before the calculate function runs.
class TestObject : public GenericVDNObject
{
public:
    explicit TestObject(const std::string& p_type = "T") { setType(p_type, false); }

    using GenericVDNObject::addCompleteScheduler;
    using GenericVDNObject::addFunction;
    using GenericVDNObject::addScheduler;
    using GenericVDNObject::addSchedulerLink;
    using GenericVDNObject::copyInternals;
    using GenericVDNObject::findScheduler;
    using GenericVDNObject::getAllUpdateModes;
    using GenericVDNObject::hasScheduler;
    using GenericVDNObject::removeScheduler;
    using GenericVDNObject::setCategory;

    ParamDefinition* addParam(const std::string& p_name, const std::string& p_default,
                              const std::string& p_localType = "",
                              const std::string& p_remoteType = "",
                              const std::string& p_remotePath = "")
    {
        refcnt_ptr<ParamDefRules> rules(
            new ParamDefRules(p_name, p_localType, p_remoteType, "", p_default, "Other"));
        rules->m_remotePath = p_remotePath;
        std::unique_ptr<ParamDefinition> param(
            new ParamDefinition(refcnt_ptr<const ParamDefRules>(rules)));
        addParameter(param.get());
        return param.release();
    }

    void calculate(const std::string& p_schedulerType) override
    {
        calcLog().push_back(getName() + ":" + p_schedulerType);
        const bool runFunction = m_runFunction;
        const auto hook = m_onCalculate; // the hook may delete this object
        if (hook)
            hook(p_schedulerType);
        if (runFunction)
            GenericVDNObject::calculate(p_schedulerType);
    }

    SchedulerObject* sched(const std::string& p_type = "top") { return getSchedulerObject(p_type); }

    std::function<void(const std::string&)> m_onCalculate;
    bool m_runFunction = true;
};

// An initialised test object with the given scheduler types.
inline std::unique_ptr<TestObject> makeObject(const std::string& p_name,
                                              const std::vector<std::string>& p_types = {"top"},
                                              const std::string& p_objectType = "T")
{
    auto object = std::make_unique<TestObject>(p_objectType);
    for (const std::string& type : p_types)
        object->addScheduler(type);
    object->initialize(p_name);
    return object;
}

// Resets the calculation log and captures reports (no echo) for each test.
class SchedulerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        calcLog().clear();
        ErrorReporter::instance()->setEchoToStderr(false);
        ErrorReporter::instance()->clearReports();
        m_previousCatch = SchedulerObject::setCatchExceptions(false);
    }
    void TearDown() override
    {
        SchedulerObject::setCatchExceptions(m_previousCatch);
        ErrorReporter::instance()->clearReports();
    }
    const std::vector<ErrorMsg>& reports() const { return ErrorReporter::instance()->reports(); }

    bool m_previousCatch = false;
};

} // namespace schedtest
} // namespace qor
