// The controller services, the login lifecycle, pushes and events as conversations with the fake controller.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "codec/protoencodedecode.h"
#include "codec_body.h"
#include "controller_bodies.h"
#include "fake_controller.h"
#include "log_capture.h"
#include "robotcommunication.pb.h"
#include "transport/robotcontrolservices.h"
#include "util/server_version_code.h"
#include "util/timing.h"

using namespace std::chrono_literals;
using namespace ruko_robot_namespace;
using ruko::test::boolBody;
using ruko::test::commonResultBody;
using ruko::test::eventBody;
using ruko::test::FakeController;
using ruko::test::waitFor;
using CMT = CommunicationMateType;

namespace {

// Drives RobotControlServices against a scripted FakeController and checks results, log lines and
// the packets the fake received. The fixture owns a log capture, a shortened timing table, the
// default fake, an event list filled from the engine's event callback, and the engine itself.
// Tests script replies with fake.on(type), connect or log in, make the call, then inspect the log
// and the fake. Some tests start their own FakeController and point the engine's port at it. In
// those tests the fixture's fake is left idle and its type-0 script is marked allowUnused. The
// parameterized LifecycleWaits suite reuses the fixture to cover handshake, startup and shutdown
// waits in every ordering of event and response.
const double kDh[6] = {0.408, 0.376, 0.0985, 0.1215, 0.1025, 0.094};

// Encodes a RobotBaseParameters reply whose only non-zero field is kinematicsParam.da[1], with the
// given server code, and returns the raw bytes for fake.reply. A failed encode is reported as a
// test failure rather than returning silently.
std::string baseParametersBody(int serverCode = 0) {
  RobotBaseParameters param{};
  param.kinematicsParam.da[1] = 0.001;
  ruko::test::Body body;
  EXPECT_TRUE(ProtoEncodeDecode::makeResponse_ProtoRobotBaseParameter(&body.data, &body.size, param, serverCode, ""));
  return body.bytes();
}

// Waits long enough for the fake's scripted delays, short enough that no test waits a real 5 s or more.
ruko::TimingTable testTiming() {
  ruko::TimingTable t = ruko::fastTiming();
  // Every wait is 1500ms, so the tests' 1s elapsed-time bounds can only pass if a call ends on its
  // event or disconnect, never by timing out.
  t.responseWait = 1500ms;
  t.handshakeWait = t.startupWait = t.shutdownWait = 1500ms;
  // The motion-control cases that get an accepted reply but no done event wait this 300ms before
  // failing.
  t.motionControlWait = 300ms;
  return t;
}

class ControllerServices : public ::testing::Test {
 protected:
  // The engine is created fresh for each test. The event callback receives this fixture as its
  // opaque argument and copies each event under eventMutex, because the engine's event thread
  // calls it concurrently with the test body.
  void SetUp() override {
    engine = std::make_unique<RobotControlServices>();
    engine->robotServiceRegisterRobotEventInfoCallbackService(
        [](const RobotEventInfo* event, void* self) {
          auto* test = static_cast<ControllerServices*>(self);
          std::lock_guard<std::mutex> lock(test->eventMutex);
          test->events.push_back(*event);
        },
        this);
  }

  // As a gtest rule, an ASSERT failing inside this void helper returns only from the helper, so
  // the calling test keeps running after a failed connect.
  void connect() {
    engine->setServerPort(fake.port());
    ASSERT_EQ(engine->connectRobotServer(), 0);
    ASSERT_TRUE(fake.waitForConnections(1));
  }

  // Scripts the replies a login is expected to ask for. Diagnosis is scripted only for a real
  // robot, and base parameters only for a powered one, so the fake holds no reply for a request
  // the engine should not make.
  void scriptLogin(const std::string& version, bool realRobot = true, bool powered = true,
                   const std::string& baseParameters = baseParametersBody()) {
    fake.on(CMT::CommunicationType_Login).reply(ruko::test::dhParamBody(ROBOT_M03, kDh));
    fake.on(CMT::CommunicationType_GetRobotVersionInfo).reply(ruko::test::textBody(version));
    fake.on(CMT::CommunicationType_GetIsRealRobotExist).reply(boolBody(realRobot));
    if (realRobot) {
      fake.on(CMT::CommunicationType_GetRobotDiagnosis).reply(ruko::test::diagnosisBody(powered));
      if (powered) fake.on(CMT::CommunicationType_getRobotBaseParameter).reply(baseParameters);
    }
    fake.on(CMT::CommunicationType_getEnableJoint6Rot360Flag).reply(boolBody(true));
    fake.on(CMT::CommunicationType_getEnableJoint1Rot360Flag).reply(boolBody(false));
  }

  // Logs in over loopback to the fixture's fake. The robot type and DH parameters written back are
  // discarded.
  int login() {
    RobotType type{};
    RobotDhPara dh{};
    return engine->loginService("127.0.0.1", fake.port(), "user", "pass", type, dh);
  }

  size_t eventCount() {
    std::lock_guard<std::mutex> lock(eventMutex);
    return events.size();
  }

  // Members are destroyed in reverse declaration order, so the log capture, the timing override,
  // the fake and the event list all outlive the engine.
  ruko::test::LogCapture log;
  ruko::ScopedTimingOverride timing{testTiming()};
  FakeController fake;
  std::mutex eventMutex;
  std::vector<RobotEventInfo> events;
  // Last: its event thread writes the members above until it is destroyed.
  std::unique_ptr<RobotControlServices> engine;
};

// ---- Login ---------------------------------------------------------------------------------------------------

TEST_F(ControllerServices, LoginReadsVersionBaseParametersAndRotationFlags) {
  // The version code is preset to a different value so that the check below can only pass if the
  // login really parsed and stored 4.5.20.
  ruko::setServerVersionCode(1);
  scriptLogin("4.5.20");
  ASSERT_EQ(login(), 0);
  // The parsed form of "4.5.20" is expected to be 4005020, the same number the parse log line
  // reports.
  EXPECT_EQ(RobotControlServices::getVersionCode(), 4005020);
  EXPECT_TRUE(engine->getCurrentConnectStatus());
  // Each line must appear exactly once, which also catches duplicated steps in the login sequence.
  for (const char* line : {"sdk log: Connect robot server success.", "sdk log: login  success.",
                           "sdk log: parse rukoserver version[4.5.20] succeed: 4005020",
                           "sdk log: startup completed, set robot base param succ.",
                           "sdk log: login completed, set joint6 retate 360 falg success. joint6Rot360Enable=1",
                           "sdk log: login completed, set joint1 retate 360 falg success. joint1Rot360Enable=0"}) {
    EXPECT_EQ(log.count(line), 1) << line;
  }
  // The version is read before the base parameters, whose form it chooses.
  const auto received = fake.received();
  std::vector<int> order;
  for (const auto& p : received) order.push_back(p.type);
  // Packet types in the order received from the client. Any reordering of the login steps breaks
  // this exact comparison.
  EXPECT_EQ(order, (std::vector<int>{0, 124, 37, 15, 136, 87, 125}));
}

TEST_F(ControllerServices, LoginSurvivesAVersionItCannotParse) {
  // Each case pairs an unparsable version text with the error line it must produce. Login must
  // still return 0 for all of them.
  const struct {
    const char* text;
    const char* line;
  } cases[] = {{"4.08.1", "FAILED: substr 08 cannot convert to interger"},
               {"4.5", "rukoserver is old. so there is no versioninfo"},
               {"4.abc.1", "FAILED: substr abc has no number"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh fake and a fresh client per case keep one case's packets and connection state out of
    // the next.
    FakeController server;
    fake.on(0).allowUnused();  // the fixture's fake stays unused here
    // Preset before each case so the check below can show that a failed parse leaves the stored
    // code untouched.
    ruko::setServerVersionCode(4010001);
    server.on(CMT::CommunicationType_Login).reply(ruko::test::dhParamBody(ROBOT_M03, kDh));
    server.on(CMT::CommunicationType_GetRobotVersionInfo).reply(ruko::test::textBody(c.text));
    // With no real robot, login skips diagnosis and base parameters, so only these five replies
    // are scripted.
    server.on(CMT::CommunicationType_GetIsRealRobotExist).reply(boolBody(false));
    server.on(CMT::CommunicationType_getEnableJoint6Rot360Flag).reply(boolBody(false));
    server.on(CMT::CommunicationType_getEnableJoint1Rot360Flag).reply(boolBody(false));
    RobotControlServices client;
    RobotType type{};
    RobotDhPara dh{};
    log.clear();
    EXPECT_EQ(client.loginService("127.0.0.1", server.port(), "u", "p", type, dh), 0);
    EXPECT_EQ(log.count(c.line, LL_ERROR), 1);
    EXPECT_EQ(RobotControlServices::getVersionCode(), 4010001) << "a failed parse keeps the previous code";
  }
}

TEST_F(ControllerServices, RefusedLoginKeepsTheConnectionOpen) {
  // The final argument 1 is passed into the DH reply body, and the login is expected to return
  // ErrCode_Failed from it.
  fake.on(CMT::CommunicationType_Login).reply(ruko::test::dhParamBody(ROBOT_M03, kDh, 1));
  EXPECT_EQ(login(), ErrCode_Failed);
  EXPECT_EQ(log.count("sdk log: login failed.", LL_ERROR), 1);
  EXPECT_TRUE(engine->getCurrentConnectStatus());
  // Only the login packet may reach the fake: a refused login sends no version or other follow-up
  // queries.
  EXPECT_EQ(fake.received().size(), 1u) << "nothing after a refused login";
}

TEST_F(ControllerServices, PoweredOffArmGetsEightTriesAndNothingHandedOver) {
  // With powered set to false, no base-parameter reply is scripted, so a request for one would
  // find nothing.
  scriptLogin("4.5.20", true, false);
  ASSERT_EQ(login(), 0);
  // The diagnosis query is retried eight times and then login still returns 0, without ever
  // requesting base parameters.
  EXPECT_EQ(fake.receivedOfType(CMT::CommunicationType_GetRobotDiagnosis).size(), 8u);
  EXPECT_EQ(fake.receivedOfType(CMT::CommunicationType_getRobotBaseParameter).size(), 0u);
  EXPECT_FALSE(log.contains("set robot base param succ."));
}

TEST_F(ControllerServices, BaseParametersThatNeverComeAreDefaultedOnTheLastTry) {
  // The body "not a message" cannot decode, so every base-parameter attempt fails.
  scriptLogin("4.5.20", true, true, "not a message");
  ASSERT_EQ(login(), 0);
  EXPECT_EQ(fake.receivedOfType(CMT::CommunicationType_getRobotBaseParameter).size(), 8u);
  // Eight fatal lines with retry counts 0 to 7, so the last one carries count 7. After that,
  // defaults are applied and logged once at info level.
  EXPECT_EQ(log.count("sdk log: startup completed, get robot base parameter failed. retry count=", LL_FATAL), 8);
  EXPECT_EQ(log.count("sdk log: startup completed, get robot base parameter failed. retry count=7", LL_FATAL), 1);
  EXPECT_EQ(log.count("sdk log: set base parameters to default values ", LL_INFO), 1);
}

// Login without a real robot, log out, then wait until the fake sees the client disconnect. Only
// then is the second login attempted on the same fake.
TEST_F(ControllerServices, DhParametersAreInstalledOncePerProcess) {
  scriptLogin("4.5.20", false);
  ASSERT_EQ(login(), 0);
  engine->logoutService();
  ASSERT_TRUE(fake.waitForClientGone());
  log.clear();
  ASSERT_EQ(login(), 0);
  // The second login must not log the DH installation line again.
  EXPECT_EQ(log.count("sdk log: set dhparam success."), 0);
}

TEST_F(ControllerServices, BadLoginAndQueryArgumentsAreRefusedWithNothingSent) {
  JointStatus statuses[6];
  JointCommonData common[3];
  const uint8_t bytes[2] = {1, 2};
  RobotType type{};
  RobotDhPara dh{};
  // Connected first, so each refusal below must come from argument checks and not from a missing
  // connection.
  connect();
  // Each call carries exactly one bad argument: a null host, a null buffer, or a negative count,
  // while the other arguments are valid.
  const std::vector<std::function<int()>> calls = {
      [&] { return engine->loginService(nullptr, fake.port(), "u", "p", type, dh); },
      [&] { return engine->getRobotJointStatus(nullptr, 6); },
      [&] { return engine->getRobotJointStatus(statuses, -1); },
      [&] { return engine->setRobotOrpeError(nullptr, 3); },
      [&] { return engine->setRobotOrpeError(bytes, -1); },
      [&] { return engine->getJointCommonData(nullptr, 3); },
      [&] { return engine->getJointCommonData(common, -2); },
      [&] { return engine->updateRobotBoardFirmwareService(update_board_firmware_cmd{}, nullptr, 5); },
      [&] { return engine->startupOfflineExcitTrajService(nullptr, Robot_Dyn_identify_traj{}, 0); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    log.clear();
    EXPECT_EQ(calls[i](), ErrCode_ParamError);
    EXPECT_EQ(log.count("", LL_ERROR), 1);
  }
  // Nothing may reach the fake even though a connection is open.
  EXPECT_TRUE(fake.received().empty());
}

// ---- Lifecycle waits -----------------------------------------------------------------------------------------

struct LifecycleCase {
  // Label for the generated test name, the request packet type, the event that ends the wait with
  // its code, and the return value expected when that event arrives.
  const char* name;
  int requestType;
  int eventType;
  int eventCode;
  int expected;
};

class LifecycleWaits : public ControllerServices, public ::testing::WithParamInterface<LifecycleCase> {
 protected:
  // Maps a case to its service call. Every type other than handshake and startup falls to
  // shutdown. Only startup writes state.
  int run(const LifecycleCase& c, ROBOT_SERVICE_STATE& state) {
    switch (c.requestType) {
      case CMT::CommunicationType_RobotHandShake:
        return engine->robotHandShakeService(true);
      case CMT::CommunicationType_RobotStartup:
        return engine->robotStartupService(RobotTcpParam{}, 6, true, true, 1000, state, true);
      default:
        return engine->robotShutdownService(true);
    }
  }
};

TEST_P(LifecycleWaits, EndByTheirEventWhetherItComesAfterOrBeforeTheResponse) {
  const LifecycleCase c = GetParam();
  connect();
  // Startup may ask whether a real robot exists. The reply is allowed to go unused because the
  // handshake and shutdown cases never ask.
  fake.on(CMT::CommunicationType_GetIsRealRobotExist).reply(boolBody(false)).allowUnused();
  // Both orderings run on the same connection. The scripts are re-registered on each pass, and
  // before records how many requests of this type had already arrived.
  for (bool eventFirst : {false, true}) {
    SCOPED_TRACE(eventFirst ? "event before the response" : "event after the response");
    // Event first: the reply is held back until the event has been written.
    auto& script = fake.on(c.requestType);
    // The reply is held back 150ms while the event is pushed as soon as the request lands, so the
    // event arrives first. Without the delay, the reply goes out at once and the event follows
    // 50ms later.
    if (eventFirst) script.delay(150ms);
    script.reply(commonResultBody(0));
    const size_t before = fake.receivedOfType(c.requestType).size();
    // Plays the controller's side: it waits for the new request, then pushes the done event
    // carrying the case's code.
    std::thread controller([&] {
      ASSERT_TRUE(waitFor([&] { return fake.receivedOfType(c.requestType).size() > before; }));
      if (!eventFirst) std::this_thread::sleep_for(50ms);
      fake.push(CMT::CommunicationType_Event, eventBody(c.eventType, c.eventCode, ""));
    });
    ROBOT_SERVICE_STATE state = ROBOT_SERVICE_READY;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run(c, state), c.expected);
    // Waits are 1500ms, so any finish under 1s shows the event ended the wait. An event dropped
    // for arriving before the response would push this past the bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "the event was lost or waited for the time-out";
    if (c.requestType == CMT::CommunicationType_RobotStartup) {
      // For startup, the event code ROBOT_SERVICE_WORKING must come back through the state
      // reference.
      EXPECT_EQ(state, c.eventCode);
    }
    controller.join();
  }
}

TEST_P(LifecycleWaits, EndAtOnceWhenTheConnectionGoes) {
  const LifecycleCase c = GetParam();
  // Both endings are covered: the client's own logout from another thread, and the server closing
  // the socket. Each pass uses its own server and reconnects the engine to it.
  for (bool local : {false, true}) {
    SCOPED_TRACE(local ? "our logout" : "server closed");
    FakeController server;
    server.on(c.requestType).reply(commonResultBody(0));
    engine->setServerPort(server.port());
    ASSERT_EQ(engine->connectRobotServer(), 0);
    std::thread other([&] {
      // Acts only after the server has sent the reply and 50ms more have passed, so the engine is
      // already waiting for the done event when the connection goes.
      ASSERT_TRUE(server.waitForSent(1));
      std::this_thread::sleep_for(50ms);
      if (local) {
        engine->logoutService();
      } else {
        server.closeConnection();
      }
    });
    log.clear();
    ROBOT_SERVICE_STATE state = ROBOT_SERVICE_READY;
    const auto start = std::chrono::steady_clock::now();
    // Expected to return ErrCode_SocketDisconnect well inside the 1500ms wait, with exactly one
    // error line about the lost connection.
    EXPECT_EQ(run(c, state), ErrCode_SocketDisconnect);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(log.count("sdk log: The connection was lost while waiting for the controller's done event.", LL_ERROR),
              1);
    other.join();
    // Resets the engine so that the next pass can connect again to a new server.
    engine->disconnectRobotServer();
  }
  // The fixture's fake is never connected in this test, so its script is marked unused.
  fake.on(0).allowUnused();
}

TEST_P(LifecycleWaits, TimeOutWithTheirOwnCodeAndLine) {
  const LifecycleCase c = GetParam();
  connect();
  fake.on(c.requestType).reply(commonResultBody(0));
  ROBOT_SERVICE_STATE state = ROBOT_SERVICE_READY;
  ruko::TimingTable t = testTiming();
  // Cuts the three lifecycle waits to 100ms on top of the test table. The nested override applies
  // for the rest of the test.
  t.handshakeWait = t.startupWait = t.shutdownWait = 100ms;
  ruko::ScopedTimingOverride shortWaits(t);
  const int code = run(c, state);
  // Handshake and shutdown share the shutdown timeout line. Startup has its own line.
  const char* line = c.requestType == CMT::CommunicationType_RobotStartup
                         ? "sdk log: Wait StartupDone signal timeout."
                         : "sdk log: Wait shutDown Done signal timeout.";
  // Each lifecycle call reports a timeout with a different code: startup with
  // ErrCode_RequestRelatedVariableError, handshake with ErrCode_MotionRelatedVariableError, and
  // shutdown with ErrCode_Failed.
  const int expected = c.requestType == CMT::CommunicationType_RobotStartup     ? ErrCode_RequestRelatedVariableError
                       : c.requestType == CMT::CommunicationType_RobotHandShake ? ErrCode_MotionRelatedVariableError
                                                                                : ErrCode_Failed;
  EXPECT_EQ(code, expected);
  EXPECT_EQ(log.count(line, LL_ERROR), 1);
}

// The fourth argument names each instance after the case's name field.
INSTANTIATE_TEST_SUITE_P(
    All, LifecycleWaits,
    ::testing::Values(LifecycleCase{"HandshakeSucceeds", CMT::CommunicationType_RobotHandShake,
                                    RobotEvent_RobotHandShakeSucc, 0, ErrnoSucc},
                      LifecycleCase{"HandshakeFails", CMT::CommunicationType_RobotHandShake,
                                    RobotEvent_RobotHandShakeFailed, 0, ErrCode_ResponseReturnError},
                      LifecycleCase{"Startup", CMT::CommunicationType_RobotStartup, RobotEvent_robotStartupDoneResult,
                                    ROBOT_SERVICE_WORKING, ErrnoSucc},
                      LifecycleCase{"Shutdown", CMT::CommunicationType_RobotShutdown, RobotEvent_robotShutdownDone, 0,
                                    ErrnoSucc}),
    [](const ::testing::TestParamInfo<LifecycleCase>& info) { return std::string(info.param.name); });

// ---- Motion control ------------------------------------------------------------------------------------------

TEST_F(ControllerServices, MotionControlFollowsTheControllersVerdict) {
  connect();
  const int pause = CMT::CommunicationType_RobotMoveControlType_Pause;
  // Each row gives a command type, the reply body, a done event to send right behind the reply (0
  // for none), and the expected result. The table covers refused replies, replies needing no
  // event, replies with their done event, a reply whose event never comes (ErrCode_Failed after
  // the 300ms wait), unknown and two-valued bodies, and an undecodable body.
  const struct {
    int type;
    std::string reply;
    int doneEvent;  // 0: none
    int expected;
  } cases[] = {
      {CMT::CommunicationType_RobotMoveControlType_SlowStop, ruko::test::moveControlBody(0), 0,
       ErrCode_moveControlSlowStopFailed},
      {CMT::CommunicationType_RobotMoveControlType_FastStop, ruko::test::moveControlBody(0), 0,
       ErrCode_moveControlFastStopFailed},
      {pause, ruko::test::moveControlBody(0), 0, ErrCode_moveControlPauseFailed},
      {CMT::CommunicationType_RobotMoveControlType_Continue, ruko::test::moveControlBody(0), 0,
       ErrCode_moveControlContinueFailed},
      {pause, ruko::test::moveControlBody(2), 0, ErrnoSucc},
      {pause, ruko::test::moveControlBody(1), RobotEvent_RobotMoveControlPauseDone, ErrnoSucc},
      {pause, ruko::test::moveControlBody(3), RobotEvent_RobotMoveControlStopDone, ErrnoSucc},
      {CMT::CommunicationType_RobotMoveControlType_Continue, ruko::test::moveControlBody(1),
       RobotEvent_RobotMoveControlStopDone, ErrnoSucc},
      {CMT::CommunicationType_RobotMoveControlType_SlowStop, ruko::test::moveControlBody(1), RobotEvent_softEmergency,
       ErrnoSucc},
      {pause, ruko::test::moveControlBody(1), 0, ErrCode_Failed},
      {pause, ruko::test::moveControlBody(7), 0, ErrCode_Failed},
      {pause, ruko::test::moveControlBody(1, 2), 0, ErrCode_moveControlPauseFailed},
      {pause, "garbage", 0, ErrCode_ResolveResponseFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    SCOPED_TRACE(c.expected);
    // A fresh server per row. The engine disconnects from the previous row's server and
    // reconnects, so no leftover reply or event carries over.
    FakeController server;
    engine->disconnectRobotServer();
    engine->setServerPort(server.port());
    ASSERT_EQ(engine->connectRobotServer(), 0);
    if (c.doneEvent != 0) {
      // The done event goes out right behind the reply.
      server.on(c.type).replyRaw(ruko::test::framePacket(c.type, c.reply) +
                                 ruko::test::framePacket(CMT::CommunicationType_Event, eventBody(c.doneEvent, 0, "")));
    } else {
      server.on(c.type).reply(c.reply);
    }
    log.clear();
    EXPECT_EQ(engine->robotMoveControlService(static_cast<RobotCommandType>(c.type)), c.expected);
    // The finish line embeds the numeric result, so it also proves that the logged ret matches the
    // value returned.
    EXPECT_EQ(log.count("sdk log: Motion-Control service finish. ret = " + std::to_string(c.expected), LL_INFO), 1);
  }
  fake.on(0).allowUnused();
}

TEST_F(ControllerServices, UndefinedMotionControlTypeIsRefused) {
  // The value 88 is not one of the known motion command types, and no connection exists. The
  // refusal must come before anything is sent.
  EXPECT_EQ(engine->robotMoveControlService(static_cast<RobotCommandType>(88)), ErrCode_Failed);
  EXPECT_EQ(log.count("sdk log: Motion-Control command Undefined.", LL_ERROR), 1);
}

// The slow stop that also raises the board's stop event reaches the controller and waits for the stop's
// done event like any stop; refused, it reports the slow stop's failure.
TEST_F(ControllerServices, SlowStopWithBoardEventIsAStop) {
  connect();
  const RobotCommandType type = CMT::CommunicationType_SlowStopAndBoardEvent;
  // Three replies are consumed in call order: first refused, then accepted with a stop-done event
  // right behind it, then accepted with no event.
  fake.on(type)
      .reply(ruko::test::moveControlBody(0))
      .replyRaw(
          ruko::test::framePacket(type, ruko::test::moveControlBody(1)) +
          ruko::test::framePacket(CMT::CommunicationType_Event, eventBody(RobotEvent_RobotMoveControlStopDone, 0, "")))
      .reply(ruko::test::moveControlBody(1));
  // The first reply refuses the command, so this call reports the slow stop's failure code.
  EXPECT_EQ(engine->robotMoveControlService(type), ErrCode_moveControlSlowStopFailed);
  EXPECT_EQ(log.count("sdk log: user ready call Motion-Control-SlowStop.", LL_INFO), 1);
  EXPECT_EQ(engine->robotMoveControlService(type), ErrnoSucc);
  // No done event: the stop's wait runs out.
  EXPECT_EQ(engine->robotMoveControlService(type), ErrCode_Failed);
  EXPECT_EQ(log.count("sdk log: Waiting Motion-Control-Done event has timed out", LL_ERROR), 1);
  // All three calls reached the fake, and none was treated as an undefined command.
  EXPECT_EQ(fake.receivedOfType(type).size(), 3u);
  EXPECT_EQ(log.count("Motion-Control command Undefined."), 0);
}

// ---- Status and configuration ----------------------------------------------------------------------------

TEST_F(ControllerServices, CollisionGradeIsVerifiedByReadingItBack) {
  connect();
  fake.on(CMT::CommunicationType_SetRobotCollisionGrade).reply(commonResultBody(0));
  // The first read-back reports grade 4 against the requested 5, and the second reports 5. One
  // mismatch warning appears, followed by success.
  fake.on(CMT::CommunicationType_GetRobotCollisionCurrent)
      .reply(ruko::test::collisionCurrentBody(4))
      .reply(ruko::test::collisionCurrentBody(5));
  EXPECT_EQ(engine->setRobotCollisionClassService(5), 0);
  EXPECT_EQ(log.count("sdk log: Real-time robot collision level does not match expectations, number times:1", LL_WARN),
            1);

  log.clear();
  // Only grade 4 is scripted while 6 is requested. The test expects three mismatch warnings and
  // then ErrCode_Failed.
  fake.on(CMT::CommunicationType_GetRobotCollisionCurrent).reply(ruko::test::collisionCurrentBody(4));
  EXPECT_EQ(engine->setRobotCollisionClassService(6), ErrCode_Failed);
  EXPECT_EQ(log.count("does not match expectations, number times:", LL_WARN), 3);
}

TEST_F(ControllerServices, GetWithServerCodeFourKeepsTheDecodedOutput) {
  connect();
  const double joints[6] = {1, 2, 3, 4, 5, 6};
  // The trailing 4 is a server code in the reply. The call returns ErrCode_RealRobotNoExist, yet
  // the joint angles still reach the output.
  fake.on(CMT::CommunicationType_GetRobotJointAngle).reply(ruko::test::jointAngleBody(joints, 4));
  JointParam got{};
  EXPECT_EQ(engine->getCurrentJointAngle(got), ErrCode_RealRobotNoExist);
  EXPECT_EQ(got.jointPos[5], 6.0);
}

TEST_F(ControllerServices, UndecodableRepliesGiveEachMembersCodeAndLine) {
  connect();
  // The same one-byte undecodable reply is sent to five getters. Some of them report
  // ErrCode_CreateRequestFailed and others ErrCode_ResolveResponseFailed, each with its own error
  // line.
  const struct {
    int type;
    std::function<int()> call;
    int code;
    const char* line;
  } cases[] = {
      {CMT::CommunicationType_GetRobotTcpParam,
       [&] {
         RobotTcpParam p{};
         return engine->getTcpParamService(p);
       },
       ErrCode_CreateRequestFailed, "sdk log: Resolve tcpParam response failed."},
      {CMT::CommunicationType_GetRobotMode,
       [&] {
         RobotWorkMode m{};
         return engine->getRobotWorkModeService(m);
       },
       ErrCode_ResolveResponseFailed, "sdk log: Resolve robotWorkMode response failed."},
      {CMT::CommunicationType_GetRobotJointStatus,
       [&] {
         JointStatus s[6];
         return engine->getRobotJointStatus(s, 6);
       },
       ErrCode_ResolveResponseFailed, "sdk log: Resolve jointStatus response failed."},
      {CMT::CommunicationType_getRobotJointsParameter,
       [&] {
         RobotJointsParameter p{};
         return engine->getRobotJointsParameter(p);
       },
       ErrCode_CreateRequestFailed, "sdk log: Resolve jointsParameter response failed."},
      {CMT::CommunicationType_getEnableJoint1Rot360Flag,
       [&] {
         bool f = false;
         return engine->getJoint1Rotate360EnableFlag(f);
       },
       ErrCode_CreateRequestFailed, "sdk log: Resolve getEnableJoint1Rot360Flag response failed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Re-scripted per case, so each getter gets one undecodable reply of its own type.
    fake.on(c.type).reply("\x08");
    log.clear();
    EXPECT_EQ(c.call(), c.code);
    EXPECT_EQ(log.count(c.line, LL_ERROR), 1);
  }
}

TEST_F(ControllerServices, SafetyIoSendsEachByteAsOneInteger) {
  connect();
  fake.on(CMT::CommunicationType_SafetyIoAbout_setRobotOrpeError).reply(commonResultBody(0));
  uint8_t bytes[16];
  // Values are i*17, covering 0 to 255 in steps (for example i=15 gives 255), so each byte lands
  // in the message intact.
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(i * 17);
  ASSERT_EQ(engine->setRobotOrpeError(bytes, 16), 0);
  ruko::robot::communication::protoSafeCommunicationParam sent;
  // Decodes the body the fake actually received and checks one uint32 param per byte, in order.
  ASSERT_TRUE(
      sent.ParseFromString(fake.receivedOfType(CMT::CommunicationType_SafetyIoAbout_setRobotOrpeError)[0].body));
  ASSERT_EQ(sent.param_size(), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(sent.param(i), static_cast<uint32_t>(i * 17));
}

// ---- Pushes ----------------------------------------------------------------------------------------------------

struct PushLog {
  std::mutex mutex;
  std::vector<JointStatus> status;
  std::vector<wayPoint_S> waypoints;
  std::vector<double> speeds;
  std::vector<int> progress;
};

TEST_F(ControllerServices, PushesAreDecodedForTheirCallbacks) {
  PushLog got;
  // All four callbacks are registered before connecting, so no push can arrive before its handler
  // exists.
  engine->robotServiceRegisterRealTimeJointStatusCallbackService(
      [](const JointStatus* s, int count, void* arg) {
        auto* g = static_cast<PushLog*>(arg);
        std::lock_guard<std::mutex> lock(g->mutex);
        g->status.assign(s, s + count);
      },
      &got);
  engine->robotServiceRegisterRealTimeRoadPointCallbackService(
      [](const wayPoint_S* w, void* arg) {
        auto* g = static_cast<PushLog*>(arg);
        std::lock_guard<std::mutex> lock(g->mutex);
        g->waypoints.push_back(*w);
      },
      &got);
  engine->robotServiceRegisterRealTimeEndSpeedCallbackService(
      [](double v, void* arg) {
        auto* g = static_cast<PushLog*>(arg);
        std::lock_guard<std::mutex> lock(g->mutex);
        g->speeds.push_back(v);
      },
      &got);
  engine->robotServiceRegisterMovepProgressNotifyCallbackService(
      [](int n, void* arg) {
        auto* g = static_cast<PushLog*>(arg);
        std::lock_guard<std::mutex> lock(g->mutex);
        g->progress.push_back(n);
      },
      &got);
  connect();
  const double joints[6] = {0.1, -0.2, 0.3, -0.4, 0.5, -0.6};
  fake.push(CMT::CommunicationType_RealTimeJointStatus, ruko::test::jointStatusBody(10));
  fake.push(CMT::CommunicationType_RealTimeRobotJointAngle, ruko::test::jointAngleBody(joints));
  fake.push(CMT::CommunicationType_RealTimeRobotEndSpeed, ruko::test::generalIntBody({250}));
  fake.push(CMT::CommunicationType_MovepProgressNotify, ruko::test::generalIntBody({7}));
  // Joint 2 is NaN. Per the checks below, this push yields no waypoint but one error line instead.
  const double unreachable[6] = {0, std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 0};
  fake.push(CMT::CommunicationType_RealTimeRobotJointAngle, ruko::test::jointAngleBody(unreachable));
  fake.push(CMT::CommunicationType_RealTimeRobotEndSpeed, "not a message");
  // The undecodable end-speed push is the last one sent. Waiting for its error line is how the
  // test knows the earlier pushes have been handled.
  ASSERT_TRUE(waitFor([&] { return log.contains("sdk log: Resolve realtime end speed info failed."); }));
  std::lock_guard<std::mutex> lock(got.mutex);
  ASSERT_EQ(got.status.size(), 6u);
  EXPECT_EQ(got.status[5].jointCurrentI, 15);
  ASSERT_EQ(got.waypoints.size(), 1u) << "angles without forward kinematics gave a waypoint";
  EXPECT_EQ(log.count("sdk log: Realtime joint angles have no forward kinematics; waypoint not delivered.", LL_ERROR),
            1);
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(got.waypoints[0].jointpos[i], joints[i]);
  // The pushed integer 250 is expected to reach the callback as 0.25.
  EXPECT_EQ(got.speeds, std::vector<double>{0.25});
  EXPECT_EQ(got.progress, std::vector<int>{7});
}

TEST_F(ControllerServices, EventsReachTheEventThreadAndItsCallbackInOrder) {
  connect();
  // Fifty events with codes 0 to 49. The callback must see each one, in the order pushed.
  for (int i = 0; i < 50; ++i) fake.push(CMT::CommunicationType_Event, eventBody(RobotEvent_User, i, "n"));
  ASSERT_TRUE(waitFor([&] { return eventCount() == 50; }));
  std::lock_guard<std::mutex> lock(eventMutex);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(events[static_cast<size_t>(i)].eventCode, i);
}

// ---- Destruction from inside a callback ----------------------------------------------------------------

TEST_F(ControllerServices, DestroyedFromItsOwnCallbacks) {
  fake.on(0).allowUnused();
  // Covers both threads the engine calls back on: the event callback and the joint-status push
  // callback.
  for (bool onEventThread : {true, false}) {
    SCOPED_TRACE(onEventThread ? "event thread" : "receive thread");
    FakeController server;
    // The holder owns the engine so that a callback can reset the unique_ptr from inside the
    // engine's own thread. The gone flag tells the test that the reset has returned.
    struct Holder {
      std::unique_ptr<RobotControlServices> engine;
      std::atomic<bool> gone{false};
    } holder;
    holder.engine = std::make_unique<RobotControlServices>();
    if (onEventThread) {
      holder.engine->robotServiceRegisterRobotEventInfoCallbackService(
          [](const RobotEventInfo*, void* arg) {
            auto* h = static_cast<Holder*>(arg);
            h->engine.reset();
            h->gone = true;
          },
          &holder);
    } else {
      holder.engine->robotServiceRegisterRealTimeJointStatusCallbackService(
          [](const JointStatus*, int, void* arg) {
            auto* h = static_cast<Holder*>(arg);
            h->engine.reset();
            h->gone = true;
          },
          &holder);
    }
    holder.engine->setServerPort(server.port());
    ASSERT_EQ(holder.engine->connectRobotServer(), 0);
    ASSERT_TRUE(server.waitForConnections(1));
    if (onEventThread) {
      server.push(CMT::CommunicationType_Event, eventBody(RobotEvent_User, 1, ""));
    } else {
      // A burst of 20 pushes is sent so that more joint-status packets are arriving while the
      // callback destroys the engine.
      server.pushBurst(CMT::CommunicationType_RealTimeJointStatus, ruko::test::jointStatusBody(1), 20);
    }
    ASSERT_TRUE(waitFor([&] { return holder.gone.load(); }));
    // After destruction from its own callback, the engine must still close its connection, which
    // the server observes as the client going away.
    EXPECT_TRUE(server.waitForClientGone());
  }
}

}  // namespace
