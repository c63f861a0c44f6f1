// The process-wide log settings of the public logging header.
#include "ruko_sdk/logging.h"

#include "util/robotlogprint.h"

using namespace ruko_robot_namespace;

namespace ruko {

// Forwards to RobotLogPrint::setProcessCallback, which stores the callback and its argument under
// the sink's mutex. A null callback sends lines to standard output again. This always returns
// ErrnoSucc.
int setLogCallback(RobotLogPrintCallback callback, void* arg) {
  RobotLogPrint::setProcessCallback(callback, arg);
  return ErrnoSucc;
}

int setLogLevel(LOG_LEVEL minimum) {
  // setMinimumLevel accepts only the five known levels. Any other value returns ErrCode_ParamError
  // and leaves the previous minimum in force.
  return RobotLogPrint::setMinimumLevel(minimum) ? ErrnoSucc : ErrCode_ParamError;
}

int setDiagnosticOutput(DiagnosticOutput output) {
  switch (output) {
    case DiagnosticOutput::Streams:
      RobotLogPrint::setDiagnosticRoute(RobotLogPrint::DiagnosticRoute::Streams);
      return ErrnoSucc;
    case DiagnosticOutput::LogSink:
      RobotLogPrint::setDiagnosticRoute(RobotLogPrint::DiagnosticRoute::LogSink);
      return ErrnoSucc;
    case DiagnosticOutput::Silent:
      RobotLogPrint::setDiagnosticRoute(RobotLogPrint::DiagnosticRoute::Silent);
      return ErrnoSucc;
  }
  // A value outside the three enumerators, such as one cast from an int, falls through the switch
  // and leaves the route unchanged.
  return ErrCode_ParamError;
}

}  // namespace ruko
