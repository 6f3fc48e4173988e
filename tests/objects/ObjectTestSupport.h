#pragma once

// Small concrete objects, parameters and listeners for the object-model tests.

#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectRules.h"
#include "QORVDNCore/ObjectRulesDef.h"
#include "QORVDNCore/ParamDefRules.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/VDNObject.h"

#include "QORException/Errors.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qor
{
namespace test
{
// A concrete object whose setValue stores the value directly; optionally it removes a parameter
// that is set to one chosen text (as a subclass that drops parameters back at a default may do).
class TestObject : public VDNObject
{
public:
    explicit TestObject(const std::string& p_type, bool p_singleton = false)
    {
        setType(p_type, p_singleton);
    }

    using VDNObject::addParameter;
    using VDNObject::findParam;
    using VDNObject::removeParameter;
    using VDNObject::setPath;
    using VDNObject::setType;

    std::string getSchedulerInfo() const override { return std::string(); }
    void calculate(const std::string&) override {}
    void update() override {}
    SchedulerObject* getSchedulerObject(const std::string&) override { return nullptr; }
    VDNObject* clone() const override
    {
        auto copy = std::make_unique<TestObject>(getType(), isSingleton());
        copyInternals(copy.get());
        return copy.release();
    }
    void initialize(const std::string& p_parentPath, const std::string& p_name) override
    {
        setPath(p_parentPath, p_name);
    }
    void initialize(const std::string& p_name) override { setPath("", p_name); }
    std::string setValue(const std::string& p_name, const std::string& p_value) override
    {
        ++m_setValueCalls;
        ParamDefinition* param = findParam(p_name);
        if (!param)
            throw data::notFound("TestObject", "setValue", "no parameter " + p_name,
                                 errtype::error);
        std::string previous = param->setValue(p_value);
        if (m_removeWhenSet && p_value == m_removeValue)
            removeParameter(p_name);
        return previous;
    }
    std::string setValueWithoutPending(const std::string& p_name,
                                       const std::string& p_value) override
    {
        return setValue(p_name, p_value);
    }
    void setPending() override {}
    bool hasPending() const override { return false; }

    int m_setValueCalls = 0;
    bool m_removeWhenSet = false;
    std::string m_removeValue;
};

struct ParamSpec
{
    ParamSpec(const std::string& p_name, const std::string& p_default,
              const std::string& p_type = "", const std::set<std::string>& p_allowed = {},
              const std::string& p_localType = "", const std::string& p_category = "Other")
        : name(p_name), defaultValue(p_default), type(p_type), allowed(p_allowed),
          localType(p_localType), category(p_category)
    {
    }

    std::string name;
    std::string defaultValue;
    std::string type;
    std::set<std::string> allowed;
    std::string localType;
    std::string category = "Other";
};

inline refcnt_ptr<const ParamDefRules> makeRules(const ParamSpec& p_spec)
{
    auto* rules = new ParamDefRules(p_spec.name, p_spec.localType, "", p_spec.type,
                                    p_spec.defaultValue, p_spec.category);
    rules->m_allowedValues = p_spec.allowed;
    return refcnt_ptr<const ParamDefRules>(rules);
}

// A new parameter at its default, owned by the caller.
inline std::unique_ptr<ParamDefinition> makeParam(const ParamSpec& p_spec)
{
    return std::make_unique<ParamDefinition>(makeRules(p_spec));
}

// Adds a parameter to an object, which owns it from then on.
inline ParamDefinition* addParam(TestObject& p_object, const ParamSpec& p_spec)
{
    std::unique_ptr<ParamDefinition> param = makeParam(p_spec);
    p_object.addParameter(param.get());
    return param.release();
}

// Shared object rules with a context-rule parameter and essential and optional names.
inline refcnt_ptr<const ObjectRules>
makeObjectRules(const std::string& p_contextRuleName,
                const std::vector<std::string>& p_essential = {},
                const std::vector<std::string>& p_optional = {})
{
    ObjectRulesDef definition;
    definition.setContextRuleName(p_contextRuleName);
    definition.addEssentialParams(p_essential);
    definition.addOptionalParams(p_optional);
    return refcnt_ptr<const ObjectRules>(new ObjectRules(definition));
}

// Records what an object tells its change notify, one text per call.
class RecordingNotify : public ObjectChangeNotify
{
public:
    void paramChanged(const VDNObject* p_object, const ParamDefinition* p_param) override
    {
        m_events.push_back("changed " + p_object->getType() + " " + p_param->getName() + "=" +
                           p_param->getExpression());
    }
    void paramDeleted(const VDNObject* p_object, const std::string& p_name) override
    {
        m_events.push_back("deleted " + p_object->getType() + " " + p_name);
    }

    std::vector<std::string> m_events;
};

// The message of the qor error a callable throws, checked to be of family E; "" if none.
template <typename E, typename F> std::string thrownMessage(F&& p_call)
{
    try {
        p_call();
    } catch (const E& error) {
        return error.getMessage();
    } catch (const Error& error) {
        ADD_FAILURE() << "unexpected family " << error.kind() << ": " << error.getMessage();
        return "<" + std::string(error.kind()) + ">";
    }
    ADD_FAILURE() << "nothing thrown";
    return std::string();
}
} // namespace test
} // namespace qor
