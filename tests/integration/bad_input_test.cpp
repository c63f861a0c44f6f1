// Hostile arguments through the public API: null pointers, negative counts, out-of-range values, NaN and
// infinity. Each is refused with its code and exactly one error line, and nothing reaches the controller.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fake_controller.h"
#include "log_capture.h"
#include "ruko_sdk/serviceinterface.h"
#include "util/timing.h"

using namespace ruko_robot_namespace;

namespace {

// Runs a table of malformed calls through the public ServiceInterface and checks that each one is
// refused locally. Every Row pairs a label with a call and the code it must return. The loop
// clears the captured log before each row, so the error-line count belongs to that row alone. The
// robot is never logged in and the fake controller is never addressed. After the whole table runs,
// the fake must have received no packet at all, which proves that validation happens before
// anything is sent.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One table entry: the label shown in failure traces, the call to make against the shared robot,
// and the return code that call must produce.
struct Row {
  const char* what;
  std::function<int(ServiceInterface&)> call;
  int expected;
};

TEST(BadInput, IsRefusedWithOneLineAndNothingSent) {
  ruko::test::LogCapture log;
  // Installs the fast timing table for this test's scope, so any row that wrongly reached a wait
  // would not stall for full-length timeouts.
  ruko::ScopedTimingOverride fast(ruko::fastTiming());
  ruko::test::FakeController fake;
  ServiceInterface robot;
  // A script for type 0 is registered as allowed to go unused, because no row is meant to reach
  // the fake.
  fake.on(0).allowUnused();

  // These buffers are real and correctly sized, so the negative-count rows fail on the count alone
  // and not on a null pointer.
  JointStatus statuses[6];
  JointCommonData common[6];
  uint8_t bytes[4] = {0, 1, 2, 3};
  double joints[6] = {0, 0, 0, 0, 0, 0};
  // Only joint 2 is NaN. A check has to inspect every element, not just the first, to catch it.
  double nanJoints[6] = {0, kNaN, 0, 0, 0, 0};
  wayPoint_S waypoint{};
  Pos position{0.3, 0.1, 0.4};
  Pos nanPosition{kNaN, 0, 0};
  Ori ori{1, 0, 0, 0};
  Ori infOri{kInf, 0, 0, 0};
  std::vector<wayPoint_S> solutions;
  ToolDynamicsParam nanTool{};
  nanTool.payload = kNaN;
  // 1e300 is a finite double but far above the float maximum of about 3.4e38, so a narrowing to
  // float would overflow. The row expects this to be refused.
  ToolDynamicsParam hugeTool{};
  hugeTool.positionX = 1e300;
  ROBOT_SERVICE_STATE state = ROBOT_SERVICE_READY;

  // Collision grades 32 and -1 are expected to return ErrCode_Failed rather than
  // ErrCode_ParamError. The FK and IK rows call static members, so their ServiceInterface argument
  // goes unused.
  const std::vector<Row> rows = {
      {"login without host", [](ServiceInterface& r) { return r.robotServiceLogin(nullptr, 8899, "u", "p"); },
       ErrCode_ParamError},
      {"login without user", [](ServiceInterface& r) { return r.robotServiceLogin("127.0.0.1", 8899, nullptr, "p"); },
       ErrCode_ParamError},
      {"login without password",
       [](ServiceInterface& r) { return r.robotServiceLogin("127.0.0.1", 8899, "u", nullptr); }, ErrCode_ParamError},
      {"link heartbeat idle 0", [](ServiceInterface& r) { return r.robotServiceSetLinkLiveness(0, 2500); },
       ErrCode_ParamError},
      {"link deadline not after the heartbeat",
       [](ServiceInterface& r) { return r.robotServiceSetLinkLiveness(1000, 1000); }, ErrCode_ParamError},
      {"link deadline negative", [](ServiceInterface& r) { return r.robotServiceSetLinkLiveness(1000, -1); },
       ErrCode_ParamError},
      {"link deadline beyond an hour", [](ServiceInterface& r) { return r.robotServiceSetLinkLiveness(1000, 3600001); },
       ErrCode_ParamError},
      {"joint status into null", [](ServiceInterface& r) { return r.robotServiceGetRobotJointStatus(nullptr, 6); },
       ErrCode_ParamError},
      {"joint status negative count",
       [&](ServiceInterface& r) { return r.robotServiceGetRobotJointStatus(statuses, -1); }, ErrCode_ParamError},
      {"safety error bytes null", [](ServiceInterface& r) { return r.robotServiceSetRobotOrpeError(nullptr, 4); },
       ErrCode_ParamError},
      {"safety error bytes negative count",
       [&](ServiceInterface& r) { return r.robotServiceSetRobotOrpeError(bytes, -4); }, ErrCode_ParamError},
      {"joint drive data into null", [](ServiceInterface& r) { return r.robotServiceGetJointCommonData(nullptr, 6); },
       ErrCode_ParamError},
      {"joint drive data negative count",
       [&](ServiceInterface& r) { return r.robotServiceGetJointCommonData(common, -6); }, ErrCode_ParamError},
      {"firmware from null",
       [](ServiceInterface& r) {
         // A default-built command with a null data pointer and a positive length, so the pointer
         // is the only bad argument.
         return r.robotServiceUpdateRobotBoardFirmware(update_board_firmware_cmd{}, nullptr, 16);
       },
       ErrCode_ParamError},
      {"collision grade 32",
       [](ServiceInterface& r) { return r.robotServiceSetRobotCollisionClass(32, CollisionMode_Free); },
       ErrCode_Failed},
      {"collision grade -1",
       [](ServiceInterface& r) { return r.robotServiceSetRobotCollisionClass(-1, CollisionMode_Free); },
       ErrCode_Failed},
      {"tool payload NaN", [&](ServiceInterface& r) { return r.robotServiceSetToolDynamicsParam(nanTool); },
       ErrCode_ParamError},
      {"tool position beyond float", [&](ServiceInterface& r) { return r.robotServiceSetToolDynamicsParam(hugeTool); },
       ErrCode_ParamError},
      {"start-up with a NaN tool",
       [&](ServiceInterface& r) { return r.rootServiceRobotStartup(nanTool, 6, true, true, 1000, state, true); },
       ErrCode_ParamError},
      {"FK of null joints",
       [&](ServiceInterface&) { return ServiceInterface::robotServiceRobotFk(nullptr, 6, waypoint); },
       ErrCode_ParamError},
      {"FK of a negative count",
       [&](ServiceInterface&) { return ServiceInterface::robotServiceRobotFk(joints, -6, waypoint); },
       ErrCode_ParamError},
      {"FK of NaN joints",
       [&](ServiceInterface&) { return ServiceInterface::robotServiceRobotFk(nanJoints, 6, waypoint); },
       ErrCode_ParamError},
      {"IK from null reference",
       [&](ServiceInterface&) { return ServiceInterface::robotServiceRobotIk(nullptr, position, ori, waypoint); },
       ErrCode_ParamError},
      {"IK of a NaN position",
       [&](ServiceInterface&) { return ServiceInterface::robotServiceRobotIk(joints, nanPosition, ori, waypoint); },
       ErrCode_ParamError},
      {"IK of an infinite quaternion",
       [&](ServiceInterface&) { return ServiceInterface::robotServiceRobotIk(position, infOri, solutions); },
       ErrCode_ParamError},
      {"matrix to quaternion from null",
       [&](ServiceInterface&) { return ServiceInterface::robotServiceOriMatrixToQuaternion(nullptr, ori); },
       ErrCode_ParamError},
  };
  // SCOPED_TRACE attaches the row's label to any failure inside this iteration.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Clears the log so that the error count below counts only the lines from this row's call.
    log.clear();
    EXPECT_EQ(row.call(robot), row.expected);
    // An empty substring with LL_ERROR counts every error line, so a refusal that logs twice, or
    // not at all, fails here.
    EXPECT_EQ(log.count("", LL_ERROR), 1);
  }
  // Checked once after all rows: any row that slipped past validation would have left a packet in
  // the fake's received list.
  EXPECT_TRUE(fake.received().empty());
}

}  // namespace
