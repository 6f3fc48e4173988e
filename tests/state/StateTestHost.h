#pragma once

// A host for the state-text tests: fresh singletons per test, the real executive with the update
// command, and either the viewer's RULES (tests/fixtures/rules/viewer_rules.vdn, with the host
// classes it names) or types registered with the factory directly. A host can be torn down and
// built again, which gives a database that lacks every object of the one before.

#include "LibraryState.h"
#include "TestHost.h"
#include "TestTypes.h"

// The host classes and loader switches of the viewer's RULES, shared with the rules tests.
#include "../rules/RulesTestSupport.h"

#include "QORVDNCore/ActionRegistry.h"
#include "QORVDNCore/AdditionalRules.h"
#include "QORVDNCore/Category.h"
#include "QORVDNCore/EngineUnitSystemHandler.h"
#include "QORVDNCore/Executive.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/UpdateExecutor.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"
#include "QORVDNCore/VDNObject.h"

#include "QORDynamicLoader/SharedLibrary.h"
#include "QORError/ErrorMsg.h"
#include "QORError/ErrorReporter.h"
#include "QORVDNAPI/VDNAPI.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qor
{
namespace statetest
{

inline void destroySingletons()
{
    test::resetLibraryState();
}

// One object's parameters as a comparable record: name to value. (Whether a parameter has been
// set is left out: an essential parameter is written at its default too, and reading the text
// back sets it.)
using ParamRecord = std::map<std::string, std::string>;

class StateHost : public ::testing::Test, public test::HostQueries
{
protected:
    enum class Types
    {
        ViewerRules,
        Registered
    };

    void SetUp() override { start(Types::ViewerRules); }

    void TearDown() override
    {
        destroySingletons();
        m_registry.reset();
        m_executive.reset();
        ErrorReporter::instance()->clearReports();
    }

    // Throws the current host away and builds a new, empty one.
    void start(Types p_types)
    {
        destroySingletons();
        m_registry.reset();
        m_executive.reset();
        ErrorReporter::instance()->setEchoToStderr(false);
        ErrorReporter::instance()->clearReports();
        SharedLibrary::instance()->addSearchPath(QOR_LIBRARY_DIR);
        VDNCoreAPI::instance();
        m_executive = std::make_unique<Executive>();
        m_registry = std::make_unique<ActionRegistry>();
        m_registry->registerExecutor("update", std::make_unique<UpdateExecutor>(m_executive.get()));
        registerMoreExecutors(*m_registry);
        m_executive->setActionRegistry(m_registry.get());
        VDNInterface::instance()->setExecutive(m_executive.get());
        if (p_types == Types::ViewerRules) {
            ObjectFactory::instance()->registerBaseType("ReportTableObject",
                                                        new rulestest::ReportTableObject());
            ObjectFactory::instance()->registerBaseType("ReportCellObject",
                                                        new rulestest::ReportCellObject());
            VDNInterface::instance()->initialize(
                std::string(QOR_FIXTURES_DIR) + "/rules/viewer_rules.vdn", "");
            VDNInterface::instance()->processRules(rulestest::viewerRules());
        } else {
            VDNInterface::instance()->getVDNAPI()->recordChanges();
            registerTypes();
        }
    }

    // Hooks for fixtures that need more commands or their own registered types.
    virtual void registerMoreExecutors(ActionRegistry&) {}
    virtual void registerTypes() {}

    static VDNObject* object(const std::string& p_path) { return existingObject(p_path); }

    // The parameters of an object that the state text writes (filter 1), with their values.
    static ParamRecord stateParams(const VDNObject& p_object)
    {
        ParamRecord record;
        for (const std::string& name : p_object.getParamNamesInContext(VDNObject::EXTERNAL_PARAMS))
            record[name] = p_object.getValue(name);
        return record;
    }

    // Every object of the subtree at the path, each with stateParams.
    static std::map<std::string, ParamRecord> subtreeRecord(const std::string& p_path)
    {
        std::map<std::string, ParamRecord> record;
        for (const VDNObject* found : ObjectDB::instance()->getAllObjects()) {
            const std::string& path = found->getPath();
            if (path == p_path || path.compare(0, p_path.size() + 1, p_path + "/") == 0)
                record[path] = stateParams(*found);
        }
        return record;
    }

    std::unique_ptr<Executive> m_executive;
    std::unique_ptr<ActionRegistry> m_registry;
};

} // namespace statetest
} // namespace qor
