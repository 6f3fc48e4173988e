// The callback parser: callback order, the open-block stack, and errors that stop it before any
// further callback.

#include "ParserTestSupport.h"

#include "QORException/Errors.h"
#include "QORVDNParseUtilities/MiniVDNParser.h"
#include "QORVDNParseUtilities/VDNBuilder.h"

#include "QORAbstractDataModels/TreeAndLeafReadModel.h"
#include "QORUtilities/VDNPath.h"

#include <gtest/gtest.h>

#include <functional>

namespace qor
{
namespace
{

using parsertest::lines;

// Writes every callback with the open blocks it saw.
class TracingParser : public MiniVDNParser
{
public:
    using MiniVDNParser::MiniVDNParser;
    std::vector<std::string> trace;
    // Run by newAction after it has written its own entry; empty unless a test sets it, so the
    // call there is guarded.
    std::function<void(TracingParser&)> onAction;

protected:
    // The new block is already on the stack here, so its own name ends the trace: "object VIEW|V1
    // in /VIEW|V1".
    void newObject(const std::string& p_type, const std::string& p_name) override
    {
        trace.push_back("object " + p_type + "|" + p_name + " in " + blocks());
    }
    void newReplaceObject(const std::string& p_type, const std::string& p_name) override
    {
        // Leaves the open blocks out, unlike newObject; that the replaced object is open shows in
        // the "end /VIEW|V2" that follows.
        trace.push_back("replace " + p_type + "|" + p_name);
    }
    void newParameter(const std::string& p_name, const std::string& p_value) override
    {
        trace.push_back("param " + p_name + "=" + p_value + " in " + blocks());
    }
    // The block that ends is still on the stack during this callback, so the entry names the block
    // being closed, not its parent.
    void endObject() override { trace.push_back("end " + blocks()); }
    void newAction(const std::string& p_line) override
    {
        // The brackets make the blanks at the line's ends visible: an action arrives raw, with its
        // indent and its comment, while parameters arrive trimmed and without comments.
        trace.push_back("action [" + p_line + "]");
        if (onAction)
            onAction(*this);
    }

private:
    // Joins the stack from the outermost block inwards. A block without a name keeps its bar, so
    // LEGEND inside V1 reads "/VIEW|V1/LEGEND|", and outside all blocks the text is empty.
    std::string blocks() const
    {
        std::string text;
        for (const auto& block : openBlocks())
            text += "/" + block.first + "|" + block.second;
        return text;
    }
};

TEST(MiniVDNParser, CallsBackInTextOrderWithOpenBlocksOutermostFirst)
{
    TracingParser parser(lines("top = 1\n"
                               "VIEW: V1\n"
                               "  # comment\n"
                               "  Colour = red\n"
                               "  LEGEND:\n"
                               "    Visible = yes\n"
                               "  > autolegend , x  # kept\n"
                               "  END\n"
                               "END\n"
                               "&replace VIEW: V2\n"
                               "END"));
    parser.parse();
    const std::vector<std::string> expected = {"param top=1 in ",
                                               "object VIEW|V1 in /VIEW|V1",
                                               "param Colour=red in /VIEW|V1",
                                               "object LEGEND| in /VIEW|V1/LEGEND|",
                                               "param Visible=yes in /VIEW|V1/LEGEND|",
                                               "action [  > autolegend , x  # kept]",
                                               "end /VIEW|V1/LEGEND|",
                                               "end /VIEW|V1",
                                               "replace VIEW|V2",
                                               "end /VIEW|V2"};
    EXPECT_EQ(expected, parser.trace);
}

// parseLines reads views into one text (no lines of its own) and calls back as parse() does;
// the parser's stored lines are left alone.
TEST(MiniVDNParser, ParsesViewsIntoATextAsItParsesLines)
{
    // The views made below point into this string, so it has to outlive the parse.
    const std::string text = "top = 1\nVIEW: V1\n  Colour = \\#f00 # red\n  > act , x\n"
                             "  LEGEND:\n  END\nEND\n&replace VIEW: V2\nEND";
    const std::vector<std::string> stored = lines(text);
    TracingParser fromLines(stored);
    fromLines.parse();
    std::vector<std::string_view> views;
    // The last line has no line feed: find gives npos, min turns that into the text's size, and
    // begin then moves one past the size, which ends the loop.
    for (std::size_t begin = 0; begin <= text.size();) {
        const std::size_t end = std::min(text.find('\n', begin), text.size());
        views.push_back(std::string_view(text).substr(begin, end - begin));
        begin = end + 1;
    }
    // This stored line differs from the text, so a parseLines that read or replaced the stored
    // lines would show in the trace or in getCommands.
    TracingParser fromViews(std::vector<std::string>{"stored = 1"});
    fromViews.parseLines(views);
    EXPECT_EQ(fromLines.trace, fromViews.trace);
    // Entry 2 follows "top" and the VIEW object. The escaped "#" stays in the value without its
    // backslash, while the plain one starts a comment that is cut off.
    EXPECT_EQ("param Colour=#f00 in /VIEW|V1", fromViews.trace[2]);
    EXPECT_EQ(std::vector<std::string>{"stored = 1"}, fromViews.getCommands());
}

struct ParseErrorCase
{
    const char* text;
    const char* message;
    std::size_t callbacksBefore; // callbacks made before the error
};

class MiniVDNParserErrors : public ::testing::TestWithParam<ParseErrorCase>
{
};

// FAIL leaves the test at once when nothing is thrown, so the count at the end is checked only
// after an error was caught.
TEST_P(MiniVDNParserErrors, ThrowsInvalidAndStops)
{
    TracingParser parser(lines(GetParam().text));
    try {
        parser.parse();
        FAIL() << "no error";
    } catch (const vdn::invalid& error) {
        EXPECT_EQ(GetParam().message, error.getMessage());
        EXPECT_EQ("MiniVDNParser", error.className());
        EXPECT_EQ(errtype::error, error.getErrorType());
    }
    EXPECT_EQ(GetParam().callbacksBefore, parser.trace.size());
}

// Surplus ENDs are found at the line itself, so in the third case "> update" is not reached and
// only the object and its end are counted. A missing END shows only after the last line, so both
// objects and the one end come first. The last case keeps its indent in the message, which quotes
// the raw line.
INSTANTIATE_TEST_SUITE_P(
    Errors, MiniVDNParserErrors,
    ::testing::Values(
        ParseErrorCase{"VIEW: a\nnonsense here\nx = 1\nEND", "Invalid VDN line: 'nonsense here'.",
                       1},
        ParseErrorCase{"END\nVIEW: a\nEND", "Too many END statements in VDN.", 0},
        ParseErrorCase{"VIEW: a\nEND\nEND\n> update", "Too many END statements in VDN.", 2},
        ParseErrorCase{"VIEW: a\nLEGEND: b\nEND", "Not enough END statements in VDN.", 3},
        ParseErrorCase{"  VIEW:a/b", "Invalid VDN line: '  VIEW:a/b'.", 0}));

// A report quotes a bad line only so far, with its length: a line of a hundred megabytes is not
// written whole into the report.
TEST(MiniVDNParser, InvalidLineMessageQuotesALongLineOnlyInPart)
{
    // A line of exactly 200 characters is still quoted whole, with no length given; the one of
    // 1048576 is cut to its first 200.
    for (const auto& [line, message] : std::vector<std::pair<std::string, std::string>>{
             {std::string(200, 'x'), "Invalid VDN line: '" + std::string(200, 'x') + "'."},
             {std::string(1024 * 1024, 'y'),
              "Invalid VDN line: '" + std::string(200, 'y') + "...' (1048576 characters)."}}) {
        TracingParser parser({line});
        try {
            parser.parse();
            ADD_FAILURE() << "no error";
        } catch (const vdn::invalid& error) {
            EXPECT_EQ(error.getMessage(), message);
        }
    }
}

TEST(MiniVDNParser, CallbackMayRunAnotherParserButNotItself)
{
    TracingParser outer(lines("A: 1\n> nest\nx = 2\nEND"));
    std::vector<std::string> innerTrace;
    bool reentryRefused = false;
    // The inner parser has its own lines and stack. The second parse of the outer one must throw,
    // and the error is caught here because it would otherwise leave the callback and end the outer
    // parse.
    outer.onAction = [&](TracingParser& p_self) {
        TracingParser inner(lines("B: 2\ny = 3\nEND"));
        inner.parse();
        innerTrace = inner.trace;
        try {
            p_self.parse();
        } catch (const vdn::error&) {
            reentryRefused = true;
        }
    };
    outer.parse();
    EXPECT_TRUE(reentryRefused);
    EXPECT_EQ(3u, innerTrace.size());
    // The outer parse went on with its own blocks.
    EXPECT_EQ("param x=2 in /A|1", outer.trace[2]);
    EXPECT_EQ("end /A|1", outer.trace[3]);
}

TEST(MiniVDNParser, ParsesAgainAfterAnError)
{
    // The third line fails after A was opened and closed. The parser must not still count as
    // running after the throw, or the second parse would be refused like one started from a
    // callback.
    TracingParser parser(lines("A: 1\nEND\nEND"));
    EXPECT_THROW(parser.parse(), vdn::invalid);
    parser.setCommands(lines("B: 1\nEND"));
    // The trace belongs to the test class and still holds the two callbacks made before the error.
    parser.trace.clear();
    parser.parse();
    EXPECT_EQ((std::vector<std::string>{"object B|1 in /B|1", "end /B|1"}), parser.trace);
}

TEST(VDNBuilder, BuildsNestedTextForAPathWithSingletons)
{
    // A path given to the constructor opens its blocks at once, so parameters can follow directly.
    // A part without a name is written as "FILE PROCESSING:".
    VDNBuilder builder("/FILE PROCESSING");
    builder.addParam("Processing Mode", "None");
    builder.addParam("Path Stack", std::vector<std::string>{".", "/tmp"});
    builder.popObject();
    // Opens one block for each part of the path, VIEW and then LEGEND inside it, so popAll has two
    // END lines to write, the inner one first.
    builder.pushRoot("/VIEW:View 1/LEGEND:L");
    builder.addParam("Visible", "yes");
    builder.addAction("autolegend", std::vector<std::string>{"/VIEW:View 1", "mode=x"});
    builder.popAll();
    EXPECT_EQ(0u, builder.depth());
    EXPECT_EQ("FILE PROCESSING:\n"
              "  Processing Mode = None\n"
              "  Path Stack = ., /tmp\n"
              "END\n"
              "VIEW: View 1\n"
              "  LEGEND: L\n"
              "    Visible = yes\n"
              "    > autolegend /VIEW:View 1, mode=x\n"
              "  END\n"
              "END\n",
              builder.getVDN());
    // With no block open there is nothing to close, so the call throws instead of writing a stray
    // END.
    EXPECT_THROW(builder.popObject(), vdn::error);
}

TEST(VDNBuilder, TextLoadsIntoTheParserAsBuilt)
{
    VDNBuilder builder;
    builder.pushRoot("/SESSION");
    builder.addParam("Session Filename", "a b.ses");
    builder.pushObject("CHILD", "c 1");
    builder.addParam("List", std::vector<std::string>{"x", "y"});
    builder.popAll();
    VDNAPI api;
    // What the builder wrote must be accepted as input: the value with a blank comes back whole,
    // and the list written as "x, y" is split into two items again.
    api.loadVDNData(lines(builder.getVDN()));
    auto model = api.getTreeModel();
    EXPECT_EQ("a b.ses", model->getParameterValue(VDNPath("/SESSION"), "Session Filename"));
    std::vector<std::string> items;
    model->getParamValueAsList(VDNPath("/SESSION/CHILD:c 1"), "List", items);
    EXPECT_EQ((std::vector<std::string>{"x", "y"}), items);
}

} // namespace
} // namespace qor
