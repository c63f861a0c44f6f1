#include "commands.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "interrupt.h"
#include "output.h"
#include "ruko_sdk/arm_kinematics.h"
#include "ruko_sdk/logging.h"
#include "ruko_sdk/serviceinterface.h"

namespace rrn = ruko_robot_namespace;

namespace rukocli {

const char* const kExitStatusHelp =
    "Exit status: 0 success; 1 other failure; 2 bad arguments or bad input (10002);\n"
    "  3 connection or request failure (10003-10010, 10023, 10024); 4 kinematics or frame error (10011-10017);\n"
    "  5 motion request or move control failure (10018-10022, 11025-11028);\n"
    "  6 move ended by a controller event (20000-21999); 7 hardware or safety fault (22000-22999);\n"
    "  8 login refused: user name or password;\n"
    "  130 interrupted by Ctrl-C or SIGTERM (a move, track, start-up or shut-down in progress is stopped first;\n"
    "  a second Ctrl-C quits at once). `events` ends on Ctrl-C with 0.\n"
    "Units: joint angles in radians, poses in metres and radians (x y z rx ry rz), track files in millimetres and\n"
    "  degrees. Joint targets are checked against the arm's joint range before anything is sent\n"
    "  (--no-limit-check skips the check).\n"
    "Connection options also come from RUKO_HOST, RUKO_PORT, RUKO_USER and RUKO_PASSWORD.";

int exitClass(int code) {
  if (code == 0) return 0;
  if (code == rrn::ErrCode_ParamError) return 2;
  if ((code >= 10003 && code <= 10010) || code == 10023 || code == 10024) return 3;
  if (code >= 10011 && code <= 10017) return 4;
  if ((code >= 10018 && code <= 10022) || (code >= 11025 && code <= 11028)) return 5;
  if (code >= 20000 && code <= 21999) return 6;
  if (code >= 22000 && code <= 22999) return 7;
  return 1;
}

namespace {

constexpr int kLoginRefusedStatus = 8;
std::atomic<bool> g_loginRefused{false};
// The logged-in facade of the running command, for the reason behind a failure (one command per process).
ServiceInterface* g_session = nullptr;

void logToStderr(rrn::LOG_LEVEL, const char* text, void*) {
  std::fprintf(stderr, "%s\n", text);
}
void logNowhere(rrn::LOG_LEVEL, const char*, void*) {}

}  // namespace

int exitStatus(int code) {
  if (code == kInterruptedCode) return kInterruptedStatus;
  return code != 0 && g_loginRefused.load() ? kLoginRefusedStatus : exitClass(code);
}

void configureLibraryOutput(int verbose) {
  ruko::setLogCallback(verbose >= 1 ? logToStderr : logNowhere, nullptr);
  ruko::setDiagnosticOutput(verbose >= 2 ? ruko::DiagnosticOutput::LogSink : ruko::DiagnosticOutput::Silent);
}

namespace {

constexpr rrn::RobotIoType kBoardTypes[] = {
    rrn::RobotBoardControllerDI, rrn::RobotBoardControllerDO, rrn::RobotBoardControllerAI, rrn::RobotBoardControllerAO,
    rrn::RobotBoardUserDI,       rrn::RobotBoardUserDO,       rrn::RobotBoardUserAI,       rrn::RobotBoardUserAO};
const char* const kToolAnalog[] = {"T_AI_00", "T_AI_01"};

std::string describe(int code) {
  return g_session != nullptr ? g_session->robotServiceDescribeError(code) : ruko::describeError(code);
}

// Reports a failed step (JSON on the output stream with --json, a line on standard error otherwise) and
// returns its code. A move ended by an event also names the event and gives its text.
int fail(const Connection& c, const std::string& what, int code) {
  const std::string description = describe(code);
  rrn::RobotEventInfo event{rrn::RobotEventInvalid, 0, std::string()};
  if (code >= 20000 && g_session != nullptr) g_session->robotServiceGetLastMoveEndEvent(event);
  const bool byEvent = event.eventType != rrn::RobotEventInvalid;
  const std::string eventName = byEvent ? ruko::robotEventName(event.eventType) : std::string();
  if (c.json) {
    Record record;
    record.text("error", what).number("code", code).text("description", description);
    if (byEvent) record.text("event", eventName).text("event_content", event.eventContent);
    print(record, true);
  }
  std::string line = description;
  if (byEvent && !eventName.empty() && line.find(eventName) == std::string::npos) line += " (" + eventName + ")";
  if (byEvent && !event.eventContent.empty()) line += ": " + event.eventContent;
  std::fprintf(stderr, "ruko: %s: error %d: %s\n", what.c_str(), code, line.c_str());
  return code;
}

// Inverse kinematics that found no joint angles: the text line also shows the pose and the two reasons there can
// be (the JSON record keeps its "inverse kinematics").
int failIk(const Connection& c, const std::vector<double>& pose, int code) {
  if (c.json || code != rrn::ErrCode_IkFailed) return fail(c, "inverse kinematics", code);
  std::string shown;
  for (const double v : pose) {
    char number[32];
    std::snprintf(number, sizeof number, "%s%g", shown.empty() ? "" : " ", v);
    shown += number;
  }
  return fail(c,
              "inverse kinematics: no joint angles put the flange at [" + shown +
                  "] (out of the arm's reach, or every solution outside the joint range)",
              code);
}

// A logged-in facade for the length of one command; logs out at the end whatever happens.
class Session {
 public:
  // `quiet`: a refused or failed login is no error of the command (it only asks whether an arm answers).
  explicit Session(const Connection& c, bool quiet = false) : c_(c) {
    g_session = &robot_;
    code_ = robot_.robotServiceLogin(c.host.c_str(), c.port, c.user.c_str(), c.password.c_str());
    if (code_ != 0 && !quiet) {
      g_loginRefused.store(robot_.robotServiceLoginRefused());
      fail(c, "login to " + c.host + ":" + std::to_string(c.port), code_);
    }
  }
  ~Session() {
    robot_.robotServiceLogout();
    g_session = nullptr;
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  int loginCode() const { return code_; }
  ServiceInterface& robot() { return robot_; }

 private:
  const Connection& c_;
  ServiceInterface robot_;
  int code_ = 0;
};

std::vector<double> poseOf(const rrn::wayPoint_S& wp) {
  rrn::Rpy rpy{};
  ServiceInterface::quaternionToRPY(wp.orientation, rpy);
  const rrn::Pos& p = wp.cartPos.position;
  return {p.x, p.y, p.z, rpy.rx, rpy.ry, rpy.rz};
}

std::vector<double> quaternionOf(const rrn::Ori& o) {
  return {o.w, o.x, o.y, o.z};
}

// The joint solution of a pose [x y z rx ry rz] nearest to `reference`, on `arm` when one is given.
int solve(const std::vector<double>& pose, const std::vector<double>& reference, rrn::wayPoint_S& solution,
          const ruko::ArmKinematics* arm = nullptr) {
  const rrn::Pos position{pose[0], pose[1], pose[2]};
  rrn::Ori ori{};
  ServiceInterface::RPYToQuaternion(rrn::Rpy{pose[3], pose[4], pose[5]}, ori);
  if (arm != nullptr) return arm->inverseKinematics(reference.data(), position, ori, solution);
  return ServiceInterface::robotServiceRobotIk(reference.data(), position, ori, solution);
}

// Runs one motion call (`call` returns its code) so that Ctrl-C or SIGTERM stops the arm (MotionInterrupt). A
// failure is reported as fail() does; an interrupted call reports the interruption and how the stop went
// instead, and gives kInterruptedCode.
template <typename Call>
int motion(const Connection& c, ServiceInterface& robot, const std::string& what, Call call) {
  MotionInterrupt guard(robot);
  const int code = call();
  const int stopCode = guard.end();
  if (!interrupted()) return code != 0 ? fail(c, what, code) : 0;
  const std::string outcome = stopCode == 0
                                  ? "the arm was stopped"
                                  : "the stop failed: error " + std::to_string(stopCode) + ": " + describe(stopCode);
  if (c.json) print(Record().text("interrupted", what).flag("stopped", stopCode == 0), true);
  std::fprintf(stderr, "ruko: %s: interrupted: %s\n", what.c_str(), outcome.c_str());
  return kInterruptedCode;
}

int printDone(const Connection& c, const std::string& what) {
  print(Record().text("done", what), c.json);
  return 0;
}

}  // namespace

int status(const Connection& c) {
  Session s(c);
  if (s.loginCode() != 0) return s.loginCode();
  ServiceInterface& robot = s.robot();
  rrn::JointParam joints{};
  if (const int code = robot.robotServiceGetJointAngleInfo(joints)) return fail(c, "joint angles", code);
  rrn::wayPoint_S wp{};
  if (const int code = robot.robotServiceGetCurrentWaypointInfo(wp)) return fail(c, "current waypoint", code);
  rrn::RobotState state{};
  if (const int code = robot.robotServiceGetRobotCurrentState(state)) return fail(c, "robot state", code);
  rrn::RobotDiagnosis diagnosis{};
  if (const int code = robot.robotServiceGetRobotDiagnosisInfo(diagnosis)) return fail(c, "diagnosis", code);
  std::string version;
  robot.robotServiceGetServerVersionInfo(version);
  static const char* const kStates[] = {"stopped", "running", "paused", "resumed"};
  const int stateIndex = static_cast<int>(state);
  print(Record()
            .text("controller", c.host + ":" + std::to_string(c.port))
            .text("server_version", version)
            .text("state", stateIndex >= 0 && stateIndex < 4 ? kStates[stateIndex] : std::to_string(stateIndex))
            .numbers("joints", std::vector<double>(joints.jointPos, joints.jointPos + 6))
            .numbers("pose", poseOf(wp))
            .numbers("quaternion", quaternionOf(wp.orientation))
            .flag("arm_power", diagnosis.armPowerStatus)
            .number("arm_voltage", diagnosis.armPowerVoltage)
            .number("arm_current", diagnosis.armPowerCurrent)
            .number("controller_temperature", diagnosis.contorllerTemp)
            .flag("collision", diagnosis.robotCollision)
            .flag("soft_emergency", diagnosis.softEmergency)
            .flag("remote_emergency", diagnosis.remoteEmergency)
            // The controller sets brakeStuats while the brake holds the joints.
            .flag("brake_engaged", diagnosis.brakeStuats),
        c.json);
  return 0;
}

int startup(const Connection& c, int collisionClass, double payload, bool block) {
  Session s(c);
  if (s.loginCode() != 0) return s.loginCode();
  rrn::ToolDynamicsParam tool{};
  tool.payload = payload;
  rrn::ROBOT_SERVICE_STATE result = rrn::ROBOT_SERVICE_READY;
  ServiceInterface& robot = s.robot();
  if (const int code = motion(c, robot, "start-up", [&] {
        return robot.rootServiceRobotStartup(tool, static_cast<uint8_t>(collisionClass), true, true, 1000, result,
                                             block);
      })) {
    return code;
  }
  print(Record()
            .text("done", "startup")
            .number("result", static_cast<int>(result))
            .flag("working", result == rrn::ROBOT_SERVICE_WORKING),
        c.json);
  return 0;
}

int shutdown(const Connection& c, bool block) {
  Session s(c);
  if (s.loginCode() != 0) return s.loginCode();
  ServiceInterface& robot = s.robot();
  if (const int code = motion(c, robot, "shut-down", [&] { return robot.robotServiceRobotShutdown(block); })) {
    return code;
  }
  return printDone(c, "shutdown");
}

namespace {

// The joint range a target must keep to: the range the login installed, or the arm's physical limits when
// none is enabled. False (and `code` set) when neither can be read.
bool jointRangeOf(const Connection& c, ServiceInterface& robot, rrn::JointRangeOfMotion& range, int* code) {
  range = rrn::JointRangeOfMotion{};
  if ((*code = robot.robotServiceGetJointRangeOfMotion(range)) != 0) {
    *code = fail(c, "joint range", *code);
    return false;
  }
  if (range.enable) return true;
  if ((*code = robot.robotServiceGetJointPositionLimit(range)) != 0) {
    *code = fail(c, "joint position limits", *code);
    return false;
  }
  // The physical limits bound every target whether or not their record says enabled; a record without
  // bounds (all zero) checks nothing.
  bool bounded = true;
  for (const rrn::RangeOfMotion& r : range.rangeValues) bounded = bounded && r.maxValue > r.minValue;
  range.enable = bounded;
  return true;
}

// Refuses (returning the code; 0 when all are inside) joint targets outside the arm's range before anything
// is sent. `what` names the target, e.g. "joint move" or "track point 4". Numbers beyond a full turn on a joint
// whose range lies within one are most likely degrees, and the message says so.
int checkJoints(const Connection& c, const rrn::JointRangeOfMotion& range, const double* q, const std::string& what) {
  constexpr double kTurn = 2 * 3.141592653589793;
  if (!c.checkLimits || !range.enable) return 0;
  for (int j = 0; j < 6; ++j) {
    const rrn::RangeOfMotion& r = range.rangeValues[j];
    if (q[j] >= r.minValue && q[j] <= r.maxValue) continue;
    char text[256];
    std::snprintf(text, sizeof text, "%s: joint %d target %g rad is outside its range [%g, %g] rad", what.c_str(),
                  j + 1, q[j], r.minValue, r.maxValue);
    std::string message = text;
    if (std::fabs(q[j]) > kTurn && r.minValue >= -kTurn && r.maxValue <= kTurn) {
      std::snprintf(text, sizeof text, " (this looks like degrees: %g degrees is %.4f rad)", q[j],
                    q[j] / 180 * 3.141592653589793);
      message += text;
    }
    return fail(c, message + "; nothing was sent (--no-limit-check skips this check)", rrn::ErrCode_ParamError);
  }
  return 0;
}

// checkJoints against the range read from the arm, when the check is on.
int checkAgainstArm(const Connection& c, ServiceInterface& robot, const double* q, const std::string& what) {
  if (!c.checkLimits) return 0;
  rrn::JointRangeOfMotion range{};
  int code = 0;
  if (!jointRangeOf(c, robot, range, &code)) return code;
  return checkJoints(c, range, q, what);
}

}  // namespace

namespace {

// Sets the global move profile of this process (one move per run) to the limits given; the library refuses what
// the arm cannot take, and the message then says which unit the number looks like.
int applyLimits(const Connection& c, ServiceInterface& robot, const MoveLimits& limits, bool linear,
                const std::string& what) {
  constexpr double kPi = 3.141592653589793;
  // The most the library's global profile takes (it refuses more), and the unit a larger number was likely
  // meant in.
  struct Bound {
    double most;
    const char* unit;
    double perIntendedUnit;
    const char* intendedUnit;
  };
  struct Setting {
    const char* option;
    double value;
    Bound bound;
    int (ServiceInterface::*line)(double);
    int (ServiceInterface::*joints)(const rrn::JointVelcAccParam&);
  };
  const Setting settings[] = {
      {"--speed", limits.speed,
       linear ? Bound{5.01, "m/s", 0.001, "mm/s"} : Bound{8.726820792896847, "rad/s", kPi / 180, "deg/s"},
       &ServiceInterface::robotServiceSetGlobalMoveEndMaxLineVelc,
       &ServiceInterface::robotServiceSetGlobalMoveJointMaxVelc},
      {"--acceleration", limits.acceleration,
       linear ? Bound{80.01, "m/s^2", 0.001, "mm/s^2"} : Bound{167.55178272438084, "rad/s^2", kPi / 180, "deg/s^2"},
       &ServiceInterface::robotServiceSetGlobalMoveEndMaxLineAcc,
       &ServiceInterface::robotServiceSetGlobalMoveJointMaxAcc},
  };
  for (const Setting& setting : settings) {
    if (!(setting.value > 0)) continue;
    rrn::JointVelcAccParam every{};
    for (double& v : every.jointPara) v = setting.value;
    const int code = linear ? (robot.*setting.line)(setting.value) : (robot.*setting.joints)(every);
    if (code == 0) continue;
    const Bound& bound = setting.bound;
    char text[256];
    const double converted = setting.value * bound.perIntendedUnit;
    const int used = std::snprintf(text, sizeof text, "%s %s %g %s: at most %g %s", what.c_str(), setting.option,
                                   setting.value, bound.unit, bound.most, bound.unit);
    if (setting.value > bound.most && converted <= bound.most && used > 0 &&
        static_cast<std::size_t>(used) < sizeof text) {
      std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used),
                    " (this looks like %s: %g %s is %.4g %s)", bound.intendedUnit, setting.value, bound.intendedUnit,
                    converted, bound.unit);
    }
    return fail(c, text, code);
  }
  return 0;
}

}  // namespace

int moveJoint(const Connection& c, const std::vector<double>& joints, bool block, const MoveLimits& limits) {
  Session s(c);
  if (s.loginCode() != 0) return s.loginCode();
  std::vector<double> q = joints;
  if (const int code = checkAgainstArm(c, s.robot(), q.data(), "joint move")) return code;
  ServiceInterface& robot = s.robot();
  if (const int code = applyLimits(c, robot, limits, false, "joint move")) return code;
  if (const int code = motion(c, robot, "joint move", [&] { return robot.robotServiceJointMove(q.data(), block); })) {
    return code;
  }
  print(Record().text("done", "move joint").numbers("joints", joints).flag("arrived", block), c.json);
  return 0;
}

int moveLine(const Connection& c, const std::vector<double>& pose, bool block, const MoveLimits& limits) {
  Session s(c);
  if (s.loginCode() != 0) return s.loginCode();
  rrn::JointParam current{};
  if (const int code = s.robot().robotServiceGetJointAngleInfo(current)) return fail(c, "joint angles", code);
  rrn::wayPoint_S target{};
  if (const int code = solve(pose, std::vector<double>(current.jointPos, current.jointPos + 6), target)) {
    return failIk(c, pose, code);
  }
  if (const int code = checkAgainstArm(c, s.robot(), target.jointpos, "line move")) return code;
  ServiceInterface& robot = s.robot();
  if (const int code = applyLimits(c, robot, limits, true, "line move")) return code;
  if (const int code =
          motion(c, robot, "line move", [&] { return robot.robotServiceLineMove(target.jointpos, block); })) {
    return code;
  }
  print(Record()
            .text("done", "move line")
            .numbers("pose", pose)
            .numbers("joints", std::vector<double>(target.jointpos, target.jointpos + 6))
            .flag("arrived", block),
        c.json);
  return 0;
}

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// Where the arm goes for a prepared track point: the flange pose of its filtered joint angles, [x y z (m) rx ry
// rz (rad)] (the file's pose with this command's tool, which is none, less the joint filter's lag).
std::vector<double> reachedPose(const ServiceInterface::FlangeAndToolInfo& point) {
  rrn::Rpy rpy{};
  ServiceInterface::quaternionToRPY(point.flangeWayPoint.orientation, rpy);
  const rrn::Pos& p = point.flangeWayPoint.cartPos.position;
  return {p.x, p.y, p.z, rpy.rx, rpy.ry, rpy.rz};
}

// How far, in millimetres, the prepared point lies from the file's pose: the joint filter is causal and lags.
double offsetFromFileMm(const ServiceInterface::FlangeAndToolInfo& point) {
  const rrn::Pos& a = point.flangeWayPoint.cartPos.position;
  const rrn::Pos& b = point.endPosition;
  return 1000.0 * std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// MoveP progress of a running track, printed on the library's receive thread (the main thread prints
// nothing until the run has returned and the callback is detached).
struct TrackProgress {
  bool json = false;
  std::vector<ServiceInterface::FlangeAndToolInfo> track;
};

void onTrackProgress(int index, void* arg) {
  const auto* progress = static_cast<const TrackProgress*>(arg);
  const bool known = index >= 0 && static_cast<std::size_t>(index) < progress->track.size();
  const std::vector<double> pose =
      known ? reachedPose(progress->track[static_cast<std::size_t>(index)]) : std::vector<double>{};
  if (progress->json) {
    print(Record().text("kind", "progress").number("point", index).numbers("pose", pose), true);
    return;
  }
  std::fprintf(out(), "point %d  %s\n", index, humanNumbers(pose).c_str());
  std::fflush(out());
}

// A file of this process removed when it goes out of scope.
struct TempFile {
  std::string path;
  ~TempFile() {
    if (!path.empty()) std::remove(path.c_str());
  }
};

// Rewrites a file of "x,y,z,w,qx,qy,qz" lines (m, unit quaternion w first) as "x y z rx ry rz" lines (mm,
// roll-pitch-yaw degrees), the form the track runner reads. A line without seven finite numbers or with a
// zero quaternion is refused (false, `error` says which line); nothing is written for a refused file.
bool convertQuaternionFile(const std::string& file, TempFile& converted, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "cannot read " + file;
    return false;
  }
  std::ostringstream text;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    double v[7];
    const char* cursor = line.c_str();
    int count = 0;
    for (; count < 7; ++count) {
      char* end = nullptr;
      v[count] = std::strtod(cursor, &end);
      if (end == cursor || !std::isfinite(v[count])) break;
      while (*end == ' ') ++end;
      cursor = end;
      if (count < 6) {
        if (*cursor != ',') break;
        ++cursor;
      }
    }
    const double norm = count == 7 ? std::sqrt(v[3] * v[3] + v[4] * v[4] + v[5] * v[5] + v[6] * v[6]) : 0.0;
    if (count != 7 || (*cursor != '\0' && *cursor != '\r') || !(norm > 0.0)) {
      error = file + " line " + std::to_string(number) + ": seven finite numbers \"x,y,z,w,qx,qy,qz\" expected";
      return false;
    }
    rrn::Rpy rpy{};
    ServiceInterface::quaternionToRPY(rrn::Ori{v[3] / norm, v[4] / norm, v[5] / norm, v[6] / norm}, rpy);
    char row[256];
    std::snprintf(row, sizeof row, "%.9f %.9f %.9f %.12f %.12f %.12f\n", v[0] * 1000, v[1] * 1000, v[2] * 1000,
                  rpy.rx * kDegreesPerRadian, rpy.ry * kDegreesPerRadian, rpy.rz * kDegreesPerRadian);
    text << row;
  }
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/ruko-track-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    error = "cannot create a file in " + pattern.substr(0, pattern.rfind('/'));
    return false;
  }
  converted.path = pattern;
  const std::string body = text.str();
  const bool written = write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size());
  if (close(fd) != 0 || !written) {
    error = "cannot write " + pattern;
    return false;
  }
  return true;
}

}  // namespace

namespace {

// "2-5, 9" of 1-based line numbers in ascending order.
std::string lineRanges(const std::vector<int>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size();) {
    std::size_t j = i;
    while (j + 1 < lines.size() && lines[j + 1] == lines[j] + 1) ++j;
    text += (text.empty() ? "" : ", ") + std::to_string(lines[i]) + (j > i ? "-" + std::to_string(lines[j]) : "");
    i = j + 1;
  }
  return text;
}

// Lines of the "x y z rx ry rz" file (mm, degrees) `path` whose pose the prepared track does not hold: the
// jump filter replaced a coordinate or angle by its predecessor's. Line i + 1 is point i of the track.
// Why the preparation of a space-form track file failed, where the file shows it: it cannot be opened, a line
// has fewer than six fields or a field that is not a number, or (no joint solution) its numbers look like metres.
// Empty when the file shows nothing.
std::string trackFileTrouble(const std::string& path, int code) {
  std::ifstream in(path);
  if (!in) return std::string("cannot open the file: ") + std::strerror(errno);
  std::string line;
  double largest = 0;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream fields(line);
    std::string field;
    int count = 0;
    for (; count < 6 && fields >> field; ++count) {
      char* end = nullptr;
      const double value = std::strtod(field.c_str(), &end);
      if (end == field.c_str() || *end != '\0' || !std::isfinite(value)) {
        return "line " + std::to_string(number) + ": field " + std::to_string(count + 1) + " \"" + field +
               "\" is not a number";
      }
      if (count < 3) largest = std::fmax(largest, std::fabs(value));
    }
    if (count < 6) return "line " + std::to_string(number) + ": fewer than six numbers";
  }
  if (code == rrn::ErrCode_IkFailed && largest < 5) {
    return "a point has no joint solution; every coordinate is under 5, which looks like metres: the file takes "
           "millimetres and degrees";
  }
  return std::string();
}

std::vector<int> heldLines(const std::string& path, const std::vector<ServiceInterface::FlangeAndToolInfo>& track) {
  constexpr double kPi = 3.141592653589793;
  std::vector<int> held;
  std::ifstream in(path);
  std::string line;
  for (std::size_t i = 0; i < track.size() && std::getline(in, line); ++i) {
    std::istringstream fields(line);
    double v[6] = {0, 0, 0, 0, 0, 0};
    for (double& value : v) fields >> value;
    rrn::Ori written{};
    ServiceInterface::RPYToQuaternion(rrn::Rpy{v[3] / 180 * kPi, v[4] / 180 * kPi, v[5] / 180 * kPi}, written);
    const rrn::Pos& p = track[i].endPosition;
    const rrn::Ori& q = track[i].endOrientation;
    const double differences[7] = {p.x - v[0] / 1000, p.y - v[1] / 1000, p.z - v[2] / 1000, q.w - written.w,
                                   q.x - written.x,   q.y - written.y,   q.z - written.z};
    for (const double d : differences) {
      if (std::fabs(d) > 1e-9) {
        held.push_back(static_cast<int>(i) + 1);
        break;
      }
    }
  }
  return held;
}

// Lines of the segments a run skips: those of fewer than five points. Boundaries are point indices.
std::vector<int> skippedLines(const std::vector<int>& boundaries) {
  std::vector<int> skipped;
  for (std::size_t k = 0; k + 1 < boundaries.size(); ++k) {
    if (boundaries[k + 1] - boundaries[k] + 1 >= 5) continue;
    for (int point = boundaries[k]; point <= boundaries[k + 1]; ++point) {
      if (skipped.empty() || skipped.back() < point + 1) skipped.push_back(point + 1);
    }
  }
  return skipped;
}

}  // namespace

int moveTrack(const Connection& c, const std::string& file, int format, bool acceptFiltered) {
  TempFile converted;
  std::string path = file;
  if (format == rrn::POSITION_M_AND_QUATERNION_COMMA_SPLIT) {
    std::string error;
    if (!convertQuaternionFile(file, converted, error)) return fail(c, error, rrn::ErrCode_ParamError);
    path = converted.path;
  } else if (format != rrn::POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT) {
    return fail(c, "track format " + std::to_string(format), rrn::ErrCode_ParamError);
  }
  Session s(c);
  if (s.loginCode() != 0) return s.loginCode();
  ServiceInterface& robot = s.robot();
  rrn::JointParam current{};
  if (const int code = robot.robotServiceGetJointAngleInfo(current)) return fail(c, "joint angles", code);
  rrn::ToolInEndDesc tool{};
  ServiceInterface::initToolInEndDescDataType(tool);
  // The track as the run prepares it, to print the pose of each point reached.
  TrackProgress progress;
  progress.json = c.json;
  std::vector<int> boundaries;
  if (const int code = robot.tarvekRoadPointHandle(path.c_str(), current.jointPos, tool, progress.track, boundaries)) {
    const std::string trouble = trackFileTrouble(path, code);
    return fail(c, "track " + file + (trouble.empty() ? "" : " (" + trouble + ")"), code);
  }
  // A track the filter or the segment rule changed is not the track the file describes: it would run
  // somewhere else, or not at all, and still end in success.
  const std::vector<int> held = heldLines(path, progress.track);
  const std::vector<int> skipped = skippedLines(boundaries);
  if (!acceptFiltered && (!held.empty() || !skipped.empty())) {
    std::string what = "track " + file + ":";
    if (!held.empty()) {
      what += " the jump filter (a step over 5 mm or 15 degrees) held back lines " + lineRanges(held) + ";";
    }
    if (!skipped.empty())
      what += " segments of fewer than five points would be skipped: lines " + lineRanges(skipped) + ";";
    return fail(c, what + " nothing was moved (--accept-filtered runs it as prepared)", rrn::ErrCode_ParamError);
  }
  if (c.checkLimits) {
    rrn::JointRangeOfMotion range{};
    int code = 0;
    if (!jointRangeOf(c, robot, range, &code)) return code;
    for (std::size_t i = 0; i < progress.track.size(); ++i) {
      code = checkJoints(c, range, progress.track[i].flangeWayPoint.jointpos, "track line " + std::to_string(i + 1));
      if (code != 0) return code;
    }
  }
  robot.robotServiceRegisterMovepStepNumNotifyCallback(onTrackProgress, &progress);
  if (const int code = motion(c, robot, "track run", [&] {
        const int run = robot.moveTarvekTrack(path.c_str(), current.jointPos, tool);
        // Detached before `progress` goes: once the registration returns, the callback is no longer running.
        robot.robotServiceRegisterMovepStepNumNotifyCallback(nullptr, nullptr);
        return run;
      })) {
    return code;
  }
  Record done;
  done.text("done", "move track")
      .number("points", static_cast<double>(progress.track.size()))
      .number("segments", boundaries.empty() ? 0.0 : static_cast<double>(boundaries.size() - 1));
  if (!progress.track.empty()) {
    // The run ends where the filtered track ends, which lags the file's last pose on a path that turns or stops.
    const double offset = std::round(10.0 * offsetFromFileMm(progress.track.back())) / 10.0;
    done.number("end_offset_mm", offset);
    if (offset >= 0.1 && !c.json) {
      char text[128];
      std::snprintf(text, sizeof text, "the end lies %.1f mm from the file's last pose: the track's joint filter lags",
                    offset);
      done.text("note", text);
    }
  }
  print(done, c.json);
  return 0;
}

int moveControl(const Connection& c, const std::string& what) {
  Session s(c);
  if (s.loginCode() != 0) return s.loginCode();
  const rrn::RobotMoveControlCommand cmd = what == "stop"    ? rrn::RobotMoveStop
                                           : what == "pause" ? rrn::RobotMovePause
                                                             : rrn::RobotMoveContinue;
  if (const int code = s.robot().rootServiceRobotMoveControl(cmd)) return fail(c, what, code);
  return printDone(c, what);
}

namespace {

struct IoEntry {
  rrn::RobotIoType type;
  bool tool;
};

// Board names from the library's catalogue (no request), then the tool's pins and analog inputs. A name
// listed as both an input and an output is reached through its output.
std::map<std::string, IoEntry> ioCatalogue(ServiceInterface& robot) {
  std::map<std::string, IoEntry> names;
  std::vector<rrn::RobotIoDesc> entries;
  robot.robotServiceGetBoardIOConfig(std::vector<rrn::RobotIoType>(std::begin(kBoardTypes), std::end(kBoardTypes)),
                                     entries);
  for (const rrn::RobotIoDesc& e : entries) {
    const bool output = e.ioType == rrn::RobotBoardControllerDO || e.ioType == rrn::RobotBoardControllerAO ||
                        e.ioType == rrn::RobotBoardUserDO || e.ioType == rrn::RobotBoardUserAO;
    if (names.count(e.ioName) == 0 || output) names[e.ioName] = {e.ioType, false};
  }
  for (int pin = 0; pin < 4; ++pin) names["T_DI/O_0" + std::to_string(pin)] = {rrn::RobotToolDO, true};
  for (const char* name : kToolAnalog) names[name] = {rrn::RobotToolAI, true};
  return names;
}

std::string typeName(rrn::RobotIoType type) {
  static const char* const kNames[] = {"controller DI", "controller DO", "controller AI", "controller AO",
                                       "user DI",       "user DO",       "user AI",       "user AO",
                                       "tool DI",       "tool DO",       "tool AI",       "tool AO"};
  const int index = static_cast<int>(type);
  return index >= 0 && index < 12 ? kNames[index] : std::to_string(index);
}

}  // namespace

int ioList(const Connection& c) {
  Session s(c);
  if (s.loginCode() != 0) return s.loginCode();
  ServiceInterface& robot = s.robot();
  std::vector<rrn::RobotIoDesc> all;
  if (const int code = robot.robotServiceGetBoardIOStatus(
          std::vector<rrn::RobotIoType>(std::begin(kBoardTypes), std::end(kBoardTypes)), all)) {
    return fail(c, "board I/O", code);
  }
  std::vector<rrn::RobotIoDesc> tool;
  if (const int code = robot.robotServiceGetAllToolDigitalIOStatus(tool)) return fail(c, "tool pins", code);
  all.insert(all.end(), tool.begin(), tool.end());
  tool.clear();
  if (const int code = robot.robotServiceGetAllToolAIStatus(tool)) return fail(c, "tool analog inputs", code);
  all.insert(all.end(), tool.begin(), tool.end());

  if (c.json) {
    std::string list = "[";
    for (std::size_t i = 0; i < all.size(); ++i) {
      list += (i ? "," : "") + Record()
                                   .text("name", all[i].ioName)
                                   .text("type", typeName(all[i].ioType))
                                   .number("addr", all[i].ioAddr)
                                   .number("value", all[i].ioValue)
                                   .json();
    }
    print(Record().raw("io", list + "]", ""), true);
    return 0;
  }
  std::fprintf(out(), "%-10s %-14s %4s  %s\n", "NAME", "TYPE", "ADDR", "VALUE");
  for (const rrn::RobotIoDesc& e : all) {
    std::fprintf(out(), "%-10s %-14s %4d  %g\n", e.ioName, typeName(e.ioType).c_str(), e.ioAddr, e.ioValue);
  }
  std::fflush(out());
  return 0;
}

namespace {

// Reads `name` from the controller and prints it as `io get` and `io set` show it.
int printIoValue(const Connection& c, Session& s, const std::string& name, const IoEntry& entry) {
  double value = -1.0;
  const int code = entry.tool ? s.robot().robotServiceGetToolIoStatus(name, value)
                              : s.robot().robotServiceGetBoardIOStatus(entry.type, name, value);
  if (code != 0) return fail(c, "read " + name, code);
  print(Record().text("name", name).text("type", typeName(entry.type)).number("value", value), c.json);
  return 0;
}

}  // namespace

int ioGet(const Connection& c, const std::string& name) {
  Session s(c);
  if (s.loginCode() != 0) return s.loginCode();
  const auto names = ioCatalogue(s.robot());
  const auto found = names.find(name);
  if (found == names.end()) return fail(c, "no input or output named " + name, rrn::ErrCode_ParamError);
  return printIoValue(c, s, name, found->second);
}

int ioSet(const Connection& c, const std::string& name, double value) {
  Session s(c);
  if (s.loginCode() != 0) return s.loginCode();
  const auto names = ioCatalogue(s.robot());
  const auto found = names.find(name);
  if (found == names.end()) return fail(c, "no input or output named " + name, rrn::ErrCode_ParamError);
  const rrn::RobotIoType type = found->second.type;
  int code = rrn::ErrCode_ParamError;
  if (found->second.tool && type == rrn::RobotToolDO) {
    code = s.robot().robotServiceSetToolDOStatus(name, value > 0.5 ? rrn::IO_STATUS_VALID : rrn::IO_STATUS_INVALID);
  } else if (!found->second.tool) {
    code = s.robot().robotServiceSetBoardIOStatus(type, name, value);  // inputs are refused by the library
  }
  if (code != 0) return fail(c, "set " + name, code);
  // What the controller holds, not what was asked: a digital output stores 0 or 1 whatever number it is given.
  return printIoValue(c, s, name, found->second);
}

namespace {

// Lines printed by the library's threads, counted so `--count` can end the stream.
struct Stream {
  bool json = false;
  int limit = 0;
  std::mutex mutex;
  std::condition_variable changed;
  int lines = 0;
  bool linkLost = false;  // the library's event for a lost connection arrived: nothing more will come

  void line(const Record& record) {
    std::lock_guard<std::mutex> lock(mutex);
    if (limit > 0 && lines >= limit) return;
    print(record, json);
    if (!json) std::fputs("\n", out());
    ++lines;
    changed.notify_all();
  }
};

void onEvent(const rrn::RobotEventInfo* e, void* arg) {
  Stream* stream = static_cast<Stream*>(arg);
  stream->line(Record()
                   .text("kind", "event")
                   .number("type", static_cast<int>(e->eventType))
                   .number("code", e->eventCode)
                   .text("content", e->eventContent));
  if (e->eventType == rrn::RobotEvent_socketDisconnected) {
    std::lock_guard<std::mutex> lock(stream->mutex);
    stream->linkLost = true;
    stream->changed.notify_all();
  }
}

void onJointStatus(const rrn::JointStatus* joints, int count, void* arg) {
  std::vector<double> positions;
  std::vector<double> currents;
  for (int j = 0; j < count; ++j) {
    positions.push_back(joints[j].jointPosJ);
    currents.push_back(joints[j].jointCurrentI);
  }
  static_cast<Stream*>(arg)->line(
      Record().text("kind", "joint_status").numbers("positions", positions).numbers("currents", currents));
}

void onWaypoint(const rrn::wayPoint_S* wp, void* arg) {
  static_cast<Stream*>(arg)->line(Record()
                                      .text("kind", "waypoint")
                                      .numbers("joints", std::vector<double>(wp->jointpos, wp->jointpos + 6))
                                      .numbers("pose", poseOf(*wp)));
}

void onEndSpeed(double speed, void* arg) {
  static_cast<Stream*>(arg)->line(Record().text("kind", "end_speed").number("speed", speed));
}

}  // namespace

int events(const Connection& c, int count, double seconds, bool pushes) {
  Session s(c);
  if (s.loginCode() != 0) return s.loginCode();
  ServiceInterface& robot = s.robot();
  Stream stream;
  stream.json = c.json;
  stream.limit = count;
  // Ctrl-C is this command's ordinary end: it wakes the wait below.
  InterruptScope ctrlC([&stream](InterruptScope&) {
    std::lock_guard<std::mutex> lock(stream.mutex);
    stream.changed.notify_all();
  });
  robot.robotServiceRegisterRobotEventInfoCallback(onEvent, &stream);
  if (pushes) {
    robot.robotServiceRegisterRealTimeJointStatusCallback(onJointStatus, &stream);
    robot.robotServiceRegisterRealTimeRoadPointCallback(onWaypoint, &stream);
    robot.robotServiceRegisterRealTimeEndSpeedCallback(onEndSpeed, &stream);
  }
  const auto start = std::chrono::steady_clock::now();
  {
    std::unique_lock<std::mutex> lock(stream.mutex);
    // The time limit is looked at every 50 ms.
    while (!interrupted() && !stream.linkLost && !(count > 0 && stream.lines >= count) &&
           !(seconds > 0 && std::chrono::steady_clock::now() - start >= std::chrono::duration<double>(seconds))) {
      stream.changed.wait_for(lock, std::chrono::milliseconds(50));
    }
  }
  // Detached before `stream` goes: once a registration returns, its callback is no longer running.
  robot.robotServiceRegisterRobotEventInfoCallback(nullptr, nullptr);
  if (pushes) {
    robot.robotServiceRegisterRealTimeJointStatusCallback(nullptr, nullptr);
    robot.robotServiceRegisterRealTimeRoadPointCallback(nullptr, nullptr);
    robot.robotServiceRegisterRealTimeEndSpeedCallback(nullptr, nullptr);
  }
  bool lost = false;
  {
    std::lock_guard<std::mutex> lock(stream.mutex);
    lost = stream.linkLost;
  }
  if (lost) return fail(c, "events: the connection to the controller was lost", rrn::ErrCode_SocketDisconnect);
  return 0;
}

namespace {

// The model ruko-sim runs when started without --model (ruko_m04): without a controller to ask, the
// kinematics commands compute for it, so the shell and the simulator agree on what a pose means.
constexpr int kSimulatorDefaultModel = 3;

// The arm model the kinematics commands use: `model` by name; otherwise the connected arm's (none here: the
// library computes for the model the login reported); otherwise the simulator's default.
bool armOf(const Connection& c, const std::string& model, bool connected, std::unique_ptr<ruko::ArmKinematics>* arm,
           int* code) {
  if (model.empty()) {
    if (!connected) arm->reset(new ruko::ArmKinematics(kSimulatorDefaultModel));
    return true;
  }
  arm->reset(new ruko::ArmKinematics(model));
  if ((*arm)->isValid()) return true;
  *code = fail(c, "unknown arm model " + model, rrn::ErrCode_ParamError);
  return false;
}

// The arm is asked only when no model was named; null otherwise.
std::unique_ptr<Session> sessionFor(const Connection& c, const std::string& model) {
  if (!model.empty()) return nullptr;
  return std::unique_ptr<Session>(new Session(c, true));
}

bool connected(const std::unique_ptr<Session>& session) {
  return session && session->loginCode() == 0;
}

}  // namespace

int fk(const Connection& c, const std::vector<double>& joints, const std::string& model) {
  const std::unique_ptr<Session> session = sessionFor(c, model);
  std::unique_ptr<ruko::ArmKinematics> arm;
  int code = 0;
  if (!armOf(c, model, connected(session), &arm, &code)) return code;
  rrn::wayPoint_S wp{};
  const int size = static_cast<int>(joints.size());
  code = arm ? arm->forwardKinematics(joints.data(), size, wp)
             : ServiceInterface::robotServiceRobotFk(joints.data(), size, wp);
  if (code != 0) return fail(c, "forward kinematics", code);
  print(Record()
            .numbers("joints", joints)
            .numbers("pose", poseOf(wp))
            .numbers("quaternion", quaternionOf(wp.orientation)),
        c.json);
  return 0;
}

int ik(const Connection& c, const std::vector<double>& pose, const std::vector<double>& reference,
       const std::string& model) {
  const std::unique_ptr<Session> session = sessionFor(c, model);
  std::unique_ptr<ruko::ArmKinematics> arm;
  int code = 0;
  if (!armOf(c, model, connected(session), &arm, &code)) return code;
  // Without --ref the solution nearest to where the arm stands; zeros pick a branch the arm may not be on.
  std::vector<double> seed = reference;
  if (seed.empty()) {
    rrn::JointParam current{};
    if (connected(session) && session->robot().robotServiceGetJointAngleInfo(current) == 0) {
      seed.assign(current.jointPos, current.jointPos + 6);
    } else {
      seed.assign(6, 0.0);
      std::fprintf(stderr, "ruko: ik: no --ref and no arm to ask: solved from all-zero joint angles\n");
    }
  }
  rrn::wayPoint_S wp{};
  if ((code = solve(pose, seed, wp, arm.get())) != 0) return failIk(c, pose, code);
  print(Record().numbers("pose", pose).numbers("joints", std::vector<double>(wp.jointpos, wp.jointpos + 6)), c.json);
  return 0;
}

namespace {

// One flange pose "x y z w qx qy qz" (metres, quaternion w first): exactly seven numbers.
bool readFlangePose(const std::string& line, rrn::wayPoint_S& wp) {
  std::istringstream fields(line);
  std::vector<double> numbers;
  std::string field;
  while (fields >> field) {
    char* end = nullptr;
    const double number = std::strtod(field.c_str(), &end);
    if (end == field.c_str() || *end != '\0') return false;
    numbers.push_back(number);
  }
  if (numbers.size() != 7) return false;
  wp = rrn::wayPoint_S{};
  wp.cartPos.position = rrn::Pos{numbers[0], numbers[1], numbers[2]};
  wp.orientation = rrn::Ori{numbers[3], numbers[4], numbers[5], numbers[6]};
  return true;
}

}  // namespace

int calibrateTool(const Connection& c, const std::string& file) {
  std::ifstream in(file);
  if (!in) return fail(c, "cannot read " + file, rrn::ErrCode_ParamError);
  std::vector<rrn::wayPoint_S> poses;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;  // blank lines separate nothing
    rrn::wayPoint_S wp{};
    if (!readFlangePose(line, wp)) {
      return fail(c, file + ":" + std::to_string(number) + ": expected \"x y z w qx qy qz\"", rrn::ErrCode_ParamError);
    }
    poses.push_back(wp);
  }
  if (in.bad()) return fail(c, "cannot read " + file, rrn::ErrCode_ParamError);
  rrn::ToolInEndDesc tool{};
  const int code =
      ServiceInterface::robotServiceToolCalibration(poses, {}, rrn::ToolKinematicsOriCalibrateMathod_Invalid, tool);
  if (code != 0) return fail(c, "tool calibration from " + std::to_string(poses.size()) + " poses", code);
  const rrn::Pos& p = tool.toolInEndPosition;
  print(Record()
            .number("poses", static_cast<double>(poses.size()))
            .numbers("offset", {p.x, p.y, p.z})
            .numbers("orientation", quaternionOf(tool.toolInEndOrientation)),
        c.json);
  return 0;
}

namespace {

// The quaternion of R = Rz(yaw) * Ry(pitch) * Rx(roll) in double precision (the library's conversion rounds
// the angles to single precision first, which a description exact to the last digit cannot use).
rrn::Ori quaternionOfRpy(double roll, double pitch, double yaw) {
  const double cr = std::cos(roll / 2), sr = std::sin(roll / 2);
  const double cp = std::cos(pitch / 2), sp = std::sin(pitch / 2);
  const double cy = std::cos(yaw / 2), sy = std::sin(yaw / 2);
  return rrn::Ori{cr * cp * cy + sr * sp * sy, sr * cp * cy - cr * sp * sy, cr * sp * cy + sr * cp * sy,
                  cr * cp * sy - sr * sp * cy};
}

// The tool of `ruko urdf --tool`: false for a count other than 3, 6 or 7.
bool toolOf(const std::vector<double>& numbers, rrn::ToolInEndDesc& tool) {
  const std::size_t n = numbers.size();
  if (n != 3 && n != 6 && n != 7) return false;
  tool.toolInEndPosition = rrn::Pos{numbers[0], numbers[1], numbers[2]};
  tool.toolInEndOrientation = rrn::Ori{1, 0, 0, 0};
  if (n == 6) tool.toolInEndOrientation = quaternionOfRpy(numbers[3], numbers[4], numbers[5]);
  if (n == 7) tool.toolInEndOrientation = rrn::Ori{numbers[3], numbers[4], numbers[5], numbers[6]};
  return true;
}

int writeUrdf(const Connection& c, const ruko::ArmKinematics& arm, const ruko::ArmKinematics::UrdfOptions& options) {
  std::string text;
  if (const int code = arm.urdf(text, options)) return fail(c, "robot description of " + arm.modelName(), code);
  if (c.json) {
    print(Record().text("model", arm.modelName()).text("urdf", text), true);
  } else {
    std::fputs(text.c_str(), out());
    std::fflush(out());
  }
  return 0;
}

}  // namespace

int urdf(const Connection& c, const std::string& model, const std::vector<double>& tool) {
  ruko::ArmKinematics::UrdfOptions options;
  options.withTool = !tool.empty();
  if (options.withTool && !toolOf(tool, options.tool)) {
    return fail(c, "--tool takes x,y,z or x,y,z,rx,ry,rz or x,y,z,w,qx,qy,qz", rrn::ErrCode_ParamError);
  }
  if (!model.empty()) {
    std::unique_ptr<ruko::ArmKinematics> arm;
    int code = 0;
    if (!armOf(c, model, true, &arm, &code)) return code;
    return writeUrdf(c, *arm, options);
  }
  Session s(c);
  if (s.loginCode() != 0) return s.loginCode();
  // The range the login installed for inverse kinematics; a controller without one gives the default limits.
  if (const int code = s.robot().robotServiceGetJointRangeOfMotion(options.jointRange)) {
    return fail(c, "joint range", code);
  }
  return writeUrdf(c, s.robot().kinematics(), options);
}

}  // namespace rukocli
