// ruko.ArmKinematics: the kinematics of one arm model, built without a connection from a model value or name,
// or taken from a logged-in connection (ServiceInterface.kinematics()). Local computations: the GIL is kept.

#include "bind_common.h"
#include "ruko_sdk/arm_kinematics.h"

namespace rukopy {

namespace {

using AK = ruko::ArmKinematics;
using Frame = rrn::CoordCalibrateByJointAngleAndTool;
using PoseResult = std::tuple<int, rrn::Pos, rrn::Ori>;

// Copies the first `count` solutions, with `count` clamped into 0..8: a negative count gives an
// empty list, and a count of 11 gives eight entries.
std::vector<rrn::wayPoint_S> solutionsOf(const ruko::IkSolutions& all) {
  return std::vector<rrn::wayPoint_S>(all.solutions, all.solutions + std::max(0, std::min(all.count, 8)));
}

// (code, [x, y, z, rx, ry, rz]); an empty list on failure.
std::tuple<int, std::vector<double>> fkPose(const AK& kinematics, const Doubles& joints) {
  // Zero-initialised so that nothing stale is read; its pose is only converted when the call
  // reports success.
  rrn::wayPoint_S wp{};
  // The real length of the sequence is passed through, so the kinematics can reject a count other
  // than six instead of the binding guessing.
  const int code = kinematics.forwardKinematics(joints.data(), static_cast<int>(joints.size()), wp);
  // Code 0 means success, so only then is the waypoint turned into [x, y, z, rx, ry, rz]; any
  // other code pairs with an empty list.
  return {code, code == 0 ? poseOf(wp) : std::vector<double>()};
}

// (code, six joint angles) of a pose [x, y, z, rx, ry, rz] nearest to `reference`; an empty list on failure.
std::tuple<int, std::vector<double>> ikJoints(const AK& kinematics, const Doubles& pose, const Doubles& reference) {
  // The six-number pose is split into the position and orientation that inverseKinematics takes.
  const auto [position, ori] = poseTarget(pose);
  // The inverse call takes a bare pointer with no length, so the reference sequence goes through
  // joints6 first rather than being handed over as given.
  const std::vector<double> q = joints6(reference);
  rrn::wayPoint_S wp{};
  const int code = kinematics.inverseKinematics(q.data(), position, ori, wp);
  // On success only the first six entries of jointpos are returned; on failure the list is empty,
  // as in fkPose.
  return {code, code == 0 ? std::vector<double>(wp.jointpos, wp.jointpos + 6) : std::vector<double>()};
}

}  // namespace

// Registers the ArmKinematics class on the module and adds _fkPose, _ikJoints and kinematics to
// the facade class `cls`, which need `si()` of a PyFacade.
void bindArmKinematics(FacadeClass& cls, py::module_& m) {
  py::class_<AK> ak(m, "ArmKinematics",
                    "The kinematics of one arm model, independent of the process-wide model of the static "
                    "services. Outputs come back as return values; joint arrays are taken from any sequence.");
  // The int and string constructors differ by argument type, so pybind11 picks the overload from
  // whether a number or a str is passed.
  ak.def(py::init<>(), "No arm: isValid() is False.");
  ak.def(py::init<int>(), py::arg("robotType"), "A model by its value (RobotType) with its nominal lengths.");
  ak.def(py::init<const std::string&>(), py::arg("modelName"), "A model by its name, e.g. 'ruko_m05'.");
  ak.def(py::init<int, const rrn::RobotDhPara&>(), py::arg("robotType"), py::arg("dhPara"),
         "A model with the lengths its controller reports at login.");
  // Leaves the object unchanged and returns a new one carrying the calibration.
  ak.def("withCalibration", &AK::withCalibration, kLocal, py::arg("param"), py::arg("versionCode"),
         "A copy with the arm's calibration deltas installed.");
  ak.def("isValid", &AK::isValid);
  ak.def("robotType", &AK::robotType);
  ak.def("modelName", &AK::modelName);
  ak.def("isAnalytic", &AK::isAnalytic);
  ak.def("isCalibrated", &AK::isCalibrated);
  ak.def("dhPara", &AK::dhPara);
  // The model name is read only on a valid object; the no-arm form prints without a name.
  ak.def("__repr__", [](const AK& self) {
    return self.isValid() ? "ArmKinematics('" + self.modelName() + "')" : std::string("ArmKinematics()");
  });
  // Both copy hooks build a C++ copy; the deepcopy memo is unused because the object holds no
  // Python references.
  ak.def("__copy__", [](const AK& self) { return AK(self); });
  ak.def("__deepcopy__", [](const AK& self, const py::dict&) { return AK(self); });

  // The waypoint is returned with the code even on failure, so callers must check the code before
  // using it.
  ak.def(
      "forwardKinematics",
      [](const AK& self, const Doubles& joints) {
        rrn::wayPoint_S wp{};
        const int code = self.forwardKinematics(joints.data(), static_cast<int>(joints.size()), wp);
        return std::make_tuple(code, wp);
      },
      kLocal, py::arg("jointAngle"),
      "-> (code, wayPoint_S). Six joint angles; another count gives ErrCode_ParamError.");
  // These two overloads differ only in the trailing range argument; a call with four arguments can
  // only match the second one.
  ak.def(
      "inverseKinematics",
      [](const AK& self, const Doubles& reference, const rrn::Pos& position, const rrn::Ori& ori) {
        const std::vector<double> q = joints6(reference);
        rrn::wayPoint_S wp{};
        const int code = self.inverseKinematics(q.data(), position, ori, wp);
        return std::make_tuple(code, wp);
      },
      kLocal, py::arg("referenceJointAngle"), py::arg("position"), py::arg("ori"), "-> (code, wayPoint_S)");
  ak.def(
      "inverseKinematics",
      [](const AK& self, const Doubles& reference, const rrn::Pos& position, const rrn::Ori& ori,
         const rrn::JointRangeOfMotion& range) {
        const std::vector<double> q = joints6(reference);
        rrn::wayPoint_S wp{};
        const int code = self.inverseKinematics(q.data(), position, ori, range, wp);
        return std::make_tuple(code, wp);
      },
      kLocal, py::arg("referenceJointAngle"), py::arg("position"), py::arg("ori"), py::arg("range"),
      "-> (code, wayPoint_S): within the range when range.enable is set.");
  // Zero-initialised so that the count is 0 until the call fills it; solutionsOf then bounds the
  // copy.
  ak.def(
      "inverseKinematicsAll",
      [](const AK& self, const rrn::Pos& position, const rrn::Ori& ori) {
        ruko::IkSolutions all{};
        const int code = self.inverseKinematicsAll(position, ori, all);
        return std::make_tuple(code, solutionsOf(all));
      },
      kLocal, py::arg("position"), py::arg("ori"), "-> (code, list of wayPoint_S)");
  ak.def(
      "inverseKinematicsAll",
      [](const AK& self, const rrn::Pos& position, const rrn::Ori& ori, const rrn::JointRangeOfMotion& range) {
        ruko::IkSolutions all{};
        const int code = self.inverseKinematicsAll(position, ori, range, all);
        return std::make_tuple(code, solutionsOf(all));
      },
      kLocal, py::arg("position"), py::arg("ori"), py::arg("range"), "-> (code, list of wayPoint_S)");
  // The 36-slot buffer is allocated before the call because jacobian writes into a raw pointer;
  // unwritten slots stay 0.0.
  ak.def(
      "jacobian",
      [](const AK& self, const Doubles& joints) {
        const std::vector<double> q = joints6(joints);
        std::vector<double> j(36, 0.0);
        const int code = self.jacobian(q.data(), j.data());
        return std::make_tuple(code, j);
      },
      kLocal, py::arg("jointAngle"), "-> (code, 36 numbers, row-major 6x6; rows vx vy vz wx wy wz)");

  ak.def(
      "baseToBaseAdditionalTool",
      [](const AK& self, const rrn::Pos& position, const rrn::Ori& ori, const rrn::ToolInEndDesc& tool) {
        // The pose parts are filled in place through references into the tuple, and the returned
        // code is stored as its first element.
        PoseResult r{};
        std::get<0>(r) = self.baseToBaseAdditionalTool(position, ori, tool, std::get<1>(r), std::get<2>(r));
        return r;
      },
      kLocal, py::arg("flangeCenterPositionOnBase"), py::arg("flangeCenterOrientationOnBase"), py::arg("toolInEndDesc"),
      "-> (code, Pos, Ori)");
  ak.def(
      "baseToUserCoordinate",
      [](const AK& self, const rrn::Pos& position, const rrn::Ori& ori, const Frame& frame,
         const rrn::ToolInEndDesc& tool) {
        // Same pattern as baseToBaseAdditionalTool: the zeroed tuple receives the code, position
        // and orientation from a single call.
        PoseResult r{};
        std::get<0>(r) = self.baseToUserCoordinate(position, ori, frame, tool, std::get<1>(r), std::get<2>(r));
        return r;
      },
      kLocal, py::arg("flangeCenterPositionOnBase"), py::arg("flangeCenterOrientationOnBase"),
      py::arg("userCoordSystem"), py::arg("toolInEndDesc"), "-> (code, Pos, Ori)");
  ak.def(
      "userToBaseCoordinate",
      [](const AK& self, const rrn::Pos& position, const rrn::Ori& ori, const Frame& frame,
         const rrn::ToolInEndDesc& tool) {
        // The reverse direction of baseToUserCoordinate, using the same frame and tool arguments
        // and the same output tuple.
        PoseResult r{};
        std::get<0>(r) = self.userToBaseCoordinate(position, ori, frame, tool, std::get<1>(r), std::get<2>(r));
        return r;
      },
      kLocal, py::arg("toolEndPositionOnUserCoord"), py::arg("toolEndOrientationOnUserCoord"), py::arg("userCoord"),
      py::arg("toolInEndDesc"), "-> (code, Pos, Ori)");
  ak.def(
      "userCoordPointToBasePoint",
      [](const AK& self, const rrn::Pos& point, const Frame& frame) {
        // Only a point is converted here, so no orientation or tool enters the result.
        rrn::Pos base{};
        const int code = self.userCoordPointToBasePoint(point, frame, base);
        return std::make_tuple(code, base);
      },
      kLocal, py::arg("userCoordPoint"), py::arg("userCoordSystem"), "-> (code, Pos)");

  // Each None argument leaves the matching UrdfOptions field at its default; passing a tool also
  // sets withTool, which adds the tcp link.
  ak.def(
      "urdf",
      [](const AK& self, std::optional<rrn::ToolInEndDesc> tool, std::optional<rrn::JointRangeOfMotion> jointRange,
         const std::string& robotName, std::optional<Doubles> velocity, std::optional<Doubles> effort) {
        AK::UrdfOptions options;
        options.robotName = robotName;
        if (tool) {
          options.withTool = true;
          options.tool = *tool;
        }
        if (jointRange) options.jointRange = *jointRange;
        if (velocity) {
          // The length is checked before the copy, because options.velocity is filled by
          // std::copy, which does no bounds checking.
          need(*velocity, 6, "velocity");
          std::copy(velocity->begin(), velocity->end(), options.velocity);
        }
        if (effort) {
          // Same check as velocity: effort must hold exactly six values before it is copied.
          need(*effort, 6, "effort");
          std::copy(effort->begin(), effort->end(), options.effort);
        }
        std::string text;
        // The text is filled by reference and returned with the code; the docstring gives it as
        // empty on failure.
        const int code = self.urdf(text, options);
        return std::make_tuple(code, text);
      },
      kLocal, py::arg("tool") = py::none(), py::arg("jointRange") = py::none(), py::arg("robotName") = "",
      py::arg("velocity") = py::none(), py::arg("effort") = py::none(),
      "-> (code, text): the URDF robot description (base_link, link1 ... link6, flange, tool0; tcp with a "
      "ToolInEndDesc). Limits from jointRange when its enable is set, else (-2 pi, 2 pi); velocity (rad/s) and "
      "effort (N m) six values each, defaults a ceiling and a placeholder. The text is empty on failure.");

  // Plain-list forms for the Pythonic layer, as the module's _fkPose and _ikJoints: on an object, and on a
  // facade's own arm (Robot.fk, Robot.ik) without making an ArmKinematics object per call.
  ak.def("_fkPose", &fkPose, kLocal, py::arg("joints"));
  // The module-level forms below reuse fkPose and ikJoints, so all paths share one conversion and
  // error convention.
  ak.def("_ikJoints", &ikJoints, kLocal, py::arg("pose"), py::arg("ref"));
  // The connection's kinematics are fetched anew on each call, so a later login's model is used
  // without rebuilding anything.
  cls.def(
      "_fkPose", [](PyFacade& self, const Doubles& joints) { return fkPose(self.si().kinematics(), joints); }, kLocal,
      py::arg("joints"));
  cls.def(
      "_ikJoints",
      [](PyFacade& self, const Doubles& pose, const Doubles& reference) {
        return ikJoints(self.si().kinematics(), pose, reference);
      },
      kLocal, py::arg("pose"), py::arg("ref"));
  // Returns the value from si().kinematics(), so changes to the Python object do not reach the
  // connection.
  cls.def(
      "kinematics", [](PyFacade& self) { return self.si().kinematics(); }, kLocal,
      "The kinematics of this connection's arm (the model of its last login), a copy; without a login an "
      "ArmKinematics without an arm.");
}

}  // namespace rukopy
