// Running a track from a pose file: write a file of tool poses (a curve that goes out and comes back), run it
// as path moves while the MoveP progress callback prints each point the arm reaches, then play the same path
// as the controller's offline track from a file of joint angles.
//
//   ruko_run_track [host] [port]      (defaults 127.0.0.1 8899)
//
// Exits with 1 when a step fails or a point is reported out of order or not at all.

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "ruko_sdk/serviceinterface.h"

namespace rrn = ruko_robot_namespace;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kPointsOut = 16;  // then back along the same curve: 2 * kPointsOut - 1 points in all

// The points the progress callback reported, each once.
std::mutex g_mutex;
std::vector<int> g_reached;

void onProgress(int trackIndex, void*) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_reached.empty() && g_reached.back() == trackIndex) return;  // the last point again
  g_reached.push_back(trackIndex);
  std::printf("  reached point %d\n", trackIndex);
}

int check(const char* what, int code) {
  std::printf("%-34s %s\n", what,
              code == 0 ? "ok" : ServiceInterface::getErrDescByCode(static_cast<rrn::RobotErrorCode>(code)).c_str());
  return code;
}

// "x y z rx ry rz" lines (millimetres, degrees): a rising arc of 30 mm radius that starts at the tool pose of
// `reference` and keeps its orientation, out and back.
bool writePoseFile(const std::string& path, const double* reference) {
  rrn::wayPoint_S start{};
  if (ServiceInterface::robotServiceRobotFk(reference, 6, start) != 0) return false;
  rrn::Rpy rpy{};
  ServiceInterface::quaternionToRPY(start.orientation, rpy);
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  for (int k = 0; k < 2 * kPointsOut - 1; ++k) {
    const int i = k < kPointsOut ? k : 2 * (kPointsOut - 1) - k;
    const double a = 8.0 * i * kPi / 180.0;
    const rrn::Pos& o = start.cartPos.position;
    std::fprintf(file, "%.6f %.6f %.6f %.6f %.6f %.6f\n", (o.x + 0.03 * (std::cos(a) - 1)) * 1000,
                 (o.y + 0.03 * std::sin(a)) * 1000, (o.z + 0.0005 * i) * 1000, rpy.rx * 180 / kPi, rpy.ry * 180 / kPi,
                 rpy.rz * 180 / kPi);
  }
  return std::fclose(file) == 0;
}

// The joint angles of the prepared track, one "j1,j2,j3,j4,j5,j6" line per point.
bool writeJointFile(const std::string& path, const std::vector<ServiceInterface::FlangeAndToolInfo>& track) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  for (const ServiceInterface::FlangeAndToolInfo& point : track) {
    const double* q = point.flangeWayPoint.jointpos;
    std::fprintf(file, "%.9f,%.9f,%.9f,%.9f,%.9f,%.9f\n", q[0], q[1], q[2], q[3], q[4], q[5]);
  }
  return std::fclose(file) == 0;
}

bool runTrack(ServiceInterface& robot, const std::string& poseFile, const std::string& jointFile) {
  double reference[6] = {0.1, -0.3, 1.6, 0.3, 1.5, 0.2};
  rrn::ToolInEndDesc tool{};
  ServiceInterface::initToolInEndDescDataType(tool);
  if (!writePoseFile(poseFile, reference)) {
    std::printf("cannot write %s\n", poseFile.c_str());
    return false;
  }

  std::vector<ServiceInterface::FlangeAndToolInfo> track;
  std::vector<int> segments;
  if (check("prepare the track", robot.tarvekRoadPointHandle(poseFile.c_str(), reference, tool, track, segments)) !=
      0) {
    return false;
  }
  std::printf("%zu points, segment boundaries:", track.size());
  for (int index : segments) std::printf(" %d", index);
  std::printf("\n");

  robot.robotServiceRegisterMovepStepNumNotifyCallback(onProgress, nullptr);
  std::printf("running the track (point 0 is reached by the joint move that starts it)\n");
  const bool ran = check("track from the pose file", robot.moveTarvekTrack(poseFile.c_str(), reference, tool)) == 0;
  robot.robotServiceRegisterMovepStepNumNotifyCallback(nullptr, nullptr);
  bool inOrder = true;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    inOrder = g_reached.size() + 1 == track.size();
    for (size_t i = 0; inOrder && i < g_reached.size(); ++i) inOrder = g_reached[i] == static_cast<int>(i + 1);
  }
  std::printf("every point reported in order: %s\n", inOrder ? "yes" : "NO");

  bool offline = writeJointFile(jointFile, track);
  offline = offline && check("offline track: clear", robot.robotServiceOfflineTrackWaypointClear()) == 0;
  offline = offline && check("offline track: append the file",
                             robot.robotServiceOfflineTrackWaypointAppend(jointFile.c_str())) == 0;
  offline = offline && check("offline track: play (blocking)", robot.robotServiceOfflineTrackMoveStartup(true)) == 0;
  rrn::JointParam now{};
  if (offline && robot.robotServiceGetJointAngleInfo(now) == 0) {
    double error = 0;
    for (int j = 0; j < 6; ++j)
      error = std::fmax(error, std::fabs(now.jointPos[j] - track.back().flangeWayPoint.jointpos[j]));
    std::printf("offline track ended %.2e rad from its last point\n", error);
    offline = error < 1e-6;
  }
  return ran && inOrder && offline;
}

}  // namespace

int main(int argc, char** argv) {
  const char* host = argc > 1 ? argv[1] : "127.0.0.1";
  const int port = argc > 2 ? std::atoi(argv[2]) : 8899;

  ServiceInterface robot;
  if (check("login", robot.robotServiceLogin(host, port, "user", "password")) != 0) return 1;
  rrn::ToolDynamicsParam payload{};
  rrn::ROBOT_SERVICE_STATE state = rrn::ROBOT_SERVICE_READY;
  if (check("start-up (blocking)", robot.rootServiceRobotStartup(payload, 6, true, true, 1000, state, true)) != 0) {
    robot.robotServiceLogout();
    return 1;
  }
  robot.robotServiceInitGlobalMoveProfile();
  rrn::JointVelcAccParam jointLimit{};
  for (double& v : jointLimit.jointPara) v = 1.0;  // rad/s and rad/s^2
  robot.robotServiceSetGlobalMoveJointMaxVelc(jointLimit);
  robot.robotServiceSetGlobalMoveJointMaxAcc(jointLimit);
  robot.robotServiceSetGlobalMoveEndMaxLineVelc(0.2);
  robot.robotServiceSetGlobalMoveEndMaxLineAcc(0.5);

  const std::string stem = "/tmp/ruko_run_track_" + std::to_string(getpid());
  const bool ok = runTrack(robot, stem + "_poses.txt", stem + "_joints.txt");
  std::remove((stem + "_poses.txt").c_str());
  std::remove((stem + "_joints.txt").c_str());
  check("logout", robot.robotServiceLogout());
  return ok ? 0 : 1;
}
