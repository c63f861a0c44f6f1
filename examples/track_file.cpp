// A track file from start to segments, with no controller: writes a pose file from forward kinematics of a
// known joint path (out and back again), reads it into flange waypoints, smooths the joint angles with the
// library's low-pass filter and cuts the track where the tool turns back, printing each segment.
// Usage: ruko_track_file [host port] (the address is not used; the arguments are accepted so that the
// example runs alongside those that talk to a controller). Exits non-zero on any failure.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ruko_sdk/serviceinterface.h"

using namespace ruko_robot_namespace;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kPoints = 40;

int report(const char* what, int code) {
  if (code != ErrnoSucc) {
    std::fprintf(stderr, "%s failed: %d %s\n", what, code,
                 ServiceInterface::getErrDescByCode(static_cast<RobotErrorCode>(code)).c_str());
  }
  return code;
}

// Joint 1 sweeps out and back while the other joints hold: the tool draws an arc and returns along it. Steps of
// about 3 mm: the reader holds back any coordinate that moves by more than 5 mm as a jump.
void jointsAt(int i, double* q) {
  const double sweep = (i < kPoints / 2 ? i : kPoints - 1 - i) * 0.005;
  const double home[6] = {0.1, -0.3, 1.6, 0.3, 1.5, 0.2};
  for (int j = 0; j < 6; ++j) q[j] = home[j];
  q[0] += sweep;
}

// Writes "x y z rx ry rz" lines (millimetres, degrees) of the tool's poses along the joint path.
bool writePoseFile(const std::string& path, const ToolInEndDesc& tool) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  for (int i = 0; i < kPoints; ++i) {
    double q[6];
    jointsAt(i, q);
    wayPoint_S flange{};
    Pos position{};
    Ori orientation{};
    Rpy rpy{};
    if (report("forward kinematics", ServiceInterface::robotServiceRobotFk(q, 6, flange)) != ErrnoSucc ||
        report("tool pose", ServiceInterface::baseToBaseAdditionalTool(flange.cartPos.position, flange.orientation,
                                                                       tool, position, orientation)) != ErrnoSucc) {
      std::fclose(file);
      return false;
    }
    ServiceInterface::quaternionToRPY(orientation, rpy);
    std::fprintf(file, "%.6f %.6f %.6f %.6f %.6f %.6f\n", position.x * 1000, position.y * 1000, position.z * 1000,
                 rpy.rx * 180 / kPi, rpy.ry * 180 / kPi, rpy.rz * 180 / kPi);
  }
  return std::fclose(file) == 0;
}

// Second-order low-pass over each joint (12 Hz cut-off at 200 Hz, damping 0.668), then the flange poses again.
void smooth(std::vector<ServiceInterface::FlangeAndToolInfo>& track) {
  double coe[5];
  ServiceInterface::iir_low_filter_Init(12, 200, 0.668, coe);
  std::vector<double> joint(track.size());
  for (int j = 0; j < 6; ++j) {
    for (size_t i = 0; i < track.size(); ++i) joint[i] = track[i].flangeWayPoint.jointpos[j];
    ServiceInterface::iir_low_filter_run(joint.data(), joint.data(), coe, static_cast<int>(joint.size()));
    for (size_t i = 0; i < track.size(); ++i) track[i].flangeWayPoint.jointpos[j] = joint[i];
  }
  for (auto& point : track) {
    const std::vector<double> q(point.flangeWayPoint.jointpos, point.flangeWayPoint.jointpos + 6);
    ServiceInterface::robotServiceRobotFk(q.data(), 6, point.flangeWayPoint);
  }
}

// Where the tool's direction turns by more than 175 degrees: one path move cannot turn back on itself.
std::vector<int> segmentEnds(const std::vector<ServiceInterface::FlangeAndToolInfo>& track) {
  std::vector<int> ends = {0};
  const Pos* last = &track[0].endPosition;
  double dx0 = 0, dy0 = 0, dz0 = 0, len0 = 0;
  for (size_t i = 1; i < track.size(); ++i) {
    const Pos& p = track[i].endPosition;
    const double dx = p.x - last->x, dy = p.y - last->y, dz = p.z - last->z;
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (len <= 1e-5) continue;
    if (len0 > 0 && (dx * dx0 + dy * dy0 + dz * dz0) / (len * len0) < -0.996195)
      ends.push_back(static_cast<int>(i) - 1);
    last = &p;
    dx0 = dx, dy0 = dy, dz0 = dz, len0 = len;
  }
  ends.push_back(static_cast<int>(track.size()) - 1);
  return ends;
}

}  // namespace

int main() {
  ServiceInterface robot;  // the log instance; no login is needed for local track work

  char dir[] = "/tmp/ruko_track_file_XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string path = std::string(dir) + "/track.txt";
  const ToolInEndDesc tool{Pos{0, 0, 0.1}, Ori{1, 0, 0, 0}};
  int rc = writePoseFile(path, tool) ? 0 : 1;

  std::vector<ServiceInterface::FlangeAndToolInfo> track;
  if (rc == 0) {
    double reference[6];
    jointsAt(0, reference);
    ToolInEndDesc toolInEnd = tool;
    // The reader echoes each tool position; that goes to standard output before the summary below.
    rc = report("reading the track", robot.HandlePosesFromFile(path.c_str(), reference, toolInEnd, track)) ? 1 : 0;
  }
  if (rc == 0 && track.size() < 3) {
    std::fprintf(stderr, "only %zu points read\n", track.size());
    rc = 1;
  }
  if (rc == 0) {
    smooth(track);
    const std::vector<int> ends = segmentEnds(track);
    std::printf("%zu points, %zu segment(s)\n", track.size(), ends.size() - 1);
    for (size_t s = 1; s < ends.size(); ++s) {
      const Pos& a = track[static_cast<size_t>(ends[s - 1])].endPosition;
      const Pos& b = track[static_cast<size_t>(ends[s])].endPosition;
      std::printf("segment %zu: points %d..%d, tool (%.4f, %.4f, %.4f) -> (%.4f, %.4f, %.4f) m\n", s, ends[s - 1],
                  ends[s], a.x, a.y, a.z, b.x, b.y, b.z);
    }
    if (ends.size() != 3) {
      std::fprintf(stderr, "expected two segments (out and back)\n");
      rc = 1;
    }
  }
  std::remove(path.c_str());
  rmdir(dir);
  return rc;
}
