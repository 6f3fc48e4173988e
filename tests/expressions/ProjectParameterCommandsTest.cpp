// "setMVParameter"/"setExpression" and "deletemvparam" through command text: refusals that change
// nothing, the values they push on, the fields they delete, and undo.

#include "ExpressionHost.h"

#include "QORVDNCore/ParameterizationVDNObject.h"

#include <string>
#include <vector>

namespace qor
{
namespace exprtest
{
namespace
{
// Keeps the names the host is asked to delete, in the order of the calls, and ignores the two
// calls that carry values.
class DeleteRecorder : public external::ExternalQORInterface
{
public:
    void setParameters(const std::string&) override {}
    void updateParameter(const std::string&) override {}
    void deleteParameter(const std::string& p_name) override { deleted.push_back(p_name); }
    std::vector<std::string> deleted;
};

// Keeps one entry per notification, repeats included, so that a test can count the changes as well
// as name them.
class ChangedExpressions : public ExpressionDependencyUpdaterIF
{
public:
    void expressionChanged(const std::string& p_name) override { names.push_back(p_name); }
    std::vector<std::string> names;
};

class ProjectParameterCommands : public ExpressionHost
{
protected:
    void SetUp() override
    {
        // Calls start() itself, where the other fixtures use the base SetUp, in order to hand over
        // the recorder of expression changes.
        start(true, &m_changed);
        ParameterizationVDNObject::registerExternalInterface(&m_host);
        run("VIEW:Main\n  View Mode = 2D\n  Zoom = 1\nEND\n");
        // The expression comes before the fields so that W and R find width when they calculate
        // their values.
        setExpressions({"width = 2 [m]"});
        // W and R both take the expression width, one as input and one as response. Z is an input
        // field that writes to a parameter of another object, the Zoom of /VIEW:Main, and starts
        // with the same value, 1.
        run("PARAMETERIZATION:\n"
            "  INPUT FIELD: W\n    Method = Expression\n    Expression Name = width\n  END\n"
            "  INPUT FIELD: Z\n    Method = Parameter\n    Parameter Path = /VIEW:Main/Zoom\n"
            "    MV Parameter Value = 1\n  END\n"
            "  RESPONSE FIELD: R\n    Method = Expression\n    Expression Name = width\n  END\n"
            "END\n");
        ErrorReporter::instance()->clearReports();
        // Building the fixture may itself call the recorders, so they are emptied once everything
        // is in place.
        m_host.deleted.clear();
        m_changed.names.clear();
    }
    void TearDown() override
    {
        // Withdrawn before the base class tears down, so that nothing done there reaches m_host.
        ParameterizationVDNObject::registerExternalInterface(nullptr);
        ExpressionHost::TearDown();
    }
    // p_path is the field's type and name below /PARAMETERIZATION, such as "INPUT FIELD:W". The
    // field must exist.
    static std::string fieldValue(const std::string& p_path)
    {
        return object("/PARAMETERIZATION/" + p_path)->getValue("MV Parameter Value");
    }

    DeleteRecorder m_host;
    ChangedExpressions m_changed;
};

TEST_F(ProjectParameterCommands, RefusedActionsReportTheirMessageAndChangeNothing)
{
    struct Row
    {
        std::string action;
        std::string message;
    };
    // A comma separates parameters, so the first row has two and the second has none; both fail
    // the count. A single parameter must then have a name and a value around the equals sign: "=
    // 3" lacks the first and "W =" the second. Only after that is the field looked up, and a
    // response field is refused.
    const std::vector<Row> rows = {
        {"> setMVParameter W = 1, Z = 2", "Did not specify correct number of parameters"},
        {"> setMVParameter", "Did not specify correct number of parameters"},
        {"> setMVParameter W", "Invalid expression format: W\nExpecting 'name = value' format."},
        {"> setMVParameter = 3",
         "Invalid expression format: = 3\nExpecting 'name = value' format."},
        {"> setMVParameter W =",
         "Invalid expression format: W =\nExpecting 'name = value' format."},
        {"> setMVParameter Nobody = 3", "The specified Morvane parameter, Nobody, was not found."},
        {"> setExpression R = 3",
         "setExpression cannot be used to set the value of an RESPONSE FIELD Morvane parameter."},
        {"> deletemvparam", "Did not specify correct number of parameters"},
    };
    // One snapshot serves all rows, since a refused action must leave the state as it was.
    const std::string before = state();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        ErrorReporter::instance()->clearReports();
        run(row.action);
        // Comparing whole vectors also proves that there is exactly one such report, with no
        // second message following the refusal.
        EXPECT_EQ(reportTexts(4), std::vector<std::string>{row.message});
        EXPECT_EQ(state(), before);
    }
}

TEST_F(ProjectParameterCommands, ExpressionFieldSetsItsValueAndItsExpressionInOneUndoStep)
{
    const std::string before = state();
    for (const std::string word : {"setMVParameter", "setExpression"}) {
        SCOPED_TRACE(word);
        run("> " + word + " W = 5 [m]");
        EXPECT_TRUE(reportTexts(4).empty());
        EXPECT_EQ(fieldValue("INPUT FIELD:W"), "5 [m]");
        EXPECT_EQ(expressions()->getValue("width"), "5 [m]");
        // One undo has to take back both the field's value and the expression's, as the comparison
        // of the full state shows.
        run("> undo");
        EXPECT_EQ(state(), before);
    }
    // Two command words, each with one change to 5 [m] and one undo back to 2 [m], make four
    // notifications.
    EXPECT_EQ(m_changed.names, (std::vector<std::string>{"width", "width", "width", "width"}))
        << "the host heard of every change of the expression, undo included";
    m_changed.names.clear();
    // The last undo left width at 2 [m], so writing that value again sets the field without
    // touching the expression.
    run("> setMVParameter W = 2 [m]");
    EXPECT_EQ(fieldValue("INPUT FIELD:W"), "2 [m]");
    EXPECT_TRUE(m_changed.names.empty()) << "the expression has the value already";
}

TEST_F(ProjectParameterCommands, ParameterFieldWritesItsTargetsOrOnlyItselfWhenTheyVanished)
{
    // The value goes to the field and, through its Parameter Path, on to the view's Zoom.
    run("> setMVParameter Z = 4");
    EXPECT_EQ(fieldValue("INPUT FIELD:Z"), "4");
    EXPECT_EQ(object("/VIEW:Main")->getValue("Zoom"), "4");

    // With the one target gone, the command must still succeed and set the field's own value. The
    // stale path stays in the field, and the field itself is kept.
    run("> delete /VIEW:Main");
    run("> setMVParameter Z = 6");
    EXPECT_TRUE(reportTexts(4).empty());
    EXPECT_EQ(fieldValue("INPUT FIELD:Z"), "6");
    EXPECT_EQ(object("/PARAMETERIZATION/INPUT FIELD:Z")->getValue("Parameter Path"),
              "/VIEW:Main/Zoom")
        << "nothing recorded, nothing deleted";
}

TEST_F(ProjectParameterCommands, DeleteRemovesTheNamedFieldsSkipsOthersAndUndoes)
{
    const std::string before = state();
    // The unknown name is passed over without an error and does not stop Z from being deleted. The
    // host hears of Z alone.
    run("> deletemvparam Nobody, Z");
    EXPECT_TRUE(reportTexts(4).empty());
    EXPECT_EQ(object("/PARAMETERIZATION/INPUT FIELD:Z"), nullptr);
    EXPECT_NE(object("/PARAMETERIZATION/INPUT FIELD:W"), nullptr);
    EXPECT_EQ(m_host.deleted, std::vector<std::string>{"Z"});
    run("> undo");
    EXPECT_EQ(state(), before);

    // The action is accepted in this spelling too. When none of the names is known, there is no
    // report of any kind and no change.
    run("> deleteMVParam Nobody, Noone");
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(state(), before);
}

TEST_F(ProjectParameterCommands, DeletingAnExpressionDeletesTheFieldsOfItsName)
{
    // Adds a field whose own name equals the name of its expression.
    run("PARAMETERIZATION:\n  RESPONSE FIELD: width\n    Method = Expression\n"
        "    Expression Name = width\n  END\nEND\n");
    const std::string before = state();
    // An empty value deletes the expression. Fields are matched by their own name, so the host is
    // asked to delete the field width, but not W or R, which merely use that expression.
    setExpressions({"width = "});
    EXPECT_TRUE(reportTexts(4).empty());
    EXPECT_EQ(object("/PARAMETERIZATION/RESPONSE FIELD:width"), nullptr);
    EXPECT_EQ(m_host.deleted, std::vector<std::string>{"width"});
    run("> undo");
    EXPECT_EQ(state(), before);
}
// An input field keeps the value it took when it first calculated, whatever the rest of its text
// changes afterwards; a redo of the text must give that value back rather than calculate one
// from what the text left (a fault the command fuzzer found with the first row).
TEST_F(ProjectParameterCommands, RedoGivesBackTheValueAFieldTookInItsText)
{
    struct Row
    {
        std::string what;
        std::string first; // the field's parameter in the first top-level block
        std::string later; // a later top-level block of the same text
        std::string value;
    };
    const std::string width = "    Expression Name = width\n";
    // In the first row the field has no expression name, so it calculates to "ERROR" and keeps
    // that. In the other two it calculates from width = 2 [m] before the later block is read, so
    // neither the change to 7 [m] nor the switch to a parameter target may alter the 2 [m].
    const std::vector<Row> rows = {
        {"no expression, then a method of no kind", "    MV Parameter Variable Type = IntVar\n",
         "PARAMETERIZATION:\n  INPUT FIELD: A\n    Method = = h\n  END\nEND\n", "ERROR"},
        {"its expression changed after it calculated", width,
         "LIBRARY:\n  VEQ:\n    EXPRESSIONS:\n      width = 7 [m]\n    END\n  END\nEND\n", "2 [m]"},
        {"switched to parameter targets", width,
         "PARAMETERIZATION:\n  INPUT FIELD: A\n    Method = Parameter\n"
         "    Parameter Path = /VIEW:Main/Zoom\n  END\nEND\n",
         "2 [m]"},
    };
    // The parser's data is compared along with the objects, because a redo could restore the
    // objects and still leave the parser different.
    const std::string before = state() + test::parserState();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Both blocks go through a single run, so one undo takes the whole text back and one redo
        // repeats it.
        run("PARAMETERIZATION:\n  INPUT FIELD: A\n" + row.first + "  END\nEND\n" + row.later);
        EXPECT_TRUE(reportTexts(4).empty());
        EXPECT_EQ(fieldValue("INPUT FIELD:A"), row.value);
        const std::string after = state() + test::parserState();
        run("> undo");
        EXPECT_TRUE(state() + test::parserState() == before) << "undo left something behind";
        run("> redo");
        EXPECT_EQ(fieldValue("INPUT FIELD:A"), row.value);
        EXPECT_TRUE(state() + test::parserState() == after)
            << "redo, the parser's data included, differs from the text";
        // Returns to the common starting state, so the next row can reuse the snapshot taken
        // before the loop.
        run("> undo");
        EXPECT_TRUE(state() + test::parserState() == before) << "undo after redo left something";
    }
}

// Found by the command fuzzer: an expressions object below a response field of the name of its
// expression. The recovery of the failed text deleted the expression, which sent
// ">deleteMVParam", which deleted the field with that very object, whose deletion deleted the
// expression again, until the stack overflowed. Only the expressions object at its own path
// speaks for the project parameters, and never from inside a replay of the history.
TEST_F(ProjectParameterCommands, ExpressionsObjectBelowAFieldOfItsNameIsTakenBackAndEnds)
{
    const std::string before = state();
    // The block is valid by itself. The command after it is refused because area is a response
    // field, and that failure takes back the block as well.
    run("PARAMETERIZATION:\n  RESPONSE FIELD: area\n    Method = Expression\n"
        "    LIBRARY:\n      VEQ:\n        EXPRESSIONS:\n          area = 2 * width\n"
        "        END\n      END\n    END\n  END\nEND\n"
        "> setMVParameter area = 0 [m^2]\n");
    EXPECT_EQ(reportTexts(4),
              std::vector<std::string>{"setMVParameter cannot be used to set the value of an "
                                       "RESPONSE FIELD Morvane parameter."});
    EXPECT_EQ(state(), before);
    ErrorReporter::instance()->clearReports();
    // The same block without the failing command stays in place, which allows the nested
    // expressions object to be deleted on its own.
    run("PARAMETERIZATION:\n  RESPONSE FIELD: area\n    Method = Expression\n"
        "    LIBRARY:\n      VEQ:\n        EXPRESSIONS:\n          area = 2 * width\n"
        "        END\n      END\n    END\n  END\nEND\n");
    const std::string placed = state();
    // Deletes the nested object directly. The undo must rebuild it exactly, expression included,
    // without an error.
    run("> delete /PARAMETERIZATION/RESPONSE FIELD:area/LIBRARY/VEQ/EXPRESSIONS");
    run("> undo");
    EXPECT_EQ(state(), placed);
    EXPECT_TRUE(reportTexts(4).empty());
}

} // namespace
} // namespace exprtest
} // namespace qor
