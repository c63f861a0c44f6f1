// What the simulator shows an observer (its web view): the latest move's path, the recent events, the
// collision flag, and the page's data built from them (kinematics and JSON).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "geometry/robotutilservice.h"
#include "kinematics/ikfunc.h"
#include "kinematics/robot_models.h"
#include "ruko_sdk/serviceinterface.h"
#include "sim_session.h"
#include "simulator.h"
#include "util/timing.h"
#include "web_state.h"

using namespace std::chrono_literals;
using namespace ruko_robot_namespace;

namespace {

class SimObservation : public ruko::test::SimSession {
 protected:
  SimObservation() : SimSession(ruko::test::simMotionTiming()) {}

  void SetUp() override {
    ruko::sim::Options options = ruko::test::simOptions(0.1);
    options.joints = {0.0, -0.3, 1.2, 0.5, 1.2, 0.0};  // a working pose: a track from here passes no singularity
    options.user = "user";
    options.password = "hunter2-secret";
    startAndLogin(options);
  }
};

TEST_F(SimObservation, ATrackMoveLeavesItsStartWaypointsAndEnd) {
  const std::array<double, 6> start = sim->observe().arm.joints;
  // Waypoints of a working pose, away from the singularities a track could not pass.
  const double track[3][6] = {
      {0.1, -0.3, 1.2, 0.5, 1.2, 0}, {0.2, -0.2, 1.3, 0.5, 1.2, 0}, {0.4, -0.3, 1.2, 0.5, 1.2, 0}};
  robot->robotServiceClearGlobalWayPointVector();
  for (const auto& joints : track) ASSERT_EQ(robot->robotServiceAddGlobalWayPoint(joints), 0);
  ASSERT_EQ(robot->robotServiceTrackMove(CARTESIAN_MOVEP, true), 0);

  const ruko::sim::Observation seen = sim->observe();
  EXPECT_EQ(seen.moveSerial, 1u);
  ASSERT_EQ(seen.path.size(), 4u);
  EXPECT_EQ(seen.path[0], start);
  for (size_t k = 0; k < 3; ++k) {
    for (size_t j = 0; j < 6; ++j) EXPECT_DOUBLE_EQ(seen.path[k + 1][j], track[k][j]) << k << "," << j;
  }
  for (size_t j = 0; j < 6; ++j) EXPECT_NEAR(seen.arm.joints[j], track[2][j], 1e-9);
  EXPECT_FALSE(seen.arm.moving);

  const std::vector<ruko::sim::SimEvent> events = sim->recentEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().type, 22);
  EXPECT_EQ(events.back().text, "at track target position");

  const std::array<double, 24> dh = ruko::sim::dhTableOf(seen.arm.model);
  const std::string json = ruko::sim::observationJson(seen, dh, events, true);
  EXPECT_EQ(json.find("hunter2"), std::string::npos) << "the password reached the page's data";
  EXPECT_EQ(ruko::sim::modelJson(seen.arm.model, seen.arm.version, 60).find("hunter2"), std::string::npos);
}

TEST_F(SimObservation, ACollisionShowsUntilTheNextMove) {
  sim->injectEvent(26, 1, "controller error");
  EXPECT_FALSE(sim->observe().collision);
  for (int type : {8, 1011, 2123}) {
    // A fresh client each time: the library itself holds moves back after a collision event.
    robot = std::make_unique<ServiceInterface>();
    ASSERT_EQ(robot->robotServiceLogin("127.0.0.1", sim->port(), "user", "hunter2-secret"), 0);
    double joints[6] = {0.05 * type / 1000.0, 0, 0, 0, 0, 0};
    ASSERT_EQ(robot->robotServiceJointMove(joints, true), 0);
    EXPECT_FALSE(sim->observe().collision);
    sim->injectEvent(type, 0, "collision");
    EXPECT_TRUE(sim->observe().collision) << type;
  }
}

TEST_F(SimObservation, EventHistoryKeepsTheLatestInOrder) {
  const uint64_t before = sim->recentEvents().empty() ? 0 : sim->recentEvents().back().serial;
  for (int i = 0; i < 70; ++i) sim->injectEvent(26, i, "event " + std::to_string(i));
  const auto events = sim->recentEvents();
  ASSERT_EQ(events.size(), ruko::sim::Simulator::kEventHistory);
  EXPECT_EQ(events.back().serial, before + 70);
  EXPECT_EQ(events.back().code, 69);
  for (size_t k = 1; k < events.size(); ++k) EXPECT_EQ(events[k].serial, events[k - 1].serial + 1);
  const auto newer = sim->recentEvents(before + 68);
  ASSERT_EQ(newer.size(), 2u);
  EXPECT_EQ(newer[0].text, "event 68");
}

// The page draws the arm from the simulator's DH table: for every analytic model its TCP is where the
// library's forward kinematics puts the flange, and a tool offset moves it along the flange's axes.
TEST(WebState, TcpPoseMatchesTheLibrarysKinematicsForEveryModel) {
  const std::array<double, 6> joints{{0.3, -0.4, 1.2, 0.5, 1.1, -0.7}};
  for (const auto& entry : RUKO_ROBOT_NAME) {
    const ruko::RobotModelInfo* model = ruko::findRobotModel(entry.first);
    if (model == nullptr || !model->analytic) continue;
    ASSERT_TRUE(Ikfunc::SetDhParaLen(static_cast<ruko_robot_type>(entry.first)));
    ruko_robot_namespace::wayPoint_S flange{};
    ASSERT_EQ(RobotUtilService::robotFk(joints.data(), 6, flange), 0);
    const std::array<double, 24> dh = ruko::sim::dhTableOf(entry.first);
    const ruko::sim::TcpPose atFlange = ruko::sim::tcpPoseOf(dh, joints, {{0, 0, 0}});
    EXPECT_NEAR(atFlange.position[0], flange.cartPos.position.x, 1e-9) << entry.second;
    EXPECT_NEAR(atFlange.position[1], flange.cartPos.position.y, 1e-9) << entry.second;
    EXPECT_NEAR(atFlange.position[2], flange.cartPos.position.z, 1e-9) << entry.second;

    // The flange's Z axis from the library's quaternion (w, x, y, z).
    const ruko_robot_namespace::Ori& q = flange.orientation;
    const double zAxis[3] = {2 * (q.x * q.z + q.w * q.y), 2 * (q.y * q.z - q.w * q.x), 1 - 2 * (q.x * q.x + q.y * q.y)};
    const ruko::sim::TcpPose tool = ruko::sim::tcpPoseOf(dh, joints, {{0, 0, 0.1}});
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(tool.position[i], atFlange.position[i] + 0.1 * zAxis[i], 1e-9) << entry.second;
    }
  }
}

TEST(WebState, JsonEscapesControllerTextAndHasNoNaN) {
  ruko::sim::Observation seen;
  seen.arm.joints[2] = std::numeric_limits<double>::quiet_NaN();
  seen.arm.robotState = 2;
  ruko::sim::SimEvent event;
  event.serial = 7;
  event.type = 26;
  event.text = std::string("say \"hi\"\\\n\t") + '\x01' + "</script>";
  const std::string json = ruko::sim::observationJson(seen, ruko::sim::dhTableOf(3), {event}, false);
  EXPECT_NE(json.find(R"("text":"say \"hi\"\\\n\t\u0001</script>")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("joints":[0,0,null,0,0,0])"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("paused":true)"), std::string::npos) << json;
  EXPECT_EQ(json.find("\"path\""), std::string::npos) << "the path goes only with a new move";
  EXPECT_EQ(json.find("nan"), std::string::npos) << json;
}

}  // namespace
