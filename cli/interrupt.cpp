#include "interrupt.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "output.h"
#include "ruko_sdk/serviceinterface.h"

namespace rukocli {

namespace {

// How long an action waits for the guarded call to return after a stop before it tries harder.
constexpr std::chrono::milliseconds kCallSettle{300};
// How long the program may still take once the action has returned (logging out, printing) before it is
// ended anyway: an interrupted program must end.
constexpr std::chrono::seconds kExitGrace{3};

struct State {
  std::mutex mutex;
  std::condition_variable changed;
  InterruptScope* scope = nullptr;
  bool acting = false;  // the scope's action is running: the scope may not go yet
};

// Never destroyed: the signal thread may still use it while the program's static objects go.
State& state() {
  static State* const instance = new State;
  return *instance;
}

std::atomic<bool> g_interrupted{false};

[[noreturn]] void endNow() {
  std::fflush(out());
  std::_Exit(kInterruptedStatus);
}

void waitForSignals(sigset_t signals) {
  for (int count = 0;;) {
    int number = 0;
    if (sigwait(&signals, &number) != 0) continue;
    if (++count > 1) std::_Exit(kInterruptedStatus);  // the second one: no more waiting for anything
    g_interrupted.store(true);
    takeSignal();
  }
}

}  // namespace

// The first signal: the live scope's action on a thread of its own (this thread must stay free to take a
// second signal while the action waits on the controller), or the end of the program.
void takeSignal() {
  State& s = state();
  std::unique_lock<std::mutex> lock(s.mutex);
  InterruptScope* const scope = s.scope;
  if (scope == nullptr) {
    lock.unlock();
    endNow();
  }
  s.acting = true;
  lock.unlock();
  std::thread([scope] {
    scope->action_(*scope);
    State& shared = state();
    {
      std::lock_guard<std::mutex> guard(shared.mutex);
      shared.acting = false;
    }
    shared.changed.notify_all();
    std::this_thread::sleep_for(kExitGrace);
    endNow();
  }).detach();
}

void installInterruptHandling() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Inherited by every thread started from here on, the library's included.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread(waitForSignals, signals).detach();
}

bool interrupted() {
  return g_interrupted.load();
}

InterruptScope::InterruptScope(std::function<void(InterruptScope&)> action) : action_(std::move(action)) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.scope = this;
}

InterruptScope::~InterruptScope() {
  end();
}

void InterruptScope::end() {
  State& s = state();
  std::unique_lock<std::mutex> lock(s.mutex);
  if (ended_) return;
  ended_ = true;
  s.changed.notify_all();
  s.changed.wait(lock, [&s] { return !s.acting; });
  s.scope = nullptr;
}

bool InterruptScope::awaitEnd(std::chrono::milliseconds limit) {
  State& s = state();
  std::unique_lock<std::mutex> lock(s.mutex);
  return s.changed.wait_for(lock, limit, [this] { return ended_; });
}

MotionInterrupt::MotionInterrupt(ServiceInterface& robot)
    : scope_([this, &robot](InterruptScope& scope) {
        const auto stop = [&robot] { return robot.rootServiceRobotMoveControl(ruko_robot_namespace::RobotMoveStop); };
        stopCode_.store(stop());
        bool ended = scope.awaitEnd(kCallSettle);
        if (!ended) {
          stop();
          ended = scope.awaitEnd(kCallSettle);
        }
        if (ended) {
          stop();  // a move that reached the controller just after the first stop
          return;
        }
        robot.robotServiceLogout();  // ends the waits a stop does not end
      }) {}

int MotionInterrupt::end() {
  scope_.end();
  return stopCode_.load();
}

}  // namespace rukocli
