// Two arms of different models in one process, each behind its own in-process simulator, through the facade:
// each connection's kinematics object is its own arm's, the process-wide kinematics keep the first login's.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "ruko_sdk/serviceinterface.h"
#include "sim_session.h"
#include "simulator.h"
#include "util/timing.h"

using namespace std::chrono_literals;
using namespace ruko_robot_namespace;

namespace {

constexpr double kPi = 3.14159265358979323846;
const char* const kWarning = "differs from the process-wide kinematics";

std::unique_ptr<ruko::sim::Simulator> startModel(int model) {
  ruko::sim::Options options = ruko::test::simOptions();
  options.model = model;
  return ruko::test::startSimulator(options);
}

// Largest component difference of two poses, the quaternion taken up to its sign.
double poseDeviation(const wayPoint_S& a, const wayPoint_S& b) {
  const Ori& q = a.orientation;
  const Ori& s = b.orientation;
  const double sign = q.w * s.w + q.x * s.x + q.y * s.y + q.z * s.z < 0 ? -1.0 : 1.0;
  const double d[7] = {a.cartPos.position.x - b.cartPos.position.x,
                       a.cartPos.position.y - b.cartPos.position.y,
                       a.cartPos.position.z - b.cartPos.position.z,
                       q.w - sign * s.w,
                       q.x - sign * s.x,
                       q.y - sign * s.y,
                       q.z - sign * s.z};
  double worst = 0;
  for (double v : d) worst = std::fmax(worst, std::fabs(v));
  return worst;
}

class TwoArms : public ruko::test::SimSession {
 protected:
  // The pose the arm's own controller reports for `joints`.
  static wayPoint_S controllerPose(ServiceInterface& robot, const double* joints) {
    wayPoint_S request{};
    request.orientation.w = 1;
    for (int j = 0; j < 6; ++j) request.jointpos[j] = joints[j];
    wayPoint_S reported{};
    EXPECT_EQ(robot.robotServiceGetCorrectedWaypoint(request, reported), ErrnoSucc);
    return reported;
  }

  std::unique_ptr<ruko::sim::Simulator> simSmall = startModel(3);  // ruko_m04
  std::unique_ptr<ruko::sim::Simulator> simLarge = startModel(8);  // ruko_m12
};

TEST_F(TwoArms, EachConnectionComputesItsOwnArmWhileTheProcessWideKinematicsKeepTheFirst) {
  ServiceInterface small;
  ServiceInterface large;
  EXPECT_FALSE(small.kinematics().isValid()) << "no arm before a login";
  ASSERT_EQ(login(small, *simSmall), ErrnoSucc);
  EXPECT_EQ(log.count(kWarning), 0) << "the first login sets up the process-wide kinematics";
  ASSERT_EQ(login(large, *simLarge), ErrnoSucc);

  const ruko::ArmKinematics smallArm = small.kinematics();
  const ruko::ArmKinematics largeArm = large.kinematics();
  ASSERT_EQ(smallArm.robotType(), 3);
  ASSERT_EQ(largeArm.robotType(), 8);
  EXPECT_TRUE(largeArm.isCalibrated()) << "the simulated arm is attached and powered: its login read calibration";

  std::mt19937 rng(5);
  std::uniform_real_distribution<double> angle(-kPi, kPi);
  for (int n = 0; n < 20; ++n) {
    double joints[6];
    for (double& v : joints) v = angle(rng);
    wayPoint_S ownSmall{}, ownLarge{}, processWide{};
    ASSERT_EQ(smallArm.forwardKinematics(joints, 6, ownSmall), ErrnoSucc);
    ASSERT_EQ(largeArm.forwardKinematics(joints, 6, ownLarge), ErrnoSucc);
    EXPECT_LE(poseDeviation(ownSmall, controllerPose(small, joints)), 1e-12);
    EXPECT_LE(poseDeviation(ownLarge, controllerPose(large, joints)), 1e-12);

    ASSERT_EQ(ServiceInterface::robotServiceRobotFk(joints, 6, processWide), ErrnoSucc);
    EXPECT_EQ(std::memcmp(&processWide, &ownSmall, sizeof processWide), 0) << "the first arm's model, bit for bit";
    EXPECT_GT(poseDeviation(processWide, ownLarge), 0.01) << "not the second arm's";
  }

  EXPECT_EQ(log.count(kWarning, LL_WARN), 1);
  EXPECT_TRUE(log.contains("keep type:3 ruko_m04"));
  EXPECT_TRUE(log.contains("this arm (type:8 ruko_m12"));

  // Another connection to an arm of the first model: nothing to warn about, and its object is that model's.
  ServiceInterface again;
  ASSERT_EQ(login(again, *simSmall), ErrnoSucc);
  EXPECT_EQ(log.count(kWarning), 1);
  const double joints[6] = {0.4, -0.3, 1.2, 0.1, 0.9, -0.6};
  wayPoint_S first{}, third{};
  ASSERT_EQ(smallArm.forwardKinematics(joints, 6, first), ErrnoSucc);
  ASSERT_EQ(again.kinematics().forwardKinematics(joints, 6, third), ErrnoSucc);
  EXPECT_EQ(std::memcmp(&first, &third, sizeof first), 0);

  // The object outlives its connection: it is a copy of the arm's parameters, not a view of the connection.
  large.robotServiceLogout();
  wayPoint_S afterLogout{};
  EXPECT_EQ(large.kinematics().forwardKinematics(joints, 6, afterLogout), ErrnoSucc);
}

// A login to an arm of another model reads that arm's calibration: it belongs to that arm's own kinematics, and
// the process-wide kinematics of the first arm stay as they were (the first arm's lengths with the other
// arm's deltas would be neither arm).
TEST_F(TwoArms, AnotherModelsCalibrationStaysWithItsOwnArm) {
  ServiceInterface small;
  ASSERT_EQ(login(small, *simSmall), ErrnoSucc);
  const double joints[6] = {0.4, -0.3, 1.2, 0.1, 0.9, -0.6};
  wayPoint_S before{};
  ASSERT_EQ(ServiceInterface::robotServiceRobotFk(joints, 6, before), ErrnoSucc);

  ServiceInterface large;
  ASSERT_EQ(login(large, *simLarge), ErrnoSucc);
  RobotBaseParameters base{};
  ASSERT_EQ(large.robotServiceGetRobotBaseParameters(base), ErrnoSucc);
  for (int j = 0; j < 6; ++j) {
    base.kinematicsParam.da[j] = 0.002 * (j + 1);
    base.kinematicsParam.dtheta[j] = 0.001 * (j + 1);
  }
  ASSERT_EQ(large.robotServiceSetRobotBaseParameters(base), ErrnoSucc);
  ServiceInterface largeAgain;
  ASSERT_EQ(login(largeAgain, *simLarge), ErrnoSucc);  // reads the deltas just set

  wayPoint_S after{}, uncalibrated{}, calibrated{};
  ASSERT_EQ(ServiceInterface::robotServiceRobotFk(joints, 6, after), ErrnoSucc);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the first arm's process-wide kinematics unchanged";
  ASSERT_EQ(large.kinematics().forwardKinematics(joints, 6, uncalibrated), ErrnoSucc);
  ASSERT_EQ(largeAgain.kinematics().forwardKinematics(joints, 6, calibrated), ErrnoSucc);
  EXPECT_GT(poseDeviation(calibrated, uncalibrated), 1e-4) << "the second arm's own kinematics took its deltas";
}

// Inverse kinematics through each connection's object reaches its own arm's pose as the controller reports it.
TEST_F(TwoArms, EachObjectSolvesItsOwnArmsPoses) {
  ServiceInterface small;
  ServiceInterface large;
  ASSERT_EQ(login(small, *simSmall), ErrnoSucc);
  ASSERT_EQ(login(large, *simLarge), ErrnoSucc);
  const double joints[6] = {0.2, -0.5, 1.4, -0.3, 1.1, 0.4};
  for (ServiceInterface* robot : {&small, &large}) {
    const ruko::ArmKinematics arm = robot->kinematics();
    SCOPED_TRACE(arm.modelName());
    const wayPoint_S reported = controllerPose(*robot, joints);
    wayPoint_S solved{};
    ASSERT_EQ(arm.inverseKinematics(joints, reported.cartPos.position, reported.orientation, solved), ErrnoSucc);
    for (int j = 0; j < 6; ++j) EXPECT_NEAR(solved.jointpos[j], joints[j], 1e-9);
    ruko::IkSolutions all;
    ASSERT_EQ(arm.inverseKinematicsAll(reported.cartPos.position, reported.orientation, all), ErrnoSucc);
    EXPECT_GE(all.count, 2);
    for (int s = 0; s < all.count; ++s) {
      EXPECT_LE(poseDeviation(all.solutions[s], controllerPose(*robot, all.solutions[s].jointpos)), 1e-12);
    }
  }
}

}  // namespace
