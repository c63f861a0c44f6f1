// The process-wide log settings and the texts of codes and events (ruko_sdk/logging.h), as module functions.
#include "bind_common.h"

namespace rukopy {

// Module-level only, because these settings are process-wide and not tied to a controller object.
void bindLogging(py::module_& m) {
  // Exposes three enum values, which setDiagnosticOutput takes as its argument.
  py::enum_<ruko::DiagnosticOutput>(m, "DiagnosticOutput",
                                    "Where the library's diagnostic lines go: Streams (standard output or error), "
                                    "LogSink (the log callback, at the line's level) or Silent.")
      .value("Streams", ruko::DiagnosticOutput::Streams)
      .value("LogSink", ruko::DiagnosticOutput::LogSink)
      .value("Silent", ruko::DiagnosticOutput::Silent);

  // The setter is the local setPythonLogCallback, not a library function, so the Python callable
  // handling stays in this module.
  m.def("setLogCallback", &setPythonLogCallback, py::arg("callback"),
        "Every library log line of the process goes to callback(level, text); None sends lines to standard "
        "output. On import the package routes them to logging.getLogger('ruko') (see ruko.log_to_logging).");
  m.def("setLogLevel", &ruko::setLogLevel, kNoGil, py::arg("minimum"),
        "Drops lines less severe than minimum (LL_DEBUG < LL_INFO < LL_WARN < LL_ERROR < LL_FATAL).");
  m.def("setDiagnosticOutput", &ruko::setDiagnosticOutput, kNoGil, py::arg("output"),
        "Where the library's diagnostic lines go (DiagnosticOutput); on import the package sends them to the log.");
  // controllerMessage defaults to an empty string, so describeError(code) can be called with the
  // code alone.
  m.def("describeError", &ruko::describeError, py::arg("code"), py::arg("controllerMessage") = std::string(),
        "What a code returned by the library means, for every code (event codes by their event).");
  // The lookup works on raw event type values. Any value that has no name returns an empty string
  // rather than raising.
  m.def("robotEventName", &ruko::robotEventName, py::arg("eventType"),
        "The name of a robot event type, e.g. 'RobotEventJointOverCurrent'; '' for a value without one.");
}

}  // namespace rukopy
