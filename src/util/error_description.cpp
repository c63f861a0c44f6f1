/*
 * Turns numeric result codes and robot event types into readable text. Event names come from a
 * constant table sorted by type, which robotEventName searches by binary search and eventLabel
 * prints as "N (name)". describeError tries, in order: the controller's refusal code with its
 * message, the ErrorInfoService description table, four named move-end codes, and two code ranges
 * that carry an event type 20000 below the code. Anything left becomes "unknown error code N". A
 * code that has a description in the ErrorInfoService table never reaches the event-based texts.
 */
#include "util/error_description.h"

#include <algorithm>
#include <iterator>

#include "ruko_sdk/robot_status_types.h"
#include "util/errorinfoservice.h"

using namespace ruko_robot_namespace;

namespace ruko {

namespace {

// One row of the name table: an event type and the name printed for it.
struct EventName {
  int type;
  const char* name;
};

// Sorted by type. 2550 is both RobotEventCurrentJointOutRange and RobotEventSoftEmergency; the code 22550 is
// named after the soft emergency, and so is the event here.
constexpr EventName kEventNames[] = {
    {0, "RobotEvent_armCanbusError"},
    {1, "RobotEvent_remoteHalt"},
    {2, "RobotEvent_remoteEmergencyStop"},
    {3, "RobotEvent_jointError"},
    {4, "RobotEvent_forceControl"},
    {5, "RobotEvent_exitForceControl"},
    {6, "RobotEvent_softEmergency"},
    {7, "RobotEvent_exitSoftEmergency"},
    {8, "RobotEvent_collision"},
    {9, "RobotEvent_collisionStatusChanged"},
    {10, "RobotEvent_tcpParametersSucc"},
    {11, "RobotEvent_powerChanged"},
    {12, "RobotEvent_ArmPowerOff"},
    {13, "RobotEvent_mountingPoseChanged"},
    {14, "RobotEvent_encoderError"},
    {15, "RobotEvent_encoderLinesError"},
    {16, "RobotEvent_singularityOverspeed"},
    {17, "RobotEvent_currentAlarm"},
    {18, "RobotEvent_toolioError"},
    {19, "RobotEvent_robotStartupPhase"},
    {20, "RobotEvent_robotStartupDoneResult"},
    {21, "RobotEvent_robotShutdownDone"},
    {22, "RobotEvent_atTrackTargetPos"},
    {23, "RobotSetPowerOnDone"},
    {24, "RobotReleaseBrakeDone"},
    {25, "RobotEvent_robotControllerStateChaned"},
    {26, "RobotEvent_robotControllerError"},
    {27, "RobotEvent_socketDisconnected"},
    {28, "RobotEvent_robotControlException"},
    {29, "RobotEvent_trackPlayInterrupte"},
    {30, "RobotEvent_staticCollisionStatusChanged"},
    {31, "RobotEvent_MountingPoseWarning"},
    {32, "RobotEvent_MacDataInterruptWarning"},
    {33, "RobotEvent_ToolIoError"},
    {34, "RobotEvent_InterfacBoardSafeIoEvent"},
    {35, "RobotEvent_RobotHandShakeSucc"},
    {36, "RobotEvent_RobotHandShakeFailed"},
    {37, "RobotEvent_RobotErrorInfoNotify"},
    {38, "RobotEvent_InterfacBoardDIChanged"},
    {39, "RobotEvent_InterfacBoardDOChanged"},
    {40, "RobotEvent_InterfacBoardAIChanged"},
    {41, "RobotEvent_InterfacBoardAOChanged"},
    {42, "RobotEvent_UpdateJoint6Rot360Flag"},
    {43, "RobotEvent_RobotMoveControlDone"},
    {44, "RobotEvent_RobotMoveControlStopDone"},
    {45, "RobotEvent_RobotMoveControlPauseDone"},
    {46, "RobotEvent_RobotMoveControlContinueDone"},
    {47, "RobotEvent_RobotSwitchToOnlineMaster"},
    {48, "RobotEvent_RobotSwitchToOnlineSlave"},
    {49, "RobotEvent_ConveyorTrackRobotStartup"},
    {50, "RobotEvent_ConveyorTrackRobotCatchup"},
    {100, "RobotEvent_exceptEvent"},
    {1000, "RobotEventInvalid"},
    {1001, "RobotEventMoveJConfigError"},
    {1002, "RobotEventMoveLConfigError"},
    {1003, "RobotEventMovePConfigError"},
    {1004, "RobotEventInvailConfigError"},
    {1005, "RobotEventWaitRobotStopped"},
    {1006, "RobotEventJointOutRange"},
    {1007, "RobotEventFirstWaypointSetError"},
    {1008, "RobotEventConveyorTrackConfigError"},
    {1009, "RobotEventConveyorTrackTrajectoryTypeError"},
    {1010, "RobotEventRelativeTransformIKFailed"},
    {1011, "RobotEventTeachModeCollision"},
    {1012, "RobotEventextErnalToolConfigError"},
    {1101, "RobotEventTrajectoryAbnormal"},
    {1102, "RobotEventOnlineTrajectoryPlanError"},
    {1103, "RobotEventOnlineTrajectoryTypeIIError"},
    {1104, "RobotEventIKFailed"},
    {1105, "RobotEventAbnormalLimitProtect"},
    {1106, "RobotEventConveyorTrackingFailed"},
    {1107, "RobotEventConveyorOutWorkingRange"},
    {1108, "RobotEventTrajectoryJointOutOfRange"},
    {1109, "RobotEventTrajectoryJointOverspeed"},
    {1110, "RobotEventOfflineTrajectoryPlanFailed"},
    {1111, "RobotEventTrajectoryJointAccOutOfRange"},
    {1120, "RobotEventForceModeException"},
    {1121, "RobotEventForceModeIKFailed"},
    {1122, "RobotEventForceModeTrackJointverspeed"},
    {1200, "RobotEventControllerIKFailed"},
    {1201, "RobotEventControllerStatusException"},
    {1202, "RobotEventControllerTrackingLost"},
    {1203, "RobotEventMonitorErrTrackingLost"},
    {1204, "RobotEventMonitorErrNoArrivalInTime"},
    {1205, "RobotEventMonitorErrCurrentOverload"},
    {1206, "RobotEventMonitorErrJointOutOfRange"},
    {1207, "RobotEventMonitorErrFifoDataTimeNotRead"},
    {1300, "RobotEventMoveEnterStopState"},
    {2001, "RobotEventHardwareErrorNotify"},
    {2101, "RobotEventJointError"},
    {2102, "RobotEventJointOverCurrent"},
    {2103, "RobotEventJointOverVoltage"},
    {2104, "RobotEventJointLowVoltage"},
    {2105, "RobotEventJointOverTemperature"},
    {2106, "RobotEventJointHallError"},
    {2107, "RobotEventJointEncoderError"},
    {2108, "RobotEventJointAbsoluteEncoderError"},
    {2109, "RobotEventJointCurrentDetectError"},
    {2110, "RobotEventJointEncoderPollustion"},
    {2111, "RobotEventJointEncoderZSignalError"},
    {2112, "RobotEventJointEncoderCalibrateInvalid"},
    {2113, "RobotEventJoint_IMU_SensorInvalid"},
    {2114, "RobotEventJointTemperatureSensorError"},
    {2115, "RobotEventJointCanBusError"},
    {2116, "RobotEventJointCurrentError"},
    {2117, "RobotEventJointCurrentPositionError"},
    {2118, "RobotEventJointOverSpeed"},
    {2119, "RobotEventJointOverAccelerate"},
    {2120, "RobotEventJointTraceAccuracy"},
    {2121, "RobotEventJointTargetPositionOutOfRange"},
    {2122, "RobotEventJointTargetSpeedOutOfRange"},
    {2123, "RobotEventJointCollision"},
    {2200, "RobotEventDataAbnormal"},
    {2201, "RobotEventRobotTypeError"},
    {2202, "RobotEventAccelerationSensorError"},
    {2203, "RobotEventEncoderLineError"},
    {2204, "RobotEventEnterDragAndTeachModeError"},
    {2205, "RobotEventExitDragAndTeachModeError"},
    {2206, "RobotEventMACDataInterruptionError"},
    {2207, "RobotEventDriveVersionError"},
    {2300, "RobotEventInitAbnormal"},
    {2301, "RobotEventDriverEnableFailed"},
    {2302, "RobotEventDriverEnableAutoBackFailed"},
    {2303, "RobotEventDriverEnableCurrentLoopFailed"},
    {2304, "RobotEventDriverSetTargetCurrentFailed"},
    {2305, "RobotEventDriverReleaseBrakeFailed"},
    {2306, "RobotEventDriverEnablePostionLoopFailed"},
    {2307, "RobotEventSetMaxAccelerateFailed"},
    {2400, "RobotEventSafetyError"},
    {2401, "RobotEventExternEmergencyStop"},
    {2402, "RobotEventSystemEmergencyStop"},
    {2403, "RobotEventTeachpendantEmergencyStop"},
    {2404, "RobotEventControlCabinetEmergencyStop"},
    {2405, "RobotEventProtectionStopTimeout"},
    {2406, "RobotEventEeducedModeTimeout"},
    {2500, "RobotEventSystemAbnormal"},
    {2501, "RobotEvent_MCU_CommunicationAbnormal"},
    {2502, "RobotEvent485CommunicationAbnormal"},
    {2550, "RobotEventSoftEmergency"},
    {2551, "RobotEventSoftEmergencyExit"},
    {2600, "RobotEventArmPowerOff"},
    {2999, "RobotEventHardwareErrorNotifyMaximumIndex"},
    {3000, "RobotEventNotifyEvent"},
    {3001, "RobotEventNotifyCollisionLevelChange"},
    {3010, "RobotEventNotifyEnterFlexibleControlMode"},
    {3011, "RobotEventNotifyExitFlexibleControlMode"},
    {3015, "RobotEventNotifyEnterSpeedReducedMode"},
    {3016, "RobotEventNotifyExitSpeedReducedMode"},
    {3100, "RobotEventNotifyStopCurrentMove"},
    {9000, "RobotEvent_User"},
    {9999, "RobotEvent_MaxUser"},
    {10000, "robot_event_unknown"},
};

// Joins text and number with a space: ("unknown error code", 31000) gives "unknown error code
// 31000".
std::string numbered(const char* what, int number) {
  return std::string(what) + " " + std::to_string(number);
}

// "N (name)", or "N" for a value without a name.
std::string eventLabel(int type) {
  // An unnamed type gives the bare number: 1050 has no row, so its label is "1050", while 2550
  // gives "2550 (RobotEventSoftEmergency)".
  const std::string name = robotEventName(type);
  return name.empty() ? std::to_string(type) : std::to_string(type) + " (" + name + ")";
}

}  // namespace

// lower_bound returns the first row whose type is not below eventType, so kEventNames must stay
// sorted in ascending order. A type that falls between rows, such as 51, lands on the row for 100,
// fails the equality check and yields an empty string. If a type were listed twice, its first row
// would always win.
std::string robotEventName(int eventType) {
  const auto it = std::lower_bound(std::begin(kEventNames), std::end(kEventNames), eventType,
                                   [](const EventName& entry, int type) { return entry.type < type; });
  return it != std::end(kEventNames) && it->type == eventType ? it->name : std::string();
}

std::string describeError(int code, const std::string& controllerMessage) {
  // The refusal code is answered before the table lookup, and the controller's message is added
  // after a colon only when it is non-empty.
  if (code == ErrCode_ResponseReturnError) {
    std::string text = "the controller refused the request";
    return controllerMessage.empty() ? text : text + ": " + controllerMessage;
  }
  // The code is cast to RobotErrorCode for the ErrorInfoService lookup, and any non-empty
  // description found there wins over every case below.
  const std::string tabled = ErrorInfoService::getErrDescByCode(static_cast<RobotErrorCode>(code));
  if (!tabled.empty()) {
    return tabled;
  }
  // The event type that the move-end codes carry: 22550 gives event 2550, and 21006 gives 1006.
  const int event = code - 20000;
  // The four named codes are tested before the ranges, so if one of them falls inside a range
  // below, it gets its own text and not the range's.
  if (code == ErrCodeMoveEnterStopState) {
    return "move ended by a stop: the controller entered the stop state (event " + eventLabel(event) + ")";
  }
  if (code == ErrCodeMoveInterruptedByEvent) {
    return "move ended by a controller event that is neither arrival, stop nor fault";
  }
  if (code == ErrCode_robotControllerError) {
    return "move ended by a controller error (event " + eventLabel(event) + ")";
  }
  if (code == ErrCode_collision) {
    return "move ended by a collision (event " + eventLabel(event) + ")";
  }
  // Codes 21001 to 21299 map to events 1001 to 1299: 21104 reads "move ended by controller event
  // 1104 (RobotEventIKFailed)".
  if (code >= 21001 && code <= 21299) {
    return "move ended by controller event " + eventLabel(event);
  }
  // Codes 22001 to 22999 map to events 2001 to 2999: 22105 reads "move ended by hardware event
  // 2105 (RobotEventJointOverTemperature)".
  if (code >= 22001 && code <= 22999) {
    return "move ended by hardware event " + eventLabel(event);
  }
  // A code with no table text and no named case that lies outside both ranges, such as one from
  // 21300 to 22000, ends here.
  return numbered("unknown error code", code);
}

}  // namespace ruko
