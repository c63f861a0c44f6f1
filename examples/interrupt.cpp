// Interrupting a move, as an application does it: send the move without blocking, wait for the event that
// ends it with a deadline, and stop the arm when the deadline passes or Ctrl-C (SIGINT, SIGTERM) comes first.
// A blocking move has no time limit and cannot be left by the thread that waits in it; this pattern keeps the
// waiting thread in charge.
//
// Signals are blocked in every thread and taken by one thread of its own with sigwait(), so no library call
// and no lock is ever made in signal context. The first signal wakes the wait, which then stops the arm the
// same way as on a deadline; a second signal ends the program at once.
//
//   ruko_interrupt [host] [port] [deadline in seconds, default 0.3]      (defaults 127.0.0.1 8899)
//
// Starts the arm up, moves it home (within a generous deadline), then sends a long move with the short
// deadline and stops it; shuts the arm down. Exit status 0, or 130 when interrupted, 1 on a failure.

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "ruko_sdk/serviceinterface.h"

namespace rrn = ruko_robot_namespace;

namespace {

constexpr int kInterruptedStatus = 130;

// Whether an event ends a move: the arrival, the stop, a lost connection and the motion, controller and
// hardware faults (see RobotEventType; a joint collision alone does not end a move).
bool endsMove(rrn::RobotEventType type) {
  return type == rrn::RobotEvent_atTrackTargetPos || type == rrn::RobotEvent_robotControllerError ||
         type == rrn::RobotEvent_socketDisconnected || (type >= 1001 && type <= 1300) ||
         (type >= 2001 && type <= 2999 && type != rrn::RobotEventJointCollision);
}

// The end of the current move as the event thread reports it, and the interruption as the signal thread
// reports it, for one thread that waits on both.
class MoveWatch {
 public:
  // Before a move is sent: an end seen until now belongs to an earlier move.
  void expectMove() {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = false;
  }
  void onEvent(const rrn::RobotEventInfo& event) {
    if (!endsMove(event.eventType)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    endedBy_ = event;
    changed_.notify_all();
  }
  void interrupt() {
    std::lock_guard<std::mutex> lock(mutex_);
    interrupted_ = true;
    changed_.notify_all();
  }
  bool interrupted() {
    std::lock_guard<std::mutex> lock(mutex_);
    return interrupted_;
  }
  // True when the move ended before `deadline` (`endedBy` says how); false on the deadline or, when
  // `interruptible`, an interruption.
  bool waitForEnd(std::chrono::steady_clock::time_point deadline, bool interruptible, rrn::RobotEventInfo& endedBy) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_until(lock, deadline, [&] { return ended_ || (interruptible && interrupted_); });
    endedBy = endedBy_;
    return ended_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ended_ = false;
  bool interrupted_ = false;
  rrn::RobotEventInfo endedBy_{rrn::RobotEventInvalid, 0, std::string()};
};

MoveWatch g_watch;  // outlives the facade: the callbacks and the signal thread use it

void onEvent(const rrn::RobotEventInfo* event, void*) {
  g_watch.onEvent(*event);
}

// Blocks SIGINT and SIGTERM in this thread and every thread started later (the library's included), and takes
// them on a thread of their own. Call before anything starts a thread.
void handleSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals] {
    for (int count = 0;;) {
      int number = 0;
      if (sigwait(&signals, &number) != 0) continue;
      if (++count > 1) std::_Exit(kInterruptedStatus);  // the second one: no more waiting
      std::printf("signal %d: stopping the arm (again to quit at once)\n", number);
      std::fflush(stdout);
      g_watch.interrupt();
    }
  }).detach();
}

const char* describe(int code) {
  static thread_local std::string text;
  text = ruko::describeError(code);
  return text.c_str();
}

// What became of a move sent without blocking.
enum class Outcome { arrived, stopped, failed };

// Sends a joint move without blocking and waits for its end until `seconds` have passed; on the deadline or an
// interruption stops the arm and waits (a bounded time) for the event that says it stopped.
Outcome moveWithDeadline(ServiceInterface& robot, double* joints, double seconds) {
  using Clock = std::chrono::steady_clock;
  g_watch.expectMove();
  if (const int code = robot.robotServiceJointMove(joints, false)) {
    std::printf("  the move was refused: %s\n", describe(code));
    return Outcome::failed;
  }
  rrn::RobotEventInfo endedBy{};
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  if (g_watch.waitForEnd(deadline, true, endedBy)) {
    if (endedBy.eventType == rrn::RobotEvent_atTrackTargetPos) return Outcome::arrived;
    std::printf("  the move ended on event %d: %s\n", static_cast<int>(endedBy.eventType),
                endedBy.eventContent.c_str());
    return Outcome::failed;
  }
  std::printf("  %s: stopping the arm\n", g_watch.interrupted() ? "interrupted" : "deadline passed");
  // The slow stop; it waits for the controller's done event itself (a bounded time).
  if (const int code = robot.rootServiceRobotMoveControl(rrn::RobotMoveStop)) {
    std::printf("  the stop failed: %s\n", describe(code));
    return Outcome::failed;
  }
  // The move's own end: the stop state (or the arrival, when the stop came as the arm got there).
  if (!g_watch.waitForEnd(Clock::now() + std::chrono::seconds(5), false, endedBy)) {
    std::printf("  no event ended the move after the stop\n");
    return Outcome::failed;
  }
  return Outcome::stopped;
}

void printJoints(ServiceInterface& robot, const char* what) {
  rrn::JointParam joints{};
  if (robot.robotServiceGetJointAngleInfo(joints) != 0) return;
  std::printf("  %s at", what);
  for (const double q : joints.jointPos) std::printf(" %.4f", q);
  std::printf(" rad\n");
}

}  // namespace

int main(int argc, char** argv) {
  handleSignals();  // first: before the library starts its threads
  const char* host = argc > 1 ? argv[1] : "127.0.0.1";
  const int port = argc > 2 ? std::atoi(argv[2]) : 8899;
  const double deadline = argc > 3 ? std::atof(argv[3]) : 0.3;

  ServiceInterface robot;
  if (const int code = robot.robotServiceLogin(host, port, "user", "password")) {
    std::printf("login failed: %s\n", describe(code));
    return 1;
  }
  robot.robotServiceRegisterRobotEventInfoCallback(onEvent, nullptr);
  rrn::ToolDynamicsParam tool{};
  rrn::ROBOT_SERVICE_STATE state = rrn::ROBOT_SERVICE_READY;
  if (const int code = robot.rootServiceRobotStartup(tool, 6, true, true, 1000, state, true)) {
    std::printf("start-up failed: %s\n", describe(code));
    robot.robotServiceLogout();
    return 1;
  }
  // A modest joint speed: the long move below takes seconds.
  robot.robotServiceInitGlobalMoveProfile();
  rrn::JointVelcAccParam limits{};
  for (double& v : limits.jointPara) v = 0.5;  // rad/s and rad/s^2
  robot.robotServiceSetGlobalMoveJointMaxVelc(limits);
  robot.robotServiceSetGlobalMoveJointMaxAcc(limits);

  bool ok = true;
  double home[6] = {0.0, -0.2618, 1.7453, 0.4364, 1.5708, 0.0};
  if (!g_watch.interrupted()) {
    std::printf("move home, deadline 60 s\n");
    const Outcome outcome = moveWithDeadline(robot, home, 60.0);
    ok = outcome != Outcome::failed;
    if (outcome == Outcome::arrived) std::printf("  arrived\n");
  }

  double away[6] = {1.5, -0.2618, 1.7453, 0.4364, 1.5708, 0.0};
  if (ok && !g_watch.interrupted()) {
    std::printf("move joint 1 by 1.5 rad, deadline %.2f s\n", deadline);
    const Outcome outcome = moveWithDeadline(robot, away, deadline);
    ok = outcome != Outcome::failed;
    if (outcome == Outcome::arrived) std::printf("  arrived within the deadline\n");
    printJoints(robot, outcome == Outcome::stopped ? "stopped" : "now");
  }

  robot.robotServiceRobotShutdown(true);
  robot.robotServiceRegisterRobotEventInfoCallback(nullptr, nullptr);
  robot.robotServiceLogout();
  if (g_watch.interrupted()) return kInterruptedStatus;
  return ok ? 0 : 1;
}
