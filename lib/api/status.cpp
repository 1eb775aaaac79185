/*
 * Turns status codes and the library version into values a caller can print or compare.
 */
#include "quillmarsh/qmsh.h"

const char* qmsh_status_name(qmsh_status status) {
    // Without a default label, a compiler can warn when an enumerator has no case here.
    switch (status) {
    case QMSH_OK: return "QMSH_OK";
    case QMSH_ERROR_NULL_POINTER: return "QMSH_ERROR_NULL_POINTER";
    case QMSH_ERROR_BAD_ARGUMENT: return "QMSH_ERROR_BAD_ARGUMENT";
    case QMSH_ERROR_OUTPUT_TOO_SMALL: return "QMSH_ERROR_OUTPUT_TOO_SMALL";
    case QMSH_ERROR_OUT_OF_MEMORY: return "QMSH_ERROR_OUT_OF_MEMORY";
    case QMSH_ERROR_TRUNCATED_INPUT: return "QMSH_ERROR_TRUNCATED_INPUT";
    case QMSH_ERROR_WRITE_FAILED: return "QMSH_ERROR_WRITE_FAILED";
    case QMSH_ERROR_BAD_STATE: return "QMSH_ERROR_BAD_STATE";
    case QMSH_ERROR_TOO_LARGE: return "QMSH_ERROR_TOO_LARGE";
    case QMSH_ERROR_REACHES_BEFORE_ENTRY: return "QMSH_ERROR_REACHES_BEFORE_ENTRY";
    }
    // Reached by a value outside the enumeration, such as a cast integer, so the result is never
    // null.
    return "QMSH_UNKNOWN_STATUS";
}

const char* qmsh_version_string(void) { return QMSH_VERSION_STRING; }

unsigned qmsh_version_number(void) { return QMSH_VERSION_NUMBER; }
