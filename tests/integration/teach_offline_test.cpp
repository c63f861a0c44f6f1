// Teach moves, the offline track, the CAN-bus pass-through, identification trajectories and the reduced-mode
// parameters: what goes on the wire (against the fake) and what the arm does (against the simulator).
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "codec/protoencodedecode.h"
#include "controller_bodies.h"
#include "fake_controller.h"
#include "fake_session.h"
#include "log_capture.h"
#include "motion/robotmoveservice.h"
#include "robotcommon.pb.h"
#include "robotcommunication.pb.h"
#include "ruko_sdk/serviceinterface.h"
#include "sim_session.h"
#include "simulator.h"
#include "transport/robotcontrolservices.h"
#include "util/timing.h"

using namespace std::chrono_literals;
using namespace ruko_robot_namespace;
using ruko::test::commonResultBody;
using ruko::test::FakeController;
using ruko::test::waitFor;
using CMT = CommunicationMateType;

namespace {

constexpr int kTeachStart = CMT::CommunicationType_RobotTeachMoveStart;
constexpr int kOfflineAppend = CMT::CommunicationType_OfflineTrackWaypointAppend;
constexpr int kCanbusPosition = CMT::CommunicationType_SetRobotPosData2Canbus;
constexpr int kReducePara = CMT::CommunicationType_setReduceParameter;
constexpr int kIdentification = CMT::CommunicationType_StartupOfflineExcitTraj;

std::vector<wayPoint_S> wayPoints(size_t n) {
  std::vector<wayPoint_S> out(n);
  for (size_t i = 0; i < n; ++i) {
    out[i].orientation = Ori{1, 0, 0, 0};
    out[i].jointpos[0] = 0.001 * static_cast<double>(i);
  }
  return out;
}

// A joint-angle file of `lines` waypoints (joint 1 rising from 0.1), plus any extra text at the end.
std::string jointFile(const std::string& name, int lines, const std::string& extra = "") {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream out(path);
  for (int i = 0; i < lines; ++i) out << 0.1 + 0.0001 * i << ", 0.2,0.3 , 0, 0.1,0\n";
  out << extra;
  return path;
}

// ---- On the wire ----------------------------------------------------------------------------------------------

class TeachOnFake : public ruko::test::FakeSession {
 protected:
  TeachOnFake() : FakeSession(ruko::fastTiming()) {}

  void SetUp() override {
    ruko::test::FakeSession::SetUp();
    if (HasFatalFailure()) return;
    for (int type : {kTeachStart, kOfflineAppend, kCanbusPosition, kReducePara, kIdentification}) {
      fake.on(type).reply(commonResultBody(0)).allowUnused();
    }
  }

  size_t sent(int type) const { return fake.receivedOfType(type).size(); }

  RobotMoveService move{engine.get()};
};

TEST_F(TeachOnFake, TeachStartSendsTheAxisModeTrackingAndDirection) {
  JointVelcAccParam jointVelc{};
  for (double& v : jointVelc.jointPara) v = 0.7;
  ASSERT_EQ(move.setMoveJointMaxVelc(jointVelc), 0);
  ASSERT_EQ(move.setMoveEndMaxLineVelc(0.3), 0);
  const struct {
    teach_mode mode;
    bool direction;
    move_mode moveMode;
  } cases[] = {{MOV_Z, true, MODEL}, {JOINT3, false, MODEJ}, {JOINT1, true, MODEJ},
               {ROT_X, false, MODEL}, {NO_TEACH, true, MODEJ}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(move.robotTeachStart(c.mode, c.direction), 0);
    ruko::robot::common::RobotTeachMove message;
    ASSERT_TRUE(message.ParseFromString(fake.receivedOfType(kTeachStart).back().body));
    RobotMoveProfile profile{};
    ASSERT_TRUE(ProtoEncodeDecode::ProtoRobotMoveProfileType2RukoType(message.move_profile(), profile));
    EXPECT_EQ(profile.moveMode, c.moveMode);
    EXPECT_EQ(profile.subMoveMode, TRACKING);
    EXPECT_EQ(profile.teachMode, c.mode);
    EXPECT_EQ(profile.circularLoopTimes, c.direction ? 1 : 0);
    EXPECT_FALSE(profile.relativeMove.ena);
    // A joint teach runs under the joint limits, a Cartesian one under the end limits.
    EXPECT_DOUBLE_EQ(profile.maxVelc.cartPara[0], c.moveMode == MODEJ ? 0.7 : 0.3);
    EXPECT_EQ(message.coordinatesystemtype(), BaseCoordinate);
  }
}

TEST_F(TeachOnFake, WhatTheWireCannotCarryIsRefusedUnsent) {
  EXPECT_EQ(move.robotTeachStart(static_cast<teach_mode>(13), true), ErrCode_ParamError);
  EXPECT_EQ(move.robotTeachStart(static_cast<teach_mode>(-1), true), ErrCode_ParamError);
  EXPECT_EQ(log.count("sdk log: Move mode, track kind or teach mode cannot be sent.", LL_ERROR), 2);

  double acc[6] = {1, 1, 1, 1, 1, 1};
  double nanAcc[6] = {1, 1, std::nan(""), 1, 1, 1};
  const struct {
    double jerk;
    const double* acc;
    int size;
    int expected;
  } reduce[] = {{0.1, acc, 6, 0},       {20, acc, 6, 0},           {20.5, acc, 6, ErrCode_ParamError},
                {1, acc, 5, ErrCode_ParamError}, {0.09, acc, 6, ErrCode_ParamError},
                {std::nan(""), acc, 6, ErrCode_ParamError}, {1, nanAcc, 6, ErrCode_ParamError},
                {1, nullptr, 6, ErrCode_ParamError}};
  size_t expectedSent = 0;
  for (const auto& c : reduce) {
    SCOPED_TRACE(c.jerk);
    EXPECT_EQ(move.setReducePara(c.jerk, c.acc, c.size), c.expected);
    if (c.expected == 0) ++expectedSent;
    EXPECT_EQ(sent(kReducePara), expectedSent);
  }
  ruko::robot::communication::ProtoCommunicationDoubleVector values;
  ASSERT_TRUE(values.ParseFromString(fake.receivedOfType(kReducePara).back().body));
  EXPECT_EQ(std::vector<double>(values.value().begin(), values.value().end()),
            (std::vector<double>{20, 1, 1, 1, 1, 1, 1}));

  EXPECT_EQ(move.startupOfflineExcitTraj(nullptr, Dyn_identify_traj_robot, 0, false), ErrCode_ParamError);
  EXPECT_EQ(move.startupOfflineExcitTraj("f", static_cast<Robot_Dyn_identify_traj>(4), 0, false), ErrCode_ParamError);
  EXPECT_EQ(sent(kIdentification), 0u);
}

TEST_F(TeachOnFake, OfflineBlocksUpToTheCapAreSentWithAZeroProfile) {
  EXPECT_EQ(move.offlineTrackWaypointAppend(wayPoints(RobotMoveService::kMaxOfflineTrackBlock)), 0);
  ASSERT_EQ(sent(kOfflineAppend), 1u);
  ruko::robot::common::RobotMove message;
  ASSERT_TRUE(message.ParseFromString(fake.receivedOfType(kOfflineAppend).back().body));
  EXPECT_EQ(message.roadpointvector_size(), 5000);
  EXPECT_DOUBLE_EQ(message.roadpointvector(4999).jointpos(0), 4.999);
  RobotMoveProfile profile{};
  ProtoEncodeDecode::ProtoRobotMoveProfileType2RukoType(message.move_profile(), profile);
  EXPECT_EQ(profile.moveMode, NO_MOVEMODE);
  EXPECT_EQ(profile.toolInEndOrientation.w, 0.0);
  EXPECT_EQ(profile.maxVelc.jointPara[0], 0.0);

  EXPECT_EQ(move.offlineTrackWaypointAppend(wayPoints(5001)), ErrCode_ParamError);
  std::vector<wayPoint_S> bad = wayPoints(3);
  bad[1].jointpos[4] = std::nan("");
  EXPECT_EQ(move.offlineTrackWaypointAppend(bad), ErrCode_ParamError);
  bad[1].jointpos[4] = 0;
  bad[2].cartPos.position.y = INFINITY;
  EXPECT_EQ(move.setRobotPosData2Canbus(bad), ErrCode_ParamError);
  EXPECT_EQ(sent(kOfflineAppend), 1u);
  EXPECT_EQ(sent(kCanbusPosition), 0u);
}

// ---- On the simulator -----------------------------------------------------------------------------------------

class TeachOnSimulator : public ruko::test::SimSession {
 protected:
  void SetUp() override { startAndLogin(ruko::test::simOptions(0.1)); }  // a move 50 ms, a joint jog 2 rad/s
};

TEST_F(TeachOnSimulator, JointTeachJogsItsJointUntilTheStop) {
  for (int axis = JOINT1; axis <= JOINT6; ++axis) {
    for (bool positive : {true, false}) {
      SCOPED_TRACE(std::to_string(axis) + (positive ? "+" : "-"));
      const std::array<double, 6> before = joints();
      const size_t j = static_cast<size_t>(axis - 1);
      ASSERT_EQ(robot->robotServiceTeachStart(static_cast<teach_mode>(axis), positive), 0);
      ASSERT_TRUE(waitFor([&] { return std::fabs(joints()[j] - before[j]) > 0.02; }));
      ASSERT_EQ(robot->robotServiceTeachStop(), 0);
      EXPECT_FALSE(sim->state().moving);
      const std::array<double, 6> after = joints();
      EXPECT_EQ(after[j] > before[j], positive);
      for (size_t other = 0; other < 6; ++other) {
        if (other != j) {
          EXPECT_EQ(after[other], before[other]);
        }
      }
      // Stopped: it stays there.
      std::this_thread::sleep_for(20ms);
      EXPECT_EQ(joints(), after);
    }
  }
  EXPECT_EQ(log.count("sdk log: call robotServiceTeachStart.", LL_INFO), 12);
  EXPECT_EQ(log.count("sdk log: call robotTeachStop.", LL_INFO), 12);
}

TEST_F(TeachOnSimulator, OfflineFileIsSentInBatchesAndPlayedToItsLastPoint) {
  const std::string file = jointFile("offline_4500.txt", 4500);
  ASSERT_EQ(robot->robotServiceOfflineTrackWaypointClear(), 0);
  ASSERT_EQ(robot->robotServiceOfflineTrackWaypointAppend(file.c_str()), 0);
  EXPECT_EQ(sent(kOfflineAppend), 3);  // 2000, 2000 and 500

  ASSERT_EQ(robot->robotServiceOfflineTrackMoveStartup(true), 0);
  EXPECT_NEAR(joints()[0], 0.1 + 0.0001 * 4499, 1e-9);
  EXPECT_NEAR(joints()[2], 0.3, 1e-9);

  // An empty track cannot be planned.
  ASSERT_EQ(robot->robotServiceOfflineTrackWaypointClear(), 0);
  EXPECT_EQ(robot->robotServiceOfflineTrackMoveStartup(true), ErrCodeOfflineTrajectoryPlanFailed);
  std::remove(file.c_str());
}

TEST_F(TeachOnSimulator, OfflineFilesThatCannotBeSentSendNothing) {
  const std::string empty = jointFile("offline_empty.txt", 0);
  const std::string shortLine = jointFile("offline_short.txt", 2500, "0.1,0.2,0.3\n");
  const std::string blankLine = jointFile("offline_blank.txt", 10, "\n0,0,0,0,0,0\n");
  const struct {
    const char* path;
    int expected;
    const char* line;
  } cases[] = {{empty.c_str(), ErrCode_Failed, "sdk log: Offline track file holds no waypoint."},
               {shortLine.c_str(), ErrCode_ParamError, "sdk log: joint angle line holds 3 of 6 numbers, lineIndex = 2501"},
               {blankLine.c_str(), ErrCode_ParamError, "sdk log: joint angle line holds 0 of 6 numbers, lineIndex = 11"},
               {"/nonexistent/track.txt", ErrCode_ParamError, "sdk log: file not exist."},
               {nullptr, ErrCode_ParamError, "sdk log: file not exist."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    log.clear();
    EXPECT_EQ(robot->robotServiceOfflineTrackWaypointAppend(c.path), c.expected);
    EXPECT_EQ(log.count(c.line, LL_ERROR), 1);
  }
  EXPECT_EQ(sent(kOfflineAppend), 0);
  std::remove(empty.c_str());
  std::remove(shortLine.c_str());
  std::remove(blankLine.c_str());
}

TEST_F(TeachOnSimulator, OfflineTrackStopEndsABlockingStart) {
  std::vector<wayPoint_S> track = wayPoints(2000);
  ASSERT_EQ(robot->robotServiceOfflineTrackWaypointAppend(track), 0);
  auto result = std::async(std::launch::async, [this] { return robot->robotServiceOfflineTrackMoveStartup(true); });
  ASSERT_TRUE(waitFor([&] { return sim->state().moving; }));
  EXPECT_EQ(robot->robotServiceOfflineTrackMoveStop(), 0);
  ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(result.get(), ErrCodeMoveEnterStopState);
  EXPECT_FALSE(sim->state().moving);
  EXPECT_LT(joints()[0], 1.999);

  // Non-blocking: returns once accepted; the stop then ends it where it is.
  ASSERT_EQ(robot->robotServiceOfflineTrackMoveStartup(false), 0);
  EXPECT_TRUE(sim->state().moving);
  EXPECT_EQ(robot->robotServiceOfflineTrackMoveStop(), 0);
  EXPECT_FALSE(sim->state().moving);
}

TEST_F(TeachOnSimulator, CanbusPositionsMoveTheArmOnlyInThatMode) {
  double angles[6] = {0.4, 0.1, 0.2, 0, 0.3, 0};
  EXPECT_NE(robot->robotServiceSetRobotPosData2Canbus(angles), 0);
  EXPECT_EQ(joints()[0], 0.0);

  ASSERT_EQ(robot->robotServiceEnterTcp2CanbusMode(), 0);
  EXPECT_EQ(robot->robotServiceSetRobotPosData2Canbus(angles), 0);
  EXPECT_EQ(joints()[0], 0.4);
  EXPECT_EQ(robot->robotServiceSetRobotPosData2Canbus(wayPoints(3)), 0);
  EXPECT_EQ(joints()[0], 0.002);
  double bad[6] = {0.4, std::nan(""), 0, 0, 0, 0};
  EXPECT_EQ(robot->robotServiceSetRobotPosData2Canbus(bad), ErrCode_ParamError);
  EXPECT_EQ(robot->robotServiceSetRobotPosData2Canbus(nullptr), ErrCode_ParamError);
  EXPECT_EQ(sent(kCanbusPosition), 3);

  ASSERT_EQ(robot->robotServiceLeaveTcp2CanbusMode(), 0);
  EXPECT_NE(robot->robotServiceSetRobotPosData2Canbus(angles), 0);
  EXPECT_EQ(joints()[0], 0.002);
}

TEST_F(TeachOnSimulator, IdentificationRunsThenItsResultsAreRead) {
  EXPECT_EQ(robot->startupOfflineExcitTrajService("excit.traj", Dyn_identify_traj_tool, 1, true), 0);
  std::vector<int> results;
  ASSERT_EQ(robot->getDynIdentifyResultsService(results), 0);
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results[0], 2000);
  EXPECT_EQ(results[5], 2005);
}

TEST_F(TeachOnSimulator, ReducedModeAndItsParameters) {
  EXPECT_FALSE(robot->robotServiceEnterRobotReduceMode());
  const double acc[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(robot->robotSetReducePara(2.5, acc, 6), 0);
  EXPECT_EQ(robot->robotSetReducePara(25, acc, 6), ErrCode_ParamError);
  EXPECT_FALSE(robot->robotServiceExitRobotReduceMode());
  ruko::sim::Fault refused;
  refused.errorCode = 2;
  sim->setFault(CMT::CommunicationType_enterRobotReduceMode, refused);
  EXPECT_TRUE(robot->robotServiceEnterRobotReduceMode());
}

}  // namespace
