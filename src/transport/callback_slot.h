#ifndef RUKO_TRANSPORT_CALLBACK_SLOT_H
#define RUKO_TRANSPORT_CALLBACK_SLOT_H

#include <condition_variable>
#include <mutex>
#include <utility>

namespace ruko {

// "Was the object I work for destroyed from inside the callback I just called?" — the one answer for every
// library thread that calls out: the receive thread, the event thread, and the facade's forwarding functions
// that run on them.
//
// A scope marks the calling thread as working for `owner` for its lifetime; scopes nest, the outer ones
// belonging to lower layers:
//   receive thread: RobotCommunicationClient (whole thread) > facade Impl (one application callback)
//   event thread:   RobotEventDispatcher (whole thread)     > facade Impl (one application callback)
// An owner destroyed on a thread where one of its scopes is open says so from its destructor
// (ownerDestroying); the facade's destructor runs first and destroys the engine (dispatcher, then client),
// which mark theirs in turn. The code after each call returns checks its own layer, innermost first: the
// facade's slot call (ownerGone) returns without touching the slot; the engine's push handling and the two
// thread loops (threadOwnerGone) return without touching their objects, and the thread ends detached.
class CallbackScope {
 public:
  // `slot` (may be null) is the callback slot whose function runs inside this scope.
  explicit CallbackScope(const void* owner, const void* slot = nullptr);
  ~CallbackScope();
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;

  // True once this scope's owner was destroyed on this thread.
  bool ownerGone() const { return m_gone; }

  // From an owner's destructor, on whatever thread runs it: marks every scope of `owner` open on this
  // thread. Scopes on other threads are not touched (that thread is joined, not detached).
  static void ownerDestroying(const void* owner);
  // True when the owner of any scope open on this thread was destroyed on it.
  static bool threadOwnerGone();
  // True when this thread is inside a callback delivered through `slot`.
  static bool insideSlot(const void* slot);

 private:
  const void* m_owner;
  const void* m_slot;
  CallbackScope* m_outer;
  bool m_gone = false;
};

// One callback with its argument whose replacement does not wait: set() swaps the pair under a short lock
// and returns, while a call already under way finishes with the pair it read. For the engine's slots,
// which the facade fills once with its forwarding functions; the waiting promise made to the application
// is WaitingCallbackSlot's.
template <class Callback>
class NonWaitingCallbackSlot {
 public:
  void set(Callback callback, void* arg) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callback = callback;
    m_arg = arg;
  }
  std::pair<Callback, void*> get() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_callback, m_arg};
  }

 private:
  mutable std::mutex m_mutex;
  Callback m_callback = nullptr;
  void* m_arg = nullptr;
};

// One application callback with its argument whose replacement waits for the replaced one. The application's
// function is never called with a lock held, so it may log out, register callbacks or destroy the facade.
// Registration still never returns while another thread is inside the callback it replaces: once set() has
// returned, the old callback is neither running nor about to run.
template <class Callback>
class WaitingCallbackSlot {
 public:
  // Waits until no other thread is inside this slot's callback. The thread that is itself inside it (a
  // callback that replaces itself) does not wait for its own call.
  void set(Callback callback, void* arg) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const int mine = CallbackScope::insideSlot(this) ? 1 : 0;
    m_idle.wait(lock, [&] { return m_inProgress <= mine; });
    m_callback = callback;
    m_arg = arg;
  }

  // Calls invoke(callback, arg) when a callback is set. False when `owner` was destroyed during the call:
  // then neither this slot nor the owner may be touched again.
  template <class Invoke>
  bool call(const void* owner, Invoke&& invoke) {
    Callback callback;
    void* arg;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_callback == nullptr) {
        return true;
      }
      callback = m_callback;
      arg = m_arg;
      ++m_inProgress;
    }
    {
      CallbackScope scope(owner, this);
      invoke(callback, arg);
      if (scope.ownerGone()) {
        return false;
      }
    }
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      --m_inProgress;
    }
    m_idle.notify_all();
    return true;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_idle;
  Callback m_callback = nullptr;
  void* m_arg = nullptr;
  int m_inProgress = 0;
};

}  // namespace ruko

#endif  // RUKO_TRANSPORT_CALLBACK_SLOT_H
