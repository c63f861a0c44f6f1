// Forward and inverse kinematics on the public records, the tool-based inverse
// kinematics, the joint-string reader and the record initialisers.

#include <cmath>
#include <sstream>

#include "geometry/robotutilservice.h"
#include "geometry/waypoint_convert.h"
#include "kinematics/arm_model.h"
#include "kinematics/ikfunc.h"
#include "util/finite.h"
#include "util/log.h"

namespace rn = ruko_robot_namespace;

namespace {

// A tool counts as none only when every offset component, and the quaternion's distance from
// (1,0,0,0), is strictly below this; a deviation of exactly 1e-5 already counts as a real tool.
constexpr double kNoneToolTolerance = 1e-5;
// Upper bound on the number of closed-form solutions; it sizes both the caller's solution array
// and the per-solution columns of the result table.
constexpr int kMaxIkSolutions = 8;

}  // namespace

int RobotUtilService::robotFk(const double* jointAngle, int size, rn::wayPoint_S& wayPoint) {
  // Borrowed parameters (forward kinematics runs on every pushed set of joint angles): the explicit form reads
  // them only before anything that may log.
  return robotFk(ruko::borrowKinematicParams(), jointAngle, size, wayPoint);
}

int RobotUtilService::robotFk(const ruko::KinematicParams& params, const double* jointAngle, int size,
                              rn::wayPoint_S& wayPoint) {
  // Exactly six angles are required; a size of 7 is refused as well, even though the first six
  // could be used.
  if (size != 6) {
    ruko::logPrint(LL_ERROR, "sdk log: robotFk needs 6 joint angles, got %d.", size);
    return rn::ErrCode_ParamError;
  }
  // Checked before anything is copied, so wayPoint is left untouched on every refusal.
  if (jointAngle == nullptr || !ruko::allFinite(jointAngle, 6)) {
    ruko::logPrint(LL_ERROR, "sdk log: robotFk joint angles missing or not finite.");
    return rn::ErrCode_ParamError;
  }
  ::wayPoint_S wp{};
  for (int i = 0; i < 6; ++i) wp.jointpos[i] = jointAngle[i];
  // ArmFk fills the internal waypoint's position and orientation from jointpos; on a false return
  // nothing is converted, so wayPoint keeps what it held.
  if (!Ikfunc::ArmFk(params, wp.cartPos.position, wp.orientation, wp.jointpos, false)) {
    ruko::logPrint(LL_ERROR, "sdk log: robotFk result is not finite.");
    return rn::ErrCode_FkFailed;
  }
  // Converts the internal waypoint, joint angles included, into the public record.
  ikFunRoadPintToRukoWayPoint(wp, wayPoint);
  return rn::ErrnoSucc;
}

int RobotUtilService::robotIk(const double* startPointJointAngle, const rn::Pos& position, const rn::Ori& ori,
                              rn::wayPoint_S& wayPoint) {
  // Parameters and joint limits are fetched once and held in locals for the whole solve.
  const auto params = ruko::kinematicParams();
  const JointRangeOfMotion range = ruko::jointRangeOfMotion();
  return robotIk(ruko::ArmModel{*params, range}, startPointJointAngle, position, ori, wayPoint);
}

int RobotUtilService::robotIk(const ruko::ArmModel& arm, const double* startPointJointAngle, const rn::Pos& position,
                              const rn::Ori& ori, rn::wayPoint_S& wayPoint) {
  // Six finite reference angles and a finite pose are required; wayPoint is not written on
  // refusal.
  if (startPointJointAngle == nullptr || !ruko::allFinite(startPointJointAngle, 6) ||
      !ruko::finitePose(position, ori)) {
    ruko::logPrint(LL_ERROR, "sdk log: robotIk reference angles missing or pose not finite.");
    return rn::ErrCode_ParamError;
  }
  ::wayPoint_S wp{};
  wp.cartPos.position = ruko::toInternal(position);
  wp.orientation = ruko::toInternal(ori);
  double reference[6];
  // The start angles seed both the waypoint and a separate reference array; the solved joints are
  // read back from wp after the call, so the array keeps the start angles apart from it.
  for (int i = 0; i < 6; ++i) wp.jointpos[i] = reference[i] = startPointJointAngle[i];
  // On failure nothing is converted, so wayPoint keeps whatever it held before the call.
  if (!Ikfunc::ArmIkProtect(arm.params, arm.range, wp, reference)) {
    ruko::logPrint(LL_ERROR, "sdk log: call robotIk error.");
    return rn::ErrCode_IkFailed;
  }
  ikFunRoadPintToRukoWayPoint(wp, wayPoint);
  return rn::ErrnoSucc;
}

int RobotUtilService::robotIk(const rn::Pos& position, const rn::Ori& ori,
                              std::vector<rn::wayPoint_S>& wayPointVector) {
  // Emptied first, whatever the outcome: a refused pose must not leave an earlier call's solutions there.
  wayPointVector.clear();
  const auto params = ruko::kinematicParams();
  const JointRangeOfMotion range = ruko::jointRangeOfMotion();
  rn::wayPoint_S solutions[kMaxIkSolutions];
  int count = 0;
  // Solves into a fixed stack array of kMaxIkSolutions records, then copies only the first count
  // of them into the vector.
  const int rc = robotIk(ruko::ArmModel{*params, range}, position, ori, solutions, count);
  if (rc != rn::ErrnoSucc) return rc;
  // A pose with zero solutions still returns success, leaving the vector empty.
  wayPointVector.assign(solutions, solutions + count);
  return rn::ErrnoSucc;
}

int RobotUtilService::robotIk(const ruko::ArmModel& arm, const rn::Pos& position, const rn::Ori& ori,
                              rn::wayPoint_S* solutions, int& count) {
  // count is written only on success; on refusal it keeps the caller's value.
  if (solutions == nullptr || !ruko::finitePose(position, ori)) {
    ruko::logPrint(LL_ERROR, "sdk log: robotIk pose not finite.");
    return rn::ErrCode_ParamError;
  }
  // Zero reference angles: they matter only for a wrist-singular target, where the
  // closed form takes joints 2 and 3 from the reference.
  ::wayPoint_S wp{};
  wp.cartPos.position = ruko::toInternal(position);
  wp.orientation = ruko::toInternal(ori);
  // Indexed [joint][solution]: column s holds the six angles of solution s.
  double results[6][kMaxIkSolutions];
  const int n = Ikfunc::ComputeIk_new(arm.params, arm.range, wp, results);
  for (int s = 0; s < n; ++s) {
    double joints[6];
    for (int j = 0; j < 6; ++j) joints[j] = results[j][s];
    // Each record is reset, then forward kinematics on the solved angles fills in its joints and
    // the Cartesian pose they reach, using the same arm parameters as the solve.
    solutions[s] = rn::wayPoint_S{};
    robotFk(arm.params, joints, 6, solutions[s]);
  }
  count = n;
  return rn::ErrnoSucc;
}

int RobotUtilService::robotServiceIkBasedOnTcp(const double* referPointJointAngle, const rn::Pos& toolEndPositionOnBase,
                                               const rn::Ori& toolEndQuaternionOnBase,
                                               const rn::ToolInEndDesc& toolInEndDesc,
                                               rn::wayPoint_S& flangeWaypointOnBase) {
  // The calibration is reset to the base coordinate type with an identity tool, so the tool-end
  // pose is taken as given on the base and converted with toolInEndDesc into the flange pose the
  // solver works on.
  rn::CoordCalibrateByJointAngleAndTool baseFrame;
  initCoordCalibrateByJointAngleAndToolDataType(baseFrame);
  rn::Pos flangePosition{};
  rn::Ori flangeOrientation{};
  if (user2BaseCoordinate(toolEndPositionOnBase, toolEndQuaternionOnBase, baseFrame, toolInEndDesc, flangePosition,
                          flangeOrientation) != rn::ErrnoSucc) {
    return rn::ErrCode_UserToBaseConvertFailed;
  }
  // The flange pose is solved near the reference angles by the single-solution robotIk.
  return robotIk(referPointJointAngle, flangePosition, flangeOrientation, flangeWaypointOnBase);
}

int RobotUtilService::robotServiceIkBasedOnTcp(const double* referPointJointAngle, const rn::Pos& toolEndPositionOnBase,
                                               const rn::Rpy& toolEndRpyOnBase, const rn::ToolInEndDesc& toolInEndDesc,
                                               rn::wayPoint_S& flangeWaypointOnBase) {
  rn::Ori quaternion{};
  // The RPY angles become a quaternion, and the quaternion overload does the rest.
  RPYToQuaternion(toolEndRpyOnBase, quaternion);
  return robotServiceIkBasedOnTcp(referPointJointAngle, toolEndPositionOnBase, quaternion, toolInEndDesc,
                                  flangeWaypointOnBase);
}

bool RobotUtilService::isNoneTool(const rn::ToolInEndDesc& toolParam) {
  const rn::Pos& p = toolParam.toolInEndPosition;
  const rn::Ori& q = toolParam.toolInEndOrientation;
  // Deviations from the identity tool: zero offset and quaternion (1,0,0,0). Because w is compared
  // against 1, the quaternion (-1,0,0,0) is not a none tool, although it is the same rotation.
  const double deviations[7] = {p.x, p.y, p.z, q.w - 1, q.x, q.y, q.z};
  for (double d : deviations) {
    // The comparison is negated so that NaN components also give false. Example: an offset z of
    // 0.000004 passes, while z = 0.00002 returns false.
    if (!(std::fabs(d) < kNoneToolTolerance)) return false;
  }
  return true;
}

int RobotUtilService::readJointString(const std::string& jointString, double* joints) {
  // Zeroed first so that every joint after the last number read stays 0.
  for (int i = 0; i < 6; ++i) joints[i] = 0;
  std::istringstream in(jointString);
  int count = 0;
  while (count < 6) {
    // A failed extraction may still store a value (the largest double for an
    // out-of-range number); only a number that was read counts.
    double value = 0;
    // Stops at the first token that is not a number and keeps the values read before it.
    if (!(in >> value)) break;
    joints[count++] = value;
    // One non-blank character is consumed after each number as its separator. For "0,1.57,0,0,0,0"
    // this reads six values and returns 6; "0.5" returns 1 and leaves joints 1 to 5 at 0.
    char separator = 0;
    in >> separator;
  }
  return count;
}

bool RobotUtilService::jointStringToWaypoint(const std::string& jointString, rn::wayPoint_S& waypoint) {
  // The waypoint is reset, then filled by forward kinematics of the parsed angles; angles that are
  // missing count as 0, and the result is true whatever the parse count.
  waypoint = rn::wayPoint_S{};
  double joints[6];
  readJointString(jointString, joints);
  robotFk(joints, 6, waypoint);
  return true;
}

void RobotUtilService::initPosDataType(rn::Pos& position) {
  position = rn::Pos{0, 0, 0};
}

void RobotUtilService::initOriDataType(rn::Ori& orientation) {
  // Identity rotation with w first, the same layout isNoneTool checks against.
  orientation = rn::Ori{1, 0, 0, 0};
}

void RobotUtilService::initMoveRelativeDataType(rn::MoveRelative& moveRelative) {
  moveRelative.ena = false;
  for (float& v : moveRelative.relativePosition) v = 0;
  initOriDataType(moveRelative.relativeOri);
}

void RobotUtilService::initWayPointDataType(rn::wayPoint_S& wayPoint) {
  const double zero[6] = {0, 0, 0, 0, 0, 0};
  wayPoint = rn::wayPoint_S{};
  // Forward kinematics of all-zero joints, so the pose fields agree with the zero joint angles
  // instead of being left at zero.
  robotFk(zero, 6, wayPoint);
}

void RobotUtilService::initToolInEndDescDataType(rn::ToolInEndDesc& toolInEndDesc) {
  initPosDataType(toolInEndDesc.toolInEndPosition);
  initOriDataType(toolInEndDesc.toolInEndOrientation);
}

void RobotUtilService::initCoordCalibrateByJointAngleAndToolDataType(
    rn::CoordCalibrateByJointAngleAndTool& coordCalibrate) {
  // Value-initialised first so that the fields not set below start out zeroed; only the coordinate
  // type and the identity tool are then set.
  coordCalibrate = rn::CoordCalibrateByJointAngleAndTool{};
  coordCalibrate.coordType = rn::BaseCoordinate;
  initToolInEndDescDataType(coordCalibrate.toolDesc);
}

void RobotUtilService::initToolInertiaDataType(rn::ToolInertia& toolInertia) {
  toolInertia = rn::ToolInertia{0, 0, 0, 0, 0, 0};
}

void RobotUtilService::initToolDynamicsParamDataType(rn::ToolDynamicsParam& toolDynamicsParam) {
  // Reset as a whole first; the inertia terms are then zeroed explicitly.
  toolDynamicsParam = rn::ToolDynamicsParam{};
  initToolInertiaDataType(toolDynamicsParam.toolInertia);
}
