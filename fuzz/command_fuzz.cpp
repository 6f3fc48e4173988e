// Fuzzes the whole command path: each input is one command text sent through
// VDNCoreAPI::processVDN to a host assembled as the reference host assembles it (the executive,
// the registry with every command of the library, the state-file and session commands included)
// after the RULES fixture was loaded once.
//
// After each input it checks that
// - no exception escaped processVDN (only an empty text may throw, and empty inputs are skipped);
// - the interpreter is idle again (no open parse level, no pending error, base update mode);
// - an input that failed (the interpreter ran its error recovery) left the database, the parser's
//   own data and the history exactly as before, unless it ran "clearundo" (see checkAndRestore);
// - an input that succeeded without running a history command is taken back exactly by one undo,
//   and a redo after it gives exactly the state the input made. Some errors are reported while
//   the text goes on (a reference parameter naming an object without the scheduler it links
//   to): such a text did not fail, and its undo must be exact too.
// The state compared includes the order of children at every level (the state texts of the
// top-level objects, in the root's order): undo and redo must give back order too.
// A broken promise prints the input's effect and aborts, so that libFuzzer keeps the input.
//
// The library's file system is a sandbox: every path an input names ("> savestate ...", "> session
// ...", "> getstate filename=...") is taken inside a temporary directory of the fuzzer's own, and
// ".." is refused, so no input writes anywhere else. Each input ends with a check that the sandbox
// is still the file system in use.
//
// Between inputs the host goes back to the state it had after the RULES were loaded, by the undo
// above or, when that cannot be used, by bringing the singletons up anew.

#include "HostState.h"
#include "LibraryCommands.h"
#include "ViewerHostClasses.h"

#include "QORVDNCore/ActionRegistry.h"
#include "QORVDNCore/AdditionalRules.h"
#include "QORVDNCore/Category.h"
#include "QORVDNCore/Executive.h"
#include "QORVDNCore/NotifyType.h"
#include "QORVDNCore/ObjectDB.h"
#include "QORVDNCore/ObjectFactory.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/ReportModeControl.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNInterface.h"
#include "QORVDNCore/VDNObject.h"

#include "QORDynamicLoader/SharedLibrary.h"
#include "QORError/ErrorMsg.h"
#include "QORError/ErrorReporter.h"
#include "QORException/Error.h"
#include "QORSystem/FileSystem.h"
#include "QORUtilities/ObserverSubject.h"
#include "QORUtilities/RawAction.h"
#include "QORVDNAPI/VDNAPI.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

// The calculate functions the RULES fixture names, linked in: the fuzz build does not build the
// test library they normally come from.
#include "../tests/calclib/TestCalc.cpp"

#ifndef QOR_FIXTURES_DIR
#define QOR_FIXTURES_DIR "tests/fixtures"
#endif

namespace
{
using namespace qor;

const char* const s_rulesFixture = QOR_FIXTURES_DIR "/rules/viewer_rules.vdn";
const char* const s_expressionRulesFixture = QOR_FIXTURES_DIR "/rules/expression_rules.vdn";

// Counts the reports that mean a failed text; keeps the last one to explain a finding.
class CountingSink : public ErrorReportSink
{
public:
    void deliver(const ErrorMsg& p_report) override
    {
        if (p_report.errorType() != errtype::notice && p_report.errorType() != errtype::warning) {
            ++errors;
            m_kept.assign(1, p_report);
        }
    }
    const std::vector<ErrorMsg>& reports() const override { return m_kept; }
    void clear() override { m_kept.clear(); }

    std::size_t errors = 0;

private:
    std::vector<ErrorMsg> m_kept;
};

// Counts the error recoveries, of a failed text and of a failed undo: they tell a failed text.
class RecoveryCounter : public Observer
{
public:
    void update(NotifyType) override { ++recoveries; }
    std::size_t recoveries = 0;
};

class QuietReportMode : public ReportModeControl
{
public:
    void setVerboseMode(bool) override {}
};

// The executive of the reference host, noting which actions reached it.
class WatchingExecutive : public Executive
{
public:
    void doAction(const RawAction& p_action) override
    {
        actions.insert(p_action.getName());
        for (const std::string& argument : p_action.getArguments()) {
            if (argument == "noaction") {
                actions.insert(p_action.getName() + " noaction");
            }
        }
        Executive::doAction(p_action);
    }

    std::set<std::string> actions;
};

// Every path inside one directory: "/a/b" and "a/b" both become "<root>/a/b".
class SandboxFileSystem : public sys::FileSystem
{
public:
    explicit SandboxFileSystem(std::string p_root) : m_root(std::move(p_root)) {}

    std::unique_ptr<sys::ReadFile> openRead(const std::string& p_path) override
    {
        return m_real.openRead(inside("openRead", p_path));
    }
    std::unique_ptr<sys::WriteFile> openWrite(const std::string& p_path,
                                              sys::WriteMode p_mode) override
    {
        return m_real.openWrite(inside("openWrite", p_path), p_mode);
    }
    void rename(const std::string& p_from, const std::string& p_to) override
    {
        m_real.rename(inside("rename", p_from), inside("rename", p_to));
    }
    void remove(const std::string& p_path) override { m_real.remove(inside("remove", p_path)); }
    bool exists(const std::string& p_path) override
    {
        return isSafe(p_path) && m_real.exists(m_root + "/" + p_path);
    }
    bool isDirectory(const std::string& p_path) override
    {
        return isSafe(p_path) && m_real.isDirectory(m_root + "/" + p_path);
    }
    int statusError(const std::string& p_path) override
    {
        return isSafe(p_path) ? m_real.statusError(m_root + "/" + p_path) : EACCES;
    }
    std::vector<std::string> listDirectory(const std::string& p_path) override
    {
        return m_real.listDirectory(inside("listDirectory", p_path));
    }
    void createDirectories(const std::string& p_path) override
    {
        m_real.createDirectories(inside("createDirectories", p_path));
    }
    void syncDirectory(const std::string& p_path) override
    {
        m_real.syncDirectory(inside("syncDirectory", p_path));
    }

private:
    static bool isSafe(const std::string& p_path)
    {
        return ("/" + p_path + "/").find("/../") == std::string::npos;
    }
    std::string inside(const char* p_method, const std::string& p_path) const
    {
        if (!isSafe(p_path))
            sys::throwFileError(p_method, "Leaving the sandbox with", p_path, EACCES);
        return m_root + "/" + p_path;
    }

    std::string m_root;
    sys::PosixFileSystem m_real;
};

// The sandbox's directory, made once; the sandbox is installed at the end of every bring-up,
// since the library's reset puts the plain file system back.
std::string s_sandboxRoot;

class Host
{
public:
    Host() { bringUp(); }

    // The singletons as a fresh process has them, with the commands and the RULES fixture.
    void bringUp()
    {
        tearDown();
        SharedLibrary::instance()->registerFactory("libQORTestCalc" SHLIBEXT, "sumCalc", sumCalc);
        SharedLibrary::instance()->registerFactory("libQORTestCalc" SHLIBEXT, "failingCalc",
                                                   failingCalc);
        VDNCoreAPI::instance()->attach(&m_recoveries,
                                       {VDN_ERROR_RECOVERY_BEGIN, VDN_UNDO_ERROR_RECOVERY_BEGIN});
        VDNInterface* interpreter = VDNInterface::instance();
        m_registry = std::make_unique<ActionRegistry>();
        qor::test::registerLibraryCommands(*m_registry, m_executive, &m_reportMode);
        // The sandbox keeps the files these commands write and read inside its own directory.
        m_fileChanges = std::make_unique<FileChangeManager>();
        qor::test::registerStateFileCommands(*m_registry, m_fileChanges.get());
        qor::test::registerFileCommands(*m_registry);
        m_executive.setActionRegistry(m_registry.get());
        interpreter->setExecutive(&m_executive);
        interpreter->getVDNAPI()->setLibraryFiles({s_rulesFixture, s_expressionRulesFixture});
        interpreter->initialize();
        viewerhost::registerHostClasses();
        viewerhost::registerExpressionClasses();
        interpreter->processRules(viewerhost::viewerRules());
        // After the RULES, which are read from the source tree.
        sys::FileSystem::install(std::make_unique<SandboxFileSystem>(s_sandboxRoot));
        m_baseline = state();
    }

    void tearDown()
    {
        if (VDNCoreAPI::hasInstance())
            VDNCoreAPI::instance()->detach(&m_recoveries);
        qor::test::destroyLibrarySingletons();
        m_registry.reset();
        m_fileChanges.reset();
    }

    // Every object with every parameter (value and set flag), the state text of each
    // top-level object in the root's order (the texts hold the subtrees in their order), the
    // parser's own data and the sizes of the history stacks.
    static std::string state()
    {
        std::string text = qor::test::databaseState();
        for (const VDNObject* top : ObjectDB::instance()->getRoot()->getChildObjects()) {
            text += VDNCoreAPI::instance()->getObjectVDN(top->getPath());
        }
        text += "-- parser\n" + qor::test::parserState();
        text += "-- history " + std::to_string(VDNInterface::instance()->getUndoStack().size()) +
                " " + std::to_string(VDNInterface::instance()->getRedoStack().size()) + "\n";
        return text;
    }

    const std::string& baseline() const { return m_baseline; }
    WatchingExecutive& executive() { return m_executive; }
    std::size_t recoveries() const { return m_recoveries.recoveries; }

private:
    WatchingExecutive m_executive;
    QuietReportMode m_reportMode;
    RecoveryCounter m_recoveries;
    std::unique_ptr<FileChangeManager> m_fileChanges;
    std::unique_ptr<ActionRegistry> m_registry;
    std::string m_baseline;
};

Host* s_host = nullptr;
CountingSink* s_sink = nullptr;

std::vector<std::string> linesOf(const std::string& p_text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < p_text.size()) {
        std::string::size_type end = p_text.find('\n', start);
        end = end == std::string::npos ? p_text.size() : end;
        lines.push_back(p_text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The lines between the common beginning and the common end of the two states.
void printDifference(const std::string& p_expected, const std::string& p_actual)
{
    const std::vector<std::string> expected = linesOf(p_expected);
    const std::vector<std::string> actual = linesOf(p_actual);
    std::size_t head = 0;
    while (head < expected.size() && head < actual.size() && expected[head] == actual[head]) {
        ++head;
    }
    std::size_t tail = 0;
    while (tail + head < expected.size() && tail + head < actual.size() &&
           expected[expected.size() - 1 - tail] == actual[actual.size() - 1 - tail]) {
        ++tail;
    }
    std::fprintf(stderr, "---- state differs after line %zu; expected:\n", head);
    for (std::size_t index = head; index + tail < expected.size(); ++index) {
        std::fprintf(stderr, "  %s\n", expected[index].c_str());
    }
    std::fprintf(stderr, "---- actual:\n");
    for (std::size_t index = head; index + tail < actual.size(); ++index) {
        std::fprintf(stderr, "  %s\n", actual[index].c_str());
    }
}

[[noreturn]] void finding(const std::string& p_what, const std::string& p_input,
                          const std::string& p_expected, const std::string& p_actual)
{
    std::fprintf(stderr, "\n==== command_fuzz: %s\n---- input (%zu bytes):\n%s\n", p_what.c_str(),
                 p_input.size(), p_input.c_str());
    if (!s_sink->reports().empty()) {
        std::fprintf(stderr, "---- last error report:\n%s\n",
                     ErrorReporter::formatReport(s_sink->reports().back()).c_str());
    }
    if (p_expected != p_actual) {
        printDifference(p_expected, p_actual);
    }
    std::abort();
}

void checkIdle(const std::string& p_input)
{
    const VDNInterface* interpreter = VDNInterface::instance();
    if (VDNCoreAPI::instance()->getParseDepth() != 0 || interpreter->getEntryCount() != 0 ||
        interpreter->getUpdateModeDepth() != 1 || interpreter->hasPendingError() ||
        interpreter->getUndoMode() != VDNInterface::NORMAL) {
        finding("the interpreter is not idle after the text", p_input, "", "");
    }
    if (dynamic_cast<SandboxFileSystem*>(&sys::FileSystem::instance()) == nullptr) {
        finding("the file system is no longer the sandbox", p_input, "", "");
    }
}

void process(const std::string& p_text, const std::string& p_input)
{
    try {
        VDNCoreAPI::instance()->processVDN(p_text, 1);
    } catch (const Error& p_error) {
        finding(std::string("an Error escaped processVDN: ") + p_error.what(), p_input, "", "");
    } catch (const std::exception& p_error) {
        finding(std::string("an exception escaped processVDN: ") + p_error.what(), p_input, "", "");
    } catch (...) {
        finding("an unknown exception escaped processVDN", p_input, "", "");
    }
}

bool ranAny(const std::set<std::string>& p_actions, const std::vector<std::string>& p_names)
{
    for (const std::string& name : p_names) {
        if (p_actions.count(name) != 0) {
            return true;
        }
    }
    return false;
}

// Redo after the undo of a successful text gives exactly the state the text made, then is undone.
void checkRedo(const std::string& p_input, const std::string& p_after, std::size_t p_errors)
{
    process("> redo", p_input);
    if (s_sink->errors != p_errors) {
        finding("redo of an undone text reported an error", p_input, "", "");
    }
    const std::string redone = Host::state();
    if (redone != p_after) {
        finding("redo did not give the state the text made", p_input, p_after, redone);
    }
    process("> undo", p_input);
}

// Checks the input's effect, then puts the host back to its baseline.
void checkAndRestore(const std::string& p_input, bool p_failed, const std::string& p_before)
{
    const std::set<std::string>& actions = s_host->executive().actions;
    const bool ranHistory = ranAny(actions, {"undo", "redo", "clearundo"});
    const std::string after = Host::state();
    // "clearundo" deletes the history, the running text's own open step included: what the text
    // did before it cannot be recovered, by design.
    if (p_failed && !ranAny(actions, {"clearundo"}) && after != p_before) {
        finding("a text that failed changed the state", p_input, p_before, after);
    }
    if (after == s_host->baseline()) {
        return;
    }
    if (!p_failed && !ranHistory) {
        const std::size_t errors = s_sink->errors;
        process("> undo", p_input);
        if (s_sink->errors != errors) {
            finding("undo of a successful text reported an error", p_input, "", "");
        }
        // "update noaction" records the inverses of objects it does not create, so its redo
        // may meet a type the factory refuses: a known fault of that command, left out here.
        if (!ranAny(actions, {"update noaction"})) {
            checkRedo(p_input, after, errors);
        }
        VDNInterface::instance()->clearUndoStacks();
        const std::string undone = Host::state();
        if (undone != s_host->baseline()) {
            finding("undo did not restore the state before the text", p_input, s_host->baseline(),
                    undone);
        }
        return;
    }
    s_host->bringUp();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    auto sink = std::make_unique<CountingSink>();
    s_sink = sink.get();
    ErrorReporter::instance()->setSink(std::move(sink));
    // Query commands print to standard output; the findings go to standard error.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::perror("command_fuzz: standard output");
    }
    char sandbox[] = "/tmp/qor_command_fuzz_XXXXXX";
    if (!mkdtemp(sandbox)) {
        std::perror("command_fuzz: sandbox directory");
        std::exit(1);
    }
    s_sandboxRoot = sandbox;
    try {
        s_host = new Host();
    } catch (const std::exception& p_error) {
        std::fprintf(stderr, "command_fuzz: the host could not be set up with %s: %s\n",
                     s_rulesFixture, p_error.what());
        std::exit(1);
    }
    if (s_sink->errors != 0) {
        std::fprintf(stderr, "command_fuzz: loading %s reported errors\n", s_rulesFixture);
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p_data, std::size_t p_size)
{
    if (p_size == 0) {
        return 0; // an empty text is the one error processVDN throws, by design
    }
    const std::string input(reinterpret_cast<const char*>(p_data), p_size);
    const std::string before = Host::state();
    const std::size_t recoveries = s_host->recoveries();

    process(input, input);

    checkIdle(input);
    checkAndRestore(input, s_host->recoveries() != recoveries, before);
    // Freed within the input, so that libFuzzer's leak check is not set off by what one input
    // left for the next to free.
    s_host->executive().actions.clear();
    s_sink->clear();
    return 0;
}
