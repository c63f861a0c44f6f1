// The robot description's own contract, without outside tools (tests/urdf reads it back with urdfdom and
// KDL): refusals with one line and nothing written, the frames it names, numbers that read back bit for bit.

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "log_capture.h"
#include "ruko_sdk/arm_kinematics.h"

namespace rn = ruko_robot_namespace;

namespace {

// Quiet NaN used to make one tool coordinate and one joint effort non-finite in the refusal cases
// below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Sentinel for the output string: a refused call must leave it equal to this text, which shows
// that nothing was written.
const char* const kUntouched = "left as it was";

using Options = ruko::ArmKinematics::UrdfOptions;

// Each search restarts one character after the last match, so overlapping matches all count: "aa"
// in "aaa" gives 2.
int occurrences(const std::string& text, const std::string& needle) {
  int n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// The value of attribute `name` in the first element that starts with `element`.
std::string attribute(const std::string& text, const std::string& element, const std::string& name) {
  // Returns "" only when `element` is absent. The value begins name.size() + 2 characters after
  // the match, past `name="`. For `<robot name="ruko_m05"` and "name" it begins 6 characters on
  // and runs up to the next quote, giving ruko_m05.
  const std::size_t start = text.find(element);
  if (start == std::string::npos) return "";
  const std::size_t at = text.find(name + "=\"", start);
  const std::size_t end = text.find('"', at + name.size() + 2);
  return text.substr(at + name.size() + 2, end - at - name.size() - 2);
}

// Every case must return its code, leave the text as it was and log exactly one error line from
// ArmKinematics::urdf that contains the case's reason.
TEST(ArmKinematicsUrdf, RefusesWithOneLineAndWritesNothing) {
  ruko::test::LogCapture log;
  struct Case {
    const char* name;
    ruko::ArmKinematics arm;
    Options options;
    int code;
    const char* line;
  };
  std::vector<Case> cases;
  // A default-constructed arm holds no model and gives ParamError. Arm 11 has a model but no
  // closed form and gives FkFailed instead.
  cases.push_back({"no arm", ruko::ArmKinematics(), Options(), rn::ErrCode_ParamError, "holds no arm model"});
  cases.push_back(
      {"no closed form", ruko::ArmKinematics(11), Options(), rn::ErrCode_FkFailed, "has no closed-form kinematics"});
  Options toolNaN;
  toolNaN.withTool = true;
  // A single non-finite tool coordinate is enough for a refusal, even with the rest of the tool
  // left at its defaults.
  toolNaN.tool.toolInEndPosition.y = kNaN;
  cases.push_back({"tool not finite", ruko::ArmKinematics(4), toolNaN, rn::ErrCode_ParamError, "tool not finite"});
  Options zeroQuaternion;
  zeroQuaternion.withTool = true;
  zeroQuaternion.tool.toolInEndOrientation = rn::Ori{0, 0, 0, 0};
  cases.push_back(
      {"zero quaternion", ruko::ArmKinematics(4), zeroQuaternion, rn::ErrCode_ParamError, "quaternion zero"});
  Options inverted;
  inverted.jointRange.enable = true;
  for (auto& joint : inverted.jointRange.rangeValues) joint = rn::RangeOfMotion{-1, 1};
  // Every other joint gets a valid range, so only joint index 3, whose lower bound equals its
  // upper bound, can cause this refusal.
  inverted.jointRange.rangeValues[3] = rn::RangeOfMotion{1, 1};
  cases.push_back({"empty range", ruko::ArmKinematics(4), inverted, rn::ErrCode_ParamError, "joint range"});
  Options slow;
  // Both a zero velocity and a NaN effort are expected to be reported as "not positive".
  slow.velocity[2] = 0;
  cases.push_back({"zero velocity", ruko::ArmKinematics(4), slow, rn::ErrCode_ParamError, "not positive"});
  Options weak;
  weak.effort[5] = kNaN;
  cases.push_back({"effort not finite", ruko::ArmKinematics(4), weak, rn::ErrCode_ParamError, "not positive"});
  Options named;
  // An embedded newline is refused as a control character instead of being escaped.
  named.robotName = "arm\n2";
  cases.push_back({"control character", ruko::ArmKinematics(4), named, rn::ErrCode_ParamError, "control character"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is cleared for each case, so the expected count of one applies to that case alone.
    log.clear();
    std::string text = kUntouched;
    EXPECT_EQ(c.arm.urdf(text, c.options), c.code);
    EXPECT_EQ(text, kUntouched);
    EXPECT_EQ(log.count("sdk log: ArmKinematics::urdf", rn::LL_ERROR), 1);
    EXPECT_TRUE(log.contains(c.line));
  }
}

TEST(ArmKinematicsUrdf, NamesTheChainAndAddsTcpOnlyWithATool) {
  const ruko::ArmKinematics arm("ruko_m05");
  std::string plain;
  ASSERT_EQ(arm.urdf(plain), rn::ErrnoSucc);
  // Each link must be declared exactly once. A second declaration would make the text ambiguous
  // for a URDF reader.
  for (const char* link : {"base_link", "link1", "link6", "flange", "tool0"}) {
    EXPECT_EQ(occurrences(plain, std::string("<link name=\"") + link + "\""), 1) << link;
  }
  EXPECT_EQ(occurrences(plain, "type=\"revolute\""), 6);
  // With no tool there must be no "tcp" text at all, not just no tcp link.
  EXPECT_EQ(occurrences(plain, "tcp"), 0);
  EXPECT_EQ(attribute(plain, "<robot", "name"), "ruko_m05");
  EXPECT_NE(plain.find("nominal lengths"), std::string::npos);

  Options options;
  options.withTool = true;
  options.tool.toolInEndPosition.z = 0.2;
  // Quotes, ampersand and angle brackets must come out as XML entities in the robot name.
  options.robotName = "cell \"A\" & <B>";
  std::string withTool;
  ASSERT_EQ(arm.urdf(withTool, options), rn::ErrnoSucc);
  EXPECT_EQ(occurrences(withTool, "<link name=\"tcp\""), 1);
  // 0.2 is written with 17 significant digits, "0.20000000000000001", so that parsing it back
  // yields the same double.
  EXPECT_EQ(attribute(withTool, "<joint name=\"tcp_joint\"", "xyz"), "0 0 0.20000000000000001");
  EXPECT_EQ(attribute(withTool, "<robot", "name"), "cell &quot;A&quot; &amp; &lt;B&gt;");

  // A second call with default options must reproduce the first text exactly, so the options of
  // the call in between must not persist in the arm.
  std::string again;
  ASSERT_EQ(arm.urdf(again), rn::ErrnoSucc);
  EXPECT_EQ(again, plain) << "the same arm, the same text";
}

TEST(ArmKinematicsUrdf, LimitsReadBackBitForBit) {
  Options options;
  options.jointRange.enable = true;
  // These values have no exact short decimal form. EXPECT_EQ (not NEAR) on the strtod result
  // therefore requires round-trip printing.
  const double bounds[6] = {0.1, 1.0 / 3, 2.0 / 7, 3.05, 0.7, 6.283185307179586};
  for (int j = 0; j < 6; ++j) options.jointRange.rangeValues[j] = rn::RangeOfMotion{-bounds[j], bounds[j]};
  // Index 1 is joint2, which is checked at the end.
  options.velocity[1] = 1e-3 / 3;
  std::string text;
  ASSERT_EQ(ruko::ArmKinematics(3).urdf(text, options), rn::ErrnoSucc);
  for (int j = 0; j < 6; ++j) {
    const std::string joint = "<joint name=\"joint" + std::to_string(j + 1) + "\"";
    EXPECT_EQ(std::strtod(attribute(text, joint, "lower").c_str(), nullptr), -bounds[j]) << joint;
    EXPECT_EQ(std::strtod(attribute(text, joint, "upper").c_str(), nullptr), bounds[j]) << joint;
  }
  EXPECT_EQ(std::strtod(attribute(text, "<joint name=\"joint2\"", "velocity").c_str(), nullptr), 1e-3 / 3);

  // Without an enabled range every joint gets the range inverse kinematics starts with.
  options.jointRange.enable = false;
  // The same string is reused, so the second call must overwrite the earlier text.
  ASSERT_EQ(ruko::ArmKinematics(3).urdf(text, options), rn::ErrnoSucc);
  // Joint4's own bound was 3.05, so reading 6.283185307179586 here shows that the disabled ranges
  // were ignored.
  EXPECT_EQ(std::strtod(attribute(text, "<joint name=\"joint4\"", "upper").c_str(), nullptr), 6.283185307179586);
}

TEST(ArmKinematicsUrdf, SaysWhatItWasMadeFrom) {
  rn::RobotKinematicsParameters deltas{};
  // Small nonzero deltas on two joints are enough for the text to count as calibrated.
  deltas.da[2] = 0.001;
  deltas.dbeta[3] = 0.002;
  std::string calibrated, reported;
  ASSERT_EQ(ruko::ArmKinematics(4).withCalibration(deltas, 4006000).urdf(calibrated), rn::ErrnoSucc);
  EXPECT_NE(calibrated.find("Every calibration delta is expressed"), std::string::npos);
  // The arm's own lengths with A3 raised by 0.001 make an arm built from reported lengths that
  // differ from the nominal ones.
  rn::RobotDhPara lengths = ruko::ArmKinematics(4).dhPara();
  lengths.A3 += 0.001;
  ASSERT_EQ(ruko::ArmKinematics(4, lengths).urdf(reported), rn::ErrnoSucc);
  EXPECT_NE(reported.find("the lengths its controller reports"), std::string::npos);
  // A length-based arm must not carry the calibration wording.
  EXPECT_EQ(reported.find("calibration delta"), std::string::npos);
}

}  // namespace
