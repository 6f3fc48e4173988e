// The loader's order of work, the allowed-parent check, the prototypes it builds and its speed.

#include "RulesTestSupport.h"

#include "QORVDNCore/GenericVDNObject.h"
#include "QORVDNCore/ObjectRules.h"

#include "QORUtilities/OperationTimer.h"

#include <gmock/gmock.h>

#include <chrono>

namespace qor
{
namespace rulestest
{
namespace
{
using ::testing::ElementsAre;
using Strings = std::vector<std::string>;

// Wraps definitions in a minimal RULES object with the single scheduler type 'data'. The body must
// end each line with a newline, the last one too, because END is appended directly; an empty body
// is valid. Classes are a parameter so that a test can leave GenericVDNObject out.
std::string rulesText(const std::string& p_body,
                      const std::string& p_classes = "GenericVDNObject, DataVDNObject")
{
    return "RULES:\n  SchedulerTypes = data\n  VDNObjectClasses = " + p_classes + "\n" + p_body +
           "END\n";
}

class RulesLoader : public RulesTest
{
protected:
    // Turns the outcome of a load into a string, so one comparison covers both the wrong message
    // and the missing error. Nothing is undone after a failure, and tests can still look at what
    // the factory kept.
    std::string errorOf(const std::string& p_text, const AdditionalRules& p_rules = {})
    {
        try {
            loadText(p_text, p_rules);
        } catch (const Error& e) {
            return e.getMessage();
        }
        return "no error";
    }
};

TEST_F(RulesLoader, WithoutObjectDefinitionsOnlyTheGlobalParametersAreRegistered)
{
    loadText(rulesText("  PARAMETER: p\n  END\n  PARAMETER: q\n  END\n"));
    EXPECT_TRUE(factory()->getObjectTypes().empty());
    // The caller owns what createParam returns, hence the unique_ptr. The empty definition of q
    // shows that 'string' is the default type.
    EXPECT_EQ("string", std::unique_ptr<ParamDefinition>(factory()->createParam("q"))->getType());

    // Data without "/RULES" define nothing at all.
    destroySingletons();
    loadText("VIEW: v\n  p = 1\nEND\n");
    EXPECT_TRUE(factory()->getObjectTypes().empty());
    EXPECT_THROW(factory()->createParam("q"), data::notFound);
}

TEST_F(RulesLoader, TypesWithoutParentAreListedInNameOrderOnce)
{
    // ZED has no parent and is in no child list. MID names a child, which gives MID itself no
    // parent, and the undefined child type is not reported. CHILD passes through HOLDER's child
    // list, HOLDER through its own parent list. ROOT and RULES have neither and are still not
    // reported.
    const std::string body = "  OBJECT: ZED\n  END\n"
                             "  OBJECT: MID\n    Optional Child List = NEVER DEFINED\n  END\n"
                             "  OBJECT: CHILD\n  END\n"
                             "  OBJECT: ROOT\n  END\n"
                             "  SINGLETON: RULES\n  END\n"
                             "  OBJECT: HOLDER\n    Allowed Parent List = ROOT\n"
                             "    Optional Child List = CHILD\n  END\n";
    // MID comes before ZED although ZED is defined first.
    EXPECT_EQ("The following types have not been declared as allowed children of any type nor "
              "do they have an allowed parent type defined:\nMID,ZED.",
              errorOf(rulesText(body)));
    // The check runs after every prototype was registered.
    EXPECT_THAT(factory()->getObjectTypes(),
                ElementsAre("CHILD", "HOLDER", "MID", "ROOT", "RULES", "ZED"));
}

TEST_F(RulesLoader, TheClassDefaultsToGenericVDNObjectWhichMustBeListed)
{
    // Names no object class, so the loader has to fall back on its default. The parameter is local
    // to the type, which leaves no global behind to collide in a later load.
    const std::string body = "  SINGLETON: ONE\n    Allowed Parent List = ROOT\n"
                             "    Optional Parameter List = p\n"
                             "    PARAMETER: p\n    END\n  END\n";
    loadText(rulesText(body));
    std::unique_ptr<VDNObject> object(factory()->createObject("ONE", "ONE"));
    EXPECT_NE(nullptr, dynamic_cast<GenericVDNObject*>(object.get()));
    EXPECT_TRUE(object->isSingleton());
    EXPECT_EQ("ONE", object->getType());

    // The first load registered ONE, so the next one starts from an empty factory. The two failing
    // loads below need no reset between them, because the type is refused before it is registered.
    destroySingletons();
    EXPECT_EQ("VDN Object class 'GenericVDNObject' is not recognized.",
              errorOf(rulesText(body, "DataVDNObject")));
    // Without any VDNObjectClasses setting the default class is refused just as when the list
    // omits it.
    EXPECT_EQ("VDN Object class 'GenericVDNObject' is not recognized.",
              errorOf("RULES:\n" + body + "END\n"));
}

TEST_F(RulesLoader, ParametersAreMadeOncePerNameAndInternalWinsOverTheLists)
{
    // Here b is both essential and optional, and c both essential and internal. The definitions of
    // a and b are global, that of c is local to the type.
    const std::string body = "  PARAMETER: b\n  END\n  PARAMETER: a\n  END\n"
                             "  OBJECT: T\n    Allowed Parent List = ROOT\n"
                             "    Essential Parameter List = c, b\n"
                             "    Optional Parameter List = b, a\n"
                             "    Internal Parameter List = c\n"
                             "    PARAMETER: c\n    END\n  END\n";
    loadText(rulesText(body));
    EXPECT_THAT(paramNames("T", VDNObject::ALL_PARAMS), ElementsAre("a", "b", "c"));
    // Being internal outranks being essential for c, and the doubly listed b does not turn up
    // here.
    EXPECT_THAT(paramNames("T", VDNObject::INTERNAL_PARAMS), ElementsAre("c"));
    // Without the extended rules and without CONTEXT parameters: no per-type rules.
    EXPECT_EQ(nullptr, factory()->getObjectRules("T"));
}

TEST_F(RulesLoader, TheContextRuleParameterIsMadeOnlyWhenTheRulesGiveNone)
{
    // Three cases: LISTED names a context rule whose global definition has no allowed values,
    // UNLISTED has options but lists no parameter, and GLOBAL names a context rule whose global
    // definition brings its own allowed values.
    const std::string body =
        "  PARAMETER: Style\n    Local Type = data\n  END\n"
        "  PARAMETER: Shape\n    Allowed String List = round, square, oval\n  END\n"
        "  OBJECT: LISTED\n    Allowed Parent List = ROOT\n    Allowed Option List = b, a\n"
        "    Context Rule = Style\n    Essential Parameter List = Style\n"
        "    CONTEXT: a\n    END\n  END\n"
        "  OBJECT: UNLISTED\n    Allowed Parent List = ROOT\n    Allowed Option List = x\n  END\n"
        "  OBJECT: GLOBAL\n    Allowed Parent List = ROOT\n    Allowed Option List = oval\n"
        "    Context Rule = Shape\n    Optional Parameter List = Shape\n  END\n";
    AdditionalRules extended;
    extended.extendedRules = true;
    loadText(rulesText(body), extended);

    const auto made = objectParamRules("LISTED", "Style");
    EXPECT_EQ("String", made->m_type);
    // The default is the first option as written in "b, a", not the first in sorted order.
    EXPECT_EQ("b", made->m_default);
    EXPECT_EQ((std::set<std::string>{"a", "b"}), made->m_allowedValues);
    EXPECT_EQ("data", made->m_localType); // the only field taken from the global namesake
    EXPECT_EQ("Other", made->m_category);

    // Options alone do not create the parameter; it must also be in a parameter list. The object
    // rules nevertheless report the default context rule name, 'Option'.
    EXPECT_TRUE(paramNames("UNLISTED", VDNObject::ALL_PARAMS).empty());
    EXPECT_EQ("Option", factory()->getObjectRules("UNLISTED")->getContextRuleName());

    // A global definition with allowed values is used as it is.
    EXPECT_EQ("round", objectParamRules("GLOBAL", "Shape")->m_default);
}

TEST_F(RulesLoader, ContextsNeedAllowedOptions)
{
    // The type has a CONTEXT but no Allowed Option List, so no context name can match. The error
    // comes while the object is parsed, before the type reaches the factory.
    const std::string body = "  OBJECT: T\n    Allowed Parent List = ROOT\n"
                             "    CONTEXT: a\n    END\n  END\n";
    EXPECT_EQ("Object Context 'a' is not recognized.", errorOf(rulesText(body)));
    EXPECT_FALSE(factory()->hasObject("T"));
}

TEST_F(RulesLoader, ObjectRulesComeWithTheExtendedRulesOrWithContextParameters)
{
    // The context holds a parameter list but no PARAMETER definition of its own, so the presence
    // of object rules depends on the extended rules alone.
    const std::string body = "  PARAMETER: p\n  END\n"
                             "  OBJECT: T\n    Allowed Parent List = ROOT\n"
                             "    Allowed Option List = a, b\n"
                             "    Essential Parameter List = Option\n"
                             "    CONTEXT: a\n      Optional Parameter List = p\n    END\n  END\n";
    loadText(rulesText(body));
    EXPECT_EQ(nullptr, factory()->getObjectRules("T"));

    // Needed because the same text is loaded again, and the global p would otherwise be refused as
    // a duplicate.
    destroySingletons();
    AdditionalRules extended;
    extended.extendedRules = true;
    loadText(rulesText(body), extended);
    const ObjectRules* rules = factory()->getObjectRules("T");
    ASSERT_NE(nullptr, rules);
    // Optional Parameter List in CONTEXT a allows p there and nowhere else, so option b rejects
    // it.
    EXPECT_TRUE(rules->isParamOptional("p", "a"));
    EXPECT_FALSE(rules->isParamAllowed("p", "b"));
}

// A definition of 500 types over 2,000 global parameters, each type listing 20 of them and
// defining two locally, one context-dependent.
std::string largeDefinition()
{
    std::string text = "RULES:\n  SchedulerTypes = data, display\n"
                       "  VDNObjectClasses = GenericVDNObject\n  Categories = big\n";
    for (int param = 0; param < 2000; ++param)
        text += "  PARAMETER: P" + std::to_string(param) +
                "\n    Parameter Type = Float\n    Default = 1\n    Local Type = data\n  END\n";
    for (int type = 0; type < 500; ++type) {
        // Picks twenty different globals per type: the offsets run from 0 to 19 * 97 = 1843, below
        // 2000, so none repeats after the modulo. Type 0 lists P0, P97 up to P1843; type 499
        // starts at 3493 % 2000, P1493. Every index stays within the 2,000 defined parameters.
        std::string list;
        for (int item = 0; item < 20; ++item)
            list += (item ? ", P" : "P") + std::to_string((type * 7 + item * 97) % 2000);
        // Each type lists Option, which the loader makes from the allowed options, then the twenty
        // globals and the local L1 and L2. CONTEXT a overrides the default of L1, 3 instead of 2,
        // which exercises the per-context rules as well.
        text += "  OBJECT: TYPE" + std::to_string(type) +
                "\n    Scheduler = data, display\n    Scheduler Links = data, display\n"
                "    Category = big\n    Allowed Parent List = ROOT\n"
                "    Allowed Option List = a, b\n    Essential Parameter List = Option, " +
                list + "\n    Optional Parameter List = L1, L2\n" +
                "    PARAMETER: L1\n      Default = 2\n    END\n"
                "    PARAMETER: L2\n    END\n"
                "    CONTEXT: a\n      PARAMETER: L1\n        Default = 3\n      END\n    END\n"
                "  END\n";
    }
    return text + "END\n";
}

TEST_F(RulesLoader, ALargeDefinitionLoadsInLinearTime)
{
    // Parsing the text is finished before the clock starts, so the bound covers the loader alone.
    m_parser = std::make_unique<VDNAPI>();
    m_parser->loadVDNData(linesOf(largeDefinition()));
    AdditionalRules extended;
    extended.extendedRules = true;
    // Removes records of earlier operations, which would otherwise show up in the list of sections
    // checked below.
    OperationTimer::clearRecords();
    const auto start = std::chrono::steady_clock::now();
    VDNRules(m_parser->getTreeModel(), extended, factory()).process();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Well under a second optimised; the bound leaves room for sanitizer builds on a busy
    // machine while still catching a quadratic step.
    EXPECT_LT(elapsed, std::chrono::milliseconds(10000));
    EXPECT_EQ(500u, factory()->getObjectTypes().size());
    // Option, twenty globals, L1 and L2 make 23; a smaller number would mean that a listed name
    // was lost.
    EXPECT_EQ(23u, paramNames("TYPE499", VDNObject::ALL_PARAMS).size());

    Strings sections;
    // Other timers may have written records during the load, so only those of the loader's own
    // timer are kept, in the order recorded.
    for (const OperationTimer::Record& record : OperationTimer::records())
        if (record.timerName == "VDNRules::process")
            sections.push_back(record.sectionName);
    // Fixes the order of the phases: plain settings first, then global parameters, then objects,
    // which rely on both. The last record has an empty section name.
    EXPECT_THAT(sections, ElementsAre("process param=value settings in /RULES",
                                      "process PARAMETER objects in /RULES",
                                      "process OBJECT and SINGLETON objects", ""));
}
} // namespace
} // namespace rulestest
} // namespace qor
