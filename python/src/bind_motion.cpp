// Global move profile, moves and move control. Blocking moves hold no GIL: other Python threads (and the
// library's callbacks) run while the arm moves.

#include "bind_common.h"

namespace rukopy {

namespace {

using SI = ServiceInterface;

// The three forms shared by joint and straight moves.
void bindMoveForms(FacadeClass& cls, const char* name, int (SI::*byWaypoint)(rrn::wayPoint_S&, bool),
                   int (SI::*byJoints)(double*, bool), int (SI::*withProfile)(rrn::MoveProfile_t&, double*, bool)) {
  // Registers three overloads under one name. pybind tries them in this order, so a wayPoint_S
  // argument matches the first, a joint list the second, and a profile followed by joints the
  // third.
  cls.def(name, fwd(byWaypoint), kNoGil, py::arg("wayPoint"), py::arg("IsBolck"));
  cls.def(
      name,
      [byJoints](PyFacade& self, const Doubles& joints, bool block) {
        // joints6 runs before the call because the library takes only a double pointer with no
        // count.
        std::vector<double> q = joints6(joints);
        return (self.si().*byJoints)(q.data(), block);
      },
      kNoGil, py::arg("jointAngle"), py::arg("IsBolck"));
  cls.def(
      name,
      [withProfile](PyFacade& self, rrn::MoveProfile_t profile, const Doubles& joints, bool block) {
        std::vector<double> q = joints6(joints);
        return (self.si().*withProfile)(profile, q.data(), block);
      },
      kNoGil, py::arg("moveProfile"), py::arg("jointAngle"), py::arg("IsBolck"));
}

}  // namespace

// Binds the move profile, waypoint list, arrival and tool settings, the moves themselves and move
// control as instance methods. Each one is registered with kNoGil.
void bindMotion(FacadeClass& cls) {
  cls.def("robotServiceInitGlobalMoveProfile", fwd(&SI::robotServiceInitGlobalMoveProfile), kNoGil);
  cls.def("robotServiceSetGlobalMoveJointMaxAcc", fwd(&SI::robotServiceSetGlobalMoveJointMaxAcc), kNoGil,
          py::arg("moveMaxAcc"));
  cls.def("robotServiceSetGlobalMoveJointMaxVelc", fwd(&SI::robotServiceSetGlobalMoveJointMaxVelc), kNoGil,
          py::arg("moveMaxVelc"));
  // The getters here go through value(...), while the setters and the other calls go through
  // fwd(...).
  cls.def("robotServiceGetGlobalMoveJointMaxAcc", value(&SI::robotServiceGetGlobalMoveJointMaxAcc), kNoGil);
  cls.def("robotServiceGetGlobalMoveJointMaxVelc", value(&SI::robotServiceGetGlobalMoveJointMaxVelc), kNoGil);
  cls.def("robotServiceSetGlobalMoveEndMaxLineAcc", fwd(&SI::robotServiceSetGlobalMoveEndMaxLineAcc), kNoGil,
          py::arg("moveMaxAcc"));
  cls.def("robotServiceSetGlobalMoveEndMaxLineVelc", fwd(&SI::robotServiceSetGlobalMoveEndMaxLineVelc), kNoGil,
          py::arg("moveMaxVelc"));
  cls.def("robotServiceSetGlobalMoveEndMaxAngleAcc", fwd(&SI::robotServiceSetGlobalMoveEndMaxAngleAcc), kNoGil,
          py::arg("moveMaxAcc"));
  cls.def("robotServiceSetGlobalMoveEndMaxAngleVelc", fwd(&SI::robotServiceSetGlobalMoveEndMaxAngleVelc), kNoGil,
          py::arg("moveMaxVelc"));
  cls.def("robotServiceGetGlobalMoveEndMaxLineAcc", value(&SI::robotServiceGetGlobalMoveEndMaxLineAcc), kNoGil);
  cls.def("robotServiceGetGlobalMoveEndMaxLineVelc", value(&SI::robotServiceGetGlobalMoveEndMaxLineVelc), kNoGil);
  cls.def("robotServiceGetGlobalMoveEndMaxAngleAcc", value(&SI::robotServiceGetGlobalMoveEndMaxAngleAcc), kNoGil);
  cls.def("robotServiceGetGlobalMoveEndMaxAngleVelc", value(&SI::robotServiceGetGlobalMoveEndMaxAngleVelc), kNoGil);
  cls.def("robotServiceSetJerkAccRatio", fwd(&SI::robotServiceSetJerkAccRatio), kNoGil, py::arg("acc"));
  cls.def("robotServiceGetJerkAccRatio", value(&SI::robotServiceGetJerkAccRatio), kNoGil);

  cls.def("robotServiceClearGlobalWayPointVector", fwd(&SI::robotServiceClearGlobalWayPointVector), kNoGil);
  // fwdAs names the parameter type so the const wayPoint_S& overload is chosen out of the
  // overloaded robotServiceAddGlobalWayPoint. The joint-pointer overload is bound next through a
  // lambda.
  cls.def("robotServiceAddGlobalWayPoint", fwdAs<const rrn::wayPoint_S&>(&SI::robotServiceAddGlobalWayPoint), kNoGil,
          py::arg("wayPoint"));
  cls.def(
      "robotServiceAddGlobalWayPoint",
      [](PyFacade& self, const Doubles& joints) {
        // As with the moves, the angles go through joints6 before their pointer is handed over.
        const std::vector<double> q = joints6(joints);
        return self.si().robotServiceAddGlobalWayPoint(q.data());
      },
      kNoGil, py::arg("jointAngle"));
  // The docstring gives the Python return type, a list of wayPoint_S.
  cls.def("robotServiceGetGlobalWayPointVector", value(&SI::robotServiceGetGlobalWayPointVector), kNoGil,
          "-> list of wayPoint_S");

  cls.def("robotServiceGetGlobalBlendRadius", fwd(&SI::robotServiceGetGlobalBlendRadius), kNoGil);
  cls.def("robotServiceSetGlobalBlendRadius", fwd(&SI::robotServiceSetGlobalBlendRadius), kNoGil, py::arg("value"));
  cls.def("robotServiceGetTrackPlaybackCycle", fwd(&SI::robotServiceGetTrackPlaybackCycle), kNoGil);
  cls.def("robotServiceSetTrackPlaybackCycle", fwd(&SI::robotServiceSetTrackPlaybackCycle), kNoGil, py::arg("second"));
  cls.def("robotServiceGetGlobalCircularLoopTimes", fwd(&SI::robotServiceGetGlobalCircularLoopTimes), kNoGil);
  cls.def("robotServiceSetGlobalCircularLoopTimes", fwd(&SI::robotServiceSetGlobalCircularLoopTimes), kNoGil,
          py::arg("times"));

  // Two overloads share this name, a relative move in the base frame and one in a user frame.
  // fwdAs picks each one by its parameter list, and pybind tells them apart by the argument count.
  cls.def("robotServiceSetMoveRelativeParam", fwdAs<const rrn::MoveRelative&>(&SI::robotServiceSetMoveRelativeParam),
          kNoGil, py::arg("relativeMoveOnBase"));
  cls.def("robotServiceSetMoveRelativeParam",
          fwdAs<const rrn::MoveRelative&, const rrn::CoordCalibrateByJointAngleAndTool&>(
              &SI::robotServiceSetMoveRelativeParam),
          kNoGil, py::arg("relativeMoveOnUserCoord"), py::arg("userCoord"));
  // This entry and the three arrival-ahead setters below are separate calls; each sets one
  // arrival-ahead mode on the interface.
  cls.def("robotServiceSetNoArrivalAhead", fwd(&SI::robotServiceSetNoArrivalAhead), kNoGil);
  cls.def("robotServiceSetArrivalAheadDistanceMode", fwd(&SI::robotServiceSetArrivalAheadDistanceMode), kNoGil,
          py::arg("distance"));
  cls.def("robotServiceSetArrivalAheadTimeMode", fwd(&SI::robotServiceSetArrivalAheadTimeMode), kNoGil,
          py::arg("second"));
  cls.def("robotServiceSetArrivalAheadBlendDistanceMode", fwd(&SI::robotServiceSetArrivalAheadBlendDistanceMode),
          kNoGil, py::arg("distance"));
  cls.def("robotServiceSetTeachCoordinateSystem", fwd(&SI::robotServiceSetTeachCoordinateSystem), kNoGil,
          py::arg("coordSystem"));
  // This takes no argument. robotServiceSetToolKinematicsParam below takes a ToolInEndDesc.
  cls.def("robotServiceSetNoneToolKinematicsParam", fwd(&SI::robotServiceSetNoneToolKinematicsParam), kNoGil);
  cls.def("robotServiceSetToolKinematicsParam", fwd(&SI::robotServiceSetToolKinematicsParam), kNoGil,
          py::arg("toolInEndDesc"));
  cls.def("robotServiceGetToolKinematicsParam", out(&SI::robotServiceGetToolKinematicsParam), kNoGil);

  // The same name is passed three times. C++ resolves each &SI::robotServiceJointMove against the
  // parameter type it is passed to, so each overload lands in its matching slot.
  bindMoveForms(cls, "robotServiceJointMove", &SI::robotServiceJointMove, &SI::robotServiceJointMove,
                &SI::robotServiceJointMove);
  bindMoveForms(cls, "robotServiceLineMove", &SI::robotServiceLineMove, &SI::robotServiceLineMove,
                &SI::robotServiceLineMove);
  // Follow mode has only the joint-list form and no blocking flag.
  cls.def(
      "robotServiceFollowModeJointMove",
      [](PyFacade& self, const Doubles& joints) {
        std::vector<double> q = joints6(joints);
        return self.si().robotServiceFollowModeJointMove(q.data());
      },
      kNoGil, py::arg("jointAngle"));
  // Unlike the moves above, the track move takes only a sub-mode and a blocking flag, with no
  // waypoint or angles.
  cls.def("robotServiceTrackMove", fwd(&SI::robotServiceTrackMove), kNoGil, py::arg("subMoveMode"), py::arg("IsBolck"));
  cls.def("robotServiceGetCurrentWaypointInfo", out(&SI::robotServiceGetCurrentWaypointInfo), kNoGil,
          "-> (code, wayPoint_S)");

  // The name is bound exactly as the library spells it.
  cls.def("rootServiceRobotMoveControl", fwd(&SI::rootServiceRobotMoveControl), kNoGil, py::arg("cmd"));
  cls.def("robotMoveFastStop", fwd(&SI::robotMoveFastStop), kNoGil);
  cls.def("robotMoveStop", fwd(&SI::robotMoveStop), kNoGil);
  cls.def("robotServiceEnterRobotReduceMode", fwd(&SI::robotServiceEnterRobotReduceMode), kNoGil,
          "Note the inverted sense: True when the request FAILED.");
  cls.def("robotServiceExitRobotReduceMode", fwd(&SI::robotServiceExitRobotReduceMode), kNoGil,
          "Note the inverted sense: True when the request FAILED.");
}

}  // namespace rukopy
