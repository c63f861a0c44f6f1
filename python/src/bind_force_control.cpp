// Motion tuning (joint range of motion, weave, regulated speed) and force control (admittance mode, explore
// force, force sensor, the force-controlled plan). Every call talks to the controller, so none holds the GIL.

#include "bind_common.h"

namespace rukopy {

namespace {

using SI = ServiceInterface;

/** A setter of six values (three forces, then three torques) taken from any sequence of six numbers. */
void bindSixValues(FacadeClass& cls, const char* name, int (SI::*method)(double*)) {
  // Captures the member pointer by value, so each registered method calls its own setter. The
  // input is checked against a count of six with need, then copied into a contiguous vector
  // because the member takes a non-const double pointer and no length.
  cls.def(
      name,
      [method](PyFacade& self, const Doubles& data) {
        need(data, 6, "force values");
        std::vector<double> values(data.begin(), data.end());
        return (self.si().*method)(values.data());
      },
      kNoGil, py::arg("data"), "Six values: three forces, then three torques.");
}

}  // namespace

// Registers the motion tuning and force control methods. Five of the six-value setters share
// bindSixValues, so they take the same data argument and follow the same length rule.
void bindForceControl(FacadeClass& cls) {
  cls.def("robotServiceSetJointRangeOfMotion", fwd(&SI::robotServiceSetJointRangeOfMotion), kNoGil,
          py::arg("rangeOfMotion"));
  cls.def("robotServiceGetJointRangeOfMotion", out(&SI::robotServiceGetJointRangeOfMotion), kNoGil,
          "-> (code, JointRangeOfMotion)");
  cls.def("robotServiceGetJointPositionLimit", out(&SI::robotServiceGetJointPositionLimit), kNoGil,
          "-> (code, JointRangeOfMotion)");
  cls.def("robotServiceSetWeaveMoveParameters", fwd(&SI::robotServiceSetWeaveMoveParameters), kNoGil,
          py::arg("weaveMove"));
  cls.def("robotServiceSetRegulateSpeedModeParam", fwd(&SI::robotServiceSetRegulateSpeedModeParam), kNoGil,
          py::arg("param"));
  cls.def("robotServiceGetRegulateSpeedModeParam", out(&SI::robotServiceGetRegulateSpeedModeParam), kNoGil,
          "-> (code, RegulateSpeedModeParamConfig_t)");
  cls.def("robotServiceEnableRegulateSpeedMode", fwd(&SI::robotServiceEnableRegulateSpeedMode), kNoGil,
          py::arg("enable"));

  cls.def("robotServicEnableForceControlModeService", fwd(&SI::robotServicEnableForceControlModeService), kNoGil,
          py::arg("enable"));
  cls.def("robotServiceGetForceControlModeAdmittancePatam", out(&SI::robotServiceGetForceControlModeAdmittancePatam),
          kNoGil, "-> (code, AdmittancePatam_t)");
  cls.def("robotServiceSetForceControlModeAdmittancePatam", fwd(&SI::robotServiceSetForceControlModeAdmittancePatam),
          kNoGil, py::arg("param"));
  cls.def(
      "robotServiceGetForceControlModeExploreForceParam",
      [](PyFacade& self) {
        // Both limits start at 0.0 and are returned as the call leaves them, so Python gets a flat
        // (code, forceLimit, distLimit) tuple rather than a struct.
        double forceLimit = 0.0;
        double distLimit = 0.0;
        const int code = self.si().robotServiceGetForceControlModeExploreForceParam(forceLimit, distLimit);
        return std::make_tuple(code, forceLimit, distLimit);
      },
      kNoGil, "-> (code, forceLimit, distLimit)");
  cls.def("robotServiceSetForceControlModeExploreForceParam",
          fwd(&SI::robotServiceSetForceControlModeExploreForceParam), kNoGil, py::arg("forceLimit"),
          py::arg("distLimit"));
  cls.def(
      "robotServiceGetRealtimeForceData",
      [](PyFacade& self) {
        // A zero-filled six-slot buffer. No length is passed with the pointer, so the buffer size
        // of six is the only bound on what the call may write, and the returned list is always six
        // long.
        std::vector<double> force(6, 0.0);
        const int code = self.si().robotServiceGetRealtimeForceData(force.data());
        return std::make_tuple(code, force);
      },
      kNoGil, "-> (code, six force values)");

  cls.def("robotServerGetToolForceSensorData", out(&SI::robotServerGetToolForceSensorData), kNoGil,
          "-> (code, ForceSensorData)");
  // The docstring states a one-second wait before the request goes out. Like the rest of this
  // file, the method is registered with kNoGil.
  cls.def("robotServiceEnableForceControlPlan", fwd(&SI::robotServiceEnableForceControlPlan), kNoGil,
          py::arg("enableFlag"), "Blocks for 1 s before the request is sent.");
  // Each of these five setters takes six values, three forces then three torques, with the count
  // checked in bindSixValues before the member is called.
  bindSixValues(cls, "robotServiceSetForceDeviation", &SI::robotServiceSetForceDeviation);
  bindSixValues(cls, "robotServiceSetForceMaxValue", &SI::robotServiceSetForceMaxValue);
  bindSixValues(cls, "robotServiceSetForceControlStiffness", &SI::robotServiceSetForceControlStiffness);
  bindSixValues(cls, "robotServiceSetForceControlDamp", &SI::robotServiceSetForceControlDamp);
  bindSixValues(cls, "robotServiceSetForceControlMass", &SI::robotServiceSetForceControlMass);
  cls.def("robotServiceForceControlCalibrationZero", fwd(&SI::robotServiceForceControlCalibrationZero), kNoGil);
}

}  // namespace rukopy
