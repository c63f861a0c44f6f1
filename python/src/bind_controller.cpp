// Controller control and status, safety, firmware and versions, joint drive data, arm parameters and the
// identification results.

#include "bind_common.h"

namespace rukopy {

namespace {

using SI = ServiceInterface;

// Copies the bytes object into a std::string and then into a byte vector, so the result owns its
// data and no longer refers to the Python object. An empty bytes gives an empty vector, and
// embedded zero bytes are kept because pybind11 converts bytes using their full length.
std::vector<uint8_t> bytesOf(const py::bytes& data) {
  const std::string text = data;
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace

// Registers the controller methods on the facade class, each forwarding to the ServiceInterface
// reached through self.si(). Where a name is defined twice, pybind11 tries the overloads in the
// order they are registered here.
void bindController(FacadeClass& cls) {
  cls.def("rootServiceRobotControl", fwd(&SI::rootServiceRobotControl), kNoGil, py::arg("cmd"));
  cls.def("robotServicePowerControl", fwd(&SI::robotServicePowerControl), kNoGil, py::arg("value"));
  cls.def("robotServiceReleaseBrake", fwd(&SI::robotServiceReleaseBrake), kNoGil);
  cls.def(
      "rootServiceRobotStartup",
      [](PyFacade& self, const rrn::ToolDynamicsParam& tool, uint8_t collisionClass, bool readPose,
         bool staticCollisionDetect, int boardBaxAcc, bool block) {
        // Starts at ROBOT_SERVICE_READY, and that is the state the tuple carries if the call
        // leaves this out-parameter unwritten.
        rrn::ROBOT_SERVICE_STATE result = rrn::ROBOT_SERVICE_READY;
        // The Python argument named IsBolck is passed as block, the last parameter. The state
        // comes back through result by reference, so the return code and the state are two
        // separate values.
        const int code = self.si().rootServiceRobotStartup(tool, collisionClass, readPose, staticCollisionDetect,
                                                           boardBaxAcc, result, block);
        return std::make_tuple(code, result);
      },
      kNoGil, py::arg("toolDynamicsParam"), py::arg("collisionClass"), py::arg("readPose"),
      py::arg("staticCollisionDetect"), py::arg("boardBaxAcc"), py::arg("IsBolck"), "-> (code, ROBOT_SERVICE_STATE)");
  cls.def("robotServiceRobotShutdown", fwd(&SI::robotServiceRobotShutdown), kNoGil, py::arg("IsBolck"));

  cls.def("robotServiceSetToolDynamicsParam", fwd(&SI::robotServiceSetToolDynamicsParam), kNoGil,
          py::arg("toolDynamicsParam"));
  cls.def("robotServiceSetNoneToolDynamicsParam", fwd(&SI::robotServiceSetNoneToolDynamicsParam), kNoGil);
  cls.def("robotServiceGetToolDynamicsParam", out(&SI::robotServiceGetToolDynamicsParam), kNoGil);

  cls.def("robotServiceGetRobotWorkMode", out(&SI::robotServiceGetRobotWorkMode), kNoGil);
  cls.def("robotServiceSetRobotWorkMode", fwd(&SI::robotServiceSetRobotWorkMode), kNoGil, py::arg("mode"));
  cls.def("robotServiceSetEnableForceTeachWhenProjectIsRunning",
          fwd(&SI::robotServiceSetEnableForceTeachWhenProjectIsRunning), kNoGil, py::arg("enable"));
  cls.def("robotServiceGetRobotGravityComponent", out(&SI::robotServiceGetRobotGravityComponent), kNoGil);

  // The template arguments pick the (int, CollisionMode) overload of the member. A call with both
  // grade and mode matches this registration, while a call with grade alone fails here and
  // pybind11 moves on to the next one.
  cls.def("robotServiceSetRobotCollisionClass", fwdAs<int, rrn::CollisionMode>(&SI::robotServiceSetRobotCollisionClass),
          kNoGil, py::arg("grade"), py::arg("mode"));
  cls.def("robotServiceSetRobotCollisionClass", fwdAs<int>(&SI::robotServiceSetRobotCollisionClass), kNoGil,
          py::arg("grade"));
  cls.def("robotServiceGetRobotCollisionCurrentService", out(&SI::robotServiceGetRobotCollisionCurrentService), kNoGil);

  cls.def("robotServiceGetRobotDevInfoService", out(&SI::robotServiceGetRobotDevInfoService), kNoGil);
  cls.def("robotServiceSetRobotMaxACC", fwd(&SI::robotServiceSetRobotMaxACC), kNoGil, py::arg("maxAcc"));
  cls.def("robotServiceCollisionRecover", fwd(&SI::robotServiceCollisionRecover), kNoGil);
  cls.def("robotServiceJointPosRecover", fwd(&SI::robotServiceJointPosRecover), kNoGil, py::arg("confirm"));
  cls.def("robotServiceGetRobotCurrentState", out(&SI::robotServiceGetRobotCurrentState), kNoGil);
  cls.def("robotServiceGetMacCommunicationStatus", out(&SI::robotServiceGetMacCommunicationStatus), kNoGil);
  cls.def("robotServiceGetIsRealRobotExist", out(&SI::robotServiceGetIsRealRobotExist), kNoGil);
  cls.def("robotServiceGetJoint6Rotate360EnableFlag", out(&SI::robotServiceGetJoint6Rotate360EnableFlag), kNoGil);
  cls.def(
      "robotServiceGetRobotJointStatus",
      [](PyFacade& self) {
        // Six slots are allocated and their count is passed along, so the returned list always has
        // six JointStatus entries whatever the code. Any entries the call does not fill stay
        // value-initialized.
        std::vector<rrn::JointStatus> joints(6);
        const int code = self.si().robotServiceGetRobotJointStatus(joints.data(), static_cast<int>(joints.size()));
        return std::make_tuple(code, joints);
      },
      kNoGil, "-> (code, list of six JointStatus)");
  cls.def("robotServiceGetRobotDiagnosisInfo", out(&SI::robotServiceGetRobotDiagnosisInfo), kNoGil);
  cls.def("robotServiceGetJointAngleInfo", out(&SI::robotServiceGetJointAngleInfo), kNoGil, "-> (code, JointParam)");
  cls.def(
      "robotServiceGetCorrectedWaypoint",
      [](PyFacade& self, const rrn::wayPoint_S& source) {
        // Value-initialized, so the tuple holds a defined waypoint even when the call does not
        // write target.
        rrn::wayPoint_S target{};
        const int code = self.si().robotServiceGetCorrectedWaypoint(source, target);
        return std::make_tuple(code, target);
      },
      kNoGil, py::arg("sourceWaypoint"), "-> (code, wayPoint_S)");

  // Safety.
  cls.def("robotServiceSetRobotAtOriginPose", fwd(&SI::robotServiceSetRobotAtOriginPose), kNoGil);
  cls.def("robotServiceSetRobotOrpePause", fwd(&SI::robotServiceSetRobotOrpePause), kNoGil, py::arg("data"));
  cls.def("robotServiceSetRobotOrpeStop", fwd(&SI::robotServiceSetRobotOrpeStop), kNoGil, py::arg("data"));
  cls.def("robotServiceSetRobotProjectStartup", fwd(&SI::robotServiceSetRobotProjectStartup), kNoGil);
  cls.def("robotServiceSetRobotProjectStop", fwd(&SI::robotServiceSetRobotProjectStop), kNoGil);
  cls.def(
      "robotServiceSetRobotOrpeError",
      [](PyFacade& self, std::vector<uint8_t> data) {
        // The Python sequence is converted to a byte vector before the call, so each element must
        // fit 0..255 or pybind11 rejects the argument. The pointer and length go out together, and
        // an empty list sends length zero.
        return self.si().robotServiceSetRobotOrpeError(data.data(), static_cast<int>(data.size()));
      },
      kNoGil, py::arg("data"), "data: a sequence of byte values (0..255).");
  cls.def("robotServiceClearSystemEmergencyStop", fwd(&SI::robotServiceClearSystemEmergencyStop), kNoGil,
          py::arg("data"));
  cls.def("robotServiceClearReducedModeError", fwd(&SI::robotServiceClearReducedModeError), kNoGil, py::arg("data"));
  cls.def("robotServiceRobotSafetyguardResetSucc", fwd(&SI::robotServiceRobotSafetyguardResetSucc), kNoGil,
          py::arg("data"));
  cls.def("robotServiceGetRobotSafetyConfig", out(&SI::robotServiceGetRobotSafetyConfig), kNoGil);
  cls.def("robotServiceSetRobotSafetyConfig", fwd(&SI::robotServiceSetRobotSafetyConfig), kNoGil,
          py::arg("safetyConfig"));
  cls.def("robotServiceGetOrpeSafetyStatus", out(&SI::robotServiceGetOrpeSafetyStatus), kNoGil);

  // Firmware, names, versions, joint offset.
  cls.def(
      "robotServiceUpdateRobotBoardFirmware",
      [](PyFacade& self, rrn::update_board_firmware_cmd cmd, const py::bytes& data) {
        // The bytes are copied while the GIL is still held, because reading the py::bytes touches
        // a Python object. This lambda is registered without kNoGil, so it releases the GIL itself
        // further down.
        const std::vector<uint8_t> block = bytesOf(data);
        // Checked before the narrowing cast below. Without it, 70000 bytes would be sent with a
        // length of 4464 (70000 - 65536) while the full buffer is passed, so anything over 65535
        // raises ValueError instead.
        if (block.size() > 0xFFFF) throw py::value_error("firmware block: at most 65535 bytes");
        // The GIL is dropped only for the controller request that follows, after all Python-side
        // work and the size check are done.
        GilRelease release;
        // An empty block is passed as a null pointer with length zero, rather than as the data
        // pointer of an empty vector.
        return self.si().robotServiceUpdateRobotBoardFirmware(cmd, block.empty() ? nullptr : block.data(),
                                                              static_cast<uint16_t>(block.size()));
      },
      py::arg("cmd"), py::arg("data"), "data: bytes, at most 65535.");
  cls.def("robotServiceGetBoardFirmwareUpdateResultService", out(&SI::robotServiceGetBoardFirmwareUpdateResultService),
          kNoGil);
  cls.def("robotServiceGetRobotEthernetDeviceName", out(&SI::robotServiceGetRobotEthernetDeviceName), kNoGil);
  cls.def("robotServiceGetServerVersionInfo", out(&SI::robotServiceGetServerVersionInfo), kNoGil);
  cls.def("robotServiceSetRobotJointOffset", fwd(&SI::robotServiceSetRobotJointOffset), kNoGil, py::arg("jointOffset"));

  // Joint drive data.
  cls.def(
      "robotServiceGetJointCommonData",
      [](PyFacade& self) {
        // Uses the same fixed six-slot buffer as the joint status call, so the list is six long
        // regardless of the code.
        std::vector<rrn::JointCommonData> joints(6);
        const int code = self.si().robotServiceGetJointCommonData(joints.data(), static_cast<int>(joints.size()));
        return std::make_tuple(code, joints);
      },
      kNoGil, "-> (code, list of six JointCommonData)");
  // Every entry must be a member taking (int, uint16_t) and returning int, so a setter with any
  // other signature will not compile into this table. Because the value is a uint16_t, pybind11
  // range-checks it to 0..65535 on the Python side.
  const std::pair<const char*, int (SI::*)(int, uint16_t)> jointSetters[] = {
      {"robotServiceSetJointParam_CurrentIP", &SI::robotServiceSetJointParam_CurrentIP},
      {"robotServiceSetJointParam_CurrentII", &SI::robotServiceSetJointParam_CurrentII},
      {"robotServiceSetJointParam_CurrentID", &SI::robotServiceSetJointParam_CurrentID},
      {"robotServiceSetJointParam_SpeedP", &SI::robotServiceSetJointParam_SpeedP},
      {"robotServiceSetJointParam_SpeedI", &SI::robotServiceSetJointParam_SpeedI},
      {"robotServiceSetJointParam_SpeedD", &SI::robotServiceSetJointParam_SpeedD},
      {"robotServiceSetJointParam_SpeedDS", &SI::robotServiceSetJointParam_SpeedDS},
      {"robotServiceSetJointParam_PosP", &SI::robotServiceSetJointParam_PosP},
      {"robotServiceSetJointParam_PosI", &SI::robotServiceSetJointParam_PosI},
      {"robotServiceSetJointParam_PosD", &SI::robotServiceSetJointParam_PosD},
      {"robotServiceSetJointParam_PosDS", &SI::robotServiceSetJointParam_PosDS},
  };
  // Registers each table entry under its name with the same argument names, jointID and value, so
  // the eleven setters differ only in the member they call.
  for (const auto& setter : jointSetters) {
    cls.def(setter.first, fwd(setter.second), kNoGil, py::arg("jointID"), py::arg("value"));
  }
  cls.def("robotServiceJointSaveDataFlash", fwd(&SI::robotServiceJointSaveDataFlash), kNoGil, py::arg("jointID"));

  // Arm parameters.
  cls.def("robotServiceSetRobotBaseParameters", fwd(&SI::robotServiceSetRobotBaseParameters), kNoGil,
          py::arg("baseParameters"));
  cls.def("robotServiceGetRobotBaseParameters", out(&SI::robotServiceGetRobotBaseParameters), kNoGil);
  cls.def("robotServiceSetRobotJointsParameter", fwd(&SI::robotServiceSetRobotJointsParameter), kNoGil,
          py::arg("jointsParameter"));
  cls.def("robotServiceGetRobotJointsParameter", out(&SI::robotServiceGetRobotJointsParameter), kNoGil);
  cls.def("robotServiceRefreshRobotArmParamter", fwd(&SI::robotServiceRefreshRobotArmParamter), kNoGil);

  // Identification.
  cls.def("getDynIdentifyResultsService", out(&SI::getDynIdentifyResultsService), kNoGil, "-> (code, list of int)");
}

}  // namespace rukopy
