// How the reference host cuts its input into command texts, and how it reads its command line.
// What the texts then do is checked by the scenarios beside this file.

#include "CommandUnits.h"
#include "ConsoleReporter.h"
#include "HostOptions.h"
#include "VDNHost.h"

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
    EXPECT_EQ(out.str(),
              "vdn> ...> ...> "
              "error (4) DataVDNObject::setValue: Parameter 'Colourz' is not recognized on object "
              "'a'.\n"
              "vdn> notice (8) VDNInterface::getHistoryChanges: Nothing to undo\n"
              "vdn> ...> ...> ...> \n"
              "error (4) VDNInterface::preParseVDN: Not enough END statements in VDN.\n");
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
