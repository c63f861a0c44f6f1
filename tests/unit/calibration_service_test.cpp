// Tool and user frame calibration as the application calls it: screening of the waypoints, codes, log
// lines, and the validity test of a taught user frame.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geometry/robotutilservice.h"
#include "log_capture.h"
#include "ruko_sdk/serviceinterface.h"
#include "util/internalmatetype.h"

using namespace ruko_robot_namespace;

namespace {

constexpr double kPi = 3.14159265358979323846;
// The expected line must match exactly, including the ideographic space (U+3000) after
// toolCalibration.
const char* const kToolParamLine = "sdk log: toolCalibration\u3000error, param error.";

// The axis is normalised here, so its length does not matter. For example (1, 0, 0, kPi) gives
// about {0, 1, 0, 0}, a half turn about x. A zero axis divides by zero.
Ori axisAngle(double x, double y, double z, double angle) {
  const double n = std::sqrt(x * x + y * y + z * z);
  const double s = std::sin(angle / 2) / n;
  return Ori{std::cos(angle / 2), x * s, y * s, z * s};
}

// v turned by the unit quaternion q, written out here rather than taken from the code under test.
Pos turn(const Ori& q, const Pos& v) {
  // This is the rotation matrix of a unit quaternion applied to v. Because it is independent of
  // the SDK, a fault shared with the code under test cannot hide.
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  return Pos{(1 - 2 * (y * y + z * z)) * v.x + 2 * (x * y - w * z) * v.y + 2 * (x * z + w * y) * v.z,
             2 * (x * y + w * z) * v.x + (1 - 2 * (x * x + z * z)) * v.y + 2 * (y * z - w * x) * v.z,
             2 * (x * z - w * y) * v.x + 2 * (y * z + w * x) * v.y + (1 - 2 * (x * x + y * y)) * v.z};
}

// A flange pose whose tool (offset t) has its centre point at `tcp`.
wayPoint_S touching(const Pos& tcp, const Ori& q, const Pos& t) {
  // The flange sits at tcp minus the turned offset. With a half turn about x, (0, 0, 0.15) becomes
  // about (0, 0, -0.15), so a tcp at z 0.05 puts the flange at z 0.2.
  const Pos r = turn(q, t);
  wayPoint_S wp{};
  wp.cartPos.position = Pos{tcp.x - r.x, tcp.y - r.y, tcp.z - r.z};
  wp.orientation = q;
  return wp;
}

// Four flange poses tilted about one fixed point with the tool (0, 0, 0.15).
std::vector<wayPoint_S> fourTouches(const Pos& tcp = Pos{0.4, 0.1, 0.05}) {
  // Four different near-half-turn tilts give four distinct orientations about one point, so the
  // tool offset is determined.
  const Pos tool{0, 0, 0.15};
  return {touching(tcp, axisAngle(1, 0, 0, kPi), tool), touching(tcp, axisAngle(1, 0.3, 0, kPi), tool),
          touching(tcp, axisAngle(1, 0, 0.3, kPi), tool), touching(tcp, axisAngle(1, -0.3, 0.2, kPi), tool)};
}

// Orientation waypoints far enough apart (more than 1 cm) for every method.
std::vector<wayPoint_S> orientationTouches(size_t count) {
  const Ori q[3] = {axisAngle(1, 0, 0, kPi), axisAngle(1, 0.2, 0, kPi), axisAngle(1, 0, 0.25, kPi)};
  // The poses are at least 10 cm apart. Because k % 3 cycles, counts above 3 repeat poses: with 4,
  // pose 3 equals pose 0.
  const Pos at[3] = {Pos{0.4, 0.1, 0.05}, Pos{0.5, 0.1, 0.05}, Pos{0.4, 0.2, 0.05}};
  std::vector<wayPoint_S> out;
  for (size_t k = 0; k < count; ++k) out.push_back(touching(at[k % 3], q[k % 3], Pos{0, 0, 0.15}));
  return out;
}

// None of these values comes out of a calibration, so finding them unchanged proves a failed call
// did not write the tool.
ToolInEndDesc sentinelTool() {
  return ToolInEndDesc{Pos{9, 9, 9}, Ori{0.5, 0.5, 0.5, 0.5}};
}

TEST(ToolCalibrationService, ScreensPositionAndOrientationCountsAgainstTheMethod) {
  using M = ToolKinematicsOriCalibrateMathod;
  // Per the table, 2 orientations are accepted only with TyRBz_TyzPBzAndTzABnz, 3 with xOxy, and 4
  // with no method. With none, even an out-of-range method (4) passes.
  const struct {
    size_t positions;
    size_t orientations;
    M method;
    int expected;
  } cases[] = {
      {3, 0, ToolKinematicsOriCalibrateMathod_Invalid, ErrCode_ToolCalibrateParamError},
      {4, 1, ToolKinematicsOriCalibrateMathod_xOxy, ErrCode_ToolCalibrateParamError},
      {4, 2, ToolKinematicsOriCalibrateMathod_yOyz, ErrCode_ToolCalibrateParamError},
      {4, 2, ToolKinematicsOriCalibrateMathod_TyRBz_TyzPBzAndTzABnz, ErrnoSucc},
      {4, 3, ToolKinematicsOriCalibrateMathod_xOxy, ErrnoSucc},
      {4, 3, ToolKinematicsOriCalibrateMathod_TxRBz_TxyPBzAndTyABnz, ErrCode_ToolCalibrateParamError},
      {4, 4, ToolKinematicsOriCalibrateMathod_xOxy, ErrCode_ToolCalibrateParamError},
      {4, 0, static_cast<M>(4), ErrnoSucc},  // no orientation waypoints: the method is not used
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.positions) + " positions, " + std::to_string(c.orientations) +
                 " orientations, method " + std::to_string(c.method));
    ruko::test::LogCapture log;
    std::vector<wayPoint_S> positions = fourTouches();
    // resize truncates to 3 when asked, or pads with copies of the first pose.
    positions.resize(c.positions, positions[0]);
    ToolInEndDesc tool = sentinelTool();
    EXPECT_EQ(
        ServiceInterface::robotServiceToolCalibration(positions, orientationTouches(c.orientations), c.method, tool),
        c.expected);
    if (c.expected == ErrnoSucc) {
      // On success the known offset z = 0.15 must be recovered, with an orientation of unit norm.
      EXPECT_NEAR(tool.toolInEndPosition.z, 0.15, 1e-9);
      const Ori& q = tool.toolInEndOrientation;
      EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0, 1e-9);
    } else {
      EXPECT_EQ(log.count(kToolParamLine, LL_ERROR), 1);
      // x still 9 shows the sentinel tool was not overwritten.
      EXPECT_EQ(tool.toolInEndPosition.x, 9) << "untouched on failure";
    }
  }
}

TEST(ToolCalibrationService, PositionOnlyFormRecoversTheTcpWithTheIdentityOrientation) {
  ToolInEndDesc tool = sentinelTool();
  // This overload takes a number instead of orientation waypoints. The result must be the exact
  // identity orientation, not merely a unit one.
  ASSERT_EQ(ServiceInterface::robotServiceToolCalibration(fourTouches(), 5, tool), ErrnoSucc);
  EXPECT_NEAR(tool.toolInEndPosition.x, 0.0, 1e-12);
  EXPECT_NEAR(tool.toolInEndPosition.y, 0.0, 1e-12);
  EXPECT_NEAR(tool.toolInEndPosition.z, 0.15, 1e-12);
  EXPECT_EQ(tool.toolInEndOrientation.w, 1);
  EXPECT_EQ(tool.toolInEndOrientation.x, 0);
  EXPECT_EQ(tool.toolInEndOrientation.y, 0);
  EXPECT_EQ(tool.toolInEndOrientation.z, 0);
}

TEST(ToolCalibrationService, FailuresLeaveTheToolAndSayWhy) {
  std::vector<wayPoint_S> three = fourTouches();
  // Three waypoints fail with ToolCalibrateError and two lines, the parameter line and then the
  // call line.
  three.pop_back();
  // One orientation for all four: the normal equations are singular.
  std::vector<wayPoint_S> alike = fourTouches();
  for (size_t k = 1; k < alike.size(); ++k) alike[k] = alike[0];
  std::vector<wayPoint_S> nan = fourTouches();
  // One NaN orientation component is caught before solving: ParamError with a single line.
  nan[2].orientation.y = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    const std::vector<wayPoint_S>& poses;
    int expected;
    std::vector<const char*> lines;
  } cases[] = {
      {"three waypoints", three, ErrCode_ToolCalibrateError, {kToolParamLine, "sdk log: call toolCalibration error."}},
      {"one orientation",
       alike,
       ErrCode_ToolCalibrateError,
       {"sdk log: Call ikfun api_tool_coord_calib failed.", "sdk log: call toolCalibration error."}},
      {"not finite", nan, ErrCode_ParamError, {"sdk log: toolCalibration waypoint pose is not finite."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ruko::test::LogCapture log;
    ToolInEndDesc tool = sentinelTool();
    EXPECT_EQ(ServiceInterface::robotServiceToolCalibration(c.poses, 0, tool), c.expected);
    EXPECT_EQ(tool.toolInEndPosition.x, 9);
    EXPECT_EQ(tool.toolInEndOrientation.w, 0.5);
    EXPECT_EQ(log.count("", LL_ERROR), static_cast<int>(c.lines.size()));
    for (const char* line : c.lines) EXPECT_TRUE(log.contains(line, LL_ERROR)) << line;
  }
}

// ---- User frames -------------------------------------------------------------------------------------------

CoordCalibrateByToolEndPoint taught(const Pos& p0, const Pos& p1, const Pos& p2, CoordCalibrateMathod method,
                                    coordinate_refer type = WorldCoordinate) {
  // Every point gets the identity orientation, so only the three positions define the frame. The
  // frame type defaults to world.
  CoordCalibrateByToolEndPoint frame{};
  frame.coordType = type;
  frame.methods = method;
  const Pos points[3] = {p0, p1, p2};
  for (int i = 0; i < 3; ++i) {
    frame.wayPointArray[i].cartPos.position = points[i];
    frame.wayPointArray[i].orientation = Ori{1, 0, 0, 0};
  }
  return frame;
}

// Every output is pre-filled with 7, so a failure can be told apart as untouched (all 7) or zeroed
// (all 0).
struct Outputs {
  double bInWPos[3] = {7, 7, 7};
  double bInWOri[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
  double wInBPos[3] = {7, 7, 7};
  // True only when all 15 entries equal v exactly.
  bool all(double v) const {
    for (double x : bInWPos)
      if (x != v) return false;
    for (double x : bInWOri)
      if (x != v) return false;
    for (double x : wInBPos)
      if (x != v) return false;
    return true;
  }
};

TEST(UserFrameCalibrationService, AcceptsValidFramesAndRefusesDegenerateOnes) {
  const auto M0 = Origin_AnyPointOnPositiveXAxis_AnyPointOnPositiveYAxis;
  const auto M3 = Origin_AnyPointOnPositiveXAxis_AnyPointOnFirstQuadrantOfXOYPlane;
  // origin and onX share y and z, so the taught x axis lies exactly along base x and the outputs
  // can be compared exactly.
  const Pos origin{0.4, 0.0, 0.1};  // y exactly 0
  const Pos onX{0.5, 0.0, 0.1};
  // 1 degree away from perpendicular to the first direction.
  const Pos skew{0.4 + 0.2 * std::sin(kPi / 180), 0.2 * std::cos(kPi / 180), 0.1};
  const char* const invalid = "sdk log: call ikFun api_user_coord_calib failed.Is not a valid coordinate system";
  const struct {
    const char* what;
    CoordCalibrateByToolEndPoint frame;
    int expected;
    const char* line;  // the error line, or nullptr
    // True when the failure fills the outputs with zeros instead of leaving the 7s.
    bool zeroed;
  } cases[] = {
      // Axes along base axes and an origin on a base plane: exact zeros everywhere, a valid frame.
      {"axis-aligned, exact zeros", taught(origin, onX, Pos{0.4, 0.2, 0.1}, M0), ErrnoSucc, nullptr, false},
      {"1 degree off, method 0", taught(origin, onX, skew, M0), ErrCode_CoordinateSystemCalibrateError, invalid, true},
      {"1 degree off, method 3", taught(origin, onX, skew, M3), ErrnoSucc, nullptr, false},
      {"collinear", taught(origin, onX, Pos{0.7, 0.0, 0.1}, M3), ErrCode_CoordinateSystemCalibrateError,
       "sdk log: Coordinate system calibration  param error, Three points are collinear", false},
      {"coincident", taught(origin, origin, onX, M3), ErrCode_CoordinateSystemCalibrateError,
       "sdk log: Coordinate system calibration  param error, Three points are collinear", false},
      {"unknown method", taught(origin, onX, skew, static_cast<CoordCalibrateMathod>(9)),
       ErrCode_CoordinateSystemCalibrateError, "sdk log: call ikFun api_user_coord_calib failed.", false},
      {"base frame", taught(origin, onX, skew, M3, BaseCoordinate), ErrCode_ParamError,
       "sdk log: Coordinate system calibration  param error, coordType!=WorldCoordinate.", false},
      {"end frame", taught(origin, onX, skew, M3, EndCoordinate), ErrCode_ParamError,
       "sdk log: Coordinate system calibration  param error, coordType!=WorldCoordinate.", false},
  };
  // A repeated point (coincident) is expected to be reported with the same collinear line as three
  // points on one line. A frame type other than world is refused with ParamError.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ruko::test::LogCapture log;
    Outputs out;
    EXPECT_EQ(RobotUtilService::coordinateSystemCalibration(c.frame, out.bInWPos, out.bInWOri, out.wInBPos),
              c.expected);
    if (c.line != nullptr) {
      EXPECT_EQ(log.count("", LL_ERROR), 1);
      EXPECT_TRUE(log.contains(c.line, LL_ERROR));
    }
    if (c.expected == ErrnoSucc) {
      // Exact equality: the origin's x and its exact 0 y must pass through unchanged.
      EXPECT_EQ(out.wInBPos[0], origin.x);
      EXPECT_EQ(out.wInBPos[1], 0.0);
      EXPECT_NEAR(out.bInWOri[0], 1.0, 1e-15);
    } else {
      EXPECT_TRUE(out.all(c.zeroed ? 0.0 : 7.0)) << (c.zeroed ? "zeroed" : "untouched");
    }
  }
}

TEST(UserFrameCalibrationService, TeachesAFrameFromJointConfigurationsAndTheirTool) {
  // Three configurations whose tool point (0, 0, 0.1) lies at known base positions.
  const ToolInEndDesc tool{Pos{0, 0, 0.1}, Ori{1, 0, 0, 0}};
  // {0, 1, 0, 0} is a half turn about x, so the tool's +z points down and the flange is 0.1 above
  // each target point.
  const Ori down{0, 1, 0, 0};
  const Pos points[3] = {Pos{0.45, -0.1, 0.2}, Pos{0.55, -0.1, 0.2}, Pos{0.45, 0.05, 0.25}};
  CoordCalibrateByJointAngleAndTool frame{};
  frame.coordType = WorldCoordinate;
  frame.methods = Origin_AnyPointOnPositiveXAxis_AnyPointOnFirstQuadrantOfXOYPlane;
  frame.toolDesc = tool;
  const double seed[6] = {0, 0.3, 1.8, 0.0, 1.57, 0};
  for (int i = 0; i < 3; ++i) {
    const Pos flange{points[i].x, points[i].y, points[i].z + 0.1};  // the tool points straight down
    wayPoint_S wp{};
    ASSERT_EQ(RobotUtilService::robotIk(seed, flange, down, wp), ErrnoSucc) << i;
    // Only joint positions are stored. The service must rebuild the points from them and
    // frame.toolDesc.
    for (int j = 0; j < 6; ++j) frame.wayPointArray[i].jointPos[j] = wp.jointpos[j];
  }
  Outputs out;
  ASSERT_EQ(ServiceInterface::robotServiceUserCoordinateCalibration(frame, out.bInWPos, out.bInWOri, out.wInBPos),
            ErrnoSucc);
  // The frame origin is the first taught point.
  EXPECT_NEAR(out.wInBPos[0], 0.45, 1e-9);
  EXPECT_NEAR(out.wInBPos[1], -0.1, 1e-9);
  EXPECT_NEAR(out.wInBPos[2], 0.2, 1e-9);
  // p0 to p1 differs only in x (0.45 to 0.55), so the frame's x axis must be base x.
  EXPECT_NEAR(out.bInWOri[0], 1.0, 1e-9) << "x axis towards the second point";
  EXPECT_EQ(ServiceInterface::robotServiceCheckUserCoordinate(frame), ErrnoSucc);

  // A null output is refused before anything is computed.
  ruko::test::LogCapture log;
  // A null bInWPos is refused with ParamError and exactly one error line.
  EXPECT_EQ(ServiceInterface::robotServiceUserCoordinateCalibration(frame, nullptr, out.bInWOri, out.wInBPos),
            ErrCode_ParamError);
  EXPECT_EQ(log.count("", LL_ERROR), 1);
}

}  // namespace
