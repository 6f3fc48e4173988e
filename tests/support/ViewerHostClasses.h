#pragma once

// What the viewer's host gives the rules loader before it reads the RULES fixture
// (tests/fixtures/rules/viewer_rules.vdn): its own object class, registered as a base type, and
// the switches of the extended rules with the host's extra keys. Shared by the tests and the fuzz
// targets.

#include "QORVDNCore/AdditionalRules.h"
#include "QORVDNCore/DataVDNObject.h"
#include "QORVDNCore/ExpressionsVDNObject.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/ParameterizationVDNObject.h"

#include <memory>

namespace qor
{
namespace viewerhost
{

// A host class derived from DataVDNObject; clones keep the class.
class ReportTableObject : public DataVDNObject
{
public:
    VDNObject* clone() const override
    {
        auto copy = std::make_unique<ReportTableObject>();
        copyInternals(copy.get());
        return copy.release();
    }
};

inline void registerHostClasses()
{
    ObjectFactory::instance()->registerBaseType("ReportTableObject", new ReportTableObject());
}

// The library's classes that the expression RULES (tests/fixtures/rules/expression_rules.vdn,
// read after the viewer's) name.
inline void registerExpressionClasses(bool p_refuseNameClash = true,
                                      ExpressionDependencyUpdaterIF* p_updater = nullptr)
{
    ExpressionsVDNObject::registerBaseType(p_refuseNameClash, false, p_updater);
    ExpressionEvaluatorVDNObject::registerBaseType();
    ParameterizationVDNObject::registerBaseType();
}

inline AdditionalRules viewerRules()
{
    AdditionalRules rules;
    rules.extendedRules = true;
    rules.extraParamStringKeys = {"Units Dimension"};
    rules.extraParamStrListKeys = {"Allowed Tags"};
    rules.extraObjectStringKeys = {"Help Text"};
    rules.extraObjectStrListKeys = {"Menu Entries"};
    return rules;
}

} // namespace viewerhost
} // namespace qor
