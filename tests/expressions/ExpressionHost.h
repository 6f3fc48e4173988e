/*
 * Builds a complete command host around each test and tears it down again. Tests send command text
 * through run(), then look at the objects it left in the database, at the scheduler links between
 * them and at the messages collected by the error reporter. Most of that state lives in
 * singletons, which is why the helpers are static and why start() clears everything before it
 * builds. The order in start() matters: the executive and its commands come first, then the
 * classes, and last the RULES that name those classes.
 */
#pragma once

// A host for the expression tests: fresh singletons per test, the real executive with the
// library's commands (the real "delete" among them), the viewer's RULES followed by the expression
// RULES (tests/fixtures/rules/expression_rules.vdn) and the classes they name.

#include "HostState.h"
#include "LibraryCommands.h"
#include "ViewerHostClasses.h"

#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/ActionRegistry.h"
#include "QORVDNCore/EngineUnitSystemHandler.h"
#include "QORVDNCore/Executive.h"
#include "QORVDNCore/ExpressionsVDNObject.h"
#include "QORVDNCore/GenericVDNObject.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/ParameterizationVDNObject.h"
#include "QORVDNCore/SchedulerObject.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"

#include "QORError/ErrorMsg.h"
#include "QORError/ErrorReporter.h"
#include "QORExpressions/ExpressionEvaluator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qor
{
namespace exprtest
{

// A copy of one collected message, so it stays valid after the reporter is cleared.
struct Report
{
    std::string message;
    int type;
};

class ExpressionHost : public ::testing::Test
{
protected:
    void SetUp() override { start(true); }

    void TearDown() override
    {
        // Both finders are plain pointers that a test may have aimed at a local object, which is
        // gone by now. They are cleared before anything else is taken down.
        GenericVDNObject::setObjectFinder(nullptr);
        GenericVDNObject::setExpressionLinkFinder(nullptr);
        // The singletons go before the executive because VDNInterface was given a plain pointer to
        // it.
        test::destroyLibrarySingletons();
        EngineUnitSystemHandler::destroyInstance();
        m_registry.reset();
        m_executive.reset();
        ErrorReporter::instance()->clearReports();
    }

    // A test may call this again to go on with other settings. All objects made so far are then
    // lost, and the test has to create what it needs anew.
    void start(bool p_refuseNameClash, ExpressionDependencyUpdaterIF* p_updater = nullptr)
    {
        test::destroyLibrarySingletons();
        EngineUnitSystemHandler::destroyInstance();
        ErrorReporter::instance()->setEchoToStderr(false);
        ErrorReporter::instance()->clearReports();
        VDNCoreAPI::instance();
        m_executive = std::make_unique<Executive>();
        m_registry = std::make_unique<ActionRegistry>();
        test::registerLibraryCommands(*m_registry, *m_executive);
        // The executive gets a plain pointer; m_registry keeps the ownership.
        m_executive->setActionRegistry(m_registry.get());
        VDNInterface::instance()->setExecutive(m_executive.get());
        viewerhost::registerHostClasses();
        viewerhost::registerExpressionClasses(p_refuseNameClash, p_updater);
        registerMoreClasses();
        VDNInterface::instance()->initialize(
            std::string(QOR_FIXTURES_DIR) + "/rules/viewer_rules.vdn",
            std::string(QOR_FIXTURES_DIR) + "/rules/expression_rules.vdn");
        VDNInterface::instance()->processRules(viewerhost::viewerRules());
    }

    // A derived fixture adds its own classes here. The call comes before the RULES are read, and
    // from SetUp rather than a constructor, so the override is reached.
    virtual void registerMoreClasses() {}

    // Each call makes one undo step, however many blocks the text holds.
    static void run(const std::string& p_text) { VDNCoreAPI::instance()->processVDN(p_text, 1); }

    // Sets expressions, one "name = text" line each.
    static void setExpressions(const std::vector<std::string>& p_lines)
    {
        // Expressions that are not listed stay as they are, and a line with nothing after the
        // equals sign deletes its expression.
        std::string text = "LIBRARY:\n  VEQ:\n    EXPRESSIONS:\n";
        for (const std::string& line : p_lines)
            text += "      " + line + "\n";
        run(text + "    END\n  END\nEND\n");
    }

    // Returns null when nothing is at the path.
    static VDNObject* object(const std::string& p_path)
    {
        return ObjectDB::instance()->getObjectByPath(p_path);
    }

    // Null until a text has created the expressions object, so call setExpressions first.
    static ExpressionsVDNObject* expressions()
    {
        return dynamic_cast<ExpressionsVDNObject*>(object(ExpressionsVDNObject::PATH));
    }

    // Null stands for a missing object only. An object without a scheduler of that type throws
    // data::notFound instead.
    static SchedulerObject* scheduler(const std::string& p_path, const std::string& p_type)
    {
        VDNObject* found = object(p_path);
        return found == nullptr ? nullptr : found->getSchedulerObject(p_type);
    }

    // Whether p_parent's scheduler of the type is a parent of p_child's.
    static bool linked(SchedulerObject* p_parent, SchedulerObject* p_child)
    {
        // A link is recorded at both ends and must be found at both. A null scheduler counts as
        // not linked.
        return p_parent != nullptr && p_child != nullptr &&
               p_parent->getChildren().count(p_child) != 0 &&
               p_child->getParents().count(p_parent) != 0;
    }

    static std::vector<Report> reports()
    {
        std::vector<Report> all;
        for (const ErrorMsg& report : ErrorReporter::instance()->reports())
            all.push_back({report.message(), report.errorType()});
        return all;
    }

    static std::vector<std::string> reportTexts(int p_type)
    {
        std::vector<std::string> texts;
        for (const Report& report : reports())
            if (report.type == p_type)
                texts.push_back(report.message);
        return texts;
    }

    // The database as text, for comparing states before and after undo and redo.
    static std::string state() { return test::databaseState(); }

    std::unique_ptr<Executive> m_executive;
    std::unique_ptr<ActionRegistry> m_registry;
};

} // namespace exprtest
} // namespace qor
