/*
 * Formats the arguments into a buffer of RobotLogPrint::MAX_BUF bytes, cutting longer text, and
 * passes it to RobotLogPrint::writeDiagnostic.
 */
#include "util/diagnostic.h"

#include <cstdarg>
#include <cstdio>

#include "util/robotlogprint.h"

namespace ruko {

void diagnostic(DiagnosticStream stream, ruko_robot_namespace::LOG_LEVEL level, const char* format, ...) {
  char text[RobotLogPrint::MAX_BUF];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  RobotLogPrint::writeDiagnostic(stream == DiagnosticStream::Err, level, text);
}

}  // namespace ruko
