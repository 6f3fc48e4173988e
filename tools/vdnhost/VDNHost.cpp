#include "VDNHost.h"

#include "CommandSet.h"
#include "CommandUnits.h"
#include "ConsoleReporter.h"
#include "VerboseReport.h"

#include "QORVDNCore/Category.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/UnitsVDNObject.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"
#include "QORVDNCore/VDNObject.h"

#include "QORError/ErrorReporter.h"
#include "QORException/Errors.h"
#include "QORVDNAPI/VDNAPI.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace vdnhost
{
namespace
{
const char* const s_stdin = "-";

std::string executableDirectory()
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return ".";
    const std::string file(buffer, static_cast<std::size_t>(length));
    const auto slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

std::set<qor::NotifyType> everyNotification()
{
    std::set<qor::NotifyType> types;
    for (qor::NotifyType type = qor::VDN_PARSE_BEGIN; type <= qor::VDN_PARSE_SUCCESS; ++type)
        types.insert(type);
    return types;
}

// A line as read, without the carriage return of a file written with CR LF line ends.
bool readLine(std::istream& p_in, std::string& p_line)
{
    if (!std::getline(p_in, p_line))
        return false;
    if (!p_line.empty() && p_line.back() == '\r')
        p_line.pop_back();
    return true;
}

std::string readAll(std::istream& p_in)
{
    std::string text;
    std::string line;
    bool first = true;
    while (readLine(p_in, line)) {
        text += (first ? "" : "\n") + line;
        first = false;
    }
    return text;
}
} // namespace

VDNHost::VDNHost(const HostOptions& p_options, std::istream& p_in, std::ostream& p_out,
                 std::ostream& p_err, bool p_interactive)
    : m_options(p_options), m_in(p_in), m_out(p_out), m_err(p_err), m_interactive(p_interactive)
{
    if (m_options.inputs.empty())
        m_options.inputs.push_back(s_stdin);
}

VDNHost::~VDNHost()
{
    takeDown();
}

std::string VDNHost::defaultRulesFile()
{
    return executableDirectory() + "/" + QOR_DEFAULT_RULES_FROM_BIN;
}

int VDNHost::run()
{
    const std::vector<std::string> rules = rulesFiles();
    for (const std::string& file : rules)
        checkReadable(file, "RULES file");
    for (const std::string& input : m_options.inputs)
        if (input != s_stdin)
            checkReadable(input, "script file");

    bringUp();
    qor::VDNInterface::instance()->getVDNAPI()->setLibraryFiles(rules);
    if (loadRules()) {
        processInputs();
        if (m_options.dump)
            dumpState();
    }
    const bool failed = m_reporter->errorCount() > 0;
    takeDown();
    return failed ? 1 : 0;
}

std::vector<std::string> VDNHost::rulesFiles() const
{
    if (!m_options.rulesFiles.empty())
        return m_options.rulesFiles;
    return {defaultRulesFile()};
}

void VDNHost::checkReadable(const std::string& p_file, const std::string& p_what) const
{
    struct stat status; // filled by stat()
    if (stat(p_file.c_str(), &status) != 0)
        throw UsageError("cannot read " + p_what + " '" + p_file + "': " + std::strerror(errno));
    if (S_ISDIR(status.st_mode))
        throw UsageError("cannot read " + p_what + " '" + p_file + "': it is a directory");
    std::ifstream file(p_file);
    if (!file)
        throw UsageError("cannot read " + p_what + " '" + p_file + "': " + std::strerror(errno));
}

void VDNHost::bringUp()
{
    auto reporter = std::make_unique<ConsoleReporter>(m_err);
    m_reporter = reporter.get();
    qor::ErrorReporter::instance()->setSink(std::move(reporter));
    m_verbose = std::make_unique<VerboseReport>(m_err);
    m_verbose->setVerboseMode(m_options.verbose);

    qor::VDNCoreAPI* facade = qor::VDNCoreAPI::instance();
    m_commands = std::make_unique<CommandSet>(*m_verbose);
    facade->attach(m_verbose.get(), everyNotification());
    m_up = true;
}

void VDNHost::takeDown()
{
    if (!m_up)
        return;
    m_up = false;
    qor::VDNCoreAPI::instance()->detach(m_verbose.get());
    m_commands.reset();
    qor::VDNCoreAPI::destroyInstance();
    qor::VDNInterface::destroyInstance();
    qor::ObjectDB::destroyInstance();
    qor::ObjectFactory::destroyInstance();
    qor::Category::resetCategories();
    qor::ErrorReporter::destroyInstance();
    m_reporter = nullptr;
}

bool VDNHost::loadRules()
{
    qor::VDNInterface* interpreter = qor::VDNInterface::instance();
    try {
        interpreter->initialize();
        // The object classes beyond the two the factory knows by itself must be registered
        // before the RULES name them.
        qor::UnitsVDNObject::registerBaseType();
        interpreter->processRules();
        return true;
    } catch (const qor::file::error& error) {
        throw UsageError("cannot read the RULES: " + error.getMessage());
    } catch (const qor::Error& error) {
        // A RULES file the parser cannot read (a malformed line, a block without "END") is
        // refused like RULES the loader refuses: reported, and nothing is sent.
        qor::ErrorReporter::instance()->report(error);
    }
    m_err << "vdnhost: the RULES were not loaded; no command text was sent\n";
    return false;
}

void VDNHost::processInputs()
{
    for (const std::string& input : m_options.inputs) {
        if (input == s_stdin) {
            processInput(m_in, m_interactive);
            continue;
        }
        std::ifstream file(input);
        processInput(file, false);
    }
}

void VDNHost::processInput(std::istream& p_in, bool p_interactive)
{
    if (!m_options.whole) {
        processUnits(p_in, p_interactive);
        return;
    }
    const std::string text = readAll(p_in);
    if (text.find_first_not_of(" \t\n") != std::string::npos)
        send(text);
}

void VDNHost::processUnits(std::istream& p_in, bool p_interactive)
{
    CommandUnits units;
    std::string line;
    if (p_interactive)
        prompt(false);
    while (readLine(p_in, line)) {
        if (auto unit = units.addLine(line))
            send(*unit);
        if (p_interactive)
            prompt(units.inUnit());
    }
    if (p_interactive)
        m_out << '\n';
    if (auto unit = units.finish())
        send(*unit);
}

void VDNHost::prompt(bool p_continuing)
{
    m_out << (p_continuing ? "...> " : "vdn> ");
    m_out.flush();
}

void VDNHost::send(const std::string& p_text)
{
    // The facade reports every error inside a text itself; what still arrives here is a failure
    // of the call, reported the same way so that it is neither lost nor fatal.
    try {
        qor::VDNCoreAPI::instance()->externalProcessVDN(p_text);
    } catch (const qor::Error& error) {
        qor::ErrorReporter::instance()->report(error);
    } catch (const std::exception& error) {
        qor::ErrorReporter::instance()->report(
            qor::ErrorMsg("vdnhost", "send",
                          std::string("Operation failed. (System exception: ") + error.what() + ")",
                          qor::errtype::fatal));
    }
    m_out.flush();
}

void VDNHost::dumpState()
{
    qor::VDNCoreAPI* facade = qor::VDNCoreAPI::instance();
    for (const qor::VDNObject* object : qor::ObjectDB::instance()->getRoot()->getChildObjects()) {
        const std::string state = facade->getObjectVDN(object->getPath());
        m_out << state;
        if (!state.empty() && state.back() != '\n')
            m_out << '\n';
    }
    m_out.flush();
}

} // namespace vdnhost
