// CallbackScope: the per-thread record of "the object this thread works for was destroyed inside a callback",
// nested across layers (client or dispatcher outermost, the facade's callback inside). No TCP.

#include <gtest/gtest.h>

#include <thread>

#include "transport/callback_slot.h"

using ruko::CallbackScope;

namespace {

TEST(CallbackScope, DestroyingAnOwnerMarksItsScopesOnThisThreadOnly) {
  const int client = 0, facade = 0, other = 0, slot = 0;
  const CallbackScope outer(&client);
  EXPECT_FALSE(CallbackScope::threadOwnerGone());
  {
    const CallbackScope inner(&facade, &slot);
    EXPECT_TRUE(CallbackScope::insideSlot(&slot));
    CallbackScope::ownerDestroying(&other);                                // an object this thread does not work for
    std::thread([&] { CallbackScope::ownerDestroying(&facade); }).join();  // destroyed on another thread
    EXPECT_FALSE(inner.ownerGone());
    EXPECT_FALSE(CallbackScope::threadOwnerGone());

    // The facade's destructor runs first, then the client's (the facade destroys the engine).
    CallbackScope::ownerDestroying(&facade);
    EXPECT_TRUE(inner.ownerGone());
    EXPECT_FALSE(outer.ownerGone());
    CallbackScope::ownerDestroying(&client);
    EXPECT_TRUE(outer.ownerGone());
  }
  // The inner scope closed: the client's layer still learns that its owner is gone.
  EXPECT_FALSE(CallbackScope::insideSlot(&slot));
  EXPECT_TRUE(CallbackScope::threadOwnerGone());
}

TEST(CallbackScope, ClosedScopesLeaveNothingBehind) {
  const int owner = 0;
  {
    const CallbackScope scope(&owner);
    CallbackScope::ownerDestroying(&owner);
    EXPECT_TRUE(CallbackScope::threadOwnerGone());
  }
  EXPECT_FALSE(CallbackScope::threadOwnerGone());
  CallbackScope::ownerDestroying(&owner);  // no scope open: nothing to mark
  const CallbackScope later(&owner);
  EXPECT_FALSE(later.ownerGone());
}

}  // namespace
