#ifndef RUKO_TRANSPORT_MOVE_END_WAITER_H
#define RUKO_TRANSPORT_MOVE_END_WAITER_H

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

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
    // The whole event (type, code, content) that ended the move; type RobotEventInvalid when none came.
    ruko_robot_namespace::RobotEventInfo event{ruko_robot_namespace::RobotEventInvalid, 0, std::string()};
    // The end was already there when the wait began: it arrived while the request and its reply were on
    // their way, so it ends this move (an older one was forgotten by arm()).
    bool beforeWait = false;
  };

  // Forgets every move end posted so far: an event left by an earlier move never ends the next one.
  void arm() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_first = ruko_robot_namespace::RobotEventInfo{ruko_robot_namespace::RobotEventInvalid, 0, std::string()};
  }

  // A move end arrived (receive thread, or our own disconnect). Only the first since arm() counts.
  void post(const ruko_robot_namespace::RobotEventInfo& event) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_first.eventType == ruko_robot_namespace::RobotEventInvalid) {
      m_first = event;
    }
    m_cond.notify_all();
  }
  void post(ruko_robot_namespace::RobotEventType type) {
    post(ruko_robot_namespace::RobotEventInfo{type, 0, std::string()});
  }

  // Waits, without a time limit, for the first move end since arm().
  Ended wait() { return waitFor(nullptr); }

  // As wait(), but gives up at the deadline with type RobotEventInvalid.
  Ended waitUntil(std::chrono::steady_clock::time_point deadline) { return waitFor(&deadline); }

  // The first move end since arm(); RobotEventInvalid when none came.
  ruko_robot_namespace::RobotEventType first() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_first.eventType;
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
    const auto came = [&] { return m_first.eventType != ruko_robot_namespace::RobotEventInvalid; };
    Ended ended;
    ended.beforeWait = came();
    if (!ended.beforeWait) {
      if (deadline == nullptr) {
        m_cond.wait(lock, came);
      } else {
        m_cond.wait_until(lock, *deadline, came);
      }
    }
    ended.type = m_first.eventType;
    ended.event = m_first;
    return ended;
  }

  mutable std::mutex m_mutex;
  std::condition_variable m_cond;
  ruko_robot_namespace::RobotEventInfo m_first{ruko_robot_namespace::RobotEventInvalid, 0, std::string()};
};

}  // namespace ruko

#endif  // RUKO_TRANSPORT_MOVE_END_WAITER_H
