/*
 * Unit tests for the robot utility service: forward and inverse kinematics, tool handling,
 * conversions between base, user and end frames, and the encoding of a teach-move request. The
 * expected values come from the file's own quaternion and rigid-transform helpers, never from the
 * service under test. A fixture computes the home flange pose in SetUp and teaches user frames
 * through inverse kinematics of TCP points around it. Scoped restore members put the kinematic
 * model and joint range back after each test. Failing calls are checked for their error code,
 * their exact log lines and untouched outputs, using sentinel values written beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "codec/protoencodedecode.h"
#include "geometry/robotutilservice.h"
#include "kinematics/ikfunc.h"
#include "kinematics/joint_range_of_motion.h"
#include "kinematics/kinematic_store.h"
#include "log_capture.h"
#include "util/internalmatetype.h"
#include "util/log.h"

namespace {

namespace rn = ruko_robot_namespace;
using RUS = RobotUtilService;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// Both w and x of the flange orientation at zero angles.
const double kHalfSqrt2 = std::sqrt(0.5);

// ---- Rigid-transform arithmetic of the test's own ---------------------------------------

rn::Ori mul(const rn::Ori& a, const rn::Ori& b) {
  // Hamilton product in (w, x, y, z) order; rotating a vector by mul(a, b) applies b first and
  // then a.
  return rn::Ori{a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                 a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// The conjugate, which is the inverse rotation for a unit quaternion.
rn::Ori conj(const rn::Ori& q) {
  return rn::Ori{q.w, -q.x, -q.y, -q.z};
}

// The axis is normalised here, so it need not be a unit vector but must not be zero.
rn::Ori axisAngle(double x, double y, double z, double angle) {
  const double n = std::sqrt(x * x + y * y + z * z);
  const double s = std::sin(angle / 2) / n;
  return rn::Ori{std::cos(angle / 2), x * s, y * s, z * s};
}

// Rotates v as q·(0, v)·q*, which gives a pure rotation only for a unit q.
rn::Pos apply(const rn::Ori& q, const rn::Pos& v) {
  const rn::Ori r = mul(mul(q, rn::Ori{0, v.x, v.y, v.z}), conj(q));
  return rn::Pos{r.x, r.y, r.z};
}

rn::Pos add(const rn::Pos& a, const rn::Pos& b) {
  return rn::Pos{a.x + b.x, a.y + b.y, a.z + b.z};
}

rn::Pos sub(const rn::Pos& a, const rn::Pos& b) {
  return rn::Pos{a.x - b.x, a.y - b.y, a.z - b.z};
}

// A rigid transform that maps x to q·x + p, rotating first and then translating.
struct Rigid {
  rn::Ori q;
  rn::Pos p;
  rn::Pos operator()(const rn::Pos& x) const { return add(apply(q, x), p); }
};

// From y = q·x + p it follows that x = q*·y − q*·p, so the inverse has rotation q* and translation
// −q*·p.
Rigid inverse(const Rigid& t) {
  const rn::Ori qi = conj(t.q);
  const rn::Pos p = apply(qi, t.p);
  return Rigid{qi, rn::Pos{-p.x, -p.y, -p.z}};
}

void expectPosNear(const rn::Pos& a, const rn::Pos& b, double tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// Compares rotations rather than components: |a·b|/(|a||b|) is 1 for q and −q, and for any scaling
// of the same rotation.
void expectSameRotation(const rn::Ori& a, const rn::Ori& b, double tol, const std::string& what) {
  const double na = std::sqrt(a.w * a.w + a.x * a.x + a.y * a.y + a.z * a.z);
  const double nb = std::sqrt(b.w * b.w + b.x * b.x + b.y * b.y + b.z * b.z);
  EXPECT_NEAR(std::fabs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z) / (na * nb), 1.0, tol) << what;
}

void expectJointsNear(const double* a, const double* b, double tol, const std::string& what) {
  for (int j = 0; j < 6; ++j) EXPECT_NEAR(a[j], b[j], tol) << what << " joint " << j + 1;
}

// The orientation defaults to identity, so only the offset needs to be given.
rn::ToolInEndDesc toolOf(rn::Pos p, rn::Ori q = rn::Ori{1, 0, 0, 0}) {
  return rn::ToolInEndDesc{p, q};
}

// Zero offset and identity rotation; the none-tool cases below pass this value.
const rn::ToolInEndDesc kNoneTool = toolOf(rn::Pos{0, 0, 0});

// Every test starts on the default model with no joint range and leaves it so.
class UtilServiceTest : public ::testing::Test {
 protected:
  // As members, both are built before SetUp and destroyed after each test. A test may therefore
  // switch the model, as the analytic-set test does, without affecting the next one.
  ruko::ScopedKinematicParamsRestore params_;
  ruko::ScopedJointRangeRestore range_;

  // A comfortable configuration of the default model and its flange pose.
  const double home_[6] = {0.2, -0.4, 1.3, 0.3, 1.2, -0.5};
  rn::wayPoint_S homeWp_{};
  // An ASSERT in SetUp aborts the test, so no test runs on an unset home pose.
  void SetUp() override { ASSERT_EQ(RUS::robotFk(home_, 6, homeWp_), 0); }

  // A user frame whose three points are TCP positions (of `tool`, at the home
  // orientation) offset from the home TCP by `offsets`, taught through inverse
  // kinematics.
  rn::CoordCalibrateByJointAngleAndTool frameThrough(const rn::Pos offsets[3], const rn::ToolInEndDesc& tool,
                                                     rn::CoordCalibrateMathod method,
                                                     rn::coordinate_refer type = rn::WorldCoordinate) {
    // Value-initialised, so any field not set here stays zero.
    rn::CoordCalibrateByJointAngleAndTool frame{};
    frame.coordType = type;
    frame.methods = method;
    frame.toolDesc = tool;
    // Offsets are added to the home TCP of the given tool, not to the flange.
    const rn::Pos tcp0 = homeTcp(tool);
    for (int i = 0; i < 3; ++i) {
      rn::wayPoint_S wp{};
      // Every point is solved from the home seed. A failing IK records a test failure but the
      // frame is still returned, with zero joints for that point.
      EXPECT_EQ(RUS::robotServiceIkBasedOnTcp(home_, add(tcp0, offsets[i]), homeWp_.orientation, tool, wp), 0);
      for (int j = 0; j < 6; ++j) frame.wayPointArray[i].jointPos[j] = wp.jointpos[j];
    }
    return frame;
  }

  rn::Pos homeTcp(const rn::ToolInEndDesc& tool) const {
    // The tool's rotation plays no part in the TCP position: the offset is rotated by the flange
    // orientation only.
    return add(homeWp_.cartPos.position, apply(homeWp_.orientation, tool.toolInEndPosition));
  }
};

// ---- Forward and inverse kinematics -------------------------------------------------

TEST_F(UtilServiceTest, RobotFkAtZeroAnglesAndWrongSize) {
  const double zero[6] = {0, 0, 0, 0, 0, 0};
  rn::wayPoint_S wp{};
  ASSERT_EQ(RUS::robotFk(zero, 6, wp), 0);
  // The zero-angle pose of the default model, which the waypoint initialiser below must also give.
  expectPosNear(wp.cartPos.position, rn::Pos{0, -0.2155, 0.985}, 1e-12, "position");
  EXPECT_NEAR(wp.orientation.w, kHalfSqrt2, 1e-12);
  EXPECT_NEAR(wp.orientation.x, kHalfSqrt2, 1e-12);
  EXPECT_NEAR(wp.orientation.y, 0, 1e-12);
  EXPECT_NEAR(wp.orientation.z, 0, 1e-12);

  rn::wayPoint_S untouched{};
  // A sentinel value that shows a call with the wrong joint count writes nothing.
  untouched.cartPos.position.x = 7;
  EXPECT_EQ(RUS::robotFk(home_, 5, untouched), rn::ErrCode_ParamError);
  EXPECT_EQ(untouched.cartPos.position.x, 7);
}

TEST_F(UtilServiceTest, RobotFkOnAModelOutsideTheAnalyticSetGivesZeros) {
  // The model is switched for this test only; the fixture's restore member puts it back. FK on
  // this model reports success but gives a zero pose and copies the angles.
  ASSERT_TRUE(Ikfunc::SetDhParaLen(ruko_m17));
  rn::wayPoint_S wp{};
  ASSERT_EQ(RUS::robotFk(home_, 6, wp), 0);
  expectPosNear(wp.cartPos.position, rn::Pos{0, 0, 0}, 0, "position");
  EXPECT_EQ(wp.orientation.w, 0);
  expectJointsNear(wp.jointpos, home_, 0, "angles");
}

TEST_F(UtilServiceTest, RobotIkReturnsTheReferenceConfigurationAndKeepsTheRequestedPose) {
  rn::wayPoint_S wp{};
  // Seeded at home with the home pose, the solution is home within 1e-9, and the output carries
  // the requested pose exactly, not a recomputed one.
  ASSERT_EQ(RUS::robotIk(home_, homeWp_.cartPos.position, homeWp_.orientation, wp), 0);
  expectJointsNear(wp.jointpos, home_, 1e-9, "solution");
  EXPECT_EQ(wp.cartPos.position.x, homeWp_.cartPos.position.x);
  EXPECT_EQ(wp.orientation.w, homeWp_.orientation.w);
}

TEST_F(UtilServiceTest, RobotIkOutOfReachFailsAndLeavesTheOutput) {
  ruko::test::LogCapture cap;
  rn::wayPoint_S wp{};
  // A sentinel that shows a failing IK leaves the output as it was.
  wp.jointpos[0] = 7;
  EXPECT_EQ(RUS::robotIk(home_, rn::Pos{3, 0, 0}, homeWp_.orientation, wp), rn::ErrCode_IkFailed);
  EXPECT_EQ(wp.jointpos[0], 7);
  // Exactly one error line, not one per attempt.
  EXPECT_EQ(cap.count("sdk log: call robotIk error.", LL_ERROR), 1);
  // A zero quaternion names no orientation: no solution either.
  EXPECT_EQ(RUS::robotIk(home_, homeWp_.cartPos.position, rn::Ori{0, 0, 0, 0}, wp), rn::ErrCode_IkFailed);
  EXPECT_EQ(wp.jointpos[0], 7);
}

TEST_F(UtilServiceTest, RobotIkAllSolutionsEachReachThePose) {
  // Starts with three entries to show that the call resizes the vector to the number of solutions.
  std::vector<rn::wayPoint_S> all(3);
  ASSERT_EQ(RUS::robotIk(homeWp_.cartPos.position, homeWp_.orientation, all), 0);
  // The home pose has at least two configurations, and every one must reach it.
  ASSERT_GE(all.size(), 2u);
  bool foundHome = false;
  for (const rn::wayPoint_S& wp : all) {
    expectPosNear(wp.cartPos.position, homeWp_.cartPos.position, 1e-9, "solution position");
    expectSameRotation(wp.orientation, homeWp_.orientation, 1e-9, "solution orientation");
    double d = 0;
    // The L1 distance to home; one solution within 1e-9 of home counts as finding it.
    for (int j = 0; j < 6; ++j) d += std::fabs(wp.jointpos[j] - home_[j]);
    foundHome = foundHome || d < 1e-9;
  }
  EXPECT_TRUE(foundHome);

  // None for a pose out of reach: success with an emptied vector.
  EXPECT_EQ(RUS::robotIk(rn::Pos{3, 0, 0}, homeWp_.orientation, all), 0);
  EXPECT_TRUE(all.empty());

  // A refused pose empties it too: the solutions of the call before must not pass for this pose's.
  const struct {
    const char* what;
    rn::Pos position;
    rn::Ori ori;
  } refused[] = {
      {"position NaN", rn::Pos{kNaN, 0, 0.5}, homeWp_.orientation},
      {"orientation infinite", homeWp_.cartPos.position, rn::Ori{kInf, 0, 0, 0}},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    // The vector is refilled before each refused call, so that emptying it is observable.
    ASSERT_EQ(RUS::robotIk(homeWp_.cartPos.position, homeWp_.orientation, all), 0);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(RUS::robotIk(c.position, c.ori, all), rn::ErrCode_ParamError);
    EXPECT_TRUE(all.empty());
  }
}

TEST_F(UtilServiceTest, IkBasedOnTcpMatchesPlainIkForTheNoneToolAndHonoursATool) {
  rn::wayPoint_S plain{}, viaTcp{};
  ASSERT_EQ(RUS::robotIk(home_, homeWp_.cartPos.position, homeWp_.orientation, plain), 0);
  // With the none tool, the TCP form gives exactly the joints of plain IK, with a tolerance of
  // zero.
  ASSERT_EQ(RUS::robotServiceIkBasedOnTcp(home_, homeWp_.cartPos.position, homeWp_.orientation, kNoneTool, viaTcp), 0);
  expectJointsNear(viaTcp.jointpos, plain.jointpos, 0, "none tool");

  const rn::ToolInEndDesc tool = toolOf(rn::Pos{0.01, -0.02, 0.13}, axisAngle(0, 0, 1, 0.3));
  const rn::Pos tcp = homeTcp(tool);
  // The TCP orientation is the flange orientation followed by the tool's own rotation, mirroring
  // homeTcp for the position.
  const rn::Ori tcpOri = mul(homeWp_.orientation, tool.toolInEndOrientation);
  rn::wayPoint_S flange{};
  ASSERT_EQ(RUS::robotServiceIkBasedOnTcp(home_, tcp, tcpOri, tool, flange), 0);
  // Solving for the home TCP of this tool must give back the home flange configuration.
  expectJointsNear(flange.jointpos, home_, 1e-9, "with a tool");

  // The roll-pitch-yaw form goes through RPYToQuaternion.
  rn::Rpy rpy{};
  RUS::quaternionToRPY(tcpOri, rpy);
  rn::Ori viaRpy{};
  RUS::RPYToQuaternion(rpy, viaRpy);
  rn::wayPoint_S fromRpy{}, fromQuaternion{};
  // Passing roll-pitch-yaw gives exactly the joints of passing the quaternion converted from it.
  // Against home the match is looser, as the message notes.
  ASSERT_EQ(RUS::robotServiceIkBasedOnTcp(home_, tcp, rpy, tool, fromRpy), 0);
  ASSERT_EQ(RUS::robotServiceIkBasedOnTcp(home_, tcp, viaRpy, tool, fromQuaternion), 0);
  expectJointsNear(fromRpy.jointpos, fromQuaternion.jointpos, 0, "rpy form");
  expectJointsNear(fromRpy.jointpos, home_, 1e-5, "rpy form, single-precision angles");

  ruko::test::LogCapture cap;
  rn::wayPoint_S untouched{};
  // A zero quaternion fails in the user-to-base step, before IK, and reports that step's code. An
  // unreachable TCP reports the IK code, and the output stays value-initialised.
  EXPECT_EQ(RUS::robotServiceIkBasedOnTcp(home_, tcp, rn::Ori{0, 0, 0, 0}, tool, untouched),
            rn::ErrCode_UserToBaseConvertFailed);
  EXPECT_EQ(RUS::robotServiceIkBasedOnTcp(home_, rn::Pos{3, 0, 0}, tcpOri, tool, untouched), rn::ErrCode_IkFailed);
  EXPECT_EQ(untouched.jointpos[0], 0);
}

TEST(UtilServiceRecords, IsNoneTool) {
  struct Case {
    rn::ToolInEndDesc tool;
    bool none;
  };
  // Offsets and quaternion components within 9e-6 of zero or identity still count as the none
  // tool, while 1e-5 does not. w = −1 is the identity rotation but is not accepted, so the check
  // works on components, not on rotations. A NaN offset is never the none tool.
  const Case cases[] = {
      {toolOf(rn::Pos{0, 0, 0}), true},
      {toolOf(rn::Pos{9e-6, -9e-6, 0}, rn::Ori{1 - 9e-6, 9e-6, 0, -9e-6}), true},
      {toolOf(rn::Pos{0, 0, 0.00001}), false},
      {toolOf(rn::Pos{0, 0, 0}, rn::Ori{1, 0, 0, 2e-5}), false},
      {toolOf(rn::Pos{0, 0, 0}, rn::Ori{-1, 0, 0, 0}), false},
      {toolOf(rn::Pos{kNaN, 0, 0}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RUS::isNoneTool(c.tool), c.none)
        << c.tool.toolInEndPosition.x << "," << c.tool.toolInEndPosition.z << " q.w=" << c.tool.toolInEndOrientation.w;
  }
}

TEST_F(UtilServiceTest, JointStringToWaypointReadsWellFormedAndMalformedText) {
  struct Case {
    const char* text;
    double joints[6];
  };
  // Up to six numbers are read, each followed by any single separator character, and extras are
  // ignored. Missing joints stay zero, and reading stops at the first field that is not a finite
  // number. The call reports true for every input here, even empty text.
  const Case cases[] = {
      {"0.1,0.2,0.3,0.4,0.5,0.6", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}},
      {" 0.1 , -0.2 ,0.3,0.4,0.5,0.6,9,9", {0.1, -0.2, 0.3, 0.4, 0.5, 0.6}},
      {"1,2,3", {1, 2, 3, 0, 0, 0}},
      // A blank is no separator: the separator read takes the next number's first digit.
      {"1 2 3", {1, 3, 0, 0, 0, 0}},
      {"1;22;3", {1, 22, 3, 0, 0, 0}},
      {"", {0, 0, 0, 0, 0, 0}},
      {"abc", {0, 0, 0, 0, 0, 0}},
      {"1,x,3", {1, 0, 0, 0, 0, 0}},
      {"nan,1,2", {0, 0, 0, 0, 0, 0}},
      {"0.5,1e999,2", {0.5, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    rn::wayPoint_S wp{};
    // A sentinel that shows the Cartesian pose is overwritten by the forward kinematics of the
    // parsed joints.
    wp.cartPos.position.x = 99;
    EXPECT_TRUE(RUS::jointStringToWaypoint(c.text, wp)) << c.text;
    expectJointsNear(wp.jointpos, c.joints, 0, c.text);
    rn::wayPoint_S fk{};
    ASSERT_EQ(RUS::robotFk(c.joints, 6, fk), 0);
    expectPosNear(wp.cartPos.position, fk.cartPos.position, 0, c.text);
    EXPECT_EQ(wp.orientation.w, fk.orientation.w) << c.text;
  }
}

TEST_F(UtilServiceTest, InitialisersWriteEveryField) {
  rn::Pos p{kNaN, kNaN, kNaN};
  RUS::initPosDataType(p);
  expectPosNear(p, rn::Pos{0, 0, 0}, 0, "pos");

  // A relative move that is enabled and has NaN orientation, so that every field must be written.
  rn::MoveRelative mr{true, {1, 2, 3}, {kNaN, kNaN, kNaN, kNaN}};
  RUS::initMoveRelativeDataType(mr);
  EXPECT_FALSE(mr.ena);
  EXPECT_EQ(mr.relativePosition[0] + mr.relativePosition[1] + mr.relativePosition[2], 0);
  EXPECT_EQ(mr.relativeOri.w, 1);
  EXPECT_EQ(mr.relativeOri.x + mr.relativeOri.y + mr.relativeOri.z, 0);

  rn::wayPoint_S wp{};
  for (double& j : wp.jointpos) j = kNaN;
  // Joints become zero and the pose becomes the zero-angle FK pose, not a zero pose.
  RUS::initWayPointDataType(wp);
  const double zero[6] = {0, 0, 0, 0, 0, 0};
  expectJointsNear(wp.jointpos, zero, 0, "waypoint");
  expectPosNear(wp.cartPos.position, rn::Pos{0, -0.2155, 0.985}, 1e-12, "waypoint position");

  rn::CoordCalibrateByJointAngleAndTool coord{};
  coord.coordType = rn::WorldCoordinate;
  coord.methods = rn::Origin_AnyPointOnPositiveZAxis_AnyPointOnFirstQuadrantOfZOYPlane;
  coord.wayPointArray[2].jointPos[5] = kNaN;
  // A non-none tool, so the check below shows the initialiser resets it to the none tool.
  coord.toolDesc = toolOf(rn::Pos{1, 1, 1}, rn::Ori{0, 1, 0, 0});
  RUS::initCoordCalibrateByJointAngleAndToolDataType(coord);
  // The initialiser turns a world frame into a base frame with method 0, which the base-frame
  // cases below rely on.
  EXPECT_EQ(coord.coordType, rn::BaseCoordinate);
  EXPECT_EQ(coord.methods, 0);
  EXPECT_EQ(coord.wayPointArray[2].jointPos[5], 0);
  EXPECT_TRUE(RUS::isNoneTool(coord.toolDesc));

  // Every field is non-zero beforehand, so each sum being zero shows that all of them were
  // cleared.
  rn::ToolDynamicsParam dyn{1, 2, 3, 4, {5, 6, 7, 8, 9, 10}};
  RUS::initToolDynamicsParamDataType(dyn);
  EXPECT_EQ(dyn.positionX + dyn.positionY + dyn.positionZ + dyn.payload, 0);
  EXPECT_EQ(dyn.toolInertia.xx + dyn.toolInertia.xy + dyn.toolInertia.xz + dyn.toolInertia.yy + dyn.toolInertia.yz +
                dyn.toolInertia.zz,
            0);
}

// ---- Frame conversions ------------------------------------------------------------------

TEST_F(UtilServiceTest, BaseToBaseAdditionalTool) {
  rn::wayPoint_S flange{};
  // With an unrotated flange, the tool's Z offset adds directly: 0.5 + 0.1 = 0.6. Joint angles are
  // copied across.
  flange.cartPos.position = rn::Pos{0.3, 0, 0.5};
  flange.orientation = rn::Ori{1, 0, 0, 0};
  flange.jointpos[3] = 0.7;
  rn::wayPoint_S tcp{};
  ASSERT_EQ(RUS::base2BaseAdditionalTool(flange, toolOf(rn::Pos{0, 0, 0.1}), tcp), 0);
  expectPosNear(tcp.cartPos.position, rn::Pos{0.3, 0, 0.6}, 1e-15, "tool (0, 0, 0.1)");
  EXPECT_EQ(tcp.jointpos[3], 0.7);

  rn::Pos p{};
  rn::Ori q{};
  // The none tool gives the flange pose back exactly.
  ASSERT_EQ(RUS::base2BaseAdditionalTool(homeWp_.cartPos.position, homeWp_.orientation, kNoneTool, p, q), 0);
  expectPosNear(p, homeWp_.cartPos.position, 0, "none tool");
  EXPECT_EQ(q.x, homeWp_.orientation.x);
}

TEST_F(UtilServiceTest, CoordCalibrateTypeConvertTurnsTaughtJointsIntoTcpPoses) {
  // The second point lies 6 cm along base X and the third 5 cm along base Y from the first.
  const rn::Pos offsets[3] = {{0, 0, 0}, {0.06, 0, 0}, {0, 0.05, 0}};
  const rn::ToolInEndDesc tool = toolOf(rn::Pos{0, 0.01, 0.1}, axisAngle(0, 1, 0, 0.3));
  auto frame = frameThrough(offsets, tool, rn::Origin_AnyPointOnPositiveXAxis_AnyPointOnFirstQuadrantOfXOYPlane);

  // A user frame: each taught configuration becomes the TCP pose of the frame's tool.
  CoordCalibrateByToolEndPoint target{};
  ASSERT_EQ(RUS::CoordCalibrateTypeConvert(frame, target), 0);
  EXPECT_EQ(target.coordType, rn::WorldCoordinate);
  EXPECT_EQ(target.methods, rn::Origin_AnyPointOnPositiveXAxis_AnyPointOnFirstQuadrantOfXOYPlane);
  // Each converted point is the TCP pose of the frame's tool: its position is within 1e-9 of the
  // taught TCP, its orientation is flange times tool, and its joints are copied.
  for (int i = 0; i < 3; ++i) {
    rn::wayPoint_S flange{};
    ASSERT_EQ(RUS::robotFk(frame.wayPointArray[i].jointPos, 6, flange), 0);
    const std::string what = "point " + std::to_string(i);
    expectPosNear(target.wayPointArray[i].cartPos.position, add(homeTcp(tool), offsets[i]), 1e-9, what);
    expectSameRotation(target.wayPointArray[i].orientation, mul(flange.orientation, tool.toolInEndOrientation), 1e-12,
                       what);
    expectJointsNear(target.wayPointArray[i].jointpos, frame.wayPointArray[i].jointPos, 0, what);
  }

  // A base frame has no points to convert: only its kind and method are copied, the
  // target's points stay as they were.
  frame.coordType = rn::BaseCoordinate;
  frame.methods = rn::Origin_AnyPointOnPositiveZAxis_AnyPointOnPositiveXAxis;
  // Saved so the conversion of a base frame can be shown to leave the target's points untouched.
  const CoordCalibrateByToolEndPoint before = target;
  ASSERT_EQ(RUS::CoordCalibrateTypeConvert(frame, target), 0);
  EXPECT_EQ(target.coordType, rn::BaseCoordinate);
  EXPECT_EQ(target.methods, rn::Origin_AnyPointOnPositiveZAxis_AnyPointOnPositiveXAxis);
  for (int i = 0; i < 3; ++i) {
    expectPosNear(target.wayPointArray[i].cartPos.position, before.wayPointArray[i].cartPos.position, 0,
                  "base frame keeps point " + std::to_string(i));
    expectJointsNear(target.wayPointArray[i].jointpos, before.wayPointArray[i].jointpos, 0, "base frame joints");
  }
}

TEST_F(UtilServiceTest, BaseToUserAndBackForEveryMethod) {
  // Perpendicular taught directions, so every method gives an orthonormal frame.
  const rn::Pos offsets[3] = {{0, 0, 0}, {0.06, 0, 0}, {0, 0.05, 0}};
  const rn::ToolInEndDesc frameTool = toolOf(rn::Pos{0, 0.01, 0.1});
  const rn::ToolInEndDesc workTool = toolOf(rn::Pos{0.02, 0, 0.15}, axisAngle(1, 1, 0, 0.4));
  const rn::Pos flangePos = add(homeWp_.cartPos.position, rn::Pos{0.02, -0.03, 0.01});
  const rn::Ori flangeOri = mul(axisAngle(0.3, 0.2, 1, 0.2), homeWp_.orientation);
  // Methods 0 to 8 each convert to the user frame and back to within 1e-12 of the starting flange
  // pose, for a work tool that differs from the frame's tool.
  for (int m = 0; m <= 8; ++m) {
    const auto frame = frameThrough(offsets, frameTool, static_cast<rn::CoordCalibrateMathod>(m));
    rn::Pos userPos{};
    rn::Ori userOri{};
    ASSERT_EQ(RUS::base2UserCoordinate(flangePos, flangeOri, frame, workTool, userPos, userOri), 0) << m;
    rn::Pos back{};
    rn::Ori backOri{};
    ASSERT_EQ(RUS::user2BaseCoordinate(userPos, userOri, frame, workTool, back, backOri), 0) << m;
    expectPosNear(back, flangePos, 1e-12, "round trip, method " + std::to_string(m));
    expectSameRotation(backOri, flangeOri, 1e-12, "round trip, method " + std::to_string(m));
  }

  // Method 0 with these points is the base frame moved to the first point.
  const auto frame = frameThrough(offsets, frameTool, rn::Origin_AnyPointOnPositiveXAxis_AnyPointOnPositiveYAxis);
  rn::Pos userPos{};
  rn::Ori userOri{};
  ASSERT_EQ(RUS::base2UserCoordinate(flangePos, flangeOri, frame, workTool, userPos, userOri), 0);
  // The work tool's TCP in base coordinates, computed by hand.
  const rn::Pos tcp = add(flangePos, apply(flangeOri, workTool.toolInEndPosition));
  expectPosNear(userPos, sub(tcp, homeTcp(frameTool)), 1e-9, "position in a translated frame");
  expectSameRotation(userOri, mul(flangeOri, workTool.toolInEndOrientation), 1e-9, "orientation");

  // A base frame: the TCP pose in base coordinates, and back.
  rn::CoordCalibrateByJointAngleAndTool base{};
  // The initialiser gives a base frame, for which the conversion yields the TCP pose in base and
  // the reverse conversion gives back the flange.
  RUS::initCoordCalibrateByJointAngleAndToolDataType(base);
  ASSERT_EQ(RUS::base2UserCoordinate(flangePos, flangeOri, base, workTool, userPos, userOri), 0);
  expectPosNear(userPos, tcp, 1e-15, "base frame");
  rn::Pos back{};
  rn::Ori backOri{};
  ASSERT_EQ(RUS::user2BaseCoordinate(userPos, userOri, base, workTool, back, backOri), 0);
  expectPosNear(back, flangePos, 1e-15, "base frame round trip");
}

TEST_F(UtilServiceTest, EndFramesAndUnusableInputs) {
  rn::CoordCalibrateByJointAngleAndTool end{};
  // Starts from a base frame with the none tool and only changes the kind to end frame.
  RUS::initCoordCalibrateByJointAngleAndToolDataType(end);
  end.coordType = rn::EndCoordinate;
  const rn::ToolInEndDesc tool = toolOf(rn::Pos{0.01, 0.02, 0.1}, axisAngle(0, 0, 1, 0.5));
  rn::Pos p{};
  rn::Ori q{};
  ASSERT_EQ(RUS::base2UserCoordinate(homeWp_.cartPos.position, homeWp_.orientation, end, tool, p, q), 0);
  // With the none tool on the frame, the result is the work tool's pose relative to the flange.
  // With the work tool on the frame, it is the identity.
  expectPosNear(p, tool.toolInEndPosition, 0, "end frame, none tool: the tool");
  EXPECT_EQ(q.z, tool.toolInEndOrientation.z);
  end.toolDesc = tool;
  ASSERT_EQ(RUS::base2UserCoordinate(homeWp_.cartPos.position, homeWp_.orientation, end, tool, p, q), 0);
  expectPosNear(p, rn::Pos{0, 0, 0}, 0, "end frame with a tool: identity");
  EXPECT_EQ(q.w, 1);

  ruko::test::LogCapture cap;
  rn::Pos untouched{7, 7, 7};
  // End frames are accepted only in the base-to-user direction; this direction refuses them with
  // one error line and leaves the output alone.
  EXPECT_EQ(RUS::user2BaseCoordinate(p, q, end, tool, untouched, q), rn::ErrCode_ParamError);
  EXPECT_EQ(cap.count("sdk log: user2BaseCoordinate() Does not support end coordinate systems.", LL_ERROR), 1);

  rn::CoordCalibrateByJointAngleAndTool base{};
  RUS::initCoordCalibrateByJointAngleAndToolDataType(base);
  // A base frame still refuses a zero quaternion.
  EXPECT_EQ(RUS::user2BaseCoordinate(p, rn::Ori{0, 0, 0, 0}, base, tool, untouched, q),
            rn::ErrCode_UserToBaseConvertFailed);

  const rn::Pos offsets[3] = {{0, 0, 0}, {0.06, 0, 0}, {0, 0.05, 0}};
  // CoordTypeCount is used as a method value outside the valid methods; each direction fails with
  // its own code.
  auto badMethod = frameThrough(offsets, kNoneTool, rn::CoordTypeCount);
  EXPECT_EQ(RUS::base2UserCoordinate(homeWp_.cartPos.position, homeWp_.orientation, badMethod, tool, untouched, q),
            rn::ErrCode_BaseToUserConvertFailed);
  EXPECT_EQ(RUS::user2BaseCoordinate(p, rn::Ori{1, 0, 0, 0}, badMethod, tool, untouched, q),
            rn::ErrCode_UserToBaseConvertFailed);
  badMethod.methods = static_cast<rn::CoordCalibrateMathod>(256);  // would wrap to 0 as a byte
  EXPECT_EQ(RUS::user2BaseCoordinate(p, rn::Ori{1, 0, 0, 0}, badMethod, tool, untouched, q),
            rn::ErrCode_UserToBaseConvertFailed);
  // No refused call above wrote the position output.
  expectPosNear(untouched, rn::Pos{7, 7, 7}, 0, "outputs untouched");
}

TEST_F(UtilServiceTest, DegenerateUserFramesAreRefusedWithOneErrorLine) {
  // Three degenerate sets of points: collinear, with two points coinciding, and with all three the
  // same.
  const rn::Pos collinear[3] = {{0, 0, 0}, {0.05, 0.02, 0}, {0.1, 0.04, 0}};
  const rn::Pos coincident[3] = {{0, 0, 0}, {0, 0, 0}, {0.05, 0, 0}};
  const rn::Pos allSame[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  for (const rn::Pos* points : {collinear, coincident, allSame}) {
    const auto frame =
        frameThrough(points, kNoneTool, rn::Origin_AnyPointOnPositiveXAxis_AnyPointOnFirstQuadrantOfXOYPlane);
    rn::Pos p{7, 7, 7};
    rn::Ori q{7, 7, 7, 7};
    {
      ruko::test::LogCapture cap;
      // Each direction is refused with exactly one error line, and base-to-user names the cause.
      EXPECT_EQ(RUS::base2UserCoordinate(homeWp_.cartPos.position, homeWp_.orientation, frame, kNoneTool, p, q),
                rn::ErrCode_BaseToUserConvertFailed);
      EXPECT_EQ(cap.count("", LL_ERROR), 1);
      EXPECT_EQ(cap.count("coincident or collinear", LL_ERROR), 1);
    }
    {
      ruko::test::LogCapture cap;
      EXPECT_EQ(RUS::user2BaseCoordinate(rn::Pos{0.1, 0, 0}, rn::Ori{1, 0, 0, 0}, frame, kNoneTool, p, q),
                rn::ErrCode_UserToBaseConvertFailed);
      EXPECT_EQ(cap.count("", LL_ERROR), 1);
    }
    // Neither refused conversion wrote its outputs.
    expectPosNear(p, rn::Pos{7, 7, 7}, 0, "outputs untouched");
    EXPECT_EQ(q.w, 7);
    ruko::test::LogCapture quiet;
    // The relative move through a degenerate frame reports false and leaves its output as it was.
    EXPECT_FALSE(RUS::relativeMoveAndRot(homeWp_, frame, kNoneTool, rn::Pos{0.01, 0, 0}, rn::Ori{1, 0, 0, 0}, p, q));
    EXPECT_EQ(p.x, 7);
  }
}

TEST_F(UtilServiceTest, NonFiniteInputsFailWithTheirCodes) {
  const rn::Pos offsets[3] = {{0, 0, 0}, {0.06, 0, 0}, {0, 0.05, 0}};
  const auto world = frameThrough(offsets, kNoneTool, rn::Origin_AnyPointOnPositiveXAxis_AnyPointOnPositiveYAxis);
  // One taught joint is NaN, so forward kinematics of the frame fails.
  auto nanJoints = world;
  nanJoints.wayPointArray[1].jointPos[2] = kNaN;
  auto nanFrameTool = world;
  // The frame's own tool is not finite, which fails in the tool step of the frame conversion.
  nanFrameTool.toolDesc.toolInEndPosition.y = kInf;
  rn::CoordCalibrateByJointAngleAndTool base{};
  RUS::initCoordCalibrateByJointAngleAndToolDataType(base);
  const rn::Pos pos = homeWp_.cartPos.position;
  const rn::Ori ori = homeWp_.orientation;
  const rn::Pos nanPos{0.3, kNaN, 0.2};
  const rn::Ori nanOri{kNaN, 0, 0, 0};
  const rn::ToolInEndDesc nanTool = toolOf(rn::Pos{0, 0, kInf});
  const double nanJointArray[6] = {0, kNaN, 0, 0, 0, 0};
  const double nanVector[3] = {0, kInf, 0};

  // Sentinels, checked after each case, that show no failing call wrote an output.
  rn::Pos p{7, 7, 7};
  rn::Ori q{7, 7, 7, 7};
  rn::wayPoint_S wp{};
  wp.jointpos[0] = 7;
  std::vector<rn::wayPoint_S> all(2);
  double out[3] = {7, 7, 7};
  rn::wayPoint_S nanFlange = homeWp_;
  nanFlange.cartPos.position.x = kNaN;

  struct Case {
    const char* what;
    int code;
    std::vector<std::string> lines;  // every line written, all at LL_ERROR
    std::function<int()> call;
  };
  // Where one failing call runs inside another, the inner call's line comes first and each caller
  // adds its own. The world-frame vector conversion therefore writes three lines. The
  // relative-move cases map false to 0 so that they fit the int code.
  const std::vector<Case> cases = {
      {"robotFk",
       rn::ErrCode_ParamError,
       {"sdk log: robotFk joint angles missing or not finite."},
       [&] { return RUS::robotFk(nanJointArray, 6, wp); }},
      {"robotIk reference",
       rn::ErrCode_ParamError,
       {"sdk log: robotIk reference angles missing or pose not finite."},
       [&] { return RUS::robotIk(nanJointArray, pos, ori, wp); }},
      {"robotIk position",
       rn::ErrCode_ParamError,
       {"sdk log: robotIk reference angles missing or pose not finite."},
       [&] { return RUS::robotIk(home_, nanPos, ori, wp); }},
      {"robotIk all",
       rn::ErrCode_ParamError,
       {"sdk log: robotIk pose not finite."},
       [&] { return RUS::robotIk(pos, nanOri, all); }},
      {"ik on tcp, tool",
       rn::ErrCode_UserToBaseConvertFailed,
       {"sdk log: user2BaseCoordinate() tool pose or tool is not finite."},
       [&] { return RUS::robotServiceIkBasedOnTcp(home_, pos, ori, nanTool, wp); }},
      {"ik on tcp, reference",
       rn::ErrCode_ParamError,
       {"sdk log: robotIk reference angles missing or pose not finite."},
       [&] { return RUS::robotServiceIkBasedOnTcp(nanJointArray, pos, ori, kNoneTool, wp); }},
      {"base2User flange",
       rn::ErrCode_BaseToUserConvertFailed,
       {"sdk log: base2UserCoordinate() flange pose or tool is not finite."},
       [&] { return RUS::base2UserCoordinate(nanPos, ori, world, kNoneTool, p, q); }},
      {"base2User tool",
       rn::ErrCode_BaseToUserConvertFailed,
       {"sdk log: base2UserCoordinate() flange pose or tool is not finite."},
       [&] { return RUS::base2UserCoordinate(pos, ori, base, nanTool, p, q); }},
      {"base2User frame joints",
       rn::ErrCode_ParamError,
       {"sdk log: robotFk joint angles missing or not finite.", "sdk log: CoordCalibrateTypeConvert Fk failed."},
       [&] { return RUS::base2UserCoordinate(pos, ori, nanJoints, kNoneTool, p, q); }},
      {"base2User frame tool",
       rn::ErrCode_ParamError,
       {"sdk log: base2BaseAdditionalTool flange pose or tool not usable.",
        "sdk log: CoordCalibrateTypeConvert baseToUserCoordinate error."},
       [&] { return RUS::base2UserCoordinate(pos, ori, nanFrameTool, kNoneTool, p, q); }},
      {"user2Base pose",
       rn::ErrCode_UserToBaseConvertFailed,
       {"sdk log: user2BaseCoordinate() tool pose or tool is not finite."},
       [&] { return RUS::user2BaseCoordinate(pos, nanOri, world, kNoneTool, p, q); }},
      {"user2Base tool",
       rn::ErrCode_UserToBaseConvertFailed,
       {"sdk log: user2BaseCoordinate() tool pose or tool is not finite."},
       [&] { return RUS::user2BaseCoordinate(pos, ori, base, nanTool, p, q); }},
      {"base2BaseAdditionalTool",
       rn::ErrCode_ParamError,
       {"sdk log: base2BaseAdditionalTool flange pose or tool not usable."},
       [&] { return RUS::base2BaseAdditionalTool(pos, nanOri, kNoneTool, p, q); }},
      {"base2BaseAdditionalTool, zero quaternion",
       rn::ErrCode_ParamError,
       {"sdk log: base2BaseAdditionalTool flange pose or tool not usable."},
       [&] {
         return RUS::base2BaseAdditionalTool(pos, rn::Ori{0, 0, 0, 0}, kNoneTool, p, q);
       }},
      {"userCoordPoint2BasePoint base",
       rn::ErrCode_UserToBaseConvertFailed,
       {"sdk log: userCoordPoint2BasePoint point is not finite."},
       [&] { return RUS::userCoordPoint2BasePoint(nanPos, base, p); }},
      {"userCoordPoint2BasePoint world",
       rn::ErrCode_UserToBaseConvertFailed,
       {"sdk log: user2BaseCoordinate() tool pose or tool is not finite.",
        "sdk log: userCoordPoint2BasePoint call userToBaseCoordinate failed."},
       [&] { return RUS::userCoordPoint2BasePoint(nanPos, world, p); }},
      {"offsetVector base",
       rn::ErrCode_UserToBaseConvertFailed,
       {"sdk log: offsetVectorUserCoord2Base vector is not finite."},
       [&] { return RUS::offsetVectorUserCoord2Base(nanVector, base, out); }},
      {"offsetVector world",
       rn::ErrCode_UserToBaseConvertFailed,
       {"sdk log: user2BaseCoordinate() tool pose or tool is not finite.",
        "sdk log: userCoordPoint2BasePoint call userToBaseCoordinate failed.",
        "sdk log: offsetVectorUserCoord2Base call userToBaseCoordinate failed."},
       [&] { return RUS::offsetVectorUserCoord2Base(nanVector, world, out); }},
      {"endPosition2BasePosition",
       rn::ErrCode_ParamError,
       {"sdk log: endPosition2BasePosition input is not usable."},
       [&] {
         // A flange whose position holds a NaN, with a usable offset and orientation.
         return RUS::endPosition2BasePosition(nanFlange, rn::Pos{0, 0, 0.1}, p, rn::Ori{1, 0, 0, 0});
       }},
      {"endPosition2BasePosition, zero quaternion",
       rn::ErrCode_ParamError,
       {"sdk log: endPosition2BasePosition input is not usable."},
       [&] {
         return RUS::endPosition2BasePosition(homeWp_, rn::Pos{0, 0, 0.1}, p, rn::Ori{0, 0, 0, 0});
       }},
      {"endOrientation2ToolOrientation",
       rn::ErrCode_ParamError,
       {"sdk log: endOrientation2ToolOrientation orientation is not finite."},
       [&] {
         // A copy, so that the call's first parameter can bind to a modifiable value.
         rn::Ori t = nanOri;
         return RUS::endOrientation2ToolOrientation(t, ori, q);
       }},
      {"toolOrientation2EndOrientation",
       rn::ErrCode_ParamError,
       {"sdk log: toolOrientation2EndOrientation orientation is not finite."},
       [&] {
         rn::Ori t{1, 0, 0, 0};
         return RUS::toolOrientation2EndOrientation(t, nanOri, q);
       }},
      {"relativeMoveAndRot motion",
       0,
       {"sdk log: relativeMoveAndRot relative motion is not finite."},
       [&] { return RUS::relativeMoveAndRot(wp, base, kNoneTool, nanPos, ori, p, q) ? 1 : 0; }},
      {"relativeMoveAndRot flange",
       0,
       {"sdk log: relativeMoveAndRot flange pose or tool is not finite."},
       [&] {
         rn::CoordCalibrateByJointAngleAndTool end = base;
         end.coordType = rn::EndCoordinate;
         return RUS::relativeMoveAndRot(nanFlange, end, kNoneTool, pos, rn::Ori{1, 0, 0, 0}, p, q) ? 1 : 0;
       }},
  };
  for (const Case& c : cases) {
    // A capture per case, so each one's lines are compared alone.
    ruko::test::LogCapture cap;
    EXPECT_EQ(c.call(), c.code) << c.what;
    std::vector<std::string> logged;
    for (const auto& line : cap.lines()) {
      EXPECT_EQ(line.level, LL_ERROR) << c.what << ": " << line.text;
      logged.push_back(line.text);
    }
    EXPECT_EQ(logged, c.lines) << c.what;
    expectPosNear(p, rn::Pos{7, 7, 7}, 0, c.what);
    EXPECT_EQ(q.w, 7) << c.what;
    EXPECT_EQ(wp.jointpos[0], 7) << c.what;
    // The all-solutions IK empties its vector whatever the outcome; nothing else touches it.
    EXPECT_EQ(all.size(), std::string(c.what) == "robotIk all" ? 0u : 2u) << c.what;
    // The vector is restored to two entries so that the next case starts alike.
    all.assign(2, rn::wayPoint_S{});
    // The vector output of the offset conversion is also never written by a failure.
    EXPECT_EQ(out[1], 7) << c.what;
  }
}

TEST_F(UtilServiceTest, PointsAndVectorsFromAUserFrame) {
  // X along base +Y, Y along base -X: the frame is turned 90 deg about Z.
  const rn::Pos offsets[3] = {{0, 0, 0}, {0, 0.06, 0}, {-0.05, 0, 0}};
  const auto frame =
      frameThrough(offsets, kNoneTool, rn::Origin_AnyPointOnPositiveXAxis_AnyPointOnFirstQuadrantOfXOYPlane);
  double v[3];
  const double x[3] = {1, 0, 0};
  // A vector ignores the frame's origin: user X comes out as base Y.
  ASSERT_EQ(RUS::offsetVectorUserCoord2Base(x, frame, v), 0);
  EXPECT_NEAR(v[0], 0, 1e-9);
  EXPECT_NEAR(v[1], 1, 1e-9);
  EXPECT_NEAR(v[2], 0, 1e-9);

  rn::Pos basePoint{};
  ASSERT_EQ(RUS::userCoordPoint2BasePoint(rn::Pos{0.1, 0.2, 0.3}, frame, basePoint), 0);
  // The 90-degree turn about Z maps (x, y, z) to (−y, x, z), so (0.1, 0.2, 0.3) becomes the origin
  // plus (−0.2, 0.1, 0.3).
  expectPosNear(basePoint, add(homeTcp(kNoneTool), rn::Pos{-0.2, 0.1, 0.3}), 1e-9, "user point in base");

  // The same points with the kind set to base frame, which copies vectors and points unchanged.
  rn::CoordCalibrateByJointAngleAndTool other = frame;
  other.coordType = rn::BaseCoordinate;
  const double y[3] = {0, 1, 0};
  ASSERT_EQ(RUS::offsetVectorUserCoord2Base(y, other, v), 0);
  EXPECT_EQ(v[1], 1);
  ASSERT_EQ(RUS::userCoordPoint2BasePoint(rn::Pos{0.1, 0.2, 0.3}, other, basePoint), 0);
  expectPosNear(basePoint, rn::Pos{0.1, 0.2, 0.3}, 0, "base frame copies");

  other.coordType = rn::EndCoordinate;
  ruko::test::LogCapture cap;
  // Both conversions refuse end frames with the parameter code; only the point conversion's own
  // line is checked.
  EXPECT_EQ(RUS::offsetVectorUserCoord2Base(y, other, v), rn::ErrCode_ParamError);
  EXPECT_EQ(cap.count("", LL_ERROR), 0);
  EXPECT_EQ(RUS::userCoordPoint2BasePoint(rn::Pos{0.1, 0.2, 0.3}, other, basePoint), rn::ErrCode_ParamError);
  EXPECT_EQ(cap.count("sdk log:Does not support end coordinate systems.", LL_ERROR), 1);
}

TEST_F(UtilServiceTest, EndPositionAndToolOrientation) {
  rn::wayPoint_S flange{};
  flange.cartPos.position = rn::Pos{0.3, 0, 0.5};
  flange.orientation = rn::Ori{1, 0, 0, 0};
  rn::Pos base{};
  // The flange is unrotated, yet the 0.1 m X offset comes out along base Y, so the quarter turn
  // passed last is applied to the offset.
  ASSERT_EQ(RUS::endPosition2BasePosition(flange, rn::Pos{0.1, 0, 0}, base, axisAngle(0, 0, 1, M_PI / 2)), 0);
  expectPosNear(base, rn::Pos{0.3, 0.1, 0.5}, 1e-15, "end position");

  rn::Ori tool = axisAngle(0.3, 1, 0.2, 0.9);
  const rn::Ori toolCopy = tool;
  const rn::Ori end = axisAngle(-1, 0.1, 0.5, 2.1);
  rn::Ori tcp{}, back{};
  ASSERT_EQ(RUS::endOrientation2ToolOrientation(tool, end, tcp), 0);
  // The TCP orientation is the flange orientation followed by the tool's, and the reverse call
  // recovers the flange orientation. The tool argument stays unchanged.
  expectSameRotation(tcp, mul(end, tool), 1e-15, "tool orientation");
  ASSERT_EQ(RUS::toolOrientation2EndOrientation(tool, tcp, back), 0);
  expectSameRotation(back, end, 1e-15, "back to the flange");
  EXPECT_EQ(tool.x, toolCopy.x) << "the tool orientation is not changed";
}

TEST_F(UtilServiceTest, RelativeMoves) {
  const rn::Pos pr{0.01, -0.02, 0.03};
  const rn::Ori qr = axisAngle(0.2, -0.4, 1, 0.3);
  rn::Pos p{};
  rn::Ori q{};
  rn::CoordCalibrateByJointAngleAndTool coord{};
  RUS::initCoordCalibrateByJointAngleAndToolDataType(coord);
  // In a base frame, the relative motion is returned exactly as given.
  ASSERT_TRUE(RUS::relativeMoveAndRot(homeWp_, coord, kNoneTool, pr, qr, p, q));
  expectPosNear(p, pr, 0, "base frame copies");
  EXPECT_EQ(q.z, qr.z);

  // The relative transform must move any base point x as the motion in the frame T
  // does: T.(qr, pr).T^-1 (x).
  const rn::Pos probe{0.3, -0.2, 0.4};
  auto expectConjugate = [&](const Rigid& T, const std::string& what) {
    const Rigid motion{qr, pr};
    const rn::Pos expected = T(motion(inverse(T)(probe)));
    expectPosNear(Rigid{q, p}(probe), expected, 1e-9, what);
  };

  // X runs towards base +Y, and the third point lies slightly above the frame origin to give the
  // tilt the next comment describes.
  const rn::Pos offsets[3] = {{0, 0, 0}, {0, 0.06, 0}, {-0.05, 0, 0.01}};
  const rn::ToolInEndDesc frameTool = toolOf(rn::Pos{0, 0, 0.1});
  coord = frameThrough(offsets, frameTool, rn::Origin_AnyPointOnPositiveXAxis_AnyPointOnFirstQuadrantOfXOYPlane);
  ASSERT_TRUE(RUS::relativeMoveAndRot(homeWp_, coord, kNoneTool, pr, qr, p, q));
  // The frame: origin at the first point, X towards the second (base Y), Z along
  // (0, 1, 0) x (-0.05, 0, 0.01): a quarter turn about Z, then a tilt about Y.
  const rn::Pos origin = homeTcp(frameTool);
  const rn::Ori frameOri = axisAngle(0, 0, 1, M_PI / 2);
  const rn::Ori tilt = axisAngle(0, 1, 0, std::atan2(0.01, 0.05));
  expectConjugate(Rigid{mul(tilt, frameOri), origin}, "user frame");

  coord.coordType = rn::EndCoordinate;
  coord.toolDesc = toolOf(rn::Pos{0.01, 0, 0.12}, axisAngle(1, 0, 0, 0.4));
  ASSERT_TRUE(RUS::relativeMoveAndRot(homeWp_, coord, kNoneTool, pr, qr, p, q));
  const Rigid flange{homeWp_.orientation, homeWp_.cartPos.position};
  // In an end frame with a tool, the motion is expressed in the tool frame: the flange pose
  // followed by the tool's offset and rotation.
  const Rigid toolFrame{mul(flange.q, coord.toolDesc.toolInEndOrientation), flange(coord.toolDesc.toolInEndPosition)};
  expectConjugate(toolFrame, "tool frame");

  // End frame on the none tool with a real tool: the absolute flange target, w + 6.
  coord.toolDesc = kNoneTool;
  const rn::ToolInEndDesc real = toolOf(rn::Pos{0, 0.02, 0.15});
  // The frame's tool is none but the work tool is real.
  ASSERT_TRUE(RUS::relativeMoveAndRot(homeWp_, coord, real, pr, qr, p, q));
  EXPECT_GT(q.w, 5);
  const rn::Ori target = mul(homeWp_.orientation, qr);
  // Removing the marker of 6 leaves the flange target orientation, which is flange times the
  // relative rotation.
  const rn::Ori unmarked{q.w - 6.0, q.x, q.y, q.z};
  expectSameRotation(unmarked, target, 1e-12, "target orientation");
  // The TCP moves by the relative offset rotated into flange axes; the returned flange position
  // must carry the tool to that point.
  const rn::Pos newTcp = add(flange(real.toolInEndPosition), apply(homeWp_.orientation, pr));
  expectPosNear(add(p, apply(target, real.toolInEndPosition)), newTcp, 1e-12, "target flange carries the TCP");

  // Both none: the motion in the flange frame.
  ASSERT_TRUE(RUS::relativeMoveAndRot(homeWp_, coord, kNoneTool, pr, qr, p, q));
  // Without a real tool there is no marker: w stays at most 1 up to rounding.
  EXPECT_LT(q.w, 1.0 + 1e-12);
  expectConjugate(flange, "flange frame");
}

// ---- The teach-move request of a frame taught by joint angles ---------------------------

TEST_F(UtilServiceTest, TeachMoveRequestCarriesTheFrameAsForwardKinematics) {
  // Only the fields the request needs, with identity orientations set so none is a zero
  // quaternion.
  RobotMoveProfile profile{};
  profile.moveMode = MODEP;
  profile.subMoveMode = rn::CARTESIAN_MOVEP;
  profile.toolInEndOrientation = {1, 0, 0, 0};
  profile.relativeMove.relativeOrientation.orientation = {1, 0, 0, 0};
  const rn::Pos offsets[3] = {{0, 0, 0}, {0.06, 0, 0}, {0, 0.05, 0}};
  const rn::ToolInEndDesc tool = toolOf(rn::Pos{0.01, 0, 0.1}, axisAngle(0, 0, 1, 0.2));
  auto frame = frameThrough(offsets, tool, rn::Origin_AnyPointOnPositiveZAxis_AnyPointOnFirstQuadrantOfZOXPlane);

  char* data = nullptr;
  int size = 0;
  // The encoder allocates the buffer and the caller frees it with delete[].
  ASSERT_TRUE(ProtoEncodeDecode::getRequest_robotTeachMove(&data, &size, profile, frame));
  ruko::robot::common::RobotTeachMove message;
  ASSERT_TRUE(message.ParseFromArray(data, size));
  delete[] data;
  // The message carries the frame kind, one method, three waypoints and one tool.
  EXPECT_EQ(message.coordinatesystemtype(), rn::WorldCoordinate);
  ASSERT_EQ(message.calibratemathod_size(), 1);
  EXPECT_EQ(message.calibratemathod(0), rn::Origin_AnyPointOnPositiveZAxis_AnyPointOnFirstQuadrantOfZOXPlane);
  ASSERT_EQ(message.calibrateroadpointvector_size(), 3);
  for (int i = 0; i < 3; ++i) {
    rn::wayPoint_S sent{}, expected{};
    ASSERT_TRUE(ProtoEncodeDecode::roadPointTypeConversion(message.calibrateroadpointvector(i), sent));
    // Each waypoint sent is the forward kinematics of its taught joints, matching exactly in
    // position and with the joints copied.
    ASSERT_EQ(RUS::robotFk(frame.wayPointArray[i].jointPos, 6, expected), 0);
    expectPosNear(sent.cartPos.position, expected.cartPos.position, 0, "waypoint " + std::to_string(i));
    EXPECT_EQ(sent.orientation.x, expected.orientation.x);
    expectJointsNear(sent.jointpos, frame.wayPointArray[i].jointPos, 0, "waypoint joints");
  }
  ASSERT_EQ(message.toolinenddesc_size(), 1);
  EXPECT_EQ(message.toolinenddesc(0).toolinendposition().z(), 0.1);
  EXPECT_EQ(message.toolinenddesc(0).toolinendorientation().z(), tool.toolInEndOrientation.z);

  // A NaN joint makes the FK of a waypoint fail, and with it the encoding.
  frame.wayPointArray[2].jointPos[0] = kNaN;
  ruko::test::LogCapture quiet;
  // A non-null pointer and a non-zero size beforehand, so that the failing call can be seen to
  // reset both.
  data = reinterpret_cast<char*>(&size);
  EXPECT_FALSE(ProtoEncodeDecode::getRequest_robotTeachMove(&data, &size, profile, frame));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0);
}

}  // namespace
