#ifndef RUKO_SDK_LOGGING_H
#define RUKO_SDK_LOGGING_H

#include <string>

#include "ruko_sdk/robot_error.h"
#include "ruko_sdk/ruko_sdk_export.h"

/**
 * Process-wide control of everything the library writes, and the texts of its codes.
 *
 * The library writes on two roads: its log lines (every line of the log sink, "sdk log: ..." and the like)
 * and a few diagnostic lines of its own (codec failures, traces of some calls and of track files). By default
 * log lines go to standard output, one per line, and diagnostics to the standard output or error they name;
 * nothing is filtered. The functions below change that for the whole process (every facade), may be called
 * at any time from any thread, also before the first ServiceInterface exists, and each returns 0 or
 * ErrCode_ParamError.
 *
 * To receive every line and print nothing, before the first facade:
 *
 *     ruko::setLogCallback(myCallback, myArg);
 *     ruko::setDiagnosticOutput(ruko::DiagnosticOutput::LogSink);
 *
 * Log lines are produced only once the first facade exists; diagnostics at any time.
 */
namespace ruko {

/** Where diagnostic lines go. */
enum class DiagnosticOutput : int {
  Streams = 0,  ///< standard output or error, as named by each line (the default)
  LogSink = 1,  ///< the log sink (the callback, or standard output without one), at the line's level
  Silent = 2,   ///< nowhere
};

/**
 * The process's log callback: every log line (and diagnostics routed to the sink) goes to `callback` with
 * `arg`, on the thread that logs, one line at a time; null returns lines to standard output.
 * ServiceInterface::robotServiceRegisterLogPrintCallback sets this same callback.
 * @param callback receives (level, text, arg) for each line; null for standard output
 * @param arg passed back to `callback` unchanged
 * @return 0
 */
RUKO_SDK_API int setLogCallback(RobotLogPrintCallback callback, void* arg);

/**
 * Drops log and diagnostic lines less severe than `minimum`, in the order LL_DEBUG < LL_INFO < LL_WARN <
 * LL_ERROR < LL_FATAL. LL_DEBUG drops nothing (the default). A value outside the enumeration gives
 * ErrCode_ParamError and changes nothing.
 * @param minimum the least severe level that still passes
 * @return 0, or ErrCode_ParamError
 */
RUKO_SDK_API int setLogLevel(ruko_robot_namespace::LOG_LEVEL minimum);

/**
 * Where diagnostic lines go from now on. A value outside the enumeration gives ErrCode_ParamError.
 * @param output streams (the default), the log sink, or nowhere
 * @return 0, or ErrCode_ParamError
 */
RUKO_SDK_API int setDiagnosticOutput(DiagnosticOutput output);

/**
 * What a code returned by the library means, in English, for every code: the description table of
 * ServiceInterface::getErrDescByCode where it has one; for 21001..21299 "move ended by controller event N
 * (name)", for 22001..22999 "move ended by hardware event N (name)", and the other move-ending codes by
 * their event; for 10023 the controller's refusal, followed by `controllerMessage` when not empty. A code
 * the library never returns reads "unknown error code N".
 * @param code a code returned by the library
 * @param controllerMessage the controller's own text for a refusal (10023), or empty
 * @return the description, never empty
 */
RUKO_SDK_API std::string describeError(int code, const std::string& controllerMessage = std::string());

/**
 * The name of a robot event type.
 * @param eventType a RobotEventType value
 * @return its name ("RobotEventJointOverCurrent"); empty for a value without a name
 */
RUKO_SDK_API std::string robotEventName(int eventType);

}  // namespace ruko

#endif
