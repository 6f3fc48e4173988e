/*
 * Sets up a fresh set of library singletons for one measured step, feeds command texts to it and
 * checks the outcome. The executive and the registry belong to the host, while the interpreter and
 * database are reached through process-wide instances, so two hosts must not be alive at once.
 * Errors travel as strings: the reporter is emptied before a text runs, and its first report
 * afterwards becomes the result, empty meaning none.
 */
#include "BenchHost.h"

#include "BenchWorkload.h"

#include "../../tools/vdnhost/HostViewCommands.h"
#include "HostState.h"
#include "QORVDNCore/DeleteExecutor.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/RedoExecutor.h"
#include "QORVDNCore/UndoExecutor.h"
#include "QORVDNCore/UpdateExecutor.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"

#include "QORError/ErrorReporter.h"
#include "QORVDNAPI/VDNAPI.h"

#include <stdexcept>
#include <vector>

namespace qor
{
namespace bench
{
namespace
{

using test::destroyLibrarySingletons;

std::string firstReport()
{
    const auto& reports = ErrorReporter::instance()->reports();
    return reports.empty() ? std::string() : reports.front().message();
}

} // namespace

BenchHost::BenchHost()
{
    destroyLibrarySingletons();
    ErrorReporter::instance()->setEchoToStderr(false);
    ErrorReporter::instance()->clearReports();

    VDNCoreAPI::instance(); // brings up the database, the factory and the interpreter
    VDNInterface* interpreter = VDNInterface::instance();
    m_registry = std::make_unique<ActionRegistry>();
    m_registry->registerExecutor("update", std::make_unique<UpdateExecutor>(&m_executive));
    m_registry->registerExecutor("undo", std::make_unique<UndoExecutor>(&m_executive));
    m_registry->registerExecutor("redo", std::make_unique<RedoExecutor>(&m_executive));
    m_registry->registerExecutor("delete", std::make_unique<DeleteExecutor>());
    vdnhost::registerHostViewCommands(*m_registry);
    m_executive.setActionRegistry(m_registry.get());
    interpreter->setExecutive(&m_executive);

    interpreter->initialize(QOR_BENCH_RULES, "");
    interpreter->processRules();
}

BenchHost::~BenchHost()
{
    // The singletons go first, while the executive and registry whose addresses were handed out in
    // the constructor still exist.
    destroyLibrarySingletons();
    m_registry.reset();
    ErrorReporter::instance()->clearReports();
}

std::string BenchHost::run(const std::string& p_text)
{
    ErrorReporter::instance()->clearReports();
    VDNCoreAPI::instance()->processVDN(p_text, 1);
    return firstReport();
}

std::string BenchHost::createObjects(std::int64_t p_count)
{
    return run(createText(p_count));
}

std::string BenchHost::checkItems(std::int64_t p_count)
{
    ObjectDB* db = ObjectDB::instance();
    if (db->getObjectByPath(parentPath()) == nullptr) {
        return "the parent is missing";
    }
    // The size counts the parent too, so 1000 items give 1001 - 1 = 1000; the check above ensures
    // that the parent is there to subtract.
    const std::int64_t items = db->getSize() - 1;
    if (items != p_count) {
        return "the database holds " + std::to_string(items) + " items, not " +
               std::to_string(p_count);
    }
    return std::string();
}

std::string deleteText(std::int64_t p_count)
{
    std::string text = "> delete ";
    for (std::int64_t index = 0; index < p_count; ++index) {
        // The separator precedes every path but the first, so a count of 2 gives "> delete
        // /GROUP:Bench/ITEM:Item 0, /GROUP:Bench/ITEM:Item 1".
        text += index == 0 ? "" : ", ";
        text += itemPath(index);
    }
    return text + "\n";
}

} // namespace bench
} // namespace qor
