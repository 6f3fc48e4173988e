#ifndef CQUERY_HOST_H
#define CQUERY_HOST_H

/* The host side of the test, as a host application provides it to its script engine: brings the
 * library up, loads the RULES file and processes the command text that builds the database. */

#ifdef __cplusplus
extern "C" {
#endif

/* 0 when the RULES were loaded and the text ran without a report. */
int host_start(const char* p_rulesFile, const char* p_vdn);
void host_stop(void);
/* The reports delivered since the last clear, and the text of the last one ("" when none). */
int host_report_count(void);
const char* host_last_report(void);
void host_clear_reports(void);

#ifdef __cplusplus
}
#endif

#endif
