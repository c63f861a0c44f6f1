#ifndef RUKO_TRANSPORT_LINK_WATCH_H
#define RUKO_TRANSPORT_LINK_WATCH_H

#include <chrono>

namespace ruko {

// When the receive side of a connection sends a heartbeat and when it gives the link up. A controller
// answers every heartbeat, so silence means the link or the controller is dead: a pulled cable, a
// controller process that hangs with its connection open.
//
// - After `idle` with no byte received and no heartbeat sent, send one (and one per `idle` after that while
//   the silence lasts).
// - The link is lost once nothing has been received for `deadline` and the first unanswered heartbeat has
//   been out for at least `deadline - idle`. The second condition keeps a receive thread that was held up
//   (a long callback) from blaming the peer for its own delay: the peer first gets a heartbeat and the
//   usual time to answer it.
//
// Any received byte counts; the caller reports bytes as they arrive. Only the receive thread uses it.
class LinkWatch {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Step { Wait, SendHeartbeat, Lost };

  LinkWatch(std::chrono::milliseconds idle, std::chrono::milliseconds deadline, Clock::time_point now)
      : m_idle(idle), m_deadline(deadline), m_lastReceived(now), m_lastHeartbeat(now) {}

  void received(Clock::time_point at) {
    m_lastReceived = at;
    m_unanswered = false;
  }

  // What to do now. After SendHeartbeat the caller reports the attempt with heartbeatSent().
  Step step(Clock::time_point now) const {
    if (m_unanswered && now - m_lastReceived >= m_deadline && now - m_firstUnanswered >= m_deadline - m_idle) {
      return Step::Lost;
    }
    const Clock::time_point lastActivity = m_lastReceived > m_lastHeartbeat ? m_lastReceived : m_lastHeartbeat;
    return now - lastActivity >= m_idle ? Step::SendHeartbeat : Step::Wait;
  }

  void heartbeatSent(Clock::time_point at) {
    if (!m_unanswered) {
      m_firstUnanswered = at;
      m_unanswered = true;
    }
    m_lastHeartbeat = at;
  }

 private:
  std::chrono::milliseconds m_idle;
  std::chrono::milliseconds m_deadline;
  Clock::time_point m_lastReceived;
  Clock::time_point m_lastHeartbeat;
  Clock::time_point m_firstUnanswered;
  bool m_unanswered = false;
};

}  // namespace ruko

#endif  // RUKO_TRANSPORT_LINK_WATCH_H
