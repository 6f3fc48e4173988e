// The per-type rules: what a definition collects and how the compiled masks answer per context.

#include "QORVDNCore/ObjectRules.h"
#include "QORVDNCore/ObjectRulesDef.h"

#include "QORException/Errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qor
{
namespace
{
using ::testing::ElementsAre;
using Strings = std::vector<std::string>;

// Options b, a (sorted: a, b); Mode names the context; p essential in a, q optional in b,
// e essential and o optional everywhere.
ObjectRulesDef contextDefinition(bool p_modeEssential)
{
    // The flag decides which non-context list holds Mode, and it is in exactly one of them: true
    // gives essential {Mode, e} and optional {o}, false gives essential {e} and optional {o,
    // Mode}. The lists for a and b do not change, so any difference between the two results comes
    // from the place of Mode alone.
    ObjectRulesDef def;
    def.setAllowedOptions({"b", "a"});
    def.setContextRuleName("Mode");
    def.addEssentialParams(p_modeEssential ? Strings{"Mode", "e"} : Strings{"e"});
    def.addOptionalParams(p_modeEssential ? Strings{"o"} : Strings{"o", "Mode"});
    // "both" is essential in a and again in b, and "oboth" is optional in both in the same way.
    // They hold in every context without being in a non-context list, which is the case the
    // no-context slot has to decide.
    def.addEssentialParams("a", {"p", "both"});
    def.addEssentialParams("b", {"both"});
    def.addOptionalParams("b", {"q"});
    def.addOptionalParams("a", {"oboth"});
    def.addOptionalParams("b", {"oboth"});
    return def;
}

TEST(ObjectRulesDef, EssentialListsAreGivenOnceOptionalListsAddUp)
{
    ObjectRulesDef def;
    // Optional lists append in call order: {a} and then {b, c} read back as a, b, c. The list of a
    // context adds up in the same way.
    def.addOptionalParams(Strings{"a"});
    def.addOptionalParams(Strings{"b", "c"});
    EXPECT_THAT(def.getOptionalParams(), ElementsAre("a", "b", "c"));
    def.addOptionalParams("ctx", {"x"});
    def.addOptionalParams("ctx", {"y"});
    EXPECT_THAT(def.getOptionalParams("ctx"), ElementsAre("x", "y"));
    // A context that was never given a list reads as empty and does not throw.
    EXPECT_TRUE(def.getOptionalParams("other").empty());

    // Both first calls must succeed before the loop, because the rows test the second call for the
    // same list. The non-context list and the one of ctx are tracked apart, so f after e is no
    // duplicate.
    def.addEssentialParams(Strings{"e"});
    def.addEssentialParams("ctx", {"f"});
    struct Row
    {
        std::function<void()> call;
        std::string message;
    };
    // The lambdas hold the refused calls back until the loop runs them inside its try block. They
    // capture def by reference, so the lists read after the loop belong to the very object that
    // refused them.
    const std::vector<Row> rows = {
        {[&] { def.addEssentialParams(Strings{"g"}); },
         "Essential parameters (not context-specific) added twice"},
        {[&] { def.addEssentialParams("ctx", {"g"}); },
         "Essential parameters in rules context 'ctx' added twice"},
    };
    for (const Row& row : rows) {
        // The exception is caught by hand because its message, class, method and error type are
        // all compared, which EXPECT_THROW would not do.
        try {
            row.call();
            ADD_FAILURE() << "no error for: " << row.message;
        } catch (const data::duplicate& e) {
            EXPECT_EQ(row.message, e.getMessage());
            EXPECT_EQ("ObjectRulesDef", e.className());
            EXPECT_EQ("addEssentialParams", e.methodName());
            EXPECT_EQ(errtype::error, e.getErrorType());
        }
    }
    // A refused list changes nothing.
    EXPECT_THAT(def.getEssentialParams(), ElementsAre("e"));
    // If g were stored before the duplicate check, it would show up here beside f, or beside e in
    // the list above.
    EXPECT_THAT(def.getEssentialParams("ctx"), ElementsAre("f"));
}

TEST(ObjectRules, WithoutContextsOnlyTheNoContextSlotExists)
{
    ObjectRulesDef def;
    def.addEssentialParams(Strings{"e"});
    def.addOptionalParams(Strings{"o"});
    const ObjectRules rules(def);
    EXPECT_FALSE(rules.hasContextRule());
    EXPECT_TRUE(rules.getContexts().empty());
    EXPECT_TRUE(rules.isParamEssential("e"));
    // An empty context value and an omitted one must give the same answer.
    EXPECT_TRUE(rules.isParamEssential("e", ""));
    EXPECT_FALSE(rules.isParamOptional("e"));
    EXPECT_TRUE(rules.isParamAllowed("o", ""));
    EXPECT_FALSE(rules.isParamAllowed("unknown"));
    try {
        // The parameter e is known, so only the context value can be the cause of the refusal. The
        // error names the definition class and its index lookup, although the call is made on
        // ObjectRules.
        rules.isParamEssential("e", "a");
        ADD_FAILURE() << "a context value of a type without contexts was accepted";
    } catch (const data::invalid& e) {
        EXPECT_EQ("Unknown value 'a' of context rule parameter.", e.getMessage());
        EXPECT_EQ("ObjectRulesDef", e.className());
        EXPECT_EQ("getContextIndex", e.methodName());
    }
}

TEST(ObjectRules, OptionsWithoutContextRuleNameUseOption)
{
    // Allowed options alone are enough to give the type a context rule; no rule name is set here,
    // so the default one has to appear.
    ObjectRulesDef def;
    def.setAllowedOptions({"b", "a"});
    const ObjectRules rules(def);
    EXPECT_EQ("Option", rules.getContextRuleName());
    EXPECT_TRUE(rules.hasContextRule());
    EXPECT_THAT(rules.getContexts(), ElementsAre("a", "b"));
}

// One row per (parameter, context): essential and optional as the masks answer.
struct MaskRow
{
    std::string param;
    // An empty string asks for the no-context slot.
    std::string context;
    // Both flags false means that the parameter is not allowed there; no row sets both to true.
    bool essential;
    bool optional;
};

void expectMasks(const ObjectRules& p_rules, const std::vector<MaskRow>& p_rows,
                 const std::string& p_case)
{
    for (const MaskRow& row : p_rows) {
        SCOPED_TRACE(p_case + ": " + row.param + " in '" + row.context + "'");
        EXPECT_EQ(row.essential, p_rules.isParamEssential(row.param, row.context));
        EXPECT_EQ(row.optional, p_rules.isParamOptional(row.param, row.context));
        // Allowed is derived from the other two flags and has no column of its own: q in a is
        // neither essential nor optional, so it must not be allowed.
        EXPECT_EQ(row.essential || row.optional, p_rules.isParamAllowed(row.param, row.context));
        // Rows without a context also check the one-argument calls, which have to agree with
        // passing an empty string.
        if (row.context.empty()) {
            EXPECT_EQ(row.essential, p_rules.isParamEssential(row.param));
            EXPECT_EQ(row.optional, p_rules.isParamOptional(row.param));
        }
    }
}

// The two tables differ in the "both" and "oboth" rows for the empty context. "both" is essential
// in a and in b, so it is essential without a context when Mode is essential, but not when Mode is
// optional. p is essential in a only and therefore never reaches the no-context slot. "internal"
// is in no list, and the answer for it is false, not an exception.
TEST(ObjectRules, ContextMasksAndTheNoContextSlot)
{
    // With the context-rule parameter essential without context, what holds in every context
    // also holds without one, for the essential and for the optional masks.
    expectMasks(ObjectRules(contextDefinition(true)),
                {{"Mode", "", true, false},
                 {"e", "a", true, false},
                 {"e", "", true, false},
                 {"o", "b", false, true},
                 {"p", "a", true, false},
                 {"p", "b", false, false},
                 {"p", "", false, false},
                 {"both", "a", true, false},
                 {"both", "b", true, false},
                 {"both", "", true, false},
                 {"q", "b", false, true},
                 {"q", "a", false, false},
                 {"oboth", "", false, true},
                 {"internal", "a", false, false},
                 {"internal", "", false, false}},
                "Mode essential");
    // Otherwise the no-context slot holds only the non-context lists.
    expectMasks(ObjectRules(contextDefinition(false)),
                {{"Mode", "", false, true},
                 {"both", "a", true, false},
                 {"both", "b", true, false},
                 {"both", "", false, false},
                 {"oboth", "", false, false},
                 {"e", "", true, false}},
                "Mode optional");
}

TEST(ObjectRules, ParamsForContextListEssentialThenOptionalInNameOrder)
{
    // The list for a merges the non-context {Mode, e} with {p, both}. Name order puts capitals
    // before small letters, hence Mode, both, e, p.
    const ObjectRules rules(contextDefinition(true));
    EXPECT_THAT(rules.getParamsForContext("a", ObjectRules::ESSENTIAL_PARAMS),
                ElementsAre("Mode", "both", "e", "p"));
    EXPECT_THAT(rules.getParamsForContext("b", ObjectRules::OPTIONAL_PARAMS),
                ElementsAre("o", "oboth", "q"));
    EXPECT_THAT(rules.getParamsForContext("b", ObjectRules::ESSENTIAL_AND_OPTIONAL_PARAMS),
                ElementsAre("Mode", "both", "e", "o", "oboth", "q"));
    EXPECT_THROW(rules.getParamsForContext("c", 3), data::invalid);
    // The unknown context wins over the unknown parameter: with a valid context, a parameter that
    // is in no list just answers false.
    EXPECT_THROW(rules.isParamOptional("unknown", "c"), data::invalid);
}

TEST(ObjectRules, RestrictionsAndExtraRulesAreKept)
{
    ObjectRulesDef def;
    def.setObjectNameRestriction("[a-z]+");
    def.setParamNameRestriction("[A-Z]+");
    // Adding the same key twice is no error for extra rules; the later text replaces the earlier
    // one, unlike the essential lists, which refuse a second call.
    def.addExtraStringRule("Help", "first");
    def.addExtraStringRule("Help", "second");
    def.addExtraStrListRule("Menu", {"x", "y"});
    const ObjectRules rules(def);
    EXPECT_EQ("[a-z]+", rules.getObjectNameRestriction());
    EXPECT_EQ("[A-Z]+", rules.getParamNameRestriction());
    EXPECT_TRUE(rules.hasExtraRule("Help", ObjectRules::EXTRA_STRING_RULE));
    // The kind is part of the question: Help exists as a string rule, so asking for it as a list
    // rule gives false.
    EXPECT_FALSE(rules.hasExtraRule("Help", ObjectRules::EXTRA_STRLIST_RULE));
    EXPECT_TRUE(rules.hasExtraRule("Menu", ObjectRules::EXTRA_STRLIST_RULE));
    // A kind that matches neither constant used above gives false and does not throw.
    EXPECT_FALSE(rules.hasExtraRule("Help", 5));
    EXPECT_EQ("second", rules.getExtraRulesString("Help"));
    // Reading an absent key gives an empty string, or an empty list below, so callers need no
    // check beforehand.
    EXPECT_EQ("", rules.getExtraRulesString("Absent"));
    EXPECT_THAT(rules.getExtraRulesStrList("Menu"), ElementsAre("x", "y"));
    EXPECT_TRUE(rules.getExtraRulesStrList("Absent").empty());
}
} // namespace
} // namespace qor
