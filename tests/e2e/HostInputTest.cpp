// How the reference host cuts its input into command texts, and how it reads its command line.
// What the texts then do is checked by the scenarios beside this file.

#include "CommandUnits.h"
#include "ConsoleReporter.h"
#include "HostOptions.h"
#include "InputReader.h"
#include "ScriptQueries.h"
#include "VDNHost.h"

#include "QORSystem/FaultInjectingFileSystem.h"
#include "QORSystem/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <streambuf>
#include <string_view>
#include <tuple>

#include <gtest/gtest.h>

#include <sstream>

#include <string>
#include <vector>

namespace
{
using vdnhost::CommandUnits;
using Units = std::vector<std::string>;

struct UnitCase
{
    const char* name;
    std::string input;
    Units units;
};

class CommandUnitsTest : public ::testing::TestWithParam<UnitCase>
{
};

TEST_P(CommandUnitsTest, CutsTheInputWhereAnInteractiveHostWouldSend)
{
    EXPECT_EQ(CommandUnits::split(GetParam().input), GetParam().units);
}

const UnitCase s_unitCases[] = {
    {"block_and_actions",
     "VIEW:a\n  Title = x\nEND\n> undo\n> redo\n",
     {"VIEW:a\n  Title = x\nEND", "> undo", "> redo"}},
    {"nested_blocks_are_one_unit",
     "VIEW:a\n LEGEND:l\n  Min = 1\n END\n Title = t\nEND\n",
     {"VIEW:a\n LEGEND:l\n  Min = 1\n END\n Title = t\nEND"}},
    {"action_inside_a_block_stays_in_it", "VIEW:a\n> update\nEND\n", {"VIEW:a\n> update\nEND"}},
    {"comments_go_with_the_next_unit",
     "# first\n\nVIEW:a\nEND\n# trailing\n\n",
     {"# first\n\nVIEW:a\nEND"}},
    {"comment_with_END_inside_a_block",
     "VIEW:a\n  # END\n  Title = x\nEND\n",
     {"VIEW:a\n  # END\n  Title = x\nEND"}},
    {"continued_header_and_action",
     "VIEW:\\\na\n Title = x\nEND\n> update\\\n noaction\n",
     {"VIEW:\\\na\n Title = x\nEND", "> update\\\n noaction"}},
    {"continued_end_line", "VIEW:a\nEN\\\nD\n> undo\n", {"VIEW:a\nEN\\\nD", "> undo"}},
    {"stray_lines_stand_alone",
     "END\nnot vdn\nx = 1\n> undo\n",
     {"END", "not vdn", "x = 1", "> undo"}},
    {"open_block_at_the_end_is_sent",
     "VIEW:a\n Title = x\n> undo\n",
     {"VIEW:a\n Title = x\n> undo"}},
    {"replace_header_opens_a_block",
     "&replace VIEW:a\n Title = x\nEND\n",
     {"&replace VIEW:a\n Title = x\nEND"}},
    {"parameter_line_with_colon_value",
     "VIEW:a\n Path = /A:b\nEND\n",
     {"VIEW:a\n Path = /A:b\nEND"}},
    {"only_comments", "# nothing\n\n   \n", {}},
};

INSTANTIATE_TEST_SUITE_P(Units, CommandUnitsTest, ::testing::ValuesIn(s_unitCases),
                         [](const auto& p_info) { return std::string(p_info.param.name); });

TEST(CommandUnitsIncremental, SaysWhetherAUnitIsOpenLineByLine)
{
    CommandUnits units;
    EXPECT_FALSE(units.addLine("VIEW:a"));
    EXPECT_TRUE(units.inUnit());
    EXPECT_FALSE(units.addLine("  Title = x \\"));
    EXPECT_TRUE(units.inUnit());
    EXPECT_FALSE(units.addLine("    and more"));
    const auto unit = units.addLine("END");
    ASSERT_TRUE(unit);
    EXPECT_EQ(*unit, "VIEW:a\n  Title = x \\\n    and more\nEND");
    EXPECT_FALSE(units.inUnit());
    EXPECT_FALSE(units.finish());
}

struct OptionCase
{
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> rules;
    std::vector<std::string> inputs;
    bool whole, dump, verbose, help;
};

class HostOptionsTest : public ::testing::TestWithParam<OptionCase>
{
};

TEST_P(HostOptionsTest, ReadsTheCommandLine)
{
    const OptionCase& row = GetParam();
    const vdnhost::HostOptions options = vdnhost::parseOptions(row.arguments);
    EXPECT_EQ(options.rulesFiles, row.rules);
    EXPECT_EQ(options.inputs, row.inputs);
    EXPECT_EQ(options.whole, row.whole);
    EXPECT_EQ(options.dump, row.dump);
    EXPECT_EQ(options.verbose, row.verbose);
    EXPECT_EQ(options.help, row.help);
}

const OptionCase s_optionCases[] = {
    {"nothing", {}, {}, {}, false, false, false, false},
    {"files_in_order",
     {"a.vdn", "-", "b.vdn"},
     {},
     {"a.vdn", "-", "b.vdn"},
     false,
     false,
     false,
     false},
    {"repeated_rules",
     {"--rules", "r1.vdn", "--rules=r2.vdn", "s.vdn"},
     {"r1.vdn", "r2.vdn"},
     {"s.vdn"},
     false,
     false,
     false,
     false},
    {"switches_anywhere",
     {"s.vdn", "--dump", "--whole", "--verbose"},
     {},
     {"s.vdn"},
     true,
     true,
     true,
     false},
    {"help", {"-h"}, {}, {}, false, false, false, true},
    {"double_dash_ends_options",
     {"--", "--dump", "-x"},
     {},
     {"--dump", "-x"},
     false,
     false,
     false,
     false},
};

INSTANTIATE_TEST_SUITE_P(Options, HostOptionsTest, ::testing::ValuesIn(s_optionCases),
                         [](const auto& p_info) { return std::string(p_info.param.name); });

TEST(HostOptionsErrors, RefusesWhatItDoesNotKnow)
{
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--bogus"}, {"--rules"}, {"--rules="}, {"s.vdn", "-q"}}) {
        EXPECT_THROW(vdnhost::parseOptions(arguments), vdnhost::UsageError)
            << ::testing::PrintToString(arguments);
    }
}

// A query is checked when the command line is read: the function must exist and get as many
// arguments as it takes, written like an action line's (split at ",", trimmed, empty kept).
TEST(HostQueryOption, ReadsFunctionAndArgumentsAndRefusesBadOnes)
{
    const vdnhost::HostOptions options = vdnhost::parseOptions(
        {"--query", "getObjectChildren /VIEW:Main,", "--query=objectExists  Main ", "s.vdn"});
    EXPECT_EQ(options.queries,
              (std::vector<std::string>{"getObjectChildren /VIEW:Main,", "objectExists  Main "}));
    EXPECT_EQ(options.inputs, std::vector<std::string>{"s.vdn"});

    const vdnhost::ScriptQuery query =
        vdnhost::parseScriptQuery(" getObjectParameterInfo  Main ,Title,  default value ");
    EXPECT_EQ(query.function, "getObjectParameterInfo");
    EXPECT_EQ(query.arguments, (std::vector<std::string>{"Main", "Title", "default value"}));
    EXPECT_EQ(vdnhost::parseScriptQuery("getObjectChildren /VIEW:Main,").arguments,
              (std::vector<std::string>{"/VIEW:Main", ""}));

    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--query"},
                                               {"--query", "getStuff a"},
                                               {"--query", "getObjectType"},
                                               {"--query", "getObjectType a, b"},
                                               {"--query=getObjectParameterInfo a, b"}}) {
        EXPECT_THROW(vdnhost::parseOptions(arguments), vdnhost::UsageError)
            << ::testing::PrintToString(arguments);
    }
}

// On a terminal each unit goes to the library as soon as its last line is read, so its reports
// appear before the next prompt; a prompt of "...> " says the unit is still open. Reports and
// prompts share one stream here to show their order.
TEST(TerminalInput, SendsEachUnitBeforePromptingForTheNext)
{
    vdnhost::HostOptions options;
    options.rulesFiles = {QOR_FIXTURES_DIR "/../../rules/default.vdn"};
    std::istringstream in("VIEW:a\n  Colourz = red\nEND\n> undo\nVIEW:b\n  Title = \\\n  b\n");
    std::ostringstream out;
    vdnhost::VDNHost host(options, in, out, out, true);
    EXPECT_EQ(host.run(), 1);
    EXPECT_EQ(
        out.str(),
        "vdn> ...> ...> "
        "stdin:1-3: error (4) DataVDNObject::setValue: Parameter 'Colourz' is not "
        "recognized on object 'a'.\n"
        "vdn> stdin:4: notice (8) VDNInterface::getHistoryChanges: Nothing to undo\n"
        "vdn> ...> ...> ...> \n"
        "stdin:5-7: error (4) VDNInterface::preParseVDN: Not enough END statements in VDN.\n");
}

// Read and write faults of the host's own files, made through the file-system seam: a failed
// read is never taken for the end of a file, nothing of a file that could not be read is sent,
// and standard output that could not be written fails the run.
class HostFaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = ::testing::TempDir() + "vdnhost_faults_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        qor::sys::FileSystem::instance().createDirectories(m_dir);
        m_script = m_dir + "/script.vdn";
        // Larger than one read, so that a read failing half-way has applied nothing yet.
        std::string text = "VIEW:first\n  Title = one\nEND\n";
        while (text.size() < 200 * 1024)
            text += "# padding to make the file longer than one read of the host\n";
        text += "VIEW:second\n  Title = two\nEND\n";
        qor::sys::FileSystem::instance().writeFile(m_script, text);
        m_options.rulesFiles = {QOR_FIXTURES_DIR "/../../rules/default.vdn"};
        m_options.inputs = {m_script};
        m_options.dump = true;
    }
    void TearDown() override { qor::sys::FileSystem::destroyInstance(); }

    qor::sys::FaultInjectingFileSystem& faults()
    {
        auto injected = std::make_unique<qor::sys::FaultInjectingFileSystem>();
        auto* raw = injected.get();
        qor::sys::FileSystem::install(std::move(injected));
        return *raw;
    }

    // Runs the host; the exit status, or 2 for bad usage, with what it printed.
    int run(std::istream& p_in, std::ostream& p_out)
    {
        try {
            vdnhost::VDNHost host(m_options, p_in, p_out, m_err, false);
            return host.run();
        } catch (const vdnhost::UsageError& error) {
            m_err << "vdnhost: " << error.what() << '\n';
            return 2;
        }
    }

    // Runs the host with standard input read from p_file; the exit status.
    int runWithStandardInput(const std::string& p_file, std::ostream& p_out)
    {
        std::istringstream unused;
        vdnhost::VDNHost host(m_options, unused, p_out, m_err, false);
        host.readStandardInputFrom(p_file);
        return host.run();
    }

    std::string m_dir;
    std::string m_script;
    vdnhost::HostOptions m_options;
    std::ostringstream m_err;
};

TEST_F(HostFaults, AReadErrorOfAnInputFileSendsNothingOfItAndIsBadUsage)
{
    struct Case
    {
        qor::sys::FaultInjectingFileSystem::Call call;
        std::size_t nth; // counted over the RULES file's calls first, then the script's
        const char* file;
    };
    using Call = qor::sys::FaultInjectingFileSystem::Call;
    for (const Case& row :
         {Case{Call::openRead, 2, "script.vdn"}, Case{Call::read, 1, "default.vdn"},
          Case{Call::read, 3, "script.vdn"}, Case{Call::read, 5, "script.vdn"}}) {
        m_err.str("");
        faults().failNth(row.call, row.nth, EIO);
        std::istringstream in;
        std::ostringstream out;
        EXPECT_EQ(run(in, out), 2) << row.nth;
        EXPECT_EQ(out.str(), "") << "nothing was sent, nothing is dumped";
        EXPECT_NE(m_err.str().find(row.file), std::string::npos) << m_err.str();
        EXPECT_NE(m_err.str().find("Input/output error"), std::string::npos) << m_err.str();
        qor::sys::FileSystem::destroyInstance();
    }
}

TEST_F(HostFaults, AReadErrorOfStandardInputKeepsWhatRanAndIsBadUsage)
{
    const std::string stdinFile = m_dir + "/stdin.vdn";
    qor::sys::FileSystem::instance().writeFile(stdinFile,
                                               "VIEW:typed\n  Title = t\nEND\nVIEW:cut\n");
    m_options.inputs = {"-"};
    // The RULES are read first, by the host and then by the library: each time their blocks of
    // 64 KiB and the read that finds their end; then standard input's first read gives all of
    // it, and its second fails.
    const std::size_t rulesBytes =
        qor::sys::FileSystem::instance().readFile(m_options.rulesFiles[0]).size();
    faults().failNth(qor::sys::FaultInjectingFileSystem::Call::read,
                     2 * ((rulesBytes + 65535) / 65536 + 1) + 2, EIO);
    std::ostringstream out;
    const int status = runWithStandardInput(stdinFile, out);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(out.str(), "VIEW:typed\n  Background Colour = black\n  Title = t\nEND\n")
        << "the complete unit ran";
    EXPECT_NE(m_err.str().find("cannot read standard input"), std::string::npos) << m_err.str();
}

// A file whose second read runs out of memory, as a read into a growing buffer can.
class OutOfMemoryOnSecondRead : public qor::sys::PosixFileSystem
{
public:
    explicit OutOfMemoryOnSecondRead(std::string p_file) : m_file(std::move(p_file)) {}

    std::unique_ptr<qor::sys::ReadFile> openRead(const std::string& p_path) override
    {
        if (p_path != m_file)
            return PosixFileSystem::openRead(p_path);
        class File : public qor::sys::ReadFile
        {
        public:
            File(const std::string& p_path, std::unique_ptr<qor::sys::ReadFile> p_real)
                : ReadFile(p_path), m_real(std::move(p_real))
            {
            }
            std::size_t read(char* p_buffer, std::size_t p_size) override
            {
                if (++m_reads == 2)
                    throw std::bad_alloc();
                return m_real->read(p_buffer, p_size);
            }

        private:
            std::unique_ptr<qor::sys::ReadFile> m_real;
            int m_reads = 0;
        };
        return std::make_unique<File>(p_path, PosixFileSystem::openRead(p_path));
    }

private:
    std::string m_file;
};

// Running out of memory while reading is reported like any failure; what ran is dumped.
TEST_F(HostFaults, OutOfMemoryWhileReadingIsReportedAndTheDumpStillPrinted)
{
    const std::string stdinFile = m_dir + "/stdin.vdn";
    qor::sys::FileSystem::instance().writeFile(stdinFile,
                                               "VIEW:typed\n  Title = t\nEND\nVIEW:cut\n");
    m_options.inputs = {"-"};
    qor::sys::FileSystem::install(std::make_unique<OutOfMemoryOnSecondRead>(stdinFile));
    std::ostringstream out;
    const int status = runWithStandardInput(stdinFile, out);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.str(), "VIEW:typed\n  Background Colour = black\n  Title = t\nEND\n");
    EXPECT_NE(m_err.str().find("error (1) vdnhost::read: Operation failed. Insufficient memory."),
              std::string::npos)
        << m_err.str();
}

// A stream whose writes all fail, as standard output on a full disk or a closed pipe.
class FailingBuffer : public std::streambuf
{
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST_F(HostFaults, StandardOutputThatCannotBeWrittenFailsTheRun)
{
    FailingBuffer failing;
    std::ostream out(&failing);
    std::istringstream in;
    EXPECT_EQ(run(in, out), 1);
    EXPECT_NE(m_err.str().find("standard output could not be written"), std::string::npos)
        << m_err.str();
}

// The RULES file is the first input read, so it is the one refused here.
TEST_F(HostFaults, LinesAndFilesBeyondTheLimitsAreRefusedNamingThem)
{
    for (auto [line, input, expected] :
         {std::tuple<std::size_t, std::size_t, const char*>{
              30, 1u << 30, "line 1 is longer than the limit of 30 bytes"},
          {1u << 20, 4096, "larger than the limit of 4096 bytes"}}) {
        m_err.str("");
        m_options.limits.maxLineBytes = line;
        m_options.limits.maxInputBytes = input;
        std::istringstream in;
        std::ostringstream out;
        EXPECT_EQ(run(in, out), 2);
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(m_err.str().find("RULES file"), std::string::npos) << m_err.str();
        EXPECT_NE(m_err.str().find(expected), std::string::npos) << m_err.str();
    }
}

TEST(InputReaderLines, SplitsAtLineFeedsAndDropsTheCarriageReturn)
{
    std::istringstream in("a\r\n\nlast without end");
    vdnhost::InputReader reader("standard input", in, vdnhost::InputLimits());
    std::vector<std::string> lines;
    std::string line;
    while (reader.readLine(line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "", "last without end"}));
    EXPECT_EQ(reader.lineNumber(), 3u);
}

// A file in memory whose reads give at most what is asked, as a regular file's do.
class TextFile : public qor::sys::ReadFile
{
public:
    explicit TextFile(std::string p_text) : ReadFile("text"), m_text(std::move(p_text)) {}
    std::size_t read(char* p_buffer, std::size_t p_size) override
    {
        const std::size_t count = std::min(p_size, m_text.size() - m_offset);
        m_text.copy(p_buffer, count, m_offset);
        m_offset += count;
        return count;
    }

private:
    std::string m_text;
    std::size_t m_offset = 0;
};

// The lines of p_text as readLine gives them, or its error.
std::vector<std::string> linesOrError(const std::string& p_text,
                                      const vdnhost::InputLimits& p_limits)
{
    vdnhost::InputReader reader("f", std::make_unique<TextFile>(p_text), p_limits);
    std::vector<std::string> lines;
    try {
        std::string line;
        while (reader.readLine(line))
            lines.push_back(line);
    } catch (const vdnhost::InputError& error) {
        return {error.what()};
    }
    return lines;
}

// The same from readAll, its lines cut by TextLines.
std::vector<std::string> wholeLinesOrError(const std::string& p_text,
                                           const vdnhost::InputLimits& p_limits)
{
    vdnhost::InputReader reader("f", std::make_unique<TextFile>(p_text), p_limits);
    std::vector<std::string> lines;
    try {
        const std::string whole = reader.readAll();
        EXPECT_EQ(whole, p_text) << "read as it is";
        vdnhost::TextLines cut(whole);
        std::string_view line;
        while (cut.next(line))
            lines.emplace_back(line);
    } catch (const vdnhost::InputError& error) {
        return {error.what()};
    }
    return lines;
}

// Reading a file whole gives the lines, and for a file beyond a limit the message, that reading
// it line by line gives: when a file breaks both limits, the one a line reader meets first.
TEST(InputReaderWhole, GivesWhatReadingLineByLineGives)
{
    const std::size_t block = 64 * 1024;
    const std::string longLine(300, 'x');
    const std::string filler(block, '\n');
    struct Case
    {
        const char* name;
        std::string text;
        std::size_t maxLine, maxInput;
    };
    for (const Case& row : {
             Case{"plain", "a\r\n\nb\r\r\nlast\r", 1000, 1000},
             Case{"empty", "", 10, 10},
             Case{"final line feed", "a\n\n", 10, 10},
             Case{"long line", "a\n" + longLine + "\nb\n", 100, 1000},
             Case{"both in one block: the size", longLine + "\n", 100, 200},
             Case{"long line a block before the size", longLine + "\n" + filler + filler, 100,
                  block + 10},
             Case{"both in a later block: the size", filler + filler + longLine, 100,
                  2 * block + 200},
             Case{"long line in the last block, no size limit", filler + filler + filler + longLine,
                  100, 10 * block},
             Case{"size only, larger than a block", filler + filler + "x", 10, 2 * block},
         }) {
        vdnhost::InputLimits limits;
        limits.maxLineBytes = row.maxLine;
        limits.maxInputBytes = row.maxInput;
        EXPECT_EQ(wholeLinesOrError(row.text, limits), linesOrError(row.text, limits)) << row.name;
    }
}

// A file sent whole is its lines joined by line feeds, carriage returns of line ends taken away.
TEST(InputReaderWhole, JoinsTheLinesOfAWholeText)
{
    for (auto [text, joined, count] : {std::tuple<const char*, const char*, std::size_t>{"", "", 0},
                                       {"a", "a", 1},
                                       {"a\n", "a", 1},
                                       {"a\n\n", "a\n", 2},
                                       {"a\r\nb\r", "a\nb", 2},
                                       {"a\r\r\n\r\nb", "a\r\n\nb", 3}}) {
        std::size_t lines = 99;
        EXPECT_EQ(vdnhost::joinLines(text, lines), joined) << text;
        EXPECT_EQ(lines, count) << text;
    }
}

TEST(HostFreeAtExitOption, IsOffUnlessAskedOrInASanitizerBuild)
{
    EXPECT_EQ(vdnhost::parseOptions({"s.vdn"}).freeAtExit, vdnhost::s_freeAtExitByDefault);
    EXPECT_TRUE(vdnhost::parseOptions({"--free-at-exit", "s.vdn"}).freeAtExit);
}

TEST(ConsoleReporterLine, NamesKindTypeClassAndMethod)
{
    using vdnhost::ConsoleReporter;
    const std::vector<std::pair<int, std::string>> kinds = {
        {1, "error"}, {4, "error"}, {8, "notice"}, {16, "warning"}, {32, "error"}};
    for (const auto& [type, kind] : kinds) {
        EXPECT_EQ(ConsoleReporter::formatLine(qor::ErrorMsg("ObjectDB", "addObject", "m", type)),
                  kind + " (" + std::to_string(type) + ") ObjectDB::addObject: m");
    }
}

TEST(ConsoleReporterCount, CountsOnlyErrors)
{
    std::ostringstream out;
    vdnhost::ConsoleReporter reporter(out);
    reporter.deliver(qor::ErrorMsg("A", "b", "notice", qor::errtype::notice));
    reporter.deliver(qor::ErrorMsg("A", "b", "warning", qor::errtype::warning));
    EXPECT_EQ(reporter.errorCount(), 0u);
    reporter.deliver(qor::ErrorMsg("A", "b", "internal", qor::errtype::internal));
    EXPECT_EQ(reporter.errorCount(), 1u);
    EXPECT_EQ(out.str(), "notice (8) A::b: notice\nwarning (16) A::b: warning\n"
                         "error (32) A::b: internal\n");
}
} // namespace
