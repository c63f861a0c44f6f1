// ruko::describeError and ruko::robotEventName over every range of codes the library returns.
#include <gtest/gtest.h>

#include <string>

#include "ruko_sdk/logging.h"
#include "ruko_sdk/serviceinterface.h"

using namespace ruko_robot_namespace;

namespace {

// rfind starting at position 0 can only match at the start, so this is a prefix test without
// scanning the whole string.
bool startsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

TEST(ErrorDescription, TableCodesKeepTheirTableText) {
  // 10023 is left out because its text is computed, and 10025 is left out because it is unknown.
  // Every listed code must have non-empty table text.
  for (int code :
       {0,     10000, 10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008, 10009, 10010, 10011, 10012, 10013,
        10014, 10015, 10016, 10017, 10018, 10019, 10020, 10021, 10022, 10024, 11025, 11026, 11027, 11028}) {
    const std::string table = ServiceInterface::getErrDescByCode(static_cast<RobotErrorCode>(code));
    ASSERT_FALSE(table.empty()) << code;
    EXPECT_EQ(ruko::describeError(code), table) << code;
  }
}

// Codes 21001 to 21299 and 22001 to 22999 subtract 20000 to give the event, adding its name when
// there is one. 21300, 20026 and 20008 have their own wording. Codes outside these ranges and not
// in the table read as unknown.
TEST(ErrorDescription, EachComputedCodeReadsAsItsReason) {
  const struct {
    int code;
    const char* message;
    const char* text;
  } cases[] = {
      {10023, "", "the controller refused the request"},
      {10023, "not logged in", "the controller refused the request: not logged in"},
      {21001, "", "move ended by controller event 1001 (RobotEventMoveJConfigError)"},
      {21207, "", "move ended by controller event 1207 (RobotEventMonitorErrFifoDataTimeNotRead)"},
      {21050, "", "move ended by controller event 1050"},  // in the range, without a name
      {21299, "", "move ended by controller event 1299"},
      {22001, "", "move ended by hardware event 2001 (RobotEventHardwareErrorNotify)"},
      {22102, "", "move ended by hardware event 2102 (RobotEventJointOverCurrent)"},
      {22550, "", "move ended by hardware event 2550 (RobotEventSoftEmergency)"},
      {22600, "", "move ended by hardware event 2600 (RobotEventArmPowerOff)"},
      {21300, "",
       "move ended by a stop: the controller entered the stop state (event 1300 (RobotEventMoveEnterStopState))"},
      {21301, "", "move ended by a controller event that is neither arrival, stop nor fault"},
      {20026, "", "move ended by a controller error (event 26 (RobotEvent_robotControllerError))"},
      {20008, "", "move ended by a collision (event 8 (RobotEvent_collision))"},
      {21000, "", "unknown error code 21000"},
      {23000, "", "unknown error code 23000"},
      {10025, "", "unknown error code 10025"},
      {-1, "", "unknown error code -1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ruko::describeError(c.code, c.message), c.text) << c.code;
  }
  // The message is the controller's reason for a refusal only.
  EXPECT_EQ(ruko::describeError(10001, "ignored"), "Failed.");
}

TEST(ErrorDescription, EveryCodeOfBothEventRangesNamesItsRange) {
  // Every code in the range is checked, not just named events: 21050 must give "... controller
  // event 1050".
  for (int code = 21001; code <= 21299; ++code) {
    EXPECT_TRUE(startsWith(ruko::describeError(code), "move ended by controller event " + std::to_string(code - 20000)))
        << code;
  }
  for (int code = 22001; code <= 22999; ++code) {
    EXPECT_TRUE(startsWith(ruko::describeError(code), "move ended by hardware event " + std::to_string(code - 20000)))
        << code;
  }
}

TEST(ErrorDescription, EventNames) {
  // Known events give their enumerator's spelling. Values with no event, such as 5000 or -1, give
  // "".
  EXPECT_EQ(ruko::robotEventName(RobotEvent_atTrackTargetPos), "RobotEvent_atTrackTargetPos");
  EXPECT_EQ(ruko::robotEventName(RobotEventJointOverCurrent), "RobotEventJointOverCurrent");
  EXPECT_EQ(ruko::robotEventName(RobotEventInvalid), "RobotEventInvalid");
  EXPECT_EQ(ruko::robotEventName(robot_event_unknown), "robot_event_unknown");
  EXPECT_EQ(ruko::robotEventName(5000), "");
  EXPECT_EQ(ruko::robotEventName(-1), "");
}

}  // namespace
