// Board I/O, tool I/O and tool power. A single value read comes back as (code, value); the value is -1.0
// when the read did not produce one.

#include "bind_common.h"

namespace rukopy {

namespace {

using SI = ServiceInterface;
using IoList = std::vector<rrn::RobotIoDesc>;
using IoTypes = std::vector<rrn::RobotIoType>;

}  // namespace

// Registers the board and tool I/O methods. Several names are registered more than once, and
// pybind11 picks the first overload whose argument types convert, in the order written here.
void bindIo(FacadeClass& cls) {
  cls.def(
      "robotServiceGetBoardIOConfig",
      [](PyFacade& self, const IoTypes& types) {
        // Starts empty and is filled by the call for the requested I/O types. Per the docstring,
        // this reads the catalogue without a controller request.
        IoList entries;
        const int code = self.si().robotServiceGetBoardIOConfig(types, entries);
        return std::make_tuple(code, entries);
      },
      kNoGil, py::arg("ioType"), "-> (code, list of RobotIoDesc); the catalogue, no request.");
  cls.def(
      "robotServiceGetBoardIOStatus",
      [](PyFacade& self, const IoTypes& types) {
        IoList entries;
        const int code = self.si().robotServiceGetBoardIOStatus(types, entries);
        return std::make_tuple(code, entries);
      },
      kNoGil, py::arg("ioType"), "-> (code, list of RobotIoDesc)");
  // Registered before the address form, so a string second argument lands here. An int second
  // argument fails the string conversion and falls through to the overload below.
  cls.def(
      "robotServiceGetBoardIOStatus",
      [](PyFacade& self, rrn::RobotIoType type, const std::string& name) {
        // This -1.0 is what comes back when the call leaves value unwritten, so a genuine -1.0
        // reading cannot be told apart from no reading by the value alone; only the code tells
        // them apart.
        double value = -1.0;
        const int code = self.si().robotServiceGetBoardIOStatus(type, name, value);
        return std::make_tuple(code, value);
      },
      kNoGil, py::arg("type"), py::arg("name"), "-> (code, value)");
  cls.def(
      "robotServiceGetBoardIOStatus",
      [](PyFacade& self, rrn::RobotIoType type, int addr) {
        double value = -1.0;
        const int code = self.si().robotServiceGetBoardIOStatus(type, addr, value);
        return std::make_tuple(code, value);
      },
      kNoGil, py::arg("type"), py::arg("addr"), "-> (code, value)");
  // The template arguments pick the name-based overload of the member. The address-based overload
  // follows and takes an int in the same position.
  cls.def("robotServiceSetBoardIOStatus",
          fwdAs<rrn::RobotIoType, std::string, double>(&SI::robotServiceSetBoardIOStatus), kNoGil, py::arg("type"),
          py::arg("name"), py::arg("value"));
  cls.def("robotServiceSetBoardIOStatus", fwdAs<rrn::RobotIoType, int, double>(&SI::robotServiceSetBoardIOStatus),
          kNoGil, py::arg("type"), py::arg("addr"), py::arg("value"));

  cls.def("robotServiceSetToolPowerVoltageType", fwd(&SI::robotServiceSetToolPowerVoltageType), kNoGil,
          py::arg("type"));
  cls.def("robotServiceGetToolPowerVoltageType", out(&SI::robotServiceGetToolPowerVoltageType), kNoGil);
  cls.def("robotServiceGetToolPowerVoltageStatus", out(&SI::robotServiceGetToolPowerVoltageStatus), kNoGil);
  cls.def("robotServiceSetToolDigitalIOType", fwd(&SI::robotServiceSetToolDigitalIOType), kNoGil, py::arg("addr"),
          py::arg("type"));
  cls.def("robotServiceSetToolPowerTypeAndDigitalIOType", fwd(&SI::robotServiceSetToolPowerTypeAndDigitalIOType),
          kNoGil, py::arg("type"), py::arg("io0"), py::arg("io1"), py::arg("io2"), py::arg("io3"));
  cls.def("robotServiceGetAllToolDigitalIOStatus", out(&SI::robotServiceGetAllToolDigitalIOStatus), kNoGil);
  cls.def("robotServiceGetAllToolAIStatus", out(&SI::robotServiceGetAllToolAIStatus), kNoGil);
  cls.def(
      "robotServiceGetToolIoStatus",
      [](PyFacade& self, const std::string& name) {
        // Uses the same -1.0 starting value as the board reads, returned when the call does not
        // write value.
        double value = -1.0;
        const int code = self.si().robotServiceGetToolIoStatus(name, value);
        return std::make_tuple(code, value);
      },
      kNoGil, py::arg("name"), "-> (code, value)");
  // Two registrations under one name, one by address and one by name. pybind11 tries the address
  // form first.
  cls.def("robotServiceSetToolDOStatus",
          fwdAs<rrn::ToolDigitalIOAddr, rrn::IO_STATUS>(&SI::robotServiceSetToolDOStatus), kNoGil, py::arg("addr"),
          py::arg("value"));
  cls.def("robotServiceSetToolDOStatus", fwdAs<std::string, rrn::IO_STATUS>(&SI::robotServiceSetToolDOStatus), kNoGil,
          py::arg("name"), py::arg("value"));

  cls.def("robotServiceIsOnlineMode", out(&SI::robotServiceIsOnlineMode), kNoGil);
  cls.def("robotServiceIsOnlineMasterMode", out(&SI::robotServiceIsOnlineMasterMode), kNoGil);
}

}  // namespace rukopy
