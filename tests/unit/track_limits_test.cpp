// The limits a track must meet (each edge inclusive or strict as the contract gives it), the joint filter, the
// split at reversals and the chain of them. The services have no controller here: the fallback range holds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "geometry/robotutilservice.h"
#include "log_capture.h"
#include "track/tarvekservices.h"
#include "util/globalutil.h"

namespace {

using namespace ruko_robot_namespace;
using Point = TarvekServices::FlangeAndToolInfo;

// Kept to full double precision because the filter test below derives its coefficients from it and
// compares them exactly.
constexpr double kPi = 3.141592653589793;
// The bound the services report for every joint while no controller is attached. The tests compare
// it with EXPECT_EQ, so it must match the services' value bit for bit; its failure line prints the
// range as [-174.000,174.000].
constexpr double kRange = 3.036872898470133;

// The tool pose is set directly and the flange waypoint comes from forward kinematics of a fixed
// configuration in which only joint 1 varies. The tests can therefore push a joint limit through
// `joint1` alone, independently of where the tool point lies.
Point pointAt(double x, double y, double z, double joint1 = 0.0) {
  Point p{};
  p.endPosition = Pos{x, y, z};
  p.endOrientation = Ori{1, 0, 0, 0};
  const double q[6] = {joint1, -0.3, 1.6, 0.3, 1.5, 0.2};
  RobotUtilService::robotFk(q, 6, p.flangeWayPoint);
  return p;
}

// Each test gets its own log capture and services built on a null controller, so the limits start
// at the fallback range every time.
class TrackLimits : public ::testing::Test {
 protected:
  ruko::test::LogCapture log;
  TarvekServices services{nullptr};
};

TEST_F(TrackLimits, WithoutControllerTheFallbackRangeHoldsAndNothingIsReportedAsFailed) {
  for (int j = 0; j < 6; ++j) {
    EXPECT_EQ(services.jointRangeMinLimit()[j], -kRange);
    EXPECT_EQ(services.jointRangeMaxLimit()[j], kRange);
  }
  // Loading the limits without a controller returns a non-success code but leaves the range in
  // place, as the loop after it checks.
  EXPECT_NE(services.safeLimitParamInit(), ErrnoSucc);
  // Nothing was asked, so nothing failed: neither construction nor the call writes the failure line.
  EXPECT_EQ(log.count("sdk log: Get movep joint range failed."), 0);
  for (int j = 0; j < 6; ++j) {
    EXPECT_EQ(services.jointRangeMinLimit()[j], -kRange);
    EXPECT_EQ(services.jointRangeMaxLimit()[j], kRange);
  }
}

TEST_F(TrackLimits, JointRangeBoundsPass) {
  struct Case {
    double value;
    bool passes;
  };
  // Each bound itself passes and the next representable double beyond it fails, so both edges are
  // inclusive. A NaN angle must fail as well.
  const Case cases[] = {
      {kRange, true},
      {-kRange, true},
      {std::nextafter(kRange, 4.0), false},
      {std::nextafter(-kRange, -4.0), false},
      {std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (const Case& c : cases) {
    for (int joint = 0; joint < 6; ++joint) {
      double q[6] = {0, 0, 0, 0, 0, 0};
      q[joint] = c.value;
      // Cleared per call, so the expectation below sees only the line written by this check.
      log.clear();
      EXPECT_EQ(services.isMeetJointRangeLimit(q), c.passes) << c.value << " joint " << joint;
      // The line names the joint 1-based; the value printed after `val:` is not checked.
      EXPECT_EQ(log.contains("Joint angle not meet limit range. id[1-6][-174.000,174.000]:" +
                                 std::to_string(joint + 1) + "  val:",
                             LL_ERROR),
                !c.passes);
    }
  }
}

TEST_F(TrackLimits, JointStepOfExactlyTheLimitPasses) {
  const double a[6] = {0, 0, 0, 0, 0, 0};
  const double exact[6] = {0, 0, 3.141278494324434, 0, 0, 0};
  const double pi[6] = {0, 0, 0, 0, kPi, 0};
  // A step exactly equal to the limit passes, so that edge is inclusive. A step of pi on joint 5
  // fails, and the line gives the 1-based joint and the values in degrees.
  EXPECT_TRUE(services.isMeetJointAngleDiffLimit(a, exact));
  EXPECT_FALSE(services.isMeetJointAngleDiffLimit(a, pi));
  EXPECT_TRUE(log.contains("JointAngleDiffLimit NG:[ID(1-6)]:5 0.00, 180.00, 180.00", LL_ERROR));
}

TEST_F(TrackLimits, ToolStepMustStayBelowOneHundredMillimetres) {
  // A step of 0.09 m passes and exactly 0.1 m fails, so this edge is strict. The line prints the
  // distance in millimetres and both positions in metres.
  EXPECT_TRUE(services.isMeetDistDiffLimit(Pos{0, 0, 0}, Pos{0.09, 0, 0}));
  EXPECT_FALSE(services.isMeetDistDiffLimit(Pos{0, 0, 0}, Pos{0.1, 0, 0}));
  EXPECT_TRUE(log.contains("Dist diff:100.000", LL_ERROR));
  EXPECT_TRUE(log.contains("position1:0.000 0.000 0.000  position2:0.100 0.000 0.000  ", LL_ERROR));

  // Steps of 0.1 m between points 0 and 1, which fails, and 0.09 m between points 1 and 2, which
  // passes. After the first point is removed, the remaining track passes.
  std::vector<Point> track = {pointAt(0.3, 0.1, 0.3), pointAt(0.3, 0.0, 0.3), pointAt(0.3, 0.09, 0.3)};
  EXPECT_FALSE(services.isMeetLimit(track));
  EXPECT_TRUE(log.contains("tool point cannot meet the dist limit, index:0 1", LL_ERROR));
  track.erase(track.begin());
  EXPECT_TRUE(services.isMeetLimit(track));
}

TEST_F(TrackLimits, TrackChecksReportTheFirstViolation) {
  // Joint 1 at 3.1 rad takes point 1 out of the range; the line gives its index and the angle in
  // degrees.
  std::vector<Point> track = {pointAt(0.3, 0, 0.3), pointAt(0.31, 0, 0.3, 3.1), pointAt(0.32, 0, 0.3)};
  EXPECT_FALSE(services.isMeetLimit(track));
  EXPECT_TRUE(log.contains("Does not meet the joint range limit, index:1 joint:177.617", LL_ERROR));
  // Every point is now in range, but joint 1 jumps from 3.0 to -0.2 rad between points 1 and 2.
  // That 3.2 rad step exceeds the step limit found above, so the pair is reported.
  track[1] = pointAt(0.31, 0, 0.3, 3.0);
  track[2] = pointAt(0.32, 0, 0.3, -0.2);
  EXPECT_FALSE(services.isMeetLimit(track));
  EXPECT_TRUE(log.contains("Does not meet the joint angle diff limit, index:1 2", LL_ERROR));
  // An empty track and a single point have no pair to compare, and both pass.
  EXPECT_TRUE(services.isMeetLimit({}));
  EXPECT_TRUE(services.isMeetLimit({pointAt(0.3, 0, 0.3)}));
}

TEST_F(TrackLimits, LimitsMayBeReplacedWhileAnotherThreadChecksATrack) {
  std::vector<Point> track;
  // Fifty points 1 mm apart with constant joints, inside every limit.
  for (int i = 0; i < 50; ++i) track.push_back(pointAt(0.3 + 0.001 * i, 0, 0.3));
  // The limits are reloaded repeatedly on another thread while this one checks the track. Every
  // check must still pass throughout.
  std::thread login([&] {
    for (int i = 0; i < 200; ++i) services.safeLimitParamInit();
  });
  for (int i = 0; i < 200; ++i) EXPECT_TRUE(services.isMeetLimit(track));
  login.join();
}

// ---- Filter ---------------------------------------------------------------------------------------------------

TEST_F(TrackLimits, FilterRunsEachJointThroughTheLowPassAndRecomputesTheFlange) {
  std::vector<Point> track;
  // Tool points 10 mm apart while joint 1 alternates 0, 0.05, 0, … so the low-pass has something
  // to smooth.
  for (int i = 0; i < 6; ++i) track.push_back(pointAt(0.3 + 0.01 * i, 0, 0.3, (i % 2) * 0.05));
  // The unfiltered copy, used to show that the tool pose is left as read.
  const std::vector<Point> raw = track;
  TarvekServices::trackFilter(track);

  // Second-order low-pass, 12 Hz at 200 Hz, damping 0.668, worked out by hand for joint 1's sequence
  // 0, 0.05, 0, 0.05, 0, 0.05: the coefficients come from single-precision steps.
  const float w = static_cast<float>(2 * kPi * 12 / 200);
  const float b = w * w;
  const float c = static_cast<float>(static_cast<double>(b) + (4 + w * (4 * 0.668)));
  const double b0 = static_cast<double>(b / c);
  const double a1 = static_cast<double>((2 * b - 8) / c);
  const double a2 = (static_cast<double>(b) + (4 - 4 * w * 0.668)) / static_cast<double>(c);
  const double x[6] = {0, 0.05, 0, 0.05, 0, 0.05};
  // The first two outputs are taken unchanged and the recurrence runs from the third sample. The
  // comparison below is exact, so the order of this arithmetic must not be changed.
  double y[6] = {0, 0.05};
  for (int i = 2; i < 6; ++i) y[i] = b0 * x[i] + 2 * b0 * x[i - 1] + b0 * x[i - 2] - a1 * y[i - 1] - a2 * y[i - 2];
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(track[i].flangeWayPoint.jointpos[0], y[i]) << i;
    // Constant joints stay constant; the tool pose read is kept; the flange follows the filtered joints.
    EXPECT_NEAR(track[i].flangeWayPoint.jointpos[2], 1.6, 1e-6) << i;
    EXPECT_EQ(track[i].endPosition.x, raw[i].endPosition.x);
    wayPoint_S fk{};
    RobotUtilService::robotFk(track[i].flangeWayPoint.jointpos, 6, fk);
    EXPECT_EQ(track[i].flangeWayPoint.cartPos.position.y, fk.cartPos.position.y);
  }

  // A single point gives the filter no history: joint 1 keeps its value exactly.
  std::vector<Point> one = {pointAt(0.3, 0, 0.3, 0.1)};
  TarvekServices::trackFilter(one);
  EXPECT_EQ(one[0].flangeWayPoint.jointpos[0], 0.1);
}

// ---- Split ----------------------------------------------------------------------------------------------------

struct SplitCase {
  const char* name;
  std::vector<Pos> points;
  std::vector<int> expected;
};

// A track turning by `degrees` at its third point.
std::vector<Pos> turn(double degrees) {
  const double a = degrees / 180 * kPi;
  // The last segment leaves the third point at `degrees` from the +X direction of the first two
  // segments.
  return {{0, 0, 0}, {0.01, 0, 0}, {0.02, 0, 0}, {0.02 + 0.01 * std::cos(a), 0.01 * std::sin(a), 0}};
}

TEST_F(TrackLimits, SplitAtReversalsOnly) {
  // Each result starts at 0 and ends at the last index, with the reversal indices between them. A
  // right angle does not split, a turn of 175.1 degrees splits and 174.9 does not. Steps within
  // 1e-5 are passed over, as the repeated and tiny cases show. One point gives {0, 0} and none
  // gives an empty result.
  const SplitCase cases[] = {
      {"out and back", {{0, 0, 0}, {0.01, 0, 0}, {0.02, 0, 0}, {0.03, 0, 0}, {0.02, 0, 0}, {0.01, 0, 0}}, {0, 3, 5}},
      {"right angle", {{0, 0, 0}, {0.01, 0, 0}, {0.01, 0.01, 0}, {0.01, 0.02, 0}}, {0, 3}},
      {"repeated at the turn",
       {{0, 0, 0}, {0.01, 0, 0}, {0.02, 0, 0}, {0.02, 0, 0}, {0.02, 0, 0.000005}, {0.01, 0, 0}},
       {0, 4, 5}},
      {"all within 1e-5", {{0, 0, 0}, {0.000005, 0, 0}, {0, 0.000009, 0}, {0, 0, 0}}, {0, 3}},
      {"turn of 175.1 degrees", turn(175.1), {0, 2, 3}},
      {"turn of 174.9 degrees", turn(174.9), {0, 3}},
      {"two reversals", {{0, 0, 0}, {0.01, 0, 0}, {0, 0, 0}, {0.01, 0, 0}}, {0, 1, 2, 3}},
      {"one point", {{0, 0, 0}}, {0, 0}},
      {"none", {}, {}},
  };
  for (const SplitCase& c : cases) {
    std::vector<Point> track;
    for (const Pos& p : c.points) {
      Point point{};
      point.endPosition = p;
      track.push_back(point);
    }
    // Seeded with a stale entry to show that the split replaces the vector's contents rather than
    // appending.
    std::vector<int> split = {42};
    TarvekServices::trackSplit(track, split);
    EXPECT_EQ(split, c.expected) << c.name;
  }
  // The out-and-back case reverses at index 3, which is also logged at debug level.
  EXPECT_TRUE(log.contains("movep split indx: 3", LL_DEBUG));
}

// ---- The chain ------------------------------------------------------------------------------------------------

TEST_F(TrackLimits, ChainOrdersItsResults) {
  std::vector<int> split;
  std::vector<Point> two = {pointAt(0.3, 0, 0.3), pointAt(0.31, 0, 0.3)};
  // Two points and none are refused with the size error. A single point passes the size check and
  // reaches the pre-filter limit check instead.
  EXPECT_EQ(services.trackSmoothAndSafeCheck(two, true, true, true, split), ErrCode_MotionWaypointVetorSizeError);
  std::vector<Point> none;
  EXPECT_EQ(services.trackSmoothAndSafeCheck(none, true, true, true, split), ErrCode_MotionWaypointVetorSizeError);
  std::vector<Point> outOfRange = {pointAt(0.3, 0, 0.3, 3.1)};
  EXPECT_EQ(services.trackSmoothAndSafeCheck(outOfRange, true, true, true, split), ErrCode_Failed);
  EXPECT_TRUE(log.contains("Trajectory before filtering does not meet the limit.", LL_ERROR));

  std::vector<Point> track;
  // Tool X goes 0, 1, 2, 3, 2, 1 cm, reversing at index 3, while joint 1 ramps by 0.001 rad per
  // point.
  for (int i = 0; i < 6; ++i) track.push_back(pointAt(0.3 + 0.01 * (i < 4 ? i : 6 - i), 0, 0.3, 0.001 * i));
  std::vector<Point> copy = track;
  // With every flag set, the split is {0, 3, 5} and joint 1 is filtered. With the second and third
  // flags false, only the first and last indices remain and joint 1 is untouched.
  EXPECT_EQ(services.trackSmoothAndSafeCheck(copy, true, true, true, split), ErrnoSucc);
  EXPECT_EQ(split, (std::vector<int>{0, 3, 5}));
  EXPECT_NE(copy[5].flangeWayPoint.jointpos[0], track[5].flangeWayPoint.jointpos[0]) << "filtered";
  copy = track;
  EXPECT_EQ(services.trackSmoothAndSafeCheck(copy, true, false, false, split), ErrnoSucc);
  EXPECT_EQ(split, (std::vector<int>{0, 5}));
  EXPECT_EQ(copy[5].flangeWayPoint.jointpos[0], track[5].flangeWayPoint.jointpos[0]) << "not filtered";

  // A raw track that breaks a limit fails before it is filtered.
  copy = track;
  // A step of 5.8 rad on joint 1 between points 2 and 3 breaks the step limit on the raw track.
  copy[2] = pointAt(0.32, 0, 0.3, -2.9);
  copy[3] = pointAt(0.33, 0, 0.3, 2.9);
  EXPECT_EQ(services.trackSmoothAndSafeCheck(copy, true, true, true, split), ErrCode_Failed);
  EXPECT_TRUE(log.contains("Does not meet the joint angle diff limit, index:2 3"));

  // One that only the filter's overshoot takes out of the joint range fails after filtering.
  log.clear();
  copy.clear();
  // Joint 1 jumps from 0 to 3.03 rad at index 2. That value is inside the range and the step is
  // below the step limit, so the raw check passes and only the filtered track, which overshoots
  // the range, fails.
  for (int i = 0; i < 40; ++i) copy.push_back(pointAt(0.3 + 0.001 * i, 0, 0.3, i < 2 ? 0.0 : 3.03));
  EXPECT_EQ(services.trackSmoothAndSafeCheck(copy, true, true, true, split), ErrCode_Failed);
  EXPECT_FALSE(log.contains("Trajectory before filtering does not meet the limit."));
  EXPECT_TRUE(log.contains("Trajectory filted does not meet the limit.", LL_ERROR));
}

}  // namespace
