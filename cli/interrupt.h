// Ctrl-C and SIGTERM in the `ruko` program. Both signals are blocked in every thread and taken by one thread
// of their own (sigwait), so no code runs in signal context and the library's threads never see EINTR.
//
// The first signal, while an InterruptScope lives, runs the scope's action on a thread of its own (a motion
// command stops the arm there); without a scope it ends the program at once with kInterruptedStatus. The
// second signal always ends the program at once with kInterruptedStatus.
#ifndef RUKO_CLI_INTERRUPT_H
#define RUKO_CLI_INTERRUPT_H

#include <atomic>
#include <chrono>
#include <functional>

class ServiceInterface;

namespace rukocli {

/** The signal thread's handling of the first signal (interrupt.cpp). */
void takeSignal();

/** The exit status of a program ended by SIGINT or SIGTERM (128 + SIGINT, as shells report it). */
constexpr int kInterruptedStatus = 130;

/** Blocks SIGINT and SIGTERM and starts the thread that takes them. Call first in main, before any thread. */
void installInterruptHandling();
/** Whether SIGINT or SIGTERM arrived. */
bool interrupted();

/**
 * While it lives, the first signal runs `action` (with this scope) on a thread of its own instead of ending
 * the program. Destruction marks the guarded work as ended and waits for a running action to return, so the
 * action may use whatever outlives the scope. If the program has not ended a few seconds after the action
 * returned, it ends with kInterruptedStatus. One scope at a time.
 */
class InterruptScope {
 public:
  explicit InterruptScope(std::function<void(InterruptScope&)> action);
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

  /** Leaves the scope before its destruction (the same; once only). */
  void end();
  /** For the action: waits until the scope's owner has left it (its guarded call returned), up to `limit`. */
  bool awaitEnd(std::chrono::milliseconds limit);

 private:
  friend void takeSignal();
  std::function<void(InterruptScope&)> action_;
  bool ended_ = false;
};

/**
 * Guards one motion call (a move, a track run, start-up or shut-down) of a logged-in facade: on the first signal
 * the arm is stopped (the slow move stop, which waits for the controller's done event up to the library's bound),
 * again if the call has not returned shortly after, and once more after it returned, so that a move sent just as
 * the signal came is stopped too. A call the stop does not end (a start-up's wait) is ended by logging out.
 */
class MotionInterrupt {
 public:
  explicit MotionInterrupt(ServiceInterface& robot);
  /** Ends the guard (after the motion call returned): the code of the first stop, or -1 when none was sent. */
  int end();

 private:
  std::atomic<int> stopCode_{-1};
  InterruptScope scope_;
};

}  // namespace rukocli

#endif
