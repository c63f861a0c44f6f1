// Moves computed from the current waypoint: to a tool position with the flange orientation kept, by a
// relative offset in the base, end or user frame, and rotations about an axis.
#include <cmath>

#include "geometry/robotutilservice.h"
#include "motion/robotmoveservice.h"
#include "transport/robotcontrolservices.h"
#include "util/diagnostic.h"
#include "util/finite.h"
#include "util/log.h"

using namespace ruko_robot_namespace;

namespace {

bool finiteTarget(const Pos& p) {
  const double v[3] = {p.x, p.y, p.z};
  // Rejects NaN and infinity in any of the three coordinates.
  return ruko::allFinite(v, 3);
}

}  // namespace

// ---- The current waypoint ------------------------------------------------------------------------------------

int RobotMoveService::readRoadPoint(bool fromController, wayPoint_S& wayPoint) {
  JointParam joints{};
  // The two sources differ only in which joint-reading call is used; forward kinematics over six
  // joints then turns the joints into the waypoint.
  const int result = fromController ? m_robotBaseService->getJointAngleFromController(joints)
                                    : m_robotBaseService->getCurrentJointAngle(joints);
  if (result != ErrnoSucc) {
    ruko::logPrint(LL_ERROR, "sdk log: getCurrentJointAngle error.");
    return result;
  }
  // A pose the kinematics cannot give is reported rather than handed out as the current waypoint.
  return RobotUtilService::robotFk(joints.jointPos, 6, wayPoint);
}

int RobotMoveService::getCurrnetRoadPoint(wayPoint_S& wayPoint) {
  // Reads the joints through getCurrentJointAngle.
  return readRoadPoint(false, wayPoint);
}

int RobotMoveService::getRoadPointFromController(wayPoint_S& wayPoint) {
  // Reads the joints through getJointAngleFromController.
  return readRoadPoint(true, wayPoint);
}

// ---- Relative moves ------------------------------------------------------------------------------------------

int RobotMoveService::robotMoveToTargetPositionByRelative(move_mode moveMode,
                                                          const CoordCalibrateByJointAngleAndTool& userCoordSystem,
                                                          const ToolInEndDesc& toolInEndDesc,
                                                          const MoveRelative& relativeOnUser, bool IsBolck) {
  // Only joint and line moves are dispatched, and the starting waypoint is read through the
  // controller path rather than getCurrnetRoadPoint.
  if (moveMode != MODEJ && moveMode != MODEL) {
    ruko::logPrint(LL_ERROR, "sdk log: robotMoveToTargetPosition move mode error.");
    return ErrCode_ParamError;
  }
  wayPoint_S source{};
  int result = getRoadPointFromController(source);
  if (result != ErrnoSucc) return result;
  wayPoint_S target{};
  result = getTargetWaypointByRelative(source, userCoordSystem, toolInEndDesc, relativeOnUser, target);
  if (result != ErrnoSucc) return result;
  // MODEJ goes to robotJointMove; the only other mode left after the first check is MODEL.
  return moveMode == MODEJ ? robotJointMove(target, IsBolck) : robotLineMove(target, IsBolck);
}

int RobotMoveService::getTargetWaypointByRelative(const wayPoint_S& sourceWayPointOnBaseCoord,
                                                  const CoordCalibrateByJointAngleAndTool& userCoordSystem,
                                                  const ToolInEndDesc& /*toolInEndDesc*/,
                                                  const MoveRelative& relativeOnUser,
                                                  wayPoint_S& targetWayPointOnBaseCoord) {
  const Pos offset{relativeOnUser.relativePosition[0], relativeOnUser.relativePosition[1],
                   relativeOnUser.relativePosition[2]};
  // The offset is checked before any frame conversion, so NaN never reaches the geometry calls.
  if (!finiteTarget(offset)) {
    ruko::logPrint(LL_ERROR, "sdk log: robotMoveToTargetPosition relative offset is not finite.");
    return ErrCode_ParamError;
  }
  const Pos& start = sourceWayPointOnBaseCoord.cartPos.position;
  Pos position{};
  switch (userCoordSystem.coordType) {
    case BaseCoordinate:
      // Example: a start of (0.3, 0, 0.2) with an offset of (0, 0.1, 0) gives (0.3, 0.1, 0.2).
      position = Pos{start.x + offset.x, start.y + offset.y, start.z + offset.z};
      break;
    case EndCoordinate: {
      const int result = RobotUtilService::endPosition2BasePosition(sourceWayPointOnBaseCoord, offset, position,
                                                                    userCoordSystem.toolDesc.toolInEndOrientation);
      if (result != ErrnoSucc) return result;
      break;
    }
    case WorldCoordinate: {
      // The calibration is checked before the offset vector is rotated into the base frame.
      int result = RobotUtilService::checkCoordinateSystemCalibration(userCoordSystem);
      if (result != ErrnoSucc) {
        ruko::logPrint(LL_ERROR, "sdk log: robotMoveToTargetPosition PlaneCalibrate return false.");
        return result;
      }
      const double vector[3] = {offset.x, offset.y, offset.z};
      double onBase[3] = {0, 0, 0};
      result = RobotUtilService::offsetVectorUserCoord2Base(vector, userCoordSystem, onBase);
      if (result != ErrnoSucc) return result;
      position = Pos{start.x + onBase[0], start.y + onBase[1], start.z + onBase[2]};
      break;
    }
    default:
      ruko::logPrint(LL_ERROR, "sdk log: robotMoveToTargetPosition coordinate system type error.");
      return ErrCode_ParamError;
  }
  // Inverse kinematics is seeded with the source joints and keeps the source flange orientation,
  // so only the position changes.
  return RobotUtilService::robotIk(sourceWayPointOnBaseCoord.jointpos, position, sourceWayPointOnBaseCoord.orientation,
                                   targetWayPointOnBaseCoord);
}

// ---- Moves to a tool position --------------------------------------------------------------------------------

int RobotMoveService::getJointAngleByTargetPositionKeepCurrentOri(
    const CoordCalibrateByJointAngleAndTool& userCoordSystem, const Pos& position, const ToolInEndDesc& toolInEndDesc,
    wayPoint_S& targetWayPointOnBaseCoord) {
  // Refused before the read: a target that is not finite needs no controller to be refused.
  if (!finiteTarget(position)) {
    ruko::logPrint(LL_ERROR, "sdk log: getTargetWaypointByPosition target position is not finite.");
    return ErrCode_ParamError;
  }
  // Reads through getCurrnetRoadPoint, then hands the rest of the work to
  // getTargetWaypointByPosition.
  wayPoint_S source{};
  const int result = getCurrnetRoadPoint(source);
  if (result != ErrnoSucc) return result;
  return getTargetWaypointByPosition(source, userCoordSystem, position, toolInEndDesc, targetWayPointOnBaseCoord);
}

int RobotMoveService::getTargetWaypointByPosition(const wayPoint_S& sourceWayPointOnBaseCoord,
                                                  const CoordCalibrateByJointAngleAndTool& userCoordSystem,
                                                  const Pos& toolEndPosition, const ToolInEndDesc& toolInEndDesc,
                                                  wayPoint_S& targetWayPointOnBaseCoord) {
  if (!finiteTarget(toolEndPosition)) {
    ruko::logPrint(LL_ERROR, "sdk log: getTargetWaypointByPosition target position is not finite.");
    return ErrCode_ParamError;
  }
  // End-frame targets are refused here, unlike in the relative variant.
  if (userCoordSystem.coordType != BaseCoordinate && userCoordSystem.coordType != WorldCoordinate) {
    ruko::logPrint(LL_ERROR, "sdk log: getTargetWaypointByPosition coordinate system type error.");
    return ErrCode_ParamError;
  }
  // The tool's orientation to keep, in the target's frame. In the base frame too it is the TCP
  // orientation (flange and tool combined): taking the flange orientation for it would offset the
  // flange by the wrong tool direction whenever the tool is rotated, and the tool point would miss.
  Pos onUser{};
  Ori toolOrientation{};
  // First the current TCP orientation is found in the user frame; then the requested tool point
  // and that orientation are mapped back to a flange pose in the base frame.
  int result = RobotUtilService::base2UserCoordinate(sourceWayPointOnBaseCoord.cartPos.position,
                                                     sourceWayPointOnBaseCoord.orientation, userCoordSystem,
                                                     toolInEndDesc, onUser, toolOrientation);
  if (result != ErrnoSucc) return result;
  Pos flange{};
  Ori flangeOrientation{};
  result = RobotUtilService::user2BaseCoordinate(toolEndPosition, toolOrientation, userCoordSystem, toolInEndDesc,
                                                 flange, flangeOrientation);
  if (result != ErrnoSucc) return result;
  // The flange keeps its current orientation exactly; the orientation computed on the way equals it up to
  // rounding.
  return RobotUtilService::robotIk(sourceWayPointOnBaseCoord.jointpos, flange, sourceWayPointOnBaseCoord.orientation,
                                   targetWayPointOnBaseCoord);
}

// ---- Rotations -----------------------------------------------------------------------------------------------

int RobotMoveService::robotGetRotateTargetWaypiont(const wayPoint_S& originateWayPointOnBaseCoord,
                                                   const double* rotateAxisOnBaseCoord, double rotateAngle,
                                                   wayPoint_S& targetWayPointOnBaseCoord) {
  // Null is refused before the axis is read.
  if (rotateAxisOnBaseCoord == nullptr) {
    ruko::logPrint(LL_ERROR, "sdk log: robotGetRotateTargetWaypiont rotate axis is null.");
    return ErrCode_ParamError;
  }
  wayPoint_S target = originateWayPointOnBaseCoord;
  // The orientation slot carries the angle in w and the base-frame axis in x, y and z, so it must
  // be read that way rather than as a quaternion. The position and joints come from the source
  // unchanged.
  target.orientation = Ori{rotateAngle, rotateAxisOnBaseCoord[0], rotateAxisOnBaseCoord[1], rotateAxisOnBaseCoord[2]};
  targetWayPointOnBaseCoord = target;
  return ErrnoSucc;
}

int RobotMoveService::robotGetRotateAxisUserToBase(const Ori& oriOnUserCoord, const double* rotateAxisOnUserCoord,
                                                   double* rotateAxisOnBaseCoord) {
  // Both pointers are checked because the function reads three values from one and writes three
  // into the other.
  if (rotateAxisOnUserCoord == nullptr || rotateAxisOnBaseCoord == nullptr) {
    ruko::logPrint(LL_ERROR, "sdk log: robotGetRotateAxisUserToBase rotate axis is null.");
    return ErrCode_ParamError;
  }
  // The quaternion is normalised first, so a non-unit input still gives a pure rotation matrix.
  const double n = std::sqrt(oriOnUserCoord.w * oriOnUserCoord.w + oriOnUserCoord.x * oriOnUserCoord.x +
                             oriOnUserCoord.y * oriOnUserCoord.y + oriOnUserCoord.z * oriOnUserCoord.z);
  const double w = oriOnUserCoord.w / n;
  const double x = oriOnUserCoord.x / n;
  const double y = oriOnUserCoord.y / n;
  const double z = oriOnUserCoord.z / n;
  // Row-major rotation matrix. For example, w = z = 0.7071 gives a first column of (0, 1, 0), so
  // the axis (1, 0, 0) maps to (0, 1, 0).
  const double R[9] = {1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * z * w,     2 * y * w + 2 * x * z,
                       2 * z * w + 2 * x * y,     1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * x * w,
                       2 * x * z - 2 * y * w,     2 * x * w + 2 * y * z,     1 - 2 * x * x - 2 * y * y};
  const double a[3] = {rotateAxisOnUserCoord[0], rotateAxisOnUserCoord[1], rotateAxisOnUserCoord[2]};
  for (int r = 0; r < 3; ++r) rotateAxisOnBaseCoord[r] = R[3 * r] * a[0] + R[3 * r + 1] * a[1] + R[3 * r + 2] * a[2];
  return ErrnoSucc;
}

int RobotMoveService::rotationMove(const wayPoint_S& current, const wayPoint_S& target, bool IsBolck) {
  RobotMoveProfile profile;
  // Rotations are sent as MODEL moves with teach mode ROT_Y, taking the global limits, tool and
  // blend radius.
  getCurrentMoveProfileRemoveOffset(MODEL, NO_TRACK, ROT_Y, profile);
  // An offset that cannot be converted would send the arm somewhere the caller did not ask for.
  if (modifyOffsetProfileByWaypointAndGlobalOffset(current, profile) != ErrnoSucc) {
    ruko::logPrint(LL_ERROR, "sdk log: Relative offset cannot be converted to the base frame; move not sent.");
    return ErrCode_Failed;
  }
  // The move is a single-point list holding only the rotation target.
  const std::vector<wayPoint_S> list{target};
  int eventType = RobotEventInvalid;
  return robotMoveService(profile, list, eventType, IsBolck);
}

int RobotMoveService::robotLineRotateMove(const CoordCalibrateByJointAngleAndTool& userCoord,
                                          const double* rotateAxisOnUserCoord, double rotateAngle, bool IsBolck) {
  // A zero axis names no rotation; the controller would normalise it into numbers that are not finite.
  if (rotateAxisOnUserCoord == nullptr || !ruko::allFinite(rotateAxisOnUserCoord, 3) || !std::isfinite(rotateAngle) ||
      (rotateAxisOnUserCoord[0] == 0 && rotateAxisOnUserCoord[1] == 0 && rotateAxisOnUserCoord[2] == 0)) {
    ruko::logPrint(LL_ERROR, "sdk log: robotLineRotateMove rotate axis or angle is not usable.");
    return ErrCode_ParamError;
  }
  wayPoint_S current{};
  int result = getCurrnetRoadPoint(current);
  if (result != ErrnoSucc) return result;
  double axis[3] = {0, 0, 0};
  // If the general conversion fails for an end-frame request, the axis is instead rotated by the
  // current flange orientation.
  result = RobotUtilService::offsetVectorUserCoord2Base(rotateAxisOnUserCoord, userCoord, axis);
  if (result != ErrnoSucc && userCoord.coordType == EndCoordinate) {
    result = robotGetRotateAxisUserToBase(current.orientation, rotateAxisOnUserCoord, axis);
  }
  if (result != ErrnoSucc) {
    // On failure the axis as it stands is written to the debug stream before the error is
    // returned.
    ruko::diagnostic(ruko::DiagnosticStream::Out, LL_DEBUG, "baseRotateAxis%g,%g,%g\n", axis[0], axis[1], axis[2]);
    return result;
  }
  wayPoint_S target{};
  // Its only failure is a null axis, which cannot occur here because axis is a local array.
  robotGetRotateTargetWaypiont(current, axis, rotateAngle, target);
  return rotationMove(current, target, IsBolck);
}

int RobotMoveService::robotLineRotateMove(const wayPoint_S& targetWayPointOnBaseCoord, bool IsBolck) {
  // The joints are checked along with the pose, since the whole waypoint is passed on as the move
  // target.
  if (!ruko::finitePose(targetWayPointOnBaseCoord.cartPos.position, targetWayPointOnBaseCoord.orientation) ||
      !ruko::allFinite(targetWayPointOnBaseCoord.jointpos, 6)) {
    ruko::logPrint(LL_ERROR, "sdk log: robotLineRotateMove target waypoint is not finite.");
    return ErrCode_ParamError;
  }
  wayPoint_S current{};
  // The current waypoint is read only to serve as the reference for the global relative offset.
  const int result = getCurrnetRoadPoint(current);
  if (result != ErrnoSucc) return result;
  return rotationMove(current, targetWayPointOnBaseCoord, IsBolck);
}
