// The update, force-update and update-mode commands, the facade's update modes, and the
// rewriting of references to deleted objects, all through VDNCoreAPI::processVDN.

#include "QORVDNCore/NotifyType.h"
#include "UpdateTestHost.h"

#include "QORVDNCore/ParamDefinition.h"
#include "VDNCoreTreeAndLeafModel.h"

#include "QORAbstractDataModels/TreeAndLeafReadModel.h"

#include <gmock/gmock.h>

#include <cctype>
#include <memory>

namespace qor
{
namespace test
{
namespace
{

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A suspendible calculated object (type "D") whose calculation, once armed, deletes the object
// itself through a command text.
class SelfDeletingCalcObject : public GenericVDNObject
{
public:
    SelfDeletingCalcObject() = default;
    // Objects of this type have one parameter, x, whose schedule CALC leads to calculate(). The
    // category makes the updatemode command accept them, as mode=suspend is refused for objects
    // that cannot be suspended.
    explicit SelfDeletingCalcObject(const std::string& p_type)
    {
        setType(p_type, false);
        addParameter(makeParam({"x", ""}, "CALC"));
        addScheduler("CALC");
        Category::addCategory("suspendible");
        setCategory("suspendible");
    }

    // Does nothing until armed, so creating the object and changing x before that leave it alone.
    // The flag is cleared before the command is sent: the deletion is asked for once, and a test
    // can read from the flag that the calculation ran.
    void calculate(const std::string&) override
    {
        if (!armed())
            return;
        armed() = false;
        // The command is a local string, so it stays valid while processVDN deletes the object
        // whose path it holds.
        const std::string text = "> delete " + getPath();
        VDNCoreAPI::instance()->processVDN(text, 1); // nothing of this object is used after it
    }

    // The copy starts from the default constructor and takes its type and internals from this
    // object; the parameter and the scheduler are not added a second time here. The unique_ptr
    // frees the copy if a step throws, and release() hands it to the caller.
    VDNObject* clone() const override
    {
        auto copy = std::make_unique<SelfDeletingCalcObject>();
        copy->setType(getType(), isSingleton());
        GenericVDNObject::copyInternals(static_cast<GenericVDNObject*>(copy.get()));
        return copy.release();
    }

    // One flag for the whole class, so a test can set it without holding an object. It keeps its
    // value from one test to the next, which is why the test sets it to false before it creates
    // its object.
    static bool& armed()
    {
        static bool s_armed = false;
        return s_armed;
    }
};

// A data class of a host that keeps its values in capitals by overriding setValue.
class CapitalisingObject : public TestDataObject
{
public:
    using TestDataObject::TestDataObject;

    // The capitals are made in a copy of the value, which the base class then stores: abc reads
    // back as ABC. A value that reached the object by another way would keep its small letters,
    // and that is what the test looks for.
    std::string setValue(const std::string& p_name, const std::string& p_value) override
    {
        std::string upper(p_value);
        // toupper takes the value of an unsigned char or EOF. Without the inner cast a character
        // above 127 could be passed as a negative number.
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return DataVDNObject::setValue(p_name, upper);
    }

    // The copy must be of this class too: a copy of the base type would lose the override and keep
    // values as they were sent.
    VDNObject* clone() const override
    {
        auto copy = std::make_unique<CapitalisingObject>();
        copy->setType(getType(), isSingleton());
        copyInternals(copy.get());
        return copy.release();
    }
};

class UpdateCommands : public UpdateTestHost
{
protected:
    // Records that the parameter of the referring object names the target, as parameter links
    // do for reference parameters.
    static void addReference(const std::string& p_target, const std::string& p_referrer,
                             const std::string& p_param)
    {
        VDNObject* referrer = object(p_referrer);
        // The link is stored with the target and names both the referrer and its parameter. A
        // referrer that names a target in two parameters therefore needs two calls, as /R:x does
        // for Refs and Hidden.
        object(p_target)->addDependent(referrer,
                                       const_cast<ParamDefinition*>(referrer->getParam(p_param)));
    }

    // Reads from the parser's tree instead of the database, so that a test can check that both
    // hold the same value after a rewrite or an undo.
    std::string parserValue(const std::string& p_path, const std::string& p_name) const
    {
        return parser()->getTreeModel()->getParameterValue(VDNPath(p_path), p_name);
    }
};

TEST_F(UpdateCommands, FacadeUpdateModesCloseTheTextAsTheyShould)
{
    struct Row
    {
        const char* text;
        vdnUpdateMode mode;
        std::vector<int> notes;
    };
    // The rows build on each other: the third changes the /T:a that the first one made, and the
    // fourth gives the same object a value for q. Their order must stay as it is.
    const std::vector<Row> rows = {
        // Mode 1 updates after every top-level block; mode 0 once at the end.
        {"T:a\n p = 1\nEND\nT:b\n p = 1\nEND",
         1,
         {VDN_PARSE_BEGIN, VDN_MODIFY_BEGIN, VDN_MODIFY_END, VDN_MODIFY_BEGIN, VDN_MODIFY_END,
          VDN_PARSE_SUCCESS, VDN_PARSE_END}},
        {"T:c\n p = 1\nEND\nT:d\n p = 1\nEND",
         0,
         {VDN_PARSE_BEGIN, VDN_MODIFY_BEGIN, VDN_MODIFY_END, VDN_PARSE_SUCCESS, VDN_PARSE_END}},
        // Mode 2 sets values of existing objects without a pass.
        {"T:a\n p = 2\nEND", 2, {VDN_PARSE_BEGIN, VDN_PARSE_SUCCESS, VDN_PARSE_END}},
        {"T:a\n q = 3\n> update noaction\nEND",
         1,
         {VDN_PARSE_BEGIN, VDN_PARSE_SUCCESS, VDN_PARSE_END}},
    };
    for (const Row& row : rows) {
        // Cleared for each row, so what the log holds after the loop comes from the last row, the
        // explicit no-action update.
        updateLog().clear();
        EXPECT_EQ(row.notes, notesOf(row.text, row.mode)) << row.text;
        EXPECT_TRUE(reports().empty()) << row.text;
    }
    EXPECT_EQ("2", value("/T:a", "p"));
    EXPECT_EQ("3", value("/T:a", "q"));
    EXPECT_TRUE(has("/T:d"));
    EXPECT_THAT(updateLog(), IsEmpty()) << "no-action updates start no object update";

    // The no-action values are in the undo history like any other change.
    run("> undo");
    // Undo goes back from the last row: first q loses its 3 and is empty again, then p goes from 2
    // back to the 1 that the first row set.
    EXPECT_EQ("", value("/T:a", "q"));
    run("> undo");
    EXPECT_EQ("1", value("/T:a", "p"));
}

TEST_F(UpdateCommands, NoActionCreatesNothingButRecordsTheStep)
{
    run("T:z\n p = 1\nEND", 2);
    // Mode 2 sets values of objects that exist; it does not make /T:z for the sake of its
    // parameter.
    EXPECT_FALSE(has("/T:z"));
    EXPECT_EQ(1u, undoSteps()) << "the writeable top is kept, even for nothing applied";
}

TEST_F(UpdateCommands, UpdateWithNothingCollectedTouchesNothing)
{
    // No change came before the command, so no pair of pass notes stands between the begin and the
    // success of the text.
    EXPECT_THAT(notesOf("> update"),
                ElementsAre(VDN_PARSE_BEGIN, VDN_PARSE_SUCCESS, VDN_PARSE_END));
    EXPECT_EQ(0u, undoSteps());
    EXPECT_TRUE(m_interpreter->getUndoStack().isDelimited());
}

TEST_F(UpdateCommands, UpdateRunsEachTouchedObjectOnceInPathOrder)
{
    // The text names /T:b first and sets two of its parameters. Mode 0 collects both blocks for
    // one pass, so the log shows the path order as well as the single update for the two changes.
    run("T:b\n p = 1\n q = 1\nEND\nT:a\n p = 1\nEND", 0);
    EXPECT_THAT(updateLog(), ElementsAre("/T:a", "/T:b"));
}

TEST_F(UpdateCommands, DeletingTwoReferencedObjectsRewritesTheListOnceAndUndoRestoresIt)
{
    // Refs lists its targets as c, b, a, which is not path order. A list that undo put together
    // again in sorted order would not match.
    run("T:a\n p = 1\nEND\nT:b\n p = 1\nEND\nT:c\n p = 1\nEND\n"
        "R:x\n Refs = /T:c,/T:b,/T:a\n Hidden = /T:b,/T:c\nEND");
    // /T:c needs no link, as it is not deleted. /T:b gets two, one for each parameter of /R:x that
    // names it.
    addReference("/T:a", "/R:x", "Refs");
    addReference("/T:b", "/R:x", "Refs");
    addReference("/T:b", "/R:x", "Hidden");

    run("> delete /T:a, /T:b");
    EXPECT_TRUE(reports().empty());
    EXPECT_FALSE(has("/T:a"));
    EXPECT_FALSE(has("/T:b"));
    EXPECT_EQ("/T:c", value("/R:x", "Refs"));
    EXPECT_EQ("/T:c", parserValue("/R:x", "Refs")) << "the parser's data follow the rewrite";
    EXPECT_EQ("/T:c", value("/R:x", "Hidden")) << "internal references are rewritten too";

    const HistoryStack& undo = m_interpreter->getUndoStack();
    std::size_t refsRecords = 0;
    // The top of the undo stack is the step of the delete command. Adding the result of the
    // comparison counts the records of Refs, as true adds 1 and false 0.
    for (const VDNChangeList::Record& record : undo.top()->records()) {
        refsRecords += record.name == "Refs";
        EXPECT_NE("Hidden", record.name) << "internal rewrites are not in the undo record";
    }
    EXPECT_EQ(1u, refsRecords) << "two deletions, one rewrite";

    run("> undo");
    EXPECT_EQ("/T:c,/T:b,/T:a", value("/R:x", "Refs"));
    EXPECT_EQ("/T:c,/T:b,/T:a", parserValue("/R:x", "Refs"));
    EXPECT_TRUE(has("/T:a"));
    EXPECT_TRUE(has("/T:b"));
    // The parser keeps its own tree beside the database, so the return of both objects is checked
    // there as well.
    EXPECT_TRUE(parser()->doesPathExist("/T:a"));
    EXPECT_TRUE(parser()->doesPathExist("/T:b"));

    run("> redo");
    EXPECT_EQ("/T:c", value("/R:x", "Refs"));
    EXPECT_FALSE(has("/T:a"));
}

TEST_F(UpdateCommands, ForceUpdateRecalculatesBetweenTwoPairsOfPassNotifications)
{
    run("C:c1\n x = 1\nEND\nN:n1\n x = 1\nEND");
    // Creating the objects updates them too; the log is emptied so that it shows the work of the
    // command alone.
    updateLog().clear();
    EXPECT_THAT(notesOf("> forceupdate /C:c1"),
                ElementsAre(VDN_PARSE_BEGIN, VDN_MODIFY_BEGIN, VDN_MODIFY_END, VDN_MODIFY_BEGIN,
                            VDN_MODIFY_END, VDN_PARSE_SUCCESS, VDN_PARSE_END));
    EXPECT_THAT(updateLog(), ElementsAre("/C:c1"));

    // A recalculation that changes another object: that object is updated in the second pair.
    updateLog().clear();
    // The nested text is sent while /C:c1 is being updated. Its parse notes fall inside the first
    // pair, but its change waits for the second pair, where /N:n1 is updated. The hook stays set
    // during that update, and the path test keeps it from sending the text again.
    updateHook() = [this](VDNObject& p_object) {
        if (p_object.getPath() == "/C:c1") {
            m_facade->processVDN("N:n1\n x = 2\nEND", 1);
        }
    };
    m_notes.types.clear();
    // The short command name and a bare object name do the same as forceupdate with the full path.
    run("> fu c1");
    EXPECT_THAT(updateLog(), ElementsAre("/C:c1", "/N:n1"));
    EXPECT_THAT(m_notes.types, ElementsAre(VDN_PARSE_BEGIN, VDN_MODIFY_BEGIN, VDN_PARSE_BEGIN,
                                           VDN_PARSE_END, VDN_MODIFY_END, VDN_MODIFY_BEGIN,
                                           VDN_MODIFY_END, VDN_PARSE_SUCCESS, VDN_PARSE_END));
    EXPECT_EQ("2", value("/N:n1", "x"));
    EXPECT_TRUE(reports().empty());
}

TEST_F(UpdateCommands, ForceUpdateReportsNamesItCannotUseAndGoesOn)
{
    run("C:c1\n x = 1\nEND\nT:a\n p = 1\nEND");
    updateLog().clear();
    // An unknown name, an object of the wrong class and a usable one, in this order: the update of
    // /C:c1 shows that the command goes on after both refusals.
    const std::vector<int> notes = notesOf("> fu nosuch, /T:a, /C:c1");
    EXPECT_THAT(notes,
                ElementsAre(VDN_PARSE_BEGIN, VDN_MODIFY_BEGIN, VDN_MODIFY_END, VDN_MODIFY_BEGIN,
                            VDN_MODIFY_END, VDN_PARSE_SUCCESS, VDN_PARSE_END))
        << "reports are not failures";
    EXPECT_THAT(updateLog(), ElementsAre("/C:c1"));
    ASSERT_EQ(2u, reports().size());
    EXPECT_EQ("Object 'nosuch' does not exist. Update ignored.", reports()[0].message());
    EXPECT_EQ(errtype::notice, reports()[0].errorType());
    EXPECT_EQ("Bad cast of VDNObject '/T:a' to GenericVDNObject.", reports()[1].message());
    EXPECT_EQ(errtype::internal, reports()[1].errorType());

    // Paths that the database normalises to the root name no object: a typo gets the notice of
    // an unknown name, not the internal error of a bad cast.
    for (const char* path : {"////////", "/:/:/:", "/"}) {
        clearReports();
        run(std::string("> fu ") + path);
        // A fatal check, since the lines below read the first report and need one to be there.
        ASSERT_EQ(1u, reports().size()) << path;
        // The command's word check has already normalised the path.
        EXPECT_EQ("Object '/' does not exist. Update ignored.", reports()[0].message());
        EXPECT_EQ(8, reports()[0].errorType()) << path;
    }

    for (const char* text : {"> fu", "> forceupdate"}) {
        clearReports();
        run(text);
        // The message names the command by its long form, also when it was typed as fu.
        EXPECT_EQ(std::vector<std::string>{"Action 'forceupdate' requires at least 1 argument(s). "
                                           "Received 0 argument(s)."},
                  reportTexts())
            << text;
    }
}

TEST_F(UpdateCommands, UpdateModeSuspendsAndResumes)
{
    run("C:c1\n x = 1\nEND\nN:n1\n x = 1\nEND");
    // The mode is read as a number to match the rows: 0 is normal, 2 suspendchildren and 4
    // suspend. The path must name an existing GenericVDNObject, as the result of the cast is used
    // at once.
    auto modeOf = [](const std::string& p_path) {
        return static_cast<int>(dynamic_cast<GenericVDNObject*>(object(p_path))->getUpdateMode());
    };
    struct Row
    {
        const char* text;
        int mode;
        bool calculated;
    };
    // One sequence, in which each row starts from the mode the row before it left. A change of x
    // made under mode 4 is not calculated then. Going to normal with update = no lifts the
    // suspension without a calculation, while normal alone calculates, as the row after x = 3
    // shows.
    const std::vector<Row> rows = {
        {"> updatemode object=/C:c1, mode=suspend", 4, false},
        {"C:c1\n x = 2\nEND", 4, false},                       // suspended: the change waits
        {"> um object=/C:c1, mode=SuspendChildren", 4, false}, // already suspended: stays 4
        {"> um object = /C:c1 , mode = normal, update = no", 0, false},
        {"> um object=/C:c1, mode=suspendchildren", 2, false},
        {"> um object=/C:c1, mode=update", 2, true}, // recalculated, the mode is kept
        {"> um object=/C:c1, mode=suspend", 4, false},
        {"C:c1\n x = 3\nEND", 4, false},
        {"> um object=/C:c1, mode=normal", 0, true},
        {"> um object=/C:c1, mode=normal", 0, false}, // not suspended: nothing to resume
    };
    calculateLog().clear();
    for (const Row& row : rows) {
        // Emptied before each text, so that the calculated column tells about this row and not
        // about an earlier one.
        calculateLog().clear();
        run(row.text);
        EXPECT_TRUE(reports().empty()) << row.text;
        EXPECT_EQ(row.mode, modeOf("/C:c1")) << row.text;
        EXPECT_EQ(row.calculated, !calculateLog().empty()) << row.text;
    }

    // The last entry gives no mode either, yet the notice is about the object: its existence is
    // checked before the mode.
    const std::vector<std::pair<std::string, std::string>> notices = {
        {"> um object=/C:none, mode=suspend", "Object /C:none does not exist."},
        {"> um object=/N:n1, mode=suspend", "The specified object '/N:n1' cannot be suspended."},
        {"> um object=/N:n1, mode=suspendchildren",
         "The specified object '/N:n1' cannot suspend updates for its children."},
        {"> um object=/C:none", "Object /C:none does not exist."},
    };
    for (const auto& [text, message] : notices) {
        clearReports();
        const std::vector<int> notes = notesOf(text);
        EXPECT_EQ(std::vector<std::string>{message}, reportTexts()) << text;
        ASSERT_FALSE(reports().empty());
        EXPECT_EQ(errtype::notice, reports()[0].errorType()) << text;
        // The last note is VDN_PARSE_END, so the one before it tells how the text ended.
        EXPECT_EQ(VDN_PARSE_SUCCESS, notes[notes.size() - 2])
            << text << ": a notice does not fail the text";
    }
    EXPECT_EQ(0, modeOf("/N:n1"));
}

// The updater sets the library's own classes without building undo lines; a class that
// overrides setValue still has every change go through it, undo and unset included.
TEST_F(UpdateCommands, UpdatesGoThroughAnOverriddenSetValue)
{
    registerType(new CapitalisingObject("K", {{"p", "dflt"}, {"q", ""}}));
    // Only q is set here, so p stays at its default. The two changes of p that follow are
    // therefore two undo steps on top of the creation.
    run("K:k\n q = made\nEND");
    EXPECT_EQ("MADE", value("/K:k", "q"));
    run("K:k\n p = abc\nEND");
    EXPECT_EQ("ABC", value("/K:k", "p"));
    run("K:k\n p = xyz\nEND");
    EXPECT_EQ("XYZ", value("/K:k", "p"));
    run("> undo");
    EXPECT_EQ("ABC", value("/K:k", "p"));
    // Before abc, p had no value of its own, so this undo is a reset: dflt goes through setValue
    // and reads DFLT.
    run("> undo");
    EXPECT_EQ("DFLT", value("/K:k", "p")) << "the reset to the default goes through it too";
    EXPECT_TRUE(reports().empty());
}

// "mode=update" restores the suspension it lifted for the recalculation, but not on an object
// that the recalculation deleted (a sanitizer build reports the write to the freed object).
TEST_F(UpdateCommands, UpdateModeLeavesAnObjectItsRecalculationDeletedAlone)
{
    registerType(new SelfDeletingCalcObject("D"));
    SelfDeletingCalcObject::armed() = false;
    run("D:d\n x = 1\nEND");
    run("> um object=/D:d, mode=suspend");
    run("D:d\n x = 2\nEND"); // suspended: the calculation waits
    ASSERT_TRUE(reports().empty());

    // Armed after the waiting change and right before the command, so the calculation that deletes
    // the object is the one that mode=update starts.
    SelfDeletingCalcObject::armed() = true;
    const std::vector<int> notes = notesOf("> um object=/D:d, mode=update");
    EXPECT_FALSE(SelfDeletingCalcObject::armed()) << "the recalculation ran";
    EXPECT_TRUE(reports().empty());
    EXPECT_FALSE(has("/D:d"));
    EXPECT_EQ(VDN_PARSE_SUCCESS, notes[notes.size() - 2]) << "the text succeeded";
    // The object vanished in the middle of its own update; that update must still be closed, or
    // later passes would not run.
    EXPECT_FALSE(m_executive.inObjectUpdate());

    run("> undo");
    EXPECT_TRUE(has("/D:d")) << "the deletion is one undo step with the command";
}

TEST_F(UpdateCommands, UpdateModeRefusesBadArguments)
{
    run("C:c1\n x = 1\nEND");
    // Parameter names are compared with their case, so Mode is refused where mode is accepted. A
    // missing mode counts as an empty value and gets the message that pause gets, with nothing
    // between the colon and the full stop.
    const std::vector<std::pair<std::string, std::string>> failures = {
        {"> um object", "Syntax error: um parameters should have the format: param=value"},
        {"> updatemode object=/C:c1, Mode=suspend", "Invalid parameter in updatemode: 'Mode'."},
        {"> um mode=suspend", "An object must be specified."},
        {"> um object=/C:c1", "Invalid value for mode: .\nIt must be one of 'suspend', "
                              "'suspendchildren', 'normal', or 'update"},
        {"> um object=/C:c1, mode=pause", "Invalid value for mode: pause.\nIt must be one of "
                                          "'suspend', 'suspendchildren', 'normal', or 'update"},
    };
    for (const auto& [text, message] : failures) {
        clearReports();
        run(text);
        EXPECT_EQ(std::vector<std::string>{message}, reportTexts()) << text;
        // A refused command must not have done half its work: the object stays in mode 0, also
        // after the text that asks for suspend under a misspelt name.
        EXPECT_EQ(0, dynamic_cast<GenericVDNObject*>(object("/C:c1"))->getUpdateMode()) << text;
    }
}

TEST_F(UpdateCommands, FailedPassAfterRecalculationIsRecoveredAndLeavesPassesWorking)
{
    run("C:c1\n x = 1\nEND\nT:a\n p = 1\nEND\nT:b\n p = 1\nEND");
    run("> um object=/C:c1, mode=suspend");
    // The calculation for this change waits, which gives mode=normal below something to run.
    run("C:c1\n x = 2\nEND");

    // The recalculation changes two objects; the first one's update fails in the pass that
    // lowering the counter runs, with the second still queued.
    calculateHook() = [this](VDNObject&) {
        calculateHook() = nullptr;
        // Both objects are queued by one text. /T:a comes first in path order, so /T:b is still
        // waiting when it fails.
        m_facade->processVDN("T:a\n p = 5\nEND\nT:b\n p = 5\nEND", 1);
    };
    updateHook() = [](VDNObject& p_object) {
        if (p_object.getPath() == "/T:a") {
            updateHook() = nullptr;
            throw data::invalid("Test", "update", "update failed", errtype::error);
        }
    };
    run("> um object=/C:c1, mode=normal");
    EXPECT_EQ(std::vector<std::string>{"update failed"}, reportTexts());
    EXPECT_FALSE(m_executive.inObjectUpdate());
    EXPECT_EQ("1", value("/T:a", "p")) << "the failed text is recovered";
    // /T:b was not updated before the failure, but its value had been set to 5 and has to go back
    // as well.
    EXPECT_EQ("1", value("/T:b", "p"));

    clearReports();
    updateLog().clear();
    // Remains of the failed pass would show here: without the pair of modify notes if the pass
    // were still held open, or with /T:b in the update log if the queue had kept it.
    EXPECT_THAT(notesOf("T:a\n p = 2\nEND"),
                ElementsAre(VDN_PARSE_BEGIN, VDN_MODIFY_BEGIN, VDN_MODIFY_END, VDN_PARSE_SUCCESS,
                            VDN_PARSE_END));
    EXPECT_THAT(updateLog(), ElementsAre("/T:a"));
}

} // namespace
} // namespace test
} // namespace qor
