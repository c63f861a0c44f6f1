/*
 * Checks the six-joint inverse kinematics against forward kinematics. It covers the closed-form
 * solution sets and their order, the singular-wrist and shoulder-cylinder cases, joint-range
 * filtering, whole-turn expansion, and the nearest-to-reference choice. It also covers rejection
 * of non-finite input, the calibration compensation loop, and the Jacobian, linear-solve and twist
 * helpers it relies on. Most tests build a target waypoint from known joint angles with ArmFk, run
 * ComputeIk_new into a 6x8 array laid out joint by row and solution by column, and compare the
 * columns with expected angles. Many comparisons use exact equality because chosen values must be
 * the very doubles that the expansion lists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kinematics/dh_chain.h"
#include "kinematics/ikfunc.h"
#include "kinematics/joint_range_of_motion.h"
#include "kinematics/kinematic_store.h"
#include "kinematics/our_alg.h"
#include "kinematics/robot_models.h"
#include "log_capture.h"
#include "util/log.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

using Joints = std::vector<double>;

// A waypoint whose pose is the nominal flange pose of `theta` and whose joint angles
// are the reference `ref` (theta when not given).
wayPoint_S poseOf(const double* theta, const double* ref = nullptr) {
  // Value-initialisation zeroes every field the helper does not set, so nothing uninitialised
  // reaches the solver.
  wayPoint_S wp{};
  // EXPECT_TRUE is non-fatal: if forward kinematics fails the waypoint is still returned and the
  // calling test goes on.
  EXPECT_TRUE(Ikfunc::ArmFk(wp.cartPos.position, wp.orientation, theta, true));
  for (int j = 0; j < 6; ++j) wp.jointpos[j] = ref != nullptr ? ref[j] : theta[j];
  return wp;
}

// The solver writes joint j of solution s to results[j][s], so each column becomes one vector.
// Only the first n columns are read; the array has room for eight.
std::vector<Joints> solutions(const double results[6][8], int n) {
  std::vector<Joints> out;
  for (int s = 0; s < n; ++s) {
    Joints q(6);
    for (int j = 0; j < 6; ++j) q[j] = results[j][s];
    out.push_back(q);
  }
  return out;
}

// The waypoint is taken by value, so nothing the solver does to it reaches the caller's copy.
std::vector<Joints> computeIk(wayPoint_S wp) {
  double results[6][8];
  const int n = Ikfunc::ComputeIk_new(wp, results);
  return solutions(results, n);
}

void expectJointsNear(const Joints& actual, const Joints& expected, double tol, const std::string& what) {
  // ASSERT_EQ in a void helper returns only from the helper, so on a size mismatch the per-joint
  // loop is skipped and the test continues.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t j = 0; j < actual.size(); ++j) EXPECT_NEAR(actual[j], expected[j], tol) << what << " joint " << j + 1;
}

// Largest deviation of the nominal pose of `theta` from the pose of `target`: position
// in metres, rotation as the largest element difference.
double poseError(const double* theta, const wayPoint_S& target) {
  double rot[9];
  double pos[3];
  // ComputeFk_QDR is fed negated angles, the same convention the Jacobian test relies on, so its
  // result can be compared directly with a pose made by ArmFk.
  const double q[6] = {-theta[0], -theta[1], -theta[2], -theta[3], -theta[4], -theta[5]};
  ComputeFk_QDR(q, pos, rot);
  double targetRot[9];
  Ikfunc::QuaternionToOriMatrix(target.orientation, targetRot);
  double err = 0;
  // Position and rotation-element differences share one maximum, so a bound such as 1e-9 limits
  // both at once.
  for (int i = 0; i < 3; ++i) err = std::max(err, std::fabs(pos[i] - target.cartPos.positionVector[i]));
  for (int i = 0; i < 9; ++i) err = std::max(err, std::fabs(rot[i] - targetRot[i]));
  return err;
}

std::vector<int> analyticModels() {
  std::vector<int> models;
  // RUKO_ROBOT_NAME is keyed by model id; only models whose record has the analytic flag set are
  // returned.
  for (const auto& entry : RUKO_ROBOT_NAME) {
    if (ruko::findRobotModel(entry.first)->analytic) models.push_back(entry.first);
  }
  return models;
}

void installRangeEverywhere(double lo, double hi) {
  double range[12];
  // The range array holds a (low, high) pair per joint at indices 2j and 2j+1, so indices 4 and 5
  // are joint 3.
  for (int j = 0; j < 6; ++j) {
    range[2 * j] = lo;
    range[2 * j + 1] = hi;
  }
  ASSERT_TRUE(IkfuncSetJointRangeOfMotion(range));
}

class InverseKinematics : public ::testing::Test {
 protected:
  // Every fixture test starts on the ruko_m05 parameters; a failure here aborts the test before
  // its body runs.
  void SetUp() override { ASSERT_TRUE(Ikfunc::SetDhParaLen(ruko_m05)); }
  // Both restore members are constructed before the test body and destroyed after it, so a test
  // may switch model or install a range.
  ruko::ScopedKinematicParamsRestore restoreParams_;
  ruko::ScopedJointRangeRestore restoreRange_;
};

TEST_F(InverseKinematics, RegularPoseGivesAllBranchesInOrder) {
  const double theta[6] = {0.1, -0.2, 1.0, 0.3, 1.2, -0.5};
  // Solutions come in pairs sharing joint 1: two per shoulder branch. The pose's own angles are
  // the second entry, not the first.
  const std::vector<Joints> expected = {
      {0.1, -1.180135108, -1.0, -0.719864892, 1.2, -0.5},
      {0.1, -0.2, 1.0, 0.3, 1.2, -0.5},
      {2.622701647, 0.212684145, -1.010511490, -0.403842306, -1.529825165, -0.972164316},
      {2.622701647, 1.203081895, 1.010511490, 0.626782925, -1.529825165, -0.972164316},
  };
  const auto found = computeIk(poseOf(theta));
  ASSERT_EQ(found.size(), expected.size());
  for (size_t s = 0; s < found.size(); ++s)
    expectJointsNear(found[s], expected[s], 1e-9, "solution " + std::to_string(s));

  wayPoint_S wp = poseOf(theta);
  // ArmIk writes its chosen solution into wp.jointpos. The reference there is theta itself, so the
  // nearest candidate is expected[1], matched to 1e-12.
  ASSERT_TRUE(Ikfunc::ArmIk(wp, nullptr, false, false));
  expectJointsNear(Joints(wp.jointpos, wp.jointpos + 6), expected[1], 1e-12, "ArmIk");
}

TEST_F(InverseKinematics, SingularWristTakesFreeJointsFromReference) {
  // Joint 5 is zero, which puts the wrist in its singular position; joints 4 and 6 are then not
  // fixed by the pose alone.
  const double theta[6] = {0.3, -0.4, 1.1, 0.2, 0, 0.7};
  const Joints other1 = {2.933404, 0.863297, -0.648276, -1.511572, -2.633404, -0.6};
  const Joints other2 = {2.933404, 1.499355, 0.648276, -0.851079, -2.633404, -0.6};

  auto found = computeIk(poseOf(theta));
  ASSERT_EQ(found.size(), 3u);
  // With theta as reference, the singular branch takes its free joints from the reference and
  // reproduces theta.
  expectJointsNear(found[0], Joints(theta, theta + 6), 1e-9, "singular branch");
  expectJointsNear(found[1], other1, 1e-6, "second");
  expectJointsNear(found[2], other2, 1e-6, "third");

  // Joints 2 and 3 from this reference put the flange about 8 cm off: dropped by the
  // position check, and the swap removal moves the last solution forward.
  const double ref[6] = {0, -0.2, 0.9, 0, 0, 0};
  // Only the reference changes here; the target pose is still that of theta.
  found = computeIk(poseOf(theta, ref));
  ASSERT_EQ(found.size(), 2u);
  expectJointsNear(found[0], other2, 1e-6, "moved forward");
  expectJointsNear(found[1], other1, 1e-6, "kept");
}

TEST_F(InverseKinematics, SingularWristStretchedSidewaysIsSolved) {
  // Wrist singular with the arm stretched almost horizontally: joint 2 follows from
  // the direction of the wrist point.
  for (double theta2 : {kPi / 2 + 0.005, -kPi / 2 - 0.003}) {
    // Joints 3 and 5 are zero, so the arm is stretched and the wrist singular at once.
    const double theta[6] = {0.4, theta2, 0, 0, 0, -0.3};
    const wayPoint_S target = poseOf(theta);
    const auto found = computeIk(target);
    ASSERT_FALSE(found.empty()) << theta2;
    bool original = false;
    for (const auto& s : found) {
      EXPECT_LT(poseError(s.data(), target), 1e-9) << theta2;
      // Only joints 1 and 2 are compared, since the singular branch may distribute the free wrist
      // rotation differently from theta.
      original = original || (std::fabs(s[0] - theta[0]) < 1e-9 && std::fabs(s[1] - theta2) < 1e-9);
    }
    EXPECT_TRUE(original) << theta2;
  }
}

TEST_F(InverseKinematics, JointSixNearQuarterTurnSnapsAndPassesPositionCheck) {
  // Each value lies within 1.7e-5 rad of a quarter turn, close enough to be snapped.
  for (double theta6 : {kPi / 2 + 1e-5, -kPi / 2 - 1.2e-5, kPi / 2 - 1.7e-5}) {
    const double theta[6] = {0.1, -0.2, 1.0, 0.3, 1.2, theta6};
    const auto found = computeIk(poseOf(theta));
    ASSERT_EQ(found.size(), 4u) << theta6;
    // Exact equality: the snapped joint 6 must be exactly plus or minus kPi/2. Four solutions
    // still come back, so the snapped one passed the position check.
    EXPECT_EQ(found[1][5], theta6 > 0 ? kPi / 2 : -kPi / 2);
    // Joint 3 still equal to 1.0 confirms that the snapped value sits in the pose's own branch.
    EXPECT_NEAR(found[1][2], 1.0, 1e-9);
  }
}

TEST_F(InverseKinematics, WristCentreInsideShoulderCylinder) {
  const auto params = ruko::kinematicParams();
  // Tool pointing straight down; place the wrist centre at radius d2 - inset. Just inside the cylinder the closed
  // form still offers candidates, and they put the flange `inset` off the target: 0.5 mm is as much a miss as
  // 5 mm, and both are refused by the position check.
  const double rot[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
  struct Case {
    double inset;
    bool closedFormFinds;
  } cases[] = {{0.0005, true}, {0.005, true}, {0.015, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inset);
    const double wrist[3] = {params->d2 - c.inset, 0, 0.3};
    // The flange lies d6 along the tool axis from the wrist centre, here straight below it: z =
    // 0.3 - d6.
    const double target[3] = {wrist[0] + params->d6 * rot[2], wrist[1] + params->d6 * rot[5],
                              wrist[2] + params->d6 * rot[8]};
    double trans[3] = {target[0], target[1], target[2]};
    double r[9];
    for (int i = 0; i < 9; ++i) r[i] = rot[i];
    double sol[6][8];
    const double qref[6] = {0, 0, 0, 0, 0, 0};
    // ComputeIkLib is the raw closed form, without the position check that ComputeIk_new applies
    // afterwards.
    const int raw = ComputeIkLib(qref, r, trans, sol);
    if (c.closedFormFinds) {
      ASSERT_GT(raw, 0);
      for (int s = 0; s < raw; ++s) {
        EXPECT_EQ(sol[0][s], sol[0][0]) << "single shoulder candidate";
        const double q[6] = {sol[0][s], sol[1][s], sol[2][s], sol[3][s], sol[4][s], sol[5][s]};
        double pos[3];
        computeFkPositionClosedForm(*params, q, pos);
        // Euclidean distance from the candidate's flange to the target; it must equal the inset to
        // 1e-6.
        const double miss = std::sqrt(std::pow(pos[0] - target[0], 2) + std::pow(pos[1] - target[1], 2) +
                                      std::pow(pos[2] - target[2], 2));
        EXPECT_NEAR(miss, c.inset, 1e-6) << "candidate " << s;
      }
    } else {
      EXPECT_EQ(raw, 0);
    }

    wayPoint_S wp{};
    wp.cartPos.position = Pos{target[0], target[1], target[2]};
    ASSERT_TRUE(Ikfunc::OriMatrixToQuaternion(rot, wp.orientation));
    // After the position check, no inset yields a solution from the full pipeline.
    EXPECT_TRUE(computeIk(wp).empty());
  }
}

TEST_F(InverseKinematics, RoundTripOnEveryAnalyticModel) {
  // A fixed seed makes the sampled poses the same on every run.
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> angle(-kPi, kPi);
  for (int model : analyticModels()) {
    ASSERT_TRUE(Ikfunc::SetDhParaLen(static_cast<ruko_robot_type>(model)));
    const auto params = ruko::kinematicParams();
    int checked = 0;
    // Only accepted samples are counted, so each analytic model gets exactly 200 checked poses
    // however many draws are rejected.
    while (checked < 200) {
      double theta[6];
      for (double& v : theta) v = angle(rng);
      // Away from the wrist, elbow and shoulder singularities.
      if (std::fabs(std::sin(theta[4])) < 0.2 || std::fabs(std::sin(theta[2])) < 0.2) continue;
      const wayPoint_S target = poseOf(theta);
      const double* R = nullptr;
      double rot[9];
      Ikfunc::QuaternionToOriMatrix(target.orientation, rot);
      R = rot;
      // The wrist centre is the flange minus d6 along the tool axis, which is the third column of
      // R (elements 2, 5 and 8).
      const double px = target.cartPos.position.x - params->d6 * R[2];
      const double py = target.cartPos.position.y - params->d6 * R[5];
      // Wrist centres within 5 cm of the shoulder cylinder of radius d2 are skipped, the region
      // the previous test probes.
      if (std::sqrt(px * px + py * py) < params->d2 + 0.05) continue;
      ++checked;

      const auto found = computeIk(target);
      ASSERT_FALSE(found.empty()) << "model " << model;
      bool original = false;
      for (const auto& s : found) {
        EXPECT_LT(poseError(s.data(), target), 1e-9) << "model " << model;
        double d = 0;
        for (int j = 0; j < 6; ++j) d = std::max(d, std::fabs(s[j] - theta[j]));
        original = original || d < 1e-9;
      }
      EXPECT_TRUE(original) << "model " << model;

      // The regular branches ignore the reference, so every solution as reference
      // yields the same set in the same order.
      for (const auto& s : found) {
        const auto again = computeIk(poseOf(theta, s.data()));
        ASSERT_EQ(again.size(), found.size()) << "model " << model;
        // A tolerance of zero means every joint must match bit for bit.
        for (size_t k = 0; k < found.size(); ++k) expectJointsNear(again[k], found[k], 0, "stable order");
      }

      wayPoint_S wp = target;
      ASSERT_TRUE(Ikfunc::ArmIk(wp, nullptr, false, false));
      // With theta as reference, ArmIk must return theta itself among all candidates.
      expectJointsNear(Joints(wp.jointpos, wp.jointpos + 6), Joints(theta, theta + 6), 1e-9, "nearest");
    }
  }
}

TEST_F(InverseKinematics, NonFiniteInputFailsCleanly) {
  const double theta[6] = {0.1, -0.2, 1.0, 0.3, 1.2, -0.5};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    // Captureless lambdas convert to plain function pointers, so the cases fit in an aggregate
    // array.
    void (*spoil)(wayPoint_S&, double);
    double value;
  } cases[] = {
      {"position NaN", [](wayPoint_S& wp, double v) { wp.cartPos.position.y = v; }, nan},
      {"position inf", [](wayPoint_S& wp, double v) { wp.cartPos.position.z = v; }, inf},
      {"quaternion NaN", [](wayPoint_S& wp, double v) { wp.orientation.x = v; }, nan},
      {"zero quaternion",
       [](wayPoint_S& wp, double) {
         wp.orientation = Ori{0, 0, 0, 0};
       },
       0},
      {"reference NaN", [](wayPoint_S& wp, double v) { wp.jointpos[2] = v; }, nan},
      {"reference -inf", [](wayPoint_S& wp, double v) { wp.jointpos[0] = v; }, -inf},
  };
  for (const auto& c : cases) {
    wayPoint_S wp = poseOf(theta);
    c.spoil(wp, c.value);
    double results[6][8];
    EXPECT_EQ(Ikfunc::ComputeIk_new(wp, results), 0) << c.name;

    wayPoint_S before = wp;
    ruko::test::LogCapture cap;
    // The 9s are a sentinel: any write to out on failure would show.
    double out[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(Ikfunc::ArmIkProtect(wp, out, false, false)) << c.name;
    // Exactly one error entry with this text must be logged per failing call.
    EXPECT_EQ(cap.count("Original ArmIK failed.", LL_ERROR), 1) << c.name;
    EXPECT_EQ(out[0], 9) << c.name;
    for (int j = 0; j < 6; ++j) {
      // NaN never compares equal, so a reference joint spoiled with NaN is checked with isnan
      // instead of EXPECT_EQ.
      if (std::isnan(before.jointpos[j])) {
        EXPECT_TRUE(std::isnan(wp.jointpos[j]));
      } else {
        EXPECT_EQ(wp.jointpos[j], before.jointpos[j]) << c.name;
      }
    }
  }
}

TEST_F(InverseKinematics, FarReferenceSelectsNothing) {
  const double theta[6] = {0.1, -0.2, 1.0, 0.3, 1.2, -0.5};
  for (bool withRange : {false, true}) {
    // A second restore scoped to the loop body undoes the range installed in the true iteration.
    ruko::ScopedJointRangeRestore restore;
    if (withRange) installRangeEverywhere(-kTwoPi, kTwoPi);
    // Each joint is about 1700 rad from any candidate, so a route sums to roughly 10200. That is
    // above the 10000 starting bound used by nearestByWalking, so nothing is chosen although the
    // pose has solutions.
    const double ref[6] = {1700, 1700, 1700, 1700, 1700, 1700};
    wayPoint_S wp = poseOf(theta, ref);
    ASSERT_FALSE(computeIk(wp).empty()) << "the pose itself is reachable";
    ruko::test::LogCapture cap;
    EXPECT_FALSE(Ikfunc::ArmIk(wp, nullptr, false, false)) << withRange;
    // On failure the reference angles in the waypoint stay as they were.
    for (int j = 0; j < 6; ++j) EXPECT_EQ(wp.jointpos[j], 1700);
    EXPECT_FALSE(Ikfunc::ArmIkProtect(wp, nullptr, false, false));
    EXPECT_EQ(cap.count("Original ArmIK failed.", LL_ERROR), 1);
    // No message containing "None of" may appear in either call.
    EXPECT_EQ(cap.count("None of"), 0);
  }
}

TEST_F(InverseKinematics, RangeBoundsAreExclusive) {
  const double theta[6] = {0.1, -0.2, 1.0, 0.3, 1.2, -0.5};
  const auto all = computeIk(poseOf(theta));
  ASSERT_EQ(all.size(), 4u);
  // Exact value of joint 3 in the pose's own solution, used as a range bound below.
  const double v = all[1][2];  // joint 3 of the pose's own solution

  installRangeEverywhere(-kPi, kPi);
  // A range of plus or minus pi still keeps all four solutions, which is the baseline for the
  // cases.
  ASSERT_EQ(computeIk(poseOf(theta)).size(), 4u);

  struct Case {
    double lo, hi;
    bool kept;
  } cases[] = {
      {-kPi, v, false},
      {-kPi, std::nextafter(v, 10.0), true},
      {v, kPi, false},
      {std::nextafter(v, -10.0), kPi, true},
  };
  for (const auto& c : cases) {
    double range[12];
    for (int j = 0; j < 6; ++j) {
      range[2 * j] = -kPi;
      range[2 * j + 1] = kPi;
    }
    // Indices 4 and 5 are the bounds of joint 3.
    range[4] = c.lo;
    range[5] = c.hi;
    ASSERT_TRUE(IkfuncSetJointRangeOfMotion(range));
    bool present = false;
    // Exact comparison works because filtering passes kept values through unchanged.
    for (const auto& s : computeIk(poseOf(theta))) present = present || s[2] == v;
    EXPECT_EQ(present, c.kept) << c.lo << " " << c.hi;
  }
}

TEST_F(InverseKinematics, ValueOutsideRangeIsNotRescuedByExpansion) {
  // Joint 1 of this pose's own solution is about -1.0; the range (0.5, 6) would
  // admit -1.0 + 2 pi, but the filter runs before the expansion.
  const double theta[6] = {-1.0, -0.2, 1.0, 0.3, 1.2, -0.5};
  const auto all = computeIk(poseOf(theta));
  ASSERT_EQ(all.size(), 4u);
  double range[12];
  for (int j = 0; j < 6; ++j) {
    range[2 * j] = -kTwoPi;
    range[2 * j + 1] = kTwoPi;
  }
  range[0] = 0.5;
  range[1] = 6.0;
  ASSERT_TRUE(IkfuncSetJointRangeOfMotion(range));
  for (const auto& s : computeIk(poseOf(theta))) EXPECT_GT(s[0], 0.5);
  wayPoint_S wp = poseOf(theta);
  // ArmIk may fail here; its choice is only checked when it succeeds.
  if (Ikfunc::ArmIk(wp, nullptr, false, false)) {
    EXPECT_GT(wp.jointpos[0], 0.5);
  }
}

TEST_F(InverseKinematics, ExpansionOrderAndBounds) {
  // One solution, joint 1 at 1.0 and every other joint at 0.5.
  double sol[6][8] = {};
  for (int j = 0; j < 6; ++j) sol[j][0] = 0.5;
  sol[0][0] = 1.0;
  struct Case {
    double lo, hi;
    std::vector<double> joint1;
  } cases[] = {
      {-0.5, 6.0, {1.0}},
      {-0.5, 8.0, {1.0, 1.0 + kTwoPi}},
      {-8.0, 8.0, {1.0, 1.0 + kTwoPi, 1.0 - kTwoPi}},
      {-20.0, 20.0, {1.0, 1.0 + kTwoPi, 1.0 + 2 * kTwoPi, 1.0 - kTwoPi, 1.0 - 2 * kTwoPi}},
      // Wider ranges stop at two turns each way.
      {-1e300, 1e300, {1.0, 1.0 + kTwoPi, 1.0 + 2 * kTwoPi, 1.0 - kTwoPi, 1.0 - 2 * kTwoPi}},
      // A value outside the range is not listed, nor are turns that stay outside.
      {1.5, 4.0, {}},
      {2.0, 9.0, {1.0 + kTwoPi}},
  };
  for (const auto& c : cases) {
    double range[12];
    for (int j = 0; j < 6; ++j) {
      range[2 * j] = 0;
      // 0.5 plus or minus 2 pi falls outside (0, 1), so joints 2 to 6 each keep a single value.
      range[2 * j + 1] = 1;  // joints 2-6: only 0.5 itself
    }
    range[0] = c.lo;
    range[1] = c.hi;
    ASSERT_TRUE(IkfuncSetJointRangeOfMotion(range));
    // Seeded with a dummy row to show that the call replaces the output instead of appending to
    // it.
    std::vector<std::vector<double>> out{{42.0}};
    Ikfunc::extendToAllConfigurations(1, sol, out);
    ASSERT_EQ(out.size(), c.joint1.size()) << c.lo << " " << c.hi;
    for (size_t k = 0; k < out.size(); ++k) {
      EXPECT_EQ(out[k][0], c.joint1[k]);
      for (int j = 1; j < 6; ++j) EXPECT_EQ(out[k][j], 0.5);
    }
  }

  // Joint 1 slowest, joint 6 fastest; solutions one after another.
  installRangeEverywhere(-8.0, 8.0);
  for (int j = 1; j < 6; ++j) sol[j][1] = 0.5;
  sol[0][1] = -2.0;  // -2 - 2 pi lies below the range: two values for joint 1
  std::vector<std::vector<double>> out;
  Ikfunc::extendToAllConfigurations(2, sol, out);
  // The second solution has two values for joint 1 and three for each other joint: 2 x 3^5 = 486.
  ASSERT_EQ(out.size(), 729u + 486u);
  EXPECT_EQ(out[0], (Joints{1.0, 0.5, 0.5, 0.5, 0.5, 0.5}));
  EXPECT_EQ(out[1], (Joints{1.0, 0.5, 0.5, 0.5, 0.5, 0.5 + kTwoPi}));
  EXPECT_EQ(out[2], (Joints{1.0, 0.5, 0.5, 0.5, 0.5, 0.5 - kTwoPi}));
  EXPECT_EQ(out[3], (Joints{1.0, 0.5, 0.5, 0.5, 0.5 + kTwoPi, 0.5}));
  // Joint 1 advances only after the 3^5 = 243 combinations of joints 2 to 6.
  EXPECT_EQ(out[243], (Joints{1.0 + kTwoPi, 0.5, 0.5, 0.5, 0.5, 0.5}));
  // The second solution's configurations follow directly after all 729 of the first.
  EXPECT_EQ(out[729], (Joints{-2.0, 0.5, 0.5, 0.5, 0.5, 0.5}));
  EXPECT_EQ(out[730][5], 0.5 + kTwoPi);
}

TEST_F(InverseKinematics, ExpansionPicksTurnNearestReference) {
  const double theta[6] = {1.0, -0.2, 1.0, 0.3, 1.2, -0.5};
  struct Case {
    double hi;
    double ref1;
    double expected1;
  } cases[] = {
      {6.0, 7.0, 1.0},           // 1 + 2 pi lies above the range
      {8.0, 7.0, 1.0 + kTwoPi},  // now it is the nearer one
      {8.0, 1.2, 1.0},
  };
  for (const auto& c : cases) {
    double range[12];
    for (int j = 0; j < 6; ++j) {
      range[2 * j] = -kTwoPi;
      range[2 * j + 1] = kTwoPi;
    }
    range[0] = -0.5;
    range[1] = c.hi;
    ASSERT_TRUE(IkfuncSetJointRangeOfMotion(range));
    double ref[6] = {c.ref1, -0.2, 1.0, 0.3, 1.2, -0.5};
    wayPoint_S wp = poseOf(theta, ref);
    ASSERT_TRUE(Ikfunc::ArmIk(wp, nullptr, false, false));
    EXPECT_NEAR(wp.jointpos[0], c.expected1, 1e-9);
    for (int j = 1; j < 6; ++j) EXPECT_NEAR(wp.jointpos[j], theta[j], 1e-9);
  }
}

TEST_F(InverseKinematics, WideRangeStaysBoundedAndChoosesCorrectly) {
  // Although the range admits vast numbers of turns, the expansion lists at most two turns each
  // way, as tested above, so the search stays small.
  installRangeEverywhere(-1e9, 1e9);
  const double theta[6] = {0.1, -0.2, 1.0, 0.3, 1.2, -0.5};
  // The reference lies two turns up in joints 1 and 6 and one turn down in joint 3, all reachable
  // within the two-turn limit.
  const double ref[6] = {0.1 + 2 * kTwoPi, -0.2, 1.0 - kTwoPi, 0.3, 1.2, -0.5 + 2 * kTwoPi};
  wayPoint_S wp = poseOf(theta, ref);
  ASSERT_TRUE(Ikfunc::ArmIk(wp, nullptr, false, false));
  for (int j = 0; j < 6; ++j) EXPECT_NEAR(wp.jointpos[j], ref[j], 1e-9) << j;
}

TEST_F(InverseKinematics, EqualRoutesKeepTheEarlierCandidate) {
  const double theta[6] = {1.0, -0.2, 1.0, 0.3, 1.2, -0.5};
  double range[12];
  for (int j = 0; j < 6; ++j) {
    range[2 * j] = -kPi;
    range[2 * j + 1] = kPi;
  }
  range[0] = -0.5;
  range[1] = 8.0;
  ASSERT_TRUE(IkfuncSetJointRangeOfMotion(range));
  const auto found = computeIk(poseOf(theta));
  ASSERT_FALSE(found.empty());
  // Candidates of the first solution: v and v + 2 pi in joint 1. Find a reference
  // exactly half-way in double arithmetic, so both routes are equal.
  const double v = found[0][0];
  const double up = v + kTwoPi;
  double mid = v + kPi;
  // v + pi may not give exactly equal distances in double arithmetic, so mid is nudged upward by
  // at most eight ulps until the two distances compare equal.
  for (int i = 0; i < 8 && std::fabs(v - mid) != std::fabs(up - mid); ++i) mid = std::nextafter(mid, 10.0);
  ASSERT_EQ(std::fabs(v - mid), std::fabs(up - mid));

  double ref[6];
  for (int j = 0; j < 6; ++j) ref[j] = found[0][j];
  ref[0] = mid;
  wayPoint_S wp = poseOf(theta, ref);
  ASSERT_TRUE(Ikfunc::ArmIk(wp, nullptr, false, false));
  // On an exact tie the candidate listed first, v, is kept.
  EXPECT_EQ(wp.jointpos[0], v);

  // One ulp above the midpoint makes v + 2 pi strictly nearer, so it must win.
  ref[0] = std::nextafter(mid, 10.0);
  wp = poseOf(theta, ref);
  ASSERT_TRUE(Ikfunc::ArmIk(wp, nullptr, false, false));
  EXPECT_EQ(wp.jointpos[0], up);
}

TEST_F(InverseKinematics, DisabledRangeIsIgnored) {
  // At the start of a fixture test, range checking is off.
  ASSERT_FALSE(IkfuncCheckJointRangeOfMotion());
  const double upper[6] = {0.01, 0.01, 0.01, 0.01, 0.01, 0.01};
  const double lower[6] = {0, 0, 0, 0, 0, 0};
  // These limits would exclude every solution if they were applied; the test expects four
  // solutions, each within (-pi, pi].
  ASSERT_TRUE(Ikfunc::setJointLimits(upper, lower));
  const double theta[6] = {0.1, -0.2, 1.0, 0.3, 1.2, -0.5};
  const auto found = computeIk(poseOf(theta));
  ASSERT_EQ(found.size(), 4u);
  for (const auto& s : found) {
    for (double v : s) {
      EXPECT_GT(v, -kPi);
      EXPECT_LE(v, kPi);
    }
  }
  wayPoint_S wp = poseOf(theta);
  EXPECT_TRUE(Ikfunc::ArmIk(wp, nullptr, false, false));
}

TEST_F(InverseKinematics, NoSolutionForNonAnalyticModel) {
  const double theta[6] = {0.1, -0.2, 1.0, 0.3, 1.2, -0.5};
  // The pose is built under the ruko_m05 parameters before switching model, so it is known to be
  // reachable.
  wayPoint_S wp = poseOf(theta);
  ASSERT_TRUE(Ikfunc::SetDhParaLen(ruko_m17));
  EXPECT_TRUE(computeIk(wp).empty());
  ruko::test::LogCapture cap;
  EXPECT_FALSE(Ikfunc::ArmIkProtect(wp, nullptr, false, false));
  EXPECT_EQ(cap.count("Original ArmIK failed.", LL_ERROR), 1);
}

TEST_F(InverseKinematics, ApiArmIkWritesSolutionIntoReference) {
  const double theta[6] = {0.1, -0.2, 1.0, 0.3, 1.2, -0.5};
  const wayPoint_S target = poseOf(theta);
  double joints[6] = {0.12, -0.18, 0.95, 0.31, 1.19, -0.52};
  // joints acts both as the reference and as the output, and receives theta.
  ASSERT_TRUE(Ikfunc::api_arm_ik(target.cartPos.position, target.orientation, joints));
  for (int j = 0; j < 6; ++j) EXPECT_NEAR(joints[j], theta[j], 1e-9);
  // A null joint array is rejected.
  EXPECT_FALSE(Ikfunc::api_arm_ik(target.cartPos.position, target.orientation, nullptr));
}

// ---- Calibration compensation -------------------------------------------------------

class Compensation : public InverseKinematics {
 protected:
  void install(const RobotSystemParamCalib_S& calib) { ASSERT_TRUE(Ikfunc::installSystemCalibParam(calib)); }

  // The twist from the reached pose to the target gives position in elements 0 to 2 and rotation
  // in elements 3 to 5. The squared norms are returned and written to oriSquare.
  static double calibratedError(const double* theta, const wayPoint_S& target, double* oriSquare) {
    double rot[9];
    double pos[3];
    Ikfunc::ArmFk(theta, pos, rot);
    double targetRot[9];
    Ikfunc::QuaternionToOriMatrix(target.orientation, targetRot);
    double twist[6];
    Ikfunc::tr2Delta(rot, pos, targetRot, target.cartPos.positionVector, twist);
    *oriSquare = twist[3] * twist[3] + twist[4] * twist[4] + twist[5] * twist[5];
    return twist[0] * twist[0] + twist[1] * twist[1] + twist[2] * twist[2];
  }
};

TEST_F(Compensation, ZeroDeltasStopAtOnce) {
  // All deltas are zero, so compensation should finish without altering the nominal solution.
  install(RobotSystemParamCalib_S{});
  const double theta[6] = {0.1, -0.2, 1.0, 0.3, 1.2, -0.5};
  wayPoint_S wp = poseOf(theta);
  ruko::test::LogCapture cap;
  double out[6];
  ASSERT_TRUE(Ikfunc::ArmIkProtect(wp, out, false, false));
  for (int j = 0; j < 6; ++j) EXPECT_EQ(out[j], wp.jointpos[j]);
  // The log reports identical angles before and after, to six decimals, exactly once.
  EXPECT_EQ(cap.count("IK compensation for dh deviation successful. comp before: "
                      "0.100000,-0.200000,1.000000,0.300000,1.200000,-0.500000 comp after: "
                      "0.100000,-0.200000,1.000000,0.300000,1.200000,-0.500000\n",
                      LL_INFO),
            1);
}

TEST_F(Compensation, ConvergesOntoCalibratedArm) {
  RobotSystemParamCalib_S calib{};
  const float dA[6] = {0.0004f, -0.0003f, 0.0008f, -0.0006f, 0.0002f, 0.0001f};
  const float dD[6] = {0.0005f, 0.0007f, -0.0002f, 0.0003f, -0.0004f, 0.0006f};
  for (int j = 0; j < 6; ++j) {
    calib.dA[j] = dA[j];
    calib.dD[j] = dD[j];
    // j % 3 - 1 cycles through -1, 0 and 1, giving dAlpha of -0.001, 0 and 0.001 in turn.
    calib.dAlpha[j] = 0.001f * static_cast<float>(j % 3 - 1);
    // (j % 2) * 2 is evaluated first, so dTheta alternates between +0.0015 and -0.0015.
    calib.dTheta[j] = 0.0015f * static_cast<float>(1 - j % 2 * 2);
    // Only joints 3 and 4 get a dBeta offset.
    calib.dBeta[j] = j == 2 || j == 3 ? 0.0008f : 0.0f;
  }
  install(calib);

  std::mt19937 rng(7);
  std::uniform_real_distribution<double> angle(-2.5, 2.5);
  int solved = 0;
  for (int trial = 0; trial < 50; ++trial) {
    double theta[6];
    for (double& v : theta) v = angle(rng);
    if (std::fabs(std::sin(theta[4])) < 0.2 || std::fabs(std::sin(theta[2])) < 0.2) continue;
    // A pose the calibrated arm reaches at theta.
    wayPoint_S target{};
    double rot[9];
    Ikfunc::ArmFk(theta, target.cartPos.positionVector, rot);
    ASSERT_TRUE(Ikfunc::OriMatrixToQuaternion(rot, target.orientation));
    double oriBefore = 0;
    for (int j = 0; j < 6; ++j) target.jointpos[j] = theta[j];
    {
      wayPoint_S nominal = target;
      ASSERT_TRUE(Ikfunc::ArmIk(nominal, nullptr, false, false));
      // A squared error bound of 2.5e-9 is a 5e-5 m miss, so the nominal solution must miss the
      // calibrated target by more than that.
      EXPECT_GT(calibratedError(nominal.jointpos, target, &oriBefore), 2.5e-9) << "deltas matter";
    }
    ruko::test::LogCapture cap;
    wayPoint_S wp = target;
    ASSERT_TRUE(Ikfunc::ArmIkProtect(wp, nullptr, false, false)) << trial;
    EXPECT_EQ(cap.count("IK compensation for dh deviation successful.", LL_INFO), 1);
    double ori = 0;
    // After compensation the miss is at most 5e-5 m and the rotation error at most 1e-4 rad
    // (squared bound 1e-8).
    EXPECT_LE(calibratedError(wp.jointpos, target, &ori), 2.5e-9);
    EXPECT_LE(ori, 1e-8);
    for (int j = 0; j < 6; ++j) EXPECT_NEAR(wp.jointpos[j], theta[j], 1e-3);
    ++solved;
  }
  // More than ten of the 50 draws must pass the singularity filter, so the test cannot pass
  // vacuously.
  EXPECT_GT(solved, 10);
}

TEST_F(Compensation, ReportsWhenCalibratedArmCannotReach) {
  // A stretched elbow: the nominal arm just reaches the pose, the calibrated one is
  // shorter and never gets there.
  RobotSystemParamCalib_S calib{};
  // Link 3 is 1 cm shorter; with joint 3 at zero the arm is fully stretched.
  calib.dA[2] = -0.01f;
  install(calib);
  const double theta[6] = {0.3, 0.2, 0, 0.4, 1.0, 0.2};
  wayPoint_S wp = poseOf(theta);
  ruko::test::LogCapture cap;
  double out[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_FALSE(Ikfunc::ArmIkProtect(wp, out, false, false));
  // A single error entry is logged, and the sentinel in out stays untouched.
  EXPECT_EQ(cap.count("DHComp:not converged pos: ", LL_ERROR), 1);
  EXPECT_EQ(out[0], 7);
}

TEST_F(Compensation, JacobianMatchesFiniteDifferences) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> angle(-kPi, kPi);
  for (int model : {0, 4, 9, 902}) {
    ASSERT_TRUE(Ikfunc::SetDhParaLen(static_cast<ruko_robot_type>(model)));
    for (int trial = 0; trial < 20; ++trial) {
      double theta[6];
      for (double& v : theta) v = angle(rng);
      double jac[36];
      // jac is a row-major 6x6 matrix: element 6r + j is row r, joint j. Rows 0 to 2 are linear
      // and rows 3 to 5 angular.
      Ikfunc::getJacobian(theta, jac);
      // Central differences with h = 1e-6 have error of order h^2, well inside the 1e-7 tolerance.
      const double h = 1e-6;
      for (int j = 0; j < 6; ++j) {
        double plus[6], minus[6];
        for (int k = 0; k < 6; ++k) plus[k] = minus[k] = -theta[k];
        plus[j] -= h;  // internal angles are negated
        minus[j] += h;
        double pPlus[3], pMinus[3], rPlus[9], rMinus[9];
        ComputeFk_QDR(plus, pPlus, rPlus);
        ComputeFk_QDR(minus, pMinus, rMinus);
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(jac[6 * r + j], (pPlus[r] - pMinus[r]) / (2 * h), 1e-7);
        double twist[6];
        // The twist between the minus and plus rotations, divided by 2h, approximates the angular
        // column of joint j.
        Ikfunc::tr2Delta(rMinus, pMinus, rPlus, pPlus, twist);
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(jac[6 * (3 + r) + j], twist[3 + r] / (2 * h), 1e-7);
      }
      const double s1 = std::sin(theta[0]), c1 = std::cos(theta[0]);
      // The first four joint axes depend only on joint 1: joint 1 is vertical, joints 2 and 4
      // share one horizontal axis and joint 3 has the opposite sign.
      const double axes[4][3] = {{0, 0, 1}, {s1, -c1, 0}, {-s1, c1, 0}, {s1, -c1, 0}};
      for (int j = 0; j < 4; ++j) {
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(jac[6 * (3 + r) + j], axes[j][r], 1e-12);
      }
    }
  }
}

TEST(InverseKinematicsAlgebra, LinearSolveAndTwist) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-1, 1);
  double A[36], x[6], B[6] = {};
  // Indices 0, 7, 14, 21, 28 and 35 (i % 7 == 0) are exactly the diagonal of the 6x6 matrix, so
  // adding 4 there keeps A well conditioned.
  for (int i = 0; i < 36; ++i) A[i] = u(rng) + (i % 7 == 0 ? 4.0 : 0.0);  // diagonally heavy
  for (double& v : x) v = u(rng);
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < 6; ++c) B[r] += A[6 * r + c] * x[c];
  }
  double X[6];
  // Solves A X = B; since B = A x, X must reproduce x to 1e-12.
  Ikfunc::multiplyJacobianInv(B, A, X);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(X[i], x[i], 1e-12);

  // A small rotation about a known axis comes back as its rotation vector.
  const double angle = 1e-4;
  const double rotZ[9] = {std::cos(angle), -std::sin(angle), 0, std::sin(angle), std::cos(angle), 0, 0, 0, 1};
  const double eye[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double p1[3] = {0.1, 0.2, 0.3}, p2[3] = {0.15, 0.1, 0.3};
  double twist[6];
  // The linear part is p2 - p1 = (0.05, -0.1, 0), and the rotation about z comes back as
  // sin(angle) in element 5.
  Ikfunc::tr2Delta(eye, p1, rotZ, p2, twist);
  EXPECT_NEAR(twist[0], 0.05, 1e-15);
  EXPECT_NEAR(twist[1], -0.1, 1e-15);
  EXPECT_EQ(twist[2], 0);
  EXPECT_EQ(twist[3], 0);
  EXPECT_EQ(twist[4], 0);
  EXPECT_NEAR(twist[5], std::sin(angle), 1e-18);
}

}  // namespace

namespace {

// The nearest whole-turn configuration found by walking every configuration that extendToAllConfigurations
// lists, first of equals kept: what ArmIk must choose.
bool nearestByWalking(wayPoint_S wp, double* out) {
  double results[6][8];
  const int n = Ikfunc::ComputeIk_new(wp, results);
  std::vector<std::vector<double>> all;
  Ikfunc::extendToAllConfigurations(n, results, all);
  // The walk starts from a bound of 10000, so configurations whose route reaches that bound are
  // never chosen.
  double best = 10000;
  bool chosen = false;
  for (const auto& c : all) {
    double route = 0;
    // Route is the sum of absolute joint differences from the reference.
    for (int j = 0; j < 6; ++j) route += std::fabs(c[j] - wp.jointpos[j]);
    // The strict comparison keeps the first of equal routes, the rule ArmIk must match.
    if (route < best) {
      best = route;
      for (int j = 0; j < 6; ++j) out[j] = c[j];
      chosen = true;
    }
  }
  return chosen;
}

}  // namespace

TEST_F(InverseKinematics, NearestChoiceEqualsTheWalkOverEveryConfiguration) {
  std::mt19937_64 rng(20261213);
  std::uniform_real_distribution<double> angle(-kPi, kPi);
  std::uniform_real_distribution<double> offset(-7.0, 7.0);
  // Up to 2, 1, 2 and 5 whole-turn values per joint; the widest lists 5^6 configurations per solution.
  const double ranges[][3] = {{-kTwoPi, kTwoPi, 300}, {-3.05, 3.05, 300}, {-kPi, 5.0, 300}, {-1e9, 1e9, 20}};
  for (const auto& r : ranges) {
    installRangeEverywhere(r[0], r[1]);
    for (int trial = 0; trial < r[2]; ++trial) {
      double theta[6];
      double ref[6];
      for (int j = 0; j < 6; ++j) {
        theta[j] = angle(rng);
        // Offsets of up to plus or minus 7 rad push the reference past whole turns, so different
        // turns become the nearest.
        ref[j] = theta[j] + offset(rng);
      }
      wayPoint_S wp = poseOf(theta, ref);
      double expected[6];
      const bool walked = nearestByWalking(wp, expected);
      // ArmIk must succeed exactly when the walk finds a configuration.
      ASSERT_EQ(Ikfunc::ArmIk(wp, nullptr, false, false), walked) << trial;
      if (!walked) continue;
      // Exact equality: the chosen angles must be the same doubles the walk picked.
      for (int j = 0; j < 6; ++j) ASSERT_EQ(wp.jointpos[j], expected[j]) << "range " << r[1] << " trial " << trial;
    }
  }
}
