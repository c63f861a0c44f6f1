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
#include "ruko_sdk/arm_kinematics.h"
#include "ruko_sdk/serviceinterface.h"
#include "sim_session.h"
#include "sim_teach.h"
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

// The message types the fake answers; each test counts them through sent() to tell what was sent
// and what was refused before sending.
constexpr int kTeachStart = CMT::CommunicationType_RobotTeachMoveStart;
constexpr int kOfflineAppend = CMT::CommunicationType_OfflineTrackWaypointAppend;
constexpr int kCanbusPosition = CMT::CommunicationType_SetRobotPosData2Canbus;
constexpr int kReducePara = CMT::CommunicationType_setReduceParameter;
constexpr int kIdentification = CMT::CommunicationType_StartupOfflineExcitTraj;

// n waypoints with an identity orientation and joint 1 equal to 0.001 * index, all other joints
// zero. Example: index 4999 gives 4.999, and the last of three gives 0.002.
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
  // Written under the test temporary directory. Line i holds joint 1 = 0.1 + 0.0001 * i, with
  // uneven spaces around the commas, so 4500 lines end at 0.5499.
  const std::string path = ::testing::TempDir() + name;
  std::ofstream out(path);
  for (int i = 0; i < lines; ++i) out << 0.1 + 0.0001 * i << ", 0.2,0.3 , 0, 0.1,0\n";
  out << extra;
  // The stream closes as it goes out of scope on return, so the file is complete before the caller
  // opens it.
  return path;
}

// ---- On the wire ----------------------------------------------------------------------------------------------

class TeachOnFake : public ruko::test::FakeSession {
 protected:
  TeachOnFake() : FakeSession(ruko::fastTiming()) {}

  void SetUp() override {
    ruko::test::FakeSession::SetUp();
    // A failed base setup leaves no session, so the stubs are not registered.
    if (HasFatalFailure()) return;
    for (int type : {kTeachStart, kOfflineAppend, kCanbusPosition, kReducePara, kIdentification}) {
      // Every type gets a success reply, and allowUnused keeps tests that never send a given type
      // from failing on it.
      fake.on(type).reply(commonResultBody(0)).allowUnused();
    }
  }

  // The number of messages of that type that the fake has received so far.
  size_t sent(int type) const { return fake.receivedOfType(type).size(); }

  // A move service over the session's engine, so its calls go to the fake.
  RobotMoveService move{engine.get()};
};

TEST_F(TeachOnFake, TeachStartSendsTheAxisModeTrackingAndDirection) {
  JointVelcAccParam jointVelc{};
  for (double& v : jointVelc.jointPara) v = 0.7;
  // Distinct joint (0.7) and end (0.3) limits let each case show which of the two limits the teach
  // profile carries.
  ASSERT_EQ(move.setMoveJointMaxVelc(jointVelc), 0);
  ASSERT_EQ(move.setMoveEndMaxLineVelc(0.3), 0);
  const struct {
    teach_mode mode;
    bool direction;
    move_mode moveMode;
  } cases[] = {{MOV_Z, true, MODEL},
               {JOINT3, false, MODEJ},
               {JOINT1, true, MODEJ},
               {ROT_X, false, MODEL},
               {NO_TEACH, true, MODEJ}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(move.robotTeachStart(c.mode, c.direction), 0);
    ruko::robot::common::RobotTeachMove message;
    // Only the latest teach message is parsed, so each case checks what it alone sent.
    ASSERT_TRUE(message.ParseFromString(fake.receivedOfType(kTeachStart).back().body));
    RobotMoveProfile profile{};
    ASSERT_TRUE(ProtoEncodeDecode::ProtoRobotMoveProfileType2RukoType(message.move_profile(), profile));
    EXPECT_EQ(profile.moveMode, c.moveMode);
    EXPECT_EQ(profile.subMoveMode, TRACKING);
    EXPECT_EQ(profile.teachMode, c.mode);
    // The jog direction travels in circularLoopTimes: 1 for positive, 0 for negative.
    EXPECT_EQ(profile.circularLoopTimes, c.direction ? 1 : 0);
    EXPECT_FALSE(profile.relativeMove.ena);
    // A joint teach runs under the joint limits, a Cartesian one under the end limits.
    EXPECT_DOUBLE_EQ(profile.maxVelc.cartPara[0], c.moveMode == MODEJ ? 0.7 : 0.3);
    EXPECT_EQ(message.coordinatesystemtype(), BaseCoordinate);
  }
}

TEST_F(TeachOnFake, WhatTheWireCannotCarryIsRefusedUnsent) {
  // One value above and one below the range the wire can carry; both are refused before sending
  // and log one line each.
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
  } reduce[] = {{0.1, acc, 6, 0},
                {20, acc, 6, 0},
                {20.5, acc, 6, ErrCode_ParamError},
                {1, acc, 5, ErrCode_ParamError},
                {0.09, acc, 6, ErrCode_ParamError},
                {std::nan(""), acc, 6, ErrCode_ParamError},
                {1, nanAcc, 6, ErrCode_ParamError},
                {1, nullptr, 6, ErrCode_ParamError}};
  size_t expectedSent = 0;
  for (const auto& c : reduce) {
    SCOPED_TRACE(c.jerk);
    EXPECT_EQ(move.setReducePara(c.jerk, c.acc, c.size), c.expected);
    if (c.expected == 0) ++expectedSent;
    // The count grows only on accepted calls, so a refused call is shown to send nothing.
    EXPECT_EQ(sent(kReducePara), expectedSent);
  }
  ruko::robot::communication::ProtoCommunicationDoubleVector values;
  ASSERT_TRUE(values.ParseFromString(fake.receivedOfType(kReducePara).back().body));
  EXPECT_EQ(std::vector<double>(values.value().begin(), values.value().end()),
            (std::vector<double>{20, 1, 1, 1, 1, 1, 1}));

  EXPECT_EQ(move.startupOfflineExcitTraj(nullptr, Dyn_identify_traj_robot, 0, false), ErrCode_ParamError);
  EXPECT_EQ(move.startupOfflineExcitTraj("f", static_cast<Robot_Dyn_identify_traj>(4), 0, false), ErrCode_ParamError);
  // A null file name or an unknown trajectory kind is refused before anything is sent.
  EXPECT_EQ(sent(kIdentification), 0u);
}

TEST_F(TeachOnFake, OfflineBlocksUpToTheCapAreSentWithAZeroProfile) {
  // A block at the cap goes out as a single message.
  EXPECT_EQ(move.offlineTrackWaypointAppend(wayPoints(RobotMoveService::kMaxOfflineTrackBlock)), 0);
  ASSERT_EQ(sent(kOfflineAppend), 1u);
  ruko::robot::common::RobotMove message;
  ASSERT_TRUE(message.ParseFromString(fake.receivedOfType(kOfflineAppend).back().body));
  // The cap is 5000 road points here; the last has joint 1 = 0.001 * 4999 = 4.999.
  EXPECT_EQ(message.roadpointvector_size(), 5000);
  EXPECT_DOUBLE_EQ(message.roadpointvector(4999).jointpos(0), 4.999);
  RobotMoveProfile profile{};
  ProtoEncodeDecode::ProtoRobotMoveProfileType2RukoType(message.move_profile(), profile);
  // The offline profile is sent all zero: no move mode, a zero tool orientation and zero velocity
  // limits.
  EXPECT_EQ(profile.moveMode, NO_MOVEMODE);
  EXPECT_EQ(profile.toolInEndOrientation.w, 0.0);
  EXPECT_EQ(profile.maxVelc.jointPara[0], 0.0);

  // One waypoint over the cap, a NaN joint, and an infinite Cartesian coordinate for the CAN bus
  // are each refused without sending, so the counts stay at 1 and 0.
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
      // The loop relies on JOINT1 to JOINT6 being consecutive, and j = axis - 1 maps JOINT1 to
      // joint index 0.
      ASSERT_EQ(robot->robotServiceTeachStart(static_cast<teach_mode>(axis), positive), 0);
      // Waits until the jogged joint has moved more than 0.02 rad, enough to tell the direction.
      ASSERT_TRUE(waitFor([&] { return std::fabs(joints()[j] - before[j]) > 0.02; }));
      ASSERT_EQ(robot->robotServiceTeachStop(), 0);
      EXPECT_FALSE(sim->state().moving);
      const std::array<double, 6> after = joints();
      EXPECT_EQ(after[j] > before[j], positive);
      for (size_t other = 0; other < 6; ++other) {
        if (other != j) {
          // Exact equality: a joint teach must leave every other joint untouched.
          EXPECT_EQ(after[other], before[other]);
        }
      }
      // Stopped: it stays there.
      std::this_thread::sleep_for(20ms);
      EXPECT_EQ(joints(), after);
    }
  }
  // Twelve jogs: six joints in both directions, one start and one stop log line each.
  EXPECT_EQ(log.count("sdk log: call robotServiceTeachStart.", LL_INFO), 12);
  EXPECT_EQ(log.count("sdk log: call robotTeachStop.", LL_INFO), 12);
}

// ---- The simulator's Cartesian teach ------------------------------------------------------------------------

namespace cartesian {

constexpr int kModel = 3;  // the simulator's default arm
// Clear of the arm's singularities, with room to move in every direction.
const std::array<double, 6> kStart = {0.2, -0.3, 1.6, 0.3, 1.4, 0.1};
// The tool point's offset in the flange frame, in metres.
const double kTool[3] = {0.01, -0.02, 0.1};
const double kZ[3] = {0, 0, 1};

struct Vec {
  double v[3];
};

// Builds the rotation matrix of a unit quaternion and applies it to p. Example: a quarter turn
// about z, w = z = 0.7071, gives R[3] = 2zw = 1 and takes (1, 0, 0) to (0, 1, 0).
Vec rotate(const Ori& q, const double* p) {  // q p q*, q of unit length
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  const double R[9] = {1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * z * w,     2 * y * w + 2 * x * z,
                       2 * z * w + 2 * x * y,     1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * x * w,
                       2 * x * z - 2 * y * w,     2 * x * w + 2 * y * z,     1 - 2 * x * x - 2 * y * y};
  return {{R[0] * p[0] + R[1] * p[1] + R[2] * p[2], R[3] * p[0] + R[4] * p[1] + R[5] * p[2],
           R[6] * p[0] + R[7] * p[1] + R[8] * p[2]}};
}

// The same Hamilton product as mul in the targeted move tests, w first; multiply(a, b) applies b
// before a.
Ori multiply(const Ori& a, const Ori& b) {
  return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

double dot(const double* a, const double* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The tool point on the base frame, paired with the flange's orientation; the tool's own
// orientation is never applied.
struct Tcp {
  Vec position;
  Ori orientation;  // of the flange
};

// Forward kinematics for the simulator's arm, plus the tool offset turned by the flange
// orientation; a kinematics failure is reported but still returns a pose.
Tcp tcpAt(const std::array<double, 6>& joints, const double* tool = kTool) {
  const ruko::ArmKinematics arm(kModel);
  wayPoint_S flange{};
  EXPECT_EQ(arm.forwardKinematics(joints.data(), 6, flange), 0);
  const Vec offset = rotate(flange.orientation, tool);
  Tcp tcp;
  for (int i = 0; i < 3; ++i) tcp.position.v[i] = flange.cartPos.positionVector[i] + offset.v[i];
  tcp.orientation = flange.orientation;
  return tcp;
}

// Joint angles that put the tool point at `position` with the flange orientation of kStart.
JointParam jointsFor(const Vec& position) {
  const ruko::ArmKinematics arm(kModel);
  const Tcp start = tcpAt(kStart);
  const Vec offset = rotate(start.orientation, kTool);
  Pos flange{position.v[0] - offset.v[0], position.v[1] - offset.v[1], position.v[2] - offset.v[2]};
  wayPoint_S solved{};
  EXPECT_EQ(arm.inverseKinematics(kStart.data(), flange, start.orientation, solved), 0);
  JointParam out{};
  for (int j = 0; j < 6; ++j) out.jointPos[j] = solved.jointpos[j];
  return out;
}

// A Cartesian teach request with the kTool offset; the jog direction is carried in
// circularlooptimes (1 for positive), as the client sends it.
ruko::robot::common::RobotTeachMove request(int mode, bool positive, int frame,
                                            const Ori& toolOrientation = {1, 0, 0, 0}) {
  ruko::robot::common::RobotTeachMove r;
  auto* profile = r.mutable_move_profile();
  profile->set_movemode(ruko::robot::movecondition::MODEL);
  profile->set_submovemode(ruko::robot::movecondition::TRACKING);
  profile->set_teachmode(static_cast<ruko::robot::movecondition::teach_mode>(mode));
  profile->set_circularlooptimes(positive ? 1 : 0);
  profile->mutable_toolinendposition()->set_x(kTool[0]);
  profile->mutable_toolinendposition()->set_y(kTool[1]);
  profile->mutable_toolinendposition()->set_z(kTool[2]);
  profile->mutable_toolinendorientation()->set_w(toolOrientation.w);
  profile->mutable_toolinendorientation()->set_x(toolOrientation.x);
  profile->mutable_toolinendorientation()->set_y(toolOrientation.y);
  profile->mutable_toolinendorientation()->set_z(toolOrientation.z);
  r.set_coordinatesystemtype(frame);
  return r;
}

// Each calibration waypoint carries an identity orientation and six joint angles; the frame is
// solved from the joints.
void addCalibrationPoint(ruko::robot::common::RobotTeachMove& r, const JointParam& joints) {
  auto* point = r.add_calibrateroadpointvector();
  point->mutable_orientation()->set_w(1);
  for (double q : joints.jointPos) point->add_jointpos(q);
}

// A user frame turned 30 degrees about the base z axis: point 2 on u, point 3 on v, both 0.1 m from the origin
// at the tool point of kStart.
const Vec kU = {{std::cos(0.5235987755982988), std::sin(0.5235987755982988), 0}};
const Vec kV = {{-std::sin(0.5235987755982988), std::cos(0.5235987755982988), 0}};

// Frame type 2 with three calibration points: the origin at kStart's tool point, point 2 at 0.1 m
// along u and point 3 at 0.1 m along v, each solved into joints with jointsFor.
ruko::robot::common::RobotTeachMove userFrameRequest(int mode, int method) {
  auto r = request(mode, true, 2);
  const Vec origin = tcpAt(kStart).position;
  Vec p2 = origin, p3 = origin;
  for (int i = 0; i < 3; ++i) {
    p2.v[i] += 0.1 * kU.v[i];
    p3.v[i] += 0.1 * kV.v[i];
  }
  for (const Vec& p : {origin, p2, p3}) addCalibrationPoint(r, jointsFor(p));
  r.add_calibratemathod(method);
  auto* tool = r.add_toolinenddesc();
  tool->mutable_toolinendposition()->set_x(kTool[0]);
  tool->mutable_toolinendposition()->set_y(kTool[1]);
  tool->mutable_toolinendposition()->set_z(kTool[2]);
  tool->mutable_toolinendorientation()->set_w(1);
  tool->mutable_toolinendorientation()->set_x(0);
  tool->mutable_toolinendorientation()->set_y(0);
  tool->mutable_toolinendorientation()->set_z(0);
  return r;
}

// Checks the whole path of a jog: a linear jog keeps the flange orientation and moves the tool point along
// `axis` (signed), a turn keeps the tool point and turns the flange about `axis`. Returns the distance or angle
// covered at the end.
double checkJog(const ruko::sim::TeachPath& path, bool linear, const double* axis) {
  // Every path point is measured against the tool point and flange orientation at kStart.
  const Tcp start = tcpAt(kStart);
  const Ori inverse{start.orientation.w, -start.orientation.x, -start.orientation.y, -start.orientation.z};
  double covered = 0;
  for (const auto& joints : path.joints) {
    const Tcp at = tcpAt(joints);
    double moved[3];
    for (int i = 0; i < 3; ++i) moved[i] = at.position.v[i] - start.position.v[i];
    // Left-multiplying by the start's inverse gives the turn on the base frame since the start;
    // its vector part has length sin(half angle).
    const Ori turn = multiply(at.orientation, inverse);  // the turn on the base frame since the start
    const double sinHalf = std::sqrt(turn.x * turn.x + turn.y * turn.y + turn.z * turn.z);
    if (linear) {
      covered = std::sqrt(dot(moved, moved));
      // Linear: all motion lies along the axis (the projection equals the length), and there is no
      // turn.
      EXPECT_NEAR(dot(moved, axis), covered, 1e-9);
      EXPECT_NEAR(sinHalf, 0, 1e-9);
    } else {
      EXPECT_NEAR(std::sqrt(dot(moved, moved)), 0, 1e-9);
      const double vector[3] = {turn.x, turn.y, turn.z};
      // Signed angle about the axis; the sign of w is folded in because q and -q are the same
      // turn. Example: a 0.1 rad turn about +axis gives vector = sin(0.05) * axis, so covered = 2
      // * atan2(sin 0.05, cos 0.05) = 0.1.
      covered = 2 * std::atan2(dot(vector, axis) * (turn.w < 0 ? -1 : 1), std::fabs(turn.w));
      // The signed angle must match the whole turn angle, so the turn is about this axis alone.
      EXPECT_NEAR(std::fabs(covered), 2 * std::atan2(sinHalf, std::fabs(turn.w)), 1e-9);
    }
  }
  // The value at the last path point: the distance or angle covered by the whole jog.
  return covered;
}

}  // namespace cartesian

TEST(SimCartesianTeach, EveryAxisOfTheBaseAndToolFramesBothWays) {
  using namespace cartesian;
  // The tool turned a quarter turn about its x axis, so the tool frame differs from the flange's.
  const Ori toolTurn{std::cos(0.7853981633974483), std::sin(0.7853981633974483), 0, 0};
  const Tcp start = tcpAt(kStart);
  for (int frame : {0, 1}) {
    // Relies on MOV_X to MOV_Z and ROT_X to ROT_Z being consecutive, in that order.
    for (int mode = MOV_X; mode <= ROT_Z; ++mode) {
      for (bool positive : {true, false}) {
        SCOPED_TRACE("frame " + std::to_string(frame) + " mode " + std::to_string(mode) + (positive ? "+" : "-"));
        const bool linear = mode <= MOV_Z;
        const int index = linear ? mode - MOV_X : mode - ROT_X;
        double axis[3] = {0, 0, 0};
        axis[index] = positive ? 1 : -1;
        if (frame == 1) {
          // In frame 1 the jog axis is the tool's axis: the base axis turned by the flange
          // orientation and then the tool's quarter turn.
          const Vec turned = rotate(multiply(start.orientation, toolTurn), axis);
          for (int i = 0; i < 3; ++i) axis[i] = turned.v[i];
        }
        ruko::sim::TeachPath path;
        std::string why;
        ASSERT_TRUE(
            ruko::sim::cartesianTeachPath(kModel, request(mode, positive, frame, toolTurn), kStart, &path, &why))
            << why;
        ASSERT_GE(path.joints.size(), 20u);
        const double step = linear ? ruko::sim::kTeachLinearStep : ruko::sim::kTeachTurnStep;
        const double covered = checkJog(path, linear, axis);
        // Every path point advances by one fixed step, so the total is the step times the number
        // of points.
        EXPECT_NEAR(covered, step * static_cast<double>(path.joints.size()), 1e-9);
        // The path's duration is the distance or angle covered divided by the simulator's jog
        // speed.
        EXPECT_NEAR(path.seconds, covered / (linear ? ruko::sim::kTeachLinearSpeed : ruko::sim::kTeachTurnSpeed), 1e-9);
      }
    }
  }
}

TEST(SimCartesianTeach, UserFrameAxesFollowEachCalibrationMethod) {
  using namespace cartesian;
  // By method: the axis point 2 lies on, the axis point 3 fixes within its plane, and the sign the third axis
  // takes along the base z axis (right-handed).
  const struct {
    int method, onU, onV, third;
    double thirdSign;
  } methods[] = {{0, 0, 1, 2, 1}, {1, 1, 2, 0, 1},  {2, 2, 0, 1, 1}, {3, 0, 1, 2, 1}, {4, 0, 2, 1, -1},
                 {5, 1, 2, 0, 1}, {6, 1, 0, 2, -1}, {7, 2, 0, 1, 1}, {8, 2, 1, 0, -1}};
  for (const auto& m : methods) {
    const struct {
      int axis;
      const double* expected;
      double sign;
    } jogs[] = {{m.onU, kU.v, 1}, {m.onV, kV.v, 1}, {m.third, kZ, m.thirdSign}};
    for (const auto& jog : jogs) {
      SCOPED_TRACE("method " + std::to_string(m.method) + " axis " + std::to_string(jog.axis));
      ruko::sim::TeachPath path;
      std::string why;
      ASSERT_TRUE(
          ruko::sim::cartesianTeachPath(kModel, userFrameRequest(MOV_X + jog.axis, m.method), kStart, &path, &why))
          << why;
      ASSERT_GE(path.joints.size(), 20u);
      const double axis[3] = {jog.sign * jog.expected[0], jog.sign * jog.expected[1], jog.sign * jog.expected[2]};
      // The calibration points were solved to 1e-9 m or so: the axes agree to that, over up to half a metre.
      const Tcp end = tcpAt(path.joints.back());
      double moved[3];
      for (int i = 0; i < 3; ++i) moved[i] = end.position.v[i] - tcpAt(kStart).position.v[i];
      // The tool point's whole displacement must lie along the expected signed axis; 1e-7 allows
      // for the error of solving the calibration points.
      EXPECT_NEAR(dot(moved, axis), std::sqrt(dot(moved, moved)), 1e-7);
    }
  }
}

TEST(SimCartesianTeach, RequestsThatDescribeNoJogAreRefused) {
  using namespace cartesian;
  auto twoPoints = userFrameRequest(MOV_X, 0);
  // Removes the third point, leaving two.
  twoPoints.mutable_calibrateroadpointvector()->RemoveLast();
  auto coincident = userFrameRequest(MOV_X, 0);
  *coincident.mutable_calibrateroadpointvector(1) = coincident.calibrateroadpointvector(0);
  auto collinear = userFrameRequest(MOV_X, 0);
  *collinear.mutable_calibrateroadpointvector(2) = collinear.calibrateroadpointvector(1);
  auto shortPoint = userFrameRequest(MOV_X, 0);
  // Drops one joint angle from point 3, leaving five.
  shortPoint.mutable_calibrateroadpointvector(2)->mutable_jointpos()->RemoveLast();
  const struct {
    const char* name;
    ruko::robot::common::RobotTeachMove request;
    const char* reason;
  } cases[] = {
      {"joint mode", request(JOINT1, true, 0), "not a Cartesian teach mode"},
      {"frame 3", request(MOV_X, true, 3), "unknown teach frame type 3"},
      {"zero tool orientation", request(MOV_X, true, 1, Ori{0, 0, 0, 0}), "not a rotation"},
      {"method 9", userFrameRequest(MOV_X, 9), "unknown user-frame calibration method 9"},
      {"method -1", userFrameRequest(MOV_X, -1), "unknown user-frame calibration method -1"},
      {"two points", twoPoints, "three calibration waypoints"},
      {"coincident", coincident, "first two points coincide"},
      {"collinear", collinear, "on one line"},
      {"five joints", shortPoint, "six joint angles"},
  };
  for (const auto& k : cases) {
    ruko::sim::TeachPath path;
    std::string why;
    EXPECT_FALSE(ruko::sim::cartesianTeachPath(kModel, k.request, kStart, &path, &why)) << k.name;
    EXPECT_NE(why.find(k.reason), std::string::npos) << k.name << ": " << why;
    // A refused request leaves the path empty, so nothing can be played.
    EXPECT_TRUE(path.joints.empty()) << k.name;
  }
}

TEST(SimCartesianTeach, StopsWhereTheArmCannotFollow) {
  using namespace cartesian;
  // Straight up from a raised arm: the arm stretches out before half a metre.
  const std::array<double, 6> raised = {0, -1.2, 0.6, 0.3, 1.4, 0};
  ruko::sim::TeachPath path;
  std::string why;
  ASSERT_TRUE(ruko::sim::cartesianTeachPath(kModel, request(MOV_Z, true, 0), raised, &path, &why)) << why;
  // The path ends before the full travel, because the arm cannot follow the line.
  EXPECT_LT(static_cast<double>(path.joints.size()) * ruko::sim::kTeachLinearStep, ruko::sim::kTeachLinearTravel);
  std::array<double, 6> previous = raised;
  for (const auto& joints : path.joints) {
    // No joint may jump more than the per-step limit between consecutive path points, the arm's
    // start included.
    for (size_t j = 0; j < 6; ++j) EXPECT_LE(std::fabs(joints[j] - previous[j]), ruko::sim::kTeachStepJointLimit);
    previous = joints;
  }
}

TEST_F(TeachOnSimulator, CartesianTeachJogsTheToolUntilTheStop) {
  using namespace cartesian;
  double start[6];
  for (int j = 0; j < 6; ++j) start[j] = kStart[static_cast<size_t>(j)];
  // Moves to kStart first, because the user frame's points were solved around it.
  ASSERT_EQ(robot->robotServiceJointMove(start, true), 0);
  ToolInEndDesc tool{};
  tool.toolInEndPosition = Pos{kTool[0], kTool[1], kTool[2]};
  tool.toolInEndOrientation = Ori{1, 0, 0, 0};
  ASSERT_EQ(robot->robotServiceSetToolKinematicsParam(tool), 0);

  // Down along the base z axis, then about the user frame's first axis (u): the tool point stays.
  CoordCalibrateByJointAngleAndTool user{};
  user.coordType = WorldCoordinate;
  user.methods = Origin_AnyPointOnPositiveXAxis_AnyPointOnPositiveYAxis;
  const Vec origin = tcpAt(kStart).position;
  Vec p2 = origin, p3 = origin;
  for (int i = 0; i < 3; ++i) {
    p2.v[i] += 0.1 * kU.v[i];
    p3.v[i] += 0.1 * kV.v[i];
  }
  user.wayPointArray[0] = jointsFor(origin);
  user.wayPointArray[1] = jointsFor(p2);
  user.wayPointArray[2] = jointsFor(p3);
  user.toolDesc = tool;

  const Tcp before = tcpAt(joints());
  ASSERT_EQ(robot->robotServiceTeachStart(MOV_Z, false), 0);
  // Jogs down in the base frame until the tool point has dropped 1 cm.
  ASSERT_TRUE(waitFor([&] { return tcpAt(joints()).position.v[2] < before.position.v[2] - 0.01; }));
  ASSERT_EQ(robot->robotServiceTeachStop(), 0);
  EXPECT_FALSE(sim->state().moving);
  const Tcp lowered = tcpAt(joints());
  // Between its path points the arm moves joint by joint, so the line holds to a few micrometres.
  EXPECT_NEAR(lowered.position.v[0], before.position.v[0], 1e-5);
  EXPECT_NEAR(lowered.position.v[1], before.position.v[1], 1e-5);

  ASSERT_EQ(robot->robotServiceSetTeachCoordinateSystem(user), 0);
  ASSERT_EQ(robot->robotServiceTeachStart(ROT_X, true), 0);
  ASSERT_TRUE(waitFor([&] {
    const Ori q = tcpAt(joints()).orientation;
    return std::fabs(q.w * lowered.orientation.w + q.x * lowered.orientation.x + q.y * lowered.orientation.y +
                     q.z * lowered.orientation.z) < std::cos(0.05);
  }));
  ASSERT_EQ(robot->robotServiceTeachStop(), 0);
  const Tcp turned = tcpAt(joints());
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(turned.position.v[i], lowered.position.v[i], 1e-5);
  const Ori inverse{lowered.orientation.w, -lowered.orientation.x, -lowered.orientation.y, -lowered.orientation.z};
  const Ori turn = multiply(turned.orientation, inverse);
  const double vector[3] = {turn.x, turn.y, turn.z};
  const double sinHalf = std::sqrt(dot(vector, vector));
  // The turn's vector part, sign-corrected, must lie along +u with its full length: a positive
  // turn about the user frame's first axis.
  EXPECT_NEAR(dot(vector, kU.v) * (turn.w < 0 ? -1 : 1), sinHalf, 1e-6) << "a turn about +u";

  // A user frame that spans no plane is refused, and the arm stays.
  user.wayPointArray[2] = user.wayPointArray[1];
  // The degenerate frame is accepted when set; the refusal comes only when a jog starts, and no
  // joint moves.
  ASSERT_EQ(robot->robotServiceSetTeachCoordinateSystem(user), 0);
  const std::array<double, 6> still = joints();
  EXPECT_NE(robot->robotServiceTeachStart(MOV_X, true), 0);
  EXPECT_EQ(joints(), still);
}

TEST_F(TeachOnSimulator, OfflineFileIsSentInBatchesAndPlayedToItsLastPoint) {
  const std::string file = jointFile("offline_4500.txt", 4500);
  ASSERT_EQ(robot->robotServiceOfflineTrackWaypointClear(), 0);
  ASSERT_EQ(robot->robotServiceOfflineTrackWaypointAppend(file.c_str()), 0);
  // 4500 waypoints go out in three messages.
  EXPECT_EQ(sent(kOfflineAppend), 3);  // 2000, 2000 and 500

  ASSERT_EQ(robot->robotServiceOfflineTrackMoveStartup(true), 0);
  // Blocking start: it returns once the arm has reached the last line, where joint 1 = 0.1 +
  // 0.0001 * 4499 = 0.5499.
  EXPECT_NEAR(joints()[0], 0.1 + 0.0001 * 4499, 1e-9);
  EXPECT_NEAR(joints()[2], 0.3, 1e-9);

  // An empty track cannot be planned.
  ASSERT_EQ(robot->robotServiceOfflineTrackWaypointClear(), 0);
  // After clearing, the start fails in planning.
  EXPECT_EQ(robot->robotServiceOfflineTrackMoveStartup(true), ErrCodeOfflineTrajectoryPlanFailed);
  std::remove(file.c_str());
}

TEST_F(TeachOnSimulator, OfflineFilesThatCannotBeSentSendNothing) {
  const std::string empty = jointFile("offline_empty.txt", 0);
  // 2500 good lines followed by a three-number line: more than one batch of good lines comes
  // before the bad one.
  const std::string shortLine = jointFile("offline_short.txt", 2500, "0.1,0.2,0.3\n");
  const std::string blankLine = jointFile("offline_blank.txt", 10, "\n0,0,0,0,0,0\n");
  const struct {
    const char* path;
    int expected;
    const char* line;
  } cases[] = {
      {empty.c_str(), ErrCode_Failed, "sdk log: Offline track file holds no waypoint."},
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
  // Nothing is sent even for the file whose first 2500 lines are good, so the whole file is
  // checked before the first batch goes out.
  EXPECT_EQ(sent(kOfflineAppend), 0);
  std::remove(empty.c_str());
  std::remove(shortLine.c_str());
  std::remove(blankLine.c_str());
}

TEST_F(TeachOnSimulator, OfflineTrackStopEndsABlockingStart) {
  std::vector<wayPoint_S> track = wayPoints(2000);
  ASSERT_EQ(robot->robotServiceOfflineTrackWaypointAppend(track), 0);
  // The blocking start runs on its own thread so that this thread can send the stop.
  auto result = std::async(std::launch::async, [this] { return robot->robotServiceOfflineTrackMoveStartup(true); });
  ASSERT_TRUE(waitFor([&] { return sim->state().moving; }));
  EXPECT_EQ(robot->robotServiceOfflineTrackMoveStop(), 0);
  ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
  // A stopped blocking start returns the stop-state code, not success.
  EXPECT_EQ(result.get(), ErrCodeMoveEnterStopState);
  EXPECT_FALSE(sim->state().moving);
  // The last waypoint's joint 1 is 0.001 * 1999 = 1.999, so the arm stopped short of it.
  EXPECT_LT(joints()[0], 1.999);

  // Non-blocking: returns once accepted; the stop then ends it where it is.
  ASSERT_EQ(robot->robotServiceOfflineTrackMoveStartup(false), 0);
  // A non-blocking start returns with the arm still moving.
  EXPECT_TRUE(sim->state().moving);
  EXPECT_EQ(robot->robotServiceOfflineTrackMoveStop(), 0);
  EXPECT_FALSE(sim->state().moving);
}

TEST_F(TeachOnSimulator, CanbusPositionsMoveTheArmOnlyInThatMode) {
  double angles[6] = {0.4, 0.1, 0.2, 0, 0.3, 0};
  // Outside the CAN-bus mode the position is refused and the arm stays at its zero start.
  EXPECT_NE(robot->robotServiceSetRobotPosData2Canbus(angles), 0);
  EXPECT_EQ(joints()[0], 0.0);

  ASSERT_EQ(robot->robotServiceEnterTcp2CanbusMode(), 0);
  EXPECT_EQ(robot->robotServiceSetRobotPosData2Canbus(angles), 0);
  EXPECT_EQ(joints()[0], 0.4);
  EXPECT_EQ(robot->robotServiceSetRobotPosData2Canbus(wayPoints(3)), 0);
  // Waypoints are played to the last one, whose joint 1 is 0.002.
  EXPECT_EQ(joints()[0], 0.002);
  double bad[6] = {0.4, std::nan(""), 0, 0, 0, 0};
  EXPECT_EQ(robot->robotServiceSetRobotPosData2Canbus(bad), ErrCode_ParamError);
  EXPECT_EQ(robot->robotServiceSetRobotPosData2Canbus(nullptr), ErrCode_ParamError);
  // The refused NaN and null calls add nothing to this count.
  EXPECT_EQ(sent(kCanbusPosition), 3);

  ASSERT_EQ(robot->robotServiceLeaveTcp2CanbusMode(), 0);
  EXPECT_NE(robot->robotServiceSetRobotPosData2Canbus(angles), 0);
  // After leaving the mode the arm stays where the last waypoint put it.
  EXPECT_EQ(joints()[0], 0.002);
}

TEST_F(TeachOnSimulator, IdentificationRunsThenItsResultsAreRead) {
  EXPECT_EQ(robot->startupOfflineExcitTrajService("excit.traj", Dyn_identify_traj_tool, 1, true), 0);
  std::vector<int> results;
  ASSERT_EQ(robot->getDynIdentifyResultsService(results), 0);
  ASSERT_FALSE(results.empty());
  // Values from the simulator's identification results, compared as given.
  EXPECT_EQ(results[0], 2000);
  EXPECT_EQ(results[5], 2005);
}

TEST_F(TeachOnSimulator, ReducedModeAndItsParameters) {
  // The call returns false when the controller accepts the request.
  EXPECT_FALSE(robot->robotServiceEnterRobotReduceMode());
  const double acc[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(robot->robotSetReducePara(2.5, acc, 6), 0);
  // 25 is above the largest jerk accepted, 20.
  EXPECT_EQ(robot->robotSetReducePara(25, acc, 6), ErrCode_ParamError);
  EXPECT_FALSE(robot->robotServiceExitRobotReduceMode());
  ruko::sim::Fault refused;
  refused.errorCode = 2;
  sim->setFault(CMT::CommunicationType_enterRobotReduceMode, refused);
  // Once the simulator refuses the enter message, the call returns true.
  EXPECT_TRUE(robot->robotServiceEnterRobotReduceMode());
}

}  // namespace
