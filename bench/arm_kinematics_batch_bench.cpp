// Batches of ruko::ArmKinematics against a loop over the one-pose method in the same run: forward kinematics,
// nearest-solution inverse kinematics (one reference for all poses), all solutions and the Jacobian, over one
// fixed set of reachable poses of the default arm. Every figure is per pose; the batch on two threads is timed
// by the wall clock (the threads' CPU time adds up), and so is its one-thread twin (`_Wall`).
//
//   arm_kinematics_batch_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true

#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <vector>

#include "ruko_sdk/arm_kinematics.h"

namespace rn = ruko_robot_namespace;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRows = 4096;
// The one joint reference that every nearest-solution call uses, in the single loop and, through
// IkBatchReference::Fixed, in the batch, so both pick their solution by nearness to the same
// configuration.
constexpr double kReference[6] = {0.2, -0.3, 1.0, 0.1, 1.2, -0.4};

// A function-local static, built once on first use, so the set generation and every benchmark
// share one model object.
const ruko::ArmKinematics& arm() {
  static const ruko::ArmKinematics model(4);
  return model;
}

// Parallel row arrays: row i of poses is the forward kinematics of row i of joints, filled in
// baseRows.
struct Set {
  std::vector<double> joints;  // 6 a row
  // Position x, y, z then quaternion w, x, y, z; positionOf and orientationOf read the row in this
  // order.
  std::vector<double> poses;   // 7 a row
};

const Set& baseRows() {
  // The lambda runs once, and the fixed seed 42 makes the rows the same on every run, so single
  // and batch benchmarks see identical inputs.
  static const Set set = [] {
    Set s;
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> angle(-kPi, kPi);
    for (int i = 0; i < kRows; ++i) {
      double q[6];
      for (double& v : q) v = angle(rng);
      rn::wayPoint_S wp{};
      arm().forwardKinematics(q, 6, wp);
      s.joints.insert(s.joints.end(), q, q + 6);
      const double pose[7] = {wp.cartPos.position.x, wp.cartPos.position.y, wp.cartPos.position.z, wp.orientation.w,
                              wp.orientation.x,      wp.orientation.y,      wp.orientation.z};
      s.poses.insert(s.poses.end(), pose, pose + 7);
    }
    return s;
  }();
  return set;
}

// The set repeated `copies` times: larger batches for the thread comparison, where starting a thread (about
// 0.1 ms on a virtual machine) must not dominate.
const Set& rows(int copies = 1) {
  // One tiled set per copies value, kept for the whole run; references stay valid because std::map
  // never moves its nodes when others are inserted.
  static std::map<int, Set> tiled;
  Set& set = tiled[copies];
  // An empty joints vector marks an entry not yet filled; with copies 0 the loop adds nothing and
  // rowCount gives 0.
  if (set.joints.empty()) {
    for (int k = 0; k < copies; ++k) {
      set.joints.insert(set.joints.end(), baseRows().joints.begin(), baseRows().joints.end());
      set.poses.insert(set.poses.end(), baseRows().poses.begin(), baseRows().poses.end());
    }
  }
  return set;
}

// Six doubles a row: with copies 16 the joints hold 16 × 4096 × 6 = 393216 doubles, so 65536 rows.
int rowCount(const Set& s) {
  return static_cast<int>(s.joints.size() / 6);
}

rn::Pos positionOf(const double* pose) {
  return rn::Pos{pose[0], pose[1], pose[2]};
}
rn::Ori orientationOf(const double* pose) {
  return rn::Ori{pose[3], pose[4], pose[5], pose[6]};
}

// Per-pose figures: every iteration covers the whole set.
void perPose(benchmark::State& state, int count = kRows) {
  // The item count is every pose of every iteration; for ns/pose, kIsRate divides that count by
  // the timed seconds and kInvert turns the rate into time per pose, e.g. 1000 iterations of 4096
  // poses in 2 s give about 0.49 µs a pose.
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["ns/pose"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Fk_Single(benchmark::State& state) {
  const Set& s = rows();
  // The single benchmarks always read rows() with one copy, so kRows rows is the whole set.
  std::vector<double> out(7 * kRows);
  for (auto _ : state) {
    for (int i = 0; i < kRows; ++i) {
      rn::wayPoint_S wp{};
      arm().forwardKinematics(&s.joints[6 * i], 6, wp);
      double* pose = &out[7 * i];
      pose[0] = wp.cartPos.position.x;
      pose[1] = wp.cartPos.position.y;
      pose[2] = wp.cartPos.position.z;
      pose[3] = wp.orientation.w;
      pose[4] = wp.orientation.x;
      pose[5] = wp.orientation.y;
      pose[6] = wp.orientation.z;
    }
    benchmark::DoNotOptimize(out.data());
  }
  perPose(state);
}

void BM_Fk_Batch(benchmark::State& state) {
  // range(0) is the thread count and range(1) the number of copies of the base set.
  const Set& s = rows(static_cast<int>(state.range(1)));
  const int n = rowCount(s);
  std::vector<double> out(7 * n);
  std::vector<int> codes(n);
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    arm().forwardKinematicsBatch(s.joints.data(), n, out.data(), codes.data(), threads);
    benchmark::DoNotOptimize(out.data());
  }
  perPose(state, n);
}

void BM_IkNearest_Single(benchmark::State& state) {
  const Set& s = rows();
  std::vector<double> out(6 * kRows);
  for (auto _ : state) {
    for (int i = 0; i < kRows; ++i) {
      const double* pose = &s.poses[7 * i];
      rn::wayPoint_S wp{};
      // Only a successful solution is copied; a failed row keeps what it held before, zero on the
      // first pass.
      if (arm().inverseKinematics(kReference, positionOf(pose), orientationOf(pose), wp) == rn::ErrnoSucc) {
        for (int j = 0; j < 6; ++j) out[6 * i + j] = wp.jointpos[j];
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  perPose(state);
}

void BM_IkNearest_Batch(benchmark::State& state) {
  const Set& s = rows(static_cast<int>(state.range(1)));
  const int n = rowCount(s);
  std::vector<double> out(6 * n);
  std::vector<int> codes(n);
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    arm().inverseKinematicsBatch(s.poses.data(), n, kReference, ruko::IkBatchReference::Fixed, out.data(), codes.data(),
                                 nullptr, threads);
    benchmark::DoNotOptimize(out.data());
  }
  perPose(state, n);
}

void BM_IkAll_Single(benchmark::State& state) {
  const Set& s = rows();
  // 48 doubles a row leave room for 8 solutions of 6 joints; solution k of row i starts at 48*i +
  // 6*k, e.g. row 2, solution 3 at 114.
  std::vector<double> out(48 * kRows);
  std::vector<int> counts(kRows);
  for (auto _ : state) {
    for (int i = 0; i < kRows; ++i) {
      const double* pose = &s.poses[7 * i];
      ruko::IkSolutions all;
      arm().inverseKinematicsAll(positionOf(pose), orientationOf(pose), all);
      counts[i] = all.count;
      for (int k = 0; k < all.count; ++k) {
        for (int j = 0; j < 6; ++j) out[48 * i + 6 * k + j] = all.solutions[k].jointpos[j];
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  perPose(state);
}

void BM_IkAll_Batch(benchmark::State& state) {
  const Set& s = rows(static_cast<int>(state.range(1)));
  const int n = rowCount(s);
  std::vector<double> out(48 * n);
  std::vector<int> counts(n), codes(n);
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    arm().inverseKinematicsAllBatch(s.poses.data(), n, out.data(), counts.data(), codes.data(), nullptr, threads);
    benchmark::DoNotOptimize(out.data());
  }
  perPose(state, n);
}

void BM_Jacobian_Single(benchmark::State& state) {
  const Set& s = rows();
  std::vector<double> out(36 * kRows);
  for (auto _ : state) {
    // Each row gets 36 doubles, a 6 × 6 matrix.
    for (int i = 0; i < kRows; ++i) arm().jacobian(&s.joints[6 * i], &out[36 * i]);
    benchmark::DoNotOptimize(out.data());
  }
  perPose(state);
}

void BM_Jacobian_Batch(benchmark::State& state) {
  const Set& s = rows(static_cast<int>(state.range(1)));
  const int n = rowCount(s);
  std::vector<double> out(36 * n);
  std::vector<int> codes(n);
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    arm().jacobianBatch(s.joints.data(), n, out.data(), codes.data(), threads);
    benchmark::DoNotOptimize(out.data());
  }
  perPose(state, n);
}

}  // namespace

// Argument: the thread count. One thread by CPU time against the single calls; one and two threads by the wall
// clock against each other.
#define RUKO_BATCH_PAIR(single, batch)                                                                              \
  BENCHMARK(single)->Unit(benchmark::kMicrosecond);                                                                 \
  BENCHMARK(batch)->Args({1, 1})->Unit(benchmark::kMicrosecond);                                                    \
  BENCHMARK(batch)->Name(#batch "_Wall")->Args({1, 1})->Args({2, 1})->UseRealTime()->Unit(benchmark::kMicrosecond); \
  BENCHMARK(batch)->Name(#batch "_Wall")->Args({1, 16})->Args({2, 16})->UseRealTime()->Unit(benchmark::kMicrosecond)

// Each pair registers four benchmarks with arguments {threads, copies}: the single loop, the batch
// on one thread by CPU time, and the `_Wall` batch by real time on one and two threads, first over
// 4096 rows and then over 16 copies.
RUKO_BATCH_PAIR(BM_Fk_Single, BM_Fk_Batch);
RUKO_BATCH_PAIR(BM_IkNearest_Single, BM_IkNearest_Batch);
RUKO_BATCH_PAIR(BM_IkAll_Single, BM_IkAll_Batch);
RUKO_BATCH_PAIR(BM_Jacobian_Single, BM_Jacobian_Batch);

BENCHMARK_MAIN();
