/*
 * Keeps a per-thread stack of open callback scopes, linked from t_innermost through m_outer: each
 * scope pushes itself when built and pops itself when destroyed, so scopes must end in reverse
 * order of creation. The static queries walk only the calling thread's chain and take no lock.
 */
#include "transport/callback_slot.h"

namespace ruko {

namespace {
// The innermost scope open on this thread; each scope links to the one it opened inside.
thread_local CallbackScope* t_innermost = nullptr;
}  // namespace

CallbackScope::CallbackScope(const void* owner, const void* slot) : m_owner(owner), m_slot(slot), m_outer(t_innermost) {
  t_innermost = this;
}

CallbackScope::~CallbackScope() {
  t_innermost = m_outer;
}

void CallbackScope::ownerDestroying(const void* owner) {
  if (owner == nullptr) {
    return;
  }
  // Every matching scope on the chain is marked, not just the innermost, so each nested layer
  // working for the same owner sees ownerGone().
  for (CallbackScope* scope = t_innermost; scope != nullptr; scope = scope->m_outer) {
    if (scope->m_owner == owner) {
      scope->m_gone = true;
    }
  }
}

bool CallbackScope::threadOwnerGone() {
  for (const CallbackScope* scope = t_innermost; scope != nullptr; scope = scope->m_outer) {
    if (scope->m_gone) {
      return true;
    }
  }
  return false;
}

bool CallbackScope::insideSlot(const void* slot) {
  for (const CallbackScope* scope = t_innermost; scope != nullptr; scope = scope->m_outer) {
    if (slot != nullptr && scope->m_slot == slot) {
      return true;
    }
  }
  return false;
}

}  // namespace ruko
