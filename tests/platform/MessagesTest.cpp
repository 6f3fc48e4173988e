/*
 * Checks how message texts take arguments: each addArg fills the next numbered placeholder, and a
 * missing placeholder causes a warning on std::cerr. One table of cases runs through both
 * SystemMsg and UserMsg, with CerrCapture collecting the warnings for an exact comparison. Further
 * tests call replaceMsgToken directly on a MsgPart, cross the limit of nine arguments under a
 * throwing assertion handler, and write numbers under a changed global locale.
 */
#include <gtest/gtest.h>

#include <locale>
#include <string>
#include <variant>
#include <vector>

#include "PlatformTestSupport.h"
#include "QORError/Messages.h"

using namespace qor;
using qor::test::CerrCapture;

namespace
{

using Arg = std::variant<const char*, std::string, std::uint64_t, std::int32_t>;

// One row of the table. The name also becomes part of the test name, so it must stay unique after
// its punctuation and spaces are replaced by underscores.
struct MessageCase
{
    const char* name;
    std::string templ;
    std::vector<Arg> args;
    std::string expected;
    std::vector<std::string> warnings; // in the order the arguments cause them
};

// Builds the expected warning text exactly, with no line end, which is why several warnings run
// together on one line.
std::string warning(int p_count, const std::string& p_value)
{
    return "Warning: token %" + std::to_string(p_count) + " was not used in the message: \"" +
           p_value + "\"";
}

// std::visit calls addArg with the type the variant really holds, so each row picks its own
// overload. A template is used because SystemMsg and UserMsg both take part.
template <class Msg> void addAll(Msg& p_message, const std::vector<Arg>& p_args)
{
    for (const Arg& arg : p_args)
        std::visit([&](const auto& p_value) { p_message.addArg(p_value); }, arg);
}

const std::vector<MessageCase>& messageCases()
{
    // Arguments are filled in one after another, each going on behind the text it inserted. So
    // "%1%1" put into "%1" is not searched again, but "<%1>" with "%2" and then "z" becomes "<%2>"
    // and then "<z>". A token has one digit: "%12" with "x" gives "x2". An argument without a
    // token still uses up its number, so in "%2 only" the second argument is the one that fits.
    static const std::vector<MessageCase> cases = {
        {"one argument",
         "Input parameter %1 is empty.",
         {"p_action"},
         "Input parameter p_action is empty.",
         {}},
        {"token twice", "%1 and again %1", {std::string("x")}, "x and again x", {}},
        {"missing token warns, text unchanged",
         "No placeholder here.",
         {"v"},
         "No placeholder here.",
         {warning(1, "v")}},
        {"two warnings run together on one line",
         "Nothing.",
         {"a", "b"},
         "Nothing.",
         {warning(1, "a"), warning(2, "b")}},
        {"empty value removes the placeholder", "[%1]", {""}, "[]", {}},
        {"value equal to its own token is inserted once", "a %1 b", {"%1"}, "a %1 b", {}},
        {"value holding its token twice is not searched again", "%1", {"%1%1"}, "%1%1", {}},
        {"later token in earlier value is filled by the later argument",
         "<%1>",
         {"%2", "z"},
         "<z>",
         {}},
        {"count rises even when a token is missing",
         "%2 only",
         {"skipped", "second"},
         "second only",
         {warning(1, "skipped")}},
        {"unfilled placeholders stay", "%1 %2 %3", {"a", "b"}, "a b %3", {}},
        {"order in template is free", "%2 before %1", {"one", "two"}, "two before one", {}},
        {"following digit stays behind the value", "%12", {"x"}, "x2", {}},
        {"unsigned 64-bit decimal",
         "size %1",
         {std::uint64_t(18446744073709551615ull)},
         "size 18446744073709551615",
         {}},
        {"signed 32-bit negative", "n=%1", {std::int32_t(-2147483647 - 1)}, "n=-2147483648", {}},
        {"signed zero", "n=%1", {std::int32_t(0)}, "n=0", {}},
        {"number warning quotes the digits",
         "none",
         {std::int32_t(-5)},
         "none",
         {warning(1, "-5")}},
        {"five arguments in order",
         "%1-%2-%3-%4-%5",
         {"a", std::string("b"), std::uint64_t(3), std::int32_t(4), "e"},
         "a-b-3-4-e",
         {}},
        {"percent without digit is text", "100% of %1", {"it"}, "100% of it", {}},
    };
    return cases;
}

class MessageArguments : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(MessageArguments, SystemMsgFillsAndWarnsExactly)
{
    const MessageCase& c = GetParam();
    CerrCapture capture;
    SystemMsg message(c.templ);
    addAll(message, c.args);
    EXPECT_EQ(message.str(), c.expected);
    EXPECT_EQ(static_cast<std::string>(message), c.expected);
    // The count follows the number of arguments given, including those whose placeholder was
    // missing.
    EXPECT_EQ(message.part().count, static_cast<std::int32_t>(c.args.size()));
    std::string expectedWarnings;
    for (const std::string& text : c.warnings)
        expectedWarnings += text;
    EXPECT_EQ(capture.text(), expectedWarnings);
}

TEST_P(MessageArguments, UserMsgFillsBothPartsTheSameWay)
{
    const MessageCase& c = GetParam();
    CerrCapture capture;
    UserMsg message(c.templ);
    addAll(message, c.args);
    EXPECT_EQ(message.str(), c.expected);
    EXPECT_EQ(message.logText(), c.expected);
    EXPECT_EQ(message.shownPart().count, static_cast<std::int32_t>(c.args.size()));
    EXPECT_EQ(message.logPart().count, static_cast<std::int32_t>(c.args.size()));
    // Each part warns on its own, the shown part first.
    std::string expectedWarnings;
    // Each addArg fills the shown part and then the log part, so the warnings come in pairs: a, a,
    // b, b and not a, b, a, b.
    for (const std::string& text : c.warnings)
        expectedWarnings += text + text;
    EXPECT_EQ(capture.text(), expectedWarnings);
}

INSTANTIATE_TEST_SUITE_P(Table, MessageArguments, ::testing::ValuesIn(messageCases()),
                         [](const ::testing::TestParamInfo<MessageCase>& p_info) {
                             std::string name;
                             // Test names may not hold spaces or signs, so "one argument" becomes
                             // "one_argument". The cast to unsigned char is needed because
                             // std::isalnum is undefined for negative values.
                             for (char ch : std::string(p_info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

} // namespace

namespace
{

TEST(UserMsgParts, SecondTextLackingATokenWarnsOnceForTheSecondText)
{
    CerrCapture capture;
    // With two texts each part is searched on its own. The first one has %1 and is filled; only
    // the second lacks it, so there is one warning and not two.
    UserMsg message(std::string("Object '%1' missing."), std::string("Object missing."));
    message.addArg("/VIEW:V1");
    EXPECT_EQ(message.str(), "Object '/VIEW:V1' missing.");
    EXPECT_EQ(message.logText(), "Object missing.");
    EXPECT_EQ(capture.text(), "Warning: token %1 was not used in the message: \"/VIEW:V1\"");
}

TEST(UserMsgParts, FlagIsClearedAndChainingConvertsToText)
{
    // Starts as true so that the clearing by the constructor can be seen.
    bool translated = true;
    const std::string text = UserMsg("%1 of %2", &translated).addArg(3).addArg(std::size_t(4));
    EXPECT_FALSE(translated);
    EXPECT_EQ(text, "3 of 4");
}

TEST(ReplaceMsgToken, WarningNamesThePartsCountNotTheNumberSearched)
{
    CerrCapture capture;
    MsgPart part;
    part.text = "no tokens";
    // The count differs from the token searched for on purpose: the search is for %2, but the
    // warning names %7. The function reads the count and leaves it unchanged, so raising it is up
    // to the caller.
    part.count = 7;
    replaceMsgToken(part, 2, std::string("v"));
    EXPECT_EQ(part.text, "no tokens");
    EXPECT_EQ(part.count, 7);
    EXPECT_EQ(capture.text(), "Warning: token %7 was not used in the message: \"v\"");
}

TEST(ReplaceMsgToken, EveryValueTypeFillsTheSameWay)
{
    MsgPart part;
    part.text = "%1|%2|%3|%4";
    replaceMsgToken(part, 1, "c");
    replaceMsgToken(part, 2, std::string("s"));
    replaceMsgToken(part, 3, std::uint64_t(42));
    replaceMsgToken(part, 4, std::int32_t(-7));
    EXPECT_EQ(part.text, "c|s|42|-7");
}

TEST(MessageLimits, TenthArgumentIsAnInternalAssertionAndLeavesTheTextAsItWas)
{
    // Turns a failed assertion into an AssertionFired exception while it is in scope; without it
    // the tenth argument would abort the test program.
    qor::test::ThrowingAssertHandler handler;
    SystemMsg system("%1%2%3%4%5%6%7%8%9");
    UserMsg user("%1%2%3%4%5%6%7%8%9");
    for (int i = 1; i <= 9; ++i) {
        system.addArg(i);
        user.addArg(i);
    }
    EXPECT_EQ(system.str(), "123456789");
    // The tenth argument must be refused before anything is changed: the texts stay the same and
    // the count stays at 9.
    EXPECT_THROW(system.addArg("x"), qor::test::AssertionFired);
    EXPECT_THROW(user.addArg(std::string("x")), qor::test::AssertionFired);
    EXPECT_EQ(system.str(), "123456789");
    EXPECT_EQ(system.part().count, 9);
    EXPECT_EQ(user.str(), "123456789");
    EXPECT_EQ(user.logText(), "123456789");
}

TEST(MessageLimits, TokenNumberOutsideOneToNineIsAnInternalAssertion)
{
    qor::test::ThrowingAssertHandler handler;
    MsgPart part;
    // If 10 were accepted, a search for "%10" would succeed here, although a token has only one
    // digit and this text means %1 followed by "0". Zero lies below the range and is refused too.
    part.text = "%10";
    EXPECT_THROW(replaceMsgToken(part, 10, "x"), qor::test::AssertionFired);
    EXPECT_THROW(replaceMsgToken(part, 0, "x"), qor::test::AssertionFired);
    EXPECT_EQ(part.text, "%10");
}

// A numpunct that groups digits by three with "'" and writes "," as decimal point.
struct GroupingPunct : std::numpunct<char>
{
    char do_thousands_sep() const override { return '\''; }
    // The string holds the byte value 3, not the digit "3": each character is a group size, and
    // the last one repeats.
    std::string do_grouping() const override { return "\3"; }
    char do_decimal_point() const override { return ','; }
};

TEST(MessageNumbers, WrittenWithoutGroupingWhateverTheGlobalLocale)
{
    // The locale takes over the new facet and deletes it when it is no longer used. With this
    // locale a plain stream would write 1234567 as 1'234'567.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new GroupingPunct));
    SystemMsg message("%1 %2 %3");
    message.addArg(std::int32_t(1234567)).addArg(std::uint64_t(9876543210ull)).addArg(-1000000L);
    // Restored before the check so that the global locale does not stay changed for later tests.
    std::locale::global(previous);
    EXPECT_EQ(message.str(), "1234567 9876543210 -1000000");
}

TEST(MessageNumbers, OtherIntegerTypesAreRoutedToTheDecimalForms)
{
    SystemMsg message("%1 %2 %3 %4");
    // The values show a wrong conversion: -5000000000 does not fit into 32 bits, and 65535 would
    // turn into -1 if it were read as a signed 16-bit number.
    message.addArg(7u)
        .addArg(static_cast<long long>(-3))
        .addArg(static_cast<long long>(-5000000000LL))
        .addArg(static_cast<unsigned short>(65535));
    EXPECT_EQ(message.str(), "7 -3 -5000000000 65535");
}

} // namespace
