// A short session against a controller, on the public API only, for the output tests: log in by host name,
// start up, move, stop, read and set an output, run a track file, log out. Run by quiet_output_test as a
// child process whose standard output and error are files.
//
//   quiet_output_child sink|default PORT TRACK_FILE SINK_FILE
//
// "sink": before the first facade, every log line and diagnostic goes to a callback that writes them to
// SINK_FILE ("LEVEL<TAB>TEXT" a line, at the end). "default": nothing is set. Exit status: the number of
// steps that failed.
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "ruko_sdk/logging.h"
#include "ruko_sdk/serviceinterface.h"

namespace rrn = ruko_robot_namespace;

namespace {

std::mutex g_mutex;
std::vector<std::pair<int, std::string>> g_lines;

void collect(rrn::LOG_LEVEL level, const char* text, void*) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_lines.emplace_back(static_cast<int>(level), text);
}

int g_failures = 0;

void step(const char* what, int code) {
  if (code != 0) {
    ++g_failures;
    // Not on stdout or stderr: the test reads them for the library's output only.
    collect(rrn::LL_FATAL, (std::string("child step failed: ") + what + " " + std::to_string(code)).c_str(), nullptr);
  }
}

// Six tool poses (mm, degrees) along a small arc through the flange's current position.
bool writeTrack(const char* path, const rrn::wayPoint_S& at) {
  rrn::Rpy rpy{};
  ServiceInterface::quaternionToRPY(at.orientation, rpy);
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) return false;
  const double deg = 180.0 / M_PI;
  const rrn::Pos& p = at.cartPos.position;
  for (int i = 0; i < 6; ++i) {
    const double a = 8.0 * i / deg;
    std::fprintf(file, "%.6f %.6f %.6f %.9f %.9f %.9f\n", 1000 * (p.x + 0.03 * (std::cos(a) - 1)),
                 1000 * (p.y + 0.03 * std::sin(a)), 1000 * (p.z + 0.0005 * i), rpy.rx * deg, rpy.ry * deg,
                 rpy.rz * deg);
  }
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 100;
  const std::string mode = argv[1];
  const int port = std::stoi(argv[2]);
  if (mode == "sink") {
    ruko::setLogCallback(collect, nullptr);
    ruko::setDiagnosticOutput(ruko::DiagnosticOutput::LogSink);
  }
  {
    ServiceInterface robot;
    step("login", robot.robotServiceLogin("localhost", port, "user", "pass"));
    rrn::ToolDynamicsParam payload{};
    rrn::ROBOT_SERVICE_STATE state{};
    step("startup", robot.rootServiceRobotStartup(payload, 6, true, true, 1000, state, true));
    double home[6] = {0.1, -0.3, 1.6, 0.3, 1.5, 0.2};
    step("joint move", robot.robotServiceJointMove(home, true));
    step("stop", robot.rootServiceRobotMoveControl(rrn::RobotMoveStop));
    double value = -1;
    step("read U_DI_00", robot.robotServiceGetBoardIOStatus(rrn::RobotBoardUserDI, "U_DI_00", value));
    step("set U_DO_00", robot.robotServiceSetBoardIOStatus(rrn::RobotBoardUserDO, "U_DO_00", 1));
    rrn::wayPoint_S at{};
    step("waypoint", robot.robotServiceGetCurrentWaypointInfo(at));
    step("track file", writeTrack(argv[3], at) ? 0 : -1);
    rrn::ToolInEndDesc tool{};
    ServiceInterface::initToolInEndDescDataType(tool);
    step("track", robot.moveTarvekTrack(argv[3], home, tool));
    step("logout", robot.robotServiceLogout());
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  std::FILE* sink = std::fopen(argv[4], "w");
  if (sink == nullptr) return 101;
  for (const auto& line : g_lines) std::fprintf(sink, "%d\t%s\n", line.first, line.second.c_str());
  std::fclose(sink);
  return g_failures;
}
