#include "transport/event_dispatcher.h"

#include <utility>

#include "transport/callback_slot.h"
#include "util/log.h"

using namespace ruko_robot_namespace;

namespace ruko {

bool RobotEventQueue::push(const RobotEventInfo& event) {
  const uint32_t w = m_wIdx.load(std::memory_order_relaxed);
  const uint32_t r = m_rIdx.load(std::memory_order_acquire);
  if (w - r >= QUEUE_SIZE) {
    return false;
  }
  RobotEvent& slot = m_queue[w & (QUEUE_SIZE - 1)];
  slot.m_eventType = static_cast<int>(event.eventType);
  slot.m_evnetCode = event.eventCode;
  slot.m_eventContent = event.eventContent;
  m_wIdx.store(w + 1, std::memory_order_release);
  return true;
}

RobotEvent* RobotEventQueue::front() {
  const uint32_t r = m_rIdx.load(std::memory_order_relaxed);
  if (m_wIdx.load(std::memory_order_acquire) == r) {
    return nullptr;
  }
  return &m_queue[r & (QUEUE_SIZE - 1)];
}

void RobotEventQueue::pop() {
  m_rIdx.store(m_rIdx.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

bool RobotEventQueue::empty() const {
  return m_wIdx.load(std::memory_order_acquire) == m_rIdx.load(std::memory_order_acquire);
}

uint32_t RobotEventQueue::size() const {
  return m_wIdx.load(std::memory_order_acquire) - m_rIdx.load(std::memory_order_acquire);
}

RobotEventDispatcher::RobotEventDispatcher(Deliver deliver, void* context)
    : m_deliver(deliver), m_context(context), m_thread(&RobotEventDispatcher::run, this) {}

RobotEventDispatcher::~RobotEventDispatcher() {
  stop();
}

bool RobotEventDispatcher::post(const RobotEventInfo& event) {
  if (!m_ring.push(event)) {
    return false;
  }
  // Under the mutex: the event thread checks the ring and goes to sleep under it, so the wake-up cannot
  // fall between its check and its wait.
  std::lock_guard<std::mutex> lock(m_wakeMutex);
  m_wake.notify_one();
  return true;
}

void RobotEventDispatcher::stop() {
  {
    std::lock_guard<std::mutex> lock(m_wakeMutex);
    m_stop = true;
    m_wake.notify_one();
  }
  if (!m_thread.joinable()) {
    return;
  }
  if (m_thread.get_id() == std::this_thread::get_id()) {
    // Destroyed from inside its own callback: run() learns it from its scope and leaves.
    CallbackScope::ownerDestroying(this);
    m_thread.detach();
    ruko::logPrint(LL_WARN,
                   "sdk log: Event thread released from inside its own callback; it ends after the callback returns.");
    return;
  }
  m_thread.join();
}

void RobotEventDispatcher::run() {
  const CallbackScope scope(this);
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(m_wakeMutex);
      m_wake.wait(lock, [this] { return m_stop || !m_ring.empty(); });
      if (m_stop) {
        return;
      }
    }
    // Taken out of the ring before the callback runs: a slow callback holds no slot, so the full capacity
    // is left for the events that arrive meanwhile.
    RobotEvent* entry = m_ring.front();
    RobotEventInfo info;
    info.eventType = static_cast<RobotEventType>(entry->m_eventType);
    info.eventCode = entry->m_evnetCode;
    info.eventContent = std::move(entry->m_eventContent);
    m_ring.pop();
    m_deliver(m_context, info);
    if (scope.ownerGone()) {
      return;  // the dispatcher was destroyed by the callback
    }
  }
}

}  // namespace ruko
