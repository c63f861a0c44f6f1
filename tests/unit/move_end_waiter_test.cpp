// The move-end waiter: what a blocking move waits on between its reply and the event that ends it. No TCP.

#include "transport/move_end_waiter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

#include "transport/event_intake.h"

using namespace std::chrono_literals;
using namespace ruko_robot_namespace;
using ruko::MoveEndWaiter;

namespace {

std::chrono::steady_clock::time_point soon() {
  return std::chrono::steady_clock::now() + 20ms;
}

// A blocking move's wait on its own thread.
std::future<MoveEndWaiter::Ended> waitOnAnotherThread(MoveEndWaiter& waiter) {
  return std::async(std::launch::async, [&waiter] { return waiter.wait(); });
}

bool stillWaiting(std::future<MoveEndWaiter::Ended>& f, std::chrono::milliseconds d = 30ms) {
  return f.wait_for(d) == std::future_status::timeout;
}

// Ends posted after arm() and before the wait (while the move's request and reply were on their way) end the
// move at once, and the first of them is the outcome.
TEST(MoveEndWaiter, EndThatOvertakesTheReplyIsTheOutcome) {
  const struct {
    std::vector<RobotEventType> posted;
    RobotEventType expected;
  } cases[] = {
      {{RobotEvent_atTrackTargetPos}, RobotEvent_atTrackTargetPos},
      {{static_cast<RobotEventType>(1001)}, static_cast<RobotEventType>(1001)},
      {{RobotEventMoveEnterStopState, RobotEvent_atTrackTargetPos}, RobotEventMoveEnterStopState},
      {{RobotEvent_atTrackTargetPos, RobotEvent_socketDisconnected}, RobotEvent_atTrackTargetPos},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    MoveEndWaiter waiter;
    waiter.arm();
    for (RobotEventType type : c.posted) waiter.post(type);
    const auto start = std::chrono::steady_clock::now();
    const MoveEndWaiter::Ended end = waiter.wait();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(end.type, c.expected);
    EXPECT_TRUE(end.beforeWait);
  }
}

// arm() before the send forgets what an earlier move left behind: it neither ends this move nor becomes its
// outcome; this move's own end does.
TEST(MoveEndWaiter, ArmBeforeSendForgetsAnEarlierMovesEnd) {
  MoveEndWaiter waiter;
  waiter.post(RobotEvent_atTrackTargetPos);  // a non-blocking move's arrival, nobody waiting
  waiter.post(static_cast<RobotEventType>(2101));
  waiter.arm();
  EXPECT_EQ(waiter.first(), RobotEventInvalid);
  EXPECT_EQ(waiter.waitUntil(soon()).type, RobotEventInvalid) << "ended by the earlier move's event";

  auto move = waitOnAnotherThread(waiter);
  EXPECT_TRUE(stillWaiting(move));
  waiter.post(static_cast<RobotEventType>(1001));
  ASSERT_EQ(move.wait_for(3s), std::future_status::ready);
  const MoveEndWaiter::Ended end = move.get();
  EXPECT_EQ(end.type, static_cast<RobotEventType>(1001));
}

TEST(MoveEndWaiter, SpuriousWakeUpWaitsAgain) {
  MoveEndWaiter waiter;
  waiter.arm();
  auto move = waitOnAnotherThread(waiter);
  const auto until = std::chrono::steady_clock::now() + 100ms;
  while (std::chrono::steady_clock::now() < until) {
    waiter.wakeWithoutEnd();
    ASSERT_TRUE(stillWaiting(move, 5ms)) << "a wake-up without an end ended the move";
  }
  waiter.post(RobotEvent_atTrackTargetPos);
  ASSERT_EQ(move.wait_for(3s), std::future_status::ready);
  const MoveEndWaiter::Ended end = move.get();
  EXPECT_EQ(end.type, RobotEvent_atTrackTargetPos);
  EXPECT_FALSE(end.beforeWait);
}

// A lost link (the server's close, or the receive thread finding the link dead) and our own logout both end
// a move that is waiting, through the intake that owns the waiter.
TEST(MoveEndWaiter, DisconnectEndsAWaitingMove) {
  for (bool local : {true, false}) {
    SCOPED_TRACE(local ? "our logout" : "link lost");
    ruko::RobotEventIntake intake;
    intake.moveEnd().arm();
    auto move = waitOnAnotherThread(intake.moveEnd());
    EXPECT_TRUE(stillWaiting(move));
    if (local) {
      intake.localDisconnect();
    } else {
      intake.process(ruko::RobotEventIntake::disconnectEvent());
    }
    ASSERT_EQ(move.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(move.get().type, RobotEvent_socketDisconnected);
  }
}

TEST(MoveEndWaiter, DeadlineGivesNoEnd) {
  MoveEndWaiter waiter;
  waiter.arm();
  const auto start = std::chrono::steady_clock::now();
  const MoveEndWaiter::Ended end = waiter.waitUntil(start + 30ms);
  EXPECT_EQ(end.type, RobotEventInvalid);
  EXPECT_FALSE(end.beforeWait);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

}  // namespace
