// The web view's work per stream tick: one observation of the simulator and its JSON. A stream at 60 Hz
// spends this 60 times a second per open page.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "simulator.h"
#include "web_state.h"

namespace {

struct RunningSim {
  RunningSim() {
    ruko::sim::Options options;
    sim.reset(new ruko::sim::Simulator(options));
    sim->start();
    // A full event history and a track's path, as after a busy session.
    for (int i = 0; i < 64; ++i) sim->injectEvent(22, 0, "at track target position");
  }
  std::unique_ptr<ruko::sim::Simulator> sim;
};

RunningSim& running() {
  static RunningSim instance;
  return instance;
}

// Baseline: the arm's state alone, as a test reads it.
void BM_StateSnapshot(benchmark::State& state) {
  auto& sim = *running().sim;
  for (auto _ : state) benchmark::DoNotOptimize(sim.state());
}
BENCHMARK(BM_StateSnapshot);

void BM_Observe(benchmark::State& state) {
  auto& sim = *running().sim;
  for (auto _ : state) benchmark::DoNotOptimize(sim.observe());
}
BENCHMARK(BM_Observe);

// One tick's JSON. Steady: no new events, no path. First (a stream's first tick): every recent event (64)
// and the path.
void BM_TickJson(benchmark::State& state, bool first) {
  auto& sim = *running().sim;
  const auto dh = ruko::sim::dhTableOf(3);
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string json =
        ruko::sim::observationJson(sim.observe(), dh, sim.recentEvents(first ? 0 : ~0ull >> 1), first);
    bytes = json.size();
    benchmark::DoNotOptimize(json.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(BM_TickJson, steady, false);
BENCHMARK_CAPTURE(BM_TickJson, first, true);

}  // namespace

BENCHMARK_MAIN();
