#ifndef QORVDNCORE_VDNCOREEXTEXECUTION_H
#define QORVDNCORE_VDNCOREEXTEXECUTION_H

/*
 * The query functions for a host's script engine: plain C, callable from C and C++. They read the
 * object database of the running library; the host calls them only from the thread that drives
 * the library.
 *
 * Arguments: NUL-terminated byte strings. An object argument is a bare name (no "/" and no ":",
 * found with the database's single-object search) or a path ("" and "/" name the root). A null
 * argument is refused like any other failure.
 *
 * Results: a string function returns a new NUL-terminated string, or NULL when the call failed;
 * an int function returns 1 for true and 0 for false or failure. A failure is reported once
 * through the library's error reporter ("Error executing script command: ..."); no exception
 * ever leaves these functions.
 *
 * Who frees what: every non-NULL string returned here belongs to the caller, who releases it
 * exactly once with extsub_memory_freeString. Never use free() or delete on it: the library
 * allocates it with its own allocator. The argument strings stay the caller's; the functions
 * copy them before anything else and keep no pointer to them.
 */

#include "QORVDNCore/VDNCoreExport.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The parameter's value text; items of a comma list that are object paths become the paths'
 * last components. */
VDNCORE_EXPORT char* getParamValue(const char* p_object, const char* p_parameter);
/* "" when the parameter is not written to the object's state text, else as getParamValue. */
VDNCORE_EXPORT char* getParamValueInState(const char* p_object, const char* p_parameter);
VDNCORE_EXPORT char* getObjectType(const char* p_object);
/* The children of the type (all children when the type is ""), joined with ","; each is
 * "TYPE:name", or the type alone for a singleton. */
VDNCORE_EXPORT char* getObjectChildren(const char* p_object, const char* p_type);
/* The objects of the category under the object, like getObjectChildren; a parent that names no
 * object gives "". */
VDNCORE_EXPORT char* getObjectChildrenByCategory(const char* p_object, const char* p_category);
VDNCORE_EXPORT int isParameterInState(const char* p_object, const char* p_parameter);
VDNCORE_EXPORT int isObjectCategory(const char* p_object, const char* p_category);
/* 0 without any report when the object does not exist. */
VDNCORE_EXPORT int objectExists(const char* p_object);
/* The names of the non-internal parameters, in name order, joined with ",". */
VDNCORE_EXPORT char* getObjectParameters(const char* p_object);
/* p_request, in any case: "type", "value", "default value" or "allowed values" (sorted, joined
 * with ","); any other request gives "Unknown request". */
VDNCORE_EXPORT char* getObjectParameterInfo(const char* p_object, const char* p_parameter,
                                            const char* p_request);
/* The state text of the one object the whole text names (it is not split at commas). */
VDNCORE_EXPORT char* getState(const char* p_path);
/* The unit the preferred unit system shows the quantity type in ("" when none). */
VDNCORE_EXPORT char* getPreferredUnitFor(const char* p_quantityType);

/* Releases a string returned by the functions above; NULL is allowed and does nothing. */
VDNCORE_EXPORT void extsub_memory_freeString(char* p_string);

#ifdef __cplusplus
}
#endif

#endif
