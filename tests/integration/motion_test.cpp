// Moves as conversations with the fake controller (what is sent, which event ends a blocking move, the
// races around the wait) and with the simulator (moves that take time, stop, pause and continue).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "codec/protoencodedecode.h"
#include "controller_bodies.h"
#include "fake_controller.h"
#include "fake_session.h"
#include "log_capture.h"
#include "motion/robotmoveservice.h"
#include "robotcommon.pb.h"
#include "ruko_sdk/serviceinterface.h"
#include "sim_session.h"
#include "simulator.h"
#include "transport/robotcontrolservices.h"
#include "util/timing.h"

using namespace std::chrono_literals;
using namespace ruko_robot_namespace;
using ruko::test::commonResultBody;
using ruko::test::eventBody;
using ruko::test::FakeController;
using ruko::test::FakePacket;
using ruko::test::waitFor;
using CMT = CommunicationMateType;

namespace {

// Message types used to script the fake's replies to move requests and to push events at the
// client.
constexpr int kMove = CMT::CommunicationType_RobotMove;
constexpr int kEvent = CMT::CommunicationType_Event;

// Makes a waypoint whose Cartesian x and first joint both equal x, so a decoded request shows
// which call sent it. Every other joint and the orientation's last three parts stay zero through
// value-initialisation.
wayPoint_S target(double x) {
  wayPoint_S w{};
  w.cartPos.position = Pos{x, 0.1, 0.3};
  w.orientation = Ori{1, 0, 0, 0};
  w.jointpos[0] = x;
  return w;
}

// What a move request carried.
struct SentMove {
  // Value-initialised, so the empty SentMove returned when no move arrived compares the same way
  // every time.
  RobotMoveProfile profile{};
  std::vector<wayPoint_S> wayPoints;
};

// Parses the body as a RobotMove message, then runs it through the library's own conversion, so
// the checks see what the codec reads back rather than raw protobuf fields. Failures are EXPECTs,
// so a bad packet still returns a partly filled SentMove and the test carries on.
SentMove decodeMove(const FakePacket& packet) {
  ruko::robot::common::RobotMove message;
  EXPECT_TRUE(message.ParseFromString(packet.body));
  SentMove sent;
  EXPECT_TRUE(ProtoEncodeDecode::RobotMovePatamTypeConversion(message, sent.profile, sent.wayPoints));
  return sent;
}

// Fake-controller session whose timing is the fake's default table with only motionControlWait
// replaced by 300 ms.
class MotionOnFake : public ruko::test::FakeSession {
 protected:
  MotionOnFake()
      : FakeSession([] {
          ruko::TimingTable t = ruko::test::fakeTiming();
          t.motionControlWait = 300ms;
          return t;
        }()) {}

  // A blocking joint move on another thread.
  std::future<int> blockingMove(wayPoint_S w = target(0.2)) {
    // Runs on its own thread so the test thread can push events while the move blocks. The lambda
    // is mutable so the captured copy of w is non-const and can be handed to robotJointMove.
    return std::async(std::launch::async, [this, w]() mutable { return move.robotJointMove(w, true); });
  }

  // A true result only means the future was not ready within `wait` (50 ms by default); it does
  // not prove the move keeps running after that.
  static bool stillRunning(std::future<int>& f, std::chrono::milliseconds wait = 50ms) {
    return f.wait_for(wait) == std::future_status::timeout;
  }

  // Decodes the newest RobotMove request. When none has arrived it records a failure and returns
  // an empty SentMove instead of calling back() on an empty vector.
  SentMove lastMove() {
    const auto moves = fake.receivedOfType(kMove);
    EXPECT_FALSE(moves.empty());
    return moves.empty() ? SentMove{} : decodeMove(moves.back());
  }

  // Built in the fixture body after the FakeSession base, so engine already exists when the
  // service takes its pointer.
  RobotMoveService move{engine.get()};
};

// Each row pushes one event into a waiting blocking move, then checks the return code and the one
// log line for that event. The rows show that event numbers outside the named ones are offset by
// 20000, for example 1299 returns 21299 and 2101 returns 22101, while 1300 returns the stop-state
// code.
TEST_F(MotionOnFake, BlockingMoveEndsWithTheMappedCodeOfItsEvent) {
  const struct {
    int event;
    int expected;
    const char* line;
  } cases[] = {
      {RobotEvent_atTrackTargetPos, ErrnoSucc, "sdk log: Success wait for the signal to arrive target positon."},
      {RobotEvent_socketDisconnected, ErrCode_SocketDisconnect, "sdk log: Network connection has been disconnected."},
      {RobotEvent_robotControllerError, ErrCode_robotControllerError,
       "sdk log: Motion interrupted by controller abnormal ."},
      {1001, 21001, "sdk log: Motion is interrupted by controller event. function return:21001 eventType=1001"},
      {1299, 21299, "by controller event. function return:21299 eventType=1299"},
      {2101, 22101, "sdk log: Motion is interrupted by hardware event. function return:22101 eventType=2101"},
      {2999, 22999, "by hardware event. function return:22999"},
      {1300, ErrCodeMoveEnterStopState, "sdk log: Motion is interrupted by stop the event. function return:21300"},
  };
  // Scripted once; the same reply answers the request of every row.
  fake.on(kMove).reply(commonResultBody(0));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    log.clear();
    // The count taken before this row's move lets the wait below notice this row's request rather
    // than an earlier one.
    const size_t before = fake.receivedOfType(kMove).size();
    auto result = blockingMove();
    ASSERT_TRUE(waitFor([&] { return fake.receivedOfType(kMove).size() > before; }));
    // Waiting for the response log line makes sure the event is pushed only after the move has
    // begun waiting for its end. The case where the event overtakes the reply is the next test.
    ASSERT_TRUE(waitFor([&] { return log.contains("Successfully waited for a robotMove response"); }));
    // Shows the move did not end before any event was pushed.
    EXPECT_TRUE(stillRunning(result));
    fake.push(kEvent, eventBody(c.event, 0, "scripted"));
    ASSERT_EQ(result.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(result.get(), c.expected);
    // Exactly one line per row, because the log is cleared at the top of each iteration.
    EXPECT_EQ(log.count(c.line), 1);
    EXPECT_EQ(log.count("sdk log: User call motion interface finish.", LL_INFO), 1);
  }
  // Events the move-finish queue never holds, read as if they were: the catch-all row.
  EXPECT_EQ(RobotMoveService::moveOutcome(RobotEventInvalid), ErrCodeMoveInterruptedByEvent);
  // The catch-all mapping is reached by calling moveOutcome directly; the assertion expects its
  // single error line with the code 21301.
  EXPECT_EQ(log.count("sdk log: Motion is interrupted by event. function return:21301 eventType=1000", LL_ERROR), 1);
}

// The event is framed ahead of the move's reply in one write. The blocking move must still take
// that event as its outcome instead of waiting for one that already came.
TEST_F(MotionOnFake, EventThatOvertakesTheResponseIsTheOutcome) {
  const struct {
    int event;
    int expected;
  } cases[] = {{RobotEvent_atTrackTargetPos, ErrnoSucc}, {1001, 21001}, {RobotEventMoveEnterStopState, 21300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    log.clear();
    // The event leaves right before the reply.
    fake.on(kMove).replyRaw(ruko::test::framePacket(kEvent, eventBody(c.event, 0, "early")) +
                            ruko::test::framePacket(kMove, commonResultBody(0)));
    auto result = blockingMove();
    ASSERT_EQ(result.wait_for(3s), std::future_status::ready) << "the early event was lost";
    EXPECT_EQ(result.get(), c.expected);
    // Only an early arrival event logs the info line about the signal before the response; the
    // other two rows must not log it.
    EXPECT_EQ(log.count("sdk log: atTrackTargetPos singal before the response appears", LL_INFO),
              c.event == RobotEvent_atTrackTargetPos ? 1 : 0);
  }
}

// For 100 ms the waiter is woken again and again with no event; each time the move must go back to
// waiting. A later real arrival must still end it with success.
TEST_F(MotionOnFake, SpuriousWakeUpWaitsAgain) {
  fake.on(kMove).reply(commonResultBody(0));
  auto result = blockingMove();
  ASSERT_TRUE(waitFor([&] { return log.contains("Successfully waited for a robotMove response"); }));
  const auto until = std::chrono::steady_clock::now() + 100ms;
  while (std::chrono::steady_clock::now() < until) {
    engine->moveEndWaiter().wakeWithoutEnd();
    ASSERT_TRUE(stillRunning(result, 5ms)) << "a wake-up without an event ended the move";
  }
  fake.push(kEvent, eventBody(RobotEvent_atTrackTargetPos, 0, ""));
  ASSERT_EQ(result.wait_for(3s), std::future_status::ready);
  EXPECT_EQ(result.get(), ErrnoSucc);
  // No catch-all code in the log, so none of the bare wake-ups was read as an unknown event.
  EXPECT_EQ(log.count("function return:21301"), 0);
}

// A non-blocking move's arrival event is consumed and logged as a disruption. The blocking move
// sent after it must not end on that stale arrival, only on its own.
TEST_F(MotionOnFake, NonBlockingMoveThenBlockingOneIgnoresTheFirstArrival) {
  fake.on(kMove).reply(commonResultBody(0));
  wayPoint_S first = target(0.1);
  EXPECT_EQ(move.robotJointMove(first, false), ErrnoSucc);
  EXPECT_EQ(log.count("sdk log: User non-blocking call motion interface.", LL_INFO), 1);
  fake.push(kEvent, eventBody(RobotEvent_atTrackTargetPos, 0, "first move"));
  // Waiting for this line makes sure the first event was handled before the second move starts, so
  // the two cannot race.
  ASSERT_TRUE(waitFor([&] { return log.contains("Event caused motion disruption. type:22 desc:first move"); }));

  auto result = blockingMove(target(0.2));
  // Both moves' requests and both responses must be in before the check that the second move is
  // still waiting.
  ASSERT_TRUE(waitFor([&] { return fake.receivedOfType(kMove).size() == 2; }));
  ASSERT_TRUE(waitFor([&] { return log.count("Successfully waited for a robotMove response") == 2; }));
  EXPECT_TRUE(stillRunning(result)) << "ended by the first move's arrival";
  fake.push(kEvent, eventBody(RobotEvent_atTrackTargetPos, 0, "second move"));
  ASSERT_EQ(result.wait_for(3s), std::future_status::ready);
  EXPECT_EQ(result.get(), ErrnoSucc);
}

// Called on the test thread itself: a server code of 2 must make the blocking call return an error
// at once. If it waited for an event instead, the test would hang here.
TEST_F(MotionOnFake, RefusedMoveReturnsAtOnceWithoutWaiting) {
  fake.on(kMove).reply(commonResultBody(2));
  wayPoint_S w = target(0.1);
  const int result = move.robotJointMove(w, true);
  EXPECT_NE(result, ErrnoSucc);
  EXPECT_EQ(log.count("sdk log: robotMoveInterface return false, because server return false.", LL_ERROR), 1);
  // The logged ret value must be the very code the call returned.
  EXPECT_EQ(log.count("function-sendRequestCheckResponseResult return false. ret=" + std::to_string(result)), 1);
}

// Two ways a waiting move ends with SocketDisconnect: the fake closing the connection, and the
// client logging out.
TEST_F(MotionOnFake, LostConnectionAndLogoutEndABlockingMove) {
  fake.on(kMove).reply(commonResultBody(0));
  auto closed = blockingMove();
  ASSERT_TRUE(waitFor([&] { return log.contains("Successfully waited for a robotMove response"); }));
  fake.closeConnection();
  ASSERT_EQ(closed.wait_for(3s), std::future_status::ready);
  EXPECT_EQ(closed.get(), ErrCode_SocketDisconnect);

  log.clear();
  // Disconnect, point the engine at the fake's port and reconnect, so the second half starts from
  // a live session.
  engine->disconnectRobotServer();
  engine->setServerPort(fake.port());
  ASSERT_EQ(engine->connectRobotServer(), 0);
  auto loggedOut = blockingMove();
  ASSERT_TRUE(waitFor([&] { return log.contains("Successfully waited for a robotMove response"); }));
  // The logout itself succeeds, and the move that was waiting wakes with the disconnect code.
  EXPECT_EQ(engine->logoutService(), 0);
  ASSERT_EQ(loggedOut.wait_for(3s), std::future_status::ready);
  EXPECT_EQ(loggedOut.get(), ErrCode_SocketDisconnect);
}

// With zero or one waypoint a track is refused and nothing is sent. With two, MOVEP is printed as
// a line move and sent as MODEL with one waypoint. With three, the circle and spline profiles are
// checked.
TEST_F(MotionOnFake, TrackMoveDependsOnTheNumberOfWaypoints) {
  fake.on(kMove).reply(commonResultBody(0));
  EXPECT_EQ(move.robotTrackMove(CARTESIAN_MOVEP, false), ErrCode_MotionWaypointVetorSizeError);
  ASSERT_EQ(move.addWayPoint(target(0.1)), 0);
  EXPECT_EQ(move.robotTrackMove(CARTESIAN_MOVEP, false), ErrCode_MotionWaypointVetorSizeError);
  // One error line from each of the two refused calls.
  EXPECT_EQ(log.count("sdk log: Number of waypoints less than 3.", LL_ERROR), 2);
  EXPECT_TRUE(fake.receivedOfType(kMove).empty());

  wayPoint_S second = target(0.1);
  second.cartPos.position.y = 0.3;
  ASSERT_EQ(move.addWayPoint(second), 0);
  // The two-point notice goes to stdout, not to the log, so stdout is captured around the call.
  testing::internal::CaptureStdout();
  EXPECT_EQ(move.robotTrackMove(CARTESIAN_MOVEP, false), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "there is 2 point moveP will be MoveL \n");
  ASSERT_TRUE(fake.waitForReceived(1));
  SentMove sent = lastMove();
  EXPECT_EQ(sent.profile.moveMode, MODEL);
  // The single waypoint is the second one added: its y of 0.3 tells it apart from the first, which
  // otherwise has the same values.
  ASSERT_EQ(sent.wayPoints.size(), 1u);
  EXPECT_EQ(sent.wayPoints[0].cartPos.position.y, 0.3);

  wayPoint_S third = target(0.4);
  ASSERT_EQ(move.addWayPoint(third), 0);
  EXPECT_EQ(move.robotTrackMove(CIRCLE_ORI_ROTATED, false), 0);
  ASSERT_TRUE(waitFor([&] { return fake.receivedOfType(kMove).size() == 2; }));
  sent = lastMove();
  EXPECT_EQ(sent.profile.moveMode, MODEP);
  EXPECT_EQ(sent.profile.subMoveMode, ARC_CIR);
  // In the circle profile the blend radius is -1 and the loop count is 1.
  EXPECT_EQ(sent.profile.blendRadius, -1.0f);
  EXPECT_EQ(sent.profile.circularLoopTimes, 1);
  EXPECT_EQ(sent.wayPoints.size(), 3u);

  EXPECT_EQ(move.robotTrackMove(JOINT_UBSPLINEINTP, false), 0);
  ASSERT_TRUE(waitFor([&] { return fake.receivedOfType(kMove).size() == 3; }));
  sent = lastMove();
  EXPECT_EQ(sent.profile.subMoveMode, JOINT_UBSPLINEINTP);
  EXPECT_EQ(sent.profile.blendRadius, 0.1f);
  EXPECT_EQ(sent.profile.maxVelc.jointPara[5], 0.4363323129985824);
  // The list stays in place after the move.
  std::vector<wayPoint_S> list;
  move.getWayPointVector(list);
  EXPECT_EQ(list.size(), 3u);
}

// An out-of-range track kind (50), a CIRCLE track under MODEJ and teach mode 13 are each refused
// by the formatting step before anything is sent. That is three refusals with one error line each.
TEST_F(MotionOnFake, ProfilesTheWireCannotCarryAreRefusedWithNothingSent) {
  fake.on(kMove).reply(commonResultBody(0)).allowUnused();
  for (int i = 0; i < 3; ++i) {
    wayPoint_S w = target(0.1 * i);
    w.cartPos.position.z = 0.1 * i * i;
    ASSERT_EQ(move.addWayPoint(w), 0);
  }
  // Three waypoints are present, so the refusal comes from the track kind and not from the
  // waypoint count.
  EXPECT_EQ(move.robotTrackMove(static_cast<move_track>(50), true), ErrCode_ParamError);
  RobotMoveProfile profile;
  // Builds a profile from the current global settings with the given mode, track kind and teach
  // mode, then hands it straight to the formatting step.
  move.getCurrentMoveProfileRemoveOffset(MODEJ, CIRCLE, NO_TEACH, profile);
  EXPECT_EQ(move.moveProfileAndWaypointsFormatCommunication(CMT::CommunicationType_RobotMove, profile, {target(0.1)}),
            ErrCode_ParamError);
  move.getCurrentMoveProfileRemoveOffset(MODEJ, NO_TRACK, static_cast<teach_mode>(13), profile);
  EXPECT_EQ(move.moveProfileAndWaypointsFormatCommunication(CMT::CommunicationType_RobotMove, profile, {target(0.1)}),
            ErrCode_ParamError);
  EXPECT_EQ(log.count("sdk log: Move mode, track kind or teach mode cannot be sent.", LL_ERROR), 3);
  EXPECT_TRUE(fake.receivedOfType(kMove).empty());
}

// A relative offset whose x is infinite is accepted when it is set. Every move that uses it then
// fails with ErrCode_Failed and sends nothing, whether the offset comes from the global profile or
// from a per-call profile.
TEST_F(MotionOnFake, UnconvertibleRelativeOffsetRefusesTheMove) {
  fake.on(kMove).reply(commonResultBody(0)).allowUnused();
  MoveRelative relative{};
  relative.ena = true;
  relative.relativePosition[0] = std::numeric_limits<float>::infinity();
  relative.relativeOri = Ori{1, 0, 0, 0};
  CoordCalibrateByJointAngleAndTool end{};
  end.coordType = EndCoordinate;
  // Setting the offset succeeds; the failure only shows at move time.
  ASSERT_EQ(move.setMoveProfileRelativeParam(relative, end), 0);
  wayPoint_S w = target(0.1);
  EXPECT_EQ(move.robotJointMove(w, false), ErrCode_Failed);
  EXPECT_EQ(move.robotLineMove(w, true), ErrCode_Failed);

  MoveProfile_t perCall{};
  perCall.relative = relative;
  perCall.relativeOnCoord = end;
  perCall.endMaxLineVelc = 0.1;
  perCall.endMaxLineAcc = 0.1;
  EXPECT_EQ(move.robotLineMove(perCall, w, false), ErrCode_Failed);
  EXPECT_TRUE(fake.receivedOfType(kMove).empty());
}

// Arrival-ahead and jerk settings made globally must appear in the next joint move's profile. A
// per-call line profile must set the mode and the first Cartesian velocity entry.
TEST_F(MotionOnFake, GlobalProfileAndArrivalAheadReachTheWire) {
  fake.on(kMove).reply(commonResultBody(0));
  ASSERT_EQ(move.setArrivalAheadDistanceMode(0.02), 0);
  ASSERT_EQ(move.setJerkAccRatio(0.5), 0);
  wayPoint_S w = target(0.3);
  EXPECT_EQ(move.robotJointMove(w, false), 0);
  ASSERT_TRUE(fake.waitForReceived(1));
  SentMove sent = lastMove();
  EXPECT_EQ(sent.profile.moveMode, MODEJ);
  // A joint move goes out with sub-mode TRACKING.
  EXPECT_EQ(sent.profile.subMoveMode, TRACKING);
  EXPECT_EQ(sent.profile.arrivalAhead.arrivalAheadStat, arrival_ahead_distance);
  EXPECT_EQ(sent.profile.arrivalAhead.arrivalAheadThr, 0.02);
  ASSERT_EQ(sent.wayPoints.size(), 1u);
  EXPECT_EQ(sent.wayPoints[0].jointpos[0], 0.3);

  MoveProfile_t perCall{};
  perCall.endMaxLineVelc = 0.2;
  perCall.endMaxLineAcc = 0.3;
  perCall.relativeOnCoord.coordType = BaseCoordinate;
  EXPECT_EQ(move.robotLineMove(perCall, w, false), 0);
  ASSERT_TRUE(fake.waitForReceived(2));
  sent = lastMove();
  EXPECT_EQ(sent.profile.moveMode, MODEL);
  EXPECT_EQ(sent.profile.subMoveMode, NO_TRACK);
  EXPECT_EQ(sent.profile.maxVelc.cartPara[0], 0.2);
  // This second velocity entry is not set in perCall, which is value-initialised apart from the
  // three fields above.
  EXPECT_EQ(sent.profile.maxVelc.cartPara[1], 1.7453292519943295);
}

// Pause and slow stop each send their own request type. An unknown command value (7) still returns
// 0 but sends nothing, so exactly two packets arrive.
TEST_F(MotionOnFake, MoveControlSendsItsCommandAndUnknownValuesSendNothing) {
  fake.on(CMT::CommunicationType_RobotMoveControlType_Pause).reply(ruko::test::moveControlBody(2));
  fake.on(CMT::CommunicationType_SlowStopAndBoardEvent).reply(ruko::test::moveControlBody(2));
  EXPECT_EQ(move.robotMoveControl(RobotMovePause), 0);
  EXPECT_EQ(log.count("sdk log: user ready call move pause.", LL_INFO), 1);
  EXPECT_EQ(log.count("sdk log: user call move pause finish.", LL_INFO), 1);
  EXPECT_EQ(move.robotMoveSlowStop(true), 0);
  EXPECT_EQ(log.count("sdk log: user ready call move slow stop and board event.", LL_INFO), 1);
  EXPECT_EQ(move.robotMoveControl(static_cast<RobotMoveControlCommand>(7)), 0);
  EXPECT_EQ(fake.received().size(), 2u);
}

// With no connection at all, a NaN joint in either form of line move, and a null joint array for a
// joint move, are refused with ParamError. The refusal comes before the blocking-move log line is
// written.
TEST(MotionFacade, LinearMoveWithoutForwardKinematicsSendsNothing) {
  ruko::test::LogCapture log;
  ServiceInterface robot;
  double joints[6] = {std::nan(""), 0, 0, 0, 0, 0};
  EXPECT_EQ(robot.robotServiceLineMove(joints, true), ErrCode_ParamError);
  wayPoint_S w{};
  w.jointpos[2] = std::nan("");
  EXPECT_EQ(robot.robotServiceLineMove(w, true), ErrCode_ParamError);
  EXPECT_EQ(robot.robotServiceJointMove(nullptr, true), ErrCode_ParamError);
  EXPECT_EQ(log.count("sdk log: User blocking call motion interface."), 0);
}

// ---- Against the simulator -----------------------------------------------------------------------------------

class MotionOnSimulator : public ruko::test::SimSession {
 protected:
  // Session against the simulator using the simulator motion timing table.
  MotionOnSimulator() : SimSession(ruko::test::simMotionTiming()) {}

  // The 0.4 passed to simOptions scales simulated time; the trailing note gives the resulting
  // length of one move.
  void SetUp() override { startAndLogin(ruko::test::simOptions(0.4)); }  // a move takes 200 ms

  // Only joint 1's target varies, so each test sets how far joint 1 travels and the other joints
  // stay on fixed values.
  std::future<int> blockingJointMove(double joint1) {
    return std::async(std::launch::async, [this, joint1] {
      double joints[6] = {joint1, 0.2, 0.3, 0, 0.1, 0};
      return robot->robotServiceJointMove(joints, true);
    });
  }

  // Reads the simulator's own state, not anything the SDK reports.
  bool simMoving() { return sim->state().moving; }
};

// Joint, line and track moves each complete and leave joint 1 where they aimed, checked in the
// simulator to 1e-9 and, for the track, also through the SDK's current-waypoint query.
TEST_F(MotionOnSimulator, JointLinearAndTrackMovesArrive) {
  // A working pose, away from the singularities a straight line or a track could not pass.
  double joints[6] = {0.3, -0.3, 1.2, 0.5, 1.2, 0};
  EXPECT_EQ(robot->robotServiceJointMove(joints, true), 0);
  EXPECT_NEAR(sim->state().joints[0], 0.3, 1e-9);
  joints[0] = 0.1;
  EXPECT_EQ(robot->robotServiceLineMove(joints, true), 0);
  EXPECT_NEAR(sim->state().joints[0], 0.1, 1e-9);

  // Clearing first makes the track use only the three points added below.
  robot->robotServiceClearGlobalWayPointVector();
  for (double j1 : {0.0, 0.2, 0.5}) {
    // Joint 2 follows joint 1 along a line: j1 = 0, 0.2 and 0.5 give j2 = -0.3, -0.22 and -0.1.
    double p[6] = {j1, -0.3 + 0.4 * j1, 1.2, 0.5, 1.2, 0};
    ASSERT_EQ(robot->robotServiceAddGlobalWayPoint(p), 0);
  }
  EXPECT_EQ(robot->robotServiceTrackMove(CARTESIAN_MOVEP, true), 0);
  EXPECT_NEAR(sim->state().joints[0], 0.5, 1e-9);

  wayPoint_S now{};
  EXPECT_EQ(robot->robotServiceGetCurrentWaypointInfo(now), 0);
  EXPECT_NEAR(now.jointpos[0], 0.5, 1e-9);
}

TEST_F(MotionOnSimulator, PauseAndContinueDuringAMoveThenItArrives) {
  auto result = blockingJointMove(0.8);
  ASSERT_TRUE(waitFor([&] { return simMoving(); }));
  EXPECT_EQ(robot->rootServiceRobotMoveControl(RobotMovePause), 0);
  // Checked straight after the pause call returns, so the simulator must already have stopped by
  // then.
  EXPECT_FALSE(simMoving());
  const double pausedAt = sim->state().joints[0];
  // While paused the blocking call keeps waiting, and joint 1 stays exactly where it stopped.
  EXPECT_TRUE(result.wait_for(50ms) == std::future_status::timeout);
  EXPECT_EQ(sim->state().joints[0], pausedAt);
  EXPECT_EQ(robot->rootServiceRobotMoveControl(RobotMoveContinue), 0);
  ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(result.get(), 0);
  EXPECT_NEAR(sim->state().joints[0], 0.8, 1e-9);
}

// Each of the three stop calls ends a running blocking move with ErrCodeMoveEnterStopState and
// leaves the simulator still.
TEST_F(MotionOnSimulator, StopsEndABlockingMoveWithTheStopState) {
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    // Targets 0.9, 0.6 and 0.3, so every iteration asks for a different position.
    auto result = blockingJointMove(0.9 - 0.3 * kind);
    ASSERT_TRUE(waitFor([&] { return simMoving(); }));
    const int stop = kind == 0   ? robot->robotMoveStop()
                     : kind == 1 ? robot->robotMoveFastStop()
                                 : robot->rootServiceRobotMoveControl(RobotMoveStop);
    EXPECT_EQ(stop, 0);
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(result.get(), ErrCodeMoveEnterStopState);
    EXPECT_FALSE(simMoving());
  }
}

// A fault makes the simulator end the move with the given event. The rows expect the same mapping
// as on the fake, and 26 maps to the controller-error code.
TEST_F(MotionOnSimulator, InjectedFaultEndsTheMoveWithItsCode) {
  const struct {
    int event;
    int expected;
  } cases[] = {{1001, 21001}, {2101, 22101}, {26, ErrCode_robotControllerError}, {1300, ErrCodeMoveEnterStopState}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    ruko::sim::Fault fault;
    fault.moveEndEvent = c.event;
    sim->setFault(kMove, fault);
    auto result = blockingJointMove(0.4);
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(result.get(), c.expected);
  }
  // A fault carrying only an error code refuses the move request itself, so the blocking call
  // returns non-zero.
  ruko::sim::Fault refused;
  refused.errorCode = 2;
  sim->setFault(kMove, refused);
  auto result = blockingJointMove(0.1);
  ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
  EXPECT_NE(result.get(), 0);
}

// A slow joint speed keeps the move running long enough for the logout to land during the wait for
// the move's end.
TEST_F(MotionOnSimulator, LogoutEndsABlockingMove) {
  JointVelcAccParam slow{};
  for (double& v : slow.jointPara) v = 0.3;  // about a second of this move at this time scale
  ASSERT_EQ(robot->robotServiceSetGlobalMoveJointMaxVelc(slow), 0);
  auto result = blockingJointMove(0.7);
  // Once the move's reply is in: a logout while the request itself still waits for its reply does not end
  // that wait (it ends by the response time-out), only the wait for the move's end.
  ASSERT_TRUE(
      waitFor([&] { return log.contains("sdk log: Successfully waited for a robotMove response from the server."); }));
  EXPECT_EQ(robot->robotServiceLogout(), 0);
  ASSERT_EQ(result.wait_for(3s), std::future_status::ready);
  EXPECT_EQ(result.get(), ErrCode_SocketDisconnect);
}

}  // namespace

namespace {

// A captureless lambda cannot reach a local, so the count lives at namespace scope. It is atomic
// because the callback may run on a different thread from the test.
std::atomic<int> g_progressReports{0};

// A track reports each waypoint it passes; a joint move under low joint limits takes the time they give.
TEST_F(MotionOnSimulator, TrackReportsProgressAndLimitsSetTheDuration) {
  g_progressReports = 0;
  // Registered before the track so that every waypoint report from it is counted.
  robot->robotServiceRegisterMovepStepNumNotifyCallback([](int, void*) { ++g_progressReports; }, nullptr);
  // To the track's first point first, as a program does: a track from the upright pose would pass its singularity.
  double first[6] = {0.0, -0.3, 1.2, 0.5, 1.2, 0};
  // A joint move to the track's first point puts the arm in place before the Cartesian track
  // starts.
  ASSERT_EQ(robot->robotServiceJointMove(first, true), 0);
  robot->robotServiceClearGlobalWayPointVector();
  for (double j1 : {0.0, 0.2, 0.5, 0.7}) {
    double p[6] = {j1, -0.3 + 0.4 * j1, 1.2, 0.5, 1.2, 0};
    ASSERT_EQ(robot->robotServiceAddGlobalWayPoint(p), 0);
  }
  EXPECT_EQ(robot->robotServiceTrackMove(CARTESIAN_MOVEP, true), 0);
  // One report per waypoint reached after the start; the last comes before the arrival ends the move.
  EXPECT_EQ(g_progressReports.load(), 3);

  // At 0.5 rad/s on every joint, 1 rad of travel takes at least 2 s of simulated time, which is
  // 0.8 s at the 0.4 scale.
  JointVelcAccParam slow{};
  for (double& v : slow.jointPara) v = 0.5;
  ASSERT_EQ(robot->robotServiceSetGlobalMoveJointMaxVelc(slow), 0);
  double from[6] = {0, 0.2, 0.3, 0, 0.1, 0};
  // Starting from `from`, the timed move covers exactly 1 rad on joint 1 and nothing on the
  // others.
  ASSERT_EQ(robot->robotServiceJointMove(from, true), 0);
  double to[6] = {1.0, 0.2, 0.3, 0, 0.1, 0};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(robot->robotServiceJointMove(to, true), 0);
  // 1 rad at 0.5 rad/s is at least 2 s of simulated time, 0.8 s at this time scale.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 700ms);
}

// A line move carries only its target: its time comes from the way the flange travels from where it stands, so
// a slow line move lasts as long as the arm would take.
TEST_F(MotionOnSimulator, ASingleTargetLineMoveLastsAsLongAsItsDistanceAtItsSpeed) {
  // The flange distance comes from the SDK's forward kinematics at both poses, so the expected
  // duration does not depend on the arm's geometry being known here.
  double from[6] = {0.3, -0.3, 1.2, 0.5, 1.2, 0};
  ASSERT_EQ(robot->robotServiceJointMove(from, true), 0);
  double to[6] = {0.5, -0.3, 1.2, 0.5, 1.2, 0};
  wayPoint_S a{}, b{};
  ASSERT_EQ(robot->robotServiceRobotFk(from, 6, a), 0);
  ASSERT_EQ(robot->robotServiceRobotFk(to, 6, b), 0);
  const double distance =
      std::hypot(b.cartPos.position.x - a.cartPos.position.x, b.cartPos.position.y - a.cartPos.position.y,
                 b.cartPos.position.z - a.cartPos.position.z);
  // A distance above 0.05 m makes the bound below at least 0.4 * 0.05 / 0.05 = 0.4 s. For example,
  // 0.1 m gives 0.8 s, and with the 0.9 factor 0.72 s.
  ASSERT_GT(distance, 0.05);
  ASSERT_EQ(robot->robotServiceSetGlobalMoveEndMaxLineVelc(0.05), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(robot->robotServiceLineMove(to, true), 0);
  // At least distance / 0.05 m/s of simulated time, scaled by 0.4.
  const auto least = std::chrono::duration<double>(0.4 * distance / 0.05);
  EXPECT_GE(std::chrono::steady_clock::now() - start, least * 0.9);
}

}  // namespace
