// The facade's targeted, relative and rotational moves and the tool and user frame calibration. Each
// forwards to the facade's RobotMoveService or to the library-level geometry services.
#include <vector>

#include "facade/serviceinterface_impl.h"
#include "geometry/robotutilservice.h"
#include "ruko_sdk/serviceinterface.h"
#include "util/log.h"

using namespace ruko_robot_namespace;

namespace {

// The moves by a relative offset use only its position; the tool passed on is the global one.
ToolInEndDesc globalTool(RobotMoveService& move) {
  // The tool is value-initialised, so its fields are defined even where the getter writes nothing.
  // The getter's status is not used here.
  ToolInEndDesc tool{};
  move.getMoveProfileToolParam(tool);
  return tool;
}

// The target waypoint by position, then a straight (MODEL) or joint move to it.
int moveToTargetPosition(RobotMoveService& move, move_mode mode, const CoordCalibrateByJointAngleAndTool& coordSystem,
                         const Pos& position, const ToolInEndDesc& toolInEndDesc, bool IsBolck) {
  // The target waypoint is zero-initialised. The service fills it with the joint angles for the
  // position while keeping the current orientation.
  wayPoint_S target{};
  const int result = move.getJointAngleByTargetPositionKeepCurrentOri(coordSystem, position, toolInEndDesc, target);
  // When no joint solution is found, the error comes back and no move is sent.
  if (result != ErrnoSucc) return result;
  // MODEL selects a straight-line move and any other mode selects a joint move. For example,
  // robotMoveJointToTargetPosition passes MODEJ and so reaches robotJointMove.
  return mode == MODEL ? move.robotLineMove(target, IsBolck) : move.robotJointMove(target, IsBolck);
}

}  // namespace

// ---- Targeted and relative moves -----------------------------------------------------------------------------

int ServiceInterface::robotMoveLineToTargetPositionByRelative(const CoordCalibrateByJointAngleAndTool& coordSystem,
                                                              const MoveRelative& relativeMoveOnUserCoord,
                                                              bool IsBolck) {
  // A single reference is held so that the tool lookup and the move go to the same service.
  RobotMoveService& move = m_impl->move();
  // The tool comes from the global profile, not from the caller. Only the offset's position is
  // used.
  return move.robotMoveToTargetPositionByRelative(MODEL, coordSystem, globalTool(move), relativeMoveOnUserCoord,
                                                  IsBolck);
}

int ServiceInterface::robotMoveJointToTargetPositionByRelative(const CoordCalibrateByJointAngleAndTool& coordSystem,
                                                               const MoveRelative& relativeMoveOnUserCoord,
                                                               bool IsBolck) {
  RobotMoveService& move = m_impl->move();
  return move.robotMoveToTargetPositionByRelative(MODEJ, coordSystem, globalTool(move), relativeMoveOnUserCoord,
                                                  IsBolck);
}

int ServiceInterface::getJointAngleByTargetPositionKeepCurrentOri(const CoordCalibrateByJointAngleAndTool& coordSystem,
                                                                  const Pos& toolEndPositionOnUserCoord,
                                                                  const ToolInEndDesc& toolInEndDesc,
                                                                  double* jointAngle) {
  // Only the output pointer can be null; the inputs are references. A null pointer is refused
  // before the service is asked.
  if (jointAngle == nullptr) {
    ruko::logPrint(LL_ERROR, "sdk log: getJointAngleByTargetPositionKeepCurrentOri jointAngle is null.");
    return ErrCode_ParamError;
  }
  wayPoint_S target{};
  const int result = m_impl->move().getJointAngleByTargetPositionKeepCurrentOri(coordSystem, toolEndPositionOnUserCoord,
                                                                                toolInEndDesc, target);
  if (result != ErrnoSucc) return result;
  // The first six joint angles of the solution are copied, so jointAngle must have room for six
  // doubles. It is left unwritten on any error.
  for (int i = 0; i < 6; ++i) jointAngle[i] = target.jointpos[i];
  return ErrnoSucc;
}

int ServiceInterface::robotMoveLineToTargetPosition(const CoordCalibrateByJointAngleAndTool& coordSystem,
                                                    const Pos& toolEndPositionOnUserCoord,
                                                    const ToolInEndDesc& toolInEndDesc, bool IsBolck) {
  // This call and the joint form below differ only in the mode passed to moveToTargetPosition.
  // Both take the tool from the caller.
  return moveToTargetPosition(m_impl->move(), MODEL, coordSystem, toolEndPositionOnUserCoord, toolInEndDesc, IsBolck);
}

int ServiceInterface::robotMoveJointToTargetPosition(const CoordCalibrateByJointAngleAndTool& coordSystem,
                                                     const Pos& toolEndPositionOnUserCoord,
                                                     const ToolInEndDesc& toolInEndDesc, bool IsBolck) {
  return moveToTargetPosition(m_impl->move(), MODEJ, coordSystem, toolEndPositionOnUserCoord, toolInEndDesc, IsBolck);
}

int ServiceInterface::getTargetWaypointByPosition(const wayPoint_S& sourceWayPointOnBaseCoord,
                                                  const CoordCalibrateByJointAngleAndTool& userCoordSystem,
                                                  const Pos& toolEndPosition, const ToolInEndDesc& toolInEndDesc,
                                                  wayPoint_S& targetWayPointOnBaseCoord) {
  // This is a static call on RobotMoveService and does not use the facade's service. The source
  // waypoint comes from the caller rather than from the robot.
  return RobotMoveService::getTargetWaypointByPosition(sourceWayPointOnBaseCoord, userCoordSystem, toolEndPosition,
                                                       toolInEndDesc, targetWayPointOnBaseCoord);
}

// ---- Rotations -----------------------------------------------------------------------------------------------

int ServiceInterface::robotServiceRotateMove(const CoordCalibrateByJointAngleAndTool& userCoord,
                                             const double* rotateAxisOnUserCoord, double rotateAngle, bool IsBolck) {
  // The rotation axis is given in the user frame, and its pointer is forwarded without a null
  // check.
  return m_impl->move().robotLineRotateMove(userCoord, rotateAxisOnUserCoord, rotateAngle, IsBolck);
}

int ServiceInterface::robotServiceRotateMoveToWaypoint(const wayPoint_S& targetWayPointOnBaseCoord, bool IsBolck) {
  // This overload rotates to a given base-frame waypoint instead of about an axis.
  return m_impl->move().robotLineRotateMove(targetWayPointOnBaseCoord, IsBolck);
}

int ServiceInterface::robotServiceGetRotateTargetWaypiont(const wayPoint_S& originateWayPointOnBaseCoord,
                                                          const double* rotateAxisOnBaseCoord, double rotateAngle,
                                                          wayPoint_S& targetWayPointOnBaseCoord) {
  // Static and computation-only: no move is sent and the facade's service is not touched.
  return RobotMoveService::robotGetRotateTargetWaypiont(originateWayPointOnBaseCoord, rotateAxisOnBaseCoord,
                                                        rotateAngle, targetWayPointOnBaseCoord);
}

int ServiceInterface::robotServiceGetRotateAxisUserToBase(const Ori& oriOnUserCoord,
                                                          const double* rotateAxisOnUserCoord,
                                                          double* rotateAxisOnBaseCoord) {
  // Converts an axis from the user frame to the base frame using oriOnUserCoord. Both arrays are
  // forwarded unchecked.
  return RobotMoveService::robotGetRotateAxisUserToBase(oriOnUserCoord, rotateAxisOnUserCoord, rotateAxisOnBaseCoord);
}

// ---- Tool and user frame calibration -------------------------------------------------------------------------

int ServiceInterface::robotServiceToolCalibration(const std::vector<wayPoint_S>& wayPointPosCalibVector,
                                                  const std::vector<wayPoint_S>& wayPointOriCalibVector,
                                                  ToolKinematicsOriCalibrateMathod poseCalibMethod,
                                                  ToolInEndDesc& toolInEndDesc) {
  // There are two tool-calibration forms. This one uses separate position and orientation waypoint
  // sets and an enum method; the next uses one set and a char method.
  return RobotUtilService::toolCalibration(wayPointPosCalibVector, wayPointOriCalibVector, poseCalibMethod,
                                           toolInEndDesc);
}

int ServiceInterface::robotServiceToolCalibration(const std::vector<wayPoint_S>& wayPointPosCalibVector,
                                                  char poseCalibMethod, ToolInEndDesc& toolInEndDesc) {
  return RobotUtilService::toolCalibration(wayPointPosCalibVector, poseCalibMethod, toolInEndDesc);
}

int ServiceInterface::robotServiceUserCoordinateCalibration(const CoordCalibrateByJointAngleAndTool& coordCalibrate,
                                                            double* bInWPos, double* bInWOri, double* wInBPos) {
  // The three output arrays are written by RobotUtilService; this facade does not check them for
  // null.
  return RobotUtilService::coordinateSystemCalibration(coordCalibrate, bInWPos, bInWOri, wInBPos);
}

int ServiceInterface::robotServiceCheckUserCoordinate(const CoordCalibrateByJointAngleAndTool& coordCalibrate) {
  // Only a status is returned; no frame is stored.
  return RobotUtilService::checkCoordinateSystemCalibration(coordCalibrate);
}
