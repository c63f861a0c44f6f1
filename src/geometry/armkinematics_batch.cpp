// One arm's kinematics over many rows at once: the per-row steps of the one-pose methods, without their
// per-call checks and record copies, over caller-owned arrays, optionally split over threads.
//
// Hazard: this file sees both the public records and the kinematics' global twins; public records are always
// spelled rn::, never through a using-directive.

#include <algorithm>
#include <limits>
#include <system_error>
#include <thread>

#include "geometry/arm_kinematics_model.h"
#include "kinematics/ikfunc.h"
#include "util/finite.h"
#include "util/log.h"

namespace rn = ruko_robot_namespace;

namespace ruko {

namespace {

constexpr int kMaxBatchThreads = 64;
constexpr int kJoints = 6;
constexpr int kPoseValues = 7;  // x, y, z, qw, qx, qy, qz
constexpr int kMaxSolutions = 8;
constexpr int kJacobianValues = 36;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// What one chunk of rows reports back: no shared counter, so the threads write nothing in common.
struct ChunkTally {
  int failed = 0;
  int firstRow = -1;
  int firstCode = 0;
};

// Runs `rows(begin, end, tally)` over [0, count) in `threads` contiguous chunks, chunk 0 on the calling thread.
// A thread that cannot be started leaves its chunk to the calling thread, so every row is always computed.
template <typename Rows>
ChunkTally runChunks(int count, int threads, const Rows& rows) {
  threads = std::max(1, std::min({threads, count, kMaxBatchThreads}));
  ChunkTally tallies[kMaxBatchThreads];
  auto bound = [&](int t) { return static_cast<int>(static_cast<long long>(count) * t / threads); };
  std::thread workers[kMaxBatchThreads];
  for (int t = 1; t < threads; ++t) {
    try {
      workers[t] =
          std::thread([&rows, &tallies, t, begin = bound(t), end = bound(t + 1)] { rows(begin, end, tallies[t]); });
    } catch (const std::system_error&) {
      rows(bound(t), bound(t + 1), tallies[t]);
    }
  }
  rows(0, bound(1), tallies[0]);
  ChunkTally total;
  for (int t = 0; t < threads; ++t) {
    if (workers[t].joinable()) workers[t].join();
    const ChunkTally& tally = tallies[t];
    if (tally.failed > 0 && total.failed == 0) {
      total.firstRow = tally.firstRow;
      total.firstCode = tally.firstCode;
    }
    total.failed += tally.failed;
  }
  return total;
}

inline void record(ChunkTally& tally, int row, int code, int* codes) {
  if (codes != nullptr) codes[row] = code;
  if (code != rn::ErrnoSucc && tally.failed++ == 0) {
    tally.firstRow = row;
    tally.firstCode = code;
  }
}

inline void fillNaN(double* out, int n) {
  std::fill(out, out + n, kNaN);
}

// The call's result from its rows: 0, or the first failed row's code with one line for the batch.
int batchResult(const ChunkTally& total, int count, const char* operation) {
  if (total.failed == 0) return rn::ErrnoSucc;
  logPrint(LL_ERROR, "sdk log: ArmKinematics::%s: %d of %d rows failed, the first (row %d) with code %d.", operation,
           total.failed, count, total.firstRow, total.firstCode);
  return total.firstCode;
}

// The arguments every batch checks; false (one error line) when the call cannot run.
bool usableBatch(int count, int threads, bool arraysPresent, const char* operation) {
  if (count < 0 || threads < 1 || (count > 0 && !arraysPresent)) {
    logPrint(LL_ERROR, "sdk log: ArmKinematics::%s: count %d, threads %d or an array not usable.", operation, count,
             threads);
    return false;
  }
  return true;
}

bool rangeOf(const rn::JointRangeOfMotion* range, JointRangeOfMotion& out, const char* operation) {
  if (range == nullptr) {
    out = JointRangeOfMotion{};
    return true;
  }
  return armRangeFromPublic(*range, out, operation);
}

// One row of each computation: its code as the one-pose method returns it, outputs written on success.

int fkRow(const KinematicParams& params, const double* joints, double* pose) {
  if (!params.k_series_robot) return rn::ErrCode_FkFailed;
  if (!allFinite(joints, kJoints)) return rn::ErrCode_ParamError;
  ::Pos position{};
  ::Ori orientation{};
  if (!Ikfunc::ArmFk(params, position, orientation, joints, false)) return rn::ErrCode_FkFailed;
  const double values[kPoseValues] = {position.x,    position.y,    position.z,   orientation.w,
                                      orientation.x, orientation.y, orientation.z};
  std::copy(values, values + kPoseValues, pose);
  return rn::ErrnoSucc;
}

// The internal waypoint of a pose row with `reference` as its joint angles.
::wayPoint_S waypointOf(const double* pose, const double* reference) {
  ::wayPoint_S wp{};
  wp.cartPos.position = ::Pos{pose[0], pose[1], pose[2]};
  wp.orientation = ::Ori{pose[3], pose[4], pose[5], pose[6]};
  for (int j = 0; j < kJoints; ++j) wp.jointpos[j] = reference[j];
  return wp;
}

int ikRow(const KinematicParams& params, const JointRangeOfMotion& range, const double* pose, const double* reference,
          double* joints) {
  if (!params.k_series_robot) return rn::ErrCode_IkFailed;
  if (!allFinite(pose, kPoseValues)) return rn::ErrCode_ParamError;
  ::wayPoint_S wp = waypointOf(pose, reference);
  if (!Ikfunc::ArmIkProtectQuiet(params, range, wp, nullptr)) return rn::ErrCode_IkFailed;
  std::copy(wp.jointpos, wp.jointpos + kJoints, joints);
  return rn::ErrnoSucc;
}

int ikAllRow(const KinematicParams& params, const JointRangeOfMotion& range, const double* pose, double* solutions,
             int& solutionCount) {
  solutionCount = 0;
  if (!params.k_series_robot) return rn::ErrCode_IkFailed;
  if (!allFinite(pose, kPoseValues)) return rn::ErrCode_ParamError;
  // Zero reference angles, as the one-pose method: they matter only for a wrist-singular target.
  static constexpr double kZero[kJoints] = {};
  ::wayPoint_S wp = waypointOf(pose, kZero);
  double results[kJoints][kMaxSolutions];
  const int n = Ikfunc::ComputeIk_new(params, range, wp, results);
  for (int s = 0; s < n; ++s) {
    for (int j = 0; j < kJoints; ++j) solutions[kJoints * s + j] = results[j][s];
  }
  fillNaN(solutions + kJoints * n, kJoints * (kMaxSolutions - n));
  solutionCount = n;
  return rn::ErrnoSucc;
}

int jacobianRow(const KinematicParams& params, const double* joints, double* jacobian) {
  if (!allFinite(joints, kJoints)) return rn::ErrCode_ParamError;
  if (!params.k_series_robot) return rn::ErrCode_FkFailed;
  Ikfunc::getJacobian(params, joints, jacobian);
  return rn::ErrnoSucc;
}

// Independent rows, `width` outputs each: `row(i, out)` computes row i into out; failed rows become NaN.
template <typename Row>
int independentRows(int count, int threads, int* codes, double* out, int width, const char* operation, const Row& row) {
  const ChunkTally total = runChunks(count, threads, [&](int begin, int end, ChunkTally& tally) {
    for (int i = begin; i < end; ++i) {
      double* rowOut = out + static_cast<long long>(width) * i;
      const int code = row(i, rowOut);
      if (code != rn::ErrnoSucc) fillNaN(rowOut, width);
      record(tally, i, code, codes);
    }
  });
  return batchResult(total, count, operation);
}

}  // namespace

int ArmKinematics::forwardKinematicsBatch(const double* jointAngles, int count, double* poses, int* codes,
                                          int threads) const {
  static constexpr const char* kOperation = "forwardKinematicsBatch";
  const Model* model = usable(kOperation);
  if (model == nullptr) return rn::ErrCode_ParamError;
  if (!usableBatch(count, threads, jointAngles != nullptr && poses != nullptr, kOperation)) {
    return rn::ErrCode_ParamError;
  }
  const KinematicParams& params = model->params;
  return independentRows(count, threads, codes, poses, kPoseValues, kOperation, [&](int i, double* pose) {
    return fkRow(params, jointAngles + static_cast<long long>(kJoints) * i, pose);
  });
}

int ArmKinematics::inverseKinematicsBatch(const double* poses, int count, const double* referenceJointAngle,
                                          IkBatchReference mode, double* jointAngles, int* codes,
                                          const rn::JointRangeOfMotion* range, int threads) const {
  static constexpr const char* kOperation = "inverseKinematicsBatch";
  const Model* model = usable(kOperation);
  if (model == nullptr) return rn::ErrCode_ParamError;
  if (!usableBatch(count, threads, poses != nullptr && jointAngles != nullptr, kOperation)) {
    return rn::ErrCode_ParamError;
  }
  if (referenceJointAngle == nullptr || !allFinite(referenceJointAngle, kJoints) ||
      (mode != IkBatchReference::Fixed && mode != IkBatchReference::Chained)) {
    logPrint(LL_ERROR, "sdk log: ArmKinematics::%s: reference angles missing or not finite, or no such mode.",
             kOperation);
    return rn::ErrCode_ParamError;
  }
  JointRangeOfMotion internalRange{};
  if (!rangeOf(range, internalRange, kOperation)) return rn::ErrCode_ParamError;
  const KinematicParams& params = model->params;

  // A copy: the caller's reference may lie in the output rows.
  double fixedReference[kJoints];
  std::copy(referenceJointAngle, referenceJointAngle + kJoints, fixedReference);
  if (mode == IkBatchReference::Fixed) {
    return independentRows(count, threads, codes, jointAngles, kJoints, kOperation, [&](int i, double* joints) {
      return ikRow(params, internalRange, poses + static_cast<long long>(kPoseValues) * i, fixedReference, joints);
    });
  }
  // Chained: one thread, each pose from the last solution found.
  const double* reference = fixedReference;
  return independentRows(count, 1, codes, jointAngles, kJoints, kOperation, [&](int i, double* joints) {
    const int code = ikRow(params, internalRange, poses + static_cast<long long>(kPoseValues) * i, reference, joints);
    if (code == rn::ErrnoSucc) reference = joints;
    return code;
  });
}

int ArmKinematics::inverseKinematicsAllBatch(const double* poses, int count, double* solutions, int* solutionCounts,
                                             int* codes, const rn::JointRangeOfMotion* range, int threads) const {
  static constexpr const char* kOperation = "inverseKinematicsAllBatch";
  const Model* model = usable(kOperation);
  if (model == nullptr) return rn::ErrCode_ParamError;
  if (!usableBatch(count, threads, poses != nullptr && solutions != nullptr && solutionCounts != nullptr, kOperation)) {
    return rn::ErrCode_ParamError;
  }
  JointRangeOfMotion internalRange{};
  if (!rangeOf(range, internalRange, kOperation)) return rn::ErrCode_ParamError;
  const KinematicParams& params = model->params;
  constexpr int kBlock = kJoints * kMaxSolutions;
  return independentRows(count, threads, codes, solutions, kBlock, kOperation, [&](int i, double* block) {
    return ikAllRow(params, internalRange, poses + static_cast<long long>(kPoseValues) * i, block, solutionCounts[i]);
  });
}

int ArmKinematics::jacobianBatch(const double* jointAngles, int count, double* jacobians, int* codes,
                                 int threads) const {
  static constexpr const char* kOperation = "jacobianBatch";
  const Model* model = usable(kOperation);
  if (model == nullptr) return rn::ErrCode_ParamError;
  if (!usableBatch(count, threads, jointAngles != nullptr && jacobians != nullptr, kOperation)) {
    return rn::ErrCode_ParamError;
  }
  const KinematicParams& params = model->params;
  return independentRows(count, threads, codes, jacobians, kJacobianValues, kOperation, [&](int i, double* jac) {
    return jacobianRow(params, jointAngles + static_cast<long long>(kJoints) * i, jac);
  });
}

}  // namespace ruko
