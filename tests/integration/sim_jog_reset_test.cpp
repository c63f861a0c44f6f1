// The control channel's jog and reset (the web view's jog buttons and reset), with the library on the controller
// port: a jog moves one joint at the safe speed and never under a program's move; a reset ends a running move
// for its client and brings back the start state.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "control_channel.h"
#include "fake_controller.h"
#include "sim_session.h"

namespace {

using namespace ruko_robot_namespace;
using namespace std::chrono_literals;
using ruko::sim::ControlChannel;
using ruko::test::waitFor;

class JogAndReset : public ruko::test::SimSession {
 protected:
  JogAndReset() : SimSession(ruko::test::simMotionTiming()) {}

  void start(bool ready) {
    ruko::sim::Options options = ruko::test::simOptions(1.0);  // a move takes 500 ms: time to act during it
    options.ready = ready;
    options.joints = {0.0, -0.3, 1.2, 0.5, 1.2, 3.0};
    options.lifecycleStep = 10ms;
    ASSERT_NO_FATAL_FAILURE(startAndLogin(options));
  }

  std::string run(const std::string& line) { return ControlChannel::execute(*sim, line); }

  std::future<int> blockingMove(double joint1) {
    return std::async(std::launch::async, [this, joint1] {
      double joints[6] = {joint1, -0.3, 1.2, 0.5, 1.2, 3.0};
      return robot->robotServiceJointMove(joints, true);
    });
  }

  int startup() {
    ToolDynamicsParam tool{};
    ROBOT_SERVICE_STATE state{};
    return robot->rootServiceRobotStartup(tool, 6, true, true, 1000, state, true);
  }
};

TEST_F(JogAndReset, AJogMovesItsJointByTheStepAtTheSafeSpeed) {
  ASSERT_NO_FATAL_FAILURE(start(true));
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(run("jog 2 - 0.04"), "ok");
  EXPECT_TRUE(sim->state().moving);
  ASSERT_TRUE(waitFor([&] { return !sim->state().moving; }));
  // 0.04 rad at 0.2 rad/s: 200 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - began, 190ms);
  EXPECT_NEAR(sim->state().joints[1], -0.34, 1e-12);
  EXPECT_EQ(sim->state().joints[0], 0.0);
  // A jog repeated while one runs carries on from where the arm is; the latest move is the jog's.
  EXPECT_EQ(run("jog 1 +"), "ok");
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(run("jog 1 +"), "ok");
  ASSERT_TRUE(waitFor([&] { return !sim->state().moving; }));
  const double j1 = sim->state().joints[0];
  EXPECT_GT(j1, 0.06);
  EXPECT_LE(j1, 0.1 + 1e-12);
  const ruko::sim::Observation seen = sim->observe();
  ASSERT_EQ(seen.path.size(), 2u);
  EXPECT_EQ(seen.path.back()[0], j1);
  // The library reads where the jog left the arm.
  JointParam joints{};
  ASSERT_EQ(robot->robotServiceGetJointAngleInfo(joints), 0);
  EXPECT_NEAR(joints.jointPos[0], j1, 1e-9);
}

TEST_F(JogAndReset, AJogIsRefusedWhenTheArmMayNotMoveAndStopsAtTheJointRange) {
  ASSERT_NO_FATAL_FAILURE(start(true));
  struct Case {
    const char* line;
    const char* reply;
  } cases[] = {
      {"jog", "error usage: jog JOINT +|- [STEP]"},
      {"jog 1", "error usage"},
      {"jog 1 up", "error usage"},
      {"jog 1 + x", "error usage"},
      {"jog 0 +", "error jog: no joint 0 (1 to 6)"},
      {"jog 7 -", "error jog: no joint 7 (1 to 6)"},
      {"jog 1 + 0.5", "error jog: a jog step is above 0"},
      {"jog 1 + 0", "error jog: a jog step is above 0"},
      {"jog 1 + nan", "error"},
      {"jog 6 + 0.2", "ok"},  // from 3.0 up to the range's end (174 degrees), short of the step
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    EXPECT_EQ(run(k.line).compare(0, std::string(k.reply).size(), k.reply), 0) << run(k.line);
  }
  ASSERT_TRUE(waitFor([&] { return !sim->state().moving; }));
  EXPECT_NEAR(sim->state().joints[5], 3.036872898470133, 1e-12);
  EXPECT_EQ(run("jog 6 +"), "error jog: joint 6 is at its limit");
  EXPECT_EQ(run("jog 6 -").compare(0, 2, "ok"), 0);
  ASSERT_TRUE(waitFor([&] { return !sim->state().moving; }));

  // Never under a program's move, which goes on to its target.
  auto move = blockingMove(0.4);
  ASSERT_TRUE(waitFor([&] { return sim->state().moving; }));
  EXPECT_EQ(run("jog 1 +"), "error jog: the arm is moving under a program");
  ASSERT_EQ(move.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(move.get(), 0);
  EXPECT_NEAR(sim->state().joints[0], 0.4, 1e-12);

  EXPECT_EQ(run("estop"), "ok sent to 1");
  EXPECT_EQ(run("jog 1 +"), "error jog: the emergency stop is pressed");
  EXPECT_EQ(run("estop release"), "ok sent to 1");
  EXPECT_EQ(run("power-loss"), "ok sent to 1");
  EXPECT_EQ(run("jog 1 +"), "error jog: the arm is not started (start it up first)");
  EXPECT_NEAR(sim->state().joints[0], 0.4, 1e-12);
}

TEST_F(JogAndReset, AResetEndsTheRunningMoveAndBringsBackTheStartState) {
  ASSERT_NO_FATAL_FAILURE(start(false));
  ASSERT_EQ(startup(), 0);
  EXPECT_EQ(run("di 36 1"), "ok");
  EXPECT_EQ(run("ai 1 2.5"), "ok");
  auto move = blockingMove(1.5);
  ASSERT_TRUE(waitFor([&] { return sim->state().moving; }));
  EXPECT_EQ(run("reset"), "ok sent to 1");
  ASSERT_EQ(move.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(move.get(), 21300);  // the move's client is told it ended

  const ruko::sim::ArmState arm = sim->state();
  EXPECT_FALSE(arm.powerOn);
  EXPECT_FALSE(arm.brakeReleased);
  EXPECT_FALSE(arm.moving);
  EXPECT_EQ(arm.serviceState, 0);
  EXPECT_EQ(arm.joints, (std::array<double, 6>{0.0, -0.3, 1.2, 0.5, 1.2, 3.0}));
  EXPECT_EQ(sim->io().boardDI[36], 0u);
  EXPECT_EQ(sim->io().boardAI[1], 0.0f);
  EXPECT_TRUE(sim->observe().path.empty());
  // The move's arrival lapsed: the arm stays where the reset put it.
  std::this_thread::sleep_for(600ms);
  EXPECT_EQ(sim->state().joints[0], 0.0);
  // Still logged in; a move waits for a start-up as on a fresh simulator.
  double joints[6] = {0.2, -0.3, 1.2, 0.5, 1.2, 3.0};
  EXPECT_EQ(robot->robotServiceJointMove(joints, true), ErrCode_ResponseReturnError);
  ASSERT_EQ(startup(), 0);
  EXPECT_EQ(robot->robotServiceJointMove(joints, true), 0);
  // With no move running nobody is told.
  EXPECT_EQ(run("reset"), "ok sent to 0");
}

}  // namespace
