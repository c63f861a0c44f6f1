// Conversions between flange, TCP, base and user frames, and the relative move
// computation of the motion services.

#include <cmath>

#include "geometry/robotutilservice.h"
#include "geometry/user_frame_check.h"
#include "geometry/waypoint_convert.h"
#include "kinematics/frame_calib_lib.h"
#include "kinematics/ikfunc.h"
#include "kinematics/kinematic_store.h"
#include "util/finite.h"
#include "util/internalmatetype.h"
#include "util/log.h"

namespace rn = ruko_robot_namespace;

namespace {

using ruko::toPose;

// Added to w of the absolute flange target in relativeMoveAndRot's end-frame branch. A unit
// quaternion has w in [-1, 1], so a shifted w lies in [5, 7]; for example, 0.7 becomes 6.7.
constexpr double kSentinelOffset = 6.0;

// Finiteness guards used by the conversions below; each one checks position and orientation
// together.
bool finiteTool(const rn::ToolInEndDesc& tool) {
  return ruko::finitePose(tool.toolInEndPosition, tool.toolInEndOrientation);
}

bool finiteWaypointPose(const rn::wayPoint_S& wp) {
  return ruko::finitePose(wp.cartPos.position, wp.orientation);
}

// Overwrites only the pose. Callers first copy the source waypoint into wp, so its remaining
// fields carry over unchanged into the result.
void setPose(rn::wayPoint_S& wp, const Pose_S& pose) {
  wp.cartPos.position = ruko::toPublic(pose.posU.position);
  wp.orientation = ruko::toPublic(pose.oriU.orientation);
}

// Tests only the positions of the three taught points; their orientations play no part.
bool planeDegenerate(const CoordCalibrateByToolEndPoint& frame) {
  return ruko::userFramePointsDegenerate(frame.wayPointArray[0].cartPos.position,
                                         frame.wayPointArray[1].cartPos.position,
                                         frame.wayPointArray[2].cartPos.position);
}

// out = R.v
void rotate(const double* R, const double* v, double* out) {
  matrixMultiplication(out, R, v, 3, 3, 1, true, true);
}

// Row-major transpose. Rt must be a different buffer from R, because writing in place would
// overwrite entries before they are read.
void transpose(const double* R, double* Rt) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) Rt[3 * r + c] = R[3 * c + r];
  }
}

// (R, o)^-1 = (R^T, -R^T.o) for a rotation R.
void rigidInverse(const double* R, const double* o, double* Rinv, double* oinv) {
  // Rinv is filled first because oinv is computed from it. For example, R identity and o = (1, 2,
  // 3) give Rinv identity and oinv = (-1, -2, -3).
  transpose(R, Rinv);
  rotate(Rinv, o, oinv);
  for (int i = 0; i < 3; ++i) oinv[i] = -oinv[i];
}

// Conjugation of a relative motion (Rr, pr) by a frame: T.(Rr, pr).T^-1, with
// T = (R, o) and T^-1 = (Rinv, oinv).
void conjugateMotion(const double* R, const double* o, const double* Rinv, const double* oinv, const double* Rr,
                     const double* pr, double* Rout, double* pout) {
  // Rout = R.Rr.Rinv and pout = R.(Rr.oinv + pr) + o. Take a pure shift R identity, o = (1, 0, 0),
  // with Rr identity and pr = (0, 0, 5): then oinv = (-1, 0, 0), moved = (-1, 0, 5) and pout = (0,
  // 0, 5), so a shifted frame leaves a translation unchanged.
  double RRr[9];
  matrixMultiplication(RRr, R, Rr, 3, 3, 3, true, true);
  matrixMultiplication(Rout, RRr, Rinv, 3, 3, 3, true, true);
  double moved[3];
  rotate(Rr, oinv, moved);
  for (int i = 0; i < 3; ++i) moved[i] += pr[i];
  rotate(R, moved, pout);
  for (int i = 0; i < 3; ++i) pout[i] += o[i];
}

}  // namespace

int RobotUtilService::CoordCalibrateTypeConvert(const rn::CoordCalibrateByJointAngleAndTool& source,
                                                CoordCalibrateByToolEndPoint& target) {
  const auto params = ruko::kinematicParams();
  return CoordCalibrateTypeConvert(*params, source, target);
}

// Turns three joint-angle teach points into tool-end poses on base. Each point gets forward
// kinematics over six joints, and then the source's tool is applied. target is assigned only after
// all three points succeed, so a failure on any point leaves it unchanged.
int RobotUtilService::CoordCalibrateTypeConvert(const ruko::KinematicParams& params,
                                                const rn::CoordCalibrateByJointAngleAndTool& source,
                                                CoordCalibrateByToolEndPoint& target) {
  if (source.coordType == rn::BaseCoordinate) {
    // A base frame has no taught points: the target's points are left as they are.
    target.coordType = source.coordType;
    target.methods = source.methods;
    return rn::ErrnoSucc;
  }
  CoordCalibrateByToolEndPoint result{};
  result.coordType = source.coordType;
  result.methods = source.methods;
  for (int i = 0; i < 3; ++i) {
    rn::wayPoint_S& point = result.wayPointArray[i];
    int rc = robotFk(params, source.wayPointArray[i].jointPos, 6, point);
    if (rc != rn::ErrnoSucc) {
      ruko::logPrint(LL_ERROR, "sdk log: CoordCalibrateTypeConvert Fk failed.");
      return rc;
    }
    // point is both input and output. This holds because base2BaseAdditionalTool reads its input
    // fully and builds the result in a local before assigning it.
    rc = base2BaseAdditionalTool(point, source.toolDesc, point);
    if (rc != rn::ErrnoSucc) {
      ruko::logPrint(LL_ERROR, "sdk log: CoordCalibrateTypeConvert baseToUserCoordinate error.");
      return rc;
    }
  }
  target = result;
  return rn::ErrnoSucc;
}

// The short-circuit order runs coordinateTransform only on finite flange and tool values. Any
// failure is reported as ErrCode_ParamError and leaves toolEndPointOnBase unchanged.
int RobotUtilService::base2BaseAdditionalTool(const rn::wayPoint_S& flangeCenterPointOnBase,
                                              const rn::ToolInEndDesc& toolInEndDesc,
                                              rn::wayPoint_S& toolEndPointOnBase) {
  Pose_S tcp{};
  const double toolPosition[3] = {toolInEndDesc.toolInEndPosition.x, toolInEndDesc.toolInEndPosition.y,
                                  toolInEndDesc.toolInEndPosition.z};
  const ::Ori toolOrientation = ruko::toInternal(toolInEndDesc.toolInEndOrientation);
  if (!finiteWaypointPose(flangeCenterPointOnBase) || !finiteTool(toolInEndDesc) ||
      !Ikfunc::coordinateTransform(tcp, toPose(flangeCenterPointOnBase), toolPosition, &toolOrientation,
                                   rn::BaseCoordinate, nullptr, 0)) {
    ruko::logPrint(LL_ERROR, "sdk log: base2BaseAdditionalTool flange pose or tool not usable.");
    return rn::ErrCode_ParamError;
  }
  // Starting from a copy of the flange waypoint keeps its non-pose fields in the result.
  rn::wayPoint_S result = flangeCenterPointOnBase;
  setPose(result, tcp);
  toolEndPointOnBase = result;
  return rn::ErrnoSucc;
}

int RobotUtilService::base2BaseAdditionalTool(const rn::Pos& flangeCenterPositionOnBase,
                                              const rn::Ori& flangeCenterOrientationOnBase,
                                              const rn::ToolInEndDesc& toolInEndDesc, rn::Pos& toolEndPositionOnBase,
                                              rn::Ori& toolEndOrientationOnBase) {
  // Other waypoint fields are zero-initialised; the overload above uses only the pose.
  rn::wayPoint_S flange{};
  flange.cartPos.position = flangeCenterPositionOnBase;
  flange.orientation = flangeCenterOrientationOnBase;
  rn::wayPoint_S tcp{};
  const int rc = base2BaseAdditionalTool(flange, toolInEndDesc, tcp);
  if (rc != rn::ErrnoSucc) return rc;
  toolEndPositionOnBase = tcp.cartPos.position;
  toolEndOrientationOnBase = tcp.orientation;
  return rn::ErrnoSucc;
}

int RobotUtilService::base2UserCoordinate(const rn::Pos& flangeCenterPositionOnBase,
                                          const rn::Ori& flangeCenterOrientationOnBase,
                                          const rn::CoordCalibrateByJointAngleAndTool& userCoordSystem,
                                          const rn::ToolInEndDesc& toolInEndDesc, rn::Pos& toolEndPositionOnUserCoord,
                                          rn::Ori& toolEndOrientationOnUserCoord) {
  const auto params = ruko::kinematicParams();
  return base2UserCoordinate(*params, flangeCenterPositionOnBase, flangeCenterOrientationOnBase, userCoordSystem,
                             toolInEndDesc, toolEndPositionOnUserCoord, toolEndOrientationOnUserCoord);
}

int RobotUtilService::base2UserCoordinate(const ruko::KinematicParams& params,
                                          const rn::Pos& flangeCenterPositionOnBase,
                                          const rn::Ori& flangeCenterOrientationOnBase,
                                          const rn::CoordCalibrateByJointAngleAndTool& userCoordSystem,
                                          const rn::ToolInEndDesc& toolInEndDesc, rn::Pos& toolEndPositionOnUserCoord,
                                          rn::Ori& toolEndOrientationOnUserCoord) {
  // For an end frame the flange pose is neither checked nor used. With no tool on the frame the
  // result is the tool's own pose relative to the flange. Otherwise the outputs are reset by
  // initPosDataType and initOriDataType, and success is still returned.
  if (userCoordSystem.coordType == rn::EndCoordinate) {
    if (!finiteTool(toolInEndDesc) || !finiteTool(userCoordSystem.toolDesc)) {
      ruko::logPrint(LL_ERROR, "sdk log: base2UserCoordinate() tool is not finite.");
      return rn::ErrCode_BaseToUserConvertFailed;
    }
    if (isNoneTool(userCoordSystem.toolDesc)) {
      toolEndPositionOnUserCoord = toolInEndDesc.toolInEndPosition;
      toolEndOrientationOnUserCoord = toolInEndDesc.toolInEndOrientation;
    } else {
      initPosDataType(toolEndPositionOnUserCoord);
      initOriDataType(toolEndOrientationOnUserCoord);
    }
    return rn::ErrnoSucc;
  }
  if (!ruko::finitePose(flangeCenterPositionOnBase, flangeCenterOrientationOnBase) || !finiteTool(toolInEndDesc)) {
    ruko::logPrint(LL_ERROR, "sdk log: base2UserCoordinate() flange pose or tool is not finite.");
    return rn::ErrCode_BaseToUserConvertFailed;
  }
  CoordCalibrateByToolEndPoint frame{};
  // Each call runs forward kinematics on the frame's three joint-angle points again; a failure
  // there returns the conversion's own code.
  int rc = CoordCalibrateTypeConvert(params, userCoordSystem, frame);
  if (rc != rn::ErrnoSucc) return rc;
  rn::wayPoint_S flange{};
  flange.cartPos.position = flangeCenterPositionOnBase;
  flange.orientation = flangeCenterOrientationOnBase;
  rn::wayPoint_S tcp{};
  rc = base2UserCoordinatePrivate(flange, frame, toolInEndDesc, tcp);
  if (rc != rn::ErrnoSucc) return rc;
  toolEndPositionOnUserCoord = tcp.cartPos.position;
  toolEndOrientationOnUserCoord = tcp.orientation;
  return rn::ErrnoSucc;
}

int RobotUtilService::base2UserCoordinatePrivate(const rn::wayPoint_S& flangeCenterPointOnBase,
                                                 const CoordCalibrateByToolEndPoint& userCoordSystem,
                                                 const rn::ToolInEndDesc& toolInEndDesc,
                                                 rn::wayPoint_S& toolEndPointOnUserCoord) {
  // Any type other than base and end is treated as a taught frame, and its three points must not
  // be coincident or collinear; base and end frames skip this test.
  const bool userFrame =
      userCoordSystem.coordType != rn::BaseCoordinate && userCoordSystem.coordType != rn::EndCoordinate;
  if (userFrame && planeDegenerate(userCoordSystem)) {
    ruko::logPrint(LL_ERROR, "sdk log: base2UserCoordinate() user coordinate points are coincident or collinear.");
    return rn::ErrCode_BaseToUserConvertFailed;
  }
  ::wayPoint_S plane[3];
  // All three points are converted even for base and end frames, where they may still be
  // zero-initialised.
  for (int i = 0; i < 3; ++i) RukoWayPointToikFunRoadPint(userCoordSystem.wayPointArray[i], plane[i]);
  const double toolPosition[3] = {toolInEndDesc.toolInEndPosition.x, toolInEndDesc.toolInEndPosition.y,
                                  toolInEndDesc.toolInEndPosition.z};
  const ::Ori toolOrientation = ruko::toInternal(toolInEndDesc.toolInEndOrientation);
  Pose_S result{};
  // The library's own success is not enough: a result with any non-finite component is also
  // refused. This path writes no log, so callers see only the code.
  if (!Ikfunc::waypointDisplay(result, toPose(flangeCenterPointOnBase), userCoordSystem.coordType, toolPosition,
                               &toolOrientation, plane, ruko::userFrameMethodCode(userCoordSystem.methods)) ||
      !ruko::allFinite(result.posU.positionVector, 3) || !ruko::allFinite(result.oriU.quaternionVector, 4)) {
    return rn::ErrCode_BaseToUserConvertFailed;
  }
  rn::wayPoint_S out = flangeCenterPointOnBase;
  setPose(out, result);
  toolEndPointOnUserCoord = out;
  return rn::ErrnoSucc;
}

int RobotUtilService::user2BaseCoordinate(const rn::Pos& toolEndPositionOnUserCoord,
                                          const rn::Ori& toolEndOrientationOnUserCoord,
                                          const rn::CoordCalibrateByJointAngleAndTool& userCoord,
                                          const rn::ToolInEndDesc& toolInEndDesc, rn::Pos& flangeCenterPositionOnBase,
                                          rn::Ori& flangeCenterOrientationOnBase) {
  const auto params = ruko::kinematicParams();
  return user2BaseCoordinate(*params, toolEndPositionOnUserCoord, toolEndOrientationOnUserCoord, userCoord,
                             toolInEndDesc, flangeCenterPositionOnBase, flangeCenterOrientationOnBase);
}

int RobotUtilService::user2BaseCoordinate(const ruko::KinematicParams& params,
                                          const rn::Pos& toolEndPositionOnUserCoord,
                                          const rn::Ori& toolEndOrientationOnUserCoord,
                                          const rn::CoordCalibrateByJointAngleAndTool& userCoord,
                                          const rn::ToolInEndDesc& toolInEndDesc, rn::Pos& flangeCenterPositionOnBase,
                                          rn::Ori& flangeCenterOrientationOnBase) {
  // End frames are refused outright here, unlike base2UserCoordinate, which has an end-frame
  // branch.
  if (userCoord.coordType == rn::EndCoordinate) {
    ruko::logPrint(LL_ERROR, "sdk log: user2BaseCoordinate() Does not support end coordinate systems.");
    return rn::ErrCode_ParamError;
  }
  if (!ruko::finitePose(toolEndPositionOnUserCoord, toolEndOrientationOnUserCoord) || !finiteTool(toolInEndDesc)) {
    ruko::logPrint(LL_ERROR, "sdk log: user2BaseCoordinate() tool pose or tool is not finite.");
    return rn::ErrCode_UserToBaseConvertFailed;
  }
  CoordCalibrateByToolEndPoint frame{};
  int rc = CoordCalibrateTypeConvert(params, userCoord, frame);
  if (rc != rn::ErrnoSucc) return rc;
  rn::wayPoint_S tcp{};
  tcp.cartPos.position = toolEndPositionOnUserCoord;
  tcp.orientation = toolEndOrientationOnUserCoord;
  rn::wayPoint_S flange{};
  rc = user2BaseCoordinatePrivate(tcp, frame, toolInEndDesc, flange);
  if (rc != rn::ErrnoSucc) return rc;
  flangeCenterPositionOnBase = flange.cartPos.position;
  flangeCenterOrientationOnBase = flange.orientation;
  return rn::ErrnoSucc;
}

int RobotUtilService::user2BaseCoordinatePrivate(const rn::wayPoint_S& toolEndPointOnUserCoord,
                                                 const CoordCalibrateByToolEndPoint& userCoordSystem,
                                                 const rn::ToolInEndDesc& toolInEndDesc,
                                                 rn::wayPoint_S& flangeCenterPointOnBase) {
  // Only WorldCoordinate frames are tested for collinear points here, unlike
  // base2UserCoordinatePrivate, which tests every type other than base and end.
  if (userCoordSystem.coordType == rn::WorldCoordinate && planeDegenerate(userCoordSystem)) {
    ruko::logPrint(LL_ERROR, "sdk log: user2BaseCoordinate() user coordinate points are coincident or collinear.");
    return rn::ErrCode_UserToBaseConvertFailed;
  }
  Pose_S plane[3];
  for (int i = 0; i < 3; ++i) plane[i] = toPose(userCoordSystem.wayPointArray[i]);
  const double toolPosition[3] = {toolInEndDesc.toolInEndPosition.x, toolInEndDesc.toolInEndPosition.y,
                                  toolInEndDesc.toolInEndPosition.z};
  // robotCoordConvert conjugates the tool orientation it is given.
  ::Ori toolOrientation = ruko::toInternal(toolInEndDesc.toolInEndOrientation);
  Pose_S result{};
  if (!Ikfunc::robotCoordConvert(result, toPose(toolEndPointOnUserCoord), plane,
                                 ruko::userFrameMethodCode(userCoordSystem.methods), toolPosition, &toolOrientation,
                                 rn::BaseCoordinate, userCoordSystem.coordType)) {
    return rn::ErrCode_UserToBaseConvertFailed;
  }
  // Copies the input waypoint, so its non-pose fields carry into the flange result.
  rn::wayPoint_S out = toolEndPointOnUserCoord;
  setPose(out, result);
  flangeCenterPointOnBase = out;
  return rn::ErrnoSucc;
}

int RobotUtilService::userCoordPoint2BasePoint(const rn::Pos& userCoordPoint,
                                               const rn::CoordCalibrateByJointAngleAndTool& userCoordSystem,
                                               rn::Pos& basePoint) {
  const auto params = ruko::kinematicParams();
  return userCoordPoint2BasePoint(*params, userCoordPoint, userCoordSystem, basePoint);
}

// Base frames pass the point through after a finiteness check, and end frames are refused. Other
// frames treat the point as a tool-end pose with identity orientation and the tool set by
// initToolInEndDescDataType. They convert it to base and keep only the position.
int RobotUtilService::userCoordPoint2BasePoint(const ruko::KinematicParams& params, const rn::Pos& userCoordPoint,
                                               const rn::CoordCalibrateByJointAngleAndTool& userCoordSystem,
                                               rn::Pos& basePoint) {
  if (userCoordSystem.coordType == rn::EndCoordinate) {
    ruko::logPrint(LL_ERROR, "sdk log:Does not support end coordinate systems.");
    return rn::ErrCode_ParamError;
  }
  if (userCoordSystem.coordType == rn::BaseCoordinate) {
    const double v[3] = {userCoordPoint.x, userCoordPoint.y, userCoordPoint.z};
    if (!ruko::allFinite(v, 3)) {
      ruko::logPrint(LL_ERROR, "sdk log: userCoordPoint2BasePoint point is not finite.");
      return rn::ErrCode_UserToBaseConvertFailed;
    }
    basePoint = userCoordPoint;
    return rn::ErrnoSucc;
  }
  rn::ToolInEndDesc noneTool;
  initToolInEndDescDataType(noneTool);
  rn::Pos position{};
  rn::Ori orientation{};
  const int rc = user2BaseCoordinate(params, userCoordPoint, rn::Ori{1, 0, 0, 0}, userCoordSystem, noneTool, position,
                                     orientation);
  if (rc != rn::ErrnoSucc) {
    ruko::logPrint(LL_ERROR, "sdk log: userCoordPoint2BasePoint call userToBaseCoordinate failed.");
    return rc;
  }
  basePoint = position;
  return rn::ErrnoSucc;
}

// A vector has no fixed position, so its origin and its tip are converted as points and then
// subtracted, which cancels the frame's translation. For a frame at base (100, 0, 0) with no
// rotation, (0, 0, 10) maps to tip (100, 0, 10) minus origin (100, 0, 0), giving (0, 0, 10).
int RobotUtilService::offsetVectorUserCoord2Base(const double* vectorOnUserCoord,
                                                 const rn::CoordCalibrateByJointAngleAndTool& userCoordSystem,
                                                 double* vectorOnBaseCoord) {
  if (vectorOnUserCoord == nullptr || vectorOnBaseCoord == nullptr) {
    ruko::logPrint(LL_ERROR, "sdk log: offsetVectorUserCoord2Base vector is null.");
    return rn::ErrCode_ParamError;
  }
  // End frames fail with ErrCode_ParamError and, unlike the null case, write no log entry.
  if (userCoordSystem.coordType == rn::EndCoordinate) return rn::ErrCode_ParamError;
  const rn::Pos vector{vectorOnUserCoord[0], vectorOnUserCoord[1], vectorOnUserCoord[2]};
  if (userCoordSystem.coordType == rn::BaseCoordinate) {
    if (!ruko::allFinite(vectorOnUserCoord, 3)) {
      ruko::logPrint(LL_ERROR, "sdk log: offsetVectorUserCoord2Base vector is not finite.");
      return rn::ErrCode_UserToBaseConvertFailed;
    }
    for (int i = 0; i < 3; ++i) vectorOnBaseCoord[i] = vectorOnUserCoord[i];
    return rn::ErrnoSucc;
  }
  rn::Pos origin{};
  // Each of the two point conversions runs the frame's joint-space conversion again with the
  // default kinematic parameters. A non-finite vector is caught inside the second call.
  int rc = userCoordPoint2BasePoint(rn::Pos{0, 0, 0}, userCoordSystem, origin);
  if (rc != rn::ErrnoSucc) return rc;
  rn::Pos tip{};
  rc = userCoordPoint2BasePoint(vector, userCoordSystem, tip);
  if (rc != rn::ErrnoSucc) {
    ruko::logPrint(LL_ERROR, "sdk log: offsetVectorUserCoord2Base call userToBaseCoordinate failed.");
    return rc;
  }
  vectorOnBaseCoord[0] = tip.x - origin.x;
  vectorOnBaseCoord[1] = tip.y - origin.y;
  vectorOnBaseCoord[2] = tip.z - origin.z;
  return rn::ErrnoSucc;
}

// The end position is rotated by the product of the flange and tool quaternions and then added to
// the flange position. With identity orientations, a flange at (0, 0, 500) and endPosition (0, 0,
// 100) give (0, 0, 600).
int RobotUtilService::endPosition2BasePosition(const rn::wayPoint_S& flangeCenterPointOnBase,
                                               const rn::Pos& endPosition, rn::Pos& basePosition,
                                               rn::Ori toolOriInEnd) {
  ::Ori q = ruko::toInternal(flangeCenterPointOnBase.orientation);
  Ikfunc::QuaternionMultply(q, ruko::toInternal(toolOriInEnd), true);
  double R[9];
  Ikfunc::QuaternionToOriMatrix(q, R);
  const double local[3] = {endPosition.x, endPosition.y, endPosition.z};
  double offset[3];
  rotate(R, local, offset);
  const rn::Pos& flange = flangeCenterPointOnBase.cartPos.position;
  const double result[3] = {flange.x + offset[0], flange.y + offset[1], flange.z + offset[2]};
  // Only the sum is checked, so a non-finite input shows up here as a non-finite result;
  // basePosition is left unchanged on failure.
  if (!ruko::allFinite(result, 3)) {
    ruko::logPrint(LL_ERROR, "sdk log: endPosition2BasePosition input is not usable.");
    return rn::ErrCode_ParamError;
  }
  basePosition = rn::Pos{result[0], result[1], result[2]};
  return rn::ErrnoSucc;
}

// Both orientation products: the product is not normalised, so finite factors with components beyond
// about 1e154 overflow; an infinite or undefined product is refused like a non-finite factor.
int RobotUtilService::endOrientation2ToolOrientation(rn::Ori& tcpOriInEnd, const rn::Ori& endOri, rn::Ori& toolOri) {
  ::Ori result{};
  // The library call runs before the checks, and its result is discarded unless both inputs and
  // the result are finite. tcpOriInEnd is taken by non-const reference but only read.
  Ikfunc::endOrientation2ToolOrientation(ruko::toInternal(tcpOriInEnd), ruko::toInternal(endOri), result);
  if (!ruko::finiteQuaternion(tcpOriInEnd) || !ruko::finiteQuaternion(endOri) || !ruko::finiteQuaternion(result)) {
    ruko::logPrint(LL_ERROR, "sdk log: endOrientation2ToolOrientation orientation is not finite.");
    return rn::ErrCode_ParamError;
  }
  toolOri = ruko::toPublic(result);
  return rn::ErrnoSucc;
}

int RobotUtilService::toolOrientation2EndOrientation(rn::Ori& tcpOriInEnd, const rn::Ori& toolOri, rn::Ori& endOri) {
  ::Ori result{};
  // Same order as endOrientation2ToolOrientation: compute first, then refuse if an input or the
  // result is non-finite. endOri changes only on success.
  Ikfunc::toolOrientation2EndOrientation(ruko::toInternal(tcpOriInEnd), ruko::toInternal(toolOri), result);
  if (!ruko::finiteQuaternion(tcpOriInEnd) || !ruko::finiteQuaternion(toolOri) || !ruko::finiteQuaternion(result)) {
    ruko::logPrint(LL_ERROR, "sdk log: toolOrientation2EndOrientation orientation is not finite.");
    return rn::ErrCode_ParamError;
  }
  endOri = ruko::toPublic(result);
  return rn::ErrnoSucc;
}

// Re-expresses a relative move given in the frame coord as a move in base terms. Base frames pass
// it through. End frames conjugate it by a tool pose on the flange of firstFlangeWaypointInMove,
// or in one case return an absolute flange target. Any other type conjugates it by the taught
// frame. On failure it returns false and leaves the outputs unchanged.
bool RobotUtilService::relativeMoveAndRot(rn::wayPoint_S& firstFlangeWaypointInMove,
                                          const rn::CoordCalibrateByJointAngleAndTool& coord,
                                          rn::ToolInEndDesc realToolInEnd, const rn::Pos& sourceRelativePositionOnUser,
                                          const rn::Ori& sourceRelativeOriOnUser, rn::Pos& targetRelativePositionOnBase,
                                          rn::Ori& targetRelativeOriOnBase) {
  if (!ruko::finitePose(sourceRelativePositionOnUser, sourceRelativeOriOnUser)) {
    ruko::logPrint(LL_ERROR, "sdk log: relativeMoveAndRot relative motion is not finite.");
    return false;
  }
  if (coord.coordType == rn::BaseCoordinate) {
    targetRelativePositionOnBase = sourceRelativePositionOnUser;
    targetRelativeOriOnBase = sourceRelativeOriOnUser;
    return true;
  }

  const double pr[3] = {sourceRelativePositionOnUser.x, sourceRelativePositionOnUser.y, sourceRelativePositionOnUser.z};
  double Rr[9];
  // Rr is built up front for the conjugation branches; the absolute-target branch uses the
  // quaternion directly.
  Ikfunc::QuaternionToOriMatrix(ruko::toInternal(sourceRelativeOriOnUser), Rr);
  double position[3];
  ::Ori orientation{};
  // Stays true in the absolute-target branch, which builds the quaternion without a matrix
  // conversion.
  bool rotationOk = true;

  if (coord.coordType == rn::EndCoordinate) {
    if (!finiteWaypointPose(firstFlangeWaypointInMove) || !finiteTool(realToolInEnd) || !finiteTool(coord.toolDesc)) {
      ruko::logPrint(LL_ERROR, "sdk log: relativeMoveAndRot flange pose or tool is not finite.");
      return false;
    }
    const rn::Pos& flangePos = firstFlangeWaypointInMove.cartPos.position;
    const double pF[3] = {flangePos.x, flangePos.y, flangePos.z};
    const ::Ori qF = ruko::toInternal(firstFlangeWaypointInMove.orientation);
    double RF[9];
    Ikfunc::QuaternionToOriMatrix(qF, RF);
    // Taken only when the frame itself has no tool but a real tool is mounted.
    if (isNoneTool(coord.toolDesc) && !isNoneTool(realToolInEnd)) {
      // The controller takes an absolute flange target here, told apart from a
      // relative orientation by w + 6 (no unit quaternion has w above 1).
      const double tReal[3] = {realToolInEnd.toolInEndPosition.x, realToolInEnd.toolInEndPosition.y,
                               realToolInEnd.toolInEndPosition.z};
      ::Ori qNew = qF;
      Ikfunc::QuaternionMultply(qNew, ruko::toInternal(sourceRelativeOriOnUser), true);
      double toolOffset[3];
      double step[3];
      rotate(RF, tReal, toolOffset);
      rotate(RF, pr, step);
      double Rnew[9];
      double newToolOffset[3];
      Ikfunc::QuaternionToOriMatrix(qNew, Rnew);
      rotate(Rnew, tReal, newToolOffset);
      // The TCP (flange plus rotated tool) is moved by pr in the flange axes, and then the tool
      // offset under the new rotation is subtracted. The tool tip therefore moves by pr while the
      // flange turns about it. With identity rotations, pF = (0, 0, 500), tReal = (0, 0, 100) and
      // pr = (10, 0, 0), position = (10, 0, 500) and w becomes 7.
      for (int i = 0; i < 3; ++i) position[i] = pF[i] + toolOffset[i] + step[i] - newToolOffset[i];
      orientation = ::Ori{qNew.w + kSentinelOffset, qNew.x, qNew.y, qNew.z};
    } else {
      // Otherwise the move is taken in the frame of coord's own tool. T = (RF.Rtool, pF +
      // RF.tTool) is that tool's pose on base, and the relative motion is conjugated by T.
      const double tTool[3] = {coord.toolDesc.toolInEndPosition.x, coord.toolDesc.toolInEndPosition.y,
                               coord.toolDesc.toolInEndPosition.z};
      double Rtool[9];
      Ikfunc::QuaternionToOriMatrix(ruko::toInternal(coord.toolDesc.toolInEndOrientation), Rtool);
      double RT[9];
      double pT[3];
      matrixMultiplication(RT, RF, Rtool, 3, 3, 3, true, true);
      rotate(RF, tTool, pT);
      for (int i = 0; i < 3; ++i) pT[i] += pF[i];
      double RTinv[9];
      double pTinv[3];
      rigidInverse(RT, pT, RTinv, pTinv);
      double Rout[9];
      conjugateMotion(RT, pT, RTinv, pTinv, Rr, pr, Rout, position);
      // Matrix-to-quaternion conversion can fail; this is carried in rotationOk and reported after
      // the branches instead of returning at once.
      rotationOk = Ikfunc::OriMatrixToQuaternion(Rout, orientation);
    }
  } else {
    // Any type other than base and end is handled as a taught frame. Its joint points become
    // poses, the plane is tested, and userCoordinateCalib gives the frame's rotation and origins.
    // Conversion and library failures return false without a log entry.
    CoordCalibrateByToolEndPoint frame{};
    if (CoordCalibrateTypeConvert(coord, frame) != rn::ErrnoSucc) return false;
    if (planeDegenerate(frame)) {
      ruko::logPrint(LL_ERROR, "sdk log: relativeMoveAndRot user coordinate points are coincident or collinear.");
      return false;
    }
    Pose_S plane[3];
    for (int i = 0; i < 3; ++i) plane[i] = toPose(frame.wayPointArray[i]);
    double bInWPos[3];
    double bInWOri[9];
    double wInBPos[3];
    if (!Ikfunc::userCoordinateCalib(plane, ruko::userFrameMethodCode(coord.methods), bInWPos, bInWOri, wInBPos))
      return false;
    // bInWOri^T is the frame's rotation in the base frame, (bInWOri, bInWPos) its inverse.
    double Ru[9];
    transpose(bInWOri, Ru);
    double Rout[9];
    conjugateMotion(Ru, wInBPos, bInWOri, bInWPos, Rr, pr, Rout, position);
    rotationOk = Ikfunc::OriMatrixToQuaternion(Rout, orientation);
  }

  // The sentinel-shifted w is still finite, so absolute targets pass this check.
  const double check[7] = {position[0],   position[1],   position[2],  orientation.w,
                           orientation.x, orientation.y, orientation.z};
  if (!rotationOk || !ruko::allFinite(check, 7)) {
    ruko::logPrint(LL_ERROR, "sdk log: relativeMoveAndRot result is not finite.");
    return false;
  }
  targetRelativePositionOnBase = rn::Pos{position[0], position[1], position[2]};
  targetRelativeOriOnBase = ruko::toPublic(orientation);
  return true;
}
