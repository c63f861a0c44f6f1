// Pose files and pose lists into track points: the line readers' rules, the IK chain seeded by each
// predecessor, the jump filter of the facade's reader and what each failure leaves behind. Every file is
// written by the test from forward kinematics of a known joint path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/robotutilservice.h"
#include "log_capture.h"
#include "ruko_sdk/serviceinterface.h"
#include "track/tarvekservices.h"
#include "util/globalutil.h"
#include "util/number_fields.h"

namespace {

using namespace ruko_robot_namespace;
using Point = TarvekServices::FlangeAndToolInfo;

constexpr double kPi = 3.141592653589793;
// Multiplying a radian value by kDeg gives degrees: pi/2 becomes 90.
constexpr double kDeg = 180 / kPi;
// Reference joint angles: the start of every joint path and the seed for the first IK solution in
// each reader.
const double kHome[6] = {0.1, -0.3, 1.6, 0.3, 1.5, 0.2};

ToolInEndDesc tool() {
  // Tool offset of 10, -20 and 120 mm from the flange; files are written and read with this same
  // tool, so poses round-trip.
  return ToolInEndDesc{Pos{0.01, -0.02, 0.12}, Ori{1, 0, 0, 0}};
}

// The known joint path: kHome with every joint moving a little per point.
std::vector<std::vector<double>> jointPath(int n) {
  std::vector<std::vector<double>> path;
  for (int i = 0; i < n; ++i) {
    std::vector<double> q(kHome, kHome + 6);
    // Even-indexed joints rise and odd-indexed joints fall by 0.004 rad per point, so point 11 is
    // 0.044 rad from kHome on every joint.
    for (int j = 0; j < 6; ++j) q[j] += 0.004 * i * (j % 2 == 0 ? 1 : -1);
    path.push_back(q);
  }
  return path;
}

PositionAndQuaternion toolPoseOf(const std::vector<double>& q) {
  wayPoint_S flange{};
  // EXPECT rather than ASSERT, since ASSERT cannot be used in a function returning a value; a
  // failure is recorded and the helper still returns.
  EXPECT_EQ(RobotUtilService::robotFk(q.data(), 6, flange), ErrnoSucc);
  PositionAndQuaternion pose{};
  // Turns the flange pose into the tool-tip pose, the pose the files describe.
  EXPECT_EQ(RobotUtilService::base2BaseAdditionalTool(flange.cartPos.position, flange.orientation, tool(),
                                                      pose.position, pose.quaternion),
            ErrnoSucc);
  return pose;
}

// Roll-pitch-yaw (R = Rz Ry Rx) of a unit quaternion, double precision.
Rpy rpyOf(const Ori& q) {
  // Only the matrix entries needed for the three angles are built; asin(-r20) gives the pitch
  // within plus or minus 90 degrees, and roll and yaw come from atan2 of entry pairs.
  const double r00 = 1 - 2 * (q.y * q.y + q.z * q.z);
  const double r10 = 2 * (q.x * q.y + q.w * q.z);
  const double r20 = 2 * (q.x * q.z - q.w * q.y);
  const double r21 = 2 * (q.y * q.z + q.w * q.x);
  const double r22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  return Rpy{std::atan2(r21, r22), std::asin(-r20), std::atan2(r10, r00)};
}

std::string rpyLine(const PositionAndQuaternion& pose) {
  const Rpy rpy = rpyOf(pose.quaternion);
  char line[256];
  // Millimetres and degrees with twelve decimals, blank separated: the layout of
  // POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT.
  std::snprintf(line, sizeof line, "%.12f %.12f %.12f %.12f %.12f %.12f", pose.position.x * 1000,
                pose.position.y * 1000, pose.position.z * 1000, rpy.rx * kDeg, rpy.ry * kDeg, rpy.rz * kDeg);
  return line;
}

std::string quaternionLine(const PositionAndQuaternion& pose) {
  char line[256];
  // Metres, then w, x, y, z, comma separated; %.17g prints enough digits for each double to read
  // back exactly.
  std::snprintf(line, sizeof line, "%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g", pose.position.x, pose.position.y,
                pose.position.z, pose.quaternion.w, pose.quaternion.x, pose.quaternion.y, pose.quaternion.z);
  return line;
}

// Gives each test a fresh temporary directory, and removes every file written through write() and
// then the directory.
class TrackFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ruko_track_XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the created directory's name.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    for (const std::string& f : files) std::remove(f.c_str());
    // rmdir only removes an empty directory, so the recorded files are removed first.
    rmdir(dir.c_str());
  }
  std::string write(const std::string& content) {
    // Names follow the count of files written so far (t0.txt, t1.txt, ...), so one test can write
    // several files without collisions.
    const std::string path = dir + "/t" + std::to_string(files.size()) + ".txt";
    FILE* f = std::fopen(path.c_str(), "w");
    EXPECT_NE(f, nullptr);
    // The content is written as given; the empty string gives an empty file.
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    files.push_back(path);
    return path;
  }
  // One line per joint-path point, each the tool pose from FK; any type other than the RPY one
  // gets the quaternion layout.
  std::string poseFile(int n, POSITION_ORIENTATION_TYPE type) {
    std::string text;
    for (const auto& q : jointPath(n)) {
      const PositionAndQuaternion pose = toolPoseOf(q);
      text += (type == POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT ? rpyLine(pose) : quaternionLine(pose)) + "\n";
    }
    return text;
  }

  ruko::test::LogCapture log;
  std::string dir;
  std::vector<std::string> files;
};

// ---- Line readers -------------------------------------------------------------------------------------------

struct RpyLineCase {
  const char* line;
  bool tarvekAccepts;  // exactly six after collapsing blanks
  bool freeAccepts;    // at least six, the caller having collapsed blanks
};

TEST(TrackLineReaders, EachReaderKeepsItsOwnCountRule) {
  const RpyLineCase cases[] = {
      {"  100   200 300 0 90 0 ", true, true},   {"100 200 300 0 90 0 7", false, true},
      {"100\t200\t300\t0\t90\t0", false, false}, {"", false, false},
      {"100 200 300 0 90", false, false},        {"100 200 300 0 90 abc", true, true},
      {"100 200 300 0 90 0\r", true, true},
  };
  for (const RpyLineCase& c : cases) {
    ruko::test::LogCapture log;
    Pos p{};
    Rpy r{};
    // Tabs are not the separator, so the tab line is one field for both readers, while "abc" still
    // counts as a field; seven fields pass only the facade reader.
    EXPECT_EQ(TarvekServices::StringToPositionAndRpy(c.line, ' ', p, r), c.tarvekAccepts) << '"' << c.line << '"';
    EXPECT_EQ(log.contains("StringToPositionAndRpy failed, doubleVector.size=", LL_ERROR), !c.tarvekAccepts);
    // Collapsing turns the leading, trailing and repeated blanks of the first case into single
    // separators.
    std::string collapsed = commonUtil::removeSurplusSpaces(c.line);
    Pos p2{};
    Rpy r2{};
    EXPECT_EQ(ServiceInterface::StringToPositionAndRpy(collapsed, p2, r2), c.freeAccepts) << '"' << c.line << '"';
  }
  ruko::test::LogCapture log;
  Pos p{};
  Rpy r{};
  ASSERT_TRUE(TarvekServices::StringToPositionAndRpy("  100   200 300 0 90 0 ", ' ', p, r));
  // Millimetres come back as metres: 100 becomes 0.1.
  EXPECT_EQ(p.x, 0.1);
  EXPECT_EQ(p.y, 0.2);
  EXPECT_EQ(p.z, 0.3);
  EXPECT_EQ(r.rx, 0.0);
  // Degrees become radians as 90/180*pi, matched exactly.
  EXPECT_EQ(r.ry, 90.0 / 180 * kPi);
  EXPECT_EQ(r.rz, 0.0);
  EXPECT_FALSE(TarvekServices::StringToPositionAndRpy("1 2 3 4 5 6 7", ' ', p, r));
  // The failure line carries the field count, 7 here.
  EXPECT_TRUE(log.contains("StringToPositionAndRpy failed, doubleVector.size=7"));
}

TEST(TrackLineReaders, QuaternionLineNeedsExactlySevenFields) {
  struct Case {
    const char* line;
    int size;  // -1: accepted
  };
  const Case cases[] = {
      {"0.1, 0.2, 0.3, 1, 0, 0, 0", -1},
      {"0.1,0.2,0.3,1,0,0,0,", -1},
      {"0.1,0.2,0.3,1,0,0", 6},
      {"0.1,0.2,0.3,1,0,0,0,5", 8},
      {"", 0},
      {"0.1 0.2 0.3 1 0 0 0", 1},
  };
  for (const Case& c : cases) {
    ruko::test::LogCapture log;
    Pos p{};
    Ori q{};
    // A trailing comma adds no field and blanks after commas are accepted, but a blank-separated
    // line reads as a single field.
    EXPECT_EQ(TarvekServices::StringToPositionAndQuaternion(c.line, ',', p, q), c.size < 0) << c.line;
    if (c.size >= 0) {
      EXPECT_TRUE(log.contains("StringToPositionAndQuaternion failed, doubleVector.size=" + std::to_string(c.size)))
          << c.line;
    } else {
      EXPECT_EQ(p.x, 0.1);
      EXPECT_EQ(p.z, 0.3);
      EXPECT_EQ(q.w, 1.0);
    }
  }
}

// The in-place number fields against the plain reading (std::getline at the separator, atof of each field),
// on texts where reading the line in place could run past a field: white space before a blank separator, a
// separator that can belong to a number.
TEST(TrackLineReaders, NumberFieldsReadAsGetlineAndAtof) {
  // Texts chosen to trip an in-place reader: leading blanks and tabs, separators that occur inside
  // numbers, empty fields, nan, inf, hex floats, carriage returns and signs.
  const char* texts[] = {"1 2 3", " \t 5 6", "\t 7",    "1.5.2.5", "12131", "1e5,2e-3,", ",,",
                         "  ",    "",        "nan inf", "0x1p3 4", "1\r",   "-.5 +.5",   "1,\t,2"};
  // '.' and '1' are characters of numbers themselves, so splitting at them cuts numbers apart the
  // way getline would.
  const char separators[] = {' ', ',', '.', '1', '\t'};
  for (const char* text : texts) {
    for (char separator : separators) {
      std::vector<double> expected;
      std::istringstream in(text);
      std::string field;
      while (std::getline(in, field, separator)) expected.push_back(std::atof(field.c_str()));
      const std::string line(text);
      double values[16];
      // At most 16 values are written; no text here has that many fields.
      const size_t count = ruko::splitNumbers(line.c_str(), line.size(), separator, values, 16);
      ASSERT_EQ(count, expected.size()) << '"' << text << "\" at '" << separator << "'";
      for (size_t i = 0; i < count; ++i) {
        // NaN is checked with isnan, since NaN never equals itself.
        if (std::isnan(expected[i])) {
          EXPECT_TRUE(std::isnan(values[i]));
        } else {
          EXPECT_EQ(values[i], expected[i]) << '"' << text << "\" at '" << separator << "' field " << i;
        }
      }
      if (separator == ' ') {
        // Blank-separated fields are those of the collapsed text.
        const std::string collapsed = commonUtil::removeSurplusSpaces(text);
        // Only the two counts are compared here.
        EXPECT_EQ(ruko::splitBlankSeparatedNumbers(line.c_str(), line.size(), values, 16),
                  ruko::splitNumbers(collapsed.c_str(), collapsed.size(), ' ', values + 8, 8))
            << '"' << text << '"';
      }
    }
  }
}

// ---- Whole files ----------------------------------------------------------------------------------------------

TEST_F(TrackFile, BothFormatsSolveTheKnownJointPath) {
  const auto path = jointPath(12);
  for (POSITION_ORIENTATION_TYPE type :
       {POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, POSITION_M_AND_QUATERNION_COMMA_SPLIT}) {
    std::vector<Point> points;
    // Each pass writes a new file from the same 12-point path, seeded from kHome.
    ASSERT_EQ(TarvekServices::parseFileAsRoadpointSet(write(poseFile(12, type)).c_str(), type, kHome, tool(), points),
              ErrnoSucc);
    ASSERT_EQ(points.size(), 12u);
    // The single-precision angle conversion of format 1 costs a little accuracy.
    const double tolerance = type == POSITION_M_AND_QUATERNION_COMMA_SPLIT ? 1e-7 : 1e-5;
    for (size_t i = 0; i < points.size(); ++i) {
      // Joint values must come back to the written path, so every point's IK lands on the branch
      // the path was written from.
      for (int j = 0; j < 6; ++j) EXPECT_NEAR(points[i].flangeWayPoint.jointpos[j], path[i][j], tolerance) << i;
      const PositionAndQuaternion pose = toolPoseOf(path[i]);
      // Positions only pass through %.12f mm or %.17g m text, hence the far tighter 1e-9 m bound.
      EXPECT_NEAR(points[i].endPosition.x, pose.position.x, 1e-9);
      EXPECT_NEAR(points[i].endPosition.z, pose.position.z, 1e-9);
    }
    EXPECT_TRUE(log.contains("Parse the track file as a collection of waypoints, filePath:"));
    // Success ends with a summary line giving the point count.
    EXPECT_TRUE(log.contains("roadpointCount:12", LL_INFO));
  }
}

TEST_F(TrackFile, EachPointIsSolvedFromItsPredecessor) {
  // A wrist flipped by pi is the other solution of the same pose: the chain must stay on the branch of the
  // reference, point after point, rather than jump to whichever solution is nearest to the start.
  std::vector<PositionAndQuaternion> poses;
  for (const auto& q : jointPath(30)) poses.push_back(toolPoseOf(q));
  std::vector<Point> points;
  // The poses go in directly, without file text and its rounding.
  ASSERT_EQ(TarvekServices::parsePoseListToRoadpointSet(poses, kHome, tool(), points), ErrnoSucc);
  const auto path = jointPath(30);
  ASSERT_EQ(points.size(), 30u);
  // Index 4 is the fifth joint; 29 steps of 0.004 rad leave the last point 0.116 rad from kHome on
  // it.
  EXPECT_NEAR(points.back().flangeWayPoint.jointpos[4], path.back()[4], 1e-7);
}

struct FailureCase {
  const char* name;
  std::string content;  // appended after two good lines
  POSITION_ORIENTATION_TYPE type;
  int code;
  const char* logLine;
  // How many entries points holds after the call.
  size_t pointsKept;
};

TEST_F(TrackFile, MalformedFilesGiveTheirCodeAndKeepThePointsBefore) {
  const std::string good = poseFile(2, POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT);
  const std::string goodQ = poseFile(2, POSITION_M_AND_QUATERNION_COMMA_SPLIT);
  const FailureCase cases[] = {
      {"empty line", good + "\n" + good, POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, ErrCode_Failed,
       "sdk log: StringToPositionAndRpy failed, lineIndex = 3", 2},
      {"tabs", good + "1\t2\t3\t4\t5\t6\n", POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, ErrCode_Failed,
       "StringToPositionAndRpy failed, doubleVector.size=1", 2},
      {"seven numbers", good + "1 2 3 4 5 6 7\n", POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, ErrCode_Failed,
       "StringToPositionAndRpy failed, doubleVector.size=7", 2},
      {"six in format 10", goodQ + "0.1,0.2,0.3,1,0,0\n", POSITION_M_AND_QUATERNION_COMMA_SPLIT, ErrCode_Failed,
       "StringToPositionAndQuaternion failed, lineIndex = 3", 2},
      {"not finite", good + "nan 2 3 4 5 6\n", POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, ErrCode_ParamError,
       "sdk log: track file value is not finite, lineIndex = 3", 2},
      {"overflow", goodQ + "1e999,0,0,1,0,0,0\n", POSITION_M_AND_QUATERNION_COMMA_SPLIT, ErrCode_ParamError,
       "sdk log: track file value is not finite, lineIndex = 3", 2},
      {"line too long", good + std::string(5000, '1') + "\n", POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, ErrCode_ParamError,
       "sdk log: track file line longer than 4095 bytes, lineIndex = 3", 2},
      {"unreachable", good + "9000 0 0 0 0 0\n", POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, ErrCode_IkFailed,
       "sdk log: Tcp ik failed. lineIndex:3", 3},
  };
  for (const FailureCase& c : cases) {
    log.clear();
    std::vector<Point> points;
    EXPECT_EQ(TarvekServices::parseFileAsRoadpointSet(write(c.content).c_str(), c.type, kHome, tool(), points), c.code)
        << c.name;
    // Parse errors keep the two points read before; an IK failure leaves three entries, the
    // failing line included.
    EXPECT_EQ(points.size(), c.pointsKept) << c.name;
    EXPECT_TRUE(log.contains(c.logLine, LL_ERROR)) << c.name;
    // No summary line after any failure.
    EXPECT_FALSE(log.contains("roadpointCount")) << c.name;
  }
}

TEST_F(TrackFile, RefusedBeforeReadingAnything) {
  const std::string file = write(poseFile(3, POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT));
  // Starts non-empty so the test can see a refusal clear it.
  std::vector<Point> points(4);
  const std::string missing = dir + "/none.txt";
  EXPECT_EQ(TarvekServices::parseFileAsRoadpointSet(missing.c_str(), POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, kHome,
                                                    tool(), points),
            ErrCode_ParamError);
  EXPECT_TRUE(log.contains("sdk log: track file was not found, path=" + missing, LL_ERROR));
  EXPECT_TRUE(points.empty());
  // A type value outside the two formats used here is refused.
  EXPECT_EQ(TarvekServices::parseFileAsRoadpointSet(file.c_str(), static_cast<POSITION_ORIENTATION_TYPE>(5), kHome,
                                                    tool(), points),
            ErrCode_ParamError);
  // A directory exists but cannot be read as a file, which gives a different message from the
  // missing path.
  EXPECT_EQ(TarvekServices::parseFileAsRoadpointSet(dir.c_str(), POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, kHome, tool(),
                                                    points),
            ErrCode_ParamError);
  EXPECT_TRUE(log.contains("sdk log: track file could not be read, path=" + dir, LL_ERROR));
  EXPECT_EQ(
      TarvekServices::parseFileAsRoadpointSet(nullptr, POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, kHome, tool(), points),
      ErrCode_ParamError);
  EXPECT_EQ(TarvekServices::parseFileAsRoadpointSet(file.c_str(), POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, nullptr,
                                                    tool(), points),
            ErrCode_ParamError);
  // NaN in the reference joints makes its FK fail before any line is read.
  const double badReference[6] = {NAN, 0, 0, 0, 0, 0};
  EXPECT_EQ(TarvekServices::parseFileAsRoadpointSet(file.c_str(), POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, badReference,
                                                    tool(), points),
            ErrCode_ParamError);
  EXPECT_TRUE(log.contains("sdk log: reference point fk failed", LL_ERROR));
  // Each refusal above leaves points empty rather than holding the four entries it started with.
  EXPECT_TRUE(points.empty());
  // An empty file is no error: no point, no summary line.
  EXPECT_EQ(TarvekServices::parseFileAsRoadpointSet(write("").c_str(), POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, kHome,
                                                    tool(), points),
            ErrnoSucc);
  EXPECT_TRUE(points.empty());
}

TEST_F(TrackFile, PoseListFailureLeavesNothing) {
  std::vector<PositionAndQuaternion> poses;
  for (const auto& q : jointPath(3)) poses.push_back(toolPoseOf(q));
  // 9 m along x, beyond reach, as the fourth pose.
  poses.push_back(PositionAndQuaternion{Pos{9, 0, 0}, Ori{1, 0, 0, 0}});
  std::vector<Point> points;
  EXPECT_EQ(TarvekServices::parsePoseListToRoadpointSet(poses, kHome, tool(), points), ErrCode_IkFailed);
  // Unlike the file reader, the pose-list reader drops the points solved before the failure.
  EXPECT_TRUE(points.empty());
  // The index in the log counts from 1.
  EXPECT_TRUE(log.contains("sdk log: Tcp ik failed. index:4", LL_ERROR));
}

// ---- The facade's reader and its jump filter -----------------------------------------------------------------

TEST_F(TrackFile, JumpFilterComparesWithThePreviousAcceptedValues) {
  // x, y, z in mm, rx, ry, rz in degrees; a tool pointing down with a yaw near the wrap-around.
  const std::string text =
      "400 100 300 180 0 179\n"
      "406 100 300 180 0 179\n"      // x jumps 6 mm: previous x
      "404 100 300 180 0 -179\n"     // 4 mm from the accepted 400 passes; yaw 179 -> -179 wraps and passes
      "404 100 300 180 0 -159\n"     // a 20 degree yaw step: previous yaw
      "404 100 300 180 0 -164.5\n";  // 14.5 degrees from the accepted -179: passes
  // A held field takes the last accepted value, so later lines are measured from it: x 404 is 4 mm
  // from the accepted 400, and yaw -164.5 is 14.5 degrees from the accepted -179.
  std::vector<Point> points;
  ASSERT_EQ(TarvekServices::handlePosesFromFileWithJumpFilter(write(text).c_str(), kHome, tool(), points), ErrnoSucc);
  ASSERT_EQ(points.size(), 5u);
  const double xs[5] = {0.4, 0.4, 0.404, 0.404, 0.404};
  const double yaws[5] = {179, 179, -179, -179, -164.5};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(points[i].endPosition.x, xs[i]) << i;
    Ori expected{};
    // The expected angles go through RPYToQuaternion in radians, and the exact comparison below
    // needs the reader's result to match bit for bit.
    RobotUtilService::RPYToQuaternion(Rpy{180.0 / 180 * kPi, 0, yaws[i] / 180 * kPi}, expected);
    EXPECT_EQ(points[i].endOrientation.z, expected.z) << i;
    EXPECT_EQ(points[i].endOrientation.w, expected.w) << i;
  }
  // The summary line gives the number of points read.
  EXPECT_TRUE(log.contains("waypoint count:5", LL_INFO));
}

TEST_F(TrackFile, FacadeReaderAcceptsExtraNumbersAndClearsTheGlobalListOnFailure) {
  ServiceInterface facade;
  ToolInEndDesc t = tool();
  std::vector<wayPoint_S> waypoints;
  // The seventh number on the first line is ignored by this reader, and the 2 mm step passes the
  // jump filter.
  ASSERT_EQ(facade.HandlePosesFromFile(write("400 100 300 180 0 179 55\n402 100 300 180 0 179\n").c_str(), kHome, t,
                                       waypoints),
            ErrnoSucc);
  EXPECT_EQ(waypoints.size(), 2u);

  double zero[6] = {0, -0.2, 1.5, 0.2, 1.5, 0};
  // One global waypoint is stored so the failed read below can be seen to clear the list.
  ASSERT_EQ(facade.robotServiceAddGlobalWayPoint(zero), ErrnoSucc);
  std::vector<ServiceInterface::FlangeAndToolInfo> points;
  EXPECT_EQ(facade.HandlePosesFromFile(write("400 100 300 180 0 179\n400 100 300\n").c_str(), kHome, t, points),
            ErrCode_Failed);
  EXPECT_EQ(points.size(), 1u);
  std::vector<wayPoint_S> global;
  facade.robotServiceGetGlobalWayPointVector(global);
  EXPECT_TRUE(global.empty());
  // The jump filter would hold a far point back to its predecessor, so only a first point can be unreachable.
  EXPECT_EQ(facade.HandlePosesFromFile(write("9000 0 0 0 0 0\n400 100 300 180 0 179\n").c_str(), kHome, t, waypoints),
            ErrCode_IkFailed);
  EXPECT_TRUE(waypoints.empty());
  // The unreachable line is the first, index 1.
  EXPECT_TRUE(log.contains("sdk log: Ik failed. waypoint index:1", LL_ERROR));
}

// ---- Fields that are not numbers ----------------------------------------------------------------------------

TEST(TrackNumberFields, EveryFieldMustBeAWholeNumber) {
  struct Case {
    const char* text;
    char separator;
    bool numbers;
  };
  const Case cases[] = {
      {"  331.5  -110.5 12 180 0 90 ", ' ', true},
      {"331.5 -110.5 abc 180 0 90", ' ', false},
      {"331.5 -110.5 12x 180 0 90", ' ', false},
      {"1e3 -2.5E-1 +7 .5 5. 0\r", ' ', true},
      {"1 2 - 4", ' ', false},
      {"0.1, 0.2 ,0.3,1,0,0,0,", ',', true},
      {"0.1,,0.3", ',', false},
      {"0.1,0.2x,0.3", ',', false},
      {"0.1,0.2,0.3 4", ',', false},
      {"", ' ', true},
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    // Blanks around a comma separator are accepted, as are a trailing separator and a final
    // carriage return, and an empty text counts as all numbers; an empty field between commas is
    // refused.
    EXPECT_EQ(ruko::allFieldsAreNumbers(text.c_str(), text.size(), c.separator), c.numbers) << '"' << c.text << '"';
  }
}

TEST_F(TrackFile, AFieldThatIsNotANumberFailsItsLineWithTheLineNumber) {
  struct Case {
    POSITION_ORIENTATION_TYPE type;
    bool jumpFilterReader;
    const char* bad;  // replaces the third field (z) of line 2
  };
  const Case cases[] = {
      {POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, false, "abc"}, {POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, false, "12x"},
      {POSITION_M_AND_QUATERNION_COMMA_SPLIT, false, "abc"}, {POSITION_M_AND_QUATERNION_COMMA_SPLIT, false, "0.3x"},
      {POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, true, "abc"},  {POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, true, "12x"},
  };
  for (const Case& c : cases) {
    const char separator = c.type == POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT ? ' ' : ',';
    std::istringstream lines(poseFile(3, c.type));
    std::string first;
    std::string second;
    std::string third;
    std::getline(lines, first);
    std::getline(lines, second);
    std::getline(lines, third);
    std::vector<std::string> fields;
    std::istringstream split(second);
    for (std::string f; std::getline(split, f, separator);) fields.push_back(f);
    ASSERT_GE(fields.size(), 3u);
    fields[2] = c.bad;
    std::string broken;
    for (std::size_t i = 0; i < fields.size(); ++i) broken += (i == 0 ? "" : std::string(1, separator)) + fields[i];
    const std::string path = write(first + "\n" + broken + "\n" + third + "\n");
    log.clear();
    std::vector<Point> points;
    // handlePosesFromFileWithJumpFilter takes no format argument and is given only RPY files here.
    const int code = c.jumpFilterReader
                         ? TarvekServices::handlePosesFromFileWithJumpFilter(path.c_str(), kHome, tool(), points)
                         : TarvekServices::parseFileAsRoadpointSet(path.c_str(), c.type, kHome, tool(), points);
    EXPECT_EQ(code, ErrCode_ParamError) << broken;
    EXPECT_EQ(log.count("sdk log: track file field is not a number, lineIndex = 2", LL_ERROR), 1) << broken;
    EXPECT_EQ(points.size(), 1u) << broken;
  }
}

TEST_F(TrackFile, JumpFilterWarnsHowManyPointsItHeldAndTheFirstLine) {
  // Five poses 50 mm apart: the filter holds every one after the first.
  const std::string coarse =
      "400 100 300 180 0 179\n450 100 300 180 0 179\n500 100 300 180 0 179\n"
      "550 100 300 180 0 179\n600 100 300 180 0 179\n";
  std::vector<Point> points;
  ASSERT_EQ(TarvekServices::handlePosesFromFileWithJumpFilter(write(coarse).c_str(), kHome, tool(), points), ErrnoSucc);
  // Each later point is compared with the accepted 400 mm and is 50, 100, 150 or 200 mm away, so
  // all four are held.
  EXPECT_EQ(log.count("jump filter held 4 points back", LL_WARN), 1);
  EXPECT_TRUE(log.contains("first lineIndex = 2", LL_WARN));
  log.clear();
  // A dense file passes untouched and says nothing.
  ASSERT_EQ(TarvekServices::handlePosesFromFileWithJumpFilter(write("400 100 300 180 0 179\n402 100 300 180 0 179\n"
                                                                    "404 100 300 180 0 179\n")
                                                                  .c_str(),
                                                              kHome, tool(), points),
            ErrnoSucc);
  // 2 mm steps pass, and no warning appears when nothing was held.
  EXPECT_FALSE(log.contains("jump filter held", LL_WARN));
}

// ---- Joint-angle lines ---------------------------------------------------------------------------------------

TEST(TrackJointLines, FewerThanSixNumbersAreRefusedWithTheLineNumber) {
  struct Case {
    const char* line;
    int code;
  };
  const Case cases[] = {
      {"0.1,0.2,0.3,0.4,0.5,0.6", ErrnoSucc},           {" 0.1 , 0.2 ,0.3, 0.4,0.5 ,0.6 ", ErrnoSucc},
      {"0.1,0.2,0.3,0.4,0.5", ErrCode_ParamError},      {"", ErrCode_ParamError},
      {"0.1,0.2,x,0.4,0.5,0.6", ErrCode_ParamError},    {"0.1,0.2,0.3,0.4,0.5,0.6abc", ErrCode_ParamError},
      {"0.1,0.2,0.3,0.4,0.5,0.6x", ErrCode_ParamError}, {"0.1;0.2;0.3;0.4;0.5;0.6\r", ErrnoSucc},
  };
  // Comma or semicolon separators, blanks around fields and a final carriage return pass; five
  // fields, a non-number field or trailing letters fail.
  for (const Case& c : cases) {
    ruko::test::LogCapture log;
    wayPoint_S wp{};
    // 7 is the line number passed in by the caller, echoed in the error line.
    EXPECT_EQ(TarvekServices::jointLineToWaypoint(c.line, 7, wp), c.code) << c.line;
    if (c.code == ErrnoSucc) {
      EXPECT_EQ(wp.jointpos[5], 0.6);
      wayPoint_S fk{};
      const double q[6] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
      // The waypoint carries the FK position of its joints, compared exactly.
      RobotUtilService::robotFk(q, 6, fk);
      EXPECT_EQ(wp.cartPos.position.x, fk.cartPos.position.x);
    } else {
      EXPECT_TRUE(log.contains("lineIndex = 7", LL_ERROR)) << c.line;
    }
  }
}

}  // namespace
