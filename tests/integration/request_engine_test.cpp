// The request engine as a conversation with the fake controller: what is sent, what the caller gets back,
// which code and which log line.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "controller_bodies.h"
#include "fake_controller.h"
#include "log_capture.h"
#include "robotcommunication.pb.h"
#include "transport/robotcontrolservices.h"
#include "util/log.h"
#include "util/timing.h"

using namespace std::chrono_literals;
using namespace ruko_robot_namespace;
using ruko::test::commonResultBody;
using ruko::test::FakeController;
using ruko::test::waitFor;

namespace {

using Type = CommunicationMateType::CommunicationCommandType;
// The log lines in these tests show this type as cmd type 33.
constexpr Type kSetRobotMode = CommunicationMateType::CommunicationType_SetRobotMode;
// The log lines in these tests show this type as cmd type 34.
constexpr Type kGetRobotMode = CommunicationMateType::CommunicationType_GetRobotMode;
constexpr Type kRobotMove = CommunicationMateType::CommunicationType_RobotMove;

// Records what reaches the registered callbacks: the push kind (its command type) on the receive thread,
// events on the event thread.
class RecordingEngine : public RobotControlServices {
 public:
  // Registers every realtime push callback with `this` as the user pointer; each lambda records
  // the push's command type, so PushTypesReachTheirCallbacks can compare the order in which they
  // arrived.
  RecordingEngine() {
    robotServiceRegisterRealTimeJointStatusCallbackService(
        [](const JointStatus*, int, void* self) { static_cast<RecordingEngine*>(self)->record(3); }, this);
    robotServiceRegisterRealTimeRoadPointCallbackService(
        [](const wayPoint_S*, void* self) { static_cast<RecordingEngine*>(self)->record(7); }, this);
    robotServiceRegisterRealTimeEndSpeedCallbackService(
        [](double, void* self) { static_cast<RecordingEngine*>(self)->record(11); }, this);
    robotServiceRegisterMovepProgressNotifyCallbackService(
        [](int, void* self) { static_cast<RecordingEngine*>(self)->record(133); }, this);
    // Events are copied out under the mutex because the event thread adds them while the test
    // thread reads them.
    robotServiceRegisterRobotEventInfoCallbackService(
        [](const RobotEventInfo* event, void* self) {
          auto* engine = static_cast<RecordingEngine*>(self);
          std::lock_guard<std::mutex> lock(engine->m_mutex);
          engine->m_events.push_back(*event);
        },
        this);
  }
  // Disconnects in the derived destructor, before the vectors and mutex below are destroyed, so no
  // callback can record into members that are already gone.
  ~RecordingEngine() override { disconnectRobotServer(); }

  // Returns copies, so callers can inspect them without holding the lock while callbacks keep
  // adding.
  std::vector<int> pushes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pushes;
  }
  std::vector<RobotEventInfo> events() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
  }

 private:
  void record(int type) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pushes.push_back(type);
  }

  mutable std::mutex m_mutex;
  std::vector<int> m_pushes;
  std::vector<RobotEventInfo> m_events;
};

// Copies the bytes into a new[] buffer with no terminator; the tests hand it to the engine and
// never delete it themselves.
char* heapBody(const std::string& bytes) {
  char* body = new char[bytes.size()];
  std::memcpy(body, bytes.data(), bytes.size());
  return body;
}

class RequestEngine : public ::testing::Test {
 protected:
  // Connects before every test and waits until the fake has accepted, so that the first request
  // cannot overtake the connection.
  void SetUp() override {
    engine.setServerPort(fake.port());
    ASSERT_EQ(engine.connectRobotServer(), 0);
    ASSERT_TRUE(fake.waitForConnections(1));
    // With no pause after the connect, the receive thread's first line may come late; wait for it so
    // that tests counting lines see only their own.
    ASSERT_TRUE(waitFor([&] { return log.contains("sdk log: Receive data thread startup ..."); }));
  }

  // A check-mode request with no body.
  int check(Type type) { return engine.requestServiceOnlyCheckSendResultMode(type, nullptr, 0); }

  ruko::test::LogCapture log;
  // fastTiming shortens every wait for the fixture's lifetime; tests that need a longer response
  // wait put a second override over it.
  ruko::ScopedTimingOverride fast{ruko::fastTiming()};
  FakeController fake;
  // Declared last so that it is destroyed first, while the fake controller, the timing override
  // and the log capture still exist.
  RecordingEngine engine;
};

// Only 0 counts as success and only 4 has a code of its own; every other value, including negative
// ones and INT_MAX, maps to ErrCode_ResponseReturnError.
TEST_F(RequestEngine, CheckModeMapsTheControllersResultCode) {
  const struct {
    int serverCode;
    int expected;
  } cases[] = {
      {0, ErrnoSucc},
      {4, ErrCode_RealRobotNoExist},
      {1, ErrCode_ResponseReturnError},
      {2, ErrCode_ResponseReturnError},
      {3, ErrCode_ResponseReturnError},
      {5, ErrCode_ResponseReturnError},
      {-1, ErrCode_ResponseReturnError},
      {INT_MAX, ErrCode_ResponseReturnError},
  };
  auto& script = fake.on(kSetRobotMode);
  // Queues one reply per case in order, so the n-th check gets the n-th code.
  for (const auto& c : cases) script.reply(commonResultBody(c.serverCode, "text"));

  for (const auto& c : cases) {
    SCOPED_TRACE(c.serverCode);
    log.clear();
    EXPECT_EQ(check(kSetRobotMode), c.expected);
    EXPECT_EQ(RobotControlServices::getErrCodeByServerResponse(c.serverCode), c.expected);
    const std::string line = "sdk log: Response return false. cmd Type:CommunicationType_SetRobotMode  errorCode:" +
                             std::to_string(c.serverCode);
    // A failing code logs exactly one error line carrying that code; success logs none.
    EXPECT_EQ(log.count(line, LL_ERROR), c.expected == ErrnoSucc ? 0 : 1);
  }
}

// An empty reply body gives ErrCode_ResponseInfoIsNULL in both modes. Each request writes the
// generic line and one naming its command type, hence two generic lines and one line each for 33
// and 34.
TEST_F(RequestEngine, ResponseWithoutBodyIsReportedInBothModes) {
  fake.on(kSetRobotMode).reply("");
  fake.on(kGetRobotMode).reply("");
  EXPECT_EQ(check(kSetRobotMode), ErrCode_ResponseInfoIsNULL);
  CommunicationResponse response;
  EXPECT_EQ(engine.requestServiceGetResponseContentMode(kGetRobotMode, nullptr, 0, response),
            ErrCode_ResponseInfoIsNULL);
  EXPECT_EQ(log.count("sdk log: robot server response text is NULL.", LL_ERROR), 2);
  EXPECT_EQ(log.count("recv response text is NULL, command:33", LL_ERROR), 1);
  EXPECT_EQ(log.count("recv response text is NULL, command:34", LL_ERROR), 1);
}

// A body that is no common result leaves the code at 0, as the controller protocol has it.
TEST_F(RequestEngine, UndecodableCommonResultLeavesTheCodeAtZero) {
  fake.on(kSetRobotMode).reply("\xFF\xFF not a message");
  EXPECT_EQ(check(kSetRobotMode), ErrnoSucc);
}

TEST_F(RequestEngine, ContentModeHandsTheCallerItsOwnCopy) {
  // Ten bytes including a zero byte at index 2; the explicit length keeps the string from ending
  // at that byte.
  const std::string answer("\x08\x02\x00payload", 10);
  fake.on(kGetRobotMode).reply(answer);
  CommunicationResponse response;
  response.setProperty(7, kRobotMove, heapBody("stale"), 5);  // whatever it held is released

  ASSERT_EQ(engine.requestServiceGetResponseContentMode(kGetRobotMode, heapBody("question"), 8, response), 0);
  EXPECT_EQ(response.m_commandType, kGetRobotMode);
  // Length and bytes are compared in full, so a copy that stopped at the zero byte would fail.
  ASSERT_EQ(response.m_textLength, static_cast<int>(answer.size()));
  EXPECT_EQ(std::string(response.m_textPtr, answer.size()), answer);
  const auto got = fake.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, kGetRobotMode);
  EXPECT_EQ(got[0].body, "question");
}

TEST_F(RequestEngine, HeartbeatIsAnEmptyCheckedRequest) {
  fake.on(115).reply(commonResultBody(0));
  EXPECT_EQ(engine.heartbeatService(), 0);
  const auto got = fake.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, 115);
  // No body travels, yet the fake reads 12 in the length field; the test pins that value.
  EXPECT_EQ(got[0].lengthField, 12);
}

TEST_F(RequestEngine, BadArgumentsAreRefusedAndNothingIsSent) {
  // A null body with a nonzero length and any negative length are invalid bodies (three lines);
  // Unknown and out-of-range types are nonexistent types (two lines).
  EXPECT_EQ(engine.requestServiceOnlyCheckSendResultMode(kSetRobotMode, nullptr, 4), ErrCode_ParamError);
  EXPECT_EQ(engine.requestServiceOnlyCheckSendResultMode(kSetRobotMode, heapBody("abc"), -3), ErrCode_ParamError);
  CommunicationResponse response;
  EXPECT_EQ(engine.requestServiceGetResponseContentMode(kGetRobotMode, heapBody("abc"), -1, response),
            ErrCode_ParamError);
  EXPECT_EQ(engine.requestServiceOnlyCheckSendResultMode(CommunicationMateType::CommunicationType_Unknown, nullptr, 0),
            ErrCode_ParamError);
  EXPECT_EQ(engine.requestServiceOnlyCheckSendResultMode(static_cast<Type>(-1), heapBody("x"), 1), ErrCode_ParamError);
  EXPECT_EQ(log.count("sdk log: Invalid request body.", LL_ERROR), 3);
  EXPECT_EQ(log.count("sdk log: Request command type not exist.", LL_ERROR), 2);

  // The first packet the fake reads is the one sent after them.
  fake.on(115).reply(commonResultBody(0));
  EXPECT_EQ(engine.heartbeatService(), 0);
  // Only this heartbeat reached the fake, so none of the refused calls wrote anything to the
  // socket.
  EXPECT_EQ(fake.received().size(), 1u);
}

TEST_F(RequestEngine, OversizedBodyIsASendFailure) {
  // One byte over the client's send limit fails at encode and send time, not as a parameter error.
  const int size = RobotCommunicationClient::MAX_SEND_BODY_LENGTH + 1;
  EXPECT_EQ(engine.requestServiceOnlyCheckSendResultMode(kSetRobotMode, new char[size](), size),
            ErrCode_SendRequestFailed);
  EXPECT_EQ(log.count("sdk log: encode and send request failed.", LL_ERROR), 1);
}

TEST(RequestEngineOffline, RequestWhileDisconnectedFailsAtOnce) {
  ruko::test::LogCapture log;
  RecordingEngine engine;
  // Without connectRobotServer every request path, the heartbeat included, returns
  // ErrCode_SocketDisconnect and logs one line, three in all.
  EXPECT_EQ(engine.requestServiceOnlyCheckSendResultMode(kSetRobotMode, heapBody("body"), 4), ErrCode_SocketDisconnect);
  CommunicationResponse response;
  EXPECT_EQ(engine.requestServiceGetResponseContentMode(kGetRobotMode, heapBody("body"), 4, response),
            ErrCode_SocketDisconnect);
  EXPECT_EQ(engine.heartbeatService(), ErrCode_SocketDisconnect);
  EXPECT_EQ(log.count("sdk log: Current connect disconnect.", LL_ERROR), 3);
}

// A stored response wakes its waiter at once: with a 2 s response wait, answered requests of both modes
// come back long before it runs out. The answers come 100 ms late so that the requester is already waiting
// (one that lands before the wait begins is found without a wake-up).
TEST_F(RequestEngine, AnsweredRequestReturnsWithoutWaitingOutTheResponseWait) {
  // A copy of fastTiming with only responseWait raised to 2 s; it stays in force for the rest of
  // this test.
  ruko::TimingTable roomy = ruko::fastTiming();
  roomy.responseWait = 2s;
  ruko::ScopedTimingOverride longerWait(roomy);
  fake.on(kSetRobotMode).delay(100ms).reply(commonResultBody(0));
  fake.on(kGetRobotMode).delay(100ms).reply("mode");

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(check(kSetRobotMode), 0);
  // Returning well under 1 s against a 2 s wait, roughly 100 ms after the request, shows that the
  // reply woke the waiter.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "check mode";

  start = std::chrono::steady_clock::now();
  CommunicationResponse response;
  EXPECT_EQ(engine.requestServiceGetResponseContentMode(kGetRobotMode, nullptr, 0, response), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "content mode";
}

TEST_F(RequestEngine, TimesOutWhenControllerStaysSilent) {
  fake.on(kGetRobotMode).noReply();
  const auto start = std::chrono::steady_clock::now();
  CommunicationResponse response;
  EXPECT_EQ(engine.requestServiceGetResponseContentMode(kGetRobotMode, nullptr, 0, response), ErrCode_RequestTimeout);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The elapsed time must be at least the response wait and less than the wait plus 2 s of slack.
  EXPECT_GE(waited, ruko::timing().responseWait);
  EXPECT_LT(waited, ruko::timing().responseWait + 2s);
  EXPECT_EQ(log.count("sdk log: Wait response timeout. cmd type: 34 CommunicationType_GetRobotMode", LL_ERROR), 1);
  // After a timeout the response holds no text.
  EXPECT_EQ(response.m_textPtr, nullptr);
}

// A connection the server breaks while a request waits ends the wait at once (a lost link is no reason to
// sit out the response wait).
TEST_F(RequestEngine, LostLinkEndsAWaitingRequestAtOnce) {
  // The fake reads the request, never answers it and then closes the socket.
  fake.on(kGetRobotMode).noReply().thenClose();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(check(kGetRobotMode), ErrCode_SocketDisconnect);
  // Returning before responseWait shows that the close ended the wait, not the timer.
  EXPECT_LT(std::chrono::steady_clock::now() - start, ruko::timing().responseWait);
  EXPECT_FALSE(engine.getCurrentConnectStatus());
  EXPECT_EQ(log.count("sdk log: The connection was lost while waiting for the response. cmd type: 34 "
                      "CommunicationType_GetRobotMode",
                      LL_ERROR),
            1);
  EXPECT_EQ(log.count("sdk log: Wait response timeout. cmd type: 34 CommunicationType_GetRobotMode", LL_ERROR), 0);
  // Waits for the disconnect event first, then confirms that exactly one arrived.
  ASSERT_TRUE(waitFor([&] { return engine.events().size() == 1; }));
  EXPECT_EQ(engine.events().size(), 1u) << "one disconnect event";
}

TEST_F(RequestEngine, LateAnswerIsDroppedByTheNextRequestOfItsType) {
  // The first answer lands 400 ms after the first request has given up; the next request of this
  // type is answered with "fresh".
  fake.on(kRobotMove).delay(ruko::timing().responseWait + 400ms).reply("late").reply("fresh");
  CommunicationResponse response;
  EXPECT_EQ(engine.requestServiceGetResponseContentMode(kRobotMove, nullptr, 0, response), ErrCode_RequestTimeout);
  // The late answer lands in the slot while nobody waits. A push written after it is handled after it, so
  // once the push is seen the late answer has been stored.
  ASSERT_TRUE(fake.waitForSent(1));
  ASSERT_TRUE(fake.push(CommunicationMateType::CommunicationType_RealTimeJointStatus, ruko::test::jointStatusBody(1)));
  ASSERT_TRUE(waitFor([&] { return engine.pushes().size() == 1; }));
  EXPECT_TRUE(log.contains("sdk log: Processing the robotMove response from the server.."));
  // The second request must get "fresh", so the late answer stored earlier is discarded and never
  // handed to it.
  ASSERT_EQ(engine.requestServiceGetResponseContentMode(kRobotMove, nullptr, 0, response), 0);
  EXPECT_EQ(std::string(response.m_textPtr, static_cast<size_t>(response.m_textLength)), "fresh");
}

TEST_F(RequestEngine, SameTypeRequestsAreSerialised) {
  // Each answer comes 150 ms after its request, while two threads ask for the same type at once.
  fake.on(kSetRobotMode).delay(150ms).reply(commonResultBody(0));
  std::thread other([&] { EXPECT_EQ(check(kSetRobotMode), 0); });
  EXPECT_EQ(check(kSetRobotMode), 0);
  other.join();
  // The fake records a reply once its write has returned, which may be after the client has read it.
  ASSERT_TRUE(fake.waitForSent(2));
  const auto got = fake.received();
  const auto sent = fake.sent();
  ASSERT_EQ(got.size(), 2u);
  ASSERT_EQ(sent.size(), 2u);
  // The second request reached the fake no earlier than the first reply was sent, so the two were
  // never in flight together.
  EXPECT_GE(got[1].at, sent[0].at) << "the second request went out before the first was answered";
}

TEST_F(RequestEngine, DifferentTypesRunInParallel) {
  ruko::TimingTable roomy = ruko::fastTiming();
  roomy.responseWait = 3s;
  ruko::ScopedTimingOverride longerWait(roomy);
  // The slow type is answered after 1 s within a 3 s wait; the other type is answered at once.
  fake.on(kSetRobotMode).delay(1s).reply(commonResultBody(0));
  fake.on(kGetRobotMode).reply("mode");
  std::atomic<bool> slowDone{false};
  std::thread slow([&] {
    EXPECT_EQ(check(kSetRobotMode), 0);
    slowDone = true;
  });
  // Only once the slow request has reached the fake is the second type asked, so the two overlap.
  ASSERT_TRUE(fake.waitForReceived(1));
  CommunicationResponse response;
  EXPECT_EQ(engine.requestServiceGetResponseContentMode(kGetRobotMode, nullptr, 0, response), 0);
  // slowDone still being false means the fast answer came back while the slow request was still
  // waiting.
  EXPECT_FALSE(slowDone.load()) << "the fast request waited for the slow one";
  EXPECT_EQ(std::string(response.m_textPtr, 4), "mode");
  slow.join();
}

// RobotMove and pause log four INFO lines each; continue logs only the two response lines.
TEST_F(RequestEngine, MotionRequestsLogEachStep) {
  const struct {
    Type type;
    std::vector<std::string> lines;
  } cases[] = {
      {kRobotMove,
       {"sdk log: Ready to send a motion request.",
        "sdk log: Sending robotMove request was successful, waiting response.",
        "sdk log: Processing the robotMove response from the server..",
        "sdk log: Successfully waited for a robotMove response from the server."}},
      {CommunicationMateType::CommunicationType_RobotMoveControlType_Pause,
       {"sdk log: Ready to send a pause request.", "sdk log: Sending pause request was successful, waiting response.",
        "sdk log: Processing the pause response from the server..",
        "sdk log: Successfully waited for a move pause response from the server."}},
      {CommunicationMateType::CommunicationType_RobotMoveControlType_Continue,
       {"sdk log: Processing the continue response from the server..",
        "sdk log: Successfully waited for a move continue response from the server."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    fake.on(c.type).reply(commonResultBody(0));
    log.clear();
    EXPECT_EQ(check(c.type), 0);
    // The receive thread's line may come before or after the requester's "waiting" line.
    for (const auto& line : c.lines) EXPECT_EQ(log.count(line, LL_INFO), 1) << line;
    // No other line, at any level, was written for the request.
    EXPECT_EQ(log.lines().size(), c.lines.size());
  }
}

TEST_F(RequestEngine, UnaskedResponseIsStoredWithoutError) {
  // A response that no request asked for is stored like any other and logs no error.
  ASSERT_TRUE(fake.push(kRobotMove, commonResultBody(0)));
  ASSERT_TRUE(waitFor([&] { return log.contains("sdk log: Processing the robotMove response from the server.."); }));
  EXPECT_EQ(log.count("", LL_ERROR), 0);
}

TEST_F(RequestEngine, CommandTypesOutsideTheTableAreDropped) {
  // Type 2000 still has a slot and its answer comes back intact; 2001, -5 and INT_MAX are each
  // dropped with one error line, and the link stays up.
  fake.on(2000).reply("last slot");
  CommunicationResponse response;
  ASSERT_EQ(engine.requestServiceGetResponseContentMode(static_cast<Type>(2000), nullptr, 0, response), 0);
  EXPECT_EQ(std::string(response.m_textPtr, 9), "last slot");

  ASSERT_TRUE(fake.push(2001, "too far"));
  ASSERT_TRUE(fake.push(-5, "negative"));
  ASSERT_TRUE(fake.push(INT_MAX, ""));
  ASSERT_TRUE(waitFor([&] { return log.count("sdk log:  Command type not exist.", LL_ERROR) == 3; }));
  EXPECT_TRUE(engine.getCurrentConnectStatus());
}

TEST_F(RequestEngine, PushTypesReachTheirCallbacks) {
  const double joints[6] = {0, 0, 0, 0, 0, 0};
  // The four realtime pushes reach their callbacks in the order sent; the type-2 event goes to the
  // event callback.
  ASSERT_TRUE(fake.push(3, ruko::test::jointStatusBody(1)));
  ASSERT_TRUE(fake.push(7, ruko::test::jointAngleBody(joints)));
  ASSERT_TRUE(fake.push(11, ruko::test::generalIntBody({250})));
  ASSERT_TRUE(fake.push(133, ruko::test::generalIntBody({4})));
  ASSERT_TRUE(fake.push(2, ruko::test::eventBody(RobotEvent_collision, 3, "bump")));
  ASSERT_TRUE(waitFor([&] { return engine.pushes().size() == 4 && engine.events().size() == 1; }));
  EXPECT_EQ(engine.pushes(), (std::vector<int>{3, 7, 11, 133}));
  EXPECT_EQ(engine.events()[0].eventType, RobotEvent_collision);
  EXPECT_EQ(engine.events()[0].eventContent, "bump");
}

TEST_F(RequestEngine, PushTypesCannotBeRequested) {
  for (Type type :
       {CommunicationMateType::CommunicationType_Event, CommunicationMateType::CommunicationType_RealTimeJointStatus,
        CommunicationMateType::CommunicationType_RealTimeRobotJointAngle,
        CommunicationMateType::CommunicationType_RealTimeRobotEndSpeed,
        CommunicationMateType::CommunicationType_MovepProgressNotify}) {
    // Push-only types are refused as parameter errors, each with one error line, and are never
    // sent.
    EXPECT_EQ(check(type), ErrCode_ParamError);
  }
  EXPECT_EQ(log.count("", LL_ERROR), 5);
  EXPECT_EQ(fake.received().size(), 0u);
}

TEST_F(RequestEngine, ServerCloseReachesTheEventCallbackOnce) {
  // A close by the server yields exactly one socketDisconnected event, with code 0 and the text
  // "Server disconnected.".
  fake.closeConnection();
  ASSERT_TRUE(waitFor([&] { return !engine.getCurrentConnectStatus() && engine.events().size() == 1; }));
  const RobotEventInfo event = engine.events()[0];
  EXPECT_EQ(event.eventType, RobotEvent_socketDisconnected);
  EXPECT_EQ(event.eventCode, 0);
  EXPECT_EQ(event.eventContent, "Server disconnected.");
}

TEST_F(RequestEngine, DisconnectProcessFeedsTheIntake) {
  // Calling the hook directly yields the same single event as a real close by the server.
  engine.disconnectProcess();
  ASSERT_TRUE(waitFor([&] { return engine.events().size() == 1; }));
  const auto events = engine.events();
  EXPECT_EQ(events[0].eventType, RobotEvent_socketDisconnected);
  EXPECT_EQ(events[0].eventCode, 0);
  EXPECT_EQ(events[0].eventContent, "Server disconnected.");
}

// The receive thread is joined before the slots go, even in the middle of a burst.
TEST(RequestEngineLifetime, DestroyedWhilePushesArrive) {
  ruko::test::LogCapture log;
  ruko::ScopedTimingOverride fast(ruko::fastTiming());
  FakeController fake;
  // Three rounds, each destroying an engine while 2000 type-3 pushes and 200 type-40 pushes may
  // still be arriving; the fake must then see the client go.
  for (int round = 0; round < 3; ++round) {
    auto engine = std::make_unique<RobotControlServices>();
    engine->setServerPort(fake.port());
    ASSERT_EQ(engine->connectRobotServer(), 0);
    ASSERT_TRUE(fake.waitForConnections(round + 1));
    ASSERT_TRUE(fake.pushBurst(3, std::string(200, 'j'), 2000));
    ASSERT_TRUE(fake.pushBurst(40, "answer", 200));
    engine.reset();
    EXPECT_TRUE(fake.waitForClientGone());
  }
}

}  // namespace
