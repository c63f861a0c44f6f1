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
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "ruko_sdk/serviceinterface.h"

namespace rukopy {

namespace py = pybind11;
namespace rrn = ruko_robot_namespace;

using Doubles = std::vector<double>;

// Every facade call is made without the GIL.
using NoGil = py::call_guard<py::gil_scoped_release>;
inline const NoGil kNoGil{};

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
  return values;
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
/** Logs every live facade out and detaches all callbacks; run at interpreter exit. */
void releaseAll();

}  // namespace rukopy

#endif
