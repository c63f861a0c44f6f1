// The C++ side of the Python overhead comparison (bench/python_overhead.py runs this program and times the
// same calls through the `ruko` package in the same run):
//  - forward kinematics through the facade's static call,
//  - a status query (joint angles) over loopback TCP to a controller.
// The controller is the one at 127.0.0.1:$RUKO_BENCH_PORT when that is set (the Python script's ruko-sim),
// otherwise an in-process simulator.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "ruko_sdk/serviceinterface.h"
#include "simulator.h"

namespace {

namespace rrn = ruko_robot_namespace;

constexpr double kJoints[6] = {0.1, -0.2618, 1.7453, 0.4364, 1.5708, 0.2};

void BM_CppFk(benchmark::State& state) {
  rrn::wayPoint_S wp{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(ServiceInterface::robotServiceRobotFk(kJoints, 6, wp));
    benchmark::DoNotOptimize(wp);
  }
}
BENCHMARK(BM_CppFk);

void BM_CppStatusQuery(benchmark::State& state) {
  std::unique_ptr<ruko::sim::Simulator> sim;
  int port = 0;
  if (const char* given = std::getenv("RUKO_BENCH_PORT")) {
    port = std::atoi(given);
  } else {
    sim = std::make_unique<ruko::sim::Simulator>(ruko::sim::Options{});
    std::string error;
    if (!sim->start(&error)) {
      state.SkipWithError(("simulator: " + error).c_str());
      return;
    }
    port = sim->port();
  }
  ServiceInterface robot;
  if (robot.robotServiceLogin("127.0.0.1", port, "user", "password") != 0) {
    state.SkipWithError("login failed");
    return;
  }
  rrn::JointParam joints{};
  for (auto _ : state) {
    if (robot.robotServiceGetJointAngleInfo(joints) != 0) {
      state.SkipWithError("query failed");
      break;
    }
    benchmark::DoNotOptimize(joints);
  }
  robot.robotServiceLogout();
}
BENCHMARK(BM_CppStatusQuery)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
