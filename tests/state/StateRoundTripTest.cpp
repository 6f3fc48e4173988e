// The state text reads back: sent as a command text to a database that lacks the object, it
// recreates the object and its subtree with the same parameters. Over the object kinds of the
// viewer's RULES, and over values the line syntax could cut or join.

#include "StateTestHost.h"

#include <gmock/gmock.h>

namespace qor
{
namespace statetest
{
namespace
{
using ::testing::ElementsAre;

const char* const s_scene = R"(VIEW: main
  Visibility = true
  Perspective = true
  Title = Pressure = 3: high
  LEGEND: key
    Line Width = 2
  END
  ADDER: first
    A = 2
    B = 3
    LEGEND: deep
      Title =
      Visibility = false
    END
  END
END
ADDER: second
  A = 1
END
VIEW: flat
  View Mode = 2D
  Zoom = 1.5
END
REPORT:
  Title = Quarterly
  TABLE: t1
    Title = a:b=c
    Rows = 3
  END
END
SESSION:
  Recording = On
END
)";

struct Snapshot
{
    std::string text;
    std::map<std::string, ParamRecord> objects;
};

class StateRoundTrip : public StateHost, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        StateHost::SetUp();
        run(s_scene);
        // Values the scene text itself could not carry: a comment sign and a final backslash.
        object("/VIEW:main/LEGEND:key")->setValue("Title", "Total # of cells");
        object("/SESSION")->setValue("Session File", "C:\\runs\\");
        ASSERT_THAT(reportTexts(), ElementsAre());
    }

    static Snapshot snapshot(const std::string& p_path)
    {
        return {object(p_path)->getState(VDNObject::ALL_PARAMS), subtreeRecord(p_path)};
    }

    // A new host without any object reads the text.
    void readBackInNewHost(const std::string& p_text)
    {
        start(Types::ViewerRules);
        ASSERT_TRUE(ObjectDB::instance()->getAllObjects().empty());
        run(p_text);
    }
};

TEST_P(StateRoundTrip, ObjectAndSubtreeComeBackWithTheSameParameters)
{
    const std::string path = GetParam();
    Snapshot before = snapshot(path);
    ASSERT_FALSE(before.objects.empty());

    readBackInNewHost(before.text);

    EXPECT_THAT(reportTexts(), ElementsAre());
    EXPECT_EQ(subtreeRecord(path), before.objects);
    EXPECT_EQ(object(path)->getState(VDNObject::ALL_PARAMS), before.text);
}

INSTANTIATE_TEST_SUITE_P(ViewerKinds, StateRoundTrip,
                         ::testing::Values("/VIEW:main", "/VIEW:main/LEGEND:key",
                                           "/VIEW:main/ADDER:first/LEGEND:deep", "/ADDER:second",
                                           "/VIEW:flat", "/REPORT", "/REPORT/TABLE:t1",
                                           "/SESSION"));

TEST_F(StateRoundTrip, AllTopLevelObjectsTogetherAsOneText)
{
    std::string text;
    std::map<std::string, ParamRecord> before;
    for (const VDNObject* top : ObjectDB::instance()->getRoot()->getChildObjects()) {
        text += top->getState(VDNObject::ALL_PARAMS);
        for (const auto& entry : subtreeRecord(top->getPath()))
            before.insert(entry);
    }

    readBackInNewHost(text);

    EXPECT_THAT(reportTexts(), ElementsAre());
    std::map<std::string, ParamRecord> after;
    for (const VDNObject* found : ObjectDB::instance()->getAllObjects())
        after[found->getPath()] = stateParams(*found);
    EXPECT_EQ(after, before);
}

// One value per case, on an object of a type without rules: how its line is written, and that
// the parser gives the value back.
struct ValueCase
{
    const char* value;
    const char* written; // null: written as it is
};

void PrintTo(const ValueCase& p_case, std::ostream* p_os)
{
    *p_os << "value <" << p_case.value << ">";
}

class ValueRoundTrip : public StateHost, public ::testing::WithParamInterface<ValueCase>
{
protected:
    void SetUp() override { start(Types::Registered); }
    void registerTypes() override { test::registerDataType("NOTE", {{"Text", "none"}}); }
};

TEST_P(ValueRoundTrip, ValueReadsBackUnchanged)
{
    const ValueCase& row = GetParam();
    run("NOTE: n\n  Text = placeholder\nEND\n");
    object("/NOTE:n")->setValue("Text", row.value);
    std::string text = object("/NOTE:n")->getState(VDNObject::EXTERNAL_PARAMS);
    EXPECT_EQ(text,
              "NOTE:n\n  Text = " + std::string(row.written ? row.written : row.value) + "\nEND\n");

    start(Types::Registered);
    run(text);

    EXPECT_THAT(reportTexts(), ElementsAre());
    ASSERT_TRUE(ObjectDB::instance()->getObjectByPath("/NOTE:n"));
    EXPECT_EQ(object("/NOTE:n")->getValue("Text"), row.value);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ValueRoundTrip,
    ::testing::Values(
        // Ordinary values keep their written form.
        ValueCase{"plain", nullptr}, ValueCase{"two words here", nullptr},
        ValueCase{"a = b", nullptr}, ValueCase{"x: y", nullptr}, ValueCase{"a=b:c", nullptr},
        ValueCase{"50 [mm], 2 [m]", nullptr}, ValueCase{"a \\ b", nullptr},
        ValueCase{"\"quoted # inside\"", nullptr}, ValueCase{"open \" quote # kept", nullptr},
        // A comment sign outside quotes is protected with a backslash.
        ValueCase{"Total # of cells", "Total \\# of cells"}, ValueCase{"#", "\\#"},
        ValueCase{"a\\#b", "a\\\\#b"}, ValueCase{"\"q\" # and \"r\"", "\"q\" \\# and \"r\""},
        // A final backslash would join the next line: an empty comment stops it, or a blank
        // where the value ends inside quotes.
        ValueCase{"C:\\runs\\", "C:\\runs\\ #"}, ValueCase{"\\", "\\ #"},
        ValueCase{"#\\", "\\#\\ #"}, ValueCase{"open \" quote\\", "open \" quote\\ "}),
    [](const ::testing::TestParamInfo<ValueCase>& p_info) {
        return "Case" + std::to_string(p_info.index);
    });

// A name ending in a backslash (written "NAME\\ #" in a header) would make its header line join
// the next one: the object's block would set nothing and the object would silently disappear
// from the text read back. Its own header and an ancestor's header in the wrapping lines are
// protected with an empty comment, as a value is.
TEST_F(ValueRoundTrip, NameEndingInABackslashReadsBack)
{
    const std::string outer = "/NOTE:trail\\";
    const std::string inner = outer + "/NOTE:inner\\";
    run("NOTE: trail\\ #\n  Text = outer\n  NOTE: inner\\ #\n    Text = inner\n  END\nEND\n"
        "NOTE: next\n  Text = after\nEND\n");
    ASSERT_THAT(reportTexts(), ElementsAre());
    ASSERT_TRUE(ObjectDB::instance()->getObjectByPath(inner));
    const std::string whole = object(outer)->getState(VDNObject::EXTERNAL_PARAMS) +
                              object("/NOTE:next")->getState(VDNObject::EXTERNAL_PARAMS);
    const std::string child = object(inner)->getState(VDNObject::EXTERNAL_PARAMS);
    EXPECT_EQ(child, "NOTE:trail\\ #\n  NOTE:inner\\ #\n    Text = inner\n  END\nEND\n");

    start(Types::Registered);
    run(whole);
    EXPECT_THAT(reportTexts(), ElementsAre());
    ASSERT_TRUE(ObjectDB::instance()->getObjectByPath(inner));
    EXPECT_EQ(object(outer)->getValue("Text"), "outer");
    EXPECT_EQ(object(inner)->getValue("Text"), "inner");
    ASSERT_TRUE(ObjectDB::instance()->getObjectByPath("/NOTE:next"));
    EXPECT_EQ(object(outer)->getState(VDNObject::EXTERNAL_PARAMS) +
                  object("/NOTE:next")->getState(VDNObject::EXTERNAL_PARAMS),
              whole);

    start(Types::Registered);
    run(child);
    EXPECT_THAT(reportTexts(), ElementsAre());
    ASSERT_TRUE(ObjectDB::instance()->getObjectByPath(inner));
    EXPECT_EQ(object(inner)->getValue("Text"), "inner");
}
} // namespace
} // namespace statetest
} // namespace qor
