// Teach moves, the offline track, the CAN-bus pass-through, identification trajectories and the reduced-mode
// parameters: requests that move the arm from data handed over in advance or streamed by the application.
#include <cmath>
#include <cstring>
#include <string>

#include "codec/protoencodedecode.h"
#include "motion/robotmoveservice.h"
#include "transport/robotcontrolservices.h"
#include "util/finite.h"
#include "util/log.h"

using namespace ruko_robot_namespace;
using CMT = CommunicationMateType;

namespace {

// setReducePara accepts a jerk ratio in the closed range from kMinReduceJerkRatio to
// kMaxReduceJerkRatio, so 0.1 and 20.0 both pass and 0.05 fails.
constexpr double kMinReduceJerkRatio = 0.1;
constexpr double kMaxReduceJerkRatio = 20.0;
// setReducePara needs exactly this many accelerations, and the wire list is the jerk ratio
// followed by them, seven values in all.
constexpr int kReduceAccCount = 6;

// Offline-track blocks and CAN-bus positions reach the joints without planning on the controller's side, so a
// NaN or an infinity is never sent.
bool wayPointsFinite(const std::vector<wayPoint_S>& wayPoints) {
  // One bad value in any waypoint rejects the whole block. An empty vector passes, since the loop
  // never runs.
  for (const wayPoint_S& w : wayPoints) {
    // Each waypoint is checked on its six joint positions and on its Cartesian position together
    // with its orientation.
    if (!ruko::allFinite(w.jointpos, 6) || !ruko::finitePose(w.cartPos.position, w.orientation)) return false;
  }
  return true;
}

// The body of the offline-track and CAN-bus requests carries a profile the controller does not read: all zero.
RobotMoveProfile zeroProfile() {
  RobotMoveProfile profile;
  // Every byte, padding included, is zeroed, so the encoded profile is all zero whatever defaults
  // the type itself would give.
  std::memset(static_cast<void*>(&profile), 0, sizeof(profile));
  return profile;
}

}  // namespace

// ---- Teach moves ---------------------------------------------------------------------------------------------

int RobotMoveService::robotTeachStart(teach_mode teachMode, bool direction) {
  // Joint mode is the fallback: any teach mode other than the six Cartesian translations and
  // rotations listed below moves joint by joint.
  move_mode moveMode = MODEJ;
  switch (teachMode) {
    case MOV_X:
    case MOV_Y:
    case MOV_Z:
    case ROT_X:
    case ROT_Y:
    case ROT_Z:
      // Translations and rotations along an axis need a linear move rather than a joint move.
      moveMode = MODEL;
      break;
    default:
      moveMode = MODEJ;
      break;
  }
  RobotMoveProfile profile;
  // The profile is filled from the service's current move settings for the chosen move mode, with
  // TRACKING and the teach mode as further inputs.
  getCurrentMoveProfileRemoveOffset(moveMode, TRACKING, teachMode, profile);
  // circularLoopTimes carries the direction here: 1 for true, 0 for false. It overwrites whatever
  // the current settings held.
  profile.circularLoopTimes = direction ? 1 : 0;
  CoordCalibrateByJointAngleAndTool coordinateSystem;
  // The move is expressed in the teach coordinate system the service holds at the time of the
  // call.
  getTeachCoordinateSystem(coordinateSystem);
  return robotTeachMove(profile, coordinateSystem);
}

int RobotMoveService::robotTeachMove(const RobotMoveProfile& moveProfile,
                                     const CoordCalibrateByJointAngleAndTool& coordinateSystem) {
  // The generated setter of an enumeration asserts on a value it does not know; refuse before encoding.
  const int carried = refuseWhatTheWireCannotCarry(moveProfile);
  // A refusal code is returned as is, and nothing is encoded or sent.
  if (carried != ErrnoSucc) return carried;
  // The lambda builds the request body inside callSet. The text passed beside it is the line
  // handed over for a failed build.
  return m_robotBaseService->callSet(CMT::CommunicationType_RobotTeachMoveStart,
                                     "sdk log: Create robotTeachStart request failed.", [&](char** data, int* size) {
                                       return ProtoEncodeDecode::getRequest_robotTeachMove(data, size, moveProfile,
                                                                                           coordinateSystem);
                                     });
}

// Stops teaching with a request that has no body. There is no check here that a teach move is
// running.
int RobotMoveService::robotTeachStop() {
  return m_robotBaseService->callSet(CMT::CommunicationType_RobotTeachMoveStop);
}

// ---- Offline track ---------------------------------------------------------------------------------------------

int RobotMoveService::offlineTrackWaypointAppend(const std::vector<wayPoint_S>& wayPointVector) {
  // A block larger than kMaxOfflineTrackBlock is refused whole and not split, so a long track must
  // be sent as several appends.
  if (wayPointVector.size() > kMaxOfflineTrackBlock) {
    ruko::logPrint(LL_ERROR, "sdk log: Offline track block of %zu waypoints exceeds %zu.", wayPointVector.size(),
                   kMaxOfflineTrackBlock);
    return ErrCode_ParamError;
  }
  if (!wayPointsFinite(wayPointVector)) {
    ruko::logPrint(LL_ERROR, "sdk log: Offline track waypoint not finite.");
    return ErrCode_ParamError;
  }
  // Each append carries the zero profile plus its waypoints. Clearing and starting the track are
  // separate requests.
  return moveProfileAndWaypointsFormatCommunication(CMT::CommunicationType_OfflineTrackWaypointAppend, zeroProfile(),
                                                    wayPointVector);
}

int RobotMoveService::offlineTrackWaypointClear() {
  return m_robotBaseService->callSet(CMT::CommunicationType_OfflineTrackWaypointClear);
}

// Starts the track built by earlier appends. It sends the default profile and an empty waypoint
// list, because the points already went out with the appends. IsBolck is passed on as the blocking
// flag.
int RobotMoveService::offlineTrackMoveStartupService(bool IsBolck) {
  RobotMoveProfile profile;
  initDefaultMoveProfile(profile);
  const std::vector<wayPoint_S> none;
  int eventType = RobotEventInvalid;
  return moveBaseService(ROBOT_MOVE_CLASS_OFFLINE_TRACK, profile, none, eventType, IsBolck);
}

int RobotMoveService::offlineTrackMoveStop() {
  return m_robotBaseService->callSet(CMT::CommunicationType_OfflineTrackMoveStop);
}

// ---- CAN-bus pass-through --------------------------------------------------------------------------------------

int RobotMoveService::enterTcp2CanbusMode() {
  return m_robotBaseService->callSet(CMT::CommunicationType_EnterTcp2CanbusMode);
}

int RobotMoveService::leaveTcp2CanbusMode() {
  return m_robotBaseService->callSet(CMT::CommunicationType_LeaveTcp2CanbusMode);
}

// Unlike an offline-track append, no block-size limit applies here; only finiteness is checked.
int RobotMoveService::setRobotPosData2Canbus(const std::vector<wayPoint_S>& wayPointVector) {
  if (!wayPointsFinite(wayPointVector)) {
    ruko::logPrint(LL_ERROR, "sdk log: CAN-bus waypoint not finite.");
    return ErrCode_ParamError;
  }
  return moveProfileAndWaypointsFormatCommunication(CMT::CommunicationType_SetRobotPosData2Canbus, zeroProfile(),
                                                    wayPointVector);
}

// ---- Identification trajectories ------------------------------------------------------------------------------

int RobotMoveService::startupOfflineExcitTraj(const char* trackFile, Robot_Dyn_identify_traj type, int subtype,
                                              bool isBolck) {
  // type must lie between Dyn_identify_traj_none and Dyn_identify_traj_tool_abort inclusive;
  // subtype is passed on unchecked.
  if (trackFile == nullptr || type < Dyn_identify_traj_none || type > Dyn_identify_traj_tool_abort) {
    ruko::logPrint(LL_ERROR, "sdk log: Identification trajectory needs a file name and a type 0..3, got type %d.",
                   static_cast<int>(type));
    return ErrCode_ParamError;
  }
  // The file name is copied into a std::string, so trackFile need not outlive this call. It is
  // stored with type and subtype before the move request is made.
  setOfflineTrackRecognition(offlineTrackRecognition{std::string(trackFile), static_cast<int>(type), subtype});
  RobotMoveProfile profile;
  initDefaultMoveProfile(profile);
  const std::vector<wayPoint_S> none;
  int eventType = RobotEventInvalid;
  return moveBaseService(ROBOT_MOVE_CLASS_OFFLINE_TRACK_RECOGNITION, profile, none, eventType, isBolck);
}

// ---- Reduced mode ----------------------------------------------------------------------------------------------

int RobotMoveService::setReducePara(double jerkRatio, const double* acc, int size) {
  // NaN fails the range test as well.
  if (size != kReduceAccCount || !(jerkRatio >= kMinReduceJerkRatio && jerkRatio <= kMaxReduceJerkRatio) ||
      acc == nullptr || !ruko::allFinite(acc, kReduceAccCount)) {
    // The null test on acc comes before allFinite reads the array, and short-circuit evaluation
    // means a null pointer is never read. A wrong size or a NaN ratio also lands here.
    ruko::logPrint(LL_ERROR, "sdk log: setReducePara needs a jerk ratio in [0.1, 20] and 6 finite accelerations.");
    return ErrCode_ParamError;
  }
  // Wire order is the jerk ratio, then the six accelerations. For example, 2.0 with six values of
  // 1.0 becomes the list 2,1,1,1,1,1,1.
  const std::vector<double> values{jerkRatio, acc[0], acc[1], acc[2], acc[3], acc[4], acc[5]};
  return m_robotBaseService->callSet(CMT::CommunicationType_setReduceParameter,
                                     "sdk log: Make setReducePara protobuf content failed.",
                                     [&values](char** data, int* length) {
                                       return ProtoEncodeDecode::getRequest_doubleTypeValueVector(data, length, values);
                                     });
}
