// Running tracks from pose files on the simulator: which segments run, the MoveP progress the application sees
// (in the numbering of its own track, also where the global list dropped collinear points), a stop and a lost
// connection in the middle of a run, the process-wide cache, and the checked preparations.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fake_controller.h"
#include "ruko_sdk/serviceinterface.h"
#include "sim_session.h"
#include "simulator.h"
#include "util/timing.h"

using namespace std::chrono_literals;
using namespace ruko_robot_namespace;
using ruko::test::waitFor;

namespace {

constexpr int kMove = 22;
constexpr double kPi = 3.141592653589793;
const double kHome[6] = {0.1, -0.3, 1.6, 0.3, 1.5, 0.2};

// The MoveP progress reports of one run.
struct Progress {
  std::mutex mutex;
  std::vector<int> reported;
  static void onStep(int index, void* arg) {
    auto* self = static_cast<Progress*>(arg);
    std::lock_guard<std::mutex> lock(self->mutex);
    self->reported.push_back(index);
  }
  std::vector<int> take() {
    std::lock_guard<std::mutex> lock(mutex);
    return reported;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex);
    reported.clear();
  }
};

// Tool positions (metres) around the flange position of kHome, all with its orientation, as the lines of a
// pose file in millimetres and degrees.
class PoseFile {
 public:
  PoseFile() {
    wayPoint_S home{};
    EXPECT_EQ(ServiceInterface::robotServiceRobotFk(kHome, 6, home), 0);
    m_origin = home.cartPos.position;
    ServiceInterface::quaternionToRPY(home.orientation, m_rpy);
  }
  Pos origin() const { return m_origin; }
  void add(const Pos& p) { m_points.push_back(p); }
  // Along a circle of radius r through the origin, from angle `from` by `step` (degrees) for n points.
  void arc(int n, double from = 0, double step = 8, double r = 0.03) {
    for (int i = 0; i < n; ++i) {
      const double a = (from + step * i) * kPi / 180;
      add(Pos{m_origin.x + r * (std::cos(a) - 1), m_origin.y + r * std::sin(a), m_origin.z + 0.0005 * i});
    }
  }
  size_t size() const { return m_points.size(); }
  const std::vector<Pos>& points() const { return m_points; }
  std::string write(const std::string& name) const {
    const std::string path = ::testing::TempDir() + name;
    FILE* f = std::fopen(path.c_str(), "w");
    for (const Pos& p : m_points) {
      std::fprintf(f, "%.9f %.9f %.9f %.9f %.9f %.9f\n", p.x * 1000, p.y * 1000, p.z * 1000, m_rpy.rx * 180 / kPi,
                   m_rpy.ry * 180 / kPi, m_rpy.rz * 180 / kPi);
    }
    std::fclose(f);
    return path;
  }

 private:
  Pos m_origin{};
  Rpy m_rpy{};
  std::vector<Pos> m_points;
};

class TrackRun : public ruko::test::SimSession {
 protected:
  TrackRun() : SimSession(ruko::test::simMotionTiming()) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startAndLogin());
    robot->robotServiceRegisterMovepStepNumNotifyCallback(&Progress::onStep, &progress);
    ServiceInterface::initToolInEndDescDataType(tool);
  }
  void TearDown() override {
    for (const std::string& f : files) std::remove(f.c_str());
  }

  std::string write(const PoseFile& file) {
    files.push_back(file.write("track_run_" + std::to_string(getpid()) + "_" + std::to_string(files.size()) + ".txt"));
    return files.back();
  }
  size_t moves() const { return static_cast<size_t>(sent(kMove)); }
  // The track as the runner prepares it.
  std::vector<ServiceInterface::FlangeAndToolInfo> prepared(const std::string& path, std::vector<int>* split) {
    std::vector<ServiceInterface::FlangeAndToolInfo> track;
    std::vector<int> ignored;
    EXPECT_EQ(robot->tarvekRoadPointHandle(path.c_str(), kHome, tool, track, split ? *split : ignored), 0);
    return track;
  }
  int run(const std::string& path) {
    double refer[6];
    std::copy(kHome, kHome + 6, refer);
    return robot->moveTarvekTrack(path.c_str(), refer, tool);
  }

  Progress progress;
  ToolInEndDesc tool{};
  std::vector<std::string> files;
};

TEST_F(TrackRun, SegmentsOfFewerThanFivePointsAreSkipped) {
  const struct {
    int points;
    int expected;
    size_t moves;  // the joint move to the first point, then one path move per segment run
  } cases[] = {{0, ErrCode_MotionWaypointVetorSizeError, 0},
               {1, ErrCode_MotionWaypointVetorSizeError, 0},
               {2, 0, 1},
               {3, 0, 1},
               {4, 0, 1},
               {5, 0, 2},
               {30, 0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    PoseFile file;
    file.arc(c.points);
    const std::string path = write(file);
    const size_t before = moves();
    log.clear();
    EXPECT_EQ(run(path), c.expected);
    EXPECT_EQ(moves() - before, c.moves);
    if (c.moves == 2) {
      EXPECT_EQ(log.count("waypoint range:0  " + std::to_string(c.points - 1), LL_INFO), 1);
      const std::vector<ServiceInterface::FlangeAndToolInfo> track = prepared(path, nullptr);
      for (int j = 0; j < 6; ++j) EXPECT_NEAR(sim->state().joints[j], track.back().flangeWayPoint.jointpos[j], 1e-9);
    }
  }
  EXPECT_FLOAT_EQ(robot->robotServiceGetGlobalBlendRadius(), 0.0003f);
}

TEST_F(TrackRun, OutAndBackRunsTwoSegmentsReportingEveryPointInOrder) {
  PoseFile file;
  file.arc(12);
  for (int i = 10; i >= 0; --i) file.add(file.points()[static_cast<size_t>(i)]);
  const std::string path = write(file);
  std::vector<int> split;
  const std::vector<ServiceInterface::FlangeAndToolInfo> track = prepared(path, &split);
  EXPECT_EQ(split, (std::vector<int>{0, 11, 22}));

  const size_t before = moves();
  ASSERT_EQ(run(path), 0);
  EXPECT_EQ(moves() - before, 3u);
  // Each point after the start, once, in the order the arm reaches them: the turning point ends the first
  // segment and starts the second.
  std::vector<int> expected;
  for (int j = 1; j < 23; ++j) expected.push_back(j);
  EXPECT_EQ(progress.take(), expected);
}

TEST_F(TrackRun, ProgressNamesTheCallersPointsWhereCollinearOnesWereDropped) {
  // Two straight edges at a right angle: most points of each edge lie on one line with their neighbours.
  PoseFile file;
  const Pos o = file.origin();
  for (int i = 0; i < 12; ++i) file.add(Pos{o.x + 0.004 * i, o.y, o.z});
  for (int i = 1; i < 12; ++i) file.add(Pos{o.x + 0.044, o.y + 0.004 * i, o.z});
  const std::string path = write(file);
  const std::vector<ServiceInterface::FlangeAndToolInfo> track = prepared(path, nullptr);
  ASSERT_EQ(run(path), 0);

  std::vector<wayPoint_S> list;
  robot->robotServiceGetGlobalWayPointVector(list);
  ASSERT_LT(list.size(), track.size()) << "no point was dropped: the case does not test the numbering";
  const std::vector<int> reported = progress.take();
  ASSERT_EQ(reported.size(), list.size() - 1);
  for (size_t i = 0; i < reported.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_GE(reported[i], 0);
    ASSERT_LT(reported[i], static_cast<int>(track.size()));
    // The point reported is the one at that place of the list the controller ran.
    for (int j = 0; j < 6; ++j) {
      EXPECT_EQ(track[static_cast<size_t>(reported[i])].flangeWayPoint.jointpos[j], list[i + 1].jointpos[j]);
    }
  }
}

TEST_F(TrackRun, StopOrLostConnectionEndsTheRunWithItsCode) {
  PoseFile file;
  file.arc(12);
  for (int i = 10; i >= 0; --i) file.add(file.points()[static_cast<size_t>(i)]);
  const std::string path = write(file);
  ASSERT_EQ(robot->robotServiceSetGlobalMoveEndMaxLineVelc(0.002), 0);  // each path move about 1 s here

  for (bool logout : {false, true}) {
    SCOPED_TRACE(logout ? "logout" : "stop");
    const size_t before = moves();
    progress.clear();
    auto result = std::async(std::launch::async, [&] { return run(path); });
    // Inside the first segment's path move.
    ASSERT_TRUE(waitFor([&] { return !progress.take().empty() || result.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(logout ? robot->robotServiceLogout() : robot->robotMoveStop(), 0);
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(result.get(), logout ? ErrCode_SocketDisconnect : ErrCodeMoveEnterStopState);
    EXPECT_EQ(moves() - before, 2u);  // the second segment never ran
    EXPECT_EQ(log.count(std::string("轨迹运动失败 ret=") + (logout ? "10004" : "21300"), LL_INFO), 1);
  }
}

TEST_F(TrackRun, CachedTrackRunsOnceFromWhereTheArmIs) {
  PoseFile file;
  file.arc(20);
  const std::string path = write(file);
  wayPoint_S first{};
  ASSERT_EQ(robot->tarvekRoadPointHandle(path.c_str(), kHome, tool, first), 0);
  EXPECT_TRUE(log.contains("track point count:20  2", LL_INFO));
  ASSERT_EQ(robot->robotServiceJointMove(first, true), 0);

  const size_t before = moves();
  EXPECT_EQ(robot->moveCacheTrack(), 0);
  EXPECT_EQ(moves() - before, 1u);
  EXPECT_EQ(progress.take().back(), 19);
  // Run and emptied: a second run moves nothing.
  EXPECT_EQ(robot->moveTarvekTrack(), 0);
  EXPECT_EQ(moves() - before, 1u);

  // A file that cannot be prepared empties the cache.
  ASSERT_EQ(robot->tarvekRoadPointHandle(path.c_str(), kHome, tool, first), 0);
  EXPECT_EQ(robot->tarvekRoadPointHandle("/nonexistent/track.txt", kHome, tool, first), ErrCode_ParamError);
  EXPECT_TRUE(log.contains("Process waypoint file Failed", LL_ERROR));
  EXPECT_EQ(robot->moveTarvekTrack(), 0);
  EXPECT_EQ(moves() - before, 1u);
}

TEST_F(TrackRun, CheckedPreparationsOfFilesAndPoseLists) {
  std::vector<wayPoint_S> out(3);
  EXPECT_EQ(robot->parseFileAsRoadpointCollection("/nonexistent/track.txt", POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT,
                                                  kHome, tool, out),
            ErrCode_ParamError);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(
      log.contains("Parse the track file as a collection waypoints failed, filePath:/nonexistent/track.txt", LL_ERROR));

  PoseFile two;
  two.arc(2);
  EXPECT_EQ(robot->parseFileAsRoadpointCollection(write(two).c_str(), POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, kHome,
                                                  tool, out),
            ErrCode_MotionWaypointVetorSizeError);

  PoseFile many;
  many.arc(40, 0, 3);
  const std::string path = write(many);
  EXPECT_EQ(
      robot->parseFileAsRoadpointCollection(path.c_str(), POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, kHome, tool, out), 0);
  EXPECT_EQ(out.size(), 40u);
  wayPoint_S first{};
  EXPECT_EQ(robot->parseRoadPointFileAndCacheResult(path.c_str(), kHome, tool, first), 0);
  EXPECT_EQ(first.jointpos[2], out[0].jointpos[2]);

  std::vector<PositionAndQuaternion> poses;
  for (const wayPoint_S& w : out) poses.push_back(PositionAndQuaternion{w.cartPos.position, w.orientation});
  std::vector<wayPoint_S> fromList;
  EXPECT_EQ(robot->parsePoseListeAsRoadpointCollection(kHome, tool, poses, fromList), 0);
  EXPECT_EQ(fromList.size(), 40u);
  poses.resize(2);
  EXPECT_EQ(robot->parsePoseListeAsRoadpointCollection(kHome, tool, poses, fromList),
            ErrCode_MotionWaypointVetorSizeError);
  EXPECT_TRUE(fromList.empty());
}

}  // namespace
