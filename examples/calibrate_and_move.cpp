// Calibrate a tool from four touch poses, teach a user frame from three, then move 50 mm along the user
// frame's x axis and turn the tool 10 degrees about its own z axis; prints the poses before and after and
// checks that the arm ended where it was sent.
//
//   ruko_calibrate_and_move [host] [port]      (defaults 127.0.0.1 8899)

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ruko_sdk/serviceinterface.h"

using namespace ruko_robot_namespace;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

int check(const char* what, int code) {
  std::printf("%-34s %s\n", what,
              code == 0 ? "ok" : ServiceInterface::getErrDescByCode(static_cast<RobotErrorCode>(code)).c_str());
  return code;
}

Ori mul(const Ori& a, const Ori& b) {
  return Ori{a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
             a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

Ori axisAngle(double x, double y, double z, double angle) {
  const double n = std::sqrt(x * x + y * y + z * z);
  const double s = std::sin(angle / 2) / n;
  return Ori{std::cos(angle / 2), x * s, y * s, z * s};
}

// The tool point of a flange pose.
Pos toolPoint(const wayPoint_S& flange, const ToolInEndDesc& tool) {
  Pos tip{};
  Ori ori{};
  ServiceInterface::baseToBaseAdditionalTool(flange.cartPos.position, flange.orientation, tool, tip, ori);
  return tip;
}

// The flange pose (and joints, nearest to `reference`) that puts the tool point at `tip` with the flange
// orientation `q`.
int flangeFor(const Pos& tip, const Ori& q, const ToolInEndDesc& tool, const double* reference, wayPoint_S& out) {
  wayPoint_S probe{};
  probe.cartPos.position = Pos{0, 0, 0};
  probe.orientation = q;
  const Pos offset = toolPoint(probe, tool);
  return ServiceInterface::robotServiceRobotIk(reference, Pos{tip.x - offset.x, tip.y - offset.y, tip.z - offset.z}, q,
                                               out);
}

// Moves the arm to the configuration and reads back where it is, as an operator touching a point would.
int touch(ServiceInterface& robot, wayPoint_S& target, wayPoint_S& reached) {
  const int code = robot.robotServiceJointMove(target, true);
  return code != 0 ? code : robot.robotServiceGetCurrentWaypointInfo(reached);
}

void printPose(const char* label, const wayPoint_S& flange, const ToolInEndDesc& tool) {
  const Pos tip = toolPoint(flange, tool);
  const Ori& q = flange.orientation;
  std::printf("%s: tool point (%.6f, %.6f, %.6f) m, flange quaternion (%.6f, %.6f, %.6f, %.6f)\n", label, tip.x, tip.y,
              tip.z, q.w, q.x, q.y, q.z);
}

double distance(const Pos& a, const Pos& b) {
  return std::sqrt(std::pow(a.x - b.x, 2) + std::pow(a.y - b.y, 2) + std::pow(a.z - b.z, 2));
}

bool calibrateAndMove(ServiceInterface& robot) {
  const double home[6] = {0.0, -0.2618, 1.7453, 0.4364, 1.5708, 0.0};
  wayPoint_S start{};
  if (check("forward kinematics of home", ServiceInterface::robotServiceRobotFk(home, 6, start)) != 0) return false;
  if (check("joint move home", robot.robotServiceJointMove(start, true)) != 0) return false;

  // Four touches of one fixed point with a tool 15 cm along the flange's z axis, the flange tilted differently
  // each time; the calibration sees only the flange poses read back from the controller.
  const ToolInEndDesc realTool{Pos{0, 0, 0.15}, Ori{1, 0, 0, 0}};
  const Pos fixedPoint = toolPoint(start, realTool);
  const Ori tilts[4] = {Ori{1, 0, 0, 0}, axisAngle(1, 0, 0, 15 * kDeg), axisAngle(0, 1, 0, 15 * kDeg),
                        axisAngle(1, 1, 0, -20 * kDeg)};
  std::vector<wayPoint_S> touches;
  for (const Ori& tilt : tilts) {
    wayPoint_S target{};
    wayPoint_S reached{};
    if (check("touch pose", flangeFor(fixedPoint, mul(tilt, start.orientation), realTool, start.jointpos, target)) !=
            0 ||
        check("touch", touch(robot, target, reached)) != 0) {
      return false;
    }
    touches.push_back(reached);
  }
  ToolInEndDesc tool{};
  if (check("tool calibration", ServiceInterface::robotServiceToolCalibration(touches, 0, tool)) != 0) return false;
  std::printf("  tool offset (%.6f, %.6f, %.6f) m\n", tool.toolInEndPosition.x, tool.toolInEndPosition.y,
              tool.toolInEndPosition.z);
  if (check("set tool", robot.robotServiceSetToolKinematicsParam(tool)) != 0) return false;

  // A user frame taught with that tool: its origin, a point on its x axis (30 degrees from the base x axis) and a
  // point in its xy plane.
  const Pos origin{fixedPoint.x - 0.05, fixedPoint.y - 0.05, fixedPoint.z - 0.05};
  const double c = std::cos(30 * kDeg);
  const double s = std::sin(30 * kDeg);
  const Pos taught[3] = {origin, Pos{origin.x + 0.1 * c, origin.y + 0.1 * s, origin.z},
                         Pos{origin.x - 0.08 * s + 0.02 * c, origin.y + 0.08 * c + 0.02 * s, origin.z}};
  CoordCalibrateByJointAngleAndTool frame{};
  ServiceInterface::initCoordCalibrateByJointAngleAndToolDataType(frame);
  frame.coordType = WorldCoordinate;
  frame.methods = Origin_AnyPointOnPositiveXAxis_AnyPointOnFirstQuadrantOfXOYPlane;
  frame.toolDesc = tool;
  for (int i = 0; i < 3; ++i) {
    wayPoint_S target{};
    wayPoint_S reached{};
    if (check("frame point", flangeFor(taught[i], start.orientation, tool, start.jointpos, target)) != 0 ||
        check("touch", touch(robot, target, reached)) != 0) {
      return false;
    }
    for (int j = 0; j < 6; ++j) frame.wayPointArray[i].jointPos[j] = reached.jointpos[j];
  }
  double bInWPos[3];
  double bInWOri[9];
  double wInBPos[3];
  if (check("user frame calibration",
            ServiceInterface::robotServiceUserCoordinateCalibration(frame, bInWPos, bInWOri, wInBPos)) != 0) {
    return false;
  }
  std::printf("  user origin (%.6f, %.6f, %.6f) m, x axis (%.6f, %.6f, %.6f)\n", wInBPos[0], wInBPos[1], wInBPos[2],
              bInWOri[0], bInWOri[1], bInWOri[2]);

  // 50 mm along the user frame's x axis, the flange orientation kept.
  wayPoint_S before{};
  if (check("current waypoint", robot.robotServiceGetCurrentWaypointInfo(before)) != 0) return false;
  printPose("before the shift ", before, tool);
  MoveRelative shift{};
  ServiceInterface::initMoveRelativeDataType(shift);
  shift.relativePosition[0] = 0.05f;
  if (check("move 50 mm along user x", robot.robotMoveLineToTargetPositionByRelative(frame, shift, true)) != 0) {
    return false;
  }
  wayPoint_S after{};
  if (check("current waypoint", robot.robotServiceGetCurrentWaypointInfo(after)) != 0) return false;
  printPose("after the shift  ", after, tool);
  const Pos tipBefore = toolPoint(before, tool);
  const Pos expected{tipBefore.x + 0.05 * bInWOri[0], tipBefore.y + 0.05 * bInWOri[1], tipBefore.z + 0.05 * bInWOri[2]};
  const double shiftError = distance(toolPoint(after, tool), expected);
  std::printf("  tool point off the expected one by %.3g m\n", shiftError);

  // 10 degrees about the tool's own z axis: the tool point stays.
  CoordCalibrateByJointAngleAndTool toolFrame{};
  ServiceInterface::initCoordCalibrateByJointAngleAndToolDataType(toolFrame);
  toolFrame.coordType = EndCoordinate;
  const double z[3] = {0, 0, 1};
  if (check("rotate 10 deg about tool z", robot.robotServiceRotateMove(toolFrame, z, 10 * kDeg, true)) != 0) {
    return false;
  }
  wayPoint_S turned{};
  if (check("current waypoint", robot.robotServiceGetCurrentWaypointInfo(turned)) != 0) return false;
  printPose("after the turn   ", turned, tool);
  const Ori& a = after.orientation;
  const Ori& b = turned.orientation;
  const double angle = 2 * std::acos(std::fmin(1.0, std::fabs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z)));
  const double pivotError = distance(toolPoint(turned, tool), toolPoint(after, tool));
  std::printf("  turned by %.6f deg, tool point moved by %.3g m\n", angle / kDeg, pivotError);

  return distance(tool.toolInEndPosition, realTool.toolInEndPosition) < 1e-6 && shiftError < 1e-6 &&
         std::fabs(angle / kDeg - 10) < 1e-6 && pivotError < 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
  const char* host = argc > 1 ? argv[1] : "127.0.0.1";
  const int port = argc > 2 ? std::atoi(argv[2]) : 8899;

  ServiceInterface robot;
  if (check("login", robot.robotServiceLogin(host, port, "user", "password")) != 0) return 1;
  ToolDynamicsParam payload{};
  ROBOT_SERVICE_STATE state = ROBOT_SERVICE_READY;
  if (check("start-up (blocking)", robot.rootServiceRobotStartup(payload, 6, true, true, 1000, state, true)) != 0) {
    robot.robotServiceLogout();
    return 1;
  }
  const bool ok = calibrateAndMove(robot);
  robot.robotServiceSetNoneToolKinematicsParam();
  check("shut-down (blocking)", robot.robotServiceRobotShutdown(true));
  check("logout", robot.robotServiceLogout());
  std::printf("%s\n", ok ? "ended where it was sent" : "did NOT end where it was sent");
  return ok ? 0 : 1;
}
