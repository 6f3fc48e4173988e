// Faults the command fuzzer found, each as the smallest texts that show it.

#include "StressHost.h"

#include <string>

namespace qor
{
namespace test
{
namespace
{

struct FailingHistoryText
{
    const char* name;
    const char* text; // ends with "> nest 0", which fails
};

class FoundFaults : public StressHost, public ::testing::WithParamInterface<FailingHistoryText>
{
protected:
    std::string stateWithHistory() const
    {
        return fullState() + "-- history " + std::to_string(undoSteps()) + " " +
               std::to_string(redoSteps()) + "\n";
    }
};

// A text that changes the database, undoes or redoes inside itself and then fails: the text's
// own changes before the undo must be taken back too, and no step of it left on a stack.
TEST_P(FoundFaults, FailedTextWithUndoOrRedoChangesNothing)
{
    run("T:old\np = 1\nEND\n");
    m_nesting->failAtLevel = 0;
    const std::string before = stateWithHistory();

    run(GetParam().text);

    EXPECT_EQ(errorReports().size(), 1u);
    EXPECT_EQ(stateWithHistory(), before);
}

INSTANTIATE_TEST_SUITE_P(
    FailedTextWithUndoOrRedo, FoundFaults,
    ::testing::Values(
        FailingHistoryText{"CreateUndoFail", "T:v\np = 1\nEND\n> undo\n> nest 0\n"},
        FailingHistoryText{"ChangeUndoFail", "T:old\np = 2\nEND\n> undo\n> nest 0\n"},
        FailingHistoryText{"CreateUndoRedoFail", "T:v\np = 1\nEND\n> undo\n> redo\n> nest 0\n"},
        FailingHistoryText{"CreateUndoCreateFail", "T:v\np = 1\nEND\n> undo\nT:a\nEND\n> nest 0\n"},
        FailingHistoryText{"UndoPastTheStartFail", "> undo\n> undo\n> nest 0\n"},
        FailingHistoryText{"UndoChangeRedoFail",
                           "> undo\nT:old\np = 5\nEND\n> redo\n> undo\n> nest 0\n"},
        FailingHistoryText{"UndoRedoUndoRedoFail",
                           "T:v\np = 1\nEND\n> undo\n> redo\n> undo\n> redo\n> nest 0\n"}),
    [](const ::testing::TestParamInfo<FailingHistoryText>& p_info) { return p_info.param.name; });

} // namespace
} // namespace test
} // namespace qor
