// Move execution: sending a move, the blocking wait for the move end and its outcome, the joint,
// linear, follow-mode and track moves, stop, pause and continue.
#include "motion/robotmoveservice.h"

#include <cstdio>

#include "codec/protoencodedecode.h"
#include "geometry/robotutilservice.h"
#include "transport/robotcontrolservices.h"
#include "util/diagnostic.h"
#include "util/log.h"

using namespace ruko_robot_namespace;
using CMT = CommunicationMateType;

namespace {

// The last value of each kind the wire enumerations carry.
constexpr int kWireLastMoveMode = MODEP;
// The range check accepts 0 up to these values inclusive, so a kind whose value is above the
// constant is refused before anything is encoded.
constexpr int kWireLastMoveTrack = JOINT_GNUBSPLINEINTP;
constexpr int kWireLastTeachMode = ROT_Z;

}  // namespace

// All three kinds are checked together, and one value out of range refuses the whole profile. The
// log line prints all three so the failing one can be seen. Example: mode MODEP with sub -1 gives
// ErrCode_ParamError.
int RobotMoveService::refuseWhatTheWireCannotCarry(const RobotMoveProfile& profile) {
  const int mode = profile.moveMode;
  const int sub = profile.subMoveMode;
  const int teach = profile.teachMode;
  if (mode >= 0 && mode <= kWireLastMoveMode && sub >= 0 && sub <= kWireLastMoveTrack && teach >= 0 &&
      teach <= kWireLastTeachMode) {
    return ErrnoSucc;
  }
  ruko::logPrint(LL_ERROR, "sdk log: Move mode, track kind or teach mode cannot be sent. mode=%d sub=%d teach=%d", mode,
                 sub, teach);
  return ErrCode_ParamError;
}

// ---- Sending and waiting -------------------------------------------------------------------------------------

int RobotMoveService::moveProfileAndWaypointsFormatCommunication(RobotCommandType commandType,
                                                                 const RobotMoveProfile& moveProfile,
                                                                 const std::vector<wayPoint_S>& wayPointVector) {
  // The arc and circle kinds are mapped to ARC_CIR only for path moves; any other kind beyond the wire
  // enumeration would otherwise reach the controller as something it was not.
  const int carried = refuseWhatTheWireCannotCarry(moveProfile);
  // The check runs before encoding, so a refused profile allocates nothing and sends nothing.
  if (carried != ErrnoSucc) return carried;
  char* body = nullptr;
  int length = 0;
  if (!ProtoEncodeDecode::getRequest_robotMove(&body, &length, moveProfile, wayPointVector)) {
    // The encoder may have allocated the body before failing, so it is freed here; delete[] on a
    // null pointer does nothing.
    delete[] body;
    ruko::logPrint(LL_ERROR, "sdk log: Create move request failed.");
    return ErrCode_CreateMotionRequestFailed;
  }
  // The engine takes the body over whatever the outcome.
  const int result = m_robotBaseService->requestServiceOnlyCheckSendResultMode(commandType, body, length);
  // A failure is only logged here; the engine's code is returned to the caller unchanged.
  if (result != ErrnoSucc) {
    ruko::logPrint(
        LL_ERROR, "sdk log: Move interface call, function-sendRequestCheckResponseResult return false. ret=%d", result);
  }
  return result;
}

RobotEventInfo RobotMoveService::lastMoveEndEvent() const {
  // The event is copied under its own mutex because moveBaseService writes it on whichever thread
  // ran the blocking move.
  std::lock_guard<std::mutex> lock(m_lastMoveEndMutex);
  return m_lastMoveEndEvent;
}

// The named types are tested before the ranges, so they win even if their value falls inside one.
// Controller events 1001..1299 and hardware events 2001..2999 return the event plus 20000; for
// example, event 1005 returns 21005. RobotEventMoveEnterStopState gets its own code only when its
// value lies outside both ranges. Any other type gives ErrCodeMoveInterruptedByEvent.
int RobotMoveService::moveOutcome(int eventType) {
  if (eventType == RobotEvent_atTrackTargetPos) {
    ruko::logPrint(LL_INFO, "sdk log: Success wait for the signal to arrive target positon.");
    return ErrnoSucc;
  }
  if (eventType == RobotEvent_socketDisconnected) {
    ruko::logPrint(LL_ERROR, "sdk log: Network connection has been disconnected.");
    return ErrCode_SocketDisconnect;
  }
  if (eventType == RobotEvent_robotControllerError) {
    ruko::logPrint(LL_ERROR, "sdk log: Motion interrupted by controller abnormal .");
    return ErrCode_robotControllerError;
  }
  if (eventType >= 1001 && eventType <= 1299) {
    const int result = eventType + 20000;
    ruko::logPrint(LL_ERROR, "sdk log: Motion is interrupted by controller event. function return:%d eventType=%d",
                   result, eventType);
    return result;
  }
  if (eventType >= 2001 && eventType <= 2999) {
    const int result = eventType + 20000;
    ruko::logPrint(LL_ERROR, "sdk log: Motion is interrupted by hardware event. function return:%d eventType=%d",
                   result, eventType);
    return result;
  }
  if (eventType == RobotEventMoveEnterStopState) {
    ruko::logPrint(LL_ERROR, "sdk log: Motion is interrupted by stop the event. function return:%d",
                   static_cast<int>(ErrCodeMoveEnterStopState));
    return ErrCodeMoveEnterStopState;
  }
  ruko::logPrint(LL_ERROR, "sdk log: Motion is interrupted by event. function return:%d eventType=%d",
                 static_cast<int>(ErrCodeMoveInterruptedByEvent), eventType);
  return ErrCodeMoveInterruptedByEvent;
}

int RobotMoveService::sendMoveOfClass(RobotMoveClass MoveType, const RobotMoveProfile& moveProfile,
                                      const std::vector<wayPoint_S>& wayPointVector, const char* unknownClassLine) {
  // Only the general class sends the profile and the waypoints. The offline-track class just
  // starts the uploaded track, and the recognition class starts the trajectory stored by
  // setOfflineTrackRecognition. A value outside the enumeration drops out of the switch, logs
  // unknownClassLine and returns ErrCode_Failed.
  switch (MoveType) {
    case ROBOT_MOVE_CLASS_GENARAL:
      return moveProfileAndWaypointsFormatCommunication(CMT::CommunicationType_RobotMove, moveProfile, wayPointVector);
    case ROBOT_MOVE_CLASS_OFFLINE_TRACK:
      return m_robotBaseService->callSet(CMT::CommunicationType_OfflineTrackMoveStartup);
    case ROBOT_MOVE_CLASS_OFFLINE_TRACK_RECOGNITION: {
      offlineTrackRecognition recognition;
      {
        // The record is copied under the profile mutex so a concurrent setter cannot replace
        // trackName while its c_str() pointer is in use.
        std::lock_guard<std::mutex> lock(m_profileMutex);
        recognition = s_offlineTrackRecognition;
      }
      return m_robotBaseService->startupOfflineExcitTrajService(
          recognition.trackName.c_str(), static_cast<Robot_Dyn_identify_traj>(recognition.type), recognition.subType);
    }
  }
  ruko::logPrint(LL_ERROR, "%s", unknownClassLine);
  return ErrCode_Failed;
}

int RobotMoveService::moveBaseService(RobotMoveClass MoveType, const RobotMoveProfile& moveProfile,
                                      const std::vector<wayPoint_S>& wayPointVector, int& moveEndEventType,
                                      bool IsBolck) {
  // The event type is reset first so that every return, blocking or not, leaves it defined; a
  // non-blocking call always leaves it RobotEventInvalid.
  moveEndEventType = RobotEventInvalid;
  int result = ErrCode_Failed;
  if (!IsBolck) {
    ruko::logPrint(LL_INFO, "sdk log: User non-blocking call motion interface.");
    result = sendMoveOfClass(MoveType, moveProfile, wayPointVector, "sdk log:Move class not exist.");
    ruko::logPrint(LL_INFO, "sdk log: User call motion interface finish.");
    return result;
  }

  ruko::logPrint(LL_INFO, "sdk log: User blocking call motion interface.");
  ruko::MoveEndWaiter& moveEnd = m_robotBaseService->moveEndWaiter();
  // The waiter is armed before the request goes out so that an end event posted before wait()
  // starts is still caught.
  moveEnd.arm();
  result = sendMoveOfClass(MoveType, moveProfile, wayPointVector, "sdk log: Move class not exist.");
  // A failed send returns without waiting, so lastMoveEndEvent keeps reporting the previous
  // blocking move.
  if (result != ErrnoSucc) {
    ruko::logPrint(LL_ERROR, "sdk log: robotMoveInterface return false, because server return false.");
    ruko::logPrint(LL_INFO, "sdk log: User call motion interface finish.");
    return result;
  }

  // No time limit and spurious wake-ups waited out by the waiter; an end that overtook the reply counts.
  const ruko::MoveEndWaiter::Ended end = moveEnd.wait();
  {
    std::lock_guard<std::mutex> lock(m_lastMoveEndMutex);
    m_lastMoveEndEvent = end.event;
  }
  moveEndEventType = end.type;
  // An early arrival and a normal arrival both give ErrnoSucc; this branch differs only in its log
  // line.
  if (end.beforeWait && end.type == RobotEvent_atTrackTargetPos) {
    ruko::logPrint(LL_INFO, "sdk log: atTrackTargetPos singal before the response appears");
    result = ErrnoSucc;
  } else {
    result = moveOutcome(end.type);
  }
  ruko::logPrint(LL_INFO, "sdk log: User call motion interface finish.");
  return result;
}

int RobotMoveService::robotMoveService(const RobotMoveProfile& moveProfile,
                                       const std::vector<wayPoint_S>& wayPointVector, int& moveEndEventType,
                                       bool isBolck) {
  return moveBaseService(ROBOT_MOVE_CLASS_GENARAL, moveProfile, wayPointVector, moveEndEventType, isBolck);
}

// ---- Moves ---------------------------------------------------------------------------------------------------

int RobotMoveService::singleWayPointMove(const RobotMoveProfile& profile, const wayPoint_S& wayPoint, bool IsBolck) {
  // The single waypoint is wrapped in a list. The end event type is discarded, so callers of the
  // single-point moves see only the result code.
  const std::vector<wayPoint_S> list{wayPoint};
  int eventType = RobotEventInvalid;
  return robotMoveService(profile, list, eventType, IsBolck);
}

int RobotMoveService::globalProfileMove(move_mode moveMode, move_track subMoveMode, wayPoint_S& wayPoint,
                                        bool IsBolck) {
  RobotMoveProfile profile;
  // The move starts from the global profile without its offset; the offset is added next,
  // converted against this waypoint. If conversion fails, nothing is sent.
  getCurrentMoveProfileRemoveOffset(moveMode, subMoveMode, NO_TEACH, profile);
  // An offset that cannot be converted would send the arm somewhere the caller did not ask for.
  if (modifyOffsetProfileByWaypointAndGlobalOffset(wayPoint, profile) != ErrnoSucc) {
    ruko::logPrint(LL_ERROR, "sdk log: Relative offset cannot be converted to the base frame; move not sent.");
    return ErrCode_Failed;
  }
  return singleWayPointMove(profile, wayPoint, IsBolck);
}

int RobotMoveService::perCallProfileMove(move_mode moveMode, MoveProfile_t& moveProfile, wayPoint_S& wayPoint,
                                         bool IsBolck) {
  RobotMoveProfile profile;
  // The profile comes from the caller's per-call record, and its offset is converted against the
  // target waypoint.
  if (MoveProfileConvert(moveMode, wayPoint, moveProfile, profile) != ErrnoSucc) {
    ruko::logPrint(LL_ERROR, "sdk log: Relative offset cannot be converted to the base frame; move not sent.");
    return ErrCode_Failed;
  }
  return singleWayPointMove(profile, wayPoint, IsBolck);
}

int RobotMoveService::robotJointMove(wayPoint_S& wayPoint, bool IsBolck) {
  return globalProfileMove(MODEJ, NO_TRACK, wayPoint, IsBolck);
}

int RobotMoveService::robotJointMove(MoveProfile_t& moveProfile, wayPoint_S& wayPoint, bool IsBolck) {
  return perCallProfileMove(MODEJ, moveProfile, wayPoint, IsBolck);
}

int RobotMoveService::robotLineMove(wayPoint_S& wayPoint, bool IsBolck) {
  return globalProfileMove(MODEL, NO_TRACK, wayPoint, IsBolck);
}

int RobotMoveService::robotLineMove(MoveProfile_t& moveProfile, wayPoint_S& wayPoint, bool IsBolck) {
  return perCallProfileMove(MODEL, moveProfile, wayPoint, IsBolck);
}

int RobotMoveService::robotFollowModeJointMove(wayPoint_S& wayPoint) {
  // This move is always non-blocking, so the call returns as soon as the send finishes.
  return globalProfileMove(MODEJ, TRACKING, wayPoint, false);
}

int RobotMoveService::robotTrackMove(move_track subMoveMode, bool IsBolck) {
  // A copy taken under the lock: the list may be changed by another thread while the move is encoded.
  std::vector<wayPoint_S> list;
  // The move works on a snapshot of the global list. Two waypoints become a linear move, fewer
  // than two are refused, and three or more are sent as one MODEP path of kind subMoveMode, with
  // the offset converted against the first waypoint.
  getWayPointVector(list);
  if (list.size() == 2) {
    ruko::diagnostic(ruko::DiagnosticStream::Out, LL_DEBUG, "there is 2 point moveP will be MoveL \n");
    // list[0] plays no part here; the linear move uses the global profile and targets only the
    // second waypoint.
    return robotLineMove(list[1], IsBolck);
  }
  if (list.size() < 2) {
    ruko::logPrint(LL_ERROR, "sdk log: Number of waypoints less than 3.");
    return ErrCode_MotionWaypointVetorSizeError;
  }
  RobotMoveProfile profile;
  getCurrentMoveProfileRemoveOffset(MODEP, subMoveMode, NO_TEACH, profile);
  if (modifyOffsetProfileByWaypointAndGlobalOffset(list[0], profile) != ErrnoSucc) {
    ruko::logPrint(LL_ERROR, "sdk log: Relative offset cannot be converted to the base frame; move not sent.");
    return ErrCode_Failed;
  }
  int eventType = RobotEventInvalid;
  return robotMoveService(profile, list, eventType, IsBolck);
}

// ---- Stop, pause, continue -----------------------------------------------------------------------------------

int RobotMoveService::robotMoveControl(RobotMoveControlCommand cmd) {
  const char* ready = nullptr;
  const char* finish = nullptr;
  RobotCommandType type = CMT::CommunicationType_RobotMoveControlType_SlowStop;
  // Each command picks its two log lines and its command type. A command not listed returns
  // ErrnoSucc without sending anything, so the initial SlowStop type is never sent by default.
  switch (cmd) {
    case RobotMoveStop:
      ready = "sdk log: user ready call move slow stop.";
      finish = "sdk log: user call move slow stop finish.";
      type = CMT::CommunicationType_RobotMoveControlType_SlowStop;
      break;
    case RobotMovePause:
      ready = "sdk log: user ready call move pause.";
      finish = "sdk log: user call move pause finish.";
      type = CMT::CommunicationType_RobotMoveControlType_Pause;
      break;
    case RobotMoveContinue:
      ready = "sdk log: user ready call move continue.";
      finish = "sdk log: user call move continue finish.";
      type = CMT::CommunicationType_RobotMoveControlType_Continue;
      break;
    default:
      return ErrnoSucc;
  }
  ruko::logPrint(LL_INFO, "%s", ready);
  const int result = m_robotBaseService->robotMoveControlService(type);
  ruko::logPrint(LL_INFO, "%s", finish);
  return result;
}

int RobotMoveService::robotMoveFastStop() {
  // This call goes straight to the engine, skipping robotMoveControl, so no log lines are written.
  return m_robotBaseService->robotMoveControlService(CMT::CommunicationType_RobotMoveControlType_FastStop);
}

int RobotMoveService::enterRobotReduceMode() {
  return m_robotBaseService->callSet(CMT::CommunicationType_enterRobotReduceMode);
}

int RobotMoveService::exitRobotReduceMode() {
  return m_robotBaseService->callSet(CMT::CommunicationType_exitRobotReduceMode);
}

int RobotMoveService::robotMoveSlowStop(bool isBoardStopEvent) {
  // Without the board event this is exactly robotMoveControl(RobotMoveStop). With it, a separate
  // command type is sent and only the ready line is logged.
  if (!isBoardStopEvent) return robotMoveControl(RobotMoveStop);
  ruko::logPrint(LL_INFO, "sdk log: user ready call move slow stop and board event.");
  return m_robotBaseService->robotMoveControlService(CMT::CommunicationType_SlowStopAndBoardEvent);
}
