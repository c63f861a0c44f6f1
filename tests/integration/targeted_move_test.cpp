// Targeted, relative and rotational moves end to end: the facade reads the arm's joints from the simulator,
// computes the target and moves there; the check is where the simulated arm ends (its joints through
// forward kinematics), and that a refused call sends no move.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "geometry/robotutilservice.h"
#include "ruko_sdk/serviceinterface.h"
#include "sim_session.h"
#include "simulator.h"
#include "util/timing.h"

using namespace std::chrono_literals;
using namespace ruko_robot_namespace;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Message types whose counts, read through sent(), show whether a call read the arm's joints or
// sent a move; each test compares a count taken just before a call with the count just after it.
constexpr int kJointAngle = 10;
constexpr int kJointAngleFromController = 114;
constexpr int kMove = 22;
// Quiet NaN used to build the non-finite offsets, axes, angles and targets that the refused calls
// must reject.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Hamilton product with w first; the order matters, and mul(a, b) applies b before a when turning
// vectors. Example: mul(axisAngle(z, pi/2), axisAngle(z, pi/2)) = {0, 0, 0, 1}, a half turn about
// z.
Ori mul(const Ori& a, const Ori& b) {
  return Ori{a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
             a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// Unit quaternion for a turn by `angle` about `axis`; dividing by the axis length means the axis
// need not be unit. Example: axis (0, 0, 2) and angle pi/2 give n = 2 and {0.7071, 0, 0, 0.7071}.
// Every caller here passes a non-zero axis.
Ori axisAngle(const Pos& axis, double angle) {
  const double n = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  const double s = std::sin(angle / 2) / n;
  return Ori{std::cos(angle / 2), axis.x * s, axis.y * s, axis.z * s};
}

// Turns v by q as q v q*; the conjugate stands in for the inverse, so q must be of unit length.
// Example: a quarter turn about z takes (1, 0, 0) to (0, 1, 0).
Pos turn(const Ori& q, const Pos& v) {
  const Ori r = mul(mul(q, Ori{0, v.x, v.y, v.z}), Ori{q.w, -q.x, -q.y, -q.z});
  return Pos{r.x, r.y, r.z};
}

Pos plus(const Pos& a, const Pos& b) {
  return Pos{a.x + b.x, a.y + b.y, a.z + b.z};
}

void expectNear(const Pos& actual, const Pos& expected, double tol, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
  EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

// q and -q are the same rotation, so the absolute dot product of two unit quaternions is compared
// with 1. Example: {1, 0, 0, 0} against {-1, 0, 0, 0} gives |-1| = 1 and passes.
void expectSameRotation(const Ori& a, const Ori& b, const std::string& what) {
  EXPECT_NEAR(std::fabs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z), 1.0, 1e-9) << what;
}

// The arm's start: away from every singularity, the flange pointing roughly down.
const std::array<double, 6> kStart{{0.2, 0.3, 1.6, 0.4, 1.4, 0.3}};

// The library's init fills every field first, and only the kind is set afterwards, so the
// calibration points and tool keep the init values unless a caller overwrites them.
CoordCalibrateByJointAngleAndTool frameOfKind(coordinate_refer kind) {
  CoordCalibrateByJointAngleAndTool frame;
  RobotUtilService::initCoordCalibrateByJointAngleAndToolDataType(frame);
  frame.coordType = kind;
  return frame;
}

// Each test starts from kStart on a logged-in simulator; because the moves change the simulated
// joints, every case calls resetArm before it moves so that it measures from `start`.
class TargetedMoves : public ruko::test::SimSession {
 protected:
  void SetUp() override {
    ruko::sim::Options options = ruko::test::simOptions();
    options.joints = kStart;
    // Stops the test before armPose reads the simulator if the start or the login failed.
    ASSERT_NO_FATAL_FAILURE(startAndLogin(options));
    // Recorded after login, so `start` is the flange pose computed from kStart; userFrame and
    // every expectation depend on it.
    start = armPose();
  }

  // The simulated arm's flange pose, from its joints.
  wayPoint_S armPose() const {
    // Reads the joints straight from the simulator state, not through the facade, so checking the
    // pose sends no message and changes no count.
    const std::array<double, 6> joints = sim->state().joints;
    wayPoint_S wp{};
    // EXPECT rather than ASSERT: a failed forward kinematics still returns the zero-initialised
    // waypoint, and the following position checks then fail visibly.
    EXPECT_EQ(RobotUtilService::robotFk(joints.data(), 6, wp), ErrnoSucc);
    return wp;
  }

  void resetArm() {
    // Writes the joints directly into the simulator state; no move is sent, so the move and read
    // counts are unchanged.
    sim->updateState([](ruko::sim::ArmState& s) { s.joints = kStart; });
  }

  // A user frame whose x axis is the base y axis and whose y axis is the base -x axis, at `origin`, taught
  // with the none tool from three configurations that keep the start's flange orientation.
  CoordCalibrateByJointAngleAndTool userFrame(const Pos& origin) const {
    CoordCalibrateByJointAngleAndTool frame = frameOfKind(WorldCoordinate);
    // The second point lies 0.1 m along base +y, so the frame's x axis is base y; the third lies
    // 0.1 m along base -x and 0.02 m along the new x, so it falls in the first quadrant and fixes
    // y as base -x.
    frame.methods = Origin_AnyPointOnPositiveXAxis_AnyPointOnFirstQuadrantOfXOYPlane;
    const Pos points[3] = {origin, plus(origin, Pos{0, 0.1, 0}), plus(origin, Pos{-0.1, 0.02, 0})};
    for (int i = 0; i < 3; ++i) {
      wayPoint_S wp{};
      // Inverse kinematics seeded from the start joints with the start orientation, so all three
      // configurations share the flange orientation; the index is streamed to say which point
      // failed.
      EXPECT_EQ(RobotUtilService::robotIk(start.jointpos, points[i], start.orientation, wp), ErrnoSucc) << i;
      // Only the joint angles are copied: the frame is taught from joint configurations, not from
      // the solved Cartesian points.
      for (int j = 0; j < 6; ++j) frame.wayPointArray[i].jointPos[j] = wp.jointpos[j];
    }
    return frame;
  }

  wayPoint_S start{};
};

TEST_F(TargetedMoves, RelativeMovesShiftTheFlangeInEachFrameAndKeepItsOrientation) {
  // The offset is taken in each frame; `d` repeats its components from the same float literals so
  // that both carry the same rounding.
  const MoveRelative offset{false, {0.02f, -0.01f, 0.03f}, Ori{0.3, 0.4, 0.5, 0.6}};  // ena, ori unused
  const Pos d{0.02f, -0.01f, 0.03f};
  CoordCalibrateByJointAngleAndTool end = frameOfKind(EndCoordinate);
  // A quarter turn about z, so the end frame's axes differ from the flange's; the expected shift
  // is d turned by the flange orientation and then this tool turn. With an identity flange, d =
  // (0.02, -0.01, 0.03) becomes (0.01, 0.02, 0.03).
  end.toolDesc.toolInEndOrientation = axisAngle(Pos{0, 0, 1}, kPi / 2);
  const struct {
    const char* what;
    CoordCalibrateByJointAngleAndTool frame;
    Pos shift;  // on the base frame
  } cases[] = {
      {"base", frameOfKind(BaseCoordinate), d},
      {"end", end, turn(mul(start.orientation, end.toolDesc.toolInEndOrientation), d)},
      {"user", userFrame(plus(start.cartPos.position, Pos{0, 0, -0.05})), Pos{-d.y, d.x, d.z}},
  };
  for (const auto& c : cases) {
    for (bool line : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (line ? " line" : " joint"));
      resetArm();
      // Counted before the call: the +1 afterwards shows that exactly one current-waypoint read
      // reached the controller.
      const int reads = sent(kJointAngleFromController);
      const int result = line ? robot->robotMoveLineToTargetPositionByRelative(c.frame, offset, true)
                              : robot->robotMoveJointToTargetPositionByRelative(c.frame, offset, true);
      ASSERT_EQ(result, ErrnoSucc);
      EXPECT_EQ(sent(kJointAngleFromController), reads + 1) << "the current waypoint is the controller's";
      const wayPoint_S now = armPose();
      // The shift is independent of the user frame's origin; only its axes matter. With user x =
      // base y and user y = base -x, d maps to (-d.y, d.x, d.z) = (0.01, 0.02, 0.03).
      expectNear(now.cartPos.position, plus(start.cartPos.position, c.shift), 1e-6, "flange");
      // The offset carries an orientation, but the flange must keep the start's orientation.
      expectSameRotation(now.orientation, start.orientation, "orientation kept");
    }
  }
}

TEST_F(TargetedMoves, PositionTargetsPutTheToolPointThereWithTheFlangeOrientationKept) {
  // A rotated tool: the tool point is not on the flange's axis.
  const ToolInEndDesc tool{Pos{0.01, 0.02, 0.1}, axisAngle(Pos{1, 0, 0}, kPi / 2)};
  const CoordCalibrateByJointAngleAndTool user = userFrame(plus(start.cartPos.position, Pos{0.05, 0, -0.1}));
  Pos baseTarget{};
  const Pos onUser{0.03, 0.04, 0.12};
  // The expected base point for the user case comes from the library's own conversion, so this
  // case checks that the move agrees with that conversion.
  ASSERT_EQ(RobotUtilService::userCoordPoint2BasePoint(onUser, user, baseTarget), ErrnoSucc);
  const Pos nearStart = plus(start.cartPos.position, Pos{0.03, -0.02, 0.04});
  const struct {
    const char* what;
    CoordCalibrateByJointAngleAndTool frame;
    Pos target;  // in the frame
    Pos onBase;
  } cases[] = {
      {"base", frameOfKind(BaseCoordinate), nearStart, nearStart},
      {"user", user, onUser, baseTarget},
  };
  for (const auto& c : cases) {
    for (bool line : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (line ? " line" : " joint"));
      resetArm();
      double joints[6];
      // The solution is computed from the reset arm before the move; the move is later expected to
      // land on exactly these angles, to within 1e-12.
      ASSERT_EQ(robot->getJointAngleByTargetPositionKeepCurrentOri(c.frame, c.target, tool, joints), ErrnoSucc);
      const int result = line ? robot->robotMoveLineToTargetPosition(c.frame, c.target, tool, true)
                              : robot->robotMoveJointToTargetPosition(c.frame, c.target, tool, true);
      ASSERT_EQ(result, ErrnoSucc);
      const wayPoint_S now = armPose();
      expectSameRotation(now.orientation, start.orientation, "flange orientation kept");
      expectNear(plus(now.cartPos.position, turn(now.orientation, tool.toolInEndPosition)), c.onBase, 1e-6,
                 "tool point");
      for (int j = 0; j < 6; ++j) EXPECT_NEAR(now.jointpos[j], joints[j], 1e-12) << "joint " << j;
    }
  }
}

TEST_F(TargetedMoves, RotationsTurnTheToolAboutTheAxisThroughItsCentrePoint) {
  const ToolInEndDesc tool{Pos{0, 0, 0.12}, Ori{1, 0, 0, 0}};
  // The rotations turn about an axis through this tool's point, 0.12 m along the flange's z axis,
  // so that point must stay put.
  ASSERT_EQ(robot->robotServiceSetToolKinematicsParam(tool), ErrnoSucc);
  // 10 degrees in radians.
  const double angle = 10 * kPi / 180;
  const double z[3] = {0, 0, 1};
  const double x[3] = {1, 0, 0};
  const struct {
    const char* what;
    CoordCalibrateByJointAngleAndTool frame;
    const double* axis;
    Pos onBase;
  } cases[] = {
      {"base z", frameOfKind(BaseCoordinate), z, Pos{0, 0, 1}},
      {"end z (the tool's axis)", frameOfKind(EndCoordinate), z, turn(start.orientation, Pos{0, 0, 1})},
      {"user x (the base y)", userFrame(plus(start.cartPos.position, Pos{0, 0, -0.05})), x, Pos{0, 1, 0}},
  };
  // Each case gives the axis in its own frame together with the same axis on the base frame: base
  // z stays z, the end frame's z is the start orientation applied to z, and the user frame's x is
  // base y.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    resetArm();
    const int reads = sent(kJointAngle);
    ASSERT_EQ(robot->robotServiceRotateMove(c.frame, c.axis, angle, true), ErrnoSucc);
    // One joint read per rotation, for the current waypoint.
    EXPECT_EQ(sent(kJointAngle), reads + 1);
    const wayPoint_S now = armPose();
    // Left-multiplying the start orientation applies the turn on the base frame, about `onBase`.
    expectSameRotation(now.orientation, mul(axisAngle(c.onBase, angle), start.orientation), "turned");
    expectNear(plus(now.cartPos.position, turn(now.orientation, tool.toolInEndPosition)),
               plus(start.cartPos.position, turn(start.orientation, tool.toolInEndPosition)), 1e-6, "tool point stays");
  }

  // A prepared rotation target is sent as it is.
  resetArm();
  wayPoint_S target{};
  // The builder keeps the start's position and joints and carries the angle and axis (see
  // RotationBuilders); sending the result must turn the arm by -10 degrees about base z.
  ASSERT_EQ(ServiceInterface::robotServiceGetRotateTargetWaypiont(start, z, -angle, target), ErrnoSucc);
  ASSERT_EQ(robot->robotServiceRotateMoveToWaypoint(target, true), ErrnoSucc);
  expectSameRotation(armPose().orientation, mul(axisAngle(Pos{0, 0, 1}, -angle), start.orientation), "to waypoint");
}

TEST_F(TargetedMoves, RefusedCallsMoveNothing) {
  const CoordCalibrateByJointAngleAndTool base = frameOfKind(BaseCoordinate);
  const CoordCalibrateByJointAngleAndTool end = frameOfKind(EndCoordinate);
  // A frame kind that the relative move must refuse as unknown, with ErrCode_ParamError.
  const CoordCalibrateByJointAngleAndTool unknown = frameOfKind(static_cast<coordinate_refer>(7));
  CoordCalibrateByJointAngleAndTool collinear = frameOfKind(WorldCoordinate);  // three equal configurations
  // All three calibration configurations are kStart, so the three taught points coincide and span
  // no frame; the call must fail with the calibration error.
  for (auto& joints : collinear.wayPointArray) std::copy(kStart.begin(), kStart.end(), joints.jointPos);
  ToolInEndDesc none;
  RobotUtilService::initToolInEndDescDataType(none);
  const MoveRelative nanOffset{true, {0.01f, std::numeric_limits<float>::quiet_NaN(), 0}, Ori{1, 0, 0, 0}};
  const MoveRelative offset{true, {0.01f, 0, 0}, Ori{1, 0, 0, 0}};
  const double axis[3] = {0, 0, 1};
  const double zero[3] = {0, 0, 0};
  const double nanAxis[3] = {0, kNaN, 1};
  // A copy of the start with a NaN in the orientation, so only the non-finite value makes it
  // invalid.
  wayPoint_S nanTarget = start;
  nanTarget.orientation.w = kNaN;
  const struct {
    const char* what;
    std::function<int()> call;
    int expected;
  } cases[] = {
      {"offset not finite", [&] { return robot->robotMoveLineToTargetPositionByRelative(base, nanOffset, true); },
       ErrCode_ParamError},
      {"offset in an unknown frame",
       [&] { return robot->robotMoveJointToTargetPositionByRelative(unknown, offset, true); }, ErrCode_ParamError},
      {"offset in a collinear user frame",
       [&] { return robot->robotMoveLineToTargetPositionByRelative(collinear, offset, true); },
       ErrCode_CoordinateSystemCalibrateError},
      {"position in the end frame",
       [&] {
         return robot->robotMoveLineToTargetPosition(end, Pos{0.3, 0, 0.3}, none, true);
       },
       ErrCode_ParamError},
      {"position not finite",
       [&] {
         return robot->robotMoveJointToTargetPosition(base, Pos{kNaN, 0, 0.3}, none, true);
       },
       ErrCode_ParamError},
      {"position out of reach",
       [&] {
         return robot->robotMoveJointToTargetPosition(base, Pos{3.0, 0, 0.3}, none, true);
       },
       ErrCode_IkFailed},
      {"joint output null",
       [&] {
         return robot->getJointAngleByTargetPositionKeepCurrentOri(base, Pos{0.3, 0, 0.3}, none, nullptr);
       },
       ErrCode_ParamError},
      {"axis null", [&] { return robot->robotServiceRotateMove(base, nullptr, 0.1, true); }, ErrCode_ParamError},
      {"axis zero", [&] { return robot->robotServiceRotateMove(base, zero, 0.1, true); }, ErrCode_ParamError},
      {"axis not finite", [&] { return robot->robotServiceRotateMove(base, nanAxis, 0.1, true); }, ErrCode_ParamError},
      {"angle not finite", [&] { return robot->robotServiceRotateMove(base, axis, kNaN, true); }, ErrCode_ParamError},
      {"rotation target not finite", [&] { return robot->robotServiceRotateMoveToWaypoint(nanTarget, true); },
       ErrCode_ParamError},
  };
  // For each refused call the log is cleared first and the move count is taken, so the checks
  // after the call see only that call's log lines and moves: no move may be sent, and an error
  // must be logged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    const int moves = sent(kMove);
    EXPECT_EQ(c.call(), c.expected);
    EXPECT_EQ(sent(kMove), moves);
    EXPECT_GE(log.count("", LL_ERROR), 1);
  }
}

TEST_F(TargetedMoves, ACurrentWaypointThatWasNotReadEndsTheCallWithTheReadsCode) {
  ruko::sim::Fault refused;
  refused.errorCode = 2;
  // Both joint-read message types fail with the same fault, so every path that reads the current
  // waypoint fails.
  sim->setFault(kJointAngle, refused);
  sim->setFault(kJointAngleFromController, refused);
  wayPoint_S current{};
  // The direct read gives the code that each targeted call must return unchanged.
  const int readCode = robot->robotServiceGetCurrentWaypointInfo(current);
  ASSERT_NE(readCode, ErrnoSucc);
  const CoordCalibrateByJointAngleAndTool base = frameOfKind(BaseCoordinate);
  ToolInEndDesc none;
  RobotUtilService::initToolInEndDescDataType(none);
  const MoveRelative offset{true, {0.01f, 0, 0}, Ori{1, 0, 0, 0}};
  const double axis[3] = {0, 0, 1};
  const int moves = sent(kMove);
  log.clear();
  EXPECT_EQ(robot->robotMoveLineToTargetPositionByRelative(base, offset, true), readCode);
  EXPECT_EQ(robot->robotMoveJointToTargetPosition(base, Pos{0.3, 0, 0.3}, none, true), readCode);
  EXPECT_EQ(robot->robotServiceRotateMove(base, axis, 0.1, true), readCode);
  // Even a rotation to a given waypoint reads the current waypoint first, so it too fails with the
  // read's code.
  EXPECT_EQ(robot->robotServiceRotateMoveToWaypoint(start, true), readCode);
  EXPECT_EQ(sent(kMove), moves);
  // One error line per failed call: four calls, four lines.
  EXPECT_EQ(log.count("sdk log: getCurrentJointAngle error.", LL_ERROR), 4);
}

TEST(RotationBuilders, CarryTheRotationAndTurnTheAxis) {
  wayPoint_S origin{};
  origin.cartPos.position = Pos{0.1, 0.2, 0.3};
  origin.orientation = Ori{0, 1, 0, 0};
  for (int j = 0; j < 6; ++j) origin.jointpos[j] = 0.1 * j;
  const double z[3] = {0, 0, 1};
  wayPoint_S target{};
  ASSERT_EQ(ServiceInterface::robotServiceGetRotateTargetWaypiont(origin, z, 0.5, target), ErrnoSucc);
  EXPECT_EQ(target.cartPos.position.y, 0.2);
  EXPECT_EQ(target.jointpos[5], origin.jointpos[5]);
  // The target's orientation field carries the angle in w and the axis in x, y, z: 0.5 about z
  // gives {0.5, 0, 0, 1}, which is not a unit quaternion.
  EXPECT_EQ(target.orientation.w, 0.5);
  EXPECT_EQ(target.orientation.x, 0);
  EXPECT_EQ(target.orientation.y, 0);
  EXPECT_EQ(target.orientation.z, 1);

  const double axis[3] = {0.2, -0.3, 0.9};
  const struct {
    Ori q;
    Pos expected;
  } cases[] = {
      {Ori{1, 0, 0, 0}, Pos{0.2, -0.3, 0.9}},
      {Ori{2, 0, 0, 0}, Pos{0.2, -0.3, 0.9}},  // normalised first
      {axisAngle(Pos{0, 0, 1}, kPi / 2), Pos{0.3, 0.2, 0.9}},
  };
  for (const auto& c : cases) {
    double out[3];
    ASSERT_EQ(ServiceInterface::robotServiceGetRotateAxisUserToBase(c.q, axis, out), ErrnoSucc);
    expectNear(Pos{out[0], out[1], out[2]}, c.expected, 1e-15, "turned axis");
  }
  double out[3];
  // A null axis is refused by both helpers with ErrCode_ParamError.
  EXPECT_EQ(ServiceInterface::robotServiceGetRotateAxisUserToBase(Ori{1, 0, 0, 0}, nullptr, out), ErrCode_ParamError);
  EXPECT_EQ(ServiceInterface::robotServiceGetRotateTargetWaypiont(origin, nullptr, 0.5, target), ErrCode_ParamError);
}

}  // namespace
