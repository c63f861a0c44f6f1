/*
 * Routes each robot event through process(). Move-ending events go to the move-end waiter first,
 * then the DoneSignal waiters matching the type are woken, and last the joint-6 rotation flag is
 * recorded. A lost connection, whether reported by the controller or made by localDisconnect(),
 * both ends a blocking move and ends every lifecycle and motion-control wait.
 */
#include "transport/event_intake.h"

#include <sys/time.h>

#include "geometry/robotutilservice.h"
#include "util/log.h"

using namespace ruko_robot_namespace;

namespace ruko {

namespace {

// The id in the pause and continue trace lines: the microseconds of the time of day.
int traceId() {
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<int>(now.tv_usec);
}

}  // namespace

bool RobotEventIntake::endsMove(int type) {
  // Besides the named types, any type from 1001 to 1300 ends a move, and so does any type from
  // 2001 to 2999 except RobotEventJointCollision; for example 2500 does.
  return type == RobotEvent_atTrackTargetPos || type == RobotEvent_robotControllerError ||
         type == RobotEvent_socketDisconnected || (type >= 1001 && type <= 1300) ||
         (type >= 2001 && type <= 2999 && type != RobotEventJointCollision);
}

void RobotEventIntake::queueMoveFinish(const RobotEventInfo& event) {
  m_moveEnd.post(event);
  // Outside the waiter's lock: the log sink takes its own mutex and may call the application.
  ruko::logPrint(LL_INFO, "sdk log: Event caused motion disruption. type:%d desc:%s", static_cast<int>(event.eventType),
                 event.eventContent.c_str());
}

void RobotEventIntake::disconnectWaiters() {
  for (DoneSignal* signal :
       {&m_startupDone, &m_shutdownDone, &m_handshakeDone, &m_stopDone, &m_pauseDone, &m_continueDone}) {
    signal->disconnect();
  }
}

void RobotEventIntake::process(const RobotEventInfo& event) {
  const int type = static_cast<int>(event.eventType);
  // The checks are independent rather than else-if, so one event can take several steps: a
  // socketDisconnected event both ends a move and ends every DoneSignal wait.
  if (endsMove(type)) {
    queueMoveFinish(event);
  }
  if (type == RobotEvent_socketDisconnected) {
    disconnectWaiters();
  }
  if (type == RobotEvent_robotStartupDoneResult) {
    m_startupDone.signal(event.eventCode);
  }
  if (type == RobotEvent_robotShutdownDone) {
    m_shutdownDone.signal();
  }
  if (type == RobotEvent_RobotHandShakeSucc || type == RobotEvent_RobotHandShakeFailed) {
    m_handshakeDone.signal(type == RobotEvent_RobotHandShakeSucc ? 1 : 0);
  }
  // A stop or soft emergency also satisfies pending pause and continue waits, so those requests
  // end along with the stop.
  if (type == RobotEvent_softEmergency || type == RobotEvent_RobotMoveControlStopDone) {
    m_stopDone.signal();
    m_pauseDone.signal();
    m_continueDone.signal();
  }
  if (type == RobotEvent_RobotMoveControlPauseDone) {
    // One id tags both log lines, pairing the start and end of the same signal.
    const int id = traceId();
    ruko::logPrint(LL_INFO, "sdk log: Ready to process PauseDone event. id:%d", id);
    m_pauseDone.signal();
    ruko::logPrint(LL_INFO, "sdk log: Process PauseDone event finish. id:%d", id);
  }
  if (type == RobotEvent_RobotMoveControlContinueDone) {
    const int id = traceId();
    ruko::logPrint(LL_INFO, "sdk log: Ready to process ContinueDone event. id:%d", id);
    m_continueDone.signal();
    ruko::logPrint(LL_INFO, "sdk log: Process ContinueDone event finish. id:%d", id);
  }
  if (type == RobotEvent_UpdateJoint6Rot360Flag) {
    // Any positive code sets the flag; zero or a negative code clears it.
    RobotUtilService::setJoint6Rot360(event.eventCode > 0);
    ruko::logPrint(LL_INFO, "sdk log: init ik param success.");
  }
}

RobotEventInfo RobotEventIntake::disconnectEvent() {
  RobotEventInfo event;
  event.eventType = RobotEvent_socketDisconnected;
  event.eventCode = 0;
  event.eventContent = "Server disconnected.";
  return event;
}

void RobotEventIntake::localDisconnect() {
  // The made-up disconnect is posted before the waiters are woken, the same order process() uses
  // for a received disconnect.
  queueMoveFinish(disconnectEvent());
  disconnectWaiters();
}

}  // namespace ruko
