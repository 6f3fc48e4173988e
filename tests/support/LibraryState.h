#pragma once

// Every singleton and process-wide setting of the library, brought back to the state of a fresh
// process, in the one order that is safe: the facade and the interpreter before the database
// (they hold pointers into it), the database before the factory, the unit handlers and the
// loaded calculation libraries (its objects use all three), the error reporter last (every
// tear-down before it may report). Each suite runs it after every test (StateResetListener.cpp),
// so no test depends on the order the suite runs in.

#include "PlatformState.h"

#include "QORVDNCore/Category.h"
#include "QORVDNCore/EngineUnitSystemHandler.h"
#include "QORVDNCore/GenericVDNObject.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/ProcessVDNCustomAction.h"
#include "QORVDNCore/SchedulerObject.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"
#include "QORVDNCore/VDNObject.h"

#include "QORDynamicLoader/SharedLibrary.h"
#include "QORExpressions/ExpressionEvaluator.h"
#include "QORUnits/UnitsConverter.h"

namespace qor
{
namespace test
{

inline void resetLibraryState(ReporterReset p_reporter = ReporterReset::destroy)
{
    VDNCoreAPI::destroyInstance();
    VDNInterface::destroyInstance();
    ObjectDB::destroyInstance();
    ObjectFactory::destroyInstance();
    Category::resetCategories();
    GenericVDNObject::setObjectFinder(nullptr);
    GenericVDNObject::setExpressionLinkFinder(nullptr);
    ObjectDB::registerSearchIF(nullptr);
    ProcessVDNCustomAction::setCustomVDNAction(nullptr);
    SchedulerObject::setCatchExceptions(false);
#ifdef VDNCORE_STATIC_FOR_TESTS
    // Not exported: suites that load the shared library (the host's) never switch the paths.
    testsupport::restoreNewStylePaths();
#endif
    EngineUnitSystemHandler::destroyInstance();
    UnitsConverter::destroyInstance();
    ExpressionEvaluator::setEngine(nullptr);
    SharedLibrary::destroyInstance();
    resetPlatformState(p_reporter);
}

} // namespace test
} // namespace qor
