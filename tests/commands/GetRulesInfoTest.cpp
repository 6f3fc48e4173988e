// The rules query: its argument errors, and the whole output of the parameter and object
// queries, captured from standard output.

#include "CommandsTestHost.h"

#include "QORVDNCore/GetRulesInfoExecutor.h"

#include <gmock/gmock.h>

namespace qor
{
namespace test
{
namespace
{

// Runs the query's executor directly on word lists, without a command text around it, so its
// errors arrive as exceptions and its output can be compared as a whole.
class GetRulesInfo : public CommandsTestHost
{
protected:
    void SetUp() override
    {
        CommandsTestHost::SetUp();
        // /T:b is given before /T:a, yet the expected lists start with /T:a: the order printed
        // does not follow the order of creation. p stays unset on /T:a/T:c and q on /T:a, which
        // gives the queries empty values to print.
        run("T:b\n p = 2 [m]\nEND\nT:a\n p = 1\n limited = b\n T:c\n  q = x\n END\n"
            " FILE PROCESSING:\n  Processing Mode = State\n END\nEND\nR:r\n Hidden = h\nEND\n"
            "C:calc\n x = 3\nEND");
        clearReports();
    }

    // What the command printed, or the message of its error.
    static std::string outputOf(const std::vector<std::string>& p_words)
    {
        ::testing::internal::CaptureStdout();
        try {
            GetRulesInfoExecutor().invoke(p_words);
        } catch (const Error& error) {
            ::testing::internal::GetCapturedStdout();
            // These checks do not stop the function, since gtest's fatal ASSERT macros cannot be
            // used in a function that returns a value.
            EXPECT_EQ("vdn::invalid", std::string(error.kind()));
            EXPECT_EQ("GetRulesInfoExecutor", error.className());
            EXPECT_EQ(4, error.getErrorType());
            // The prefix lets one expected string tell an error from printed text.
            return "error: " + error.getMessage();
        }
        return ::testing::internal::GetCapturedStdout();
    }
};

TEST_F(GetRulesInfo, ArgumentErrorsComeBeforeAnyOutput)
{
    struct Row
    {
        std::vector<std::string> words;
        const char* expected;
    };
    // Keys are matched in any case, so "Kind" is reported as 'kind' and "TYPE=PARAMETER" is
    // accepted. When a name is given twice the later one counts: /T:a exists, but the error names
    // /T:none. An unknown parameter is no error, so the last row has no prefix.
    const std::vector<Row> rows = {
        {{"getrulesinfo"}, "error: Syntax error: getrulesinfo name must be specified."},
        {{"getrulesinfo", "/T:a"},
         "error: Syntax error: getrulesinfo [type=object*|parameter] name=objectname"},
        {{"getrulesinfo", "Kind=y", "name=p"}, "error: Invalid parameter in getrulesinfo: 'kind'."},
        {{"getrulesinfo", "name=p", "type=value"},
         "error: Syntax error: getrulesinfo type can be object or parameter."},
        {{"getrulesinfo", "name=/T:none"}, "error: getrulesinfo: object /T:none does not exist."},
        {{"getrulesinfo", "name=/T:a", "NAME=/T:none"},
         "error: getrulesinfo: object /T:none does not exist."},
        {{"getrulesinfo", "TYPE=PARAMETER", "NAME=nothing"}, "Parameter 'nothing' not found.\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, outputOf(row.words)) << row.words.back();
}

TEST_F(GetRulesInfo, ParameterQueryPrintsTheFirstObjectsRulesAndEveryRawValue)
{
    // An object that has the parameter but never set it is still listed, as /T:a/T:c is with an
    // empty value. The unit stays in the raw value of /T:b, "2 [m]".
    EXPECT_EQ("********************************\n"
              "Usage of 'p', default=, local type=, remote type=\n"
              "\n"
              "/T:a, value=1\n"
              "/T:a/T:c, value=\n"
              "/T:b, value=2 [m]\n",
              outputOf({"getrulesinfo", "type=Parameter", "name=p"}));
    EXPECT_EQ("********************************\n"
              "Usage of 'x', default=, local type=CALC, remote type=\n"
              "\n"
              "/C:calc, value=3\n",
              outputOf({"getrulesinfo", "name=x", "type=parameter"}));
}

TEST_F(GetRulesInfo, ObjectQueryPrintsChildrenParametersAndSchedulers)
{
    // Without a type word the query is for an object. The child that has no name shows its type on
    // both sides of the colon, and its Processing Mode is not listed among the parent's
    // parameters.
    EXPECT_EQ("********************************\n"
              "Current state of /T:a\n"
              "Children:\n"
              "\tFILE PROCESSING:FILE PROCESSING\n"
              "\tT:c\n"
              "\n"
              "External Parameters:\n"
              "\tlimited=b, default=a, local type=, remote type=\n"
              "\tp=1, default=, local type=, remote type=\n"
              "\tq=, default=, local type=, remote type=\n"
              "\n"
              "Internal Parameters:\n"
              "\n"
              "\nScheduler list for T:a\n",
              outputOf({"getrulesinfo", "name=/T:a"}));
    // Refs was never set and is listed all the same; Hidden moves to the internal group.
    EXPECT_EQ("********************************\n"
              "Current state of /R:r\n"
              "Children:\n"
              "\n"
              "External Parameters:\n"
              "\tRefs=, default=, local type=, remote type=\n"
              "\n"
              "Internal Parameters:\n"
              "\tHidden=h, default=, local type=, remote type=\n"
              "\n"
              "\nScheduler list for R:r\n",
              outputOf({"getrulesinfo", "type=OBJECT", "name=/R:r"}));
}

} // namespace
} // namespace test
} // namespace qor
