// The read model over the live database.
#include "LiveDatabase.h"

#include "VDNCoreTreeAndLeafModel.h"

#include "QORException/Errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor
{
namespace
{
using testing_actions::LiveDatabase;
using Names = std::vector<std::string>;
using Paths = std::vector<VDNPath>;

class ReadModel : public LiveDatabase
{
protected:
    void SetUp() override
    {
        // Must come first: it fills in the database, factory and facade pointers that the rest of
        // this method uses.
        LiveDatabase::SetUp();
        addThing("", "a");
        // The parent "a" has to be in place before its children are added beneath it.
        addThing("/THING:a", "b");
        addThing("/THING:a", "c");
        // The blank after the first comma is deliberate: the value must be read back unchanged,
        // yet still split into three items.
        m_db->getObjectByPath("/THING:a/THING:c")->setValue("Colour", "red, green,blue");
        m_external = VDNCoreTreeAndLeafModel::create(m_facade, false);
        // Both models read the same database through one facade and differ only in the flag for
        // internal parameters.
        m_internal = VDNCoreTreeAndLeafModel::create(m_facade, true);
    }

    refcnt_ptr<VDNCoreTreeAndLeafModel> m_external;
    refcnt_ptr<VDNCoreTreeAndLeafModel> m_internal;
};

TEST_F(ReadModel, ParameterNamesWithAndWithoutInternalParameters)
{
    Names names = {"stale"};
    m_external->getParameterNames(VDNPath("/THING:a"), names);
    EXPECT_EQ(names, Names{"Colour"});
    // The list still holds "Colour" from the previous call. Getting exactly two names shows that
    // name lists are replaced, not extended.
    m_internal->getParameterNames(VDNPath("/THING:a"), names);
    EXPECT_EQ(names, (Names{"Colour", "Secret"}));
    EXPECT_FALSE(m_external->includesInternal());
}

TEST_F(ReadModel, ObjectsAndChildren)
{
    EXPECT_TRUE(m_external->hasObject(VDNPath("/THING:a/THING:b")));
    EXPECT_FALSE(m_external->hasObject(VDNPath("/THING:a/THING:x")));

    // Path lists behave differently from name lists: results are appended, so the entry placed
    // here must survive in front of the children.
    Paths children = {VDNPath("/KEPT")};
    m_external->getChildObjectPaths(VDNPath("/THING:a"), children);
    EXPECT_EQ(children,
              (Paths{VDNPath("/KEPT"), VDNPath("/THING:a/THING:b"), VDNPath("/THING:a/THING:c")}));

    Names names = {"stale"};
    m_external->getChildObjectNamesByType(VDNPath("/THING:a"), "THING", names);
    EXPECT_EQ(names, (Names{"b", "c"}));

    Paths byType = {VDNPath("/KEPT")};
    m_external->getChildObjectPathsByType(VDNPath("/THING:a"), "THING", byType);
    // The lists match because both children are of type THING; a child of another type would
    // appear only in the first one.
    EXPECT_EQ(byType, children);

    Paths top;
    // The empty path stands for the root, and just its direct child is listed, not "b" and "c" one
    // level deeper.
    m_external->getChildObjectPaths(VDNPath(""), top);
    EXPECT_EQ(top, Paths{VDNPath("/THING:a")});
}

TEST_F(ReadModel, ParameterValuesByObjectAndByParameterPath)
{
    const VDNPath object("/THING:a/THING:c");
    // A parameter path is the object's path with the parameter name as its last step; both forms
    // must give the same answers.
    const VDNPath parameter = object.getChildPath("Colour");
    EXPECT_TRUE(m_external->hasParameter(object, "Colour"));
    EXPECT_TRUE(m_external->hasParameter(parameter));
    EXPECT_FALSE(m_external->hasParameter(object, "Weight"));
    EXPECT_EQ(m_external->getParameterValue(parameter), "red, green,blue");
    // The external model still answers for an internal parameter asked for by name. The flag
    // narrows the listing of names, not this direct read.
    EXPECT_EQ(m_external->getParameterValue(object, "Secret"), "hidden");

    Names items = {"stale"};
    m_external->getParamValueAsList(parameter, items);
    EXPECT_EQ(items.size(), 3u);
    // The list already has three items, so a count of 3 and not 6 proves that it is replaced. The
    // items' blanks are not checked.
    m_external->getParamValueAsList(object, "Colour", items);
    EXPECT_EQ(items.size(), 3u);

    EXPECT_THROW(m_external->getParameterValue(object, "Weight"), data::notFound);
}

TEST_F(ReadModel, APathWithoutAnObjectAnswersFalseOrNotFound)
{
    const VDNPath missing("/THING:a/THING:nobody");
    // Asking whether a parameter exists is answered with false even when its object is missing,
    // whereas listing or reading throws data::notFound.
    EXPECT_FALSE(m_external->hasParameter(missing, "Colour"));
    EXPECT_FALSE(m_external->hasParameter(missing.getChildPath("Colour")));

    // Filled beforehand to show that a failed listing neither clears nor extends the caller's
    // lists.
    Paths paths = {VDNPath("/KEPT")};
    Names names = {"kept"};
    EXPECT_THROW(m_external->getChildObjectPaths(missing, paths), data::notFound);
    EXPECT_THROW(m_external->getParameterNames(missing, names), data::notFound);
    try {
        m_external->getParameterValue(missing, "Colour");
        FAIL() << "a value for a missing object";
    } catch (const data::notFound& e) {
        EXPECT_EQ(e.getMessage(), "Object '/THING:a/THING:nobody' does not exist.");
        EXPECT_EQ(e.className(), "VDNCoreTreeAndLeafModel");
        EXPECT_EQ(e.methodName(), "getParameterValue");
    }
    EXPECT_EQ(paths, Paths{VDNPath("/KEPT")});
    EXPECT_EQ(names, Names{"kept"});
}

TEST_F(ReadModel, PathConversionsAreIdentities)
{
    // No object exists at the second path, so the conversion must copy paths without looking them
    // up.
    const Paths in = {VDNPath("/THING:a"), VDNPath("/X/Y:z")};
    Paths out;
    m_external->intToExtObjectPaths(in.begin(), in.end(), std::back_inserter(out));
    EXPECT_EQ(out, in);
    out.clear();
    m_external->extToIntObjectPaths(in.begin(), in.end(), std::back_inserter(out));
    EXPECT_EQ(out, in);
}

TEST_F(ReadModel, FacadeErrorsPassThrough)
{
    // The empty path is refused here, although the child listing accepts it as the root.
    EXPECT_THROW(m_external->hasObject(VDNPath("")), data::invalid);
    EXPECT_THROW(VDNCoreTreeAndLeafModel::create(nullptr, false), internal::nullPointer);
}

TEST_F(ReadModel, ReadingChangesNothing)
{
    Names names;
    Paths paths;
    m_internal->getParameterNames(VDNPath("/THING:a"), names);
    m_internal->getChildObjectPaths(VDNPath("/THING:a"), paths);
    m_internal->getParameterValue(VDNPath("/THING:a"), "Colour");
    // The three objects are "a", "b" and "c" from SetUp.
    EXPECT_EQ(m_db->getSize(), 3);
    EXPECT_EQ(m_db->getObjectByPath("/THING:a")->getValue("Colour"), "green");
}
} // namespace
} // namespace qor
