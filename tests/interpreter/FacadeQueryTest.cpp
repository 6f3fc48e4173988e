// The facade's read queries: refused empty arguments and what an absent object gives.

#include "InterpreterHost.h"

namespace qor
{
namespace test
{
namespace
{

// One row per refused argument. A query with two arguments gets two rows, so that each of its
// checks is exercised alone.
struct EmptyArgumentCase
{
    // Both texts are used twice: in the expected report and in the name of the generated test.
    const char* method;
    const char* argument;
    // The wrapper gives queries with different signatures one shape; whatever they return is
    // dropped.
    std::function<void(VDNCoreAPI&)> call;
};

class FacadeEmptyArgument : public InterpreterHost,
                            public ::testing::WithParamInterface<EmptyArgumentCase>
{
};

// The exception is turned into a report, so that one comparison covers the class, the method, the
// message and the error type. An exception of another type is not caught here and fails the test.
TEST_P(FacadeEmptyArgument, IsRefusedWithTheArgumentsName)
{
    const EmptyArgumentCase& row = GetParam();
    try {
        row.call(*m_facade);
        FAIL() << "expected data::invalid";
    } catch (const data::invalid& error) {
        EXPECT_EQ(asReport(ErrorMsg(error, error.getErrorType())),
                  Report("VDNCoreAPI", row.method,
                         std::string("Input parameter ") + row.argument + " is empty.",
                         errtype::error));
    }
}

// In the p_param row the path is filled, so only the empty parameter name can be refused. No
// object /A:a exists there, yet an error is expected and not the plain false that an absent object
// gives.
INSTANTIATE_TEST_SUITE_P(
    Rows, FacadeEmptyArgument,
    ::testing::Values(
        EmptyArgumentCase{"hasObject", "p_path", [](VDNCoreAPI& p_api) { p_api.hasObject(""); }},
        EmptyArgumentCase{"hasObjectGotParam", "p_path",
                          [](VDNCoreAPI& p_api) { p_api.hasObjectGotParam("", "x"); }},
        EmptyArgumentCase{"hasObjectGotParam", "p_param",
                          [](VDNCoreAPI& p_api) { p_api.hasObjectGotParam("/A:a", ""); }},
        EmptyArgumentCase{"getObjectVDN", "p_path",
                          [](VDNCoreAPI& p_api) { p_api.getObjectVDN(""); }},
        EmptyArgumentCase{"getObjectExternalVDN", "p_path",
                          [](VDNCoreAPI& p_api) { p_api.getObjectExternalVDN(""); }},
        EmptyArgumentCase{"getParamsForObjectType", "p_type",
                          [](VDNCoreAPI& p_api) { p_api.getParamsForObjectType("", 1); }},
        EmptyArgumentCase{"getObjectParamsByPath", "p_path",
                          [](VDNCoreAPI& p_api) { p_api.getObjectParamsByPath("", 1, false); }},
        EmptyArgumentCase{"getObjectParams", "p_name",
                          [](VDNCoreAPI& p_api) { p_api.getObjectParams("", 1, false); }},
        EmptyArgumentCase{
            "getObjectInternalParamsByPath", "p_path",
            [](VDNCoreAPI& p_api) { p_api.getObjectInternalParamsByPath("", 1, false); }},
        EmptyArgumentCase{"getObjectInternalParams", "p_name",
                          [](VDNCoreAPI& p_api) { p_api.getObjectInternalParams("", 1, false); }}),
    [](const ::testing::TestParamInfo<EmptyArgumentCase>& p_info) {
        // Test names must be unique within the suite: hasObjectGotParam has two rows, which only
        // the argument's name tells apart.
        return std::string(p_info.param.method) + "_" + p_info.param.argument;
    });

using FacadeQueryTest = InterpreterHost;

TEST_F(FacadeQueryTest, AbsentObjectsAreNotErrors)
{
    EXPECT_EQ(m_facade->getObjectByPath("/A:a"), nullptr);
    EXPECT_FALSE(m_facade->hasObject("/A:a"));
    EXPECT_FALSE(m_facade->hasObjectGotParam("/A:a", "x"));
    EXPECT_EQ(m_facade->getObjectVDN("/A:a"), "");
    EXPECT_EQ(m_facade->getObjectExternalVDN("/A:a"), "");
    EXPECT_TRUE(m_facade->getObjectParamsByPath("/A:a", 1, false).empty());
    EXPECT_TRUE(m_facade->getObjectInternalParams("nothing", 1, false).empty());
    // The text is passed by reference and may be rewritten, so its content is checked after the
    // refusal too.
    std::string text = "nothing";
    EXPECT_FALSE(m_facade->toValidatedPath(text));
    EXPECT_EQ(text, "nothing");
    // Unlike the queries above, an empty text is no error here: the answer is just false.
    std::string empty;
    EXPECT_FALSE(m_facade->toValidatedPath(empty));
    EXPECT_TRUE(m_facade->getTopObjectsByType("A").empty());
    EXPECT_TRUE(m_facade->getTopObjectPathsByType("A").empty());
}

TEST_F(FacadeQueryTest, ValidatedPathTurnsTheNameOfATopLevelObjectIntoItsPath)
{
    // B:inner lies below /A:a, to show that a bare name is not looked up at depth. The two twins
    // share a name under different types.
    run("A:a\n x = 1\n B:inner\n  y = 1\n END\nEND\nB:b\n y = 1\nEND");
    run("A:twin\n x = 1\nEND\nB:twin\n y = 1\nEND");
    // The streamed part is evaluated only when the assertion fails, so front() is never called on
    // an empty list.
    ASSERT_TRUE(reports().empty()) << reportTexts().front();
    struct Row
    {
        const char* text;
        bool found;
        const char* result;
    };
    // A bare name is completed, "a" to "/A:a", while a full path is accepted at any depth and
    // stays as it is. Where nothing is found, the text must come back unchanged.
    for (const Row& row :
         {Row{"a", true, "/A:a"}, Row{"b", true, "/B:b"}, Row{"/A:a", true, "/A:a"},
          Row{"/A:a/B:inner", true, "/A:a/B:inner"}, Row{"inner", false, "inner"},
          Row{"missing", false, "missing"}, Row{"/A:missing", false, "/A:missing"}}) {
        std::string text = row.text;
        EXPECT_EQ(row.found, m_facade->toValidatedPath(text)) << row.text;
        EXPECT_EQ(row.result, text) << row.text;
        if (row.found) {
            EXPECT_NE(nullptr, m_facade->getObjectByPath(text)) << row.text;
        }
    }
    // Both /A:twin and /B:twin match, so the call throws instead of choosing one, and the text
    // keeps its old value.
    std::string ambiguous = "twin";
    EXPECT_THROW(m_facade->toValidatedPath(ambiguous), data::invalid);
    EXPECT_EQ("twin", ambiguous);
}

TEST_F(FacadeQueryTest, ExternalUpdateModeIsKeptAndUsed)
{
    EXPECT_EQ(m_facade->getExternalVdnUpdateMode(), 1);
    m_facade->setExternalVdnUpdateMode(2);
    std::vector<vdnUpdateMode> seen;
    // The mode is read from inside the running text, because the one in force during processing is
    // what counts. The lambda holds a reference to the local vector, so the command may run only
    // within this test.
    command("mode", [&](const std::vector<std::string>&) {
        seen.push_back(VDNInterface::instance()->getUpdateModeInForce());
    });
    m_facade->externalProcessVDN("> mode");
    // Exactly one element also proves that the command ran once.
    EXPECT_EQ(seen, (std::vector<vdnUpdateMode>{2}));
}

// The session updater is part of the build: a null strategy is its own error, and the text is
// not processed.
TEST_F(FacadeQueryTest, SessionUpdatingRefusesANullStrategy)
{
    try {
        m_facade->processVDNWithSessionUpdate("A:a\n x = 1\nEND", nullptr);
        FAIL() << "expected internal::error";
    } catch (const internal::error& error) {
        EXPECT_EQ(
            asReport(ErrorMsg(error, error.getErrorType())),
            Report("SessionUpdater", "SessionUpdater", "Null pointer passed to constructor.", 4));
    }
    // Type A is registered by the fixture, so processing the text would have created this object.
    EXPECT_FALSE(m_facade->hasObject("/A:a"));
}

} // namespace
} // namespace test
} // namespace qor
