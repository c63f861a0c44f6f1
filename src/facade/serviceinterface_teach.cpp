// The facade's teach moves, offline track, CAN-bus pass-through, identification
// trajectories and reduced-mode parameters. Each forwards to the facade's RobotMoveService.
#include <vector>

#include "facade/serviceinterface_impl.h"
#include "geometry/robotutilservice.h"
#include "ruko_sdk/serviceinterface.h"
#include "util/log.h"

using namespace ruko_robot_namespace;

// ---- Teach moves -----------------------------------------------------------------------------------------------

int ServiceInterface::robotServiceTeachStart(teach_mode mode, bool direction) {
  // The info line is logged before forwarding, so the call appears in the log even when the
  // service fails.
  ruko::logPrint(LL_INFO, "sdk log: call robotServiceTeachStart.");
  return m_impl->move().robotTeachStart(mode, direction);
}

int ServiceInterface::robotServiceTeachStop() {
  ruko::logPrint(LL_INFO, "sdk log: call robotTeachStop.");
  return m_impl->move().robotTeachStop();
}

// ---- Offline track ---------------------------------------------------------------------------------------------

int ServiceInterface::robotServiceOfflineTrackWaypointAppend(const std::vector<wayPoint_S>& wayPointVector) {
  // The vector is appended as one block. The file form in serviceinterface_trackrun.cpp calls this
  // once per block of up to 2000 lines.
  return m_impl->move().offlineTrackWaypointAppend(wayPointVector);
}

int ServiceInterface::robotServiceOfflineTrackWaypointClear() {
  // Clears the appended points; the three calls below start and stop the offline track in the
  // service.
  return m_impl->move().offlineTrackWaypointClear();
}

int ServiceInterface::robotServiceOfflineTrackMoveStartup(bool IsBolck) {
  return m_impl->move().offlineTrackMoveStartupService(IsBolck);
}

int ServiceInterface::robotServiceOfflineTrackMoveStop() {
  return m_impl->move().offlineTrackMoveStop();
}

// ---- CAN-bus pass-through --------------------------------------------------------------------------------------

int ServiceInterface::robotServiceEnterTcp2CanbusMode() {
  // Enter and leave form a pair; this facade keeps no record of which mode is active.
  return m_impl->move().enterTcp2CanbusMode();
}

int ServiceInterface::robotServiceLeaveTcp2CanbusMode() {
  return m_impl->move().leaveTcp2CanbusMode();
}

int ServiceInterface::robotServiceSetRobotPosData2Canbus(const std::vector<wayPoint_S>& wayPointVector) {
  return m_impl->move().setRobotPosData2Canbus(wayPointVector);
}

int ServiceInterface::robotServiceSetRobotPosData2Canbus(double* jointAngle) {
  // Angles without a pose are not forwarded, as the joint moves refuse them.
  wayPoint_S wayPoint;
  // This repeats the two steps of wayPointFromJoints, which is local to
  // serviceinterface_motion.cpp.
  RobotUtilService::initWayPointDataType(wayPoint);
  const int result = RobotUtilService::robotFk(jointAngle, 6, wayPoint);
  if (result != ErrnoSucc) return result;
  // The single waypoint is wrapped in a one-element vector so that both overloads reach the same
  // service call.
  return m_impl->move().setRobotPosData2Canbus(std::vector<wayPoint_S>{wayPoint});
}

// ---- Identification and reduced mode ---------------------------------------------------------------------------

int ServiceInterface::startupOfflineExcitTrajService(const char* trackFile, Robot_Dyn_identify_traj type, int subtype,
                                                     bool isBolck) {
  // trackFile is forwarded unchecked; opening the file is left to the service.
  return m_impl->move().startupOfflineExcitTraj(trackFile, type, subtype, isBolck);
}

int ServiceInterface::robotSetReducePara(double jerkRatio, const double* acc, int size) {
  // size gives the number of doubles in acc, and the two must agree.
  return m_impl->move().setReducePara(jerkRatio, acc, size);
}
