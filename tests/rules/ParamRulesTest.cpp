// The PARAMETER definitions at their three levels (global, local, context) and what each takes
// from its outer definition.

#include "RulesTestSupport.h"

#include <gmock/gmock.h>

namespace qor
{
namespace rulestest
{
namespace
{
using Strings = std::set<std::string>;

// Each parameter isolates one case. Full sets every key globally, changes only its default locally
// and only its category and tags in context x. Choice and Lettered replace a list, Blank writes
// keys without a value, Own has no global definition and Level no local one. Mode has no PARAMETER
// block at all, so its definition must be made from the option list x, y. Tests below load this
// same text, so a change here can move the expected values of several of them.
const char* const s_inheritanceRules = R"(
RULES:
  SchedulerTypes = data, display
  VDNObjectClasses = GenericVDNObject
  Categories = shown
  PARAMETER: Bare
  END
  PARAMETER: Choice
    Allowed String List = b, a
  END
  PARAMETER: Full
    Parameter Type = Float
    Default = 2
    Local Type = data
    Remote Type = display
    Remote Path = /
    Parameter Category = appearance
    Allowed String List = 1, 2, 3
    Units = mm
    Tags = x, y
  END
  PARAMETER: Blank
    Parameter Type =
    Parameter Category =
  END
  PARAMETER: Level
    Parameter Type = Integer
    Default = 1
  END
  PARAMETER: Lettered
    Default = c
    Allowed String List = c, d
  END
  OBJECT: HOST
    Allowed Parent List = ROOT
    Essential Parameter List = Mode, Full, Choice, Blank, Bare, Own, Level, Lettered
    Allowed Option List = x, y
    Context Rule = Mode
    PARAMETER: Full
      Default = 3
    END
    PARAMETER: Choice
      Allowed String List = d, c
    END
    PARAMETER: Blank
      Parameter Type =
    END
    PARAMETER: Bare
      Ignore Global Definition = true
      Default = z
    END
    PARAMETER: Own
      Parameter Type = Integer
    END
    PARAMETER: Lettered
      Allowed String List = f, e
    END
    CONTEXT: x
      PARAMETER: Full
        Parameter Category = shown
        Tags =
      END
      PARAMETER: Own
        Default = 7
      END
      PARAMETER: Level
        Default = 2
      END
    END
    CONTEXT: y
      PARAMETER: Choice
        Ignore Global Definition = false
        Default = c
      END
    END
  END
END
)";

// The level tells rulesOf where to look a definition up; the same parameter can have different
// rules at each of them.
enum class Level
{
    Global,
    Local,
    Context
};

struct InheritanceRow
{
    std::string label;
    // For Global and Local rows the context field stays empty and is not read.
    Level level;
    std::string param;
    std::string context; // Context rows only
    std::string type;
    std::string defaultValue;
    // This is a set, so the order in which the items were written shows only in defaultValue: "b,
    // a" gives the set {a, b} but the default b.
    Strings allowed;
    std::string category;
};

class ParamRulesInheritance : public RulesTest
{
protected:
    // All three levels come back as the same pointer type, so one loop can compare them field by
    // field.
    ParamDefinition::RulesPtr rulesOf(const InheritanceRow& p_row) const
    {
        switch (p_row.level) {
        case Level::Global:
            // createParam hands over a raw pointer, which the temporary unique_ptr deletes at the
            // end of this statement. The returned rules are read after that, so they have to
            // outlive the parameter they came from.
            return std::unique_ptr<ParamDefinition>(factory()->createParam(p_row.param))
                ->getRules();
        case Level::Local:
            // This also answers for parameters that HOST lists without defining them, such as
            // Level, and for the synthesised Mode.
            return objectParamRules("HOST", p_row.param);
        case Level::Context:
            break;
        }
        // Only the Context level gets here. Both at() calls need an existing entry, so a context
        // that writes nothing for a parameter, such as y for Full, must still have a completed
        // definition.
        return m_loader->getContextParamRules("HOST").at(p_row.param).at(p_row.context);
    }
};

TEST_F(ParamRulesInheritance, EachLevelTakesWhatItLeavesUnsaidFromTheOuterDefinition)
{
    // Units and Tags have to be declared before loading, because extra parameter keys are read
    // only when they are named here.
    AdditionalRules extra;
    extra.extendedRules = true;
    extra.extraParamStringKeys = {"Units"};
    extra.extraParamStrListKeys = {"Tags"};
    loadText(s_inheritanceRules, extra);

    // A default is found in steps: the definition's own Default, then the first item of its own
    // list, then the outer default. Lettered is c globally, but its local list "f, e" has no
    // Default, so the result is f and not c. Choice goes from b to d, and in context y its own
    // Default gives c while the list {c, d} is still inherited. A key written without a value
    // counts as said: Blank stays without a type locally, and only at the global level is it
    // filled with "string".
    const std::vector<InheritanceRow> rows = {
        {"global without keys", Level::Global, "Bare", "", "string", "", {}, "Other"},
        {"global list gives the first item written as default",
         Level::Global,
         "Choice",
         "",
         "string",
         "b",
         {"a", "b"},
         "Other"},
        {"global with every key",
         Level::Global,
         "Full",
         "",
         "Float",
         "2",
         {"1", "2", "3"},
         "appearance"},
        {"global present empty type and category get the defaults",
         Level::Global,
         "Blank",
         "",
         "string",
         "",
         {},
         "Other"},
        {"local default only inherits the rest",
         Level::Local,
         "Full",
         "",
         "Float",
         "3",
         {"1", "2", "3"},
         "appearance"},
        {"local own list: its first item, not the outer default",
         Level::Local,
         "Lettered",
         "",
         "string",
         "f",
         {"e", "f"},
         "Other"},
        {"local own list replaces the global one",
         Level::Local,
         "Choice",
         "",
         "string",
         "d",
         {"c", "d"},
         "Other"},
        {"local present empty type stays empty", Level::Local, "Blank", "", "", "", {}, "Other"},
        {"local ignoring its global namesake",
         Level::Local,
         "Bare",
         "",
         "string",
         "z",
         {},
         "Other"},
        {"local without namesake", Level::Local, "Own", "", "Integer", "", {}, "Other"},
        {"listed without local definition: the global one",
         Level::Local,
         "Level",
         "",
         "Integer",
         "1",
         {},
         "Other"},
        {"synthesised context-rule parameter",
         Level::Local,
         "Mode",
         "",
         "String",
         "x",
         {"x", "y"},
         "Other"},
        {"context over local", Level::Context, "Full", "x", "Float", "3", {"1", "2", "3"}, "shown"},
        {"context completed from local",
         Level::Context,
         "Full",
         "y",
         "Float",
         "3",
         {"1", "2", "3"},
         "appearance"},
        {"context over local without global",
         Level::Context,
         "Own",
         "x",
         "Integer",
         "7",
         {},
         "Other"},
        {"context over global", Level::Context, "Level", "x", "Integer", "2", {}, "Other"},
        {"context completed from global",
         Level::Context,
         "Level",
         "y",
         "Integer",
         "1",
         {},
         "Other"},
        {"context with a false ignore flag inherits",
         Level::Context,
         "Choice",
         "y",
         "string",
         "c",
         {"c", "d"},
         "Other"},
    };
    for (const InheritanceRow& row : rows) {
        // The label is added to each failure message, since the comparisons are the same for all
        // rows.
        SCOPED_TRACE(row.label);
        const ParamDefinition::RulesPtr rules = rulesOf(row);
        // A null pointer ends the whole test here, before the fields are read.
        ASSERT_TRUE(rules);
        // The name shows that the rules belong to the parameter asked for and not to an outer or
        // neighbouring definition.
        EXPECT_EQ(row.param, rules->m_name);
        EXPECT_EQ(row.type, rules->m_type);
        EXPECT_EQ(row.defaultValue, rules->m_default);
        EXPECT_EQ(row.allowed, rules->m_allowedValues);
        EXPECT_EQ(row.category, rules->m_category);
    }
}

TEST_F(ParamRulesInheritance, SchedulerTypesRemotePathAndExtraKeysFollowTheSameRules)
{
    AdditionalRules extra;
    extra.extendedRules = true;
    extra.extraParamStringKeys = {"Units"};
    extra.extraParamStrListKeys = {"Tags"};
    loadText(s_inheritanceRules, extra);

    // The local block of Full writes nothing but Default = 3, so each value checked here has come
    // down from the global definition.
    const auto local = objectParamRules("HOST", "Full");
    EXPECT_EQ("data", local->m_localType);
    EXPECT_EQ("display", local->m_remoteType);
    EXPECT_EQ("/", local->m_remotePath);
    EXPECT_EQ("mm", local->m_extraRules.at("Units"));
    EXPECT_EQ((std::vector<std::string>{"x", "y"}), local->m_extraListRules.at("Tags"));

    // A present empty list is the definition's own, not the outer one.
    const auto inContext = m_loader->getContextParamRules("HOST").at("Full").at("x");
    // Context x writes "Tags =" with no items. The key must exist, or at() would throw, and its
    // list must be empty although the outer one holds x and y.
    EXPECT_TRUE(inContext->m_extraListRules.at("Tags").empty());
    // Units is not written in the context or in the local block, so mm has passed through two
    // levels.
    EXPECT_EQ("mm", inContext->m_extraRules.at("Units"));

    // Ignoring the global namesake takes none of its extra keys either.
    const auto ignoring = objectParamRules("HOST", "Bare");
    EXPECT_TRUE(ignoring->m_extraRules.empty());
    EXPECT_TRUE(ignoring->m_localType.empty());
}

TEST_F(RulesTest, ExtraParameterKeysAreReadOnlyWhenDeclared)
{
    // The lambda is called on the spot and passes options with extended rules on but no extra
    // keys. The text still contains Units and Tags, so it has to load without error while both are
    // left out.
    loadText(s_inheritanceRules, [] {
        AdditionalRules rules;
        rules.extendedRules = true;
        return rules;
    }());
    const auto global = std::unique_ptr<ParamDefinition>(factory()->createParam("Full"));
    EXPECT_FALSE(global->hasExtraRule("Units", ParamDefinition::EXTRA_SINGLE_VALUE_RULE));
    EXPECT_FALSE(global->hasExtraRule("Tags", ParamDefinition::EXTRA_LIST_RULE));
}

// The scheduler-type test looks at what the definition itself says, before inheritance.
TEST_F(RulesTest, RemoteTypeWithoutOwnLocalTypeFailsEvenWhenTheOuterHasOne)
{
    // The global Link has a local type and the one in HOST writes only a remote type. "data" is a
    // declared scheduler type, so the missing local type is the only thing to refuse. In the
    // longer text above, HOST inherits both types of Full and writes neither, which is accepted.
    const std::string text = R"(
RULES:
  SchedulerTypes = data
  VDNObjectClasses = GenericVDNObject
  PARAMETER: Link
    Local Type = data
  END
  OBJECT: HOST
    Allowed Parent List = ROOT
    Essential Parameter List = Link
    PARAMETER: Link
      Remote Type = data
    END
  END
END
)";
    try {
        // The check runs while the text is loading, so the exception comes from this call and not
        // from a later creation of HOST.
        loadText(text);
        FAIL() << "accepted a remote type without a local type";
    } catch (const vdn::invalid& e) {
        EXPECT_EQ("The local type is empty and the remote type is not for parameter 'Link'.",
                  e.getMessage());
        EXPECT_EQ("checkSchedulerTypes", e.methodName());
    }
    // A failed load must not leave the object type of the refused block in the factory.
    EXPECT_TRUE(factory()->hasObject("HOST") == false);
}
} // namespace
} // namespace rulestest
} // namespace qor
