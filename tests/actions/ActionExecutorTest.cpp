// The checks every command begins with, and how a plain executor hands an action to invoke.
#include "QORVDNCore/ActionExecutor.h"
#include "QORVDNCore/ActionInvocationInterface.h"

#include "QORException/Errors.h"
#include "QORUtilities/RawAction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor
{
namespace
{
using Words = std::vector<std::string>;
using Check = ActionWordCheck;

// The exception family a case expects; none means the words must be accepted.
enum class Refusal
{
    none,
    badParam,
    vdnInvalid
};

// One row of the table: words is the full input with the action word first, actionWords the names
// the command answers to.
struct WordCheckCase
{
    const char* label;
    Words words;
    Words actionWords;
    Check check;
    Refusal refusal;
    // Compared in full, not searched for, so any rewording of the message fails the row. Rows that
    // expect no refusal leave it empty.
    std::string message;
};

// Lets a failing row be printed by its label.
std::ostream& operator<<(std::ostream& p_os, const WordCheckCase& p_case)
{
    return p_os << p_case.label;
}

// Ignores the case of the given word, so DeleteMVParam matches deletemvparam. The accepted names
// in the table are already in lower case.
Check lowerCased()
{
    Check check;
    check.comparison = Check::Comparison::lowerCased;
    return check;
}

// Changes the exception family for a foreign word and leaves the other settings at their defaults.
Check copyLike()
{
    Check check;
    check.wrongWordError = Check::WrongWordError::vdnInvalid;
    return check;
}

// Leaves the parameter name out of the message for an empty list.
Check bareEmptyMessage()
{
    Check check;
    check.emptyMessage = Check::EmptyMessage::bare;
    return check;
}

// The rows vary one setting at a time against the default check. Where a foreign word is refused
// under lower-casing, the message must still show it as typed: 'Delete', not 'delete'. The last
// row proves that the first word alone decides, since its second word would match.
const std::vector<WordCheckCase> s_cases = {
    {"empty list",
     {},
     {"debug", "db"},
     Check(),
     Refusal::badParam,
     "Input parameter p_action is empty."},
    {"empty list, bare message",
     {},
     {"um"},
     bareEmptyMessage(),
     Refusal::badParam,
     "Input parameter is empty."},
    {"empty list even for a lower-casing command",
     {},
     {"deletemvparam"},
     lowerCased(),
     Refusal::badParam,
     "Input parameter p_action is empty."},
    {"long name", {"debug", "verbose_on"}, {"debug", "db"}, Check(), Refusal::none, ""},
    {"short name", {"db"}, {"debug", "db"}, Check(), Refusal::none, ""},
    {"foreign word",
     {"undo"},
     {"debug", "db"},
     Check(),
     Refusal::badParam,
     "Action 'undo' cannot be handled by TestExecutor."},
    {"other letter case",
     {"Debug"},
     {"debug", "db"},
     Check(),
     Refusal::badParam,
     "Action 'Debug' cannot be handled by TestExecutor."},
    {"other letter case, lower-casing command",
     {"DeleteMVParam", "x"},
     {"deletemvparam"},
     lowerCased(),
     Refusal::none,
     ""},
    {"foreign word, lower-casing command, named as given",
     {"Delete"},
     {"deletemvparam"},
     lowerCased(),
     Refusal::badParam,
     "Action 'Delete' cannot be handled by TestExecutor."},
    {"foreign word, copy-like command",
     {"rename"},
     {"copy"},
     copyLike(),
     Refusal::vdnInvalid,
     "Action 'rename' cannot be handled by TestExecutor."},
    {"an argument equal to the word does not count",
     {"x", "debug"},
     {"debug"},
     Check(),
     Refusal::badParam,
     "Action 'x' cannot be handled by TestExecutor."},
};

class CommonChecks : public ::testing::TestWithParam<WordCheckCase>
{
};

// Family is the exception type the row demands. An exception of an unrelated type is not caught
// here and reaches the test framework, which fails the test. The method name must read invoke
// although checkActionWords is called directly, because a command runs the check on behalf of its
// invoke.
template <class Family> void expectRefusal(const WordCheckCase& p_case)
{
    try {
        ActionExecutor::checkActionWords(p_case.words, "TestExecutor", p_case.actionWords,
                                         p_case.check);
        // Reached only when nothing was thrown; FAIL returns from the function, which is why the
        // helper must return void.
        FAIL() << "accepted";
    } catch (const Family& e) {
        EXPECT_EQ(e.getMessage(), p_case.message);
        EXPECT_EQ(e.className(), "TestExecutor");
        EXPECT_EQ(e.methodName(), "invoke");
        EXPECT_EQ(e.getErrorType(), errtype::error);
    }
}

// The family is a template argument and so fixed at compile time; the switch turns the row's
// runtime value into the matching instance.
TEST_P(CommonChecks, RefuseEmptyListsAndForeignWords)
{
    const WordCheckCase& c = GetParam();
    switch (c.refusal) {
    case Refusal::none:
        EXPECT_NO_THROW(
            ActionExecutor::checkActionWords(c.words, "TestExecutor", c.actionWords, c.check));
        break;
    case Refusal::badParam:
        expectRefusal<internal::badParam>(c);
        break;
    case Refusal::vdnInvalid:
        expectRefusal<vdn::invalid>(c);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(ActionExecutor, CommonChecks, ::testing::ValuesIn(s_cases));

// Records the words it was given, after the common checks.
class RecordingExecutor : public ActionExecutor
{
public:
    void invoke(const Words& p_words) override
    {
        // Runs before the words are stored, so a refused action leaves m_words as it was.
        checkActionWords(p_words, "RecordingExecutor", {"record", "rec"});
        m_words = p_words;
    }
    Words m_words;
};

class CountingInvoker : public ActionInvocationInterface
{
public:
    // Any call here would mean that the executor produced an item; the count is expected to stay
    // at zero.
    void invoke(const InvocableActionItem&) override { ++m_items; }
    int m_items = 0;
};

TEST(ActionExecutor, ProcessAndInvokeHandsTheActionWordFirstAndTouchesNoInvoker)
{
    RecordingExecutor executor;
    CountingInvoker invoker;
    // The action name is put in front of the arguments, and " b " must arrive with its spaces,
    // which shows that nothing is trimmed on the way.
    executor.processAndInvoke(RawAction("rec", {"a=1", " b "}), nullptr, invoker);
    EXPECT_EQ(executor.m_words, (Words{"rec", "a=1", " b "}));
    EXPECT_EQ(invoker.m_items, 0);
}

TEST(ActionExecutor, ProcessAndInvokeOfAForeignActionReachesTheCheck)
{
    RecordingExecutor executor;
    CountingInvoker invoker;
    // The capital letter makes the word foreign, because RecordingExecutor uses the default check,
    // which compares letter case. The empty m_words below confirms that the throw came before the
    // assignment.
    EXPECT_THROW(executor.processAndInvoke(RawAction("Record", {}), nullptr, invoker),
                 internal::badParam);
    EXPECT_TRUE(executor.m_words.empty());
}
} // namespace
} // namespace qor
