// Every error that ends a load of the viewer's RULES, each made by changing one line of the
// fixture: the exact error, and what the failed load leaves behind (nothing rolled back, the
// parser not switched to recording).

#include "RulesTestSupport.h"

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>

namespace qor
{
namespace rulestest
{
namespace
{
using Strings = std::vector<std::string>;

// A complete load registers these nine global parameters. The test compares whole vectors, so
// order counts: the names stand in the sorted order in which the factory returns them, and a new
// global in the fixture must be inserted at its sorted place.
const Strings s_allGlobals = {"A",          "B",           "Colour",       "Input Objects",
                              "Line Width", "Perspective", "Session File", "Title",
                              "Visibility"};
// Sorted by name as well, which is not the order of registration: a load can stop with ADDER,
// LEGEND and VIEW present while REPORT is still absent.
const Strings s_allTypes = {"ADDER", "LEGEND", "REPORT", "SESSION", "TABLE", "VIEW"};

// One expected failure. The rows fill these fields by position, so a field added or moved here
// must be added or moved in every row.
struct ErrorRow
{
    std::string variant; // file under fixtures/rules
    bool extended;       // the viewer's AdditionalRules, else the defaults
    // Compared with Error::kind(). The test catches the base class Error, so this string is what
    // tells one concrete error type from another.
    std::string kind;
    std::string className;
    std::string method;
    std::string message;
    // Shows how far the load got: an empty list means it stopped before any type was registered,
    // {"ADDER"} that one type was complete when the next one failed.
    Strings typesLeft;   // object types in the factory afterwards
    Strings globalsLeft; // parameter prototypes in the factory afterwards
};

// The table is a static inside a function, built on the first call and shared by the parameterised
// test and the check of the fixture files. It copies s_allTypes and s_allGlobals, which must
// therefore stay defined above it.
const std::vector<ErrorRow>& errorRows()
{
    // The leftovers follow from the stopping point. Failing on the local type 'overlay' leaves
    // 'Visibility' as the one global, while an error inside an object definition leaves all nine.
    // The orphan row leaves all six types too, because that check follows the registration of
    // every type. The row for "viewer_rules.vdn" uses the unchanged fixture and fails solely
    // because the default AdditionalRules do not support a PARAMETER inside a CONTEXT.
    static const std::vector<ErrorRow> rows = {
        {"viewer_rules_orphan_type.vdn", true, "vdn::invalid", "VDNRules", "process",
         "The following types have not been declared as allowed children of any type nor do "
         "they have an allowed parent type defined:\nLEGEND.",
         s_allTypes, s_allGlobals},
        {"viewer_rules_duplicate_type.vdn",
         true,
         "data::duplicate",
         "ObjectFactory",
         "addObject",
         "Duplicate data: VDNObject type 'VIEW' already exists.",
         {"ADDER", "LEGEND", "REPORT", "TABLE", "VIEW"},
         s_allGlobals},
        {"viewer_rules_unknown_local_type.vdn",
         true,
         "vdn::invalid",
         "VDNRules",
         "checkIsValidSchedulerType",
         "Scheduler type 'overlay' is not recognized.",
         {},
         {"Visibility"}},
        {"viewer_rules_remote_without_local.vdn",
         true,
         "vdn::invalid",
         "VDNRules",
         "checkSchedulerTypes",
         "The local type is empty and the remote type is not for parameter 'Input Objects'.",
         {},
         {"A", "B", "Colour", "Line Width", "Perspective", "Title", "Visibility"}},
        {"viewer_rules_ignore_global_in_context.vdn",
         true,
         "vdn::invalid",
         "VDNRules",
         "ignoreTemplateDefinition",
         "The rules object '/RULES/OBJECT:VIEW/CONTEXT:3D/PARAMETER:Camera Distance' contains "
         "the parameter 'Ignore Global Definition'.  This may only be specified in a PARAMETER "
         "that is a direct child of OBJECT or SINGLETON.",
         {"ADDER"},
         s_allGlobals},
        {"viewer_rules_unlisted_class.vdn",
         true,
         "vdn::invalid",
         "VDNRules",
         "createVDNObject",
         "VDN Object class 'PieChartObject' is not recognized.",
         {"ADDER", "LEGEND", "VIEW"},
         s_allGlobals},
        {"viewer_rules_unregistered_class.vdn",
         true,
         "data::notFound",
         "ObjectFactory",
         "createBaseType",
         "Could not find base type: ChartObject",
         {"ADDER", "LEGEND", "VIEW"},
         s_allGlobals},
        {"viewer_rules_class_not_data.vdn",
         true,
         "internal::error",
         "VDNRules",
         "createVDNObject",
         "Bad cast of VDNObject 'ReportCellObject' to DataVDNObject.",
         {"ADDER", "LEGEND", "VIEW"},
         s_allGlobals},
        {"viewer_rules_undeclared_scheduler.vdn",
         true,
         "vdn::invalid",
         "VDNRules",
         "parseObjectRules",
         "Scheduler type 'lighting' is not recognized.",
         {},
         s_allGlobals},
        {"viewer_rules_scheduler_twice.vdn",
         true,
         "data::duplicate",
         "GenericVDNObject",
         "addSchedulerObject",
         "Duplicate data: Scheduler type 'data' already exists.",
         {},
         s_allGlobals},
        {"viewer_rules_function_scheduler_not_own.vdn",
         true,
         "vdn::invalid",
         "VDNRules",
         "parseObjectRules",
         "Scheduler type 'transform' is not recognized.",
         {},
         s_allGlobals},
        {"viewer_rules_function_not_triplets.vdn",
         true,
         "vdn::invalid",
         "VDNRules",
         "parseObjectRules",
         "Calculate function specification requires triplets, (4).",
         {},
         s_allGlobals},
        {"viewer_rules_odd_links.vdn",
         true,
         "vdn::invalid",
         "VDNRules",
         "parseObjectRules",
         "Odd number of scheduler types specified, (3).",
         {},
         s_allGlobals},
        {"viewer_rules_cyclic_links.vdn",
         true,
         "vdn::invalid",
         "VDNRules",
         "parseObjectRules",
         "The scheduler links of object type 'ADDER' form a cycle: data -> display -> data.",
         {},
         s_allGlobals},
        {"viewer_rules_link_not_own.vdn",
         true,
         "vdn::invalid",
         "VDNRules",
         "parseObjectRules",
         "Scheduler type 'transform' is not recognized.",
         {},
         s_allGlobals},
        {"viewer_rules_unknown_category.vdn",
         true,
         "internal::badParam",
         "Category",
         "setCategory",
         "Category '3d-object' is not recognized.",
         {},
         s_allGlobals},
        {"viewer_rules_scheduler_on_data_class.vdn",
         true,
         "data::invalid",
         "DataVDNObject",
         "addScheduler",
         "Cannot add scheduler to type DataVDNObject.",
         {},
         s_allGlobals},
        {"viewer_rules_unknown_context.vdn",
         true,
         "vdn::invalid",
         "VDNRules",
         "parseObject",
         "Object Context '1D' is not recognized.",
         {"ADDER"},
         s_allGlobals},
        {"viewer_rules.vdn",
         false,
         "vdn::invalid",
         "VDNRules",
         "postprocessLocalParamMaps",
         "Invalid PARAMETER definition in RULES:\n'/RULES/OBJECT:VIEW/CONTEXT:3D/Camera "
         "Distance'\nThis application does not support PARAMETER definitions as children of "
         "CONTEXT objects.",
         {"ADDER"},
         s_allGlobals},
        {"viewer_rules_context_param_without_definition.vdn",
         true,
         "vdn::invalid",
         "VDNRules",
         "postprocessLocalParamMaps",
         "PARAMETER definition missing from RULES. \n'/RULES/OBJECT:VIEW/CONTEXT:2D/"
         "PARAMETER:Camera Distance'\ndoes not exist and there is no outer scoped definition to "
         "default to.",
         {"ADDER"},
         s_allGlobals},
        {"viewer_rules_listed_param_without_definition.vdn",
         true,
         "data::notFound",
         "ObjectFactory",
         "createParam",
         "Could not find parameter: Font",
         {"ADDER", "VIEW"},
         s_allGlobals},
    };
    return rows;
}

// The factory lists parameter names only through a filter, so this one lets every definition pass
// to obtain the full list.
class AcceptAll : public ObjectFactory::ParamFilter
{
public:
    bool accept(const ParamDefinition*) override { return true; }
};

// Asks the singleton directly because factory() is a protected member of the fixture class and out
// of reach for a free function.
Strings globalParams()
{
    AcceptAll all;
    return ObjectFactory::instance()->getFilteredParamNames(all);
}

// A file that cannot be opened gives an empty vector and no error, so callers have to check the
// size. Line ends are dropped, and a last line without one is still returned.
Strings readLines(const std::string& p_file)
{
    std::ifstream in(fixture(p_file));
    Strings lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// RulesTest resets the singletons around each row, so whatever the factory holds after a failure
// comes from that row's load alone.
class RulesLoaderErrors : public RulesTest, public ::testing::WithParamInterface<ErrorRow>
{
};

TEST_P(RulesLoaderErrors, StopsAtTheFirstErrorAndKeepsWhatWasRegistered)
{
    const ErrorRow& row = GetParam();
    const AdditionalRules rules = row.extended ? viewerRules() : AdditionalRules();
    // A try block is used instead of EXPECT_THROW because the fields of the caught error are
    // compared one by one. An exception not derived from Error escapes and fails the test.
    try {
        loadFile(row.variant, rules);
        // FAIL returns from the test body, so the checks of the leftovers are skipped when the
        // load unexpectedly succeeds.
        FAIL() << "loaded without error";
    } catch (const Error& e) {
        EXPECT_EQ(row.kind, e.kind());
        EXPECT_EQ(row.className, e.className());
        EXPECT_EQ(row.method, e.methodName());
        EXPECT_EQ(row.message, e.getMessage());
        EXPECT_EQ(errtype::error, e.getErrorType());
    }
    // These checks run after the catch block, on the state the failed load left in the singletons.
    EXPECT_EQ(row.typesLeft, factory()->getObjectTypes());
    EXPECT_EQ(row.globalsLeft, globalParams());
    // The same four categories are expected in every row, even where the second global parameter
    // already failed. They must thus be known before the PARAMETER objects are processed.
    EXPECT_EQ((Strings{"annotation", "application-object", "graphics-object", "report-object"}),
              Category::getCategories());
    // A complete load ends with recording switched on, so false here shows that the failed load
    // never reached that step.
    EXPECT_FALSE(VDNInterface::instance()->getVDNAPI()->isRecordingChanges());
}

INSTANTIATE_TEST_SUITE_P(ViewerRulesVariants, RulesLoaderErrors, ::testing::ValuesIn(errorRows()),
                         [](const ::testing::TestParamInfo<ErrorRow>& p_info) {
                             // Cuts the four characters of ".vdn", since a test name may hold only
                             // letters, digits and underscores: "viewer_rules_odd_links.vdn"
                             // becomes "viewer_rules_odd_links". Variant names must keep to these
                             // characters and to a four-character ending.
                             std::string name =
                                 p_info.param.variant.substr(0, p_info.param.variant.size() - 4);
                             // Names must be unique within the suite. The suffix keeps a file
                             // apart from itself when it is listed with both kinds of rules; the
                             // present row becomes "viewer_rules_basic_rules".
                             if (!p_info.param.extended)
                                 name += "_basic_rules";
                             return name;
                         });

// Each variant is the fixture with exactly one line changed, so a row tests one error only.
TEST(RulesFixtureVariants, EachDiffersFromTheFixtureInOneLine)
{
    const Strings base = readLines("viewer_rules.vdn");
    // Stops at once if the fixture could not be read, which readLines would report only as an
    // empty vector.
    ASSERT_GT(base.size(), 100u);
    for (const ErrorRow& row : errorRows()) {
        // This row differs by its rules and not by its text, so it would count zero changed lines.
        if (row.variant == "viewer_rules.vdn")
            continue;
        const Strings variant = readLines(row.variant);
        // Must be an ASSERT: the loop below indexes both vectors up to the size of base and would
        // run past the end of a shorter variant. It also means that a variant replaces a line in
        // place and never adds or removes one.
        ASSERT_EQ(base.size(), variant.size()) << row.variant;
        std::size_t changed = 0;
        for (std::size_t line = 0; line < base.size(); ++line)
            changed += base[line] != variant[line] ? 1 : 0;
        EXPECT_EQ(1u, changed) << row.variant;
    }
}

// The counterpart to the error table: with these rules the unchanged fixture loads completely, so
// a variant's error stems from its changed line.
TEST_F(RulesTest, TheFixtureLoadsWithTheViewersRules)
{
    loadFile("viewer_rules.vdn", viewerRules());
    EXPECT_EQ(s_allTypes, factory()->getObjectTypes());
    EXPECT_EQ(s_allGlobals, globalParams());
    EXPECT_TRUE(VDNInterface::instance()->getVDNAPI()->isRecordingChanges());
    // Recording starts only once the rules are in, so the load itself leaves no entries in the
    // change list.
    EXPECT_TRUE(VDNInterface::instance()->getVDNAPI()->getVDNChangeList().empty());
}

TEST_F(RulesTest, ASecondLoadFailsAtTheFirstGlobalParameterAndKeepsTheFirstLoad)
{
    loadFile("viewer_rules.vdn", viewerRules());
    // Taken before the second attempt and compared by address at the end, which proves that the
    // rules object of VIEW was not replaced.
    const ObjectRules* viewRules = factory()->getObjectRules("VIEW");
    try {
        // Processes the model the interpreter already holds, without reading the file again.
        // 'Visibility' is the first global parameter reached, so no object type is touched.
        VDNInterface::instance()->processRules(viewerRules());
        FAIL() << "a second load was accepted";
    } catch (const data::duplicate& e) {
        EXPECT_EQ("Duplicate data: Parameter 'Visibility' already exists.", e.getMessage());
        EXPECT_EQ("ObjectFactory", e.className());
    }
    EXPECT_EQ(s_allTypes, factory()->getObjectTypes());
    EXPECT_EQ(s_allGlobals, globalParams());
    EXPECT_EQ(viewRules, factory()->getObjectRules("VIEW"));
}

TEST_F(RulesTest, AnEmptyModelIsRefused)
{
    try {
        // The constructor itself must throw, as process() is not called here, although the error
        // names "process" as its method.
        VDNRules loader(refcnt_ptr<TreeAndLeafReadModel>(), AdditionalRules(), factory());
        FAIL() << "a loader without a model was built";
    } catch (const internal::nullPointer& e) {
        EXPECT_EQ("Null pointer to refcnt_ptr<TreeAndLeafReadModel>.", e.getMessage());
        EXPECT_EQ("VDNRules", e.className());
        EXPECT_EQ("process", e.methodName());
        EXPECT_EQ(errtype::error, e.getErrorType());
    }
}
} // namespace
} // namespace rulestest
} // namespace qor
