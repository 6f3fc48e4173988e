// Copy and rename: the argument and path errors, the copy text, and copies and renames through
// VDNCoreAPI::processVDN with their undo, the values that must survive and the references that
// a rename drops.

#include "CommandsTestHost.h"

#include "QORVDNCore/CopiedVDNModifer.h"
#include "QORVDNCore/CopyExecutor.h"
#include "QORVDNCore/ParamDefinition.h"
#include "QORVDNCore/RenameExecutor.h"
#include "QORVDNCore/VDNCopyImpl.h"
#include "VDNCoreTreeAndLeafModel.h"

#include "QORUtilities/StringUtilities.h"
#include "QORVDNParseUtilities/VDNValueText.h"

#include <gmock/gmock.h>

namespace qor
{
namespace test
{
namespace
{

using Words = std::vector<std::string>;

class CopyRename : public CommandsTestHost
{
protected:
    void SetUp() override
    {
        CommandsTestHost::SetUp();
        // Every test starts from /T:a with the child /T:c, and /T:z as a second top-level object.
        // This text is already in the history, so tests compare undo counts with a count taken
        // earlier and not with zero.
        run("T:a\n p = 1\n T:c\n  q = 2\n END\nEND\nT:z\n p = 9\nEND");
        clearReports();
    }

    static refcnt_ptr<VDNCoreTreeAndLeafModel> model()
    {
        return VDNCoreTreeAndLeafModel::create(VDNCoreAPI::instance(), false);
    }

    // Builds the command text only and sends nothing. The temporary model lives until the end of
    // the full expression, so the raw pointer taken from it stays valid during the call.
    static std::string copyText(const Words& p_words, CopiedVDNModifer* p_modifier = nullptr)
    {
        return VDNCopyImpl(p_modifier).obtainCopyVDN(model().get(), p_words);
    }

    // The state text of the object, its own header line left out: what a copy must repeat.
    static std::string bodyOf(const std::string& p_path)
    {
        const std::string state = object(p_path)->getState(VDNObject::ALL_PARAMS);
        // The result begins with the newline that ends the header, so two objects with different
        // names compare equal when their parameters and children match. A state without a newline
        // would make substr throw std::out_of_range.
        return state.substr(state.find('\n'));
    }
};

// One failing argument list and the error it must raise. The first of the words is the action and
// the rest are its name=value arguments; the label only identifies the row in a failure message.
struct ErrorRow
{
    const char* label;
    Words words;
    const char* kind;
    const char* method;
    const char* message;
};

TEST_F(CopyRename, ArgumentAndPathErrorsNameWhatIsWrongAndChangeNothing)
{
    // The rows follow the order of the checks: the form of the words, then the paths, then whether
    // the objects exist. For example, to=x,y with the source /T:a is first completed to /T:x,y and
    // only then refused for its comma. Likewise /T:a,b is refused for its comma although no such
    // object exists, because existence is checked last.
    const std::vector<ErrorRow> rows = {
        {"unknown action",
         {"move", "from=/T:a", "to=b"},
         "vdn::invalid",
         "parseParams",
         "Action 'move' is not supported."},
        {"unknown name",
         {"copy", "from=/T:a", "into=b"},
         "vdn::invalid",
         "parseParams",
         "Action 'copy' is provided with a bad parameter 'into=b'."},
        {"word without =",
         {"rename", "/T:a", "to=b"},
         "vdn::invalid",
         "parseParams",
         "Action 'rename' is provided with a bad parameter '/T:a'."},
        {"no target",
         {"copy", "from=/T:a"},
         "vdn::invalid",
         "parseParams",
         "Action 'copy' needs a 'from' parameter and a 'to' parameter."},
        {"empty source",
         {"copy", "from= ", "to=b"},
         "vdn::invalid",
         "parseParams",
         "Action 'copy' needs a 'from' parameter and a 'to' parameter."},
        {"relative source",
         {"rename", "from=T:a", "to=b"},
         "data::invalid",
         "normalisePaths",
         "Copy action has a 'from' parameter that is not a path: 'T:a'."},
        {"singleton to a name",
         {"copy", "from=/FILE PROCESSING", "to=x"},
         "data::invalid",
         "normalisePaths",
         "Attempt to copy from singleton to named object (copy from '/FILE PROCESSING' to 'x')."},
        {"singleton to a path",
         {"copy", "from=/FILE PROCESSING", "to=/T:x"},
         "data::invalid",
         "normalisePaths",
         "Attempt to copy from singleton to named object or vice versa (copy from "
         "'/FILE PROCESSING' to '/T:x')."},
        {"other type",
         {"copy", "from=/T:a", "to=/R:x"},
         "data::invalid",
         "normalisePaths",
         "Attempt to copy an object to an object of different type (copy from '/T:a' to "
         "'/R:x')."},
        {"comma in target",
         {"copy", "from=/T:a", "to=x,y"},
         "data::invalid",
         "normalisePaths",
         "Object '/T:x,y' cannot be copied or renamed: its path holds ',', which an action "
         "argument cannot carry."},
        {"comma in source",
         {"rename", "from=/T:a,b", "to=/T:c"},
         "data::invalid",
         "normalisePaths",
         "Object '/T:a,b' cannot be copied or renamed: its path holds ',', which an action "
         "argument cannot carry."},
        {"hash in target",
         {"rename", "from=/T:a", "to=x#y"},
         "data::invalid",
         "normalisePaths",
         "Object '/T:x#y' cannot be copied or renamed: its path holds '#', which an action "
         "argument cannot carry."},
        {"missing source",
         {"copy", "from=/T:none", "to=b"},
         "data::invalid",
         "performCopy",
         "Attempt to copy nonexistent object '/T:none' failed."},
        {"existing target",
         {"copy", "from=/T:a", "to=/T:z"},
         "data::invalid",
         "performCopy",
         "Attempt to copy to existing object '/T:z' failed."},
    };
    const std::string before = stateText();
    for (const ErrorRow& row : rows) {
        try {
            // Rename rows go through the copy function too, so their errors also carry the class
            // name VDNCopyImpl and, for the paths, the wording of a copy.
            copyText(row.words);
            ADD_FAILURE() << row.label << ": no error";
        } catch (const Error& error) {
            // Wrapping the error in an ErrorMsg gives access to the same fields that a reported
            // error has, so the text, kind, class and method can be compared one by one.
            const ErrorMsg caught(error, error.getErrorType());
            EXPECT_EQ(row.message, caught.message()) << row.label;
            EXPECT_EQ(row.kind, caught.kind()) << row.label;
            EXPECT_EQ("VDNCopyImpl", caught.className()) << row.label;
            EXPECT_EQ(row.method, caught.methodName()) << row.label;
            EXPECT_EQ(4, caught.errorType()) << row.label;
        }
    }
    // The same through the commands: reported, nothing changed, no undo step.
    const std::size_t steps = undoSteps();
    run("> rename from=/T:a, to=/T:z");
    EXPECT_EQ("Attempt to copy to existing object '/T:z' failed.", firstReport());
    EXPECT_EQ(before, stateText());
    EXPECT_EQ(steps, undoSteps());
}

TEST_F(CopyRename, CommandsCheckTheirActionWords)
{
    struct Row
    {
        // The call is stored and not made here, so that the executor throws inside the try block
        // of the loop.
        std::function<void()> call;
        const char* kind;
        const char* message;
    };
    // The executors are invoked directly, so the error arrives as thrown and not as a report. An
    // action word that does not belong gives a different kind in each executor, while "rename"
    // alone passes that check and fails on the number of parameters.
    const std::vector<Row> rows = {
        {[] { CopyExecutor().invoke({"paste"}); }, "vdn::invalid",
         "Action 'paste' cannot be handled by CopyExecutor."},
        {[] { RenameExecutor().invoke({"move"}); }, "internal::badParam",
         "Action 'move' cannot be handled by RenameExecutor."},
        {[] { RenameExecutor().invoke({"rename"}); }, "vdn::invalid",
         "Did not specify correct number of parameters"},
    };
    for (const Row& row : rows) {
        try {
            row.call();
            ADD_FAILURE() << row.message << ": no error";
        } catch (const Error& error) {
            const ErrorMsg caught(error, error.getErrorType());
            EXPECT_EQ(row.message, caught.message());
            EXPECT_EQ(row.kind, caught.kind()) << row.message;
            EXPECT_EQ("invoke", caught.methodName()) << row.message;
        }
    }
}

TEST_F(CopyRename, CopyTextOpensTheTargetPathAndHoldsTheBodyUnindented)
{
    // The target's header is written as T:b, but the child's header comes from the body and keeps
    // a space after the colon. The indentation of the body is removed, so nesting shows only in
    // the END lines.
    EXPECT_EQ("T:b\np = 1\nT: c\nq = 2\nEND\nEND\n", copyText({"copy", "from=/T:a", "to=b"}));
    // For a nested target the text reopens the parent /T:a, creates T:d inside it and closes both.
    // The spaces around the argument's name and value are dropped.
    EXPECT_EQ("T:a\n  T:d\nq = 2\n  END\nEND\n",
              copyText({"copy", "from = /T:a/T:c ", "to=/T:a/T:d"}));
    // A rename is the delete line of the source before the copy text.
    EXPECT_EQ(">delete, /T:a\nT:b\np = 1\nT: c\nq = 2\nEND\nEND\n",
              VDNCopyImpl().obtainRenameVDN(model().get(), {"rename", "from=/T:a", "to=/T:b"}));
    // The bare name a is completed to /T:a, which is the source itself, so there is nothing to
    // write and no error is thrown at this level.
    EXPECT_EQ("", copyText({"copy", "from=/T:a", "to=a"})) << "the same path";

    // A singleton child's header is its type and ":" alone; a child named like its type but of
    // a named type keeps its name.
    run("T:s\n FILE PROCESSING:\n  Processing Mode = State\n END\n T:T\n  p = t\n END\nEND");
    EXPECT_EQ("T:u\nFILE PROCESSING:\nProcessing Mode = State\nEND\nT: T\np = t\nEND\nEND\n",
              copyText({"copy", "from=/T:s", "to=u"}));
}

// Children of every kind, and values the parser would otherwise cut at "#" or join at a final
// "\", come through a copy exactly; undo of the copy is one step that leaves the database as it
// was.
TEST_F(CopyRename, CopyRecreatesTheSubtreeExactlyAndUndoTakesItBack)
{
    // The last value combines quotes, a "#" and a final backslash, so handling each of them alone
    // is not enough to pass.
    const std::vector<std::string> values = {"a#b", "x = y", "/T:a:b", "ends\\", "\"q#\"\\"};
    std::string text = "T:a\n";
    for (std::size_t index = 0; index < values.size(); ++index)
        text += " T:v" + std::to_string(index) + "\n  p = " + VDNValueText::escape(values[index]) +
                "\n END\n";
    text += " T:T\n  q = same name as type\n END\n FILE PROCESSING:\n  Processing Mode = State\n"
            " END\nEND\n";
    // /T:a already exists from SetUp, so this text adds the children to it and its p and /T:c are
    // part of the copied subtree as well.
    run(text);
    ASSERT_TRUE(reports().empty()) << firstReport();
    const std::string before = stateText();
    const std::size_t steps = undoSteps();

    run("> copy from=/T:a, to=b");
    ASSERT_TRUE(reports().empty()) << firstReport();
    EXPECT_EQ(bodyOf("/T:a"), bodyOf("/T:b"));
    // The comparison is with the raw values, not the escaped ones that were sent: /T:b/T:v3 must
    // hold "ends" and a single backslash, so the copy text has to escape again what the parser
    // unescaped.
    for (std::size_t index = 0; index < values.size(); ++index)
        EXPECT_EQ(values[index], value("/T:b/T:v" + std::to_string(index), "p"));
    EXPECT_TRUE(has("/T:b/T:T")) << "a child named like its type keeps its name";
    EXPECT_TRUE(has("/T:b/FILE PROCESSING"));
    EXPECT_EQ(steps + 1, undoSteps());

    run("> undo");
    EXPECT_EQ(before, stateText());
}

// The copy text for equal paths is empty, and sending it on is what raises this error. For the
// rename it matters that no delete line is sent either, as /T:a would then be lost.
TEST_F(CopyRename, CopyOntoItselfEndsWithTheFacadesEmptyTextError)
{
    const std::string before = stateText();
    for (const char* text : {"> copy from=/T:a, to=a", "> rename from=/T:a, to=/T:a"}) {
        clearReports();
        run(text);
        EXPECT_EQ("Input parameter p_VDNStr is empty.", firstReport()) << text;
        EXPECT_EQ(before, stateText()) << text;
    }
}

TEST_F(CopyRename, RenameIsOneStepThatUndoTakesBackExactly)
{
    const std::string before = stateText();
    const std::size_t steps = undoSteps();
    const std::string body = bodyOf("/T:a");
    run("> rename from=/T:a, to=b");
    ASSERT_TRUE(reports().empty()) << firstReport();
    EXPECT_FALSE(has("/T:a"));
    EXPECT_EQ(body, bodyOf("/T:b"));
    EXPECT_EQ(steps + 1, undoSteps());
    // Undo has to bring back /T:a and remove /T:b in one step. The re-created object may now stand
    // after /T:z, which does not disturb the comparison because stateText lists objects in path
    // order.
    run("> undo");
    EXPECT_EQ(before, stateText());
    // Redo must repeat both halves of the rename, the delete and the copy with its child.
    run("> redo");
    EXPECT_TRUE(has("/T:b/T:c"));
    EXPECT_FALSE(has("/T:a"));
}

// A rename is a delete and a copy: what referred to the old path loses the reference and does
// not follow the object.
TEST_F(CopyRename, RenameDropsTheReferencesToTheOldPath)
{
    run("R:x\n Refs = /T:z,/T:a\nEND");
    VDNObject* referrer = object("/R:x");
    // The dependency is registered by hand. The cast is needed because getParam returns a pointer
    // to const while addDependent takes a pointer that it may change.
    object("/T:a")->addDependent(referrer,
                                 const_cast<ParamDefinition*>(referrer->getParam("Refs")));
    run("> rename from=/T:a, to=b");
    ASSERT_TRUE(reports().empty()) << firstReport();
    // The entry goes together with its comma, and /T:b does not take its place.
    EXPECT_EQ("/T:z", value("/R:x", "Refs"));
    run("> undo");
    EXPECT_EQ("/T:z,/T:a", value("/R:x", "Refs"));
}

// A header line that ends in a backslash would be continued by the next line: a copy or a
// rename of an object, or of a parent of one, named "c\\" lost it and its values.
TEST_F(CopyRename, ObjectsNamedWithAFinalBackslashAreCopiedAndRenamedWhole)
{
    // The space after each backslash keeps the header from being continued by the next line, and
    // it does not become part of the name, as the lookup of the child below shows.
    run("T:x\n p = 1\n T: c\\ \n  q = 2\n END\nEND\nT: e\\ \n p = 3\nEND");
    ASSERT_TRUE(reports().empty()) << firstReport();
    ASSERT_TRUE(has("/T:x/T:c\\"));

    // The rename works on the result of the copy, so the child's name has to survive two generated
    // texts in a row. The third command has the backslash at the end of the source path itself.
    run("> copy from=/T:x, to=y");
    run("> rename from=/T:y, to=w");
    run("> copy from=/T:e\\, to=f");
    EXPECT_TRUE(reports().empty()) << firstReport();
    EXPECT_FALSE(has("/T:y"));
    EXPECT_EQ(bodyOf("/T:x"), bodyOf("/T:w"));
    EXPECT_EQ("2", value("/T:w/T:c\\", "q"));
    EXPECT_EQ("3", value("/T:f", "p"));
}

// Records the two paths it is given and changes one line. The match is on the whole line, so it
// relies on receiving the body without indentation.
class UpperCaseModifier : public CopiedVDNModifer
{
public:
    void modify(const VDNPath& p_from, const VDNPath& p_to,
                std::vector<std::string>& p_lines) override
    {
        seen = p_from.getFullPath() + " -> " + p_to.getFullPath();
        for (std::string& line : p_lines)
            if (line == "q = 2")
                line = "q = 3";
    }
    std::string seen;
};

TEST_F(CopyRename, AModifierRewritesTheLinesOfTheCopyText)
{
    UpperCaseModifier modifier;
    EXPECT_EQ("T:b\np = 1\nT: c\nq = 3\nEND\nEND\n",
              copyText({"copy", "from=/T:a", "to=b"}, &modifier));
    EXPECT_EQ("/T:a -> /T:b", modifier.seen);

    // Each copy of an executor owns its own implementation with the same modifier.
    auto original = std::make_unique<CopyExecutor>(new VDNCopyImpl(&modifier));
    // The copy is made while the original is alive and used after it is destroyed, so an
    // implementation shared between them would be a dangling pointer by then. The modifier is not
    // owned by either executor and has to outlive both, which its place at the top of the test
    // ensures.
    CopyExecutor copy(*original);
    original.reset();
    // Unlike copyText, invoke also carries out the copy, so the changed line can be read back from
    // the database as the value 3.
    copy.invoke({"copy", "from=/T:a", "to=m"});
    EXPECT_EQ("3", value("/T:m/T:c", "q"));
}

} // namespace
} // namespace test
} // namespace qor
