// When the receive side sends a heartbeat and when it gives a silent link up, on a clock the test moves.

#include "transport/link_watch.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using ruko::LinkWatch;
using Step = LinkWatch::Step;

namespace {

constexpr auto kIdle = 1000ms;
constexpr auto kDeadline = 2500ms;
const LinkWatch::Clock::time_point t0{};

// Runs the watch as the receive loop does, one turn every `turn`, until `until`; returns when the link was
// declared lost (or `until` when it never was) and counts the heartbeats.
LinkWatch::Clock::time_point runUntil(LinkWatch& watch, LinkWatch::Clock::time_point from,
                                      LinkWatch::Clock::time_point until, int* heartbeats,
                                      std::chrono::milliseconds turn = 100ms) {
  for (auto now = from; now <= until; now += turn) {
    switch (watch.step(now)) {
      case Step::SendHeartbeat:
        ++*heartbeats;
        watch.heartbeatSent(now);
        break;
      case Step::Lost:
        return now;
      case Step::Wait:
        break;
    }
  }
  return until;
}

TEST(LinkWatch, HeartbeatAfterTheIdleIntervalAndLossAtTheDeadline) {
  LinkWatch watch(kIdle, kDeadline, t0);
  EXPECT_EQ(watch.step(t0 + 999ms), Step::Wait);
  EXPECT_EQ(watch.step(t0 + 1000ms), Step::SendHeartbeat);
  watch.heartbeatSent(t0 + 1000ms);
  EXPECT_EQ(watch.step(t0 + 1999ms), Step::Wait);
  EXPECT_EQ(watch.step(t0 + 2000ms), Step::SendHeartbeat) << "one heartbeat per idle interval while silent";
  watch.heartbeatSent(t0 + 2000ms);
  EXPECT_EQ(watch.step(t0 + 2499ms), Step::Wait);
  EXPECT_EQ(watch.step(t0 + 2500ms), Step::Lost);
}

TEST(LinkWatch, AnyReceivedByteRestartsBothIntervals) {
  LinkWatch watch(kIdle, kDeadline, t0);
  watch.heartbeatSent(t0 + 1000ms);
  watch.received(t0 + 2400ms);  // the answer, or any byte at all
  EXPECT_EQ(watch.step(t0 + 2500ms), Step::Wait);
  EXPECT_EQ(watch.step(t0 + 3399ms), Step::Wait);
  EXPECT_EQ(watch.step(t0 + 3400ms), Step::SendHeartbeat);
  watch.heartbeatSent(t0 + 3400ms);
  EXPECT_NE(watch.step(t0 + 4899ms), Step::Lost);
  EXPECT_EQ(watch.step(t0 + 4900ms), Step::Lost);

  // A peer that sends something every 900 ms is never asked and never lost.
  LinkWatch chatty(kIdle, kDeadline, t0);
  int heartbeats = 0;
  for (auto now = t0; now < t0 + 60s; now += 100ms) {
    if ((now - t0) % 900ms == 0ms) chatty.received(now);
    ASSERT_NE(chatty.step(now), Step::Lost);
    if (chatty.step(now) == Step::SendHeartbeat) {
      ++heartbeats;
      chatty.heartbeatSent(now);
    }
  }
  EXPECT_EQ(heartbeats, 0);
}

// The receive loop turns every 100 ms: a link that dies right after a byte is declared lost within one turn
// of the deadline, after heartbeats at 1 s and 2 s.
TEST(LinkWatch, DeadLinkIsFoundWithinOneTurnOfTheDeadline) {
  for (const auto lastByte : {0ms, 30ms, 99ms}) {
    SCOPED_TRACE(lastByte.count());
    LinkWatch watch(kIdle, kDeadline, t0);
    watch.received(t0 + lastByte);
    int heartbeats = 0;
    const auto lost = runUntil(watch, t0, t0 + 10s, &heartbeats);
    EXPECT_GE(lost - (t0 + lastByte), kDeadline);
    EXPECT_LT(lost - (t0 + lastByte), kDeadline + 100ms);
    EXPECT_EQ(heartbeats, 2);
  }
}

// A receive thread held up longer than the deadline (a slow callback) first asks: the peer gets the usual
// deadline - idle to answer before the link is given up.
TEST(LinkWatch, HeldUpReceiverAsksBeforeItGivesUp) {
  LinkWatch watch(kIdle, kDeadline, t0);
  EXPECT_EQ(watch.step(t0 + 5s), Step::SendHeartbeat);
  watch.heartbeatSent(t0 + 5s);
  EXPECT_EQ(watch.step(t0 + 5s + 999ms), Step::Wait);
  EXPECT_EQ(watch.step(t0 + 5s + 1499ms), Step::SendHeartbeat) << "not yet lost: asked only 1,499 ms ago";
  watch.received(t0 + 5s + 1400ms);
  EXPECT_EQ(watch.step(t0 + 6500ms), Step::Wait) << "answered in time";

  // Held with a heartbeat already out: the first one still counts from when it was sent.
  LinkWatch late(kIdle, kDeadline, t0);
  late.heartbeatSent(t0 + 1000ms);
  EXPECT_EQ(late.step(t0 + 6s), Step::Lost);
}

}  // namespace
