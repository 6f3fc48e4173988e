#include "VDNHost.h"

#include "ChangePrinter.h"
#include "CommandSet.h"
#include "CommandUnits.h"
#include "ConsoleReporter.h"
#include "ScriptQueries.h"
#include "VerboseReport.h"

#include "QORVDNCore/AdditionalRules.h"
#include "QORVDNCore/Category.h"
#include "QORVDNCore/ExpressionsVDNObject.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/ParameterizationVDNObject.h"
#include "QORVDNCore/UnitsVDNObject.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"
#include "QORVDNCore/VDNObject.h"
#include "QORVDNCore/VDNUpdateInfo.h"
#include "QORVDNCore/WriteSessionExecutor.h"

#include "QORError/ErrorReporter.h"
#include "QORException/Errors.h"
#include "QORVDNAPI/VDNAPI.h"

#include "QORSystem/FileSystem.h"
#include <cerrno>
#include <cstring>

#include <new>
#include <set>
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

const char* const s_stdinName = "stdin";

// What the host reports itself, as the library reports: one line on standard error.
void reportOutOfMemory(const char* p_method)
{
    qor::ErrorReporter::instance()->report(
        qor::ErrorMsg("vdnhost", p_method, "Operation failed. Insufficient memory.", 1));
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
    // The RULES are read by the library; reading them here first makes a read error or an
    // endless file bad usage that names the file, before anything runs.
    for (const std::string& file : rules)
        readWhole(file, "RULES file");
    for (const std::string& input : m_options.inputs)
        if (input != s_stdin)
            m_inputs.push_back(readWhole(input, "script file"));

    bringUp();
    qor::VDNInterface::instance()->getVDNAPI()->setLibraryFiles(rules);
    if (loadRules()) {
        if (m_options.changes) {
            m_changes = std::make_unique<ChangePrinter>(m_out);
            qor::VDNCoreAPI::instance()->recordVDNChanges(true);
        }
        processInputs();
        runQueries();
        if (m_options.dump)
            dumpState();
    }
    const bool failed = m_reporter->errorCount() > 0;
    takeDown();
    const bool written = outputWritten();
    if (m_stdinFailed)
        return 2;
    return failed || !written ? 1 : 0;
}

std::vector<std::string> VDNHost::rulesFiles() const
{
    if (!m_options.rulesFiles.empty())
        return m_options.rulesFiles;
    return {defaultRulesFile()};
}

VDNHost::Input VDNHost::readWhole(const std::string& p_file, const std::string& p_what) const
{
    const std::string what = p_what + " '" + p_file + "'";
    try {
        qor::sys::FileSystem& files = qor::sys::FileSystem::instance();
        if (files.isDirectory(p_file))
            throw UsageError("cannot read " + what + ": it is a directory");
        InputReader reader(what, files.openRead(p_file), m_options.limits);
        return Input{p_file, reader.readAll()};
    } catch (const qor::Error& error) {
        throw UsageError("cannot read " + what + ": " + error.getMessage());
    } catch (const InputError& error) {
        throw UsageError(error.what());
    } catch (const std::bad_alloc&) {
        throw UsageError("cannot read " + what + ": insufficient memory");
    }
}

std::unique_ptr<InputReader> VDNHost::openStandardInput() const
{
    if (m_stdinFile.empty())
        return std::make_unique<InputReader>("standard input", m_in, m_options.limits);
    return std::make_unique<InputReader>(
        "standard input", qor::sys::FileSystem::instance().openRead(m_stdinFile), m_options.limits);
}

void VDNHost::bringUp()
{
    auto reporter = std::make_unique<ConsoleReporter>(m_err);
    m_reporter = reporter.get();
    qor::ErrorReporter::instance()->setSink(std::move(reporter));
    m_verbose = std::make_unique<VerboseReport>(m_err);
    m_verbose->setVerboseMode(m_options.verbose);

    if (m_options.projectParams) {
        m_projectParams = std::make_unique<ProjectParamsPrinter>(m_out);
        qor::ParameterizationVDNObject::registerExternalInterface(m_projectParams.get());
    }

    qor::VDNCoreAPI* facade = qor::VDNCoreAPI::instance();
    m_commands = std::make_unique<CommandSet>(*m_verbose, m_out);
    facade->attach(m_verbose.get(), everyNotification());
    m_up = true;
}

void VDNHost::takeDown()
{
    if (!m_up)
        return;
    m_up = false;
    qor::VDNCoreAPI::instance()->detach(m_verbose.get());
    qor::VDNCoreAPI::instance()->recordVDNChanges(false);
    m_changes.reset();
    finishSession();
    if (m_freeLibrary)
        releaseLibrary();
}

void VDNHost::releaseLibrary()
{
    m_commands.reset();
    qor::VDNCoreAPI::destroyInstance();
    qor::VDNInterface::destroyInstance();
    qor::ObjectDB::destroyInstance();
    qor::ObjectFactory::destroyInstance();
    qor::Category::resetCategories();
    m_projectParams.reset(); // withdraws itself
    qor::ErrorReporter::destroyInstance();
    m_reporter = nullptr;
}

// A session still being recorded when the host ends gets its trailer, so that the file shows it
// was closed on purpose.
void VDNHost::finishSession() noexcept
{
    qor::WriteSessionExecutor* writer = qor::VDNCoreAPI::instance()->getSessionWriter();
    if (writer == nullptr)
        return;
    try {
        writer->terminateSession();
    } catch (const qor::Error& error) {
        qor::ErrorReporter::instance()->report(error);
    }
}

bool VDNHost::loadRules()
{
    qor::VDNInterface* interpreter = qor::VDNInterface::instance();
    try {
        interpreter->initialize();
        // The object classes beyond the two the factory knows by itself must be registered
        // before the RULES name them.
        qor::UnitsVDNObject::registerBaseType();
        // The expressions object drops its type's object rules: its parameters are the user's
        // named expressions, which no parameter list of the RULES can name, and under the
        // extended rules they would otherwise be left out of every state text and state file.
        qor::ExpressionsVDNObject::registerBaseType(true, true, m_projectParams.get());
        qor::ExpressionEvaluatorVDNObject::registerBaseType();
        qor::ParameterizationVDNObject::registerBaseType();
        // The extended rules, as the viewer host loads them: the essential and optional lists
        // and the contexts of the RULES decide what an object's state holds.
        qor::AdditionalRules rules;
        rules.extendedRules = !m_options.basicRules;
        interpreter->processRules(rules);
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
    auto file = m_inputs.begin();
    bool stdinRead = false;
    for (const std::string& input : m_options.inputs) {
        if (input != s_stdin) {
            if (m_options.whole) {
                std::size_t lineCount = 0;
                std::string text = joinLines(std::move(file->text), lineCount);
                processWhole(file->name, std::move(text), lineCount);
            } else {
                TextLines lines(file->text);
                processUnits(
                    file->name, [&](std::string_view& p_line) { return lines.next(p_line); },
                    false);
            }
            file->text = std::string(); // sent: its memory goes back before the next file
            ++file;
        } else if (!stdinRead) {
            stdinRead = true; // a second "-" finds the end of the input
            processStandardInput();
        }
        if (m_stdinFailed)
            return;
    }
}

// Running out of memory while reading ends the reading of standard input: reported, and what
// ran stays.
void VDNHost::processStandardInput()
{
    try {
        std::unique_ptr<InputReader> reader = openStandardInput();
        std::string line;
        if (m_options.whole) {
            std::string text;
            std::size_t lineCount = 0;
            while (reader->readLine(line))
                text += (lineCount++ == 0 ? "" : "\n") + line;
            processWhole(s_stdinName, std::move(text), lineCount);
            return;
        }
        processUnits(
            s_stdinName,
            [&](std::string_view& p_line) {
                if (!reader->readLine(line))
                    return false;
                p_line = line;
                return true;
            },
            m_interactive);
    } catch (const InputError& error) {
        m_err << "vdnhost: " << error.what() << "; the rest of it was not sent\n";
        m_stdinFailed = true;
    } catch (const qor::Error& error) {
        m_err << "vdnhost: cannot read standard input: " << error.getMessage() << '\n';
        m_stdinFailed = true;
    } catch (const std::bad_alloc&) {
        reportOutOfMemory("read");
    }
}

void VDNHost::processWhole(const std::string& p_name, std::string p_text, std::size_t p_lineCount)
{
    if (p_text.find_first_not_of(" \t\n") == std::string::npos)
        return;
    m_reporter->setOrigin(ConsoleReporter::originOf(p_name, 1, p_lineCount));
    send(p_text);
    m_reporter->setOrigin("");
}

template <typename NextLine>
void VDNHost::processUnits(const std::string& p_name, NextLine p_next, bool p_interactive)
{
    CommandUnits units;
    std::string_view line;
    auto sendUnit = [&](const std::string& p_unit) {
        m_reporter->setOrigin(
            ConsoleReporter::originOf(p_name, units.firstLine(), units.lastLine()));
        send(p_unit);
        m_reporter->setOrigin("");
    };
    if (p_interactive)
        prompt(false);
    while (p_next(line)) {
        if (auto unit = units.addLine(line))
            sendUnit(*unit);
        if (p_interactive)
            prompt(units.inUnit());
    }
    if (p_interactive)
        m_out << '\n';
    if (auto unit = units.finish())
        sendUnit(*unit);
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
    } catch (const std::bad_alloc&) {
        reportOutOfMemory("send");
    } catch (const std::exception& error) {
        qor::ErrorReporter::instance()->report(
            qor::ErrorMsg("vdnhost", "send",
                          std::string("Operation failed. (System exception: ") + error.what() + ")",
                          qor::errtype::fatal));
    }
    printChanges();
    m_out.flush();
}

void VDNHost::printChanges()
{
    if (!m_changes)
        return;
    if (const qor::VDNUpdateInfo* log = qor::VDNCoreAPI::instance()->getUpdateInfo())
        log->processUpdates(m_changes.get());
}

void VDNHost::runQueries()
{
    for (const std::string& query : m_options.queries) {
        m_out << runScriptQuery(parseScriptQuery(query)) << '\n';
        m_out.flush();
    }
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

bool VDNHost::outputWritten()
{
    errno = 0;
    m_out.flush();
    if (m_out.good())
        return true;
    const int error = errno;
    m_err << "vdnhost: standard output could not be written"
          << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
    return false;
}

} // namespace vdnhost
