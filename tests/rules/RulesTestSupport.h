#pragma once

// A host for the rules tests: fresh singletons per test, the host's own object classes
// registered as base types, and helpers that load RULES from a fixture file (through the
// interpreter, as a host does) or from text (through a loader of the test's own).

#include "LibraryState.h"
#include "QORVDNCore/AdditionalRules.h"
#include "QORVDNCore/Category.h"
#include "QORVDNCore/DataVDNObject.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"
#include "QORVDNCore/VDNObject.h"
#include "QORVDNCore/VDNRules.h"
#include "ViewerHostClasses.h"

#include "QORDynamicLoader/SharedLibrary.h"
#include "QORError/ErrorReporter.h"
#include "QORException/Errors.h"
#include "QORUtilities/StringUtilities.h"
#include "QORVDNAPI/VDNAPI.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qor
{
namespace rulestest
{

using viewerhost::ReportTableObject;
using viewerhost::viewerRules;

// A host class that is an object but no DataVDNObject, which no rules type may use.
class ReportCellObject : public VDNObject
{
public:
    std::string getSchedulerInfo() const override { return std::string(); }
    void calculate(const std::string&) override {}
    void update() override {}
    SchedulerObject* getSchedulerObject(const std::string&) override { return nullptr; }
    VDNObject* clone() const override
    {
        auto copy = std::make_unique<ReportCellObject>();
        copyInternals(copy.get());
        return copy.release();
    }
    void initialize(const std::string& p_parentPath, const std::string& p_name) override
    {
        setPath(p_parentPath, p_name);
    }
    void initialize(const std::string& p_name) override { setPath("", p_name); }
    std::string setValue(const std::string&, const std::string&) override { return ""; }
    std::string setValueWithoutPending(const std::string&, const std::string&) override
    {
        return "";
    }
    void setPending() override {}
    bool hasPending() const override { return false; }
};

inline void destroySingletons()
{
    test::resetLibraryState();
}

inline std::string fixture(const std::string& p_name)
{
    return std::string(QOR_FIXTURES_DIR) + "/rules/" + p_name;
}

inline std::vector<std::string> linesOf(const std::string& p_text)
{
    return StringUtilities::stringToVector(p_text, '\n');
}

// Fresh singletons around every test, and the host's classes registered before any rules.
class RulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        destroySingletons();
        ErrorReporter::instance()->setEchoToStderr(false);
        ErrorReporter::instance()->clearReports();
        factory()->registerBaseType("ReportTableObject", new ReportTableObject());
        factory()->registerBaseType("ReportCellObject", new ReportCellObject());
    }
    void TearDown() override
    {
        destroySingletons();
        ErrorReporter::instance()->clearReports();
    }

    static ObjectFactory* factory() { return ObjectFactory::instance(); }

    // As a host does it: the interpreter reads the file, then the rules.
    static void loadFile(const std::string& p_file, const AdditionalRules& p_rules)
    {
        VDNInterface::instance()->initialize(fixture(p_file), "");
        VDNInterface::instance()->processRules(p_rules);
    }

    // A loader of the test's own over a parser holding the text; the loader is kept so that
    // its per-context rules can be read.
    void loadText(const std::string& p_text, const AdditionalRules& p_rules = AdditionalRules())
    {
        m_parser = std::make_unique<VDNAPI>();
        m_parser->loadVDNData(linesOf(p_text));
        m_loader = std::make_unique<VDNRules>(m_parser->getTreeModel(), p_rules, factory());
        m_loader->process();
    }

    // The rules of a parameter of a new object of the type.
    static ParamDefinition::RulesPtr objectParamRules(const std::string& p_type,
                                                      const std::string& p_param)
    {
        std::unique_ptr<VDNObject> object(factory()->createObject(p_type, "probe"));
        return object->getParam(p_param)->getRules();
    }

    static std::vector<std::string> paramNames(const std::string& p_type,
                                               VDNObject::ParamFilter p_filter)
    {
        std::unique_ptr<VDNObject> object(factory()->createObject(p_type, "probe"));
        return object->getParamNames(p_filter);
    }

    std::unique_ptr<VDNAPI> m_parser;
    std::unique_ptr<VDNRules> m_loader;
};

} // namespace rulestest
} // namespace qor
