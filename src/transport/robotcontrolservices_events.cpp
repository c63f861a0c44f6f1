// Pushes, robot events, the move end and motion control (stop, pause, continue).
#include "codec/protoencodedecode.h"
#include "geometry/robotutilservice.h"
#include "transport/robotcontrolservices.h"
#include "util/log.h"
#include "util/timing.h"

using namespace ruko_robot_namespace;
using PED = ProtoEncodeDecode;
using CMT = CommunicationMateType;

// Each push toggle sends one of two command types, chosen by enable, with no request body, and
// returns whatever callSet reports. The joint-angle and end-speed toggles below have the same
// shape.
int RobotControlServices::setRealTimeJointStatusPush(bool enable) {
  return callSet(enable ? CMT::CommunicationType_EnableRealTimeJointStatusPush
                        : CMT::CommunicationType_DisableRealTimeJointStatusPush);
}

int RobotControlServices::setRealTimeJointAnglePush(bool enable) {
  return callSet(enable ? CMT::CommunicationType_EnableRealTimeJointAnglePush
                        : CMT::CommunicationType_DisableRealTimeJointAnglePush);
}

int RobotControlServices::setRealTimeEndSpeedPush(bool enable) {
  return callSet(enable ? CMT::CommunicationType_EnableRealTimeEndSpeedPush
                        : CMT::CommunicationType_DisableRealTimeEndSpeedPush);
}

// Each registration stores the callback and its arg together as one pair. The receive-thread
// handlers below read the pair back through get() and skip delivery when its callback is null, so
// registering nullptr stops delivery for that push.
void RobotControlServices::robotServiceRegisterRealTimeJointStatusCallbackService(RealTimeJointStatusCallback callback,
                                                                                  void* arg) {
  m_realTimeJointStatusCallback.set(callback, arg);
}

void RobotControlServices::robotServiceRegisterRealTimeRoadPointCallbackService(RealTimeRoadPointCallback callback,
                                                                                void* arg) {
  m_realTimeRoadPointCallback.set(callback, arg);
}

void RobotControlServices::robotServiceRegisterRealTimeEndSpeedCallbackService(RealTimeEndSpeedCallback callback,
                                                                               void* arg) {
  m_robotEndSpeedCallback.set(callback, arg);
}

void RobotControlServices::robotServiceRegisterRobotEventInfoCallbackService(RobotEventCallback callback, void* arg) {
  m_robotEventCallback.set(callback, arg);
}

void RobotControlServices::robotServiceRegisterMovepProgressNotifyCallbackService(
    RealTimeMovepStepNumNotifyCallback callback, void* arg) {
  m_movepProgressNotifyCallback.set(callback, arg);
}

// ---- Push handlers (receive thread) ------------------------------------------------------------------------

void RobotControlServices::realTimeJointStatusService(CommunicationResponse& response) {
  // The decoder gets room for exactly six joint statuses, and the callback is always told 6,
  // whatever the reply held.
  JointStatus statuses[6] = {};
  int serverCode = 0;
  if (!PED::resolveResponse_jointStatus(response.m_textPtr, response.m_textLength, statuses, 6, serverCode)) {
    ruko::logPrint(LL_ERROR, "sdk log: Resolve realtime joint status info failed.");
    return;
  }
  // One copy of the pair is taken, so the callback tested against null is the same one that is
  // called, even if a registration races with this push.
  const auto callback = m_realTimeJointStatusCallback.get();
  if (callback.first != nullptr) {
    callback.first(statuses, 6, callback.second);
  }
}

void RobotControlServices::realTimeJointAngleService(CommunicationResponse& response) {
  JointParam joints{};
  int serverCode = 0;
  if (!PED::resolveResponse_jointAngle(response.m_textPtr, response.m_textLength, joints, serverCode)) {
    ruko::logPrint(LL_ERROR, "sdk log: Resolve realtime joint status info failed.");
    return;
  }
  // The waypoint is computed here from the pushed joint positions through RobotUtilService. Its
  // kinematics are the process-wide ones set from the first login's arm (see adoptArm), not this
  // connection's own.
  wayPoint_S wayPoint{};
  if (RobotUtilService::robotFk(joints.jointPos, 6, wayPoint) != ErrnoSucc) {
    // Angles whose pose cannot be computed (not finite, overflowing) give no waypoint rather than an empty one.
    ruko::logPrint(LL_ERROR, "sdk log: Realtime joint angles have no forward kinematics; waypoint not delivered.");
    return;
  }
  const auto callback = m_realTimeRoadPointCallback.get();
  if (callback.first != nullptr) {
    callback.first(&wayPoint, callback.second);
  }
}

void RobotControlServices::realTimeEndSpeedService(CommunicationResponse& response) {
  double speed = 0.0;
  if (!PED::resolveResponse_robotEndSpeed(response.m_textPtr, response.m_textLength, speed)) {
    ruko::logPrint(LL_ERROR, "sdk log: Resolve realtime end speed info failed.");
    return;
  }
  const auto callback = m_robotEndSpeedCallback.get();
  if (callback.first != nullptr) {
    callback.first(speed, callback.second);
  }
}

void RobotControlServices::realTimeMovepProgressNotifyService(CommunicationResponse& response) {
  int progress = 0;
  if (!PED::resolveResponse_movepProgressNotify(response.m_textPtr, response.m_textLength, progress)) {
    ruko::logPrint(LL_ERROR, "sdk log: Resolve realtime movep step num info failed.");
    return;
  }
  const auto callback = m_movepProgressNotifyCallback.get();
  if (callback.first != nullptr) {
    callback.first(progress, callback.second);
  }
}

void RobotControlServices::realTimeRobotEventResponseService(CommunicationResponse& response) {
  RobotEventInfo event{};
  if (!PED::resolveResponse_robotEvent(response.m_textPtr, response.m_textLength, event)) {
    ruko::logPrint(LL_ERROR, "sdk log: Resolve realtime robot event failed.");
    return;
  }
  robotRealTimeEventProcess(event);
}

void RobotControlServices::robotRealTimeEventProcess(const RobotEventInfo& event) {
  // Every decoded event reaches the intake first, whether or not a user callback is registered;
  // only after that is it offered to the user.
  m_intake.process(event);
  // With no callback registered, nothing is queued. deliverEvent checks again because the callback
  // can be cleared after the post.
  if (m_robotEventCallback.get().first != nullptr) {
    // A full ring drops the event.
    m_dispatcher->post(event);
  }
}

// Runs with self pointing at a RobotControlServices. The pair is read at delivery time, so a
// callback cleared after the post receives nothing.
void RobotControlServices::deliverEvent(void* self, const RobotEventInfo& event) {
  const auto callback = static_cast<RobotControlServices*>(self)->m_robotEventCallback.get();
  if (callback.first != nullptr) {
    callback.first(&event, callback.second);
  }
}

// ---- Motion control ------------------------------------------------------------------------------------------

int RobotControlServices::robotMoveControlService(RobotCommandType type) {
  // The switch sets these four together. Slow and fast stop share the stop mutex and the stop done
  // signal, while pause and continue each have their own mutex and signal.
  const char* name = nullptr;
  int refusal = ErrCode_Failed;
  std::mutex* kindMutex = nullptr;
  ruko::DoneSignal* done = nullptr;
  switch (type) {
    case CMT::CommunicationType_RobotMoveControlType_SlowStop:
    // The slow stop that also raises the interface board's stop event is a stop like 89, confirmed by the same
    // done event; refusing it here would leave the arm moving.
    case CMT::CommunicationType_SlowStopAndBoardEvent:
      name = "Motion-Control-SlowStop";
      refusal = ErrCode_moveControlSlowStopFailed;
      kindMutex = &m_robotMoveControlStopMutex;
      done = &m_intake.stopDone();
      break;
    case CMT::CommunicationType_RobotMoveControlType_FastStop:
      name = "Motion-Control-FastStop";
      refusal = ErrCode_moveControlFastStopFailed;
      kindMutex = &m_robotMoveControlStopMutex;
      done = &m_intake.stopDone();
      break;
    case CMT::CommunicationType_RobotMoveControlType_Pause:
      name = "Motion-Control-Pause";
      refusal = ErrCode_moveControlPauseFailed;
      kindMutex = &m_robotMoveControlPauseMutex;
      done = &m_intake.pauseDone();
      break;
    case CMT::CommunicationType_RobotMoveControlType_Continue:
      name = "Motion-Control-Continue";
      refusal = ErrCode_moveControlContinueFailed;
      kindMutex = &m_robotMoveControlContinueMutex;
      done = &m_intake.continueDone();
      break;
    // Any other command type is refused before anything is locked or sent.
    default:
      ruko::logPrint(LL_ERROR, "sdk log: Motion-Control command Undefined.");
      return ErrCode_Failed;
  }
  ruko::logPrint(LL_INFO, "sdk log: user ready call %s.", name);

  int result = ErrnoSucc;
  {
    // The general control mutex is taken before the kind's own, so only one motion-control command
    // is in flight at a time. Any code that takes both must keep this order.
    std::lock_guard<std::mutex> controlLock(m_robotMoveControlMutex);
    std::lock_guard<std::mutex> kindLock(*kindMutex);
    // Marked before sending: a done event that overtakes the response still counts.
    const ruko::DoneSignal::Mark mark = done->mark();
    call_robot_motion_func_result reply = call_robot_motion_func_failed;
    CommunicationResponse response;
    // The motion-control request carries no body. A transport failure leaves its code in result
    // and skips both the decoding and the verdict switch.
    result = requestServiceGetResponseContentMode(type, nullptr, 0, response);
    int serverCode = 0;
    // A reply whose error record is not 0 leaves the verdict at "failed": the type's refusal code.
    if (result == ErrnoSucc &&
        !PED::resolveResponse_moveControlResule(response.m_textPtr, response.m_textLength, reply, serverCode)) {
      ruko::logPrint(LL_ERROR, "sdk log: Resolve Motion-Control-Response failed.");
      result = ErrCode_ResolveResponseFailed;
    }
    if (result == ErrnoSucc) {
      ruko::logPrint(LL_INFO, "sdk log: Motion-Control peer return result: %d.", static_cast<int>(reply));
      // Example: a FastStop answered with failed returns ErrCode_moveControlFastStopFailed, and
      // one answered with succ_nowait returns ErrnoSucc at once. Both succ_wait_done and
      // succ_nocall_wait block on the stop done signal for up to motionControlWait, returning
      // ErrCode_Failed on timeout or ErrCode_SocketDisconnect if the link drops.
      switch (reply) {
        case call_robot_motion_func_failed:
          result = refusal;
          break;
        case call_robot_motion_func_succ_nowait:
          result = ErrnoSucc;
          break;
        case call_robot_motion_func_succ_wait_done:
        case call_robot_motion_func_succ_nocall_wait:
          ruko::logPrint(LL_INFO, "sdk log: Waiting for the Motion-Control-Done of the event");
          result = waitForDone(*done, mark, ruko::timing().motionControlWait, nullptr,
                               "sdk log: Waiting Motion-Control-Done event has timed out", ErrCode_Failed);
          break;
        // An unknown verdict value is reported as ErrCode_Failed without waiting.
        default:
          result = ErrCode_Failed;
          break;
      }
    }
  }
  // Both locks were released at the end of the block above, before this line logs.
  ruko::logPrint(LL_INFO, "sdk log: Motion-Control service finish. ret = %d", result);
  return result;
}
