// Shared pieces of the `ruko` extension module: conversions between Python values and the public records,
// the record binder that gives every record keyword construction and a repr, and the Python-side facade
// object that owns a ServiceInterface together with the Python callbacks registered on it.
//
// Adding a method family: write bind_<family>.cpp with `void bind<Family>(FacadeClass& cls)`, declare it
// below, call it from module.cpp and list the file in python/CMakeLists.txt. Rules every binding follows:
//  - output parameters come back as return values: `int f(A, B&)` becomes `f(a) -> (code, b)`, a `void`
//    getter returns its value, two outputs give (code, b, c); the caller's objects are never filled;
//  - fixed-size arrays (joint angles, poses) are taken as `Doubles` and checked with `need()`, which
//    raises ValueError before anything is sent; returned arrays are plain lists;
//  - the C++ call runs without the GIL (`kNoGil`), so blocking calls let other Python threads run and a
//    library thread waiting for the GIL in a callback can always get it. A lambda under kNoGil must not
//    touch Python objects: take C++ values, return C++ values (pybind11 converts them with the GIL held).
#ifndef RUKO_PYTHON_BIND_COMMON_H
#define RUKO_PYTHON_BIND_COMMON_H

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "ruko_sdk/serviceinterface.h"

namespace rukopy {

namespace py = pybind11;
namespace rrn = ruko_robot_namespace;

/** Numbers from a list, a tuple, a numpy array or any other sequence (see the caster below). */
struct Doubles : std::vector<double> {
  using std::vector<double>::vector;
};

/** The thread that imported the module and, in a normal program, finalises the interpreter. */
unsigned long mainThreadIdent();

// Releases the GIL for a call into the library. Another thread taking it back once the interpreter has
// begun to finalise is ended on the spot (the interpreter exits the thread, which unwinds its stack). Such a
// (daemon) thread parks while finalisation is visible; should finalisation begin between that check and taking
// the GIL back, the thread's unwinding must pass through this destructor, so it is not noexcept (a noexcept
// destructor would turn the thread's exit into std::terminate).
class GilRelease {
 public:
  explicit GilRelease(bool release = true) : state_(release ? PyEval_SaveThread() : nullptr) {}
  ~GilRelease() noexcept(false) {
    if (state_ == nullptr) return;
    while (interpreterFinalising() && PyThread_get_thread_ident() != mainThreadIdent()) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    PyEval_RestoreThread(state_);
  }
  GilRelease(const GilRelease&) = delete;
  GilRelease& operator=(const GilRelease&) = delete;

  static bool interpreterFinalising() {
#if PY_VERSION_HEX >= 0x030D0000
    return Py_IsFinalizing() != 0;
#else
    return _Py_IsFinalizing() != 0;
#endif
  }

 private:
  PyThreadState* state_;
};

// Every facade call that talks to the controller is made without the GIL.
using NoGil = py::call_guard<GilRelease>;
inline const NoGil kNoGil{};

/** Whether a Python log callback is registered (read and written with the GIL held). */
bool pythonLogCallbackSet();
/** Sets the process-wide log callback to a Python callable(level, text), or None for standard output. */
int setPythonLogCallback(const py::object& fn);

// Local computations (kinematics, conversions) never wait, so they keep the GIL, which saves its hand-over
// on calls of a few hundred nanoseconds. The one exception: a Python log callback (the package's routing to
// `logging` is one), which a failure line of the call would run while the library's log lock is held; then
// the GIL is released as for any other call. The flag cannot change during the call: registering needs the
// GIL this call holds.
struct LocalCallGuard : GilRelease {
  LocalCallGuard() : GilRelease(pythonLogCallbackSet()) {}
};
using LocalCall = py::call_guard<LocalCallGuard>;
inline const LocalCall kLocal{};

/** Raises ValueError unless `values` holds exactly `count` numbers. */
inline void need(const Doubles& values, std::size_t count, const char* what) {
  if (values.size() != count) {
    throw py::value_error(std::string(what) + ": " + std::to_string(count) + " values expected, got " +
                          std::to_string(values.size()));
  }
}

/** Six joint angles (radians, joint 1 first) from any sequence or numpy array. */
inline std::vector<double> joints6(const Doubles& values) {
  need(values, 6, "joint angles");
  return std::vector<double>(values.begin(), values.end());
}

// The Python object behind `ruko.ServiceInterface`: the facade plus the Python callables registered on it.
// The callables are read and written with the GIL held only.
struct PyFacade {
  PyFacade();
  ~PyFacade();
  PyFacade(const PyFacade&) = delete;
  PyFacade& operator=(const PyFacade&) = delete;

  ServiceInterface& si() { return *service; }
  /** Logs out and detaches every callback; run at interpreter exit so no library thread calls into Python. */
  void close();

  std::unique_ptr<ServiceInterface> service;
  py::object onJointStatus;
  py::object onWaypoint;
  py::object onEndSpeed;
  py::object onMovepProgress;
  py::object onEvent;
};

using FacadeClass = py::class_<PyFacade>;

// Adapters from a facade member to a Python method (pick an overload by naming its parameter types:
// `fwdAs<int, rrn::CollisionMode>(&ServiceInterface::robotServiceSetRobotCollisionClass)`).

/** Inputs only: the method's own result (code, bool, value or None) is returned. */
template <class... A, class R>
auto fwd(R (ServiceInterface::*method)(A...)) {
  return [method](PyFacade& self, A... args) { return (self.si().*method)(std::forward<A>(args)...); };
}

/** fwd of the overload taking exactly the parameter types A (not deduced, so no other overload matches). */
template <class T>
struct Exactly {
  using type = T;
};
template <class... A>
auto fwdAs(int (ServiceInterface::*method)(typename Exactly<A>::type...)) {
  return fwd(method);
}

/** One output parameter and a code: returns (code, value). */
template <class T>
auto out(int (ServiceInterface::*method)(T&)) {
  return [method](PyFacade& self) {
    T value{};
    const int code = (self.si().*method)(value);
    return std::make_tuple(code, value);
  };
}

/** A getter that returns nothing and fills one output: returns the value. */
template <class T>
auto value(void (ServiceInterface::*method)(T&)) {
  return [method](PyFacade& self) {
    T result{};
    (self.si().*method)(result);
    return result;
  };
}

// Binds one record: keyword construction (`Pos(x=1.0)`, unset fields zero), field access and a repr that
// shows every field's value.
template <class T>
class Record {
 public:
  Record(py::module_& m, const char* name, const char* doc = "") : cls_(m, name, doc), name_(name) {}

  template <class M>
  Record& field(const char* name, M T::*member) {
    cls_.def_readwrite(name, member);
    names_.push_back(name);
    return *this;
  }

  /** A fixed-size array of numbers or records, read as a list and written from any sequence of its length. */
  template <class E, std::size_t N>
  Record& array(const char* name, E (T::*member)[N]) {
    const std::string what = name;
    cls_.def_property(
        name, [member](const T& t) { return std::vector<E>(t.*member, t.*member + N); },
        [member, what](T& t, const std::vector<E>& values) {
          if (values.size() != N) {
            throw py::value_error(what + ": " + std::to_string(N) + " values expected, got " +
                                  std::to_string(values.size()));
          }
          std::copy(values.begin(), values.end(), t.*member);
        });
    names_.push_back(name);
    return *this;
  }

  /** A fixed-size zero-terminated text field, read and written as str (at most N - 1 bytes). */
  template <std::size_t N>
  Record& text(const char* name, char (T::*member)[N]) {
    const std::string what = name;
    cls_.def_property(
        name, [member](const T& t) { return std::string(t.*member, strnlen(t.*member, N)); },
        [member, what](T& t, const std::string& value) {
          if (value.size() >= N) {
            throw py::value_error(what + ": at most " + std::to_string(N - 1) + " bytes");
          }
          std::memset(t.*member, 0, N);
          std::memcpy(t.*member, value.data(), value.size());
        });
    names_.push_back(name);
    return *this;
  }

  /** A computed field with its own getter and setter (e.g. a nested array). */
  template <class Get, class Set>
  Record& property(const char* name, Get get, Set set) {
    cls_.def_property(name, get, set);
    names_.push_back(name);
    return *this;
  }

  py::class_<T>& cls() { return cls_; }

  /** Adds the keyword constructor and the repr; call once, after the last field. */
  py::class_<T>& done() {
    cls_.def(py::init([]() { return T{}; }));
    cls_.def(py::init([](const py::kwargs& fields) {
      py::object record = py::cast(T{});
      for (const auto& item : fields) py::setattr(record, item.first, item.second);
      return record.cast<T>();
    }));
    const std::vector<std::string> names = names_;
    const std::string typeName = name_;
    cls_.def("__repr__", [names, typeName](const py::object& self) {
      std::string text = typeName + "(";
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += ", ";
        text += names[i] + "=" + py::repr(self.attr(names[i].c_str())).cast<std::string>();
      }
      return text + ")";
    });
    cls_.def("__copy__", [](const T& self) { return T(self); });
    cls_.def("__deepcopy__", [](const T& self, const py::dict&) { return T(self); });
    return cls_;
  }

 private:
  py::class_<T> cls_;
  std::string name_;
  std::vector<std::string> names_;
};

void bindEnums(py::module_& m);
void bindGeometryRecords(py::module_& m);
void bindStatusRecords(py::module_& m);
void bindConnection(FacadeClass& cls);
void bindController(FacadeClass& cls);
void bindIo(FacadeClass& cls);
void bindMotion(FacadeClass& cls);
void bindKinematics(FacadeClass& cls, py::module_& m);
// Track files, running tracks, teach moves and the offline track.
void bindTrackEnums(py::module_& m);
void bindTrackRecords(py::module_& m);
void bindTrackFiles(FacadeClass& cls);
void bindTrackRuns(FacadeClass& cls);
void bindTeach(FacadeClass& cls);
// Targeted moves and calibration, motion tuning and force control, conveyor and seam tracking, the
// kinematics of one arm (ruko.ArmKinematics).
void bindConveyorRecords(py::module_& m);
void bindTargetMoves(FacadeClass& cls);
void bindForceControl(FacadeClass& cls);
void bindConveyor(FacadeClass& cls);
void bindArmKinematics(FacadeClass& cls, py::module_& m);
/** The batch methods of ArmKinematics (numpy); after bindArmKinematics. */
void bindArmKinematicsBatch(py::module_& m);
void bindLogging(py::module_& m);
/** A flange pose as [x, y, z, rx, ry, rz] (metres, roll-pitch-yaw radians). */
std::vector<double> poseOf(const rrn::wayPoint_S& wp);
/** Position and quaternion of [x, y, z, rx, ry, rz]; ValueError unless six numbers. */
std::pair<rrn::Pos, rrn::Ori> poseTarget(const Doubles& pose);
/** Logs every live facade out and detaches all callbacks; run at interpreter exit. */
void releaseAll();

}  // namespace rukopy

namespace pybind11 {
namespace detail {

// Lists and tuples of floats are read directly, float64 buffers (numpy arrays) copied at once; any other
// sequence of numbers goes item by item. Text is refused.
template <>
struct type_caster<rukopy::Doubles> {
  PYBIND11_TYPE_CASTER(rukopy::Doubles, const_name("Sequence[float]"));

  bool load(handle src, bool) {
    PyObject* obj = src.ptr();
    if (obj == nullptr || PyUnicode_Check(obj) || PyBytes_Check(obj)) return false;
    if (PyList_Check(obj) || PyTuple_Check(obj)) {
      const Py_ssize_t n = PySequence_Fast_GET_SIZE(obj);
      PyObject** items = PySequence_Fast_ITEMS(obj);
      value.resize(static_cast<std::size_t>(n));
      for (Py_ssize_t i = 0; i < n; ++i) {
        if (!toDouble(items[i], value[static_cast<std::size_t>(i)])) return false;
      }
      return true;
    }
    if (PyObject_CheckBuffer(obj)) {
      Py_buffer view;
      if (PyObject_GetBuffer(obj, &view, PyBUF_ND | PyBUF_FORMAT) == 0) {
        const bool plain = view.ndim == 1 && view.format != nullptr && std::strcmp(view.format, "d") == 0;
        if (plain) {
          value.resize(static_cast<std::size_t>(view.len) / sizeof(double));
          std::memcpy(value.data(), view.buf, value.size() * sizeof(double));
        }
        PyBuffer_Release(&view);
        if (plain) return true;
      } else {
        PyErr_Clear();
      }
    }
    if (!PySequence_Check(obj)) return false;
    const Py_ssize_t n = PySequence_Size(obj);
    if (n < 0) {
      PyErr_Clear();
      return false;
    }
    value.resize(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
      const object item = reinterpret_steal<object>(PySequence_GetItem(obj, i));
      if (!item || !toDouble(item.ptr(), value[static_cast<std::size_t>(i)])) {
        PyErr_Clear();
        return false;
      }
    }
    return true;
  }

  static handle cast(const rukopy::Doubles& values, return_value_policy, handle) {
    list result(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) result[i] = float_(values[i]);
    return result.release();
  }

 private:
  static bool toDouble(PyObject* item, double& out) {
    if (PyFloat_CheckExact(item)) {
      out = PyFloat_AS_DOUBLE(item);
      return true;
    }
    if (PyUnicode_Check(item) || PyBytes_Check(item)) return false;
    out = PyFloat_AsDouble(item);
    if (out == -1.0 && PyErr_Occurred()) {
      PyErr_Clear();
      return false;
    }
    return true;
  }
};

}  // namespace detail
}  // namespace pybind11

#endif
