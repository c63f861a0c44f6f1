// One arm's own kinematics object: the same results as the process-wide services for the same parameters,
// independent of the process-wide store, refusals with one line, and use from several threads at once.

#include "ruko_sdk/arm_kinematics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "allocation_counter.h"
#include "geometry/robotutilservice.h"
#include "kinematics/ikfunc.h"
#include "kinematics/joint_range_of_motion.h"
#include "kinematics/kinematic_store.h"
#include "log_capture.h"

namespace rn = ruko_robot_namespace;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares the whole object byte by byte, so two results count as equal only if every member has
// identical bits.
template <typename T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Draws `count` rows of six angles in (-π, π). The same seed gives the same rows.
std::vector<std::vector<double>> randomJoints(int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> angle(-kPi, kPi);
  std::vector<std::vector<double>> out(static_cast<size_t>(count), std::vector<double>(6));
  for (auto& joints : out) {
    for (double& v : joints) v = angle(rng);
  }
  return out;
}

// Sets all five offset kinds per joint, with dbeta non-zero only on joints 2 and 3, so every
// calibration term affects the results.
rn::RobotKinematicsParameters someCalibration() {
  rn::RobotKinematicsParameters calib{};
  for (int j = 0; j < 6; ++j) {
    calib.da[j] = 0.0004 * (j % 3 - 1);
    calib.dd[j] = 0.0003 * (1 - j % 2 * 2);
    calib.dalpha[j] = 0.0008 * (j % 2);
    calib.dtheta[j] = -0.0006;
    calib.dbeta[j] = (j == 2 || j == 3) ? 0.0005 : 0.0;
  }
  return calib;
}

rn::JointRangeOfMotion rangeOf(double lo, double hi) {
  rn::JointRangeOfMotion range{};
  range.enable = true;
  for (auto& joint : range.rangeValues) joint = rn::RangeOfMotion{lo, hi};
  return range;
}

// A user frame taught by three joint configurations with a tool.
rn::CoordCalibrateByJointAngleAndTool userFrame() {
  rn::CoordCalibrateByJointAngleAndTool frame{};
  frame.coordType = rn::WorldCoordinate;
  frame.methods = rn::Origin_AnyPointOnPositiveXAxis_AnyPointOnPositiveYAxis;
  const double taught[3][6] = {
      {0.1, -0.3, 1.2, 0.2, 1.5, 0.0}, {0.5, -0.2, 1.1, 0.1, 1.4, 0.2}, {0.2, 0.2, 0.9, -0.3, 1.3, 0.4}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 6; ++j) frame.wayPointArray[i].jointPos[j] = taught[i][j];
  }
  frame.toolDesc.toolInEndPosition = rn::Pos{0.01, 0.0, 0.12};
  frame.toolDesc.toolInEndOrientation = rn::Ori{1, 0, 0, 0};
  return frame;
}

struct ArmCase {
  const char* name;
  int model;
  // When true, the test shifts four lengths of the model's row before both sides are set up.
  bool reportedLengths;  // login lengths that differ from the model's row
  bool calibrated;
  // Passed unchanged to both calibration calls and only read when `calibrated` is true.
  int versionCode;
};

// GoogleTest prints an ArmCase through this, so a failure shows the case's name instead of raw
// bytes.
void PrintTo(const ArmCase& c, std::ostream* os) {
  *os << c.name;
}

// The test changes process-wide DH lengths, calibration and joint range. The two scoped members
// are held for each test's lifetime around those changes.
class SameAsProcessWide : public ::testing::TestWithParam<ArmCase> {
 protected:
  ruko::test::LogCapture log;  // the compensation's success lines stay out of the test output
  ruko::ScopedKinematicParamsRestore restoreParams;
  ruko::ScopedJointRangeRestore restoreRange;
};

// The object and the process-wide services, set up from the same report, answer bit for bit alike.
TEST_P(SameAsProcessWide, EveryOperationBitForBit) {
  const ArmCase c = GetParam();
  // A probe object supplies the model's own DH row, which is then optionally altered.
  ruko::ArmKinematics probe(c.model);
  ASSERT_TRUE(probe.isValid());
  rn::RobotDhPara dh = probe.dhPara();
  if (c.reportedLengths) {
    // The lengths are shifted by fractions of a millimetre-scale amount (+0.0011, -0.0007,
    // +0.0003, +0.0002), enough to change bits but not reachability.
    dh.A3 += 0.0011;
    dh.A4 -= 0.0007;
    dh.D2 += 0.0003;
    dh.D6 += 0.0002;
  }
  // The process-wide store and the object are set from the same `dh` before any comparison, so
  // both sides compute from identical parameters.
  RobotUtilService::setRobotDhParam(c.model, dh);
  ruko::ArmKinematics arm(c.model, dh);
  if (c.calibrated) {
    ASSERT_EQ(RobotUtilService::setRobotSystemCalibParam(someCalibration(), c.versionCode), rn::ErrnoSucc);
    // withCalibration() returns a calibrated object, and assigning it back replaces the
    // uncalibrated one.
    arm = arm.withCalibration(someCalibration(), c.versionCode);
  }
  ASSERT_TRUE(arm.isValid());
  EXPECT_EQ(arm.robotType(), c.model);
  EXPECT_EQ(arm.isCalibrated(), c.calibrated);

  const rn::JointRangeOfMotion range = rangeOf(-1.5 * kPi, 1.5 * kPi);
  const rn::CoordCalibrateByJointAngleAndTool frame = userFrame();
  rn::ToolInEndDesc tool{};
  tool.toolInEndPosition = rn::Pos{0.0, 0.02, 0.1};
  tool.toolInEndOrientation = rn::Ori{std::sqrt(0.5), 0, std::sqrt(0.5), 0};

  int ikSolved = 0;
  for (const auto& joints : randomJoints(40, 7)) {
    rn::wayPoint_S own{}, shared{};
    ASSERT_EQ(arm.forwardKinematics(joints.data(), 6, own), rn::ErrnoSucc);
    ASSERT_EQ(RobotUtilService::robotFk(joints.data(), 6, shared), rn::ErrnoSucc);
    EXPECT_TRUE(sameBits(own, shared));

    double reference[6];
    // A reference 0.05 off each joint that produced the pose makes the closest solution well
    // defined on both sides.
    for (int j = 0; j < 6; ++j) reference[j] = joints[static_cast<size_t>(j)] + 0.05;
    const rn::Pos& p = own.cartPos.position;
    const rn::Ori& q = own.orientation;
    rn::wayPoint_S ownIk{}, sharedIk{};
    const int ownRc = arm.inverseKinematics(reference, p, q, ownIk);
    EXPECT_EQ(ownRc, RobotUtilService::robotIk(reference, p, q, sharedIk));
    EXPECT_TRUE(sameBits(ownIk, sharedIk));
    // Counts successes, which are checked against a floor of 30 after the loop.
    ikSolved += ownRc == rn::ErrnoSucc;

    ruko::IkSolutions all;
    std::vector<rn::wayPoint_S> sharedAll;
    ASSERT_EQ(arm.inverseKinematicsAll(p, q, all), rn::ErrnoSucc);
    ASSERT_EQ(RobotUtilService::robotIk(p, q, sharedAll), rn::ErrnoSucc);
    ASSERT_EQ(all.count, static_cast<int>(sharedAll.size()));
    for (int s = 0; s < all.count; ++s) EXPECT_TRUE(sameBits(all.solutions[s], sharedAll[static_cast<size_t>(s)]));

    double ownJac[36], sharedJac[36];
    ASSERT_EQ(arm.jacobian(joints.data(), ownJac), rn::ErrnoSucc);
    Ikfunc::getJacobian(joints.data(), sharedJac);
    EXPECT_TRUE(sameBits(ownJac, sharedJac));

    rn::Pos ownUserPos{}, sharedUserPos{};
    rn::Ori ownUserOri{}, sharedUserOri{};
    ASSERT_EQ(arm.baseToUserCoordinate(p, q, frame, tool, ownUserPos, ownUserOri), rn::ErrnoSucc);
    ASSERT_EQ(RobotUtilService::base2UserCoordinate(p, q, frame, tool, sharedUserPos, sharedUserOri), rn::ErrnoSucc);
    EXPECT_TRUE(sameBits(ownUserPos, sharedUserPos) && sameBits(ownUserOri, sharedUserOri));
    rn::Pos ownBasePos{}, sharedBasePos{};
    rn::Ori ownBaseOri{}, sharedBaseOri{};
    ASSERT_EQ(arm.userToBaseCoordinate(ownUserPos, ownUserOri, frame, tool, ownBasePos, ownBaseOri), rn::ErrnoSucc);
    ASSERT_EQ(
        RobotUtilService::user2BaseCoordinate(sharedUserPos, sharedUserOri, frame, tool, sharedBasePos, sharedBaseOri),
        rn::ErrnoSucc);
    EXPECT_TRUE(sameBits(ownBasePos, sharedBasePos) && sameBits(ownBaseOri, sharedBaseOri));
  }
  // 40 poses are tried, and more than 30 must be solved.
  EXPECT_GT(ikSolved, 30) << "the poses are reachable: most of them must be solved";

  // With a joint range: the process-wide one installed, the same one handed to the object.
  double bounds[12];
  // The flat bounds array lists each joint's minimum then maximum: bounds[0], bounds[1] for joint
  // 0, up to bounds[10], bounds[11] for joint 5.
  for (int j = 0; j < 6; ++j) {
    bounds[2 * j] = range.rangeValues[j].minValue;
    bounds[2 * j + 1] = range.rangeValues[j].maxValue;
  }
  ASSERT_TRUE(IkfuncSetJointRangeOfMotion(bounds));
  for (const auto& joints : randomJoints(20, 11)) {
    rn::wayPoint_S pose{};
    ASSERT_EQ(arm.forwardKinematics(joints.data(), 6, pose), rn::ErrnoSucc);
    double reference[6];
    // Even joints move by 2π and odd ones by -0.1. With joints in (-π, π), even-joint references
    // lie in (π, 3π), partly beyond the ±1.5π range both sides are given.
    for (int j = 0; j < 6; ++j) reference[j] = joints[static_cast<size_t>(j)] + (j % 2 == 0 ? 2 * kPi : -0.1);
    rn::wayPoint_S ownIk{}, sharedIk{};
    const rn::Pos& p = pose.cartPos.position;
    EXPECT_EQ(arm.inverseKinematics(reference, p, pose.orientation, range, ownIk),
              RobotUtilService::robotIk(reference, p, pose.orientation, sharedIk));
    EXPECT_TRUE(sameBits(ownIk, sharedIk));
    ruko::IkSolutions all;
    std::vector<rn::wayPoint_S> sharedAll;
    ASSERT_EQ(arm.inverseKinematicsAll(p, pose.orientation, range, all), rn::ErrnoSucc);
    ASSERT_EQ(RobotUtilService::robotIk(p, pose.orientation, sharedAll), rn::ErrnoSucc);
    ASSERT_EQ(all.count, static_cast<int>(sharedAll.size()));
    for (int s = 0; s < all.count; ++s) EXPECT_TRUE(sameBits(all.solutions[s], sharedAll[static_cast<size_t>(s)]));
  }
}

// The lambda turns each case's name into the test-name suffix.
INSTANTIATE_TEST_SUITE_P(Arms, SameAsProcessWide,
                         ::testing::Values(ArmCase{"DefaultRow", 0, false, false, 0},
                                           ArmCase{"SmallArm", 3, false, false, 0},
                                           ArmCase{"ReportedLengths", 8, true, false, 0},
                                           ArmCase{"CalibratedMetres", 4, true, true, 4010001},
                                           ArmCase{"CalibratedLegacyUnits", 901, false, true, 4005000}),
                         [](const ::testing::TestParamInfo<ArmCase>& info) { return std::string(info.param.name); });

// The object keeps its own snapshot: later changes of the process-wide store do not reach it.
TEST(ArmKinematics, KeepsItsModelWhenTheProcessWideStoreChanges) {
  ruko::test::LogCapture log;
  ruko::ScopedKinematicParamsRestore restore;
  const double joints[6] = {0.3, -0.4, 1.1, 0.2, 0.8, 0.7};
  // Both objects are built before the store changes and must keep their own model afterwards.
  const ruko::ArmKinematics byValue(4);
  const ruko::ArmKinematics byName(std::string("ruko_m05"));
  rn::wayPoint_S before{};
  ASSERT_EQ(byValue.forwardKinematics(joints, 6, before), rn::ErrnoSucc);

  // Switches the process-wide model and clears its calibration after `before` has been computed.
  ASSERT_TRUE(Ikfunc::SetDhParaLen(ruko_m12));
  ASSERT_TRUE(Ikfunc::installSystemCalibParam(RobotSystemParamCalib_S{}));
  rn::wayPoint_S after{}, named{}, processWide{};
  ASSERT_EQ(byValue.forwardKinematics(joints, 6, after), rn::ErrnoSucc);
  ASSERT_EQ(byName.forwardKinematics(joints, 6, named), rn::ErrnoSucc);
  ASSERT_EQ(RobotUtilService::robotFk(joints, 6, processWide), rn::ErrnoSucc);
  EXPECT_TRUE(sameBits(before, after));
  EXPECT_TRUE(sameBits(before, named));
  EXPECT_GT(std::fabs(processWide.cartPos.position.x - before.cartPos.position.x) +
                std::fabs(processWide.cartPos.position.z - before.cartPos.position.z),
            0.1);
  EXPECT_EQ(byName.modelName(), "ruko_m05");
  EXPECT_FALSE(byValue.isCalibrated());
}

// Every way to an object without an arm, and every computation on one: ErrCode_ParamError, one error line,
// outputs untouched.
TEST(ArmKinematics, WithoutAnArmEveryCallIsRefusedWithOneLine) {
  ruko::test::LogCapture log;
  // Starts from a valid row and breaks one length with NaN.
  rn::RobotDhPara notFinite = ruko::ArmKinematics(4).dhPara();
  notFinite.D5 = kNaN;
  rn::RobotKinematicsParameters badCalibration{};
  badCalibration.dtheta[2] = std::numeric_limits<double>::infinity();
  struct Way {
    const char* name;
    ruko::ArmKinematics arm;
  };
  const Way ways[] = {
      {"default", ruko::ArmKinematics()},
      {"unknown value", ruko::ArmKinematics(7777)},
      {"unknown name", ruko::ArmKinematics(std::string("ruko_m99"))},
      {"non-finite length", ruko::ArmKinematics(4, notFinite)},
      {"non-finite calibration", ruko::ArmKinematics(4).withCalibration(badCalibration, 4010001)},
      {"calibrating no arm", ruko::ArmKinematics().withCalibration(rn::RobotKinematicsParameters{}, 4010001)},
  };
  // Six ways give five lines, because the default constructor writes none.
  EXPECT_EQ(log.count("sdk log: ArmKinematics", rn::LL_ERROR), 5) << "one line for each way but the default";
  const double joints[6] = {0, 0, 0, 0, 0, 0};
  const rn::Pos position{0.3, 0.1, 0.4};
  const rn::Ori orientation{1, 0, 0, 0};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    EXPECT_FALSE(way.arm.isValid());
    EXPECT_EQ(way.arm.robotType(), -1);
    EXPECT_EQ(way.arm.modelName(), "");
    // Cleared after construction, so only the four computations' lines are counted below.
    log.clear();
    rn::wayPoint_S out{};
    out.jointpos[0] = 42;
    EXPECT_EQ(way.arm.forwardKinematics(joints, 6, out), rn::ErrCode_ParamError);
    EXPECT_EQ(way.arm.inverseKinematics(joints, position, orientation, out), rn::ErrCode_ParamError);
    ruko::IkSolutions all;
    EXPECT_EQ(way.arm.inverseKinematicsAll(position, orientation, all), rn::ErrCode_ParamError);
    double jac[36] = {};
    EXPECT_EQ(way.arm.jacobian(joints, jac), rn::ErrCode_ParamError);
    // The sentinel in out.jointpos[0] must survive both refused forward and inverse calls.
    EXPECT_EQ(out.jointpos[0], 42);
    EXPECT_EQ(all.count, 0);
    EXPECT_EQ(log.count("no arm model", rn::LL_ERROR), 4);
    EXPECT_EQ(static_cast<int>(log.lines().size()), 4);
  }
}

// Bad input on an object with an arm, and a model outside the closed-form set: a clear code, one line, nothing
// written.
TEST(ArmKinematics, RefusesBadInputAndModelsWithoutClosedForm) {
  ruko::test::LogCapture log;
  const ruko::ArmKinematics arm(3);
  // A valid model without a closed form, as isAnalytic() reports.
  const ruko::ArmKinematics noClosedForm(11);
  ASSERT_TRUE(noClosedForm.isValid());
  EXPECT_FALSE(noClosedForm.isAnalytic());
  const double joints[6] = {0.1, -0.2, 1.0, 0.3, 1.2, -0.5};
  const double notFinite[6] = {0.1, kNaN, 1.0, 0.3, 1.2, -0.5};
  const rn::Pos position{0.3, 0.1, 0.4};
  const rn::Ori orientation{1, 0, 0, 0};
  // Joint 4's minimum is above its maximum.
  rn::JointRangeOfMotion inverted = rangeOf(-1, 1);
  inverted.rangeValues[4] = rn::RangeOfMotion{1, -1};
  rn::JointRangeOfMotion nanBound = rangeOf(-1, 1);
  nanBound.rangeValues[0].maxValue = kNaN;
  rn::JointRangeOfMotion disabledGarbage = nanBound;
  disabledGarbage.enable = false;

  rn::wayPoint_S out{};
  ruko::IkSolutions all;
  double jac[36];
  struct Call {
    const char* name;
    std::function<int()> run;
    int code;
    int lines;  // an unreachable pose also has the kinematics' own line before the service's
  };
  const Call calls[] = {
      {"fk five angles", [&] { return arm.forwardKinematics(joints, 5, out); }, rn::ErrCode_ParamError, 1},
      {"fk null angles", [&] { return arm.forwardKinematics(nullptr, 6, out); }, rn::ErrCode_ParamError, 1},
      {"fk NaN angle", [&] { return arm.forwardKinematics(notFinite, 6, out); }, rn::ErrCode_ParamError, 1},
      {"ik NaN reference", [&] { return arm.inverseKinematics(notFinite, position, orientation, out); },
       rn::ErrCode_ParamError, 1},
      {"ik inverted range", [&] { return arm.inverseKinematics(joints, position, orientation, inverted, out); },
       rn::ErrCode_ParamError, 1},
      {"ik-all NaN bound", [&] { return arm.inverseKinematicsAll(position, orientation, nanBound, all); },
       rn::ErrCode_ParamError, 1},
      {"jacobian null output", [&] { return arm.jacobian(joints, nullptr); }, rn::ErrCode_ParamError, 1},
      {"jacobian NaN angle", [&] { return arm.jacobian(notFinite, jac); }, rn::ErrCode_ParamError, 1},
      {"ik unreachable",
       [&] {
         return arm.inverseKinematics(joints, rn::Pos{5, 0, 0}, orientation, out);
       },
       rn::ErrCode_IkFailed, 2},
      {"no closed form fk", [&] { return noClosedForm.forwardKinematics(joints, 6, out); }, rn::ErrCode_FkFailed, 1},
      {"no closed form ik", [&] { return noClosedForm.inverseKinematics(joints, position, orientation, out); },
       rn::ErrCode_IkFailed, 1},
      {"no closed form ik-all", [&] { return noClosedForm.inverseKinematicsAll(position, orientation, all); },
       rn::ErrCode_IkFailed, 1},
      {"no closed form jacobian", [&] { return noClosedForm.jacobian(joints, jac); }, rn::ErrCode_FkFailed, 1},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    log.clear();
    // `out`, its sentinel and the solution count are reset before each call, so each call is
    // judged alone.
    out = rn::wayPoint_S{};
    out.jointpos[3] = 42;
    all.count = 0;
    EXPECT_EQ(call.run(), call.code);
    EXPECT_EQ(out.jointpos[3], 42);
    EXPECT_EQ(all.count, 0);
    EXPECT_EQ(log.count("", rn::LL_ERROR), call.lines);
  }
  // A disabled range is not read, whatever its bounds.
  rn::wayPoint_S pose{};
  ASSERT_EQ(arm.forwardKinematics(joints, 6, pose), rn::ErrnoSucc);
  // A disabled range is not checked, so even a NaN bound does not block a solvable pose.
  EXPECT_EQ(arm.inverseKinematics(joints, pose.cartPos.position, pose.orientation, disabledGarbage, out),
            rn::ErrnoSucc);
}

// Forward and inverse kinematics through objects allocate nothing.
TEST(ArmKinematics, FkAndIkAllocateNothing) {
  const ruko::ArmKinematics arm(8);
  const rn::JointRangeOfMotion range = rangeOf(-2 * kPi, 2 * kPi);
  const double joints[6] = {0.1, -0.2, 1.0, 0.3, 1.2, -0.5};
  // Returns the number of failed calls, plus one if no solution was found, so 0 means every path
  // ran to success.
  auto hotPaths = [&] {
    rn::wayPoint_S pose{}, solved{};
    ruko::IkSolutions all;
    double jac[36];
    int failures = arm.forwardKinematics(joints, 6, pose) != rn::ErrnoSucc;
    failures += arm.inverseKinematics(joints, pose.cartPos.position, pose.orientation, solved) != rn::ErrnoSucc;
    failures += arm.inverseKinematics(joints, pose.cartPos.position, pose.orientation, range, solved) != rn::ErrnoSucc;
    failures += arm.inverseKinematicsAll(pose.cartPos.position, pose.orientation, range, all) != rn::ErrnoSucc;
    failures += arm.jacobian(joints, jac) != rn::ErrnoSucc;
    return failures + (all.count == 0);
  };
  // The first run happens before counting, so one-time set-up on first use does not count as an
  // allocation.
  ASSERT_EQ(hotPaths(), 0);
  const long before = ruko::test::threadAllocationCount();
  const int failures = hotPaths();
  EXPECT_EQ(ruko::test::threadAllocationCount() - before, 0);
  EXPECT_EQ(failures, 0);
}

// Two objects of different models used from several threads at once, while the process-wide store changes
// model: every result is the one computed beforehand on one thread.
TEST(ArmKinematics, TwoArmsFromSeveralThreadsAtOnce) {
  ruko::test::LogCapture log;
  ruko::ScopedKinematicParamsRestore restore;
  // Two different models, so a result leaking from one to the other would show as a mismatch.
  const ruko::ArmKinematics arms[2] = {ruko::ArmKinematics(3), ruko::ArmKinematics(8)};
  const auto joints = randomJoints(16, 3);
  struct Expected {
    rn::wayPoint_S fk;
    rn::wayPoint_S ik;
    int ikCode;
  };
  // Expected results are computed on this thread before any worker or the writer starts.
  std::vector<Expected> expected[2];
  for (int a = 0; a < 2; ++a) {
    for (const auto& q : joints) {
      Expected e{};
      ASSERT_EQ(arms[a].forwardKinematics(q.data(), 6, e.fk), rn::ErrnoSucc);
      e.ikCode = arms[a].inverseKinematics(q.data(), e.fk.cartPos.position, e.fk.orientation, e.ik);
      expected[a].push_back(e);
    }
  }

  std::atomic<int> mismatches{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    // Threads 0 and 2 use the first arm and threads 1 and 3 the second.
    workers.emplace_back([&, t] {
      const ruko::ArmKinematics arm = arms[t % 2];  // a copy shares the snapshot
      for (int round = 0; round < 50; ++round) {
        for (size_t i = 0; i < joints.size(); ++i) {
          const Expected& e = expected[t % 2][i];
          rn::wayPoint_S fk{}, ik{};
          // A failed forward call counts as a mismatch as well as wrong bits.
          if (arm.forwardKinematics(joints[i].data(), 6, fk) != rn::ErrnoSucc || !sameBits(fk, e.fk)) ++mismatches;
          // Inverse kinematics uses the shared `arms` element rather than the local copy, so the
          // copy and the shared original run concurrently.
          const int code = arms[t % 2].inverseKinematics(joints[i].data(), fk.cartPos.position, fk.orientation, ik);
          if (code != e.ikCode || (code == rn::ErrnoSucc && !sameBits(ik, e.ik))) ++mismatches;
        }
      }
    });
  }
  std::thread writer([&] {
    // Alternates the process-wide model up to 5000 times while the workers run. Their results must
    // not change.
    for (int i = 0; !stop.load() && i < 5000; ++i) Ikfunc::SetDhParaLen(i % 2 == 0 ? ruko_m05 : ruko_m13);
  });
  for (auto& worker : workers) worker.join();
  // `stop` is set only after every worker has joined, so the writer runs throughout the workers'
  // rounds unless its 5000 changes finish first.
  stop = true;
  writer.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
