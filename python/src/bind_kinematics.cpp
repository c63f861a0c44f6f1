// The operations that need no controller: error texts, record initialisers, kinematics, rotations, frame
// conversions and the text and filter helpers. Static methods of ServiceInterface; the most used are also
// module functions (`ruko.robotServiceRobotFk(q)`).

#include "bind_common.h"

namespace rukopy {

namespace {

using SI = ServiceInterface;
using PoseResult = std::tuple<int, rrn::Pos, rrn::Ori>;

// Wraps a library initialiser that fills a record in place as a no-argument callable that returns
// a new record, so Python calls `initPosDataType()` and gets a Pos back instead of passing one in.
template <class T>
auto initialised(void (*init)(T&)) {
  return [init]() {
    // Value-initialised first, so any field the library initialiser leaves alone is zero rather
    // than indeterminate.
    T record{};
    init(record);
    return record;
  };
}

// Shared adapter for the two flange/tool orientation conversions, which have the same shape:
// tcpOriInEnd and the given orientation go in, and the library writes the result through its third
// argument, which comes back as (code, result).
auto orientationStep(int (*step)(rrn::Ori&, const rrn::Ori&, rrn::Ori&)) {
  // tcpOriInEnd is taken by value because the library parameter is a non-const reference; the
  // library therefore works on a copy, never on the caller's Ori object.
  return [step](rrn::Ori tcpOriInEnd, const rrn::Ori& given) {
    rrn::Ori result{};
    const int code = step(tcpOriInEnd, given, result);
    return std::make_tuple(code, result);
  };
}

}  // namespace

// Flattens a waypoint's flange pose into [x, y, z, rx, ry, rz] for _fkPose and _waypointPose by
// turning the quaternion into roll, pitch and yaw. The conversion's return code is not checked.
std::vector<double> poseOf(const rrn::wayPoint_S& wp) {
  rrn::Rpy rpy{};
  SI::quaternionToRPY(wp.orientation, rpy);
  const rrn::Pos& p = wp.cartPos.position;
  return {p.x, p.y, p.z, rpy.rx, rpy.ry, rpy.rz};
}

// The inverse of poseOf: the first three numbers become the position, and the last three, read as
// roll, pitch and yaw, become a quaternion. For example, [0.4, 0.0, 0.3, 0.0, 0.0, 1.57] gives
// Pos(0.4, 0.0, 0.3) and the quaternion of Rpy(0.0, 0.0, 1.57).
std::pair<rrn::Pos, rrn::Ori> poseTarget(const Doubles& pose) {
  // This runs before any index is read, because pose[5] is the highest index used below.
  need(pose, 6, "pose");
  const rrn::Pos position{pose[0], pose[1], pose[2]};
  rrn::Ori ori{};
  // The RPYToQuaternion return code is ignored, just as the quaternionToRPY code is in poseOf.
  SI::RPYToQuaternion(rrn::Rpy{pose[3], pose[4], pose[5]}, ori);
  return {position, ori};
}

// Registers every controller-free operation of this file. The init*, rotation-matrix,
// frame-conversion, text and filter helpers are static methods only; the calls made through `both`
// also appear as module functions.
void bindKinematics(FacadeClass& cls, py::module_& m) {
  // Both a static method and a module function, under the same name.
  const auto both = [&cls, &m](const char* name, auto&& fn, const char* doc, auto&&... extra) {
    // The same callable is registered twice. Any extra arguments, such as py::arg, are forwarded
    // before the docstring, so one argument list serves both registrations.
    cls.def_static(name, fn, kLocal, extra..., doc);
    m.def(name, fn, kLocal, extra..., doc);
  };

  // The int is cast straight to the enum with no range check, so any integer reaches the library
  // lookup.
  both(
      "getErrDescByCode", [](int code) { return SI::getErrDescByCode(static_cast<rrn::RobotErrorCode>(code)); },
      "English description of an error code; empty for codes without one.", py::arg("code"));

  // Each initialiser goes through `initialised`, so from Python it takes no arguments and returns
  // a new record.
  cls.def_static("initPosDataType", initialised(&SI::initPosDataType), kLocal);
  cls.def_static("initOriDataType", initialised(&SI::initOriDataType), kLocal);
  cls.def_static("initMoveRelativeDataType", initialised(&SI::initMoveRelativeDataType), kLocal);
  cls.def_static("initWayPointDataType", initialised(&SI::initWayPointDataType), kLocal);
  cls.def_static("initToolInEndDescDataType", initialised(&SI::initToolInEndDescDataType), kLocal);
  cls.def_static("initCoordCalibrateByJointAngleAndToolDataType",
                 initialised(&SI::initCoordCalibrateByJointAngleAndToolDataType), kLocal);
  cls.def_static("initToolInertiaDataType", initialised(&SI::initToolInertiaDataType), kLocal);
  cls.def_static("initToolDynamicsParamDataType", initialised(&SI::initToolDynamicsParamDataType), kLocal);

  both(
      "robotServiceRobotFk",
      [](const Doubles& joints) {
        rrn::wayPoint_S wayPoint{};
        // The joint count is passed along unchecked. A list whose length is not six still reaches
        // the library call together with its length.
        const int code = SI::robotServiceRobotFk(joints.data(), static_cast<int>(joints.size()), wayPoint);
        return std::make_tuple(code, wayPoint);
      },
      "-> (code, wayPoint_S). Six joint angles (rad); another count gives ErrCode_ParamError.", py::arg("jointAngle"));
  both(
      "robotServiceRobotIk",
      [](const Doubles& reference, const rrn::Pos& position, const rrn::Ori& ori) {
        // Unlike the forward call, this library call takes only a pointer and no count, so the
        // reference angles go through joints6 before data() is passed.
        const std::vector<double> q = joints6(reference);
        rrn::wayPoint_S wayPoint{};
        const int code = SI::robotServiceRobotIk(q.data(), position, ori, wayPoint);
        return std::make_tuple(code, wayPoint);
      },
      "-> (code, wayPoint_S): the solution nearest to the six reference angles.", py::arg("startPointJointAngle"),
      py::arg("position"), py::arg("ori"));
  // A second overload with the same name. pybind tries overloads in the order they were
  // registered, so three arguments match the reference-angle form above and two match this
  // all-solutions form.
  both(
      "robotServiceRobotIk",
      [](const rrn::Pos& position, const rrn::Ori& ori) {
        std::vector<rrn::wayPoint_S> solutions;
        const int code = SI::robotServiceRobotIk(position, ori, solutions);
        return std::make_tuple(code, solutions);
      },
      "-> (code, list of wayPoint_S): every solution inside the joint range.", py::arg("position"), py::arg("ori"));

  both(
      "quaternionToRPY",
      [](const rrn::Ori& ori) {
        rrn::Rpy rpy{};
        const int code = SI::quaternionToRPY(ori, rpy);
        return std::make_tuple(code, rpy);
      },
      "-> (code, Rpy)", py::arg("ori"));
  both(
      "RPYToQuaternion",
      [](const rrn::Rpy& rpy) {
        rrn::Ori ori{};
        const int code = SI::RPYToQuaternion(rpy, ori);
        return std::make_tuple(code, ori);
      },
      "-> (code, Ori)", py::arg("rpy"));
  // The matrix arrives as nine numbers, row-major, and is checked for size before it is copied
  // into a local buffer whose pointer the library reads.
  cls.def_static(
      "robotServiceOriMatrixToQuaternion",
      [](const Doubles& matrix) {
        need(matrix, 9, "rotation matrix");
        std::vector<double> rows(matrix.begin(), matrix.end());
        rrn::Ori ori{};
        const int code = SI::robotServiceOriMatrixToQuaternion(rows.data(), ori);
        return std::make_tuple(code, ori);
      },
      kLocal, py::arg("eerot"), "-> (code, Ori); nine numbers, row-major.");

  cls.def_static(
      "baseToUserCoordinate",
      [](const rrn::Pos& position, const rrn::Ori& ori, const rrn::CoordCalibrateByJointAngleAndTool& frame,
         const rrn::ToolInEndDesc& tool) {
        // Value-initialised, so the code slot starts at zero and the Pos and Ori start all-zero.
        PoseResult r{};
        // The library writes the Pos and Ori straight into the tuple's own slots, and its return
        // code fills slot 0, so the tuple is returned without extra temporaries. The two
        // conversions below follow the same pattern.
        std::get<0>(r) = SI::baseToUserCoordinate(position, ori, frame, tool, std::get<1>(r), std::get<2>(r));
        return r;
      },
      kLocal, py::arg("flangeCenterPositionOnBase"), py::arg("flangeCenterOrientationOnBase"),
      py::arg("userCoordSystem"), py::arg("toolInEndDesc"), "-> (code, Pos, Ori)");
  cls.def_static(
      "baseToBaseAdditionalTool",
      [](const rrn::Pos& position, const rrn::Ori& ori, const rrn::ToolInEndDesc& tool) {
        PoseResult r{};
        std::get<0>(r) = SI::baseToBaseAdditionalTool(position, ori, tool, std::get<1>(r), std::get<2>(r));
        return r;
      },
      kLocal, py::arg("flangeCenterPositionOnBase"), py::arg("flangeCenterOrientationOnBase"), py::arg("toolInEndDesc"),
      "-> (code, Pos, Ori)");
  cls.def_static(
      "userToBaseCoordinate",
      [](const rrn::Pos& position, const rrn::Ori& ori, const rrn::CoordCalibrateByJointAngleAndTool& frame,
         const rrn::ToolInEndDesc& tool) {
        PoseResult r{};
        std::get<0>(r) = SI::userToBaseCoordinate(position, ori, frame, tool, std::get<1>(r), std::get<2>(r));
        return r;
      },
      kLocal, py::arg("toolEndPositionOnUserCoord"), py::arg("toolEndOrientationOnUserCoord"), py::arg("userCoord"),
      py::arg("toolInEndDesc"), "-> (code, Pos, Ori)");
  // Converts a single point, with no orientation or tool, from the user frame to the base frame.
  cls.def_static(
      "userCoordPointToBasePoint",
      [](const rrn::Pos& point, const rrn::CoordCalibrateByJointAngleAndTool& frame) {
        rrn::Pos base{};
        const int code = SI::userCoordPointToBasePoint(point, frame, base);
        return std::make_tuple(code, base);
      },
      kLocal, py::arg("userCoordPoint"), py::arg("userCoordSystem"), "-> (code, Pos)");
  // Both directions share orientationStep. The second Python argument is endOri here and toolOri
  // in the next binding.
  cls.def_static("endOrientation2ToolOrientation", orientationStep(&SI::endOrientation2ToolOrientation), kLocal,
                 py::arg("tcpOriInEnd"), py::arg("endOri"), "-> (code, toolOri)");
  cls.def_static("toolOrientation2EndOrientation", orientationStep(&SI::toolOrientation2EndOrientation), kLocal,
                 py::arg("tcpOriInEnd"), py::arg("toolOri"), "-> (code, endOri)");

  // Plain-list forms for the Pythonic layer (ruko.fk, ruko.ik): a pose is [x, y, z, rx, ry, rz]. No record
  // objects are made on the way, which is most of the cost of a call of this size.
  m.def(
      "_fkPose",
      [](const Doubles& joints) {
        rrn::wayPoint_S wp{};
        const int code = SI::robotServiceRobotFk(joints.data(), static_cast<int>(joints.size()), wp);
        // The pose list is built only when code is 0. On any other code the list is empty, which
        // lets the Python layer tell failure apart without a record.
        return std::make_tuple(code, code == 0 ? poseOf(wp) : std::vector<double>());
      },
      kLocal, py::arg("joints"));
  m.def(
      "_waypointPose", [](const rrn::wayPoint_S& wp) { return poseOf(wp); }, kLocal, py::arg("wayPoint"));
  // Plain-list IK: the pose goes through poseTarget and the reference angles through joints6, and
  // the reply is only the six joint angles of the nearest solution.
  m.def(
      "_ikJoints",
      [](const Doubles& pose, const Doubles& reference) {
        const auto [position, ori] = poseTarget(pose);
        const std::vector<double> q = joints6(reference);
        rrn::wayPoint_S wp{};
        const int code = SI::robotServiceRobotIk(q.data(), position, ori, wp);
        // Copies exactly six entries out of wp.jointpos on success. On failure the list is empty,
        // as in _fkPose.
        return std::make_tuple(code,
                               code == 0 ? std::vector<double>(wp.jointpos, wp.jointpos + 6) : std::vector<double>());
      },
      kLocal, py::arg("pose"), py::arg("ref"));

  // Bound directly with no wrapper, since they take and return plain strings.
  cls.def_static("trim", &SI::trim, kLocal, py::arg("s"));
  cls.def_static("removeSurplusSpaces", &SI::removeSurplusSpaces, kLocal, py::arg("s"));
  cls.def_static(
      "StringToPositionAndRpy",
      [](std::string text) {
        rrn::Pos position{};
        rrn::Rpy rpy{};
        const bool ok = SI::StringToPositionAndRpy(text, position, rpy);
        return std::make_tuple(ok, position, rpy);
      },
      kLocal, py::arg("text"), "-> (ok, Pos, Rpy): 'x y z rx ry rz' in mm and degrees to m and rad.");
  cls.def_static(
      "iir_low_filter_Init",
      [](double f0, double fs, double ly) {
        // Five zeroed slots that the library fills through the raw pointer, in the order b0, b1,
        // b2, a1, a2 given in the docstring.
        std::vector<double> coefficients(5, 0.0);
        SI::iir_low_filter_Init(f0, fs, ly, coefficients.data());
        return coefficients;
      },
      kLocal, py::arg("F0"), py::arg("Fs"), py::arg("Ly"), "-> the five coefficients (b0, b1, b2, a1, a2)");
  cls.def_static(
      "iir_low_filter_run",
      [](const Doubles& samples, const Doubles& coefficients) {
        // The coefficient count is checked, but the sample count is not. The library receives
        // in.size() as an int.
        need(coefficients, 5, "filter coefficients");
        std::vector<double> in(samples.begin(), samples.end());
        // The output starts as a copy of the input. Whatever the library leaves unwritten
        // therefore comes back as the original samples, which is how a call with fewer than two
        // samples returns them unchanged.
        std::vector<double> outSamples = in;
        std::vector<double> coe(coefficients.begin(), coefficients.end());
        SI::iir_low_filter_run(in.data(), outSamples.data(), coe.data(), static_cast<int>(in.size()));
        return outSamples;
      },
      kLocal, py::arg("dat_in"), py::arg("coe"), "-> the filtered samples (fewer than two: returned unchanged).");
}

}  // namespace rukopy
