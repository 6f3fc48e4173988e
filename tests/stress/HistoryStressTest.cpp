// History: ten thousand undo steps, each undone and redone, with the database compared to the
// state it had after every step.

#include "StressHost.h"

#include <functional>
#include <string>
#include <vector>

namespace qor
{
namespace test
{
namespace
{

constexpr int s_steps = 10000;

// Step i creates one object every 100 steps, and deletes and re-creates it in one text at the end
// of its hundred; the other steps change one or two of its parameters.
std::string stepText(int p_step)
{
    const std::string index = std::to_string(p_step);
    const std::string name = "T:s" + std::to_string(p_step / 100);
    if (p_step % 100 == 0) {
        return name + "\np = created" + index + "\nEND\n";
    }
    if (p_step % 100 == 99) {
        return "> delete /" + name + "\n" + name + "\nq = recreated" + index + "\nEND\n";
    }
    if (p_step % 7 == 0) {
        return name + "\np = " + index + "\nq = " + index + "\nEND\n";
    }
    return name + "\np = " + index + "\nEND\n";
}

class ManySteps : public StressHost
{
protected:
    std::size_t stateHash() const { return std::hash<std::string>()(fullState()); }
};

TEST_F(ManySteps, TenThousandStepsUndoneAndRedoneExactly)
{
    std::vector<std::size_t> hashes{stateHash()};
    const std::string initial = fullState();
    for (int step = 0; step < s_steps; ++step) {
        run(stepText(step));
        hashes.push_back(stateHash());
    }
    ASSERT_TRUE(errorReports().empty()) << errorReports().front();
    ASSERT_EQ(undoSteps(), static_cast<std::size_t>(s_steps));
    const std::string final = fullState();

    for (int step = s_steps; step > 0; --step) {
        run("> undo");
        ASSERT_EQ(stateHash(), hashes[static_cast<std::size_t>(step - 1)])
            << "after undoing step " << step - 1;
    }
    EXPECT_EQ(fullState(), initial);
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_EQ(redoSteps(), static_cast<std::size_t>(s_steps));

    for (int step = 1; step <= s_steps; ++step) {
        run("> redo");
        ASSERT_EQ(stateHash(), hashes[static_cast<std::size_t>(step)])
            << "after redoing step " << step - 1;
    }
    EXPECT_EQ(fullState(), final);
    EXPECT_EQ(redoSteps(), 0u);
    EXPECT_TRUE(errorReports().empty());
}

// All ten thousand steps undone by one text: its undo lines take one step each, and their
// inverses form one redo step that one redo replays whole.
TEST_F(ManySteps, OneTextUndoesTenThousandSteps)
{
    const std::string initial = fullState();
    for (int step = 0; step < s_steps; ++step) {
        run(stepText(step));
    }
    const std::string final = fullState();
    std::string undoAll;
    for (int step = 0; step < s_steps; ++step) {
        undoAll += "> undo\n";
    }

    run(undoAll);

    EXPECT_TRUE(errorReports().empty());
    EXPECT_EQ(fullState(), initial);
    EXPECT_EQ(redoSteps(), 1u);
    run("> redo");
    EXPECT_EQ(fullState(), final);
}

} // namespace
} // namespace test
} // namespace qor
