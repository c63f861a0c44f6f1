// A 100,000-pose track file through parse -> IK -> filter -> split, with the time per pose, the heap
// allocations per pose and the process's peak memory. Baseline in the same run: the line splitting of a
// naive reader (std::getline, a collapsed copy of each line and a vector of its numbers) against the
// fixed-buffer reader the track services use, both without kinematics.
//
// The file is written once from forward kinematics of a slow joint path that turns back a few times.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "geometry/robotutilservice.h"
#include "track/tarvekservices.h"
#include "track/track_line_reader.h"
#include "util/globalutil.h"
#include "util/number_fields.h"

namespace {

using namespace ruko_robot_namespace;
using Point = TarvekServices::FlangeAndToolInfo;

constexpr int kPoses = 100000;
constexpr double kPi = 3.141592653589793;
const double kHome[6] = {0.1, -0.3, 1.6, 0.3, 1.5, 0.2};
const ToolInEndDesc kTool{Pos{0.0, 0.0, 0.1}, Ori{1, 0, 0, 0}};

void jointsAt(int i, double* q) {
  // Joint 1 goes back and forth (a triangle wave: the tool turns back sharply every 1,000 points, about
  // 0.5 mm per point), while joints 2 and 6 drift slowly.
  const int leg = i / 1000;
  const double along = (i % 1000) / 1000.0;
  const double phase = 2 * kPi * i / 100000.0;
  for (int j = 0; j < 6; ++j) q[j] = kHome[j];
  q[0] += 0.8 * (leg % 2 == 0 ? along : 1 - along);
  q[1] += 0.05 * std::sin(phase);
  q[5] += 0.1 * std::sin(phase);
}

double peakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Written on first use, streamed (no pose list kept), removed at exit.
struct TrackFile {
  std::string path;
  TrackFile() {
    char name[] = "/tmp/ruko_track_bench_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path = name;
    FILE* f = std::fopen(path.c_str(), "w");
    for (int i = 0; f != nullptr && i < kPoses; ++i) {
      double q[6];
      jointsAt(i, q);
      wayPoint_S flange{};
      Pos p{};
      Ori o{};
      Rpy r{};
      RobotUtilService::robotFk(q, 6, flange);
      RobotUtilService::base2BaseAdditionalTool(flange.cartPos.position, flange.orientation, kTool, p, o);
      RobotUtilService::quaternionToRPY(o, r);
      std::fprintf(f, "%.6f %.6f %.6f %.6f %.6f %.6f\n", p.x * 1000, p.y * 1000, p.z * 1000, r.rx * 180 / kPi,
                   r.ry * 180 / kPi, r.rz * 180 / kPi);
    }
    if (f != nullptr) std::fclose(f);
  }
  ~TrackFile() { std::remove(path.c_str()); }
};

const std::string& trackFile() {
  static TrackFile file;
  return file.path;
}

void perPose(benchmark::State& state, long allocations) {
  const double poses = static_cast<double>(kPoses) * static_cast<double>(state.iterations());
  state.counters["time/pose"] = benchmark::Counter(poses, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs/pose"] = benchmark::Counter(static_cast<double>(allocations) / poses);
  state.counters["peak_rss_MB"] = peakRssMb();
}

// ---- Line splitting only -----------------------------------------------------------------------------------

void BM_SplitLines_NaiveGetline(benchmark::State& state) {
  const std::string& path = trackFile();
  const long before = ruko::test::threadAllocationCount();
  for (auto _ : state) {
    std::ifstream in(path);
    std::string line;
    double sum = 0;
    while (std::getline(in, line)) {
      const std::vector<double> v = commonUtil::splitToDoubles(commonUtil::removeSurplusSpaces(line), ' ');
      sum += v.empty() ? 0 : v[0];
    }
    benchmark::DoNotOptimize(sum);
  }
  perPose(state, ruko::test::threadAllocationCount() - before);
}
BENCHMARK(BM_SplitLines_NaiveGetline)->Unit(benchmark::kMillisecond);

void BM_SplitLines_TrackLineReader(benchmark::State& state) {
  const std::string& path = trackFile();
  const long before = ruko::test::threadAllocationCount();
  for (auto _ : state) {
    ruko::track::TrackLineReader reader;
    reader.open(path.c_str());
    double sum = 0;
    double v[6];
    while (reader.next() == ruko::track::TrackLineReader::Status::Line) {
      ruko::splitBlankSeparatedNumbers(reader.text(), reader.length(), v, 6);
      sum += v[0];
    }
    benchmark::DoNotOptimize(sum);
  }
  perPose(state, ruko::test::threadAllocationCount() - before);
}
BENCHMARK(BM_SplitLines_TrackLineReader)->Unit(benchmark::kMillisecond);

// ---- The track services --------------------------------------------------------------------------------------

void BM_ParseFile_Ik(benchmark::State& state) {
  const std::string& path = trackFile();
  std::vector<Point> track;
  long allocations = 0;
  for (auto _ : state) {
    std::vector<Point> fresh;  // growth from empty, as a caller's first read has it
    const long before = ruko::test::threadAllocationCount();
    const int rc = TarvekServices::parseFileAsRoadpointSet(path.c_str(), POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, kHome,
                                                           kTool, fresh);
    allocations += ruko::test::threadAllocationCount() - before;
    if (rc != ErrnoSucc || fresh.size() != static_cast<size_t>(kPoses)) state.SkipWithError("parse failed");
    track.swap(fresh);
  }
  perPose(state, allocations);
}
BENCHMARK(BM_ParseFile_Ik)->Unit(benchmark::kMillisecond);

void BM_FilterSplit(benchmark::State& state) {
  std::vector<Point> parsed;
  TarvekServices::parseFileAsRoadpointSet(trackFile().c_str(), POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, kHome, kTool,
                                          parsed);
  std::vector<int> split;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Point> track = parsed;
    state.ResumeTiming();
    TarvekServices::trackFilter(track);
    TarvekServices::trackSplit(track, split);
    benchmark::DoNotOptimize(split.data());
  }
  state.counters["segments"] = static_cast<double>(split.size() - 1);
  perPose(state, 0);
}
BENCHMARK(BM_FilterSplit)->Unit(benchmark::kMillisecond);

// The whole preparation: parse, inverse kinematics, limits, filter, limits, split.
void BM_WholeFile(benchmark::State& state) {
  TarvekServices services(nullptr);
  const std::string& path = trackFile();
  std::vector<int> split;
  long allocations = 0;
  for (auto _ : state) {
    std::vector<Point> track;
    const long before = ruko::test::threadAllocationCount();
    int rc = TarvekServices::parseFileAsRoadpointSet(path.c_str(), POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, kHome, kTool,
                                                     track);
    if (rc == ErrnoSucc) rc = services.trackSmoothAndSafeCheck(track, true, true, true, split);
    allocations += ruko::test::threadAllocationCount() - before;
    if (rc != ErrnoSucc) state.SkipWithError("track preparation failed");
  }
  state.counters["segments"] = static_cast<double>(split.size() - 1);
  perPose(state, allocations);
}
BENCHMARK(BM_WholeFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
