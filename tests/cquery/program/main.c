/* A script engine's view of the database: every exported query, called through the C header on a
 * database built from the RULES fixture; each result string is checked and released. */

#include "QORVDNCore/VDNCoreExtExecution.h"

#include "host.h"

#include <stdio.h>
#include <string.h>

/* Object names are unique, so the queries can use a bare name such as "key" or "t1" as well as a
   full path. The table's title mixes plain text with an object path to show how path items are
   returned. */
static const char* const s_scene = "VIEW: main\n"
                                   "  Visibility = true\n"
                                   "  Title = Main view\n"
                                   "  LEGEND: key\n"
                                   "    Visibility = false\n"
                                   "  END\n"
                                   "END\n"
                                   "VIEW: flat\n"
                                   "  View Mode = 2D\n"
                                   "END\n"
                                   "REPORT:\n"
                                   "  Title = Results\n"
                                   "  TABLE: t1\n"
                                   "    Title = Summary, /VIEW:main/LEGEND:key\n"
                                   "    Rows = 5\n"
                                   "  END\n"
                                   "END\n";

/* Counts failed checks, not calls: one string query can add two, one for its value and one for its
   reports. */
static int s_failures = 0;

/* Checks a string result (expected NULL: the call must fail with one report holding the text
 * p_report) and releases it. */
static void expectString(const char* p_what, char* p_result, const char* p_expected,
                         const char* p_report)
{
    const int reports = host_report_count();
    /* NULL is tested before strcmp, which must not receive it. An expected NULL and an expected ""
       are different outcomes: failure against an empty answer. */
    if (p_expected == NULL ? p_result != NULL
                           : p_result == NULL || strcmp(p_result, p_expected) != 0) {
        printf("FAIL %s: got %s%s%s, expected %s%s%s\n", p_what, p_result ? "\"" : "",
               p_result ? p_result : "NULL", p_result ? "\"" : "", p_expected ? "\"" : "",
               p_expected ? p_expected : "NULL", p_expected ? "\"" : "");
        ++s_failures;
    }
    /* An expected error needs exactly one report, and p_report may be just a part of its text.
       Without an expected error, one report is already a failure, even if the value is right. */
    if (p_report == NULL ? reports != 0
                         : reports != 1 || strstr(host_last_report(), p_report) == NULL) {
        printf("FAIL %s: %d reports, last \"%s\"\n", p_what, reports, host_last_report());
        ++s_failures;
    }
    /* Released after the messages above have used it. Clearing the reports lets the next query
       start from zero. */
    extsub_memory_freeString(p_result);
    host_clear_reports();
}

static void expectInt(const char* p_what, int p_result, int p_expected)
{
    /* The integer queries have no expected error here, so a report fails the check whatever the
       result is. */
    if (p_result != p_expected || host_report_count() != 0) {
        printf("FAIL %s: got %d with %d reports, expected %d\n", p_what, p_result,
               host_report_count(), p_expected);
        ++s_failures;
    }
    host_clear_reports();
}

int main(int argc, char** argv)
{
    /* The argument count is tested first, so host_start never sees a missing file name. */
    if (argc != 2 || host_start(argv[1], s_scene) != 0) {
        printf("FAIL: the host could not load %s: %s\n", argc == 2 ? argv[1] : "(no RULES)",
               host_last_report());
        /* The report text is printed before this call, which destroys the reporter. The call is
           also made after a start that broke off halfway. */
        host_stop();
        return 1;
    }

    /* The empty string and "/" both name the root. */
    expectInt("objectExists root", objectExists(""), 1);
    expectInt("objectExists /", objectExists("/"), 1);
    expectInt("objectExists bare name", objectExists("key"), 1);
    expectInt("objectExists missing", objectExists("nothing"), 0);
    expectInt("isParameterInState", isParameterInState("main", "Visibility"), 1);
    expectInt("isObjectCategory", isObjectCategory("/VIEW:main", "graphics-object"), 1);
    /* The legend belongs to "annotation" instead, as the children query by category below shows. */
    expectInt("isObjectCategory not", isObjectCategory("key", "graphics-object"), 0);

    /* A path item is shortened to type and name, so "/VIEW:main/LEGEND:key" comes back as
       "LEGEND:key", while "Summary" is unchanged. */
    expectString("getParamValue path item", getParamValue("t1", "Title"), "Summary, LEGEND:key",
                 NULL);
    expectString("getParamValue plain", getParamValue("main", "Title"), "Main view", NULL);
    expectString("getParamValueInState", getParamValueInState("main", "Title"), "Main view", NULL);
    /* A parameter outside the current state gives an empty string and no report, unlike a missing
       object, which gives NULL and one report. */
    expectString("getParamValueInState not in state", getParamValueInState("flat", "Perspective"),
                 "", NULL);
    expectString("getObjectType", getObjectType("/REPORT"), "REPORT", NULL);
    expectString("getObjectType missing", getObjectType("nothing"), NULL,
                 "Error executing script command: Object nothing was not found in the VDN "
                 "database.");
    /* The views come in the order in which the scene creates them. */
    expectString("getObjectChildren", getObjectChildren("/", "VIEW"), "VIEW:main,VIEW:flat", NULL);
    expectString("getObjectChildren singleton", getObjectChildren("", "REPORT"), "REPORT", NULL);
    expectString("getObjectChildrenByCategory", getObjectChildrenByCategory("main", "annotation"),
                 "LEGEND:key", NULL);
    /* A missing parent is no error for this query: the list is simply empty. */
    expectString("getObjectChildrenByCategory no parent",
                 getObjectChildrenByCategory("/VIEW:nothing", "annotation"), "", NULL);
    /* The order is not that of the scene, which sets Title before Rows. */
    expectString("getObjectParameters", getObjectParameters("t1"), "Rows,Title", NULL);
    expectString("getObjectParameterInfo type", getObjectParameterInfo("t1", "Rows", "Type"),
                 "Integer", NULL);
    /* The request word is matched without regard to case. The answer is the default 10, not the 5
       that the scene sets. */
    expectString("getObjectParameterInfo default",
                 getObjectParameterInfo("t1", "Rows", "DEFAULT VALUE"), "10", NULL);
    expectString("getObjectParameterInfo allowed",
                 getObjectParameterInfo("main", "Visibility", "allowed values"), "false,true",
                 NULL);
    /* An unknown request is answered with a text and no report, whereas the unknown parameter in
       the next check gives NULL and a report. */
    expectString("getObjectParameterInfo unknown", getObjectParameterInfo("t1", "Rows", "size"),
                 "Unknown request", NULL);
    expectString("getObjectParameterInfo missing", getObjectParameterInfo("t1", "Nope", "type"),
                 NULL, "Parameter Nope does not exist for object t1.");
    /* The legend is shown inside its parent. The scene sets no title for it, so "Legend" is the
       default from the RULES. */
    expectString("getState", getState("/VIEW:main/LEGEND:key"),
                 "\n---------------------------------------------------\nVIEW:main\n  "
                 "LEGEND:key\n    Title = Legend\n    Visibility = false\n  END\nEND\n\n"
                 "Scheduler list for LEGEND:key\n",
                 NULL);
    expectString("getPreferredUnitFor", getPreferredUnitFor("Pressure"), "Pa", NULL);

    host_stop();
    printf("%s: %d failures\n", s_failures == 0 ? "PASS" : "FAIL", s_failures);
    /* The exit code tells the test runner the outcome; the printed count is for the reader. */
    return s_failures == 0 ? 0 : 1;
}
