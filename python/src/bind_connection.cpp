// The facade object, login and connection, pushes and the Python callbacks.
//
// Callbacks: the library calls a C trampoline on its receive or event thread; the trampoline takes the GIL
// and calls the Python callable stored on the facade. An exception raised by the callable is logged on the
// "ruko" logger (Python's logging) and swallowed: the library's thread goes on. Every registration and every
// other facade call runs without the GIL, so a trampoline waiting for the GIL never blocks a caller that the
// library in turn waits for (a registration returns only once the callback it replaced has finished).

#include <condition_variable>
#include <mutex>
#include <set>

#include "bind_common.h"

namespace rukopy {

namespace {

// Every entry of a library thread into Python is counted, so that interpreter exit can close the door and
// then wait (without the GIL) for those already inside: a thread that took the GIL once finalisation had
// begun would be ended on the spot, inside the library. Never destroyed: library threads may still knock
// while the process's statics go away.
struct PythonDoor {
  std::mutex mutex;
  std::condition_variable idle;
  bool closed = false;
  int inside = 0;
};

PythonDoor& door() {
  static PythonDoor* const instance = new PythonDoor();
  return *instance;
}

// Holds the door open for one call into Python; `entered` is false once the door is closed (the call is dropped).
class PythonEntry {
 public:
  PythonEntry() {
    PythonDoor& d = door();
    std::lock_guard<std::mutex> lock(d.mutex);
    entered_ = !d.closed;
    if (entered_) ++d.inside;
  }
  ~PythonEntry() {
    if (!entered_) return;
    PythonDoor& d = door();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (--d.inside == 0) d.idle.notify_all();
  }
  PythonEntry(const PythonEntry&) = delete;
  PythonEntry& operator=(const PythonEntry&) = delete;
  bool entered() const { return entered_; }

 private:
  bool entered_ = false;
};

// At interpreter exit, with the GIL held: no later call enters Python, and those inside have left.
void closeDoor() {
  PythonDoor& d = door();
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    d.closed = true;
  }
  // Those inside may be waiting for the GIL this thread holds.
  GilRelease release;
  std::unique_lock<std::mutex> lock(d.mutex);
  d.idle.wait(lock, [&d] { return d.inside == 0; });
}

std::mutex g_liveMutex;
std::set<PyFacade*> g_live;

void reportCallbackError(const char* kind, py::error_already_set& error) {
  try {
    py::module_::import("logging").attr("getLogger")("ruko").attr("error")("exception in the %s callback", kind,
                                                                           py::arg("exc_info") = error.value());
  } catch (py::error_already_set& loggingError) {
    loggingError.discard_as_unraisable(kind);
  }
}

// Calls `fn(args...)` on a library thread with the GIL held, unless no callable is set.
template <class... Args>
void callPython(PyFacade* self, py::object PyFacade::*slot, const char* kind, Args&&... args) {
  const PythonEntry entry;
  if (!entry.entered()) return;
  py::gil_scoped_acquire gil;
  const py::object fn = self->*slot;  // a copy: a registration may replace the slot while fn runs
  if (!fn || fn.is_none()) return;
  try {
    fn(std::forward<Args>(args)...);
  } catch (py::error_already_set& error) {
    reportCallbackError(kind, error);
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_RuntimeError, error.what());
    py::error_already_set wrapped;
    reportCallbackError(kind, wrapped);
  }
}

void onJointStatus(const rrn::JointStatus* statuses, int count, void* arg) {
  std::vector<rrn::JointStatus> joints(statuses, statuses + (count > 0 ? count : 0));
  callPython(static_cast<PyFacade*>(arg), &PyFacade::onJointStatus, "joint status", std::move(joints));
}

void onWaypoint(const rrn::wayPoint_S* wayPoint, void* arg) {
  callPython(static_cast<PyFacade*>(arg), &PyFacade::onWaypoint, "waypoint", *wayPoint);
}

void onEndSpeed(double speed, void* arg) {
  callPython(static_cast<PyFacade*>(arg), &PyFacade::onEndSpeed, "end speed", speed);
}

void onMovepProgress(int step, void* arg) {
  callPython(static_cast<PyFacade*>(arg), &PyFacade::onMovepProgress, "MoveP progress", step);
}

void onEvent(const rrn::RobotEventInfo* event, void* arg) {
  callPython(static_cast<PyFacade*>(arg), &PyFacade::onEvent, "event", *event);
}

// The process-wide log callback (all facades), taken with the GIL held only. Leaked: a py::object destroyed
// with the process's statics would touch an interpreter that is gone.
py::object& g_logCallback = *new py::object();
bool g_logCallbackSet = false;

// The library runs the log callback with its log lock held. A garbage collection started inside it could
// destroy a facade (a Robot in a reference cycle), whose teardown takes the connection lock that other
// threads hold while they log: a lock-order inversion. So no collection starts inside the callback (the C
// switch exists from Python 3.10 on).
class NoCollection {
 public:
#if PY_VERSION_HEX >= 0x030A0000
  NoCollection() : wasEnabled_(PyGC_Disable()) {}
  ~NoCollection() {
    if (wasEnabled_ == 1) PyGC_Enable();
  }

 private:
  int wasEnabled_;
#endif
};

void onLog(rrn::LOG_LEVEL level, const char* text, void*) {
  const PythonEntry entry;
  if (!entry.entered()) return;
  py::gil_scoped_acquire gil;
  const NoCollection noCollection;
  const py::object fn = g_logCallback;
  if (!fn || fn.is_none()) return;
  try {
    fn(level, std::string(text));
  } catch (py::error_already_set& error) {
    // Not through the library's log: the line would come straight back here.
    error.discard_as_unraisable("ruko log callback");
  }
}

// Stores `fn` (None clears) and registers the trampoline, or null, with the library without the GIL.
template <class Callback>
int registerCallback(PyFacade& self, py::object PyFacade::*slot, const py::object& fn, Callback trampoline,
                     int (ServiceInterface::*registration)(Callback, void*)) {
  if (!fn.is_none() && !PyCallable_Check(fn.ptr())) throw py::type_error("the callback must be callable or None");
  const bool set = !fn.is_none();
  if (set) self.*slot = fn;
  int code = 0;
  {
    GilRelease release;
    code = (self.si().*registration)(set ? trampoline : nullptr, set ? &self : nullptr);
  }
  // Cleared after the registration: the replaced callback is no longer running, so dropping it is safe.
  if (!set) self.*slot = py::none();
  return code;
}

}  // namespace

bool pythonLogCallbackSet() {
  return g_logCallbackSet;
}

int setPythonLogCallback(const py::object& fn) {
  if (!fn.is_none() && !PyCallable_Check(fn.ptr())) throw py::type_error("the callback must be callable or None");
  if (!fn.is_none()) {
    g_logCallback = fn;
    g_logCallbackSet = true;  // before the library can call it: local calls release the GIL from now on
  }
  int code = 0;
  {
    GilRelease release;
    code = ruko::setLogCallback(fn.is_none() ? nullptr : onLog, nullptr);
  }
  // Cleared after the registration: the library no longer calls the trampoline for it.
  if (fn.is_none()) {
    g_logCallback = py::none();
    g_logCallbackSet = false;
  }
  return code;
}

PyFacade::PyFacade() : service(std::make_unique<ServiceInterface>()) {
  std::lock_guard<std::mutex> lock(g_liveMutex);
  g_live.insert(this);
}

PyFacade::~PyFacade() {
  {
    std::lock_guard<std::mutex> lock(g_liveMutex);
    g_live.erase(this);
  }
  // The facade joins its threads, which may be waiting for the GIL inside a callback.
  GilRelease release;
  service.reset();
}

void PyFacade::close() {
  GilRelease release;
  ServiceInterface& s = *service;
  s.robotServiceLogout();  // joins the receive thread: no joint-status, waypoint, speed or MoveP call after this
  s.robotServiceRegisterRobotEventInfoCallback(nullptr, nullptr);
  s.robotServiceRegisterMovepStepNumNotifyCallback(nullptr, nullptr);
}

void releaseAll() {
  std::vector<PyFacade*> live;
  {
    std::lock_guard<std::mutex> lock(g_liveMutex);
    live.assign(g_live.begin(), g_live.end());
  }
  for (PyFacade* facade : live) facade->close();
  // The trampolines stay registered: a line logged from now on, finalisation included, is dropped rather
  // than printed or carried into a dying interpreter.
  closeDoor();
  g_logCallback = py::object();
}

void bindConnection(FacadeClass& cls) {
  cls.def(py::init<>(), kNoGil);

  // The facade's registration sets the one process-wide sink (ruko.setLogCallback).
  cls.def(
      "robotServiceRegisterLogPrintCallback", [](PyFacade&, const py::object& fn) { return setPythonLogCallback(fn); },
      py::arg("callback"),
      "Every library log line of the process goes to callback(level, text); None restores standard output. "
      "The callback must not call into the library.");
  cls.def(
      "robotServiceDescribeError", [](PyFacade& self, int code) { return self.si().robotServiceDescribeError(code); },
      kNoGil, py::arg("code"),
      "describeError with what this connection knows: the controller's refusal message, a refused login.");
  cls.def(
      "robotServiceLoginRefused", [](PyFacade& self) { return self.si().robotServiceLoginRefused(); }, kNoGil,
      "-> bool: the controller refused the user name or password at the most recent login.");
  cls.def("robotServiceGetLastMoveEndEvent", out(&ServiceInterface::robotServiceGetLastMoveEndEvent), kNoGil,
          "-> (code, RobotEventInfo): the event that ended the most recent blocking move; code 10001 before any.");

  cls.def(
      "robotServiceLogin",
      [](PyFacade& self, const std::string& host, int port, const std::string& user, const std::string& password) {
        rrn::RobotType type{};
        rrn::RobotDhPara dh{};
        const int code = self.si().robotServiceLogin(host.c_str(), port, user.c_str(), password.c_str(), type, dh);
        return std::make_tuple(code, type, dh);
      },
      kNoGil, py::arg("host"), py::arg("port"), py::arg("userName"), py::arg("password"),
      "-> (code, robotType, robotDhPara). A refused login leaves the connection open: call robotServiceLogout().");
  cls.def(
      "robotServiceLogout", [](PyFacade& self) { return self.si().robotServiceLogout(); }, kNoGil);
  cls.def(
      "robotServiceGetConnectStatus",
      [](PyFacade& self) {
        bool connected = false;
        self.si().robotServiceGetConnectStatus(connected);
        return connected;
      },
      kNoGil, "-> bool");
  cls.def(
      "robotServiceRobotHandShake",
      [](PyFacade& self, bool block) { return self.si().robotServiceRobotHandShake(block); }, kNoGil,
      py::arg("isBlock"));
  cls.def(
      "robotServiceSetLinkLiveness",
      [](PyFacade& self, int idle, int deadline) { return self.si().robotServiceSetLinkLiveness(idle, deadline); },
      kNoGil, py::arg("heartbeatIdleMs"), py::arg("deadlineMs"),
      "From the next login: a heartbeat after heartbeatIdleMs of silence, the link lost after deadlineMs.");

  cls.def(
      "robotServiceSetRealTimeJointStatusPush",
      [](PyFacade& self, bool on) { return self.si().robotServiceSetRealTimeJointStatusPush(on); }, kNoGil,
      py::arg("enable"));
  cls.def(
      "robotServiceSetRealTimeRoadPointPush",
      [](PyFacade& self, bool on) { return self.si().robotServiceSetRealTimeRoadPointPush(on); }, kNoGil,
      py::arg("enable"));
  cls.def(
      "robotServiceSetRealTimeEndSpeedPush",
      [](PyFacade& self, bool on) { return self.si().robotServiceSetRealTimeEndSpeedPush(on); }, kNoGil,
      py::arg("enable"));

  cls.def(
      "robotServiceRegisterRealTimeJointStatusCallback",
      [](PyFacade& self, const py::object& fn) {
        return registerCallback<RealTimeJointStatusCallback>(
            self, &PyFacade::onJointStatus, fn, onJointStatus,
            &ServiceInterface::robotServiceRegisterRealTimeJointStatusCallback);
      },
      py::arg("callback"), "callback(statuses: list of JointStatus) on the receive thread; None stops the push.");
  cls.def(
      "robotServiceRegisterRealTimeRoadPointCallback",
      [](PyFacade& self, const py::object& fn) {
        return registerCallback<RealTimeRoadPointCallback>(
            self, &PyFacade::onWaypoint, fn, onWaypoint,
            &ServiceInterface::robotServiceRegisterRealTimeRoadPointCallback);
      },
      py::arg("callback"), "callback(wayPoint_S) on the receive thread; None stops the push.");
  cls.def(
      "robotServiceRegisterRealTimeEndSpeedCallback",
      [](PyFacade& self, const py::object& fn) {
        return registerCallback<RealTimeEndSpeedCallback>(
            self, &PyFacade::onEndSpeed, fn, onEndSpeed,
            &ServiceInterface::robotServiceRegisterRealTimeEndSpeedCallback);
      },
      py::arg("callback"), "callback(speed: float) on the receive thread; None stops the push.");
  cls.def(
      "robotServiceRegisterRobotEventInfoCallback",
      [](PyFacade& self, const py::object& fn) {
        return registerCallback<RobotEventCallback>(self, &PyFacade::onEvent, fn, onEvent,
                                                    &ServiceInterface::robotServiceRegisterRobotEventInfoCallback);
      },
      py::arg("callback"), "callback(RobotEventInfo) on the event thread, in arrival order.");
  cls.def(
      "robotServiceRegisterMovepStepNumNotifyCallback",
      [](PyFacade& self, const py::object& fn) {
        return registerCallback<RealTimeMovepStepNumNotifyCallback>(
            self, &PyFacade::onMovepProgress, fn, onMovepProgress,
            &ServiceInterface::robotServiceRegisterMovepStepNumNotifyCallback);
      },
      py::arg("callback"), "callback(index: int) on the receive thread.");
}

}  // namespace rukopy
