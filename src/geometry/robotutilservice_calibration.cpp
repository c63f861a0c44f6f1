// Tool and user frame calibration services: screening, the geometry of the kinematics layer, and the
// validity test of a taught user frame.

#include <cmath>
#include <vector>

#include "geometry/robotutilservice.h"
#include "geometry/user_frame_check.h"
#include "kinematics/geometry_convert.h"
#include "kinematics/ikfunc.h"
#include "util/finite.h"
#include "util/internalmatetype.h"
#include "util/log.h"

namespace rn = ruko_robot_namespace;

namespace {

// Limits of the near-identity test of B.B^T for a taught frame's rotation B.
constexpr double kIdentityTolerance = 0.001;

// Rejects the whole list if any one waypoint has a non-finite position or orientation component;
// an empty list passes.
bool finiteFlangePoses(const std::vector<rn::wayPoint_S>& poses) {
  for (const rn::wayPoint_S& wp : poses) {
    if (!ruko::finitePose(wp.cartPos.position, wp.orientation)) return false;
  }
  return true;
}

// Converts each public waypoint to the kinematics pose type in order, so index i of the result
// matches index i of the input.
std::vector<Pose_S> flangePoses(const std::vector<rn::wayPoint_S>& poses) {
  std::vector<Pose_S> out;
  out.reserve(poses.size());
  for (const rn::wayPoint_S& wp : poses) out.push_back(ruko::toPose(wp));
  return out;
}

// An empty orientation list fits any method, because toolCalibration then switches to the Invalid
// method. Otherwise two points need a method code from 3 to 5 and three points one from 0 to 2.
// For example, three points with method 4 fail, and one or four points fail for every method.
bool orientationCountFitsMethod(size_t count, int method) {
  if (count == 0) return true;
  if (count == 2) return method >= 3 && method <= 5;
  if (count == 3) return method >= 0 && method <= 2;
  return false;
}

// A taught frame is usable when every value is finite (exact zeros are ordinary frame values: an
// origin on a base plane, axes along base axes; subnormal values count as zero) and its rotation is
// orthonormal to within the tolerance.
bool validUserFrame(const double* bInWPos, const double* bInWOri, const double* wInBPos) {
  // NaN and infinity are screened here, so the strict comparisons below only see finite sums.
  if (!ruko::allFinite(bInWPos, 3) || !ruko::allFinite(wInBPos, 3) || !ruko::allFinite(bInWOri, 9)) return false;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      double p = 0;
      // Dot product of rows r and c of the row-major matrix, which is entry (r, c) of B.B^T.
      for (int k = 0; k < 3; ++k) p += bInWOri[3 * r + k] * bInWOri[3 * c + k];
      const double expected = r == c ? 1.0 : 0.0;
      // Both bounds are strict. A diagonal entry of 1.0005 passes and 1.002 fails, and an
      // off-diagonal entry must lie strictly between -0.001 and 0.001.
      if (!(p > expected - kIdentityTolerance && p < expected + kIdentityTolerance)) return false;
    }
  }
  return true;
}

}  // namespace

// Counts are checked before finiteness, so the two failures return different codes. Fewer than 4
// position points, or an orientation count that does not fit the method, gives
// ErrCode_ToolCalibrateParamError; a non-finite pose gives ErrCode_ParamError. toolInEndDesc is
// written only on success.
int RobotUtilService::toolCalibration(const std::vector<rn::wayPoint_S>& wayPointPosCalibVector,
                                      const std::vector<rn::wayPoint_S>& wayPointOriCalibVector,
                                      rn::ToolKinematicsOriCalibrateMathod poseCalibMethod,
                                      rn::ToolInEndDesc& toolInEndDesc) {
  int method = static_cast<int>(poseCalibMethod);
  if (wayPointPosCalibVector.size() < 4 || !orientationCountFitsMethod(wayPointOriCalibVector.size(), method)) {
    ruko::logPrint(LL_ERROR, "sdk log: toolCalibration\u3000error, param error.");
    return rn::ErrCode_ToolCalibrateParamError;
  }
  if (!finiteFlangePoses(wayPointPosCalibVector) || !finiteFlangePoses(wayPointOriCalibVector)) {
    ruko::logPrint(LL_ERROR, "sdk log: toolCalibration waypoint pose is not finite.");
    return rn::ErrCode_ParamError;
  }
  // With no orientation points the library receives the Invalid code and a null orientation array,
  // whatever method the caller asked for.
  if (wayPointOriCalibVector.empty()) method = rn::ToolKinematicsOriCalibrateMathod_Invalid;

  const std::vector<Pose_S> positions = flangePoses(wayPointPosCalibVector);
  const std::vector<Pose_S> orientations = flangePoses(wayPointOriCalibVector);
  // result starts at the zero position and the identity quaternion. The finiteness checks below
  // then decide whether the library's output is used at all.
  Pose_S result{};
  result.oriU.orientation = ::Ori{1, 0, 0, 0};
  const bool calibrated = Ikfunc::api_tool_coord_calib(positions.data(), static_cast<unsigned>(positions.size()),
                                                       orientations.empty() ? nullptr : orientations.data(),
                                                       static_cast<char>(method), result) &&
                          ruko::allFinite(result.posU.positionVector, 3) &&
                          ruko::allFinite(result.oriU.quaternionVector, 4);
  // Poses that are nearly alike give an ill-conditioned system whose answer is not finite: that is a failed
  // calibration, not a tool.
  if (!calibrated) {
    ruko::logPrint(LL_ERROR, "sdk log: Call ikfun api_tool_coord_calib failed.");
    return rn::ErrCode_ToolCalibrateError;
  }
  // Only the position and orientation of the descriptor are replaced; any other fields keep the
  // caller's values.
  toolInEndDesc.toolInEndPosition = ruko::toPublic(result.posU.position);
  toolInEndDesc.toolInEndOrientation = ruko::toPublic(result.oriU.orientation);
  return rn::ErrnoSucc;
}

// Position-only variant: the char method argument is ignored and an empty orientation list is
// passed, which forces the Invalid method above.
int RobotUtilService::toolCalibration(const std::vector<rn::wayPoint_S>& wayPointPosCalibVector,
                                      char /*poseCalibMethod*/, rn::ToolInEndDesc& toolInEndDesc) {
  // Works on a copy, so toolInEndDesc is untouched on any failure.
  rn::ToolInEndDesc result = toolInEndDesc;
  const int rc = toolCalibration(wayPointPosCalibVector, std::vector<rn::wayPoint_S>(),
                                 rn::ToolKinematicsOriCalibrateMathod_Invalid, result);
  // Non-finite waypoints keep ErrCode_ParamError. Every other failure, including fewer than four
  // points, is reported as ErrCode_ToolCalibrateError.
  if (rc == rn::ErrCode_ParamError) return rc;
  if (rc != rn::ErrnoSucc) {
    ruko::logPrint(LL_ERROR, "sdk log: call toolCalibration error.");
    return rn::ErrCode_ToolCalibrateError;
  }
  toolInEndDesc.toolInEndPosition = result.toolInEndPosition;
  // The orientation is reset to identity whatever the calibration produced, so the result
  // describes a tool that is only offset from the flange.
  toolInEndDesc.toolInEndOrientation = rn::Ori{1, 0, 0, 0};
  return rn::ErrnoSucc;
}

// Null outputs are rejected before the joint-space conversion, which runs forward kinematics for
// all three taught points.
int RobotUtilService::coordinateSystemCalibration(const rn::CoordCalibrateByJointAngleAndTool& coordCalibrate,
                                                  double* bInWPos, double* bInWOri, double* wInBPos) {
  if (bInWPos == nullptr || bInWOri == nullptr || wInBPos == nullptr) {
    ruko::logPrint(LL_ERROR, "sdk log: Coordinate system calibration output is null.");
    return rn::ErrCode_ParamError;
  }
  CoordCalibrateByToolEndPoint frame{};
  // For a BaseCoordinate input the conversion succeeds but leaves frame's points zeroed. The
  // overload below then refuses it, because it accepts only WorldCoordinate.
  const int rc = CoordCalibrateTypeConvert(coordCalibrate, frame);
  if (rc != rn::ErrnoSucc) return rc;
  return coordinateSystemCalibration(frame, bInWPos, bInWOri, wInBPos);
}

int RobotUtilService::coordinateSystemCalibration(const CoordCalibrateByToolEndPoint& coordCalibrate, double* bInWPos,
                                                  double* bInWOri, double* wInBPos) {
  if (bInWPos == nullptr || bInWOri == nullptr || wInBPos == nullptr) {
    ruko::logPrint(LL_ERROR, "sdk log: Coordinate system calibration output is null.");
    return rn::ErrCode_ParamError;
  }
  // Only a world (taught user) frame can be calibrated; base and end frames fail here with
  // ErrCode_ParamError.
  if (coordCalibrate.coordType != rn::WorldCoordinate) {
    ruko::logPrint(LL_ERROR, "sdk log: Coordinate system calibration  param error, coordType!=WorldCoordinate.");
    return rn::ErrCode_ParamError;
  }
  // Exactly the first three waypoints are read. Their positions must span a plane, and this is
  // tested before the kinematics call.
  const rn::wayPoint_S* points = coordCalibrate.wayPointArray;
  if (ruko::userFramePointsDegenerate(points[0].cartPos.position, points[1].cartPos.position,
                                      points[2].cartPos.position)) {
    ruko::logPrint(LL_ERROR, "sdk log: Coordinate system calibration  param error, Three points are collinear");
    return rn::ErrCode_CoordinateSystemCalibrateError;
  }
  Pose_S plane[3];
  for (int i = 0; i < 3; ++i) plane[i] = ruko::toPose(points[i]);
  double pos[3];
  double ori[9];
  double origin[3];
  // On this failure the outputs are left untouched, unlike the invalid-frame case below.
  if (!Ikfunc::api_user_coord_calib(plane, ruko::userFrameMethodCode(coordCalibrate.methods), pos, ori, origin)) {
    ruko::logPrint(LL_ERROR, "sdk log: call ikFun api_user_coord_calib failed.");
    return rn::ErrCode_CoordinateSystemCalibrateError;
  }
  if (!validUserFrame(pos, ori, origin)) {
    // A frame that fails the finiteness or orthonormality test is zeroed in all three outputs, so
    // callers are not left holding the rejected values.
    for (int i = 0; i < 3; ++i) bInWPos[i] = wInBPos[i] = 0.0;
    for (int i = 0; i < 9; ++i) bInWOri[i] = 0.0;
    ruko::logPrint(LL_ERROR, "sdk log: call ikFun api_user_coord_calib failed.Is not a valid coordinate system");
    return rn::ErrCode_CoordinateSystemCalibrateError;
  }
  // Outputs are copied from locals only after validation, so they change only on success or
  // through the zeroing above.
  for (int i = 0; i < 3; ++i) {
    bInWPos[i] = pos[i];
    wInBPos[i] = origin[i];
  }
  for (int i = 0; i < 9; ++i) bInWOri[i] = ori[i];
  return rn::ErrnoSucc;
}

// Runs the full calibration into scratch buffers and returns only its code, so a caller can test a
// frame definition without receiving the frame.
int RobotUtilService::checkCoordinateSystemCalibration(const rn::CoordCalibrateByJointAngleAndTool& coordCalibrate) {
  double bInWPos[3];
  double bInWOri[9];
  double wInBPos[3];
  return coordinateSystemCalibration(coordCalibrate, bInWPos, bInWOri, wInBPos);
}
