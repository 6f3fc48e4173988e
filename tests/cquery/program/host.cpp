/*
 * Brings the library up for a C test program, feeds it rules and command text, and takes it down
 * again. host_start wires an executive and an action registry into the library's singletons before
 * any text is processed, and a sink collects the error reports that the other functions count,
 * return or clear. host_stop has to run last, as it also destroys the reporter.
 */
#include "host.h"

#include "ViewerHostClasses.h"

#include "QORVDNCore/ActionRegistry.h"
#include "QORVDNCore/Category.h"
#include "QORVDNCore/EngineUnitSystemHandler.h"
#include "QORVDNCore/Executive.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/UpdateExecutor.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"

#include "QORError/ErrorReporter.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace
{
class CapturingSink : public qor::ErrorReportSink
{
public:
    void deliver(const qor::ErrorMsg& p_report) override { m_reports.push_back(p_report); }
    const std::vector<qor::ErrorMsg>& reports() const override { return m_reports; }
    void clear() override { m_reports.clear(); }

private:
    std::vector<qor::ErrorMsg> m_reports;
};

// Members are destroyed in reverse order, so the registry and its executor, which was given a
// pointer to the executive, go first.
struct Host
{
    qor::Executive executive;
    qor::ActionRegistry registry;
};

std::unique_ptr<Host> s_host;
} // namespace

int host_start(const char* p_rulesFile, const char* p_vdn)
{
    try {
        // The sink comes first so that reports raised during the rest of the start are captured
        // too.
        qor::ErrorReporter::instance()->setSink(std::make_unique<CapturingSink>());
        qor::VDNCoreAPI::instance();
        s_host = std::make_unique<Host>();
        s_host->registry.registerExecutor(
            "update", std::make_unique<qor::UpdateExecutor>(&s_host->executive));
        s_host->executive.setActionRegistry(&s_host->registry);
        qor::VDNInterface::instance()->setExecutive(&s_host->executive);
        qor::viewerhost::registerHostClasses();
        qor::VDNInterface::instance()->initialize(p_rulesFile, "");
        qor::VDNInterface::instance()->processRules(qor::viewerhost::viewerRules());
        qor::VDNCoreAPI::instance()->processVDN(p_vdn, 1);
    } catch (const std::exception&) {
        return 1;
    }
    return host_report_count() == 0 ? 0 : 1;
}

void host_stop(void)
{
    // The singletons go before s_host, because they were given pointers to its members. The
    // reporter goes last, so reports raised during the shutdown still have a place to go.
    qor::VDNCoreAPI::destroyInstance();
    qor::VDNInterface::destroyInstance();
    qor::ObjectDB::destroyInstance();
    qor::ObjectFactory::destroyInstance();
    qor::EngineUnitSystemHandler::destroyInstance();
    qor::Category::resetCategories();
    s_host.reset();
    qor::ErrorReporter::destroyInstance();
}

int host_report_count(void)
{
    return static_cast<int>(qor::ErrorReporter::instance()->reports().size());
}

const char* host_last_report(void)
{
    const std::vector<qor::ErrorMsg>& reports = qor::ErrorReporter::instance()->reports();
    return reports.empty() ? "" : reports.back().message().c_str();
}

void host_clear_reports(void)
{
    qor::ErrorReporter::instance()->clearReports();
}
