// Size: very many objects in one text, very long parameter values, very many action lines. Each
// text must be applied whole, form one undo step, and undo and redo must restore it exactly.

#include "StressHost.h"

#include <string>

namespace qor
{
namespace test
{
namespace
{

constexpr int s_manyObjects = 100000;
constexpr std::size_t s_mebibyte = 1024 * 1024;

std::string flatBlocks(int p_count)
{
    std::string text;
    for (int index = 0; index < p_count; ++index) {
        text += "T:o" + std::to_string(index) + "\np = v" + std::to_string(index) + "\nEND\n";
    }
    return text;
}

std::string childBlocks(int p_count)
{
    std::string text = "T:parent\n";
    for (int index = 0; index < p_count; ++index) {
        text += "T:c" + std::to_string(index) + "\np = v" + std::to_string(index) + "\nEND\n";
    }
    return text + "END\n";
}

// Printable text without blanks or "#", so that neither whitespace simplification nor comment
// removal may change it.
std::string longValue(std::size_t p_length, char p_first)
{
    std::string value;
    value.reserve(p_length);
    for (std::size_t index = 0; index < p_length; ++index) {
        value += static_cast<char>(static_cast<std::size_t>(p_first) + index % 26);
    }
    return value;
}

// The same value written as continuation lines of p_piece characters each.
std::string continuedParamLine(const std::string& p_name, const std::string& p_value,
                               std::size_t p_piece)
{
    std::string text = p_name + " = ";
    for (std::size_t start = 0; start < p_value.size(); start += p_piece) {
        text += p_value.substr(start, p_piece);
        text += start + p_piece < p_value.size() ? "\\\n" : "\n";
    }
    return text;
}

struct ManyObjectsCase
{
    const char* name;
    std::string (*text)(int);
    vdnUpdateMode mode;
    const char* firstPath;
    const char* lastPath;
    int extraObjects; // besides the s_manyObjects blocks
};

class ManyObjects : public StressHost, public ::testing::WithParamInterface<ManyObjectsCase>
{
};

// Top-level blocks under mode 1 make one update pass each; children of one parent make one.
TEST_P(ManyObjects, OneTextIsAppliedWholeAndUndoneExactly)
{
    const ManyObjectsCase& row = GetParam();
    const std::string before = fullState();

    run(row.text(s_manyObjects), row.mode);

    ASSERT_TRUE(errorReports().empty()) << errorReports().front();
    EXPECT_EQ(ObjectDB::instance()->getSize(), s_manyObjects + row.extraObjects);
    EXPECT_EQ(value(row.firstPath, "p"), "v0");
    EXPECT_EQ(value(row.lastPath, "p"), "v" + std::to_string(s_manyObjects - 1));
    EXPECT_EQ(undoSteps(), 1u);
    const std::string after = fullState();

    run("> undo");
    EXPECT_EQ(ObjectDB::instance()->getSize(), 0);
    EXPECT_EQ(fullState(), before);
    run("> redo");
    EXPECT_EQ(fullState(), after);
    EXPECT_TRUE(errorReports().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Stress, ManyObjects,
    ::testing::Values(ManyObjectsCase{"TopLevelMode1", flatBlocks, 1, "/T:o0", "/T:o99999", 0},
                      ManyObjectsCase{"TopLevelMode0", flatBlocks, 0, "/T:o0", "/T:o99999", 0},
                      ManyObjectsCase{"ChildrenOfOneParent", childBlocks, 1, "/T:parent/T:c0",
                                      "/T:parent/T:c99999", 1}),
    [](const ::testing::TestParamInfo<ManyObjectsCase>& p_info) { return p_info.param.name; });

using LongValues = StressHost;

// A mebibyte value, written on one line or as 1,024 continuation lines, is kept character for
// character; replacing it and undoing gives the first value back exactly.
TEST_F(LongValues, MebibyteValuesSurviveChangeUndoAndRedo)
{
    const std::string first = longValue(s_mebibyte, 'a');
    const std::string second = longValue(s_mebibyte, 'A');

    run("T:big\np = " + first + "\nEND\n");
    ASSERT_EQ(value("/T:big", "p").size(), s_mebibyte);
    EXPECT_TRUE(value("/T:big", "p") == first);
    const std::string withFirst = fullState();

    run("T:big\n" + continuedParamLine("p", second, 1024) + "END\n");
    ASSERT_TRUE(errorReports().empty()) << errorReports().front();
    EXPECT_TRUE(value("/T:big", "p") == second);
    const std::string withSecond = fullState();

    run("> undo");
    EXPECT_TRUE(fullState() == withFirst);
    run("> redo");
    EXPECT_TRUE(fullState() == withSecond);
    EXPECT_NE(m_facade->getObjectVDN("/T:big").find(second), std::string::npos);
    EXPECT_TRUE(errorReports().empty());
}

// A failing text that carried a mebibyte value leaves the old value in place.
TEST_F(LongValues, FailedTextWithMebibyteValueChangesNothing)
{
    run("T:big\np = small\nEND\n");
    const std::string before = fullState();

    m_nesting->failAtLevel = 0;

    // The block is applied by the update before the action, which then fails.
    run("T:big\np = " + longValue(s_mebibyte, 'a') + "\nEND\n> nest 0\n");

    EXPECT_EQ(errorReports().size(), 1u);
    EXPECT_TRUE(fullState() == before);
    EXPECT_EQ(undoSteps(), 1u);
}

using ManyActions = StressHost;

// 10,000 action lines, each after a block that changes the object it probes: every action sees
// the changes read before it, and the whole text is one undo step.
TEST_F(ManyActions, TenThousandActionLinesRunInOrderAsOneStep)
{
    constexpr int actions = 10000;
    std::string text;
    for (int index = 0; index < actions; ++index) {
        const std::string name = "o" + std::to_string(index % 50);
        text += "T:" + name + "\np = " + std::to_string(index) + "\nEND\n";
        text += "> probe /T:" + name + ", " + std::to_string(index) + "\n";
    }
    const std::string before = fullState();

    run(text);

    ASSERT_TRUE(errorReports().empty()) << errorReports().front();
    EXPECT_EQ(m_probe->calls, static_cast<std::size_t>(actions));
    EXPECT_TRUE(m_probe->mismatches.empty()) << m_probe->mismatches.front();
    EXPECT_EQ(value("/T:o49", "p"), std::to_string(actions - 1));
    EXPECT_EQ(undoSteps(), 1u);

    run("> undo");
    EXPECT_EQ(fullState(), before);
}

} // namespace
} // namespace test
} // namespace qor
