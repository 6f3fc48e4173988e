// Depth: objects nested a thousand levels deep and command texts nested a hundred levels deep.
// Nothing may overflow the stack, and a deep step must be undone, redone and recovered exactly.

#include "StressHost.h"

#include <string>

namespace qor
{
namespace test
{
namespace
{

constexpr int s_objectDepth = 1000;
constexpr int s_textDepth = 100;

std::string nestedBlocks(int p_depth)
{
    std::string text;
    for (int level = 0; level < p_depth; ++level) {
        text += "T:n" + std::to_string(level) + "\np = " + std::to_string(level) + "\n";
    }
    for (int level = 0; level < p_depth; ++level) {
        text += "END\n";
    }
    return text;
}

std::string nestedPath(int p_depth)
{
    std::string path;
    for (int level = 0; level < p_depth; ++level) {
        path += "/T:n" + std::to_string(level);
    }
    return path;
}

using DeepObjects = StressHost;

// Creating, querying, replacing, deleting (through undo of the creation) and rebuilding a
// thousand-level chain.
TEST_F(DeepObjects, ThousandLevelsAreCreatedQueriedUndoneAndRedone)
{
    const std::string before = fullState();

    run(nestedBlocks(s_objectDepth));

    ASSERT_TRUE(errorReports().empty()) << errorReports().front();
    EXPECT_EQ(ObjectDB::instance()->getSize(), s_objectDepth);
    const std::string deepest = nestedPath(s_objectDepth);
    EXPECT_EQ(value(deepest, "p"), std::to_string(s_objectDepth - 1));
    const std::string state = m_facade->getObjectVDN("/T:n0");
    EXPECT_NE(state.find("T:n" + std::to_string(s_objectDepth - 1)), std::string::npos);
    EXPECT_FALSE(m_facade->getState(std::vector<std::string>{"/T:n0"}).empty());
    const std::string after = fullState();

    run("> undo");
    EXPECT_EQ(ObjectDB::instance()->getSize(), 0);
    EXPECT_EQ(fullState(), before);
    run("> redo");
    EXPECT_EQ(fullState(), after);
    EXPECT_TRUE(errorReports().empty());
}

// A change at the bottom of the chain followed by a failure is recovered; the chain is whole.
TEST_F(DeepObjects, FailureBelowAThousandLevelsRecoversExactly)
{
    run(nestedBlocks(s_objectDepth));
    const std::string before = fullState();
    m_nesting->failAtLevel = 0;

    std::string text;
    for (int level = 0; level < s_objectDepth; ++level) {
        text += "T:n" + std::to_string(level) + "\n";
    }
    text += "p = changed\nT:extra\nEND\n";
    for (int level = 0; level < s_objectDepth; ++level) {
        text += "END\n";
    }
    run(text + "> nest 0\n");

    EXPECT_EQ(errorReports().size(), 1u);
    EXPECT_EQ(fullState(), before);
    EXPECT_EQ(undoSteps(), 1u);
}

// The database's own teardown of a deep chain (no undo involved) must not overflow either.
TEST_F(DeepObjects, DestroyingTheDatabaseWithADeepChain)
{
    run(nestedBlocks(s_objectDepth));
    ASSERT_EQ(ObjectDB::instance()->getSize(), s_objectDepth);
    destroyLibrarySingletons();
    EXPECT_FALSE(ObjectDB::hasInstance());
}

using DeepTexts = StressHost;

// A command that starts a nested text, a hundred levels down: each level's object is created,
// all of them form one undo step, and undo removes them all.
TEST_F(DeepTexts, HundredNestedTextsFormOneStep)
{
    const std::string before = fullState();

    run("> nest " + std::to_string(s_textDepth));

    ASSERT_TRUE(errorReports().empty()) << errorReports().front();
    EXPECT_EQ(ObjectDB::instance()->getSize(), s_textDepth + 1);
    EXPECT_EQ(value("/T:d0", "p"), "0");
    EXPECT_EQ(value("/T:d" + std::to_string(s_textDepth), "p"), std::to_string(s_textDepth));
    EXPECT_GE(m_nesting->deepestDepth, static_cast<unsigned>(s_textDepth));
    EXPECT_EQ(m_facade->getParseDepth(), 0u);
    EXPECT_EQ(m_interpreter->getEntryCount(), 0);
    EXPECT_EQ(m_interpreter->getUpdateModeDepth(), 1u);
    EXPECT_EQ(undoSteps(), 1u);
    const std::string after = fullState();

    run("> undo");
    EXPECT_EQ(fullState(), before);
    run("> redo");
    EXPECT_EQ(fullState(), after);
}

// A failure at the innermost of a hundred levels aborts every level, is reported once, and the
// recovery takes back what every level applied.
TEST_F(DeepTexts, FailureAtTheInnermostLevelUndoesEveryLevel)
{
    run("T:keep\np = 1\nEND\n");
    const std::string before = fullState();
    m_nesting->failAtLevel = 0;

    run("T:keep\np = 2\nEND\n> nest " + std::to_string(s_textDepth));

    EXPECT_EQ(errorReports().size(), 1u);
    EXPECT_EQ(fullState(), before);
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(m_facade->getParseDepth(), 0u);
    EXPECT_EQ(m_interpreter->getEntryCount(), 0);
    EXPECT_EQ(m_interpreter->getUpdateModeDepth(), 1u);
    EXPECT_FALSE(m_interpreter->hasPendingError());

    // The next text behaves as on a database that never saw the failure.
    m_nesting->failAtLevel = -1;
    run("> nest 2");
    EXPECT_EQ(value("/T:d2", "p"), "2");
    EXPECT_EQ(undoSteps(), 2u);
}

} // namespace
} // namespace test
} // namespace qor
