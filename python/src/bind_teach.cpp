// Teach moves, the offline track, CAN-bus pass-through, identification trajectories and reduced-mode
// parameters. Every call talks to the controller (or reads a file and uploads it), so none holds the GIL.

#include "bind_common.h"

namespace rukopy {

namespace {
using SI = ServiceInterface;
}  // namespace

// Every binding here uses kNoGil, so other Python threads and library callbacks keep running while
// the controller answers.
void bindTeach(FacadeClass& cls) {
  cls.def("robotServiceTeachStart", fwd(&SI::robotServiceTeachStart), kNoGil, py::arg("mode"), py::arg("direction"),
          "Jogs along one axis (teach_mode) until robotServiceTeachStop(); direction True is the positive sense.");
  // This ends the jog that robotServiceTeachStart began; without it the jog along the chosen axis
  // goes on.
  cls.def("robotServiceTeachStop", fwd(&SI::robotServiceTeachStop), kNoGil);

  // fwdAs names the parameter type to select the vector form of the overloaded C++ member; the
  // file form is bound next under the same Python name.
  cls.def("robotServiceOfflineTrackWaypointAppend",
          fwdAs<const std::vector<rrn::wayPoint_S>&>(&SI::robotServiceOfflineTrackWaypointAppend), kNoGil,
          py::arg("wayPointVector"), "Appends at most 5,000 waypoints to the offline track.");
  cls.def(
      "robotServiceOfflineTrackWaypointAppend",
      [](PyFacade& self, const std::string& fileName) {
        // c_str() points into fileName, which stays alive until the call returns, so the library
        // may read it for the whole call.
        return self.si().robotServiceOfflineTrackWaypointAppend(fileName.c_str());
      },
      kNoGil, py::arg("fileName"), "Appends a file of joint angles, one \"j1,j2,j3,j4,j5,j6\" line per waypoint.");
  cls.def("robotServiceOfflineTrackWaypointClear", fwd(&SI::robotServiceOfflineTrackWaypointClear), kNoGil);
  cls.def("robotServiceOfflineTrackMoveStartup", fwd(&SI::robotServiceOfflineTrackMoveStartup), kNoGil,
          py::arg("IsBolck"));
  cls.def("robotServiceOfflineTrackMoveStop", fwd(&SI::robotServiceOfflineTrackMoveStop), kNoGil);

  cls.def("robotServiceEnterTcp2CanbusMode", fwd(&SI::robotServiceEnterTcp2CanbusMode), kNoGil);
  cls.def("robotServiceLeaveTcp2CanbusMode", fwd(&SI::robotServiceLeaveTcp2CanbusMode), kNoGil);
  // As with the offline track, the vector form is selected by fwdAs, and a second Python overload
  // below takes a single joint vector.
  cls.def("robotServiceSetRobotPosData2Canbus",
          fwdAs<const std::vector<rrn::wayPoint_S>&>(&SI::robotServiceSetRobotPosData2Canbus), kNoGil,
          py::arg("wayPointVector"));
  cls.def(
      "robotServiceSetRobotPosData2Canbus",
      [](PyFacade& self, const Doubles& joints) {
        // joints6 converts and checks the six angles before their buffer is passed by pointer.
        std::vector<double> q = joints6(joints);
        return self.si().robotServiceSetRobotPosData2Canbus(q.data());
      },
      kNoGil, py::arg("jointAngle"), "Six joint angles (rad) sent as one waypoint.");

  cls.def(
      "startupOfflineExcitTrajService",
      [](PyFacade& self, const std::string& trackFile, rrn::Robot_Dyn_identify_traj type, int subtype, bool block) {
        return self.si().startupOfflineExcitTrajService(trackFile.c_str(), type, subtype, block);
      },
      kNoGil, py::arg("trackFile"), py::arg("type"), py::arg("subtype"), py::arg("isBolck"));

  cls.def(
      "robotSetReducePara",
      [](PyFacade& self, double jerkRatio, const Doubles& acc) {
        // need() checks the count against 6 before the raw pointer is taken; the count passed on
        // is acc.size() itself, so it always matches the buffer.
        need(acc, 6, "accelerations");
        return self.si().robotSetReducePara(jerkRatio, acc.data(), static_cast<int>(acc.size()));
      },
      kNoGil, py::arg("jerkRatio"), py::arg("acc"),
      "Reduced-mode jerk ratio ([0.1, 20]) and six joint accelerations (the count is taken from acc).");
}

}  // namespace rukopy
