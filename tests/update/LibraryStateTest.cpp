// The one reset of the process-wide state: every singleton created and every setting changed
// comes back as a fresh process has it.

#include "LibraryState.h"

#include "ObjectLayerHooks.h"
#include "QORVDNCore/VDNCustomAction.h"

#include "QORSystem/FaultInjectingFileSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qor
{
namespace test
{
namespace
{

struct NoAction : VDNCustomAction
{
    void beginAction(const std::string&) override {}
    void endAction() override {}
};

struct NoSearch : ObjectSearchIF
{
    VDNObject* findOneObjectByName(const std::string&) override { return nullptr; }
};

struct NoLinks : GenericVDNObject::ExpressionLinkFinder
{
    int isActive() override { return 1; }
    VDNObject* findVariable(const std::string&) override { return nullptr; }
    VDNObject* findFunction(const std::string&) override { return nullptr; }
};

void noAssert(const char*, const char*, int) {}

TEST(LibraryState, ResetBringsEverySingletonAndSettingBack)
{
    const VDNObject::PathNormaliseFun newStylePaths = VDNObject::getPathNormaliser();
    NoAction action;
    NoSearch search;
    NoLinks links;

    VDNCoreAPI::instance(); // with the database, the factory and the interpreter
    ASSERT_TRUE(ObjectDB::hasInstance() && ObjectFactory::hasInstance() &&
                VDNInterface::hasInstance());
    EngineUnitSystemHandler::instance();
    UnitsConverter::instance();
    SharedLibrary::instance();
    Category::addCategory("reset-test");
    GenericVDNObject::setExpressionLinkFinder(&links);
    ObjectDB::registerSearchIF(&search);
    ProcessVDNCustomAction::setCustomVDNAction(&action);
    SchedulerObject::setCatchExceptions(true);
    VDNObject::supportOldStylePaths();
    ObjectDB::supportOldStylePaths();
    sys::FileSystem::install(std::make_unique<sys::FaultInjectingFileSystem>());
    {
        OperationTimer timer("reset-test");
    }
    QORAssertImpl::setHandler(&noAssert);
    ErrorReporter::instance()->setEchoToStderr(false);
    ErrorReporter::instance()->report(ErrorMsg("LibraryState", "test", "kept", errtype::notice));

    resetLibraryState();

    EXPECT_FALSE(VDNCoreAPI::hasInstance());
    EXPECT_FALSE(VDNInterface::hasInstance());
    EXPECT_FALSE(ObjectDB::hasInstance());
    EXPECT_FALSE(ObjectFactory::hasInstance());
    EXPECT_FALSE(EngineUnitSystemHandler::hasInstance());
    EXPECT_FALSE(UnitsConverter::hasInstance());
    EXPECT_FALSE(SharedLibrary::hasInstance());
    EXPECT_FALSE(ErrorReporter::hasInstance());
    EXPECT_TRUE(Category::getCategories().empty());
    EXPECT_EQ(nullptr, GenericVDNObject::getExpressionLinkFinder());
    EXPECT_FALSE(ObjectDB::hasSearchIF());
    EXPECT_EQ(nullptr, ProcessVDNCustomAction::getCustomVDNAction());
    EXPECT_FALSE(SchedulerObject::setCatchExceptions(false));
    EXPECT_EQ(newStylePaths, VDNObject::getPathNormaliser());
    EXPECT_EQ(nullptr, dynamic_cast<sys::FaultInjectingFileSystem*>(&sys::FileSystem::instance()));
    EXPECT_TRUE(OperationTimer::records().empty());
    EXPECT_EQ(nullptr, QORAssertImpl::setHandler(nullptr));
    EXPECT_TRUE(ErrorReporter::instance()->reports().empty());
}

// The layers above the objects hand over what the object layer may not include: a new factory
// knows the calculated object's base type, and the object layer's unit conversions go through the
// engine's handler (which reads the database's unit settings).
TEST(LibraryState, UpperLayersHandTheirPartsToTheObjectLayer)
{
    std::unique_ptr<VDNObject> calculated(
        ObjectFactory::instance()->createBaseType("GenericVDNObject"));
    EXPECT_NE(nullptr, dynamic_cast<GenericVDNObject*>(calculated.get()));
    EXPECT_EQ(static_cast<UnitSystemHandler*>(EngineUnitSystemHandler::instance()),
              &objectlayer::unitSystemHandler());
}

} // namespace
} // namespace test
} // namespace qor
