// "getstate" / "s" to standard output and appended to a file, and "notify" with the file-change
// manager.

#include "StateFileHost.h"

#include "QORVDNCore/GetStateExecutor.h"
#include "QORVDNCore/NotifyExecutor.h"

#include "QORException/Errors.h"
#include "QORSystem/FaultInjectingFileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qor
{
namespace statefiles
{
namespace
{

// What a text printed on standard output.
std::string printed(const std::string& p_text)
{
    std::ostringstream captured;
    std::streambuf* previous = std::cout.rdbuf(captured.rdbuf());
    StateFileHost::run(p_text);
    // Must happen before captured is destroyed, or std::cout would be left with a pointer to a
    // dead buffer.
    std::cout.rdbuf(previous);
    return captured.str();
}

// Two views to query, v with a nested legend l and w without children, so a test can mix plain
// names with full paths.
class GetStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StateFileHost::run("VIEW: v\n  Title = V\n  LEGEND: l\n    Title = L\n  END\nEND\n"
                           "VIEW: w\n  Title = W\nEND\n");
    }
    // A test may have installed a file system that injects failures; destroying the instance keeps
    // it from reaching the next test.
    void TearDown() override { sys::FileSystem::destroyInstance(); }

    // The expected text comes from the database itself, so the tests check which objects are
    // printed, their order and where the text goes, not the format of a state.
    static std::string stateOf(const std::vector<std::string>& p_names)
    {
        return ObjectDB::instance()->getState(p_names);
    }

    // Declared before the host, so it is destroyed after it and the files are removed once the
    // host has stopped.
    ScratchDirectory m_dir;
    StateFileHost m_host;
};

TEST_F(GetStateTest, PrintsTheNamedObjectsInTheOrderGiven)
{
    // Without names the state is empty and only the line break that ends the output is left.
    EXPECT_EQ(printed("> getstate"), "\n");
    // A name, then a path in the older form, which is normalised.
    EXPECT_EQ(printed("> s w, /VIEW: v/LEGEND: l"), stateOf({"w", "/VIEW:v/LEGEND:l"}) + "\n");
    EXPECT_TRUE(StateFileHost::reports().empty());

    // A missing object is reported and the others still printed.
    EXPECT_EQ(printed("> getstate nothing, w"), stateOf({"w"}) + "\n");
    ASSERT_EQ(StateFileHost::reports().size(), 1u);
    EXPECT_EQ(StateFileHost::reports().front().errorType(), 16);
}

TEST_F(GetStateTest, AppendsToAFileNamedWithBlanksAroundTheEquals)
{
    const std::string file = m_dir.file("out.txt");
    EXPECT_EQ(printed("> getstate v, filename = " + file), "");
    EXPECT_EQ(printed("> s /VIEW:w, filename =" + file), "");
    // Both states are there in the order of the commands, each with its own line break, so the
    // second command added to the file instead of replacing it.
    EXPECT_EQ(readText(file), stateOf({"v"}) + "\n" + stateOf({"/VIEW:w"}) + "\n");
    EXPECT_TRUE(StateFileHost::reports().empty());
}

TEST_F(GetStateTest, AFileThatCannotBeWrittenFailsTheCommandAndKeepsItsContent)
{
    const std::string missing = m_dir.path() + "/no/such/dir/out.txt";
    StateFileHost::run("> getstate v, filename=" + missing);
    ASSERT_EQ(StateFileHost::reports().size(), 1u);
    EXPECT_EQ(StateFileHost::reports().front().kind(), "file::error");
    // rfind with position 0 can match only at the start, so this compares the beginning and leaves
    // the system's reason after the colon open.
    EXPECT_EQ(StateFileHost::reports().front().message().rfind(
                  "The state could not be written to " + missing + ": ", 0),
              0u);

    const std::string file = m_dir.file("out.txt");
    writeText(file, "kept\n");
    // The first rename made through the installed file system fails with EIO. readText uses its
    // own PosixFileSystem, so the check below sees the real file, and the directory listing shows
    // that no temporary file stayed behind.
    auto faults = std::make_unique<sys::FaultInjectingFileSystem>();
    faults->failNth(sys::FaultInjectingFileSystem::Call::rename, 1, EIO);
    sys::FileSystem::install(std::move(faults));
    StateFileHost::clearReports();
    StateFileHost::run("> getstate v, filename=" + file);
    EXPECT_EQ(StateFileHost::reports().size(), 1u);
    EXPECT_EQ(readText(file), "kept\n");
    EXPECT_EQ(m_dir.names(), std::vector<std::string>{"out.txt"});
}

// Each row: the words after "notify", the change registered (none when empty) and the error.
struct NotifyCase
{
    const char* name;
    std::vector<std::string> arguments;
    // True when exactly one change is expected, r.vmz with type vmz, marked as external.
    bool registers;
    const char* kind;
    std::string message;
};

// Order counts in these rows: with op=filechange, a type before the filename is passed over
// without a report, while a filename with no type after it is a wrong count.
std::vector<NotifyCase> notifyCases()
{
    const char* const wrongCount = "Did not specify correct number of parameters";
    return {
        {"FileChange", {"op=filechange", "filename = r.vmz", "type=vmz"}, true, "", ""},
        {"OtherOperationIgnored", {"op=refresh"}, false, "", ""},
        {"TypeBeforeFileNameIgnored",
         {"op=filechange", "type=vmz", "filename=r.vmz"},
         false,
         "",
         ""},
        {"NoArguments", {}, false, "vdn::invalid", wrongCount},
        {"FileNameWithoutType",
         {"op=filechange", "filename=r.vmz"},
         false,
         "vdn::invalid",
         wrongCount},
        {"EmptyOp", {"op= "}, false, "data::invalid", "Empty 'op' parameter."},
        {"EmptyFileName",
         {"op=filechange", "filename=", "type=vmz"},
         false,
         "data::invalid",
         "Empty 'filename' parameter."},
        {"EmptyType",
         {"op=filechange", "filename=r.vmz", "type="},
         false,
         "data::invalid",
         "Empty 'type' parameter."},
        {"WordWithoutEquals",
         {"filechange"},
         false,
         "vdn::invalid",
         "Syntax error: notify parameters should have the format: param=value"},
        {"SecondWordNotOp",
         {"filename=r.vmz"},
         false,
         "vdn::invalid",
         "Invalid parameter in notify: 'filename'."},
        {"UnknownName",
         {"op=filechange", "file=r.vmz", "type=vmz"},
         false,
         "vdn::invalid",
         "Invalid parameter in notify: 'file'."},
        {"UnregisteredType",
         {"op=filechange", "filename=r.vmz", "type=xyz"},
         false,
         "data::invalid",
         "File type 'xyz' is not registered."},
    };
}

class NotifyTest : public ::testing::TestWithParam<NotifyCase>
{
protected:
    StateFileHost m_host;
};

TEST_P(NotifyTest, RegistersAnExternalChangeOrRefuses)
{
    const NotifyCase& row = GetParam();
    std::string text = "> notify";
    // A blank precedes the first word and a comma the later ones, giving for example "> notify
    // op=filechange, type=vmz, filename=r.vmz"; a row without arguments leaves the bare command.
    for (std::size_t index = 0; index < row.arguments.size(); ++index)
        text += (index == 0 ? " " : ", ") + row.arguments[index];
    StateFileHost::run(text);
    std::vector<FileChangeManager::Change> expected;
    if (row.registers)
        expected.push_back({"r.vmz", "vmz", FileChangeManager::FILE_CHANGED_EXTERNALLY});
    // Compared for refused rows too, where expected is empty: a refusal must leave no change
    // behind.
    EXPECT_EQ(m_host.fileChanges->changes(), expected);
    if (row.message.empty()) {
        EXPECT_TRUE(StateFileHost::reports().empty());
        return;
    }
    ASSERT_EQ(StateFileHost::reports().size(), 1u);
    EXPECT_EQ(StateFileHost::reports().front().kind(), row.kind);
    EXPECT_EQ(StateFileHost::reports().front().message(), row.message);
    EXPECT_EQ(StateFileHost::reports().front().errorType(), 4);
}

INSTANTIATE_TEST_SUITE_P(Cases, NotifyTest, ::testing::ValuesIn(notifyCases()),
                         [](const auto& p_info) { return std::string(p_info.param.name); });

TEST(NotifyExecutorTest, ANullManagerIsRefusedAtConstruction)
{
    EXPECT_THROW(NotifyExecutor executor(nullptr), internal::badParam);
    FileChangeManager manager;
    NotifyExecutor executor(&manager);
    EXPECT_TRUE(manager.isExternalFileType("vmz"));
    // invoke is called directly here, so the exception reaches the test instead of becoming a
    // report. The first word has to be the command's own name.
    EXPECT_THROW(executor.invoke({"notif"}), internal::badParam);
}

} // namespace
} // namespace statefiles
} // namespace qor
