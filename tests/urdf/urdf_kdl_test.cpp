// The robot description of every analytic arm model, read back by independent tools: Debian's check_urdf must
// accept it, its limits (read with urdfdom) must equal the joint range asked for, and the KDL chain that
// kdl_parser builds from it must give the library's flange (and tool) pose for random joint angles within the
// range: nominal lengths, lengths a controller reports, calibration deltas, and the arm of a simulator login.

#include <gtest/gtest.h>
#include <unistd.h>
#include <urdf_parser/urdf_parser.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <kdl/chain.hpp>
#include <kdl/chainfksolverpos_recursive.hpp>
#include <kdl/frames.hpp>
#include <kdl/tree.hpp>
#include <kdl_parser/kdl_parser.hpp>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kinematics/robot_models.h"
#include "ruko_sdk/arm_kinematics.h"
#include "ruko_sdk/serviceinterface.h"
#include "sim_session.h"

namespace rn = ruko_robot_namespace;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSamples = 1000;
constexpr double kPositionTolerance = 1e-9;  // m
constexpr double kRotationTolerance = 1e-9;  // rad

// The analytic models of the catalogue, by name.
std::vector<std::string> analyticModels() {
  std::vector<std::string> names;
  for (const auto& entry : RUKO_ROBOT_NAME) {
    if (ruko::ArmKinematics(entry.second).isAnalytic()) names.push_back(entry.second);
  }
  return names;
}

rn::JointRangeOfMotion defaultRange() {
  rn::JointRangeOfMotion range{};
  for (auto& joint : range.rangeValues) joint = rn::RangeOfMotion{-2 * kPi, 2 * kPi};
  return range;
}

// check_urdf's verdict on a description: its exit status 0.
bool checkUrdfAccepts(const std::string& text, std::string& output) {
  // mkstemp rewrites the six X's in place, so the name must live in a writable array. The
  // descriptor is closed at once and the file is reopened by name, and the temporary ofstream
  // flushes and closes at the end of its statement, before check_urdf runs.
  char path[] = "/tmp/ruko_urdf_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return false;
  close(fd);
  std::ofstream(path) << text;
  // Stderr is merged into the pipe so that check_urdf's complaints end up in output and are
  // printed when the test fails.
  const std::string command = std::string(RUKO_CHECK_URDF) + " " + path + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[512];
  while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  // A failed popen counts as rejection through -1, and pclose yields 0 only when the command exits
  // normally with code 0.
  const int status = pipe != nullptr ? pclose(pipe) : -1;
  std::remove(path);
  return status == 0;
}

// The rotation of a quaternion of any length (the library's tool frames keep the length of the tool's).
KDL::Rotation rotationOf(const rn::Ori& q) {
  // Dividing by the norm makes a tool quaternion like the one in the tool test compare as the unit
  // rotation it describes.
  const double n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  return KDL::Rotation::Quaternion(q.x / n, q.y / n, q.z / n, q.w / n);
}

// Position is a Euclidean distance in metres; rotation is the angle in radians that separates the
// two orientations.
struct Deviation {
  double position = 0;
  double rotation = 0;
};

Deviation deviation(const KDL::Frame& frame, const rn::Pos& p, const rn::Ori& q) {
  Deviation d;
  d.position =
      std::sqrt(std::pow(frame.p.x() - p.x, 2) + std::pow(frame.p.y() - p.y, 2) + std::pow(frame.p.z() - p.z, 2));
  KDL::Vector axis;
  // R_lib⁻¹·R_kdl is the identity when both orientations agree, and GetRotAngle reduces it to one
  // angle in [0, π], so a single number covers all three axes. The axis is discarded.
  d.rotation = (rotationOf(q).Inverse() * frame.M).GetRotAngle(axis);
  return d;
}

// Generates, checks with check_urdf and urdfdom, and compares the KDL chain to base_link -> tool0 (and -> tcp
// with a tool) against the library for kSamples joint vectors within the range.
void expectDescriptionMatches(const ruko::ArmKinematics& arm, const ruko::ArmKinematics::UrdfOptions& options,
                              unsigned seed) {
  // Every failure inside this call is labelled with the model and variant, e.g. "… calibrated with
  // tool".
  SCOPED_TRACE(arm.modelName() + (arm.isCalibrated() ? " calibrated" : "") + (options.withTool ? " with tool" : ""));
  std::string text;
  ASSERT_EQ(arm.urdf(text, options), rn::ErrnoSucc);

  std::string checkOutput;
  // On rejection the failure message prints check_urdf's output followed by the whole description.
  EXPECT_TRUE(checkUrdfAccepts(text, checkOutput)) << checkOutput << "\n" << text;

  // The expected limits and the sampling bounds are the same range: the installed one if enabled,
  // otherwise ±2π for every joint.
  const rn::JointRangeOfMotion range = options.jointRange.enable ? options.jointRange : defaultRange();
  const urdf::ModelInterfaceSharedPtr model = urdf::parseURDF(text);
  ASSERT_TRUE(model != nullptr) << text;
  // Joints are found by the names joint1 to joint6, and the limits are compared with exact
  // equality, so the description must carry the doubles without losing digits.
  for (int j = 0; j < 6; ++j) {
    const urdf::JointConstSharedPtr joint = model->getJoint("joint" + std::to_string(j + 1));
    ASSERT_TRUE(joint != nullptr && joint->limits != nullptr);
    EXPECT_EQ(joint->type, urdf::Joint::REVOLUTE);
    EXPECT_EQ(joint->limits->lower, range.rangeValues[j].minValue) << "joint" << j + 1;
    EXPECT_EQ(joint->limits->upper, range.rangeValues[j].maxValue) << "joint" << j + 1;
    EXPECT_EQ(joint->limits->velocity, options.velocity[j]);
    EXPECT_EQ(joint->limits->effort, options.effort[j]);
  }

  KDL::Tree tree;
  ASSERT_TRUE(kdl_parser::treeFromString(text, tree));
  KDL::Chain flangeChain, tcpChain;
  // The flange chain must hold exactly six movable joints between base_link and tool0. The tcp
  // frame exists only when a tool is requested.
  ASSERT_TRUE(tree.getChain("base_link", "tool0", flangeChain));
  ASSERT_EQ(flangeChain.getNrOfJoints(), 6u);
  if (options.withTool) {
    ASSERT_TRUE(tree.getChain("base_link", "tcp", tcpChain));
  }
  KDL::ChainFkSolverPos_recursive flangeSolver(flangeChain);
  std::unique_ptr<KDL::ChainFkSolverPos_recursive> tcpSolver;
  if (options.withTool) tcpSolver.reset(new KDL::ChainFkSolverPos_recursive(tcpChain));

  // Each caller passes its own seed, so a failing sample repeats on every run.
  std::mt19937 rng(seed);
  Deviation worst;
  for (int sample = 0; sample < kSamples; ++sample) {
    double q[6];
    KDL::JntArray joints(6);
    for (int j = 0; j < 6; ++j) {
      // The distribution is built per joint because each joint has its own bounds. The draws go
      // joint 1 to joint 6 within a sample, so the whole sequence depends only on the seed.
      std::uniform_real_distribution<double> within(range.rangeValues[j].minValue, range.rangeValues[j].maxValue);
      q[j] = within(rng);
      joints(static_cast<unsigned>(j)) = q[j];
    }
    rn::wayPoint_S wp{};
    ASSERT_EQ(arm.forwardKinematics(q, 6, wp), rn::ErrnoSucc);
    KDL::Frame frame;
    // JntToCart returns a negative code on failure, and that aborts the case.
    ASSERT_GE(flangeSolver.JntToCart(joints, frame), 0);
    Deviation d = deviation(frame, wp.cartPos.position, wp.orientation);
    // With a tool, the library composes the flange pose with options.tool, and that result is
    // compared to the KDL tcp chain. Each sample keeps the larger of its flange and tcp
    // deviations.
    if (options.withTool) {
      rn::Pos tcpPosition{};
      rn::Ori tcpOrientation{};
      ASSERT_EQ(
          arm.baseToBaseAdditionalTool(wp.cartPos.position, wp.orientation, options.tool, tcpPosition, tcpOrientation),
          rn::ErrnoSucc);
      ASSERT_GE(tcpSolver->JntToCart(joints, frame), 0);
      const Deviation t = deviation(frame, tcpPosition, tcpOrientation);
      d.position = std::fmax(d.position, t.position);
      d.rotation = std::fmax(d.rotation, t.rotation);
    }
    // Only the maximum over all samples is checked, so a single outlying joint vector fails the
    // test.
    worst.position = std::fmax(worst.position, d.position);
    worst.rotation = std::fmax(worst.rotation, d.rotation);
  }
  EXPECT_LT(worst.position, kPositionTolerance);
  EXPECT_LT(worst.rotation, kRotationTolerance);
}

// Lengths are drawn within ±2 mm and angles within ±0.004 rad, in metres and radians. The same
// seed always gives the same deltas.
rn::RobotKinematicsParameters calibrationDeltas(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> length(-0.002, 0.002), angle(-0.004, 0.004);
  rn::RobotKinematicsParameters deltas{};
  for (int j = 0; j < 6; ++j) {
    deltas.da[j] = length(rng);
    deltas.dd[j] = length(rng);
    deltas.dalpha[j] = angle(rng);
    deltas.dtheta[j] = angle(rng);
    deltas.dbeta[j] = angle(rng);  // the chain reads it for joints 3 and 4 only
  }
  return deltas;
}

class EveryModel : public ::testing::TestWithParam<std::string> {};

// The count pins the catalogue, so adding or losing an analytic model shows up here rather than
// silently changing the suite's coverage.
TEST(UrdfModels, AllSixteenAnalyticModelsAreCovered) {
  EXPECT_EQ(analyticModels().size(), 16u);
}

// Default options mean no installed range and no tool, so the limits must come out as ±2π.
TEST_P(EveryModel, NominalDescriptionMatchesForwardKinematics) {
  expectDescriptionMatches(ruko::ArmKinematics(GetParam()), ruko::ArmKinematics::UrdfOptions(), 1);
}

TEST_P(EveryModel, ReportedLengthsWithAnInstalledRangeAndATool) {
  const ruko::ArmKinematics nominal(GetParam());
  // Six lengths move by fractions of a millimetre, so the description has to use the lengths the
  // arm was built with rather than the model's nominal ones.
  rn::RobotDhPara reported = nominal.dhPara();
  reported.A3 += 0.0012;
  reported.A4 -= 0.0007;
  reported.D1 += 0.0005;
  reported.D2 -= 0.0003;
  reported.D5 += 0.0004;
  reported.D6 -= 0.0002;
  const ruko::ArmKinematics arm(nominal.robotType(), reported);
  ruko::ArmKinematics::UrdfOptions options;
  options.jointRange.enable = true;
  // Joints 2 and 5 have asymmetric bounds, so swapping lower and upper in the description would
  // fail the limit checks.
  const double bounds[6][2] = {{-3.05, 3.05}, {-2.6, 2.2}, {-3.05, 3.05}, {-3.05, 3.05}, {-1.5, 2.9}, {-6.2, 6.2}};
  for (int j = 0; j < 6; ++j) options.jointRange.rangeValues[j] = rn::RangeOfMotion{bounds[j][0], bounds[j][1]};
  // Only one velocity and one effort are changed; the other joints keep their defaults, and the
  // test checks both kinds.
  options.velocity[0] = 3.14;
  options.effort[5] = 28;
  options.withTool = true;
  // Any quaternion: the library normalises it.
  options.tool = rn::ToolInEndDesc{rn::Pos{0.012, -0.034, 0.187}, rn::Ori{0.9, 0.1, -0.3, 0.2}};
  expectDescriptionMatches(arm, options, 2);
}

TEST_P(EveryModel, CalibratedDescriptionMatchesTheCalibratedChain) {
  for (const int version : {4005000, 4006000}) {  // deltas as micrometres / 1e-4 deg, then metres / radians
    // The version doubles as the seed, so the two formats get different deltas.
    rn::RobotKinematicsParameters deltas = calibrationDeltas(static_cast<unsigned>(version));
    // For 4005000 the deltas are rescaled into rounded integer units. For example, da = 0.00123 m
    // becomes 1230 µm, and 0.002 rad ≈ 0.11459° becomes 1146 in units of 1e-4 degrees.
    if (version <= 4005000) {
      for (int j = 0; j < 6; ++j) {
        deltas.da[j] = std::round(deltas.da[j] * 1e6);
        deltas.dd[j] = std::round(deltas.dd[j] * 1e6);
        deltas.dalpha[j] = std::round(deltas.dalpha[j] * 180 / kPi * 1e4);
        deltas.dtheta[j] = std::round(deltas.dtheta[j] * 180 / kPi * 1e4);
        deltas.dbeta[j] = std::round(deltas.dbeta[j] * 180 / kPi * 1e4);
      }
    }
    // withCalibration returns a new, calibrated arm, and the version tells it which units the
    // deltas are in.
    const ruko::ArmKinematics arm = ruko::ArmKinematics(GetParam()).withCalibration(deltas, version);
    ASSERT_TRUE(arm.isCalibrated());
    ruko::ArmKinematics::UrdfOptions options;
    options.withTool = true;
    options.tool = rn::ToolInEndDesc{rn::Pos{0, 0, 0.15}, rn::Ori{0.7071067811865476, 0, 0.7071067811865476, 0}};
    expectDescriptionMatches(arm, options, 3);
  }
}

// Each test name ends in the model name, which gtest accepts only when it is made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Urdf, EveryModel, ::testing::ValuesIn(analyticModels()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The arm of a connection: the model, lengths and calibration deltas its login read, with the joint range the
// login installed.
class ConnectedArm : public ruko::test::SimSession {};

TEST_F(ConnectedArm, DescriptionOfALoggedInArmMatchesItsKinematicsAndInstalledRange) {
  // Any fatal failure inside startAndLogin stops this test here.
  ASSERT_NO_FATAL_FAILURE(startAndLogin());
  rn::RobotBaseParameters base{};
  // The current parameters are read first, so writing them back changes only kinematicsParam.
  ASSERT_EQ(robot->robotServiceGetRobotBaseParameters(base), rn::ErrnoSucc);
  base.kinematicsParam = calibrationDeltas(7);
  ASSERT_EQ(robot->robotServiceSetRobotBaseParameters(base), rn::ErrnoSucc);
  rn::JointRangeOfMotion range{};
  range.enable = true;
  for (auto& joint : range.rangeValues) joint = rn::RangeOfMotion{-3.05, 3.05};
  // Index 4 is joint 5, made asymmetric so the check on its upper bound below is distinctive.
  range.rangeValues[4] = rn::RangeOfMotion{-2.5, 2.75};
  ASSERT_EQ(robot->robotServiceSetJointRangeOfMotion(range), rn::ErrnoSucc);
  ServiceInterface again;
  ASSERT_EQ(login(again), rn::ErrnoSucc);  // reads the deltas and the range just set
  // The arm comes from the second connection's login, so what is tested is what a login builds,
  // not the first connection's state.
  const ruko::ArmKinematics arm = again.kinematics();
  ASSERT_TRUE(arm.isCalibrated());
  ruko::ArmKinematics::UrdfOptions options;
  // The expected range is the one the controller reports back, and it is passed in as the
  // installed range.
  ASSERT_EQ(again.robotServiceGetJointRangeOfMotion(options.jointRange), rn::ErrnoSucc);
  ASSERT_TRUE(options.jointRange.enable);
  // 2.75 is exactly representable as a double, so it must survive the round trip unchanged.
  EXPECT_EQ(options.jointRange.rangeValues[4].maxValue, 2.75);
  expectDescriptionMatches(arm, options, 4);
}

}  // namespace
