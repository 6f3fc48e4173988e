// Reference parameters that name other objects: lookups, notices, cycles, and values naming
// objects that cannot be linked.

#include "ExpressionHost.h"

#include "QORVDNCore/Dependent.h"

#include "QORException/Errors.h"

#include <string>
#include <vector>

namespace qor
{
namespace exprtest
{
namespace
{
// Each test starts with /PLOT:A, /PLOT:B and /MONITOR:M in place and no reports pending, so the
// reports it checks come from its own text.
class ParameterLinks : public ExpressionHost
{
protected:
    void SetUp() override
    {
        ExpressionHost::SetUp();
        run("PLOT:A\n  Title = a\nEND\nPLOT:B\n  Title = b\nEND\nMONITOR:M\n  Title = m\nEND\n");
        ErrorReporter::instance()->clearReports();
    }
    static SchedulerObject* data(const std::string& p_path) { return scheduler(p_path, "data"); }
    // Compares by object path among the dependents recorded on p_path's object. This record is
    // separate from the scheduler link that linked() checks, so tests look at both. The object
    // must exist, because the result of object() is used without a null check.
    static bool hasDependent(const std::string& p_path, const std::string& p_referrer)
    {
        for (const Dependent& dependent : object(p_path)->getDependents())
            if (dependent.getObjPath() == p_referrer)
                return true;
        return false;
    }
    // p_names is the list joined by commas without spaces, and p_where is the referring object's
    // name without its type, then a slash and the parameter, as in "C/Input Objects".
    static std::string missingNotice(const std::string& p_names, const std::string& p_where)
    {
        return "Object(s) '" + p_names + "' referenced in object '" + p_where +
               "' either do not exist or have a scheduler type.";
    }
};

TEST_F(ParameterLinks, RemotePathIsJoinedWithoutSeparatorAndLeadingSlashKeepsTheItem)
{
    run("MONITOR:M\n  Watched = A, /PLOT:B, 12\nEND\n");
    EXPECT_TRUE(linked(data("/PLOT:A"), data("/MONITOR:M"))) << "'/PLOT:' followed by 'A'";
    EXPECT_TRUE(linked(data("/PLOT:B"), data("/MONITOR:M")));
    EXPECT_TRUE(hasDependent("/PLOT:A", "/MONITOR:M"));
    EXPECT_TRUE(reports().empty()) << "a number names nothing and is not missing";
}

TEST_F(ParameterLinks, MissingNamesAreOneNoticeExceptForObjectsWithLocalVariables)
{
    // X and Y do not exist. The link to A must still be made, and both missing names share one
    // notice in the order of the list.
    run("PLOT:C\n  Input Objects = PLOT:A, PLOT:X, PLOT:Y\nEND\n");
    EXPECT_TRUE(linked(data("/PLOT:A"), data("/PLOT:C")));
    EXPECT_EQ(reportTexts(8),
              std::vector<std::string>{missingNotice("PLOT:X,PLOT:Y", "C/Input Objects")});
    ErrorReporter::instance()->clearReports();
    run("MONITOR:M\n  Input Objects = PLOT:A, PLOT:X\nEND\n");
    EXPECT_TRUE(linked(data("/PLOT:A"), data("/MONITOR:M")));
    EXPECT_TRUE(reports().empty()) << "has-local-variable: the missing names are its own";
}

// Resolves the item "first" to /PLOT:A and refuses the rest. The destructor counts into the
// caller's integer, which therefore has to outlive the finder.
class AliasFinder : public GenericVDNObject::RelatedObjectFinderIF
{
public:
    explicit AliasFinder(int* p_deleted) : m_deleted(p_deleted) {}
    ~AliasFinder() override { ++*m_deleted; }
    bool findRelatedObjects(const std::string& p_item, GenericVDNObject*, const std::string&,
                            std::vector<VDNObject*>& p_result) override
    {
        if (p_item != "first")
            return false;
        p_result.push_back(ObjectDB::instance()->getObjectByPath("/PLOT:A"));
        return true;
    }

private:
    int* m_deleted;
};

TEST_F(ParameterLinks, ObjectFinderResolvesItemsAndASecondFinderDeletesTheFirst)
{
    int deleted = 0;
    // setObjectFinder takes ownership: the second finder brings the count to 1 and the closing
    // nullptr to 2. That last call also keeps a finder holding the address of this local counter
    // from outliving the test.
    GenericVDNObject::setObjectFinder(new AliasFinder(&deleted));
    run("PLOT:C\n  Input Objects = first, PLOT:B\nEND\n");
    EXPECT_TRUE(linked(data("/PLOT:A"), data("/PLOT:C")));
    EXPECT_FALSE(linked(data("/PLOT:B"), data("/PLOT:C"))) << "the finder alone resolves items";
    EXPECT_EQ(reportTexts(8), std::vector<std::string>{missingNotice("PLOT:B", "C/Input Objects")});
    GenericVDNObject::setObjectFinder(new AliasFinder(&deleted));
    EXPECT_EQ(deleted, 1);
    GenericVDNObject::setObjectFinder(nullptr);
    EXPECT_EQ(deleted, 2);
}

TEST_F(ParameterLinks, RefusedCycleTakesBackTheLinksItsUpdateMadeAndANewValueRecovers)
{
    // A now takes M as input, so any later reference from M to A closes the cycle A, M, A.
    run("PLOT:A\n  Input Objects = MONITOR:M\nEND\n");
    const std::string before = state();
    // "Input Objects" links first; "Watched" would close a cycle through A.
    run("MONITOR:M\n  Input Objects = PLOT:B\n  Watched = A\nEND\n");
    EXPECT_FALSE(reportTexts(4).empty());
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(linked(data("/PLOT:B"), data("/MONITOR:M"))) << "no link left behind";
    EXPECT_FALSE(hasDependent("/PLOT:B", "/MONITOR:M"));

    ErrorReporter::instance()->clearReports();
    run("MONITOR:M\n  Input Objects = PLOT:B\n  Watched = B\nEND\n");
    EXPECT_TRUE(reportTexts(4).empty());
    ASSERT_TRUE(linked(data("/PLOT:B"), data("/MONITOR:M")));
    // The map counts links per child. "Input Objects" and "Watched" both name B, which gives 2; a
    // link surviving from the refused text, which also named B, would raise the count.
    EXPECT_EQ(data("/PLOT:B")->getChildren().at(data("/MONITOR:M")), 2u)
        << "one link for each parameter, none from the refused text";
    // The link between the two schedulers goes away once both parameters have given up theirs.
    run("MONITOR:M\n  Input Objects = \n  Watched = \nEND\n");
    EXPECT_FALSE(linked(data("/PLOT:B"), data("/MONITOR:M")));
}

TEST_F(ParameterLinks, ObjectWithoutTheRemoteSchedulerIsANoticeAndTheValueStaysChangeable)
{
    run("LEGEND:Note\n  Title = n\nEND\n");
    // LEGEND:Note exists, unlike the missing names of the earlier tests, but gets no link. The
    // text of the value is stored whole all the same, and the notice gives the bare name "Note"
    // without its type.
    run("PLOT:C\n  Input Objects = LEGEND:Note, PLOT:A\nEND\n");
    EXPECT_EQ(object("/PLOT:C")->getValue("Input Objects"), "LEGEND:Note, PLOT:A");
    EXPECT_TRUE(reportTexts(4).empty());
    EXPECT_EQ(reportTexts(8), std::vector<std::string>{missingNotice("Note", "C/Input Objects")});
    EXPECT_TRUE(linked(data("/PLOT:A"), data("/PLOT:C")));
    EXPECT_FALSE(hasDependent("/LEGEND:Note", "/PLOT:C"));
    // Taken while the unlinkable name is still in the value, so the undo below must bring back
    // that text together with the link to A.
    const std::string linkedState = state();

    ErrorReporter::instance()->clearReports();
    run("PLOT:C\n  Input Objects = PLOT:B\nEND\n");
    EXPECT_TRUE(reportTexts(4).empty());
    EXPECT_EQ(object("/PLOT:C")->getValue("Input Objects"), "PLOT:B");
    run("> undo");
    EXPECT_TRUE(reportTexts(4).empty());
    EXPECT_EQ(state(), linkedState);
}

// Looks the locator up at each call and holds no pointer, so it can be registered before
// /LOCATOR:Inlet exists, as the test does.
class ProbeSearch : public ObjectSearchIF
{
public:
    VDNObject* findOneObjectByName(const std::string& p_name) override
    {
        return p_name == "Probe" ? ObjectDB::instance()->getObjectByPath("/LOCATOR:Inlet")
                                 : nullptr;
    }
};

TEST_F(ParameterLinks, LocatorFoundByTheHostSearchIsUnlinkedThroughTheSameSearch)
{
    ProbeSearch search;
    ObjectDB::registerSearchIF(&search);
    run("VARIABLE:Speed\n  Title = u\nEND\nLOCATOR:Inlet\n  Title = in\nEND\n");
    run("PLOT:C\n  Plotted Expressions = Speed@Probe\nEND\n");
    EXPECT_TRUE(linked(scheduler("/LOCATOR:Inlet", "top"), data("/PLOT:C")));
    // Taking the old link away starts from a value that says "Probe", a name no object has, so the
    // search has to be registered still at this point.
    run("PLOT:C\n  Plotted Expressions = Speed\nEND\n");
    EXPECT_FALSE(linked(scheduler("/LOCATOR:Inlet", "top"), data("/PLOT:C")));
    EXPECT_TRUE(linked(scheduler("/VARIABLE:Speed", "top"), data("/PLOT:C")));
    // The search is a local object registered by address, so it must be withdrawn before it goes
    // out of scope.
    ObjectDB::registerSearchIF(nullptr);
}
} // namespace
} // namespace exprtest
} // namespace qor
