// Session updating: a strategy rewrites a recorded session piece by piece before it is replayed.

#include "FileTestHost.h"

#include "QORVDNCore/BackCompatibilityFunctor.h"
#include "QORVDNCore/ReadSessionExecutor.h"
#include "QORVDNCore/SessionUpdateStrategy.h"
#include "ReplaceDirectiveInserter.h"

#include "QORException/Errors.h"
#include "QORUtilities/StringUtilities.h"

#include <functional>
#include <map>
#include <stdexcept>

namespace qor
{
namespace test
{
namespace
{

using Lines = std::vector<std::string>;

// Passes lines through and turns actions into nothing until a test assigns rewrite or translate.
// Both are checked before use because calling an empty std::function throws
// std::bad_function_call. The counter and the list of actions show a test how the session was cut
// into pieces.
class TestStrategy : public SessionUpdateStrategy
{
public:
    void updateLoadedData(VDNAPI*, VDNAPI*) override { ++loadedDataCalls; }
    Lines updateLines(const Lines& p_lines) override
    {
        return rewrite ? rewrite(p_lines) : p_lines;
    }
    Lines translateAction(VDNAPI*, VDNAPI*, const std::string& p_name, const Lines& p_args) override
    {
        // Logged before translating, so an action whose translation throws is still on record. ">
        // act one, two" is logged as "act(one,two)".
        actions.push_back(p_name + "(" + StringUtilities::vectorToString(p_args, ",") + ")");
        return translate ? translate(p_name, p_args) : Lines();
    }
    vdnUpdateMode getReplayUpdateMode() override { return VDN_UPDATE_MODE_ENCLOSING; }
    std::string mapObjectPath(VDNAPI*, const std::string& p_path) override
    {
        const auto moved = movedPaths.find(p_path);
        return moved == movedPaths.end() ? p_path : moved->second;
    }

    int loadedDataCalls = 0;
    std::vector<std::string> actions;
    std::function<Lines(const Lines&)> rewrite;
    std::function<Lines(const std::string&, const Lines&)> translate;
    std::map<std::string, std::string> movedPaths;
};

// The lines of every command text the interpreter parses, as the pre-parser left them, without
// the update lines it adds, blanks simplified and headers written "TYPE:NAME".
class TextLog : public BackCompatibilityFunctor
{
public:
    std::vector<Lines> texts;

protected:
    void componentBackCompatibilityChanges(Lines& p_lines, bool) override
    {
        // The tidying is done on a copy: p_lines is what the interpreter goes on to parse, and the
        // log must not alter it. A text of nothing but update lines still adds an empty entry, so
        // the number of entries equals the number of texts.
        Lines text;
        for (const std::string& line : p_lines) {
            const std::string simple = StringUtilities::simplifyWhitespace(line);
            if (simple != "> update")
                text.push_back(StringUtilities::replaceSubstring(simple, ": ", ":"));
        }
        texts.push_back(text);
    }
};

// "strategyread filename=FILE": the session reader with the test's strategy.
class StrategyRead : public ActionExecutor
{
public:
    explicit StrategyRead(SessionUpdateStrategy* p_strategy) : m_reader(p_strategy) {}
    void invoke(const std::vector<std::string>& p_words) override
    {
        std::vector<std::string> words = p_words;
        // The first word is the command's name, which is swapped for the reader's own name "rs".
        // The list must therefore not be empty.
        words.front() = "rs";
        m_reader.invoke(words);
    }

private:
    ReadSessionExecutor m_reader;
};

class SessionUpdaterTest : public FileTestHost
{
protected:
    void SetUp() override
    {
        // The base class comes first because it starts the host that provides m_interpreter and
        // m_registry. Both are then given pointers to members of this fixture, which live on until
        // after TearDown() has stopped the host.
        FileTestHost::SetUp();
        m_interpreter->setBackFunctor(&m_log);
        m_registry->registerExecutor("strategyread", std::make_unique<StrategyRead>(&m_strategy));
    }
    void TearDown() override
    {
        m_interpreter->setBackFunctor(nullptr);
        FileTestHost::TearDown();
    }

    void update(const std::string& p_session)
    {
        // Texts run earlier to prepare the database were logged too; clearing them makes texts[0]
        // the first piece of this update.
        m_log.texts.clear();
        m_facade->processVDNWithSessionUpdate(p_session, &m_strategy);
    }

    // Whether p_lines appear in the text in this order, one after the other.
    static bool holds(const Lines& p_text, const Lines& p_lines)
    {
        return std::search(p_text.begin(), p_text.end(), p_lines.begin(), p_lines.end()) !=
               p_text.end();
    }

    TestStrategy m_strategy;
    TextLog m_log;
};

TEST_F(SessionUpdaterTest, EachActionTakesTheDataBeforeItAndTheRestIsAFinalPiece)
{
    m_strategy.translate = [](const std::string&, const Lines& p_args) {
        return Lines{"T:fromAction", "  p = " + p_args.front(), "END"};
    };
    // The action closes the first piece, which holds T:a, T:b and the lines its translation gives.
    // T:c has no action after it and forms the second, hence two logged texts and two calls of
    // updateLoadedData().
    update("T:a\n  p = 1\nEND\nT:b\n  p = 2\nEND\n> act one, two\nT:c\n  p = 3\nEND");
    EXPECT_EQ(m_strategy.actions, std::vector<std::string>{"act(one,two)"});
    EXPECT_EQ(m_strategy.loadedDataCalls, 2);
    ASSERT_EQ(m_log.texts.size(), 2u);
    EXPECT_TRUE(holds(m_log.texts[0], {"T:a", "p = 1", "END", "T:b", "p = 2", "END", "T:fromAction",
                                       "p = one", "END"}))
        << StringUtilities::vectorToString(m_log.texts[0], "|");
    EXPECT_TRUE(holds(m_log.texts[1], {"T:c", "p = 3", "END"}));
    EXPECT_EQ(value("/T:fromAction", "p"), "one");
    EXPECT_EQ(value("/T:c", "p"), "3");
}

// An object given with "&replace" is deleted at its path of today and created again from the
// rewritten data, with the directive in front of its header.
TEST_F(SessionUpdaterTest, ReplacedObjectsAreDeletedAndEmittedAgainWithTheDirective)
{
    run("T:a\n  p = 1\n  q = 5\n  T:kid\n    p = 1\n  END\nEND");
    m_strategy.movedPaths["/T:old"] = "/T:a";
    m_strategy.rewrite = [](const Lines& p_lines) {
        Lines lines;
        // The lines arrive with a blank after the header's colon, "T: old" for the session's
        // "T:old", so a pattern without that blank would match nothing.
        for (const std::string& line : p_lines)
            lines.push_back(StringUtilities::replaceSubstring(line, "T: old", "T: a"));
        return lines;
    };
    update("&replace T:old\n  p = 2 # with a comment\n  T:kid\n    q = a \\# b\n  END\nEND\n> act");
    ASSERT_FALSE(m_log.texts.empty());
    EXPECT_TRUE(
        holds(m_log.texts[0], {"&replace T:a", "p = 2", "T:kid", "q = a \\# b", "END", "END"}))
        << StringUtilities::vectorToString(m_log.texts[0], "|");
    // Before the update q was 5 and the kid's p was 1. Both are empty now because the objects were
    // made anew and not merged. The hash keeps its backslash in the replayed text and loses it in
    // the stored value.
    EXPECT_EQ(value("/T:a", "p"), "2");
    EXPECT_EQ(value("/T:a", "q"), "");
    EXPECT_EQ(value("/T:a/T:kid", "p"), "");
    EXPECT_EQ(value("/T:a/T:kid", "q"), "a # b");
}

// The strategy dropped the data of a replaced object: nothing would create it again, so it is
// not deleted, neither now nor at some later update.
TEST_F(SessionUpdaterTest, AReplacedObjectWhoseDataAreDroppedIsKept)
{
    run("T:a\n  p = 1\nEND");
    m_strategy.rewrite = [](const Lines&) { return Lines(); };
    update("&replace T:a\n  p = 2\nEND\n> act");
    // An unrelated text follows because a deletion left pending by the update would strike here.
    run("T:b\n  p = 1\nEND");
    EXPECT_EQ(value("/T:a", "p"), "1");
}

TEST_F(SessionUpdaterTest, AFailingStrategyStopsTheReplayWithItsMessage)
{
    struct Row
    {
        std::function<void()> fail;
        std::string message;
    };
    // A library error and a std::exception pass on their own message behind the common prefix; a
    // thrown int carries no message and gets a fixed text.
    const std::vector<Row> rows = {
        {[] { throw data::invalid("Strategy", "translateAction", "no such action", 4); },
         "Session file read failed: no such action"},
        {[] { throw std::runtime_error("out of cheese"); },
         "Session file read failed: out of cheese"},
        {[] { throw 42; }, "Session file read failed: Unrecognised system error encountered."},
    };
    for (const Row& row : rows) {
        m_strategy.translate = [&row](const std::string&, const Lines&) -> Lines {
            row.fail();
            return {};
        };
        try {
            update("T:a\n  p = 1\nEND\n> act\nT:c\n  p = 3\nEND");
            ADD_FAILURE() << "expected vdn::error: " << row.message;
        } catch (const vdn::error& error) {
            EXPECT_EQ(error.className(), "SessionUpdater");
            EXPECT_EQ(error.getMessage(), row.message);
        }
        EXPECT_EQ(object("/T:a"), nullptr) << row.message;
        EXPECT_EQ(object("/T:c"), nullptr) << row.message;
    }
}

// A piece that fails in the database stops the pieces after it, whether the updater runs as a
// text of its own or inside the command that reads the session.
TEST_F(SessionUpdaterTest, AFailingPieceStopsThePiecesAfterIt)
{
    // Hands the action back as a command, so "> fail" reaches FailingCommand when its piece is
    // processed.
    m_strategy.translate = [](const std::string& p_name, const Lines&) {
        return Lines{"> " + p_name};
    };
    const std::string session = "T:a\n  p = 1\nEND\n> fail\nT:c\n  p = 3\nEND\n> update\n";
    // As a text of its own the update both reports the failure and throws; inside a command, as
    // below, send() returns and the single report is the sign. T:a is missing in both cases
    // because it shares a piece with the failing command.
    EXPECT_THROW(update(session), vdn::error);
    EXPECT_EQ(reportTexts(), std::vector<std::string>{"deliberate failure"});
    EXPECT_EQ(object("/T:a"), nullptr);
    EXPECT_EQ(object("/T:c"), nullptr);

    clearReports();
    send("> strategyread filename=" + write("s.vdn", session));
    EXPECT_EQ(reportTexts(), std::vector<std::string>{"deliberate failure"});
    EXPECT_EQ(object("/T:a"), nullptr);
    EXPECT_EQ(object("/T:c"), nullptr);

    clearReports();
    send("> strategyread filename=" + write("good.vdn", "T:a\n  p = 1\nEND\n> update\n"));
    EXPECT_EQ(reportTexts(), std::vector<std::string>{});
    EXPECT_EQ(value("/T:a", "p"), "1");
    // The failed texts above left no undo step, so the one counted here belongs to the good
    // session.
    EXPECT_EQ(undoSteps(), 1u);
}

} // namespace
} // namespace test
} // namespace qor

namespace qor
{
namespace test
{
namespace
{

TEST(ReplaceDirectiveInserterTest, ReemitsTheLinesWithTheDirectiveBeforeReplacedObjects)
{
    // An object is matched by its full path, built from the headers around it, so the nested kid
    // is listed below its parent. "/S" is an object named like its type: "S:S" comes out as
    // "&replace S:".
    const std::set<VDNPath> replaced = {VDNPath("/T:a/T:kid"), VDNPath("/T:b"), VDNPath("/S")};
    ReplaceDirectiveInserter inserter(&replaced, {"T:a", "p = 1", "   T:kid", "q = a \\# b", "END",
                                                  "END", "  > act, x", "T:b", "END", "S:S", "r = 1",
                                                  "END", "U:", "END"});
    inserter.parse();
    // Indentation is made anew from the nesting, two blanks a level: the T:kid header goes from
    // three blanks to two and its q line gets four. The action line keeps the blanks it came with,
    // and T:a and U, which are not in the set, get no directive.
    EXPECT_EQ(inserter.getOutput(), (Lines{"T:a", "  p = 1", "  &replace T:kid", "    q = a \\# b",
                                           "  END", "END", "  > act, x", "&replace T:b", "END",
                                           "&replace S:", "  r = 1", "END", "U:", "END"}));
}

} // namespace
} // namespace test
} // namespace qor
