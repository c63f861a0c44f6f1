// The simulator behaves as the arm does: it refuses what the arm refuses (moves before start-up, after shut-down,
// without an arm, outside the joint range, along a line the arm cannot follow) and moves as the arm moves (lines
// straight, arcs round, tracks through their waypoints). Driven with raw packets; the paths are checked on the
// joint-angle pushes with the simulator's own forward kinematics.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "frame.h"
#include "move_bodies.h"
#include "raw_client.h"
#include "robotcommon.pb.h"
#include "robotcommunication.pb.h"
#include "sim_kinematics.h"
#include "simulator.h"

namespace {

namespace comm = ruko::robot::communication;
namespace common = ruko::robot::common;
namespace mc = ruko::robot::movecondition;
using Joints = std::array<double, 6>;
using ruko::sim::FakePacket;
using ruko::test::moveBody;
using ruko::test::RawClient;
using std::chrono::milliseconds;

// A working pose, away from the arm's singularities, and poses around it.
const Joints kWork = {0.0, -0.3, 1.2, 0.5, 1.2, 0.0};
// kVia lies between kWork and kArcEnd on joint 1 and also differs in joints 2 and 3. It serves as
// the arc's middle point, the track's first waypoint and the usual target of the refusal cases.
const Joints kLineEnd = {0.6, -0.1, 1.0, 0.5, 1.2, 0.3};
const Joints kVia = {0.3, -0.2, 1.1, 0.5, 1.2, 0.0};
const Joints kArcEnd = {0.6, -0.3, 1.2, 0.5, 1.2, 0.0};
const Joints kTrackEnd = {0.6, -0.1, 0.9, 0.5, 1.2, 0.0};
// Across the base: the straight line between these passes where the arm cannot go.
const Joints kAcrossTheBase = {2.6, -0.3, 1.2, 0.5, 1.2, 0.0};

// Returns -1 when the reply is missing or its body does not parse, so a lost reply never matches
// an expected code of 0, 2 or 4. The EXPECT_NE also records the missing reply as a failure of its
// own.
int commonCode(const FakePacket* packet) {
  comm::ProtoRobotCommonResponse reply;
  EXPECT_NE(packet, nullptr);
  if (packet == nullptr || !reply.ParseFromString(packet->body)) return -1;
  return reply.errorcode();
}

// A joint teach (23) of joint 1, positive.
std::string teachBody() {
  common::RobotTeachMove teach;
  ruko::test::fillMoveProfile(teach.mutable_move_profile(), mc::MODEJ, mc::TRACKING, mc::JOINT1, 0.0, 1);
  teach.set_coordinatesystemtype(0);
  return teach.SerializeAsString();
}

// An offline track upload (71) of these points.
std::string offlineBody(const std::vector<Joints>& points) {
  // The upload request takes the same body as a joint move, so the offline track is built with
  // moveBody in MODEJ.
  return moveBody(mc::MODEJ, points);
}

// Every path check measures the position part of the simulator's own flangePose, so the expected
// line, circle and waypoints come from the same kinematics the simulator moves by.
std::array<double, 3> toolPoint(const Joints& joints) {
  return ruko::sim::flangePose(3, joints).position;
}

std::array<double, 3> minus(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double length(const std::array<double, 3>& a) {
  return std::sqrt(dot(a, a));
}
std::array<double, 3> cross(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Holds one simulator at a time: each call to start resets m_sim, which replaces the previous
// simulator, so every case in a loop begins on a fresh one.
class SimulatedArm : public ::testing::Test {
 protected:
  void start(ruko::sim::Options options) {
    // Pushes are forced to 1000 Hz for every test so that paths are sampled densely enough for
    // millimetre tolerances.
    options.pushHz = 1000;
    m_sim.reset(new ruko::sim::Simulator(options));
    std::string error;
    // A fatal assertion here only leaves this helper, so callers wrap start in
    // ASSERT_NO_FATAL_FAILURE to end the test as well.
    ASSERT_TRUE(m_sim->start(&error)) << error;
  }

  // A larger timeScale gives slower moves: the track test uses 2.0 for a one-second move, the
  // refusals keep the default 0.05.
  static ruko::sim::Options readyAt(const Joints& joints, double timeScale = 0.05) {
    ruko::sim::Options options;
    options.ready = true;
    options.joints = joints;
    options.timeScale = timeScale;
    return options;
  }

  // Runs a move with joint-angle pushes on and returns the tool point of every push until its arrival.
  std::vector<std::array<double, 3>> pushesDuring(RawClient& client, const std::string& move) {
    // Request 8 turns the joint-angle pushes on before the move, and its reply must carry code 0.
    EXPECT_EQ(commonCode(client.request(8)), 0);
    // Only packets received after this index belong to the move, so pushes from before it are
    // never counted.
    const size_t from = client.packets().size();
    EXPECT_EQ(commonCode(client.request(22, move)), 0);
    const FakePacket* arrival = nullptr;
    // Scans the type-2 events in order until one decodes as event type 22, the arrival. A null
    // from next after its 10 s wait ends the loop with no arrival.
    for (size_t at = from; arrival == nullptr;) {
      const FakePacket* event = client.next(2, at, milliseconds(10000));
      if (event == nullptr) break;
      comm::ProtoCommunicationRobotEvent decoded;
      if (decoded.ParseFromString(event->body) && decoded.eventtype() == 22) arrival = event;
      // Resumes after the event just read, so the same event is never examined twice.
      at = client.indexOf(event) + 1;
    }
    EXPECT_NE(arrival, nullptr) << "the move never arrived";
    std::vector<std::array<double, 3>> points;
    // Without an arrival, every packet received so far is used, so the path checks still run on
    // what was pushed and report their own failures.
    const size_t end = arrival != nullptr ? client.indexOf(arrival) : client.packets().size();
    for (size_t i = from; i < end; ++i) {
      const FakePacket& packet = client.packets()[i];
      // Only type-7 packets are joint-angle pushes; replies and events in between are skipped.
      if (packet.type != 7) continue;
      common::ProtoJointAngleResponse angles;
      EXPECT_TRUE(angles.ParseFromString(packet.body));
      const common::ProtoJointAngle& a = angles.jointangle();
      points.push_back(toolPoint({a.joint1(), a.joint2(), a.joint3(), a.joint4(), a.joint5(), a.joint6()}));
    }
    return points;
  }

  std::unique_ptr<ruko::sim::Simulator> m_sim;
};

// ---- Refusals ------------------------------------------------------------------------------------------------------

TEST_F(SimulatedArm, RefusesWhatTheArmRefusesAndStaysWhereItIs) {
  // ready and armAttached go into the simulator's Options, before runs after the login, and type,
  // body and code are the request sent and the error code expected back.
  struct Case {
    const char* what;
    bool ready;
    bool armAttached;
    std::function<void(RawClient&)> before;  // after the login
    int type;
    std::string body;
    int code;
  };
  const auto nothing = [](RawClient&) {};
  // client.startUp() yields 2 when the arm starts up, as AFreshArmMovesOnceStartedUp shows, and 7
  // when no arm is attached.
  const auto startUp = [](RawClient& client) { ASSERT_EQ(client.startUp(), 2); };
  // Waits for both type-2 events after request 17, so the case's request is only sent once the
  // shut-down has finished.
  const auto shutDown = [](RawClient& client) {
    ASSERT_EQ(client.startUp(), 2);
    ASSERT_EQ(commonCode(client.request(17)), 0);
    ASSERT_NE(client.next(2, client.packets().size()), nullptr);  // power off
    ASSERT_NE(client.next(2, client.packets().size()), nullptr);  // shut-down done
  };
  // Stores an offline track first, so the request that runs it (73) has a track and is refused
  // only for lack of a start-up.
  const auto upload = [](RawClient& client) { ASSERT_EQ(commonCode(client.request(71, offlineBody({kVia}))), 0); };
  // The vector is 13 values long: a leading 1.0 that enables the range, then a min/max pair for
  // each of the six joints. Joint 1 gets ±1 rad and the others ±3 rad.
  const auto narrowRange = [](RawClient& client) {
    // The joint range of motion (111 -> 119) enabled at +-1 rad for joint 1.
    comm::ProtoCommunicationDoubleVector range;
    range.add_value(1.0);
    for (int j = 0; j < 6; ++j) {
      range.add_value(j == 0 ? -1.0 : -3.0);
      range.add_value(j == 0 ? 1.0 : 3.0);
    }
    range.set_num(range.value_size());
    ASSERT_EQ(commonCode(client.request(111, range.SerializeAsString())), 0);
  };
  // Values such as 100 lie far outside any joint range in radians, so this pose must be refused.
  Joints degrees = {0, -15, 100, 25, 90, 0};  // degrees passed by mistake
  Joints tenRadians;
  tenRadians.fill(10.0);
  // Joint 1 at 1.5 rad lies beyond the ±1 rad that narrowRange enables; it is used only by the
  // case that runs narrowRange first.
  const Joints beyondNarrowRange = {1.5, -0.3, 1.2, 0.5, 1.2, 0.0};
  // Each refusal expects code 2, and only the armless case expects 4. The last case starts unready
  // and really starts up, showing that the line check also holds after a start-up and not only for
  // a preset ready state.
  const std::vector<Case> cases{
      {"move before start-up", false, true, nothing, 22, moveBody(mc::MODEJ, {kVia}), 2},
      {"teach before start-up", false, true, nothing, 23, teachBody(), 2},
      {"offline track before start-up", false, true, upload, 73, "", 2},
      {"move after shut-down", false, true, shutDown, 22, moveBody(mc::MODEJ, {kVia}), 2},
      {"move without an arm", false, false, nothing, 22, moveBody(mc::MODEJ, {kVia}), 4},
      {"move in degrees", true, true, nothing, 22, moveBody(mc::MODEJ, {degrees}), 2},
      {"move to 10 rad", true, true, nothing, 22, moveBody(mc::MODEJ, {tenRadians}), 2},
      {"track with a waypoint outside", true, true, nothing, 22,
       moveBody(mc::MODEP, {kWork, tenRadians, kVia}, mc::CARTESIAN_MOVEP, 0.02), 2},
      {"offline waypoint outside", true, true, nothing, 71, offlineBody({kVia, degrees}), 2},
      {"move outside the enabled range of motion", true, true, narrowRange, 22,
       moveBody(mc::MODEJ, {beyondNarrowRange}), 2},
      {"line across the base", true, true, nothing, 22, moveBody(mc::MODEL, {kAcrossTheBase}), 2},
      {"line after a start-up, across the base", false, true, startUp, 22, moveBody(mc::MODEL, {kAcrossTheBase}), 2},
  };
  // After each case, the arm must not be moving and its joints must still equal kWork exactly,
  // because a refused request may not move the arm at all.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ruko::sim::Options options = readyAt(kWork);
    options.ready = c.ready;
    options.armAttached = c.armAttached;
    ASSERT_NO_FATAL_FAILURE(start(options));
    RawClient client(m_sim->port());
    client.login();
    ASSERT_NO_FATAL_FAILURE(c.before(client));
    EXPECT_EQ(commonCode(client.request(c.type, c.body)), c.code);
    EXPECT_FALSE(m_sim->state().moving);
    EXPECT_EQ(m_sim->state().joints, kWork);
  }
}

// Options without ready leave power off and the brakes held, so the same move is refused with 2
// before the start-up and accepted with 0 after it.
TEST_F(SimulatedArm, AFreshArmMovesOnceStartedUp) {
  ruko::sim::Options fresh;
  fresh.joints = kWork;
  fresh.timeScale = 0.05;
  ASSERT_NO_FATAL_FAILURE(start(fresh));
  EXPECT_FALSE(m_sim->state().powerOn);
  EXPECT_FALSE(m_sim->state().brakeReleased);
  RawClient client(m_sim->port());
  client.login();
  EXPECT_EQ(commonCode(client.request(22, moveBody(mc::MODEJ, {kVia}))), 2);
  ASSERT_EQ(client.startUp(), 2);
  EXPECT_TRUE(m_sim->state().powerOn);
  EXPECT_TRUE(m_sim->state().brakeReleased);
  EXPECT_EQ(commonCode(client.request(22, moveBody(mc::MODEJ, {kVia}))), 0);
}

TEST_F(SimulatedArm, WithoutAnArmStartUpReportsNoRobotAndNothingMoves) {
  ruko::sim::Options options = readyAt(kWork);
  options.ready = false;
  options.armAttached = false;
  ASSERT_NO_FATAL_FAILURE(start(options));
  RawClient client(m_sim->port());
  client.login();
  // With no arm attached, start-up reports 7, and both moves and teaches are then refused with 4
  // instead of 2.
  EXPECT_EQ(client.startUp(), 7);
  for (int type : {22, 23}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(commonCode(client.request(type, type == 22 ? moveBody(mc::MODEJ, {kVia}) : teachBody())), 4);
  }
  EXPECT_EQ(m_sim->state().joints, kWork);
}

TEST_F(SimulatedArm, ATeachJogStopsAtTheJointRange) {
  ruko::sim::Options options = readyAt(kWork, 0.01);
  // Joint 1 may go to 0.2 rad: the jog stops there, short of its own limit of 3 rad.
  options.movePJointRange = {-3, -3, -3, -3, -3, -3, 0.2, 3, 3, 3, 3, 3};
  ASSERT_NO_FATAL_FAILURE(start(options));
  RawClient client(m_sim->port());
  client.login();
  ASSERT_EQ(commonCode(client.request(23, teachBody())), 0);
  // Polls for up to 200 × 10 ms = 2 s for the jog to end by itself.
  for (int i = 0; i < 200 && m_sim->state().moving; ++i) std::this_thread::sleep_for(milliseconds(10));
  EXPECT_FALSE(m_sim->state().moving);
  // The jog must stop exactly at the 0.2 rad cap, not merely near it.
  EXPECT_NEAR(m_sim->state().joints[0], 0.2, 1e-9);
}

// ---- Paths ---------------------------------------------------------------------------------------------------------

TEST_F(SimulatedArm, ALineMoveKeepsTheToolOnTheStraightLine) {
  ASSERT_NO_FATAL_FAILURE(start(readyAt(kWork, 0.5)));
  RawClient client(m_sim->port());
  client.login();
  const auto points = pushesDuring(client, moveBody(mc::MODEL, {kLineEnd}));
  // More than 20 pushes are required so that the straight-line check cannot pass on an empty or
  // near-empty path.
  ASSERT_GT(points.size(), 20u);
  const auto a = toolPoint(kWork);
  const auto b = toolPoint(kLineEnd);
  const auto direction = minus(b, a);
  for (const auto& point : points) {
    // along is the projection of the point onto a→b, as a fraction of the segment, clamped to [0,
    // 1]. For example, a point halfway along gives 0.5, and one past b is measured to b itself.
    const double along = std::max(0.0, std::min(1.0, dot(minus(point, a), direction) / dot(direction, direction)));
    const std::array<double, 3> nearest = {a[0] + along * direction[0], a[1] + along * direction[1],
                                           a[2] + along * direction[2]};
    // Every push must lie within 0.5 mm of the segment.
    EXPECT_LE(length(minus(point, nearest)), 0.0005);
  }
  EXPECT_EQ(m_sim->state().joints, kLineEnd);
}

TEST_F(SimulatedArm, AJointMoveLeavesTheLine) {
  // The contrast that shows the check above can fail: the same ends, joint-interpolated, bow away from the line.
  ASSERT_NO_FATAL_FAILURE(start(readyAt(kWork, 0.5)));
  RawClient client(m_sim->port());
  client.login();
  const auto points = pushesDuring(client, moveBody(mc::MODEJ, {kLineEnd}));
  const auto a = toolPoint(kWork);
  const auto direction = minus(toolPoint(kLineEnd), a);
  double farthest = 0;
  for (const auto& point : points) {
    // This is the distance from the infinite line through a: |(p − a) × d| / |d|. It must exceed 2
    // mm, four times the line test's tolerance, so that the line check above would catch a
    // joint-interpolated path.
    farthest = std::max(farthest, length(cross(minus(point, a), direction)) / length(direction));
  }
  EXPECT_GT(farthest, 0.002);
}

TEST_F(SimulatedArm, AnArcMoveKeepsTheToolOnItsCircle) {
  ASSERT_NO_FATAL_FAILURE(start(readyAt(kWork, 0.5)));
  RawClient client(m_sim->port());
  client.login();
  const auto points = pushesDuring(client, moveBody(mc::MODEP, {kWork, kVia, kArcEnd}, mc::ARC_CIR, 1.0, 0));
  ASSERT_GT(points.size(), 20u);
  // The circle through the three points, worked out here.
  const auto p0 = toolPoint(kWork);
  const auto u = minus(toolPoint(kVia), p0);
  const auto v = minus(toolPoint(kArcEnd), p0);
  const auto normal = cross(u, v);
  const double n2 = dot(normal, normal);
  const auto a = cross(normal, u);
  const auto b = cross(v, normal);
  std::array<double, 3> centre{};
  for (size_t i = 0; i < 3; ++i) centre[i] = p0[i] + (a[i] * dot(v, v) + b[i] * dot(u, u)) / (2 * n2);
  const double radius = length(minus(p0, centre));
  for (const auto& point : points) {
    // Each push must lie within 0.5 mm of the radius, and, on the next line, within 0.5 mm of the
    // circle's plane, measured along the unit normal.
    EXPECT_NEAR(length(minus(point, centre)), radius, 0.0005);
    EXPECT_LE(std::fabs(dot(minus(point, centre), normal)) / std::sqrt(n2), 0.0005);
  }
  EXPECT_EQ(m_sim->state().joints, kArcEnd);
}

TEST_F(SimulatedArm, ATrackPassesEachWaypointWithinTheBlendRadius) {
  // A slow move (1 s for 0.47 m): a push every half millimetre, so that pushes a loaded machine skips leave no gap
  // wide enough to hide where the path passes a waypoint.
  ASSERT_NO_FATAL_FAILURE(start(readyAt(kWork, 2.0)));
  RawClient client(m_sim->port());
  client.login();
  // A track may cut each corner by up to the blend radius, so a waypoint only needs some push
  // within 2 cm of it.
  const double blend = 0.02;
  const std::vector<Joints> waypoints{kWork, kVia, kArcEnd, kTrackEnd};
  const auto points = pushesDuring(client, moveBody(mc::MODEP, waypoints, mc::CARTESIAN_MOVEP, blend));
  ASSERT_GT(points.size(), 20u);
  // Starts at 1 because waypoint 0 is kWork, where the arm already stands.
  for (size_t w = 1; w < waypoints.size(); ++w) {
    SCOPED_TRACE(w);
    double nearest = 1e9;
    for (const auto& point : points) nearest = std::min(nearest, length(minus(point, toolPoint(waypoints[w]))));
    EXPECT_LE(nearest, blend);
  }
  // The track must end exactly on its last waypoint's joints.
  EXPECT_EQ(m_sim->state().joints, kTrackEnd);
}

}  // namespace
