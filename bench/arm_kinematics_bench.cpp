// One arm's own kinematics object against the process-wide services on the same arm, in the same run: forward
// kinematics, nearest-solution and all-solution inverse kinematics, the Jacobian. The public records in and
// out on both sides, one fixed set of reachable poses of the default arm cycled call after call. The column
// allocs/call counts heap allocations inside the timed loop.
//
//   arm_kinematics_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "allocation_counter.h"
#include "geometry/robotutilservice.h"
#include "kinematics/ikfunc.h"
#include "ruko_sdk/arm_kinematics.h"

namespace rn = ruko_robot_namespace;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPoseCount = 4096;

struct Pose {
  std::array<double, 6> joints;
  std::array<double, 6> reference;  // 0.05 rad off every joint
  rn::wayPoint_S flange;
};

// The default model: the process-wide store's initial arm and ArmKinematics(0) are the same arm.
const ruko::ArmKinematics& arm() {
  static const ruko::ArmKinematics object(0);
  return object;
}

const std::vector<Pose>& poses() {
  static const std::vector<Pose> set = [] {
    std::vector<Pose> out(kPoseCount);
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> angle(-kPi, kPi);
    for (Pose& p : out) {
      for (int j = 0; j < 6; ++j) {
        p.joints[j] = angle(rng);
        p.reference[j] = p.joints[j] + 0.05;
      }
      arm().forwardKinematics(p.joints.data(), 6, p.flange);
    }
    return out;
  }();
  return set;
}

template <typename Call>
void overPoses(benchmark::State& state, Call&& call) {
  const auto& set = poses();
  size_t i = 0;
  long failures = 0;
  const long before = ruko::test::threadAllocationCount();
  for (auto _ : state) {
    failures += call(set[i]) != rn::ErrnoSucc;
    if (++i == set.size()) i = 0;
  }
  state.counters["allocs/call"] = benchmark::Counter(static_cast<double>(ruko::test::threadAllocationCount() - before),
                                                     benchmark::Counter::kAvgIterations);
  state.counters["fail/call"] = benchmark::Counter(static_cast<double>(failures), benchmark::Counter::kAvgIterations);
}

void BM_Fk_ProcessWide(benchmark::State& state) {
  overPoses(state, [](const Pose& p) {
    rn::wayPoint_S out;
    const int rc = RobotUtilService::robotFk(p.joints.data(), 6, out);
    benchmark::DoNotOptimize(out);
    return rc;
  });
}

void BM_Fk_ArmKinematics(benchmark::State& state) {
  overPoses(state, [](const Pose& p) {
    rn::wayPoint_S out;
    const int rc = arm().forwardKinematics(p.joints.data(), 6, out);
    benchmark::DoNotOptimize(out);
    return rc;
  });
}

void BM_IkNearest_ProcessWide(benchmark::State& state) {
  overPoses(state, [](const Pose& p) {
    rn::wayPoint_S out;
    const int rc = RobotUtilService::robotIk(p.reference.data(), p.flange.cartPos.position, p.flange.orientation, out);
    benchmark::DoNotOptimize(out);
    return rc;
  });
}

void BM_IkNearest_ArmKinematics(benchmark::State& state) {
  overPoses(state, [](const Pose& p) {
    rn::wayPoint_S out;
    const int rc = arm().inverseKinematics(p.reference.data(), p.flange.cartPos.position, p.flange.orientation, out);
    benchmark::DoNotOptimize(out);
    return rc;
  });
}

// The service's form returns a vector (it reuses the caller's capacity); the object's a fixed record.
void BM_IkAll_ProcessWide(benchmark::State& state) {
  std::vector<rn::wayPoint_S> out;
  out.reserve(8);
  overPoses(state, [&](const Pose& p) {
    const int rc = RobotUtilService::robotIk(p.flange.cartPos.position, p.flange.orientation, out);
    benchmark::DoNotOptimize(out.data());
    return rc;
  });
}

void BM_IkAll_ArmKinematics(benchmark::State& state) {
  overPoses(state, [](const Pose& p) {
    ruko::IkSolutions out;
    const int rc = arm().inverseKinematicsAll(p.flange.cartPos.position, p.flange.orientation, out);
    benchmark::DoNotOptimize(out);
    return rc;
  });
}

void BM_Jacobian_ProcessWide(benchmark::State& state) {
  overPoses(state, [](const Pose& p) {
    double jac[36];
    Ikfunc::getJacobian(p.joints.data(), jac);
    benchmark::DoNotOptimize(jac);
    return rn::ErrnoSucc;
  });
}

void BM_Jacobian_ArmKinematics(benchmark::State& state) {
  overPoses(state, [](const Pose& p) {
    double jac[36];
    const int rc = arm().jacobian(p.joints.data(), jac);
    benchmark::DoNotOptimize(jac);
    return rc;
  });
}

}  // namespace

BENCHMARK(BM_Fk_ProcessWide);
BENCHMARK(BM_Fk_ArmKinematics);
BENCHMARK(BM_IkNearest_ProcessWide);
BENCHMARK(BM_IkNearest_ArmKinematics);
BENCHMARK(BM_IkAll_ProcessWide);
BENCHMARK(BM_IkAll_ArmKinematics);
BENCHMARK(BM_Jacobian_ProcessWide);
BENCHMARK(BM_Jacobian_ArmKinematics);

BENCHMARK_MAIN();
