// Batches of one arm's kinematics: every row equal bit for bit to the one-pose method on one and two threads,
// bad rows failing alone with their code, refusals of unusable calls, and no allocation per row.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "kinematics/robot_models.h"
#include "log_capture.h"
#include "ruko_sdk/arm_kinematics.h"

namespace rn = ruko_robot_namespace;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// 10000 rows make the bad-row patterns recur: 104 rows get a NaN (rows 5, 102, ...) and 113 get an
// unreachable pose (rows 7, 96, ...).
constexpr int kRows = 10000;

// memcmp compares bits, not values. NaN rows match NaN rows with the same bits, and 0.0 does not
// match -0.0.
bool sameBits(const double* a, const double* b, int n) {
  return std::memcmp(a, b, sizeof(double) * n) == 0;
}

// With n of 0 this returns true, which the all-solutions check relies on when a row has 8
// solutions and no spare slots.
bool allNaN(const double* a, int n) {
  for (int i = 0; i < n; ++i) {
    if (!std::isnan(a[i])) return false;
  }
  return true;
}

// Builds an enabled range with the same bounds on every joint.
rn::JointRangeOfMotion rangeOf(double lo, double hi) {
  rn::JointRangeOfMotion range{};
  range.enable = true;
  for (auto& joint : range.rangeValues) joint = rn::RangeOfMotion{lo, hi};
  return range;
}

// Rows of a batch: random joint angles, the poses they reach, and among them bad rows: every 97th joint row and
// pose row not finite, every 89th pose out of reach.
struct Rows {
  // Row i's joints sit at [6*i, 6*i+6).
  std::vector<double> joints;  // 6 a row
  std::vector<double> poses;   // 7 a row
  // Serves as the reference for every row in fixed mode, and for the first row in chained mode.
  double reference[6] = {0.2, -0.3, 1.0, 0.1, 1.2, -0.4};
};

// The seed fixes the random angles, so a case produces the same rows on every run.
Rows makeRows(const ruko::ArmKinematics& arm, unsigned seed) {
  Rows rows;
  rows.joints.resize(6 * kRows);
  rows.poses.resize(7 * kRows);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> angle(-kPi, kPi);
  for (int i = 0; i < kRows; ++i) {
    double* q = &rows.joints[6 * i];
    double* pose = &rows.poses[7 * i];
    for (int j = 0; j < 6; ++j) q[j] = angle(rng);
    rn::wayPoint_S wp{};
    if (arm.forwardKinematics(q, 6, wp) == rn::ErrnoSucc) {
      const double values[7] = {wp.cartPos.position.x, wp.cartPos.position.y, wp.cartPos.position.z, wp.orientation.w,
                                wp.orientation.x,      wp.orientation.y,      wp.orientation.z};
      std::memcpy(pose, values, sizeof values);
    } else {
      const double values[7] = {0.3, 0.1, 0.4, 1, 0, 0, 0};
      std::memcpy(pose, values, sizeof values);
    }
    // Row 5 gets NaN in joint 5 and pose slot 5, while row 102 gets it in joint 0 and pose slot 4.
    // The damaged slot moves with i.
    if (i % 97 == 5) {
      q[i % 6] = kNaN;
      pose[i % 7] = kNaN;
    }
    // An x of 10 is used as the out-of-reach position, and rows 7, 96, 185, ... get it.
    if (i % 89 == 7) pose[0] = 10.0;
  }
  return rows;
}

// What the one-pose methods give for every row.
struct Expected {
  std::vector<int> fkCodes, ikCodes, chainedCodes, allCodes, allCounts, jacCodes;
  // `all` holds 48 doubles a row (up to 8 solutions of 6 joints each), and `jac` holds 36 a row.
  std::vector<double> poses, ik, chained, all, jac;
};

// Calls each one-pose method row by row on one thread. The results are the reference every batch
// mode and thread count must reproduce bit for bit.
Expected singleCalls(const ruko::ArmKinematics& arm, const Rows& rows, const rn::JointRangeOfMotion& range) {
  Expected e;
  e.fkCodes.resize(kRows);
  e.ikCodes.resize(kRows);
  e.chainedCodes.resize(kRows);
  e.allCodes.resize(kRows);
  e.allCounts.resize(kRows);
  e.jacCodes.resize(kRows);
  // Outputs start as NaN, so a row whose call fails, or a solution slot that goes unused, expects
  // NaN, which the batch must also write.
  e.poses.assign(7 * kRows, kNaN);
  e.ik.assign(6 * kRows, kNaN);
  e.chained.assign(6 * kRows, kNaN);
  e.all.assign(48 * kRows, kNaN);
  e.jac.assign(36 * kRows, kNaN);
  // The chained reference starts at rows.reference and moves to each successful solution in turn.
  // After a failed row the next row keeps the last good reference.
  double chainReference[6];
  std::memcpy(chainReference, rows.reference, sizeof chainReference);
  for (int i = 0; i < kRows; ++i) {
    const double* q = &rows.joints[6 * i];
    const double* p = &rows.poses[7 * i];
    const rn::Pos position{p[0], p[1], p[2]};
    const rn::Ori ori{p[3], p[4], p[5], p[6]};
    rn::wayPoint_S wp{};
    e.fkCodes[i] = arm.forwardKinematics(q, 6, wp);
    if (e.fkCodes[i] == rn::ErrnoSucc) {
      const double values[7] = {wp.cartPos.position.x, wp.cartPos.position.y, wp.cartPos.position.z, wp.orientation.w,
                                wp.orientation.x,      wp.orientation.y,      wp.orientation.z};
      std::memcpy(&e.poses[7 * i], values, sizeof values);
    }
    e.ikCodes[i] = arm.inverseKinematics(rows.reference, position, ori, range, wp);
    if (e.ikCodes[i] == rn::ErrnoSucc) std::memcpy(&e.ik[6 * i], wp.jointpos, sizeof wp.jointpos);
    e.chainedCodes[i] = arm.inverseKinematics(chainReference, position, ori, range, wp);
    if (e.chainedCodes[i] == rn::ErrnoSucc) {
      std::memcpy(&e.chained[6 * i], wp.jointpos, sizeof wp.jointpos);
      std::memcpy(chainReference, wp.jointpos, sizeof chainReference);
    }
    ruko::IkSolutions all;
    e.allCodes[i] = arm.inverseKinematicsAll(position, ori, range, all);
    e.allCounts[i] = all.count;
    // 48 bytes are six doubles, so each copy moves one solution's joints into slot s of the row's
    // 48-double block.
    for (int s = 0; s < all.count; ++s) std::memcpy(&e.all[48 * i + 6 * s], all.solutions[s].jointpos, 48);
    // Writes straight into the row's 36 NaN-filled slots.
    e.jacCodes[i] = arm.jacobian(q, &e.jac[36 * i]);
  }
  return e;
}

// The code the batch returns: that of its first failed row.
int firstFailure(const std::vector<int>& codes) {
  for (int code : codes) {
    if (code != rn::ErrnoSucc) return code;
  }
  return rn::ErrnoSucc;
}

void expectRowsEqual(const char* what, const std::vector<int>& codes, const std::vector<int>& expectedCodes,
                     const std::vector<double>& out, const std::vector<double>& expected, int width) {
  int mismatches = 0;
  // Stops after 5 bad rows so that a systematic error yields a few messages rather than thousands.
  for (int i = 0; i < kRows && mismatches < 5; ++i) {
    // A row passes when its code matches and it either succeeded with identical bits or failed
    // with every one of its `width` outputs NaN.
    const bool ok = codes[i] == expectedCodes[i] &&
                    (expectedCodes[i] == rn::ErrnoSucc ? sameBits(&out[width * i], &expected[width * i], width)
                                                       : allNaN(&out[width * i], width));
    if (!ok) {
      ++mismatches;
      ADD_FAILURE() << what << ": row " << i << " code " << codes[i] << ", one-pose code " << expectedCodes[i];
    }
  }
}

// An empty `range` is disabled. The test then passes nullptr to the batch methods and the empty
// range to the one-pose methods.
struct BatchCase {
  const char* name;
  ruko::ArmKinematics arm;
  rn::JointRangeOfMotion range;
};

std::vector<BatchCase> batchCases() {
  std::vector<BatchCase> cases;
  // Adds one case per entry of RUKO_ROBOT_NAME, built from the entry's key and labelled with its
  // value, with no range.
  for (const auto& model : RUKO_ROBOT_NAME)
    cases.push_back({model.second.c_str(), ruko::ArmKinematics(model.first), {}});
  // The offsets are small and vary by joint. For example, da is -0.0004, 0, 0.0004 repeating, and
  // dd alternates +0.0003 and -0.0003.
  rn::RobotKinematicsParameters calib{};
  for (int j = 0; j < 6; ++j) {
    calib.da[j] = 0.0004 * (j % 3 - 1);
    calib.dd[j] = 0.0003 * (1 - j % 2 * 2);
    calib.dtheta[j] = -0.0006;
  }
  cases.push_back({"calibrated ruko_m05", ruko::ArmKinematics(4).withCalibration(calib, 4010001), {}});
  // Both ranges are handed to the one-pose and the batch calls alike. ±0.9π is narrower than the
  // (-π, π) the joints are drawn from.
  cases.push_back({"ruko_m05 within +-2 pi", ruko::ArmKinematics(4), rangeOf(-2 * kPi, 2 * kPi)});
  cases.push_back({"ruko_m05 within +-0.9 pi", ruko::ArmKinematics(4), rangeOf(-0.9 * kPi, 0.9 * kPi)});
  return cases;
}

TEST(ArmKinematicsBatch, EveryRowEqualsTheOnePoseMethodOnOneAndTwoThreads) {
  ruko::test::LogCapture log;
  // Seeds 1, 2, 3, ... give each case different rows that stay the same between runs.
  unsigned seed = 1;
  for (const BatchCase& c : batchCases()) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.arm.isValid());
    const Rows rows = makeRows(c.arm, seed++);
    const Expected e = singleCalls(c.arm, rows, c.range);
    // The batch gets nullptr for a disabled range, so the batch call without a range is compared
    // against one-pose calls given the empty range.
    const rn::JointRangeOfMotion* range = c.range.enable ? &c.range : nullptr;
    for (int threads : {1, 2}) {
      SCOPED_TRACE("threads " + std::to_string(threads));
      std::vector<int> codes(kRows, -1), counts(kRows, -1);
      std::vector<double> out;

      // Output is reset to zeros before each batch. Since failed rows must come back NaN, the
      // batch has to write every row, including failed ones.
      out.assign(7 * kRows, 0.0);
      EXPECT_EQ(c.arm.forwardKinematicsBatch(rows.joints.data(), kRows, out.data(), codes.data(), threads),
                firstFailure(e.fkCodes));
      expectRowsEqual("forward kinematics", codes, e.fkCodes, out, e.poses, 7);

      out.assign(6 * kRows, 0.0);
      EXPECT_EQ(c.arm.inverseKinematicsBatch(rows.poses.data(), kRows, rows.reference, ruko::IkBatchReference::Fixed,
                                             out.data(), codes.data(), range, threads),
                firstFailure(e.ikCodes));
      expectRowsEqual("inverse kinematics, fixed reference", codes, e.ikCodes, out, e.ik, 6);

      out.assign(6 * kRows, 0.0);
      EXPECT_EQ(c.arm.inverseKinematicsBatch(rows.poses.data(), kRows, rows.reference, ruko::IkBatchReference::Chained,
                                             out.data(), codes.data(), range, threads),
                firstFailure(e.chainedCodes));
      expectRowsEqual("inverse kinematics, chained", codes, e.chainedCodes, out, e.chained, 6);

      out.assign(48 * kRows, 0.0);
      // Output is 48 doubles a row, with `counts` receiving the solution count of each row.
      EXPECT_EQ(c.arm.inverseKinematicsAllBatch(rows.poses.data(), kRows, out.data(), counts.data(), codes.data(),
                                                range, threads),
                firstFailure(e.allCodes));
      // Compares the whole vector, so a single differing solution count fails the check.
      EXPECT_EQ(counts, e.allCounts);
      // Unused solution rows are NaN, as the expectation's are: the whole block compares.
      for (int i = 0; i < kRows; ++i) {
        // A row passes if its codes match and it failed, or its 48 doubles are identical, or its
        // first 6*count doubles are identical and the rest are NaN. For example, with 4 solutions,
        // slots 0-23 are compared and 24-47 must be NaN.
        if (!(codes[i] == e.allCodes[i] &&
              (codes[i] != rn::ErrnoSucc || sameBits(&out[48 * i], &e.all[48 * i], 48) ||
               (counts[i] < 8 && allNaN(&out[48 * i + 6 * counts[i]], 48 - 6 * counts[i]) &&
                sameBits(&out[48 * i], &e.all[48 * i], 6 * counts[i]))))) {
          ADD_FAILURE() << "all solutions: row " << i;
          break;
        }
      }

      // The Jacobian is 36 doubles a row, computed from the same joint rows as forward kinematics.
      out.assign(36 * kRows, 0.0);
      EXPECT_EQ(c.arm.jacobianBatch(rows.joints.data(), kRows, out.data(), codes.data(), threads),
                firstFailure(e.jacCodes));
      expectRowsEqual("Jacobian", codes, e.jacCodes, out, e.jac, 36);
    }
  }
}

// A batch with failed rows writes one line for the whole batch, naming the first; a clean batch none.
TEST(ArmKinematicsBatch, FailedRowsGiveOneLineForTheBatchAndTheFirstCode) {
  ruko::test::LogCapture log;
  const ruko::ArmKinematics arm(4);
  const double joints[4 * 6] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.1, kNaN, 0.3, 0.4, 0.5, 0.6,
                                0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.1, 0.2,  0.3, 0.4, 0.5, kNaN};
  double poses[4 * 7];
  int codes[4];
  // Rows 1 and 3 each carry a NaN angle. The batch returns the code of row 1, its first failed
  // row, while rows 0 and 2 still succeed.
  EXPECT_EQ(arm.forwardKinematicsBatch(joints, 4, poses, codes, 2), rn::ErrCode_ParamError);
  EXPECT_EQ(codes[0], rn::ErrnoSucc);
  EXPECT_EQ(codes[1], rn::ErrCode_ParamError);
  EXPECT_EQ(codes[2], rn::ErrnoSucc);
  EXPECT_EQ(codes[3], rn::ErrCode_ParamError);
  // The whole batch gives one error line that counts the failures and names the first failed row
  // and its code.
  EXPECT_EQ(log.count("forwardKinematicsBatch: 2 of 4 rows failed, the first (row 1) with code 10002", rn::LL_ERROR),
            1);
  EXPECT_EQ(static_cast<int>(log.lines().size()), 1);

  // An unreachable pose: the one-pose method writes two lines, the batch one for all its rows.
  log.clear();
  // Two identity-orientation poses, one 5 along x and one 5 along y. The reference is the first
  // six values of `joints`.
  const double unreachable[2 * 7] = {5, 0, 0, 1, 0, 0, 0, 0, 5, 0, 1, 0, 0, 0};
  double out[2 * 6];
  // `codes` may be nullptr, and the thread count is left at its default.
  EXPECT_EQ(arm.inverseKinematicsBatch(unreachable, 2, joints, ruko::IkBatchReference::Chained, out, nullptr),
            rn::ErrCode_IkFailed);
  EXPECT_EQ(static_cast<int>(log.lines().size()), 1);

  log.clear();
  // A clean one-row batch and an empty batch with null output both succeed without writing a line.
  EXPECT_EQ(arm.forwardKinematicsBatch(joints, 1, poses, nullptr), rn::ErrnoSucc);
  EXPECT_EQ(arm.forwardKinematicsBatch(joints, 0, nullptr, nullptr), rn::ErrnoSucc);
  EXPECT_TRUE(log.lines().empty());
}

// Calls that cannot run: ErrCode_ParamError, one line, nothing written.
TEST(ArmKinematicsBatch, RefusesUnusableCallsWithoutWriting) {
  ruko::test::LogCapture log;
  const ruko::ArmKinematics arm(4);
  const ruko::ArmKinematics noArm;
  const double joints[6] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  const double notFinite[6] = {0.1, kNaN, 0.3, 0.4, 0.5, 0.6};
  const double pose[7] = {0.3, 0.1, 0.4, 1, 0, 0, 0};
  rn::JointRangeOfMotion badRange = rangeOf(-1, 1);
  badRange.rangeValues[2] = rn::RangeOfMotion{1, -1};
  double out[48];
  int codes[1], counts[1];
  using Call = std::function<int()>;
  const struct {
    const char* name;
    Call call;
  } calls[] = {
      {"no arm", [&] { return noArm.forwardKinematicsBatch(joints, 1, out, codes); }},
      {"negative count", [&] { return arm.forwardKinematicsBatch(joints, -1, out, codes); }},
      {"no input", [&] { return arm.jacobianBatch(nullptr, 1, out, codes); }},
      {"no output", [&] { return arm.forwardKinematicsBatch(joints, 1, nullptr, codes); }},
      {"no counts", [&] { return arm.inverseKinematicsAllBatch(pose, 1, out, nullptr, codes); }},
      {"no threads", [&] { return arm.jacobianBatch(joints, 1, out, codes, 0); }},
      {"no reference",
       [&] { return arm.inverseKinematicsBatch(pose, 1, nullptr, ruko::IkBatchReference::Fixed, out, codes); }},
      {"reference not finite",
       [&] { return arm.inverseKinematicsBatch(pose, 1, notFinite, ruko::IkBatchReference::Fixed, out, codes); }},
      {"no such mode",
       [&] { return arm.inverseKinematicsBatch(pose, 1, joints, static_cast<ruko::IkBatchReference>(7), out, codes); }},
      {"unusable range",
       [&] {
         // Joint 2's range has a minimum above its maximum, which makes the range unusable.
         return arm.inverseKinematicsBatch(pose, 1, joints, ruko::IkBatchReference::Fixed, out, codes, &badRange);
       }},
      {"unusable range, all solutions",
       [&] { return arm.inverseKinematicsAllBatch(pose, 1, out, counts, codes, &badRange); }},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.name);
    log.clear();
    // The 42 sentinels show whether the refused call wrote the first output, code or count slot.
    out[0] = 42;
    codes[0] = 42;
    counts[0] = 42;
    EXPECT_EQ(c.call(), rn::ErrCode_ParamError);
    EXPECT_EQ(out[0], 42);
    EXPECT_EQ(codes[0], 42);
    EXPECT_EQ(counts[0], 42);
    EXPECT_EQ(static_cast<int>(log.lines().size()), 1);
  }
}

// More threads than rows, or than the cap: every row is still computed once and right.
TEST(ArmKinematicsBatch, ThreadCountsBeyondTheRowsComputeEveryRow) {
  const ruko::ArmKinematics arm(4);
  const Rows rows = makeRows(arm, 99);
  constexpr int kFew = 5;
  std::vector<double> one(7 * kFew), many(7 * kFew);
  std::vector<int> codesOne(kFew), codesMany(kFew);
  // The one-thread result is the reference for each larger thread count.
  ASSERT_EQ(arm.forwardKinematicsBatch(rows.joints.data(), kFew, one.data(), codesOne.data(), 1), rn::ErrnoSucc);
  // 3 and 5 threads split 5 rows unevenly or one per thread, while 64 and 1000 exceed the rows.
  for (int threads : {3, 5, 64, 1000}) {
    // `many` is re-zeroed each round, so a row that was not written cannot keep the previous
    // round's value.
    std::fill(many.begin(), many.end(), 0.0);
    EXPECT_EQ(arm.forwardKinematicsBatch(rows.joints.data(), kFew, many.data(), codesMany.data(), threads),
              rn::ErrnoSucc);
    EXPECT_TRUE(sameBits(one.data(), many.data(), 7 * kFew)) << threads << " threads";
  }
}

// On one thread nothing is allocated, however many rows.
TEST(ArmKinematicsBatch, AllocatesNothingOnOneThread) {
  const ruko::ArmKinematics arm = ruko::ArmKinematics(4);
  const Rows rows = makeRows(arm, 7);
  // Rows 8 to 95 hold no bad row (see makeRows), so no batch writes a line.
  constexpr int kFirst = 8, kCount = 88;
  const double* joints = &rows.joints[6 * kFirst];
  const double* poses = &rows.poses[7 * kFirst];
  // Sized for the widest output (48 doubles a row for all solutions) and shared by all four calls.
  std::vector<double> out(48 * kCount);
  std::vector<int> codes(kCount), counts(kCount);
  const rn::JointRangeOfMotion range = rangeOf(-2 * kPi, 2 * kPi);
  // Counts only allocations on this thread. The calls below pass no thread count, so they run with
  // the default.
  const long before = ruko::test::threadAllocationCount();
  EXPECT_EQ(arm.forwardKinematicsBatch(joints, kCount, out.data(), codes.data()), rn::ErrnoSucc);
  EXPECT_EQ(arm.inverseKinematicsBatch(poses, kCount, rows.reference, ruko::IkBatchReference::Chained, out.data(),
                                       codes.data(), &range),
            rn::ErrnoSucc);
  EXPECT_EQ(arm.inverseKinematicsAllBatch(poses, kCount, out.data(), counts.data(), codes.data()), rn::ErrnoSucc);
  EXPECT_EQ(arm.jacobianBatch(joints, kCount, out.data(), codes.data()), rn::ErrnoSucc);
  // Any allocation by the four batches, including one for a log line, makes the difference
  // non-zero.
  EXPECT_EQ(ruko::test::threadAllocationCount() - before, 0);
}

}  // namespace
