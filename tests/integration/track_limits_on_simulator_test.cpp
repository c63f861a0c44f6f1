// The MoveP joint range read from the simulated controller (type 149), its version switch and its fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "log_capture.h"
#include "simulator.h"
#include "track/tarvekservices.h"
#include "transport/robotcontrolservices.h"
#include "util/timing.h"

using namespace std::chrono_literals;
using namespace ruko_robot_namespace;

namespace {

// Limit used when the reported range is not installed; each minimum falls back to its negative and
// each maximum to the value itself.
constexpr double kFallback = 3.036872898470133;

struct RangeCase {
  const char* name;
  std::string version;
  std::vector<double> range;  // what the simulator reports
  int replyError;             // the simulator's result code for 149
  size_t requests;            // 149 requests expected
  bool installed;             // the reported range is in force, else the fallback
};

// Twelve values, six minima then six maxima: joint j+1 gets [-1.0-0.1j, 1.0+0.1j], so joint 6 is
// [-1.5, 1.5], which the log shows in degrees as 85.94.
std::vector<double> narrowRange() {
  std::vector<double> range;
  for (int j = 0; j < 6; ++j) range.push_back(-1.0 - 0.1 * j);
  for (int j = 0; j < 6; ++j) range.push_back(1.0 + 0.1 * j);
  return range;
}

// Works on its own copy, so each case gets a fresh range; index must be below the size.
std::vector<double> withValue(std::vector<double> range, size_t index, double value) {
  range[index] = value;
  return range;
}

int countOf(const std::vector<int>& requests, int type) {
  return static_cast<int>(std::count(requests.begin(), requests.end(), type));
}

TEST(TrackLimitsOnSimulator, MovePJointRangeFollowsTheVersionAndFallsBack) {
  std::vector<double> shortList = narrowRange();
  // Drops the last maximum, leaving eleven values.
  shortList.pop_back();
  // Setting value 0 to 1.5 puts joint 1's minimum above its maximum of 1.0.
  const RangeCase cases[] = {
      {"reported", "4.10.1", narrowRange(), 0, 1, true},
      {"version below 4.10.1: not asked", "4.10.0", narrowRange(), 0, 0, false},
      {"refused", "4.10.1", narrowRange(), 2, 3, false},
      {"eleven values", "4.10.1", shortList, 0, 3, false},
      {"not finite", "4.10.1", withValue(narrowRange(), 3, NAN), 0, 3, false},
      {"minimum above maximum", "4.10.1", withValue(narrowRange(), 0, 1.5), 0, 3, false},
  };
  // One timing override for the whole loop: the fast table, with two seconds to wait for each
  // response.
  ruko::ScopedTimingOverride timing{[] {
    ruko::TimingTable t = ruko::fastTiming();
    t.responseWait = 2s;
    return t;
  }()};
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ruko::sim::Options options;
    options.timeScale = 0.05;
    options.version = c.version;
    options.movePJointRange = c.range;
    // A nonzero code makes the simulator refuse every type-149 request.
    if (c.replyError != 0) options.faults[149].errorCode = c.replyError;
    ruko::sim::Simulator sim(options);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    RobotControlServices client;
    RobotType type{};
    RobotDhPara dh{};
    ASSERT_EQ(client.loginService("127.0.0.1", sim.port(), "user", "pass", type, dh), ErrnoSucc);

    // Capture starts before the services are built, since construction is when the range is
    // requested and the failure is logged.
    ruko::test::LogCapture log;
    TarvekServices services(&client);
    EXPECT_EQ(countOf(sim.requests(), 149), static_cast<int>(c.requests));
    for (int j = 0; j < 6; ++j) {
      // Exact equality: an installed range must pass through unchanged.
      EXPECT_EQ(services.jointRangeMinLimit()[j], c.installed ? c.range[j] : -kFallback) << j;
      EXPECT_EQ(services.jointRangeMaxLimit()[j], c.installed ? c.range[6 + j] : kFallback) << j;
    }
    EXPECT_EQ(log.count("sdk log: Get movep joint range failed.", LL_ERROR), c.installed ? 0 : 1);
    if (c.installed) {
      EXPECT_TRUE(log.contains("MoveP joint range: 1 [-57.30, 57.30]", LL_INFO));
      EXPECT_TRUE(log.contains("MoveP joint range: 6 [-85.94, 85.94]", LL_INFO));
      // The reported range is the one the track checks use.
      const double inside[6] = {1.0, 0, 0, 0, 0, 0};
      // 1.0 sits on joint 1's maximum and is accepted, so the limit is inclusive; 1.01 lies just
      // past it.
      const double outside[6] = {1.01, 0, 0, 0, 0, 0};
      EXPECT_TRUE(services.isMeetJointRangeLimit(inside));
      EXPECT_FALSE(services.isMeetJointRangeLimit(outside));
    }
    // Logs out before the simulator of this case is destroyed.
    client.logoutService();
  }
}

}  // namespace
