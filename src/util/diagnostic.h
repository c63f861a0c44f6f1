#ifndef RUKO_UTIL_DIAGNOSTIC_H
#define RUKO_UTIL_DIAGNOSTIC_H

#include "ruko_sdk/robot_error.h"

namespace ruko {

enum class DiagnosticStream { Out, Err };

/**
 * The one road for the few lines the library writes to standard output or error itself rather than to its
 * log. By default the formatted text (its line end included) goes to `stream`, flushed; the process-wide
 * setting sends it to the log sink at `level` instead, or drops it. Written whether or not a facade exists.
 */
void diagnostic(DiagnosticStream stream, ruko_robot_namespace::LOG_LEVEL level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace ruko

#endif
