// Link liveness over loopback against the scripted fake: heartbeats on a quiet link, a silent controller
// given up at the deadline by the road of a server close, and any received byte keeping the link alive.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "controller_bodies.h"
#include "fake_controller.h"
#include "log_capture.h"
#include "transport/robotcontrolservices.h"
#include "util/timing.h"

using namespace std::chrono_literals;
using namespace ruko_robot_namespace;
using ruko::test::commonResultBody;
using ruko::test::FakeController;
using ruko::test::waitFor;
using Clock = std::chrono::steady_clock;
using CMT = CommunicationMateType;

namespace {

constexpr int kHeart = CMT::CommunicationType_communicationHeart;
constexpr auto kIdle = 200ms;
constexpr auto kDeadline = 1000ms;
// Room for a loaded machine on top of the deadline (the receive loop itself adds at most one 10 ms turn).
constexpr auto kSlack = 1500ms;

const char kLostLine[] = "sdk communication log: Nothing received from the server for 1000 ms, link lost.";

// The table of the other tests keeps the liveness far out; here it is the subject, so the fixture chooses it
// per connection as an application would.
class LinkLiveness : public ::testing::Test {
 protected:
  void SetUp() override {
    ruko::TimingTable t = ruko::fastTiming();
    // Far beyond the deadline: a wait that ends early was ended by the loss.
    t.responseWait = 5000ms;
    t.handshakeWait = 5000ms;
    timing = std::make_unique<ruko::ScopedTimingOverride>(t);
    engine.robotServiceRegisterRobotEventInfoCallbackService(
        [](const RobotEventInfo* event, void* self) {
          auto* fixture = static_cast<LinkLiveness*>(self);
          std::lock_guard<std::mutex> lock(fixture->mutex);
          fixture->events.push_back(event->eventType);
          fixture->eventAt.push_back(Clock::now());
        },
        this);
    engine.setLinkLiveness(kIdle, kDeadline);
  }
  void TearDown() override { engine.disconnectRobotServer(); }

  void connect() {
    engine.setServerPort(fake.port());
    ASSERT_EQ(engine.connectRobotServer(), 0);
    ASSERT_TRUE(fake.waitForConnections(++connections));
  }
  size_t eventCount() {
    std::lock_guard<std::mutex> lock(mutex);
    return events.size();
  }

  ruko::test::LogCapture log;
  std::unique_ptr<ruko::ScopedTimingOverride> timing;
  FakeController fake;
  RobotControlServices engine;
  int connections = 0;
  std::mutex mutex;
  std::vector<RobotEventType> events;
  std::vector<Clock::time_point> eventAt;
};

TEST_F(LinkLiveness, AnsweredHeartbeatsKeepAQuietLinkAlive) {
  fake.on(kHeart).reply(commonResultBody(0));
  connect();
  ASSERT_TRUE(waitFor([&] { return fake.receivedOfType(kHeart).size() >= 4; }));
  const auto heartbeats = fake.receivedOfType(kHeart);
  for (size_t i = 1; i < heartbeats.size(); ++i) {
    EXPECT_GE(heartbeats[i].at - heartbeats[i - 1].at, kIdle - 20ms) << "heartbeat " << i << " came early";
    EXPECT_TRUE(heartbeats[i].body.empty());
  }
  EXPECT_TRUE(engine.getCurrentConnectStatus());
  EXPECT_EQ(eventCount(), 0u);
  EXPECT_EQ(log.count(kLostLine, LL_ERROR), 0);
}

// A controller whose kernel still acknowledges but whose process answers nothing: the link is given up
// once nothing has arrived for the deadline, exactly like a close by the server, and a new connect works.
TEST_F(LinkLiveness, SilentControllerIsLostAtTheDeadlineByTheRoadOfAServerClose) {
  fake.on(kHeart).noReply();
  fake.on(CMT::CommunicationType_GetRobotMode).noReply();
  fake.on(CMT::CommunicationType_RobotHandShake).reply(commonResultBody(0));
  connect();
  // The last byte the client will ever get; the deadline counts from here.
  std::this_thread::sleep_for(kIdle);
  ASSERT_TRUE(fake.sendRaw("\x01"));
  const auto lastByte = Clock::now();

  std::atomic<int> requestResult{-1};
  std::atomic<int> handshakeResult{-1};
  std::thread request([&] {
    requestResult = engine.requestServiceOnlyCheckSendResultMode(CMT::CommunicationType_GetRobotMode, nullptr, 0);
  });
  std::thread handshake([&] { handshakeResult = engine.robotHandShakeService(true); });
  ASSERT_TRUE(waitFor([&] { return eventCount() == 1; }, kDeadline + kSlack + 2s));
  request.join();
  handshake.join();

  Clock::time_point lostAt;
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(events[0], RobotEvent_socketDisconnected);
    lostAt = eventAt[0];
  }
  EXPECT_GE(lostAt - lastByte, kDeadline);
  EXPECT_LT(lostAt - lastByte, kDeadline + kSlack);
  EXPECT_EQ(requestResult, ErrCode_SocketDisconnect);
  EXPECT_EQ(handshakeResult, ErrCode_SocketDisconnect);
  EXPECT_FALSE(engine.getCurrentConnectStatus());
  EXPECT_GE(fake.receivedOfType(kHeart).size(), 1u);
  EXPECT_EQ(log.count(kLostLine, LL_ERROR), 1);
  EXPECT_EQ(log.count("sdk log: The connection was lost while waiting for the response. cmd type: 34 "
                      "CommunicationType_GetRobotMode",
                      LL_ERROR),
            1);
  EXPECT_EQ(engine.moveEndWaiter().first(), RobotEvent_socketDisconnected) << "a blocking move would end";
  engine.moveEndWaiter().arm();
  EXPECT_TRUE(fake.waitForClientGone());

  // The same object connects again and is answered.
  fake.on(CMT::CommunicationType_SetRobotMode).reply(commonResultBody(0));
  connect();
  EXPECT_EQ(engine.requestServiceOnlyCheckSendResultMode(CMT::CommunicationType_SetRobotMode, nullptr, 0), 0);
  EXPECT_TRUE(engine.getCurrentConnectStatus());
  EXPECT_EQ(eventCount(), 1u) << "exactly one disconnect event";
}

// The controller never answers a heartbeat, but a byte (here a stray one, no packet at all) arrives every
// 100 ms: that is a live link.
TEST_F(LinkLiveness, AnyReceivedByteKeepsTheLinkAlive) {
  fake.on(kHeart).noReply().allowUnused();
  connect();
  const auto until = Clock::now() + 3 * kDeadline;
  while (Clock::now() < until) {
    ASSERT_TRUE(fake.sendRaw("\x01"));
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(engine.getCurrentConnectStatus());
  EXPECT_EQ(eventCount(), 0u);
  // Then silence: lost.
  ASSERT_TRUE(waitFor([&] { return eventCount() == 1; }, kDeadline + kSlack + 2s));
  EXPECT_FALSE(engine.getCurrentConnectStatus());
}

// Without a choice of the application, the table's values rule; the fast table of the other tests keeps
// the heartbeat a minute away.
TEST(LinkLivenessTable, TableValuesApplyUntilTheApplicationChooses) {
  ruko::test::LogCapture log;
  ruko::TimingTable t = ruko::fastTiming();
  t.linkHeartbeatIdle = kIdle;
  t.linkDeadline = kDeadline;
  ruko::ScopedTimingOverride timing(t);
  FakeController fake;
  fake.on(kHeart).reply(commonResultBody(0));
  RobotControlServices engine;
  engine.setServerPort(fake.port());
  ASSERT_EQ(engine.connectRobotServer(), 0);
  EXPECT_TRUE(waitFor([&] { return fake.receivedOfType(kHeart).size() >= 2; }));
  engine.disconnectRobotServer();

  // The application's choice, from the next connect on.
  engine.setLinkLiveness(60s, 120s);
  const size_t before = fake.receivedOfType(kHeart).size();
  ASSERT_EQ(engine.connectRobotServer(), 0);
  std::this_thread::sleep_for(3 * kIdle);
  EXPECT_EQ(fake.receivedOfType(kHeart).size(), before);
  EXPECT_TRUE(engine.getCurrentConnectStatus());
  engine.disconnectRobotServer();
}

}  // namespace
