// Motion tuning, force control and the joint range every login installs, through the facade: against the
// simulated controller in both command numberings, and against the scripted fake for the replies and inputs the
// simulator never produces.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "controller_bodies.h"
#include "fake_controller.h"
#include "kinematics/joint_range_of_motion.h"
#include "log_capture.h"
#include "robotcommon.pb.h"
#include "ruko_sdk/serviceinterface.h"
#include "sim_session.h"
#include "simulator.h"
#include "transport/robotcontrolservices.h"
#include "util/timing.h"

using namespace std::chrono_literals;
using namespace ruko_robot_namespace;

namespace {

// The kinematics has global twins of the joint range records, so those are always named with the namespace.
namespace rrn = ruko_robot_namespace;

// Values used to build inputs that must be refused.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Log fragments searched for: the range installed at login, the range rejected, and the physical
// limit taken as the range.
constexpr char kInstalledLine[] = "Joint safety range from rukoserver: ";
constexpr char kInvalidLine[] = "Joint safety range from rukoserver is invalid";
constexpr char kPhysicalLimitLine[] = "Use joint position limit(physical) as joint range of ikfunc";

// Fast timing with a 2 s response wait, and a 50 ms force-control plan wait that the plan test
// measures as a lower bound.
ruko::TimingTable testTiming() {
  ruko::TimingTable t = ruko::fastTiming();
  t.responseWait = 2s;
  t.forceControlPlanWait = 50ms;
  return t;
}

// Joint i gets (-1 - i/10, 1.5 + i/10).
rrn::JointRangeOfMotion jointRange(bool enable) {
  // Joint 1 gets (-1.0, 1.5) and joint 6 gets (-1.5, 2.0), so every joint's bounds differ and a
  // shifted index would show.
  rrn::JointRangeOfMotion range{};
  range.enable = enable;
  for (int i = 0; i < 6; ++i) range.rangeValues[i] = {-1.0 - 0.1 * i, 1.5 + 0.1 * i};
  return range;
}

// Exact equality, since the bounds are expected back unchanged after a round trip.
void expectSameRange(const rrn::JointRangeOfMotion& got, const rrn::JointRangeOfMotion& want) {
  EXPECT_EQ(got.enable, want.enable);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(got.rangeValues[i].minValue, want.rangeValues[i].minValue) << "joint " << i + 1;
    EXPECT_EQ(got.rangeValues[i].maxValue, want.rangeValues[i].maxValue) << "joint " << i + 1;
  }
}

// Joint velocities 1 to 6 and accelerations 10 to 15, with distinct TCP values, so any field
// landing in the wrong slot shows.
RegulateSpeedModeParamConfig_t regulateConfig() {
  RegulateSpeedModeParamConfig_t config{};
  for (int i = 0; i < 6; ++i) {
    config.maxJointVelocity[i] = 1.0 + i;
    config.maxJointAcceleration[i] = 10.0 + i;
  }
  config.maxTcpVelocity = 0.7;
  config.maxTcpAcceleration = 1.9;
  return config;
}

// Inertia 2 to 7, damping 20 to 25 and stiffness 200 to 205, all distinct for the same reason.
AdmittancePatam_t admittance() {
  AdmittancePatam_t param{};
  for (int i = 0; i < 6; ++i) {
    param.inertia[i] = 2.0 + i;
    param.damping[i] = 20.0 + i;
    param.stiffness[i] = 200.0 + i;
  }
  return param;
}

// ---- Against the simulator, in the numbering of each version ------------------------------------------------

struct Numbering {
  // Version string the simulator reports.
  const char* version;
  int firstForceControlType;  // enable; get and set admittance, get and set explore force follow
};

class TuningOnSimulator : public ruko::test::SimSession, public ::testing::WithParamInterface<Numbering> {
 protected:
  TuningOnSimulator() : SimSession(testTiming()) {}

  void SetUp() override {
    // Default options run the simulator in real time; only the version changes between parameters.
    ruko::sim::Options options;  // in real time
    options.version = GetParam().version;
    startAndLogin(options);
  }

  // The legacy numbering is the one whose force-control block starts at 138.
  bool legacy() const { return GetParam().firstForceControlType == 138; }

  // Scoped so that the joint range installed during the fixture's login is restored when the
  // fixture ends.
  ruko::ScopedJointRangeRestore restoreRange;
};

// Both enabled and disabled ranges must come back with all twelve bounds intact.
TEST_P(TuningOnSimulator, JointRangeRoundTripsWithItsBoundsSentEvenWhenDisabled) {
  for (bool enable : {true, false}) {
    const rrn::JointRangeOfMotion range = jointRange(enable);
    ASSERT_EQ(robot->robotServiceSetJointRangeOfMotion(range), ErrnoSucc);
    rrn::JointRangeOfMotion back{};
    ASSERT_EQ(robot->robotServiceGetJointRangeOfMotion(back), ErrnoSucc);
    expectSameRange(back, range);
  }
}

TEST_P(TuningOnSimulator, WeaveAndRegulateSpeedReachTheController) {
  const WeaveMove weave{true, 2, 0.005, 0.003, 0.001, 0.5};
  ASSERT_EQ(robot->robotServiceSetWeaveMoveParameters(weave), ErrnoSucc);
  // The boolean and the integer field reach the simulator as 1.0 and 2.0, in field order with the
  // four doubles.
  EXPECT_EQ(sim->state().weave, (std::array<double, 6>{1.0, 2.0, 0.005, 0.003, 0.001, 0.5}));

  for (bool on : {true, false}) {
    ASSERT_EQ(robot->robotServiceEnableRegulateSpeedMode(on), ErrnoSucc);
    EXPECT_EQ(sim->state().regulateSpeedMode, on);
  }

  const RegulateSpeedModeParamConfig_t config = regulateConfig();
  ASSERT_EQ(robot->robotServiceSetRegulateSpeedModeParam(config), ErrnoSucc);
  RegulateSpeedModeParamConfig_t back{};
  // A value the reply would never hold, so the legacy branch can tell an untouched record apart.
  back.maxTcpVelocity = -7.0;
  ASSERT_EQ(robot->robotServiceGetRegulateSpeedModeParam(back), ErrnoSucc);
  if (legacy()) {
    // An older controller reads 141 as the explore-force query: its two values are no configuration, and the
    // record is left as it was.
    EXPECT_EQ(back.maxTcpVelocity, -7.0);
    return;
  }
  EXPECT_EQ(back.maxTcpVelocity, config.maxTcpVelocity);
  EXPECT_EQ(back.maxTcpAcceleration, config.maxTcpAcceleration);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(back.maxJointVelocity[i], config.maxJointVelocity[i]);
    EXPECT_EQ(back.maxJointAcceleration[i], config.maxJointAcceleration[i]);
  }
}

// Every force-control request must go out only under the version's own numbers. Current uses 144
// to 148 and legacy 138 to 142, with the enable request sent twice for true and false.
TEST_P(TuningOnSimulator, ForceControlModeRoundTripsUnderTheNumbersOfTheVersion) {
  ASSERT_EQ(robot->robotServicEnableForceControlModeService(true), ErrnoSucc);
  EXPECT_TRUE(sim->state().forceControlMode);

  const AdmittancePatam_t param = admittance();
  ASSERT_EQ(robot->robotServiceSetForceControlModeAdmittancePatam(param), ErrnoSucc);
  AdmittancePatam_t back{};
  ASSERT_EQ(robot->robotServiceGetForceControlModeAdmittancePatam(back), ErrnoSucc);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(back.inertia[i], param.inertia[i]);
    EXPECT_EQ(back.damping[i], param.damping[i]);
    EXPECT_EQ(back.stiffness[i], param.stiffness[i]);
  }

  ASSERT_EQ(robot->robotServiceSetForceControlModeExploreForceParam(25.0, 0.02), ErrnoSucc);
  double forceLimit = 0.0;
  double distLimit = 0.0;
  ASSERT_EQ(robot->robotServiceGetForceControlModeExploreForceParam(forceLimit, distLimit), ErrnoSucc);
  EXPECT_EQ(forceLimit, 25.0);
  EXPECT_EQ(distLimit, 0.02);

  ASSERT_EQ(robot->robotServicEnableForceControlModeService(false), ErrnoSucc);
  EXPECT_FALSE(sim->state().forceControlMode);

  // Each request under its own number only: enable twice, then get/set admittance and get/set explore force.
  const int first = GetParam().firstForceControlType;
  // The other version's block, which must see no requests at all.
  const int other = legacy() ? 144 : 138;
  const int expected[5] = {2, 1, 1, 1, 1};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(sent(first + k), expected[k]) << first + k;
    EXPECT_EQ(sent(other + k), 0) << other + k;
  }
}

TEST_P(TuningOnSimulator, ForceReadingsArePlausibleAndZeroingTakesTheLoadAway) {
  double realtime[6] = {};
  ASSERT_EQ(robot->robotServiceGetRealtimeForceData(realtime), ErrnoSucc);
  ForceSensorData sensor{};
  ASSERT_EQ(robot->robotServerGetToolForceSensorData(sensor), ErrnoSucc);
  // A tool hanging from the flange: about 12 N down, small sideways forces and torques.
  for (const double* reading : {realtime, sensor.data}) {
    EXPECT_GT(reading[2], -13.0);
    EXPECT_LT(reading[2], -10.0);
    for (int i : {0, 1, 3, 4, 5}) EXPECT_LT(std::fabs(reading[i]), 1.0) << i;
  }

  // After zeroing, all six components of both sources fall under 1 in magnitude.
  ASSERT_EQ(robot->robotServiceForceControlCalibrationZero(), ErrnoSucc);
  ASSERT_EQ(robot->robotServerGetToolForceSensorData(sensor), ErrnoSucc);
  ASSERT_EQ(robot->robotServiceGetRealtimeForceData(realtime), ErrnoSucc);
  for (int i = 0; i < 6; ++i) {
    EXPECT_LT(std::fabs(sensor.data[i]), 1.0) << i;
    EXPECT_LT(std::fabs(realtime[i]), 1.0) << i;
  }
}

TEST_P(TuningOnSimulator, ForceControlPlanWaitsThenSwitchesAndTakesItsAttributes) {
  using Setter = int (ServiceInterface::*)(double*);
  // Attribute setters in the order the simulator stores them, so setter k must land in
  // forceControlAttributes[k].
  const Setter setters[5] = {
      &ServiceInterface::robotServiceSetForceDeviation, &ServiceInterface::robotServiceSetForceMaxValue,
      &ServiceInterface::robotServiceSetForceControlStiffness, &ServiceInterface::robotServiceSetForceControlDamp,
      &ServiceInterface::robotServiceSetForceControlMass};
  for (int k = 0; k < 5; ++k) {
    std::array<double, 6> values{};
    // Setter k gets 10 * (k + 1) + i; for stiffness (k = 2) that is 30 to 35.
    for (int i = 0; i < 6; ++i) values[static_cast<size_t>(i)] = 10.0 * (k + 1) + i;
    // Calls the k-th setter through its member pointer on the session's ServiceInterface.
    ASSERT_EQ(((*robot).*setters[k])(values.data()), ErrnoSucc) << k;
    EXPECT_EQ(sim->state().forceControlAttributes[static_cast<size_t>(k)], values) << "attribute " << k + 1;
  }

  for (bool on : {true, false}) {
    const auto began = std::chrono::steady_clock::now();
    // Both switching on and switching off wait at least the 50 ms plan wait from testTiming before
    // the simulator shows the new state.
    ASSERT_EQ(robot->robotServiceEnableForceControlPlan(on), ErrnoSucc);
    // The wait before the switch comes from the timing table (shrunk here to 50 ms).
    EXPECT_GE(std::chrono::steady_clock::now() - began, 50ms);
    EXPECT_EQ(sim->state().forceControlPlan, on);
  }
}

INSTANTIATE_TEST_SUITE_P(Numberings, TuningOnSimulator,
                         ::testing::Values(Numbering{"4.10.1", 144}, Numbering{"4.10.0", 138}),
                         [](const ::testing::TestParamInfo<Numbering>& info) {
                           // Names the two instances by numbering instead of by index.
                           return info.param.firstForceControlType == 144 ? std::string("Current")
                                                                          : std::string("Legacy");
                         });

// ---- The joint range a login installs ----------------------------------------------------------------------

class LoginJointRange : public ::testing::Test {
 protected:
  // Log capture, timing override and range restore are members, so each stays in force for the
  // whole test body.
  ruko::test::LogCapture log;
  ruko::ScopedTimingOverride timing{testTiming()};
  ruko::ScopedJointRangeRestore restoreRange;
};

TEST_F(LoginJointRange, AnEnabledRangeIsInstalledByBothFormsAndLogged) {
  ruko::sim::Options options;
  options.jointRangeEnabled = true;
  // The same simulator serves both logins of the loop.
  const auto sim = ruko::test::startSimulator(options);
  for (bool longForm : {false, true}) {
    SCOPED_TRACE(longForm ? "long form" : "short form");
    // A fresh restore each iteration clears the range the previous login installed; without it the
    // ASSERT_FALSE below would fail on the second pass.
    ruko::ScopedJointRangeRestore fresh;
    ASSERT_FALSE(IkfuncCheckJointRangeOfMotion());
    log.clear();
    ServiceInterface robot;
    RobotType type{};
    RobotDhPara dh{};
    // Both login forms must install the range; the long form also fills the robot type and DH
    // parameters.
    const int result = longForm ? robot.robotServiceLogin("127.0.0.1", sim->port(), "u", "p", type, dh)
                                : robot.robotServiceLogin("127.0.0.1", sim->port(), "u", "p");
    ASSERT_EQ(result, ErrnoSucc);
    EXPECT_TRUE(IkfuncCheckJointRangeOfMotion());
    // The simulator's range is +-3.0543261909900767 rad (175 degrees) on every joint.
    EXPECT_TRUE(log.contains(std::string(kInstalledLine) +
                                 "[-3.054326,3.054326], [-3.054326,3.054326], [-3.054326,3.054326], "
                                 "[-3.054326,3.054326], [-3.054326,3.054326], [-3.054326,3.054326]",
                             LL_INFO));
    EXPECT_FALSE(log.contains(kInvalidLine));
    // IkfuncGetJointRangeOfMotion reports degrees, so the simulator's radians come back as ±175.
    double degrees[6][2];
    IkfuncGetJointRangeOfMotion(degrees);
    for (const auto& joint : degrees) {
      EXPECT_NEAR(joint[0], -175.0, 1e-9);
      EXPECT_NEAR(joint[1], 175.0, 1e-9);
    }
  }
}

// A disabled range and a refused range query both leave the kinematics without a range and log the
// invalid line once, at info level.
TEST_F(LoginJointRange, ADisabledOrUnreadableRangeLeavesInverseKinematicsAlone) {
  struct Case {
    const char* name;
    int rangeError;  // the controller's result code for the range query
  } cases[] = {{"disabled", 0}, {"refused query", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ruko::sim::Options options;
    // Fault on the range query (119) only; the rest of the login succeeds.
    if (c.rangeError != 0) options.faults[119].errorCode = c.rangeError;
    const auto sim = ruko::test::startSimulator(options);
    log.clear();
    ServiceInterface robot;
    // A failed range query is the login's result, though the session is open.
    EXPECT_EQ(robot.robotServiceLogin("127.0.0.1", sim->port(), "u", "p"),
              RobotControlServices::getErrCodeByServerResponse(c.rangeError));
    bool connected = false;
    robot.robotServiceGetConnectStatus(connected);
    EXPECT_TRUE(connected);
    EXPECT_FALSE(IkfuncCheckJointRangeOfMotion());
    EXPECT_EQ(log.count(kInvalidLine, LL_INFO), 1);
    EXPECT_FALSE(log.contains(kInstalledLine));
  }
}

// The short form never asks for the MoveP range. The long form asks once, or three times in all
// when the controller refuses. Either way the login succeeds and the joint range query is the last
// request.
TEST_F(LoginJointRange, OnlyTheLongFormReadsTheMovePRangeFirstAndItsFailureIsNotTheLogins) {
  struct Case {
    bool longForm;
    int movePError;  // the controller's result code for the MoveP range query
    int movePQueries;
  } cases[] = {{false, 0, 0}, {true, 0, 1}, {true, 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.longForm ? "long" : "short") + " form, MoveP query code " +
                 std::to_string(c.movePError));
    ruko::sim::Options options;
    if (c.movePError != 0) options.faults[149].errorCode = c.movePError;
    const auto sim = ruko::test::startSimulator(options);
    ServiceInterface robot;
    RobotType type{};
    RobotDhPara dh{};
    const int result = c.longForm ? robot.robotServiceLogin("127.0.0.1", sim->port(), "u", "p", type, dh)
                                  : robot.robotServiceLogin("127.0.0.1", sim->port(), "u", "p");
    EXPECT_EQ(result, ErrnoSucc);
    const std::vector<int> sent = sim->requests();
    int movePQueries = 0;
    // Counts the MoveP range queries (type 149) among all requests the simulator saw.
    for (int t : sent) movePQueries += t == 149 ? 1 : 0;
    EXPECT_EQ(movePQueries, c.movePQueries);
    // The joint range is the login's last request.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), 119);
  }
}

// With the wrong password no range query (119) is sent, neither range line is logged and no range
// is installed.
TEST_F(LoginJointRange, ARefusedLoginAsksForNoRangeAndLogsNeitherLine) {
  ruko::sim::Options options;
  options.user = "admin";
  options.password = "secret";
  options.jointRangeEnabled = true;
  const auto sim = ruko::test::startSimulator(options);
  ServiceInterface robot;
  EXPECT_NE(robot.robotServiceLogin("127.0.0.1", sim->port(), "admin", "wrong"), ErrnoSucc);
  for (int type : sim->requests()) EXPECT_NE(type, 119);
  EXPECT_FALSE(log.contains(kInstalledLine));
  EXPECT_FALSE(log.contains(kInvalidLine));
  EXPECT_FALSE(IkfuncCheckJointRangeOfMotion());
}

// Reading the physical position limit installs it as the range, logging a warning once, but only
// while no range is set. Once a range is in force, a later read keeps that range and logs nothing.
TEST_F(LoginJointRange, ThePhysicalLimitBecomesTheRangeOnlyWhenNoneIsInForce) {
  const auto sim = ruko::test::startSimulator(ruko::sim::Options());
  ServiceInterface robot;
  ASSERT_EQ(robot.robotServiceLogin("127.0.0.1", sim->port(), "u", "p"), ErrnoSucc);
  ASSERT_FALSE(IkfuncCheckJointRangeOfMotion());

  rrn::JointRangeOfMotion limit{};
  ASSERT_EQ(robot.robotServiceGetJointPositionLimit(limit), ErrnoSucc);
  EXPECT_EQ(log.count(kPhysicalLimitLine, LL_WARN), 1);
  EXPECT_TRUE(IkfuncCheckJointRangeOfMotion());
  double degrees[6][2];
  IkfuncGetJointRangeOfMotion(degrees);
  EXPECT_NEAR(degrees[0][1], 175.0, 1e-9);

  // A range in force is the controller's software range and stays.
  const double narrow[12] = {-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1};
  ASSERT_TRUE(IkfuncSetJointRangeOfMotion(narrow));
  ASSERT_EQ(robot.robotServiceGetJointPositionLimit(limit), ErrnoSucc);
  EXPECT_EQ(log.count(kPhysicalLimitLine, LL_WARN), 1);
  IkfuncGetJointRangeOfMotion(degrees);
  EXPECT_NEAR(degrees[0][1], 57.29577951308232, 1e-9);  // 1 rad
}

// ---- Against the scripted fake: replies and inputs the simulator never produces -------------------------------

// A short-form login of version 4.10.1 without an arm, whose joint range query answers `range`.
void scriptLogin(ruko::test::FakeController& fake, const std::vector<double>& range) {
  // Replies for the short-form login: a DH body for the arm type, the version text, three false
  // booleans, and the joint range list on 119.
  const double dh[6] = {0.408, 0.376, 0.0985, 0.1215, 0.1025, 0.094};
  fake.on(0).reply(ruko::test::dhParamBody(ROBOT_M03, dh));
  fake.on(124).reply(ruko::test::textBody("4.10.1"));
  fake.on(37).reply(ruko::test::boolBody(false));
  fake.on(87).reply(ruko::test::boolBody(false));
  fake.on(125).reply(ruko::test::boolBody(false));
  fake.on(119).reply(ruko::test::doubleListBody(range));
}

TEST_F(LoginJointRange, AnEnabledRangeTheKinematicsRefusesIsReportedInvalid) {
  // Enabled, but joint 4's minimum is above its maximum.
  std::vector<double> range{1.0};
  for (int i = 0; i < 6; ++i) {
    range.push_back(i == 3 ? 1.0 : -1.0);
    range.push_back(i == 3 ? -1.0 : 1.0);
  }
  ruko::test::FakeController fake;
  scriptLogin(fake, range);
  ServiceInterface robot;
  EXPECT_EQ(robot.robotServiceLogin("127.0.0.1", fake.port(), "user", "pass"), ErrnoSucc);
  EXPECT_FALSE(IkfuncCheckJointRangeOfMotion());
  EXPECT_EQ(log.count(kInvalidLine, LL_INFO), 1);
  EXPECT_FALSE(log.contains(kInstalledLine));
}

class TuningOnFake : public ::testing::Test {
 protected:
  void SetUp() override {
    // Thirteen zeros mean an enable flag of 0 with zero bounds, so login installs no range.
    scriptLogin(fake, std::vector<double>(13, 0.0));
    ASSERT_EQ(robot.robotServiceLogin("127.0.0.1", fake.port(), "user", "pass"), ErrnoSucc);
  }

  // The values 1, 2, 3, ... as a value-list reply of `length`.
  static std::string countingList(size_t length, int serverCode = 0) {
    // For example, length 3 with code 0 gives the list 1, 2, 3 under a success code.
    std::vector<double> values(length);
    for (size_t i = 0; i < length; ++i) values[i] = static_cast<double>(i + 1);
    return ruko::test::doubleListBody(values, serverCode);
  }

  // Declared before fake and robot, so the log capture, timing override and range restore are in
  // place for the whole life of both.
  ruko::test::LogCapture log;
  ruko::ScopedTimingOverride timing{testTiming()};
  ruko::ScopedJointRangeRestore restoreRange;
  ruko::test::FakeController fake;
  ServiceInterface robot;
};

// Each getter with the first value it fills into its record: 1.0 from a counting list (2.0 for the joint ranges,
// whose first value is the enable flag); `sentinel` when the record was left alone.
struct Getter {
  // Label used in the scoped trace.
  const char* name;
  // Request type whose reply is scripted for this getter.
  int type;
  // Plants the sentinel in the record's first field, runs the getter, and copies that field back
  // out.
  std::function<int(ServiceInterface&, double sentinel, double& first)> call;
};

const Getter kRegulate{"regulate speed", 141, [](ServiceInterface& r, double sentinel, double& first) {
                         RegulateSpeedModeParamConfig_t out{};
                         out.maxJointVelocity[0] = sentinel;
                         const int result = r.robotServiceGetRegulateSpeedModeParam(out);
                         first = out.maxJointVelocity[0];
                         return result;
                       }};
const Getter kAdmittance{"admittance", 145, [](ServiceInterface& r, double sentinel, double& first) {
                           AdmittancePatam_t out{};
                           out.inertia[0] = sentinel;
                           const int result = r.robotServiceGetForceControlModeAdmittancePatam(out);
                           first = out.inertia[0];
                           return result;
                         }};
const Getter kExplore{"explore force", 147, [](ServiceInterface& r, double sentinel, double& first) {
                        first = sentinel;
                        double dist = 0.0;
                        return r.robotServiceGetForceControlModeExploreForceParam(first, dist);
                      }};
const Getter kRealtime{"real-time force", 128, [](ServiceInterface& r, double sentinel, double& first) {
                         // Only out[0] takes the sentinel; the other five start at zero.
                         double out[6] = {sentinel};
                         const int result = r.robotServiceGetRealtimeForceData(out);
                         first = out[0];
                         return result;
                       }};
// The list's first value is the enable flag, so joint 1's minimum is the second value: 2.0 from a
// counting list.
const Getter kRange{"joint range", 119, [](ServiceInterface& r, double sentinel, double& first) {
                      rrn::JointRangeOfMotion out{};
                      out.rangeValues[0].minValue = sentinel;
                      const int result = r.robotServiceGetJointRangeOfMotion(out);
                      first = out.rangeValues[0].minValue;
                      return result;
                    }};
const Getter kLimit{"position limit", 1000, [](ServiceInterface& r, double sentinel, double& first) {
                      rrn::JointRangeOfMotion out{};
                      out.rangeValues[0].minValue = sentinel;
                      const int result = r.robotServiceGetJointPositionLimit(out);
                      first = out.rangeValues[0].minValue;
                      return result;
                    }};

// Lengths follow the records: regulate 6 + 6 + 2 = 14, admittance 3 × 6 = 18, range 1 flag + 12
// bounds = 13. Regulate and admittance ignore a wrong length and still succeed. Explore and
// real-time force fail on any other length. The two range getters accept 13 or more.
TEST_F(TuningOnFake, EachGetterHasItsOwnLengthRule) {
  constexpr double kSentinel = -7.0;
  struct Case {
    const Getter& getter;
    size_t length;
    int result;
    bool fills;
  } cases[] = {
      {kRegulate, 14, ErrnoSucc, true},
      {kRegulate, 13, ErrnoSucc, false},  // the wrong length is ignored, and the call still succeeds
      {kRegulate, 15, ErrnoSucc, false},
      {kAdmittance, 18, ErrnoSucc, true},
      {kAdmittance, 6, ErrnoSucc, false},
      {kExplore, 2, ErrnoSucc, true},
      {kExplore, 3, ErrCode_ResolveResponseFailed, false},
      {kExplore, 1, ErrCode_ResolveResponseFailed, false},
      {kRealtime, 6, ErrnoSucc, true},
      {kRealtime, 5, ErrCode_ResolveResponseFailed, false},
      {kRealtime, 7, ErrCode_ResolveResponseFailed, false},
      {kRange, 13, ErrnoSucc, true},
      {kRange, 14, ErrnoSucc, true},                       // values past the thirteenth are not looked at
      {kRange, 12, ErrCode_ResolveResponseFailed, false},  // never read past the end of the list
      {kRange, 0, ErrCode_ResolveResponseFailed, false},
      {kLimit, 12, ErrCode_ResolveResponseFailed, false},
      {kLimit, 13, ErrnoSucc, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.getter.name) + " with " + std::to_string(c.length) + " values");
    fake.on(c.getter.type).reply(countingList(c.length));
    double first = 0.0;
    EXPECT_EQ(c.getter.call(robot, kSentinel, first), c.result);
    // Range getters fill 2.0 because of the leading enable flag; the others fill 1.0.
    const bool range = c.getter.type == 119 || c.getter.type == 1000;
    EXPECT_EQ(first, c.fills ? (range ? 2.0 : 1.0) : kSentinel);
  }
}

// Each getter is given a correct length, so only the server code or the unreadable body can make
// it refuse. Both must leave the sentinel untouched.
TEST_F(TuningOnFake, ServerCodesAndUnreadableRepliesLeaveTheRecordAlone) {
  constexpr double kSentinel = -7.0;
  for (const Getter* getter : {&kRegulate, &kAdmittance, &kExplore, &kRealtime, &kRange, &kLimit}) {
    SCOPED_TRACE(getter->name);
    const size_t length = getter == &kRegulate     ? 14
                          : getter == &kAdmittance ? 18
                          : getter == &kExplore    ? 2
                          : getter == &kRealtime   ? 6
                                                   : 13;
    // The list itself is well formed; only the server code marks it as failed, and the matching
    // SDK error comes back.
    fake.on(getter->type).reply(countingList(length, RobotResponseCode_RealRobotNoExist));
    double first = 0.0;
    EXPECT_EQ(getter->call(robot, kSentinel, first), ErrCode_RealRobotNoExist);
    EXPECT_EQ(first, kSentinel);

    // A body that cannot be parsed as a value list returns ErrCode_CreateRequestFailed.
    fake.on(getter->type).reply("\xff\xff not a value list");
    EXPECT_EQ(getter->call(robot, kSentinel, first), ErrCode_CreateRequestFailed);
    EXPECT_EQ(first, kSentinel);
  }
  EXPECT_TRUE(log.contains("sdk log: Resolve RegulateSpeedModeConfig response failed.", LL_ERROR));
  EXPECT_TRUE(log.contains("sdk log: Resolve ExploreForceParam response failed.", LL_ERROR));
  // A failed range read installs nothing in the kinematics.
  EXPECT_FALSE(IkfuncCheckJointRangeOfMotion());
}

// The reply carries sensor values and an error entry together; the error entry decides the result,
// and one error line is logged.
TEST_F(TuningOnFake, AFailedSensorReadIsReportedAndLogged) {
  ruko::robot::common::ProtoForceSensorDataResponse reply;
  auto* data = reply.mutable_forcesensordata();
  data->set_data1(1);
  data->set_data2(2);
  data->set_data3(3);
  data->set_data4(4);
  data->set_data5(5);
  data->set_data6(6);
  auto* error = reply.add_errorinfo();
  error->set_errorcode(RobotResponseCode_RealRobotNoExist);
  error->set_errormsg("no arm");
  fake.on(2000).reply(reply.SerializeAsString());
  ForceSensorData sensor{};
  EXPECT_EQ(robot.robotServerGetToolForceSensorData(sensor), ErrCode_RealRobotNoExist);
  EXPECT_EQ(log.count("sdk log: getForceSenserData error.", LL_ERROR), 1);
}

TEST_F(TuningOnFake, ValueListsOnTheWire) {
  // Replies for the three set requests whose bodies are inspected below.
  for (int type : {111, 130, 131}) fake.on(type).reply(ruko::test::commonResultBody(0));

  ASSERT_EQ(robot.robotServiceSetJointRangeOfMotion(jointRange(false)), ErrnoSucc);
  double damp[6] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  ASSERT_EQ(robot.robotServiceSetForceControlDamp(damp), ErrnoSucc);
  ASSERT_EQ(robot.robotServiceEnableForceControlPlan(false), ErrnoSucc);

  std::vector<double> range;
  ASSERT_TRUE(ruko::test::readDoubleVector(fake.receivedOfType(111).at(0).body, range));
  // A disabled range goes out as 0.0 followed by all twelve bounds.
  std::vector<double> want{0.0};
  for (int i = 0; i < 6; ++i) {
    want.push_back(-1.0 - 0.1 * i);
    want.push_back(1.5 + 0.1 * i);
  }
  EXPECT_EQ(range, want);

  std::vector<double> attribute;
  ASSERT_TRUE(ruko::test::readDoubleVector(fake.receivedOfType(131).at(0).body, attribute));
  // A leading 4.0 comes before damp's six values; damp is attribute 4 in the plan test's setter
  // order.
  EXPECT_EQ(attribute, (std::vector<double>{4.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6}));

  std::vector<int> plan;
  ASSERT_TRUE(ruko::test::readIntVector(fake.receivedOfType(130).at(0).body, plan));
  // The plan switch goes out as an integer list, 0 for off.
  EXPECT_EQ(plan, (std::vector<int>{0}));
}

// Every non-finite value or null pointer is refused with ParamError before sending. Nothing
// reaches the fake, and exactly one error line is logged.
TEST_F(TuningOnFake, InputsThatAreNotFiniteOrMissingSendNothing) {
  rrn::JointRangeOfMotion badRange = jointRange(true);
  badRange.rangeValues[3].maxValue = kNaN;
  // Only the fourth field is infinite.
  WeaveMove badWeave{true, 1, 0.01, kInf, 0.0, 0.0};
  RegulateSpeedModeParamConfig_t badRegulate = regulateConfig();
  badRegulate.maxTcpAcceleration = kNaN;
  AdmittancePatam_t badAdmittance = admittance();
  badAdmittance.stiffness[5] = -kInf;
  double badAttribute[6] = {0, 0, kNaN, 0, 0, 0};

  struct Case {
    const char* name;
    std::function<int(ServiceInterface&)> call;
  } cases[] = {
      {"joint range", [&](ServiceInterface& r) { return r.robotServiceSetJointRangeOfMotion(badRange); }},
      {"weave", [&](ServiceInterface& r) { return r.robotServiceSetWeaveMoveParameters(badWeave); }},
      {"regulate speed", [&](ServiceInterface& r) { return r.robotServiceSetRegulateSpeedModeParam(badRegulate); }},
      {"admittance",
       [&](ServiceInterface& r) { return r.robotServiceSetForceControlModeAdmittancePatam(badAdmittance); }},
      {"explore force",
       [](ServiceInterface& r) { return r.robotServiceSetForceControlModeExploreForceParam(kNaN, 1); }},
      {"real-time force into null", [](ServiceInterface& r) { return r.robotServiceGetRealtimeForceData(nullptr); }},
      {"attribute not finite", [&](ServiceInterface& r) { return r.robotServiceSetForceControlMass(badAttribute); }},
      {"attribute from null", [](ServiceInterface& r) { return r.robotServiceSetForceDeviation(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = fake.received().size();
    // The error count before the call, so the check below sees exactly one new error line.
    const int errorsBefore = log.count("", LL_ERROR);
    EXPECT_EQ(c.call(robot), ErrCode_ParamError);
    EXPECT_EQ(fake.received().size(), before);
    EXPECT_EQ(log.count("", LL_ERROR), errorsBefore + 1);
  }
}

}  // namespace
