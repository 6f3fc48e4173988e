// The order of children is part of the state: the state text, copies and saved files follow it.
// Undo, redo and the recovery of a failed text must give it back exactly, also when one step
// deleted several siblings. (The parser's own data is compared as a whole elsewhere; the order of
// its nodes is not part of the database's state.)

#include "UpdateTestHost.h"

#include <string>
#include <vector>

namespace qor
{
namespace test
{
namespace
{

// Every object in navigator order, one path a line.
void appendTree(const VDNObject& p_object, std::string& p_out)
{
    for (const VDNObject* child : p_object.getChildObjects()) {
        p_out += child->getPath() + "\n";
        appendTree(*child, p_out);
    }
}

std::string treeOrder()
{
    std::string order;
    appendTree(*ObjectDB::instance()->getRoot(), order);
    return order;
}

struct OrderCase
{
    const char* name;
    std::vector<std::string> texts; // sent after the fixture; the last must leave the order
    bool failing;                   // the last text reports an error
};

class SiblingOrder : public UpdateTestHost, public ::testing::WithParamInterface<OrderCase>
{
protected:
    void SetUp() override
    {
        UpdateTestHost::SetUp();
        run("T:first\np = 0\nEND\nT:p\n p = 1\n T:a\n  p = a\n  T:inner\n   p = i\n  END\n END\n"
            " T:b\n  p = b\n END\n T:c\n  p = c\n END\n T:d\n  p = d\n END\nEND\nT:last\np = "
            "9\nEND");
        ASSERT_TRUE(reports().empty());
    }
};

TEST_P(SiblingOrder, IsRestored)
{
    const std::string order = treeOrder();
    const std::string database = databaseState();
    const std::string state = m_facade->getObjectVDN("/T:p");
    for (const std::string& text : GetParam().texts) {
        run(text);
    }
    EXPECT_EQ(reports().empty(), !GetParam().failing) << reportTexts().size();
    EXPECT_EQ(treeOrder(), order);
    EXPECT_EQ(databaseState(), database);
    EXPECT_EQ(m_facade->getObjectVDN("/T:p"), state);
}

const OrderCase s_orderCases[] = {
    {"ReplaceOfTheFirstChildUndone", {"T:p\n &replace T:a\n  p = new\n END\nEND", "> undo"}, false},
    {"SeveralDeletionsInOneStepUndone", {"> delete /T:p/T:a, /T:p/T:c, /T:p/T:b", "> undo"}, false},
    {"DeletionOfATopLevelObjectUndone", {"> delete /T:first", "> undo"}, false},
    {"CreationUndoneAndRedoneThenUndone",
     {"T:p\n T:e\n  p = e\n END\nEND", "> undo", "> redo", "> undo"},
     false},
    {"DeletionUndoneRedoneAndUndoneAgain",
     {"> delete /T:p/T:b, /T:p/T:a", "> undo", "> redo", "> undo"},
     false},
    {"FailedTextRecovered",
     {"T:p\n &replace T:a\n  p = new\n END\nEND\n> delete /T:p/T:c\n> fail"},
     true},
    {"FailedUndoOfAReplaceRecovered",
     {"T:p\n &replace T:b\n  p = new\n END\nEND", "> undo\n> fail", "> undo"},
     true},
};

INSTANTIATE_TEST_SUITE_P(Texts, SiblingOrder, ::testing::ValuesIn(s_orderCases),
                         [](const ::testing::TestParamInfo<OrderCase>& p_info) {
                             return std::string(p_info.param.name);
                         });

// Redo puts a re-created sibling where the text had put it, not where undo left it.
TEST_F(UpdateTestHost, RedoGivesTheOrderTheTextMade)
{
    run("T:p\n T:a\n  p = a\n END\n T:b\n  p = b\n END\nEND");
    run("T:p\n &replace T:a\n  p = new\n END\nEND");
    const std::string after = treeOrder();
    const std::string state = m_facade->getObjectVDN("/T:p");
    run("> undo");
    run("> redo");
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(treeOrder(), after);
    EXPECT_EQ(m_facade->getObjectVDN("/T:p"), state);
}

} // namespace
} // namespace test
} // namespace qor
