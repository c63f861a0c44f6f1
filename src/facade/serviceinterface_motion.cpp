// The facade's motion families: the global move profile, the moves and move control. Each forwards to the
// facade's RobotMoveService; the entry points that take joint angles compute the pose first.
#include <vector>

#include "facade/serviceinterface_impl.h"
#include "geometry/robotutilservice.h"
#include "ruko_sdk/serviceinterface.h"
#include "util/diagnostic.h"

using namespace ruko_robot_namespace;

namespace {

// A waypoint from six joint angles; the kinematics' error (with its log line) when there is none.
int wayPointFromJoints(const double* jointAngle, wayPoint_S& wayPoint) {
  // The waypoint is initialised before robotFk fills it because every caller in this file declares
  // it on the stack without an initialiser.
  RobotUtilService::initWayPointDataType(wayPoint);
  // The 6 is the number of angles read from jointAngle, so the caller's array must hold at least
  // six doubles. The kinematics' status is returned unchanged, and callers test it against
  // ErrnoSucc before they forward anything.
  return RobotUtilService::robotFk(jointAngle, 6, wayPoint);
}

}  // namespace

// ---- Global move profile -------------------------------------------------------------------------------------

int ServiceInterface::robotServiceInitGlobalMoveProfile() {
  // Every profile entry point below reaches the same RobotMoveService through m_impl->move(). This
  // file keeps no copy of any setting, so a value set here is held by that service alone.
  return m_impl->move().initMoveProfile();
}

// Setters return the service's status code unchanged. The matching getters return void and write
// through the reference, so they report no failure to the caller.
int ServiceInterface::robotServiceSetGlobalMoveJointMaxAcc(const JointVelcAccParam& moveMaxAcc) {
  return m_impl->move().setMoveJointMaxAcc(moveMaxAcc);
}

int ServiceInterface::robotServiceSetGlobalMoveJointMaxVelc(const JointVelcAccParam& moveMaxVelc) {
  return m_impl->move().setMoveJointMaxVelc(moveMaxVelc);
}

void ServiceInterface::robotServiceGetGlobalMoveJointMaxAcc(JointVelcAccParam& moveMaxAcc) {
  m_impl->move().getMoveJointMaxAcc(moveMaxAcc);
}

void ServiceInterface::robotServiceGetGlobalMoveJointMaxVelc(JointVelcAccParam& moveMaxVelc) {
  m_impl->move().getMoveJointMaxVelc(moveMaxVelc);
}

// The end-effector limits are passed through as plain doubles. This facade checks no range or
// sign; the service decides what it accepts.
int ServiceInterface::robotServiceSetGlobalMoveEndMaxLineAcc(double moveMaxAcc) {
  return m_impl->move().setMoveEndMaxLineAcc(moveMaxAcc);
}

int ServiceInterface::robotServiceSetGlobalMoveEndMaxLineVelc(double moveMaxVelc) {
  return m_impl->move().setMoveEndMaxLineVelc(moveMaxVelc);
}

int ServiceInterface::robotServiceSetGlobalMoveEndMaxAngleAcc(double moveMaxAcc) {
  return m_impl->move().setMoveEndMaxAngleAcc(moveMaxAcc);
}

int ServiceInterface::robotServiceSetGlobalMoveEndMaxAngleVelc(double moveMaxVelc) {
  return m_impl->move().setMoveEndMaxAngleVelc(moveMaxVelc);
}

void ServiceInterface::robotServiceGetGlobalMoveEndMaxLineAcc(double& moveMaxAcc) {
  m_impl->move().getMoveEndMaxLineAcc(moveMaxAcc);
}

void ServiceInterface::robotServiceGetGlobalMoveEndMaxLineVelc(double& moveMaxVelc) {
  m_impl->move().getMoveEndMaxLineVelc(moveMaxVelc);
}

void ServiceInterface::robotServiceGetGlobalMoveEndMaxAngleAcc(double& moveMaxAcc) {
  m_impl->move().getMoveEndMaxAngleAcc(moveMaxAcc);
}

void ServiceInterface::robotServiceGetGlobalMoveEndMaxAngleVelc(double& moveMaxVelc) {
  m_impl->move().getMoveEndMaxAngleVelc(moveMaxVelc);
}

// The ratio follows the same pattern: the setter returns the service's status and the getter below
// writes through its reference.
int ServiceInterface::robotServiceSetJerkAccRatio(double acc) {
  return m_impl->move().setJerkAccRatio(acc);
}

void ServiceInterface::robotServiceGetJerkAccRatio(double& acc) {
  m_impl->move().getJerkAccRatio(acc);
}

// This empties the same global list that robotServiceAddGlobalWayPoint appends to.
// HandlePosesFromFile also clears it after a failed or empty read.
void ServiceInterface::robotServiceClearGlobalWayPointVector() {
  m_impl->move().clearWayPointVector();
}

int ServiceInterface::robotServiceAddGlobalWayPoint(const wayPoint_S& wayPoint) {
  return m_impl->move().addWayPoint(wayPoint);
}

// If forward kinematics fails, nothing is added: the list stays as it was and the kinematics'
// error is returned instead of the service's.
int ServiceInterface::robotServiceAddGlobalWayPoint(const double* jointAngle) {
  wayPoint_S wayPoint;
  const int result = wayPointFromJoints(jointAngle, wayPoint);
  return result != ErrnoSucc ? result : m_impl->move().addWayPoint(wayPoint);
}

// The service fills the caller's vector; whether it is cleared first is up to the service.
void ServiceInterface::robotServiceGetGlobalWayPointVector(std::vector<wayPoint_S>& wayPointVector) {
  m_impl->move().getWayPointVector(wayPointVector);
}

// The blend radius is a float here, unlike the double limits above.
float ServiceInterface::robotServiceGetGlobalBlendRadius() {
  return m_impl->move().getBlendRadius();
}

int ServiceInterface::robotServiceSetGlobalBlendRadius(float value) {
  return m_impl->move().setBlendRadius(value);
}

double ServiceInterface::robotServiceGetTrackPlaybackCycle() {
  return m_impl->move().getTrackPlaybackCycle();
}

int ServiceInterface::robotServiceSetTrackPlaybackCycle(double second) {
  return m_impl->move().setTrackPlaybackCycle(second);
}

int ServiceInterface::robotServiceGetGlobalCircularLoopTimes() {
  return m_impl->move().getCircularLoopTimes();
}

// Unlike the other setters this one returns void, so a rejected count cannot be reported.
void ServiceInterface::robotServiceSetGlobalCircularLoopTimes(int times) {
  m_impl->move().setCircularLoopTimes(times);
}

// There are two overloads. The single-argument form gives the offset on the base; the second also
// passes the user frame the offset is measured in.
int ServiceInterface::robotServiceSetMoveRelativeParam(const MoveRelative& relativeMoveOnBase) {
  return m_impl->move().setMoveProfileRelativeParam(relativeMoveOnBase);
}

int ServiceInterface::robotServiceSetMoveRelativeParam(const MoveRelative& relativeMoveOnUserCoord,
                                                       const CoordCalibrateByJointAngleAndTool& userCoord) {
  return m_impl->move().setMoveProfileRelativeParam(relativeMoveOnUserCoord, userCoord);
}

// The four arrival-ahead entry points each forward one mode, three of them with a distance or time
// value; which mode stays in effect after several calls is decided by the service.
int ServiceInterface::robotServiceSetNoArrivalAhead() {
  return m_impl->move().setNoArrivalAhead();
}

int ServiceInterface::robotServiceSetArrivalAheadDistanceMode(double distance) {
  return m_impl->move().setArrivalAheadDistanceMode(distance);
}

int ServiceInterface::robotServiceSetArrivalAheadTimeMode(double second) {
  return m_impl->move().setArrivalAheadTimeMode(second);
}

int ServiceInterface::robotServiceSetArrivalAheadBlendDistanceMode(double distance) {
  return m_impl->move().setArrivalAheadBlendDistanceMode(distance);
}

int ServiceInterface::robotServiceSetTeachCoordinateSystem(const CoordCalibrateByJointAngleAndTool& coordSystem) {
  return m_impl->move().setTeachCoordinateSystem(coordSystem);
}

// Selects no tool for the move profile; robotServiceSetToolKinematicsParam sets one instead.
int ServiceInterface::robotServiceSetNoneToolKinematicsParam() {
  return m_impl->move().setMoveProfileToolParamIsNone();
}

int ServiceInterface::robotServiceSetToolKinematicsParam(const ToolInEndDesc& toolInEndDesc) {
  return m_impl->move().setMoveProfileToolParam(toolInEndDesc);
}

// This getter returns a status, unlike the void limit getters above.
int ServiceInterface::robotServiceGetToolKinematicsParam(ToolInEndDesc& toolInEndDesc) {
  return m_impl->move().getMoveProfileToolParam(toolInEndDesc);
}

// ---- Moves ---------------------------------------------------------------------------------------------------

int ServiceInterface::robotServiceJointMove(wayPoint_S& wayPoint, bool IsBolck) {
  // The caller's waypoint is forwarded as given, pose fields included. The line-move counterpart
  // replaces the pose before sending.
  return m_impl->move().robotJointMove(wayPoint, IsBolck);
}

// Each joint-angle form fails with the kinematics' error before any move is sent. For example, a
// failed robotFk returns its own code and robotJointMove is never called.
int ServiceInterface::robotServiceJointMove(double* jointAngle, bool IsBolck) {
  wayPoint_S wayPoint;
  const int result = wayPointFromJoints(jointAngle, wayPoint);
  return result != ErrnoSucc ? result : m_impl->move().robotJointMove(wayPoint, IsBolck);
}

// The caller's moveProfile is handed on with the computed waypoint; this facade does not read or
// change it.
int ServiceInterface::robotServiceJointMove(MoveProfile_t& moveProfile, double* jointAngle, bool IsBolck) {
  wayPoint_S wayPoint;
  const int result = wayPointFromJoints(jointAngle, wayPoint);
  return result != ErrnoSucc ? result : m_impl->move().robotJointMove(moveProfile, wayPoint, IsBolck);
}

// Follow-mode moves take no blocking flag.
int ServiceInterface::robotServiceFollowModeJointMove(double* jointAngle) {
  wayPoint_S wayPoint;
  const int result = wayPointFromJoints(jointAngle, wayPoint);
  return result != ErrnoSucc ? result : m_impl->move().robotFollowModeJointMove(wayPoint);
}

int ServiceInterface::robotServiceLineMove(wayPoint_S& wayPoint, bool IsBolck) {
  // The pose is taken from the joint angles, never from the caller's pose fields. Without a pose nothing is
  // sent: the controller would otherwise move in a straight line to whatever those fields held.
  wayPoint_S fromJoints;
  // The pose is computed into a separate waypoint so that the caller's other fields are kept.
  const int result = wayPointFromJoints(wayPoint.jointpos, fromJoints);
  if (result != ErrnoSucc) return result;
  // Only cartPos and orientation are overwritten. The caller's waypoint is changed in place, so it
  // holds the computed pose after return even if the move fails.
  wayPoint.cartPos = fromJoints.cartPos;
  wayPoint.orientation = fromJoints.orientation;
  return m_impl->move().robotLineMove(wayPoint, IsBolck);
}

// Forward kinematics runs twice on this path: once here and once more in the waypoint overload it
// calls.
int ServiceInterface::robotServiceLineMove(double* jointAngle, bool IsBolck) {
  wayPoint_S wayPoint;
  const int result = wayPointFromJoints(jointAngle, wayPoint);
  return result != ErrnoSucc ? result : robotServiceLineMove(wayPoint, IsBolck);
}

// The profile form calls the service directly, so the pose comes from this single computation.
int ServiceInterface::robotServiceLineMove(MoveProfile_t& moveProfile, double* jointAngle, bool IsBolck) {
  wayPoint_S wayPoint;
  const int result = wayPointFromJoints(jointAngle, wayPoint);
  return result != ErrnoSucc ? result : m_impl->move().robotLineMove(moveProfile, wayPoint, IsBolck);
}

// runSegment calls this with CARTESIAN_MOVEP and true after it has filled the global waypoint
// list.
int ServiceInterface::robotServiceTrackMove(move_track subMoveMode, bool IsBolck) {
  return m_impl->move().robotTrackMove(subMoveMode, IsBolck);
}

int ServiceInterface::robotServiceGetCurrentWaypointInfo(wayPoint_S& wayPoint) {
  return m_impl->move().getCurrnetRoadPoint(wayPoint);
}

// ---- Move control --------------------------------------------------------------------------------------------

int ServiceInterface::rootServiceRobotMoveControl(RobotMoveControlCommand cmd) {
  // The command is cast to int only for the %d format.
  ruko::diagnostic(ruko::DiagnosticStream::Out, LL_DEBUG, "rootServiceRobotMoveControl called.cmd:%d\n",
                   static_cast<int>(cmd));
  return m_impl->move().robotMoveControl(cmd);
}

int ServiceInterface::robotMoveFastStop() {
  return m_impl->move().robotMoveFastStop();
}

int ServiceInterface::robotMoveStop() {
  // The fast stop maps to robotMoveFastStop. The plain stop maps to robotMoveSlowStop, always with
  // true.
  return m_impl->move().robotMoveSlowStop(true);
}

bool ServiceInterface::robotServiceEnterRobotReduceMode() {
  // The service's int becomes a bool: any nonzero value gives true and 0 gives false. The exit
  // call below converts the same way.
  return m_impl->move().enterRobotReduceMode() != 0;
}

bool ServiceInterface::robotServiceExitRobotReduceMode() {
  return m_impl->move().exitRobotReduceMode() != 0;
}
