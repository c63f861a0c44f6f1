// Targeted, relative and rotational moves, and the tool and user frame calibrations. The moves read the arm's
// joint angles and talk to the controller (no GIL); the calibrations and the target computations are local.

#include "bind_common.h"

namespace rukopy {

namespace {

using SI = ServiceInterface;
using Frame = rrn::CoordCalibrateByJointAngleAndTool;

/** Three numbers (an axis or a point) from any sequence or numpy array. */
std::vector<double> axis3(const Doubles& values, const char* what) {
  // need() is given the expected count of 3 and a label for its message, so a sequence of the
  // wrong length is turned away before any C++ call only gets a bare pointer to it.
  need(values, 3, what);
  // The copy into a std::vector gives one contiguous buffer whose .data() the rotation calls take,
  // whatever container Doubles is.
  return std::vector<double>(values.begin(), values.end());
}

}  // namespace

// Controller moves are instance methods with kNoGil, while the pure computations and calibrations
// are def_static with kLocal and need no connected facade.
void bindTargetMoves(FacadeClass& cls) {
  // fwd() forwards the Python arguments to the member function unchanged, and the py::arg names,
  // including the IsBolck spelling, become the Python keyword names.
  cls.def("robotMoveLineToTargetPositionByRelative", fwd(&SI::robotMoveLineToTargetPositionByRelative), kNoGil,
          py::arg("coordSystem"), py::arg("relativeMoveOnUserCoord"), py::arg("IsBolck"));
  cls.def("robotMoveJointToTargetPositionByRelative", fwd(&SI::robotMoveJointToTargetPositionByRelative), kNoGil,
          py::arg("coordSystem"), py::arg("relativeMoveOnUserCoord"), py::arg("IsBolck"));
  cls.def(
      "getJointAngleByTargetPositionKeepCurrentOri",
      [](PyFacade& self, const Frame& frame, const rrn::Pos& position, const rrn::ToolInEndDesc& tool) {
        // The six angles are zeroed first, so any the call leaves unwritten come back as 0.0 and
        // never as leftover memory; read them only when code is 0.
        std::vector<double> q(6, 0.0);
        // The C++ call writes the joint angles through q.data(), which is why the output is a
        // sized vector and not an empty one.
        const int code = self.si().getJointAngleByTargetPositionKeepCurrentOri(frame, position, tool, q.data());
        return std::make_tuple(code, q);
      },
      kNoGil, py::arg("coordSystem"), py::arg("toolEndPositionOnUserCoord"), py::arg("toolInEndDesc"),
      "-> (code, six joint angles)");
  cls.def("robotMoveLineToTargetPosition", fwd(&SI::robotMoveLineToTargetPosition), kNoGil, py::arg("coordSystem"),
          py::arg("toolEndPositionOnUserCoord"), py::arg("toolInEndDesc"), py::arg("IsBolck"));
  cls.def("robotMoveJointToTargetPosition", fwd(&SI::robotMoveJointToTargetPosition), kNoGil, py::arg("coordSystem"),
          py::arg("toolEndPositionOnUserCoord"), py::arg("toolInEndDesc"), py::arg("IsBolck"));
  // def_static binds a free function of the class: Python can call it on ServiceInterface itself,
  // without a connection.
  cls.def_static(
      "getTargetWaypointByPosition",
      [](const rrn::wayPoint_S& source, const Frame& frame, const rrn::Pos& position, const rrn::ToolInEndDesc& tool) {
        // The target is value-initialised, so the tuple carries zeroed fields wherever the call
        // does not fill them.
        rrn::wayPoint_S target{};
        const int code = SI::getTargetWaypointByPosition(source, frame, position, tool, target);
        return std::make_tuple(code, target);
      },
      kLocal, py::arg("sourceWayPointOnBaseCoord"), py::arg("userCoordSystem"), py::arg("toolEndPosition"),
      py::arg("toolInEndDesc"), "-> (code, wayPoint_S)");
  cls.def(
      "robotServiceRotateMove",
      [](PyFacade& self, const Frame& frame, const Doubles& axis, double angle, bool block) {
        // The axis is checked and copied before the move starts, so a bad length is reported
        // without the arm being asked to move.
        const std::vector<double> a = axis3(axis, "rotation axis");
        return self.si().robotServiceRotateMove(frame, a.data(), angle, block);
      },
      kNoGil, py::arg("userCoord"), py::arg("rotateAxisOnUserCoord"), py::arg("rotateAngle"), py::arg("IsBolck"));
  cls.def("robotServiceRotateMoveToWaypoint", fwd(&SI::robotServiceRotateMoveToWaypoint), kNoGil,
          py::arg("targetWayPointOnBaseCoord"), py::arg("IsBolck"));
  cls.def_static(
      "robotServiceGetRotateTargetWaypiont",
      [](const rrn::wayPoint_S& origin, const Doubles& axis, double angle) {
        const std::vector<double> a = axis3(axis, "rotation axis");
        rrn::wayPoint_S target{};
        const int code = SI::robotServiceGetRotateTargetWaypiont(origin, a.data(), angle, target);
        return std::make_tuple(code, target);
      },
      kLocal, py::arg("originateWayPointOnBaseCoord"), py::arg("rotateAxisOnBaseCoord"), py::arg("rotateAngle"),
      "-> (code, wayPoint_S)");
  // This turns an axis given in a user frame (with the frame's orientation ori) into the base
  // frame, which is the frame robotServiceGetRotateTargetWaypiont takes its axis in.
  cls.def_static(
      "robotServiceGetRotateAxisUserToBase",
      [](const rrn::Ori& ori, const Doubles& axis) {
        const std::vector<double> a = axis3(axis, "rotation axis");
        std::vector<double> onBase(3, 0.0);
        const int code = SI::robotServiceGetRotateAxisUserToBase(ori, a.data(), onBase.data());
        return std::make_tuple(code, onBase);
      },
      kLocal, py::arg("oriOnUserCoord"), py::arg("rotateAxisOnUserCoord"), "-> (code, axis on the base frame)");

  // Two overloads share this Python name, and pybind11 tries them in registration order: two
  // waypoint lists plus the enum match this form, one list plus a one-character string match the
  // next.
  cls.def_static(
      "robotServiceToolCalibration",
      [](const std::vector<rrn::wayPoint_S>& positions, const std::vector<rrn::wayPoint_S>& orientations,
         rrn::ToolKinematicsOriCalibrateMathod method) {
        rrn::ToolInEndDesc tool{};
        const int code = SI::robotServiceToolCalibration(positions, orientations, method, tool);
        return std::make_tuple(code, tool);
      },
      kLocal, py::arg("wayPointPosCalibVector"), py::arg("wayPointOriCalibVector"), py::arg("poseCalibMethod"),
      "-> (code, ToolInEndDesc)");
  cls.def_static(
      "robotServiceToolCalibration",
      [](const std::vector<rrn::wayPoint_S>& positions, char method) {
        rrn::ToolInEndDesc tool{};
        const int code = SI::robotServiceToolCalibration(positions, method, tool);
        return std::make_tuple(code, tool);
      },
      kLocal, py::arg("wayPointPosCalibVector"), py::arg("poseCalibMethod"),
      "-> (code, ToolInEndDesc): the offset only (poseCalibMethod, one character, is not used).");
  cls.def_static(
      "robotServiceUserCoordinateCalibration",
      [](const Frame& frame) {
        // The sizes match the pointer outputs: a 3-vector, a 3x3 matrix flattened to nine values,
        // and another 3-vector, each returned as a flat Python list.
        std::vector<double> bInWPos(3, 0.0);
        std::vector<double> bInWOri(9, 0.0);
        std::vector<double> wInBPos(3, 0.0);
        const int code =
            SI::robotServiceUserCoordinateCalibration(frame, bInWPos.data(), bInWOri.data(), wInBPos.data());
        return std::make_tuple(code, bInWPos, bInWOri, wInBPos);
      },
      kLocal, py::arg("coordCalibrate"), "-> (code, bInWPos[3], bInWOri[9] row-major, wInBPos[3])");
  // There are no output parameters here, so the static member is bound directly and its return
  // value goes back to Python unchanged.
  cls.def_static("robotServiceCheckUserCoordinate", &SI::robotServiceCheckUserCoordinate, kLocal,
                 py::arg("coordCalibrate"));
}

}  // namespace rukopy
