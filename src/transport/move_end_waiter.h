#ifndef RUKO_TRANSPORT_MOVE_END_WAITER_H
#define RUKO_TRANSPORT_MOVE_END_WAITER_H

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "ruko_sdk/robot_status_types.h"

namespace ruko {

// The meeting point of a blocking move and the event that ends it (arrival, a controller or hardware fault,
// a stop, a lost connection). DoneSignal's sibling for moves: it keeps the first move end since the last
// arm(), because the move's outcome is that event's type, not just "it happened".
//
// Order of use by the mover: arm() before the move is sent, then the request and its reply, then wait().
// The receive thread posts under a mutex that no mover holds across a request, so an end that overtakes
// the move's reply is neither lost nor holds up the receive thread: wait() finds it at once and says so
// (Ended::beforeWait). Every disconnect, stop and fault posts an end, so wait() needs no time limit; a
// wake-up that finds nothing waits again.
class MoveEndWaiter {
 public:
  struct Ended {
    ruko_robot_namespace::RobotEventType type = ruko_robot_namespace::RobotEventInvalid;
    // The end was already there when the wait began: it arrived while the request and its reply were on
    // their way, so it ends this move (an older one was forgotten by arm()).
    bool beforeWait = false;
  };

  // Forgets every move end posted so far: an event left by an earlier move never ends the next one.
  void arm() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_first = ruko_robot_namespace::RobotEventInvalid;
  }

  // A move end arrived (receive thread, or our own disconnect). Only the first since arm() counts.
  void post(ruko_robot_namespace::RobotEventType type) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_first == ruko_robot_namespace::RobotEventInvalid) {
      m_first = type;
    }
    m_cond.notify_all();
  }

  // Waits, without a time limit, for the first move end since arm().
  Ended wait() { return waitFor(nullptr); }

  // As wait(), but gives up at the deadline with type RobotEventInvalid.
  Ended waitUntil(std::chrono::steady_clock::time_point deadline) { return waitFor(&deadline); }

  // The first move end since arm(); RobotEventInvalid when none came.
  ruko_robot_namespace::RobotEventType first() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_first;
  }

  // Wakes every waiter without a move end, as a spurious wake-up of the condition does: they wait on.
  // The library never calls it; it lets a test show that rule.
  void wakeWithoutEnd() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cond.notify_all();
  }

 private:
  Ended waitFor(const std::chrono::steady_clock::time_point* deadline) {
    std::unique_lock<std::mutex> lock(m_mutex);
    Ended ended{m_first, m_first != ruko_robot_namespace::RobotEventInvalid};
    if (!ended.beforeWait) {
      const auto came = [&] { return m_first != ruko_robot_namespace::RobotEventInvalid; };
      if (deadline == nullptr) {
        m_cond.wait(lock, came);
      } else {
        m_cond.wait_until(lock, *deadline, came);
      }
      ended.type = m_first;
    }
    return ended;
  }

  mutable std::mutex m_mutex;
  std::condition_variable m_cond;
  ruko_robot_namespace::RobotEventType m_first = ruko_robot_namespace::RobotEventInvalid;
};

}  // namespace ruko

#endif  // RUKO_TRANSPORT_MOVE_END_WAITER_H
