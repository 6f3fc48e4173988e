/*
 * Checks four small helpers: an action kept as a list of words, a timer that records its sections,
 * the text form of a time, and a sort for input made of ascending runs. The timer's records are
 * static and shared by all timers, so its fixture clears them around each test. The other tests
 * build all they need locally.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "QORUtilities/OperationTimer.h"
#include "QORUtilities/RawAction.h"
#include "QORUtilities/RunSort.h"
#include "QORUtilities/cTime.h"

using namespace qor;
using Strings = std::vector<std::string>;

namespace
{

TEST(RawActionWords, AsVectorGivesTheActionWordFirst)
{
    const RawAction action("copy", {"from=/A:1", "to=/A:2"});
    EXPECT_EQ(action.getName(), "copy");
    EXPECT_EQ(action.getArguments(), (Strings{"from=/A:1", "to=/A:2"}));
    EXPECT_EQ(action.asVector(), (Strings{"copy", "from=/A:1", "to=/A:2"}));
    // The word list holds the whole action, so a round trip through it gives an equal one.
    EXPECT_EQ(RawAction::fromWords(action.asVector()), action);
    // An empty list still gives one empty action word, the same as a default action.
    EXPECT_EQ(RawAction::fromWords({}).asVector(), Strings{""});
    EXPECT_EQ(RawAction("undo", {}).asVector(), Strings{"undo"});
    EXPECT_EQ(RawAction(), RawAction("", {}));
    // An empty argument is still an argument and makes the actions differ.
    EXPECT_NE(RawAction("copy", {"a"}), RawAction("copy", {"a", ""}));
}

// A command is handed the action's own list; words taken over come back whole.
TEST(RawActionWords, WordsTakenOverAreTheActionsOwnAndComeBack)
{
    Strings words{"delete", "/A:1", "/A:2"};
    // The address of the word buffer. Finding it again after each hand-over proves that the list
    // was moved and not copied.
    const std::string* first = words.data();
    RawAction action = RawAction::fromWords(std::move(words));
    EXPECT_EQ(action.asVector().data(), first);
    EXPECT_EQ(action.getArgumentCount(), 2U);
    // Indexes count from the first argument, so the action word at the front of the list is not
    // among them.
    EXPECT_EQ(action.getArguments()[1], "/A:2");
    EXPECT_EQ(Strings(action.getArguments()), (Strings{"/A:1", "/A:2"}));
    const Strings back = action.takeWords();
    EXPECT_EQ(back.data(), first);
    // After its words are taken the action equals a default one and may still be read.
    EXPECT_EQ(action.asVector(), Strings{""});
    EXPECT_TRUE(action.getArguments().empty());
}

class OperationTimerTest : public ::testing::Test
{
protected:
    void SetUp() override { OperationTimer::clearRecords(); }
    void TearDown() override { OperationTimer::clearRecords(); }

    static Strings recordNames()
    {
        // One "timer|section" text per record; a text that ends in "|" is the record of the timer
        // itself.
        Strings names;
        for (const OperationTimer::Record& record : OperationTimer::records())
            names.push_back(record.timerName + "|" + record.sectionName);
        return names;
    }
};

TEST_F(OperationTimerTest, SectionsEndWhenTheNextStartsAndWithTheTimer)
{
    {
        OperationTimer timer("VDNRules::process");
        timer.enterSection("one");
        timer.enterSection("two");
    }
    // "one" is recorded when "two" starts. The destructor closes "two" first and then adds the
    // timer's own record, which is why that one comes last.
    EXPECT_EQ(recordNames(),
              (Strings{"VDNRules::process|one", "VDNRules::process|two", "VDNRules::process|"}));
    for (const OperationTimer::Record& record : OperationTimer::records())
        EXPECT_GE(record.duration.count(), 0);
}

TEST_F(OperationTimerTest, AnExceptionStillEndsTheTimer)
{
    try {
        OperationTimer timer("Executive: force Update");
        timer.enterSection("s");
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    // Stack unwinding runs the destructor, so the open section and the timer are both recorded
    // before the handler is reached.
    EXPECT_EQ(recordNames(), (Strings{"Executive: force Update|s", "Executive: force Update|"}));
}

TEST_F(OperationTimerTest, RecordsStayBoundedAndKeepTheNewest)
{
    // The "<=" creates one timer more than the limit, so old records have to go. Each timer ends
    // within its own pass of the loop.
    for (std::size_t i = 0; i <= OperationTimer::s_keptRecords; ++i)
        OperationTimer timer("t" + std::to_string(i));
    EXPECT_LE(OperationTimer::records().size(), OperationTimer::s_keptRecords);
    // A lower bound of half the limit leaves room for dropping old records in blocks.
    EXPECT_GE(OperationTimer::records().size(), OperationTimer::s_keptRecords / 2);
    EXPECT_EQ(OperationTimer::records().back().timerName,
              "t" + std::to_string(OperationTimer::s_keptRecords));
}

TEST(cTimeText, FixedEnglishFormOfLocalTime)
{
    std::tm moment{};
    // tm_year counts from 1900 and tm_mon from 0, so month 9 is October.
    moment.tm_year = 2010 - 1900;
    moment.tm_mon = 9;
    moment.tm_mday = 3;
    moment.tm_hour = 23;
    moment.tm_min = 2;
    moment.tm_sec = 5;
    // A negative value lets mktime() find out whether daylight saving time applies. The time is
    // built and printed as local time, so the expected text does not depend on the zone.
    moment.tm_isdst = -1;
    const std::time_t when = std::mktime(&moment);
    EXPECT_EQ(cTime(when).toString(), "Sun Oct  3 23:02:05 2010");
    std::ostringstream stream;
    stream << cTime();
    // Only the shape of the text is compared here; the day may be padded with a blank, as in "Oct
    // 3".
    EXPECT_TRUE(std::regex_match(
        stream.str(),
        std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}")))
        << stream.str();
}

// Items in a few ascending runs are merged run by pair (an odd run carried over), items in more
// runs than that sorted whole; either way the result is the sorted order. The runs here are
// descending blocks of ascending numbers, so each case has exactly its number of runs.
TEST(SortAscendingRuns, GivesTheSortedOrderForAnyNumberOfRuns)
{
    for (const std::size_t runs : {0u, 1u, 2u, 3u, 7u, 32u, 33u, 100u}) {
        std::vector<int> items;
        // Counts down from runs - 1 to 0, and with zero runs the body is never entered. For two
        // runs the items are 11, 13, 15, 17, 19 and then 0, 2, 4, 6, 8: each block ascends and the
        // next one starts lower.
        for (std::size_t run = runs; run-- > 0;)
            for (int i = 0; i < 5; ++i)
                items.push_back(static_cast<int>(run) * 10 + i * 2 + static_cast<int>(run % 2));
        std::vector<int> expected = items;
        std::sort(expected.begin(), expected.end());
        qor::sortAscendingRuns(items, [](int p_left, int p_right) { return p_left < p_right; });
        EXPECT_EQ(expected, items) << runs << " runs";
    }
}

} // namespace
