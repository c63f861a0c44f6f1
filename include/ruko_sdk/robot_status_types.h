#ifndef RUKO_SDK_ROBOT_STATUS_TYPES_H
#define RUKO_SDK_ROBOT_STATUS_TYPES_H

/**
 * @file
 * Connection, status, event, safety and device records. Their layout is part
 * of the library's binary interface: applications built against one release
 * keep working with the next only if field types and order never change.
 *
 * Every record is a plain aggregate, so `T x{}` yields all zeros. Enumerations
 * that travel on the wire have a fixed `int` underlying type: a value the
 * controller sends that has no enumerator is still a valid object of the type.
 *
 * Fields the library itself does not interpret carry the controller's values
 * unchanged, in the controller's units.
 */

#include <cstdint>
#include <string>

#include "ruko_sdk/robot_geometry.h"

namespace ruko_robot_namespace {

/** One joint's status; always exchanged as an array of 6, joint 1 first. */
struct JointStatus {
  int32_t jointCurrentI;     ///< Motor current.
  int32_t jointSpeedMoto;    ///< Motor speed.
  float jointPosJ;           ///< Joint position.
  float jointCurVol;         ///< Voltage.
  float jointCurTemp;        ///< Temperature.
  int32_t jointTagCurrentI;  ///< Target motor current.
  float jointTagSpeedMoto;   ///< Target motor speed.
  float jointTagPosJ;        ///< Target joint position.
  uint16_t jointErrorNum;    ///< Error number of the joint, 0 for none (the low 16 bits of the controller's value).
};

/**
 * The kind of a controller or library event, delivered to the event callback on the event thread. The values
 * fall in bands: 0 to 50 state changes and notices, 100 a generic exception, 1000 no event, 1001 to 1300
 * motion planning and execution faults, 2001 to 2999 hardware and safety faults, 3000 to 3100 notifications,
 * 9000 to 9999 user events, 10000 an unknown event. A blocking move ends on RobotEvent_atTrackTargetPos,
 * RobotEvent_robotControllerError, RobotEvent_socketDisconnected and the faults marked so below; its result is
 * then 20000 plus the event's value (a RobotErrorCode), except for RobotEvent_atTrackTargetPos (success) and
 * RobotEvent_socketDisconnected (ErrCode_SocketDisconnect).
 */
enum RobotEventType : int {
  // 0 to 50: state changes and notices.
  RobotEvent_armCanbusError = 0,          ///< CAN bus error of the arm.
  RobotEvent_remoteHalt = 1,              ///< Remote halt.
  RobotEvent_remoteEmergencyStop = 2,     ///< Remote emergency stop.
  RobotEvent_jointError = 3,              ///< Joint error.
  RobotEvent_forceControl = 4,            ///< The arm entered force control.
  RobotEvent_exitForceControl = 5,        ///< The arm left force control.
  RobotEvent_softEmergency = 6,           ///< Soft emergency stop; also ends a waiting stop, pause or continue.
  RobotEvent_exitSoftEmergency = 7,       ///< The soft emergency stop was left.
  RobotEvent_collision = 8,               ///< Collision detected.
  RobotEvent_collisionStatusChanged = 9,  ///< The collision status changed.
  RobotEvent_tcpParametersSucc = 10,      ///< The tool parameters were set.
  RobotEvent_powerChanged = 11,           ///< The arm's power changed.
  RobotEvent_ArmPowerOff = 12,            ///< The arm's power is off.
  RobotEvent_mountingPoseChanged = 13,    ///< The mounting pose changed.
  RobotEvent_encoderError = 14,           ///< Encoder error.
  RobotEvent_encoderLinesError = 15,      ///< Encoder lines error.
  RobotEvent_singularityOverspeed = 16,   ///< Overspeed near a singularity.
  RobotEvent_currentAlarm = 17,           ///< Current alarm.
  RobotEvent_toolioError = 18,            ///< Tool I/O error.
  RobotEvent_robotStartupPhase = 19,      ///< A phase of the start-up.
  RobotEvent_robotStartupDoneResult =
      20,                             ///< The start-up is done; `eventCode` is its result. Ends a blocking start-up.
  RobotEvent_robotShutdownDone = 21,  ///< The shut-down is done. Ends a blocking shut-down.
  RobotEvent_atTrackTargetPos = 22,   ///< The move reached its target: a blocking move returns success.
  RobotSetPowerOnDone = 23,           ///< Power-on done.
  RobotReleaseBrakeDone = 24,         ///< Brake release done.
  RobotEvent_robotControllerStateChaned = 25,  ///< The controller's state changed.
  RobotEvent_robotControllerError = 26,   ///< Controller error; ends a blocking move with ErrCode_robotControllerError.
  RobotEvent_socketDisconnected = 27,     ///< The connection to the controller was lost (made by the library); ends a
                                          ///< blocking move with ErrCode_SocketDisconnect.
  RobotEvent_robotControlException = 28,  ///< Control exception.
  RobotEvent_trackPlayInterrupte = 29,    ///< A track play was interrupted.
  RobotEvent_staticCollisionStatusChanged = 30,  ///< The static collision detection status changed.
  RobotEvent_MountingPoseWarning = 31,           ///< Mounting pose warning.
  RobotEvent_MacDataInterruptWarning = 32,       ///< MAC data interruption warning.
  RobotEvent_ToolIoError = 33,                   ///< Tool I/O error.
  RobotEvent_InterfacBoardSafeIoEvent = 34,      ///< A safety I/O event of the interface board.
  RobotEvent_RobotHandShakeSucc = 35,            ///< The handshake succeeded. Ends a blocking handshake.
  RobotEvent_RobotHandShakeFailed = 36,          ///< The handshake failed. Ends a blocking handshake.
  RobotEvent_RobotErrorInfoNotify = 37,    ///< An error notice from the controller; `eventContent` holds its text.
  RobotEvent_InterfacBoardDIChanged = 38,  ///< A digital input of the interface board changed.
  RobotEvent_InterfacBoardDOChanged = 39,  ///< A digital output of the interface board changed.
  RobotEvent_InterfacBoardAIChanged = 40,  ///< An analog input of the interface board changed.
  RobotEvent_InterfacBoardAOChanged = 41,  ///< An analog output of the interface board changed.
  RobotEvent_UpdateJoint6Rot360Flag =
      42,  ///< Joint 6's full-turn flag: `eventCode` positive when enabled; the library's kinematics follows it.
  RobotEvent_RobotMoveControlDone = 43,          ///< A motion-control request is done.
  RobotEvent_RobotMoveControlStopDone = 44,      ///< A stop is done; also ends a waiting pause or continue.
  RobotEvent_RobotMoveControlPauseDone = 45,     ///< A pause is done.
  RobotEvent_RobotMoveControlContinueDone = 46,  ///< A continue is done.
  RobotEvent_RobotSwitchToOnlineMaster = 47,     ///< Switched to online master.
  RobotEvent_RobotSwitchToOnlineSlave = 48,      ///< Switched to online slave.
  RobotEvent_ConveyorTrackRobotStartup = 49,     ///< Conveyor tracking: the arm starts tracking.
  RobotEvent_ConveyorTrackRobotCatchup = 50,     ///< Conveyor tracking: the arm caught up.

  RobotEvent_exceptEvent = 100,  ///< A generic exception.

  RobotEventInvalid = 1000,  ///< No event.

  // 1001 to 1300: motion planning and execution faults.
  RobotEventMoveJConfigError = 1001,          ///< Joint move configuration error. Ends a blocking move.
  RobotEventMoveLConfigError = 1002,          ///< Linear move configuration error. Ends a blocking move.
  RobotEventMovePConfigError = 1003,          ///< Path move configuration error. Ends a blocking move.
  RobotEventInvailConfigError = 1004,         ///< Invalid move configuration. Ends a blocking move.
  RobotEventWaitRobotStopped = 1005,          ///< Wait-for-stop error: the arm had not stopped. Ends a blocking move.
  RobotEventJointOutRange = 1006,             ///< A joint is out of its range. Ends a blocking move.
  RobotEventFirstWaypointSetError = 1007,     ///< The first waypoint is wrong. Ends a blocking move.
  RobotEventConveyorTrackConfigError = 1008,  ///< Conveyor tracking configuration error. Ends a blocking move.
  RobotEventConveyorTrackTrajectoryTypeError =
      1009,                                    ///< Conveyor tracking: wrong trajectory type. Ends a blocking move.
  RobotEventRelativeTransformIKFailed = 1010,  ///< Inverse kinematics failed for a relative move. Ends a blocking move.
  RobotEventTeachModeCollision = 1011,         ///< Collision in teach mode. Ends a blocking move.
  RobotEventextErnalToolConfigError = 1012,    ///< External tool configuration error. Ends a blocking move.
  RobotEventTrajectoryAbnormal = 1101,         ///< Abnormal trajectory. Ends a blocking move.
  RobotEventOnlineTrajectoryPlanError = 1102,  ///< Online trajectory planning error. Ends a blocking move.
  RobotEventOnlineTrajectoryTypeIIError = 1103,  ///< Online trajectory planning error, type II. Ends a blocking move.
  RobotEventIKFailed = 1104,                     ///< Inverse kinematics failed. Ends a blocking move.
  RobotEventAbnormalLimitProtect = 1105,         ///< Limit protection. Ends a blocking move.
  RobotEventConveyorTrackingFailed = 1106,       ///< Conveyor tracking failed. Ends a blocking move.
  RobotEventConveyorOutWorkingRange = 1107,  ///< The conveyor target is out of the working range. Ends a blocking move.
  RobotEventTrajectoryJointOutOfRange = 1108,  ///< The trajectory takes a joint out of its range. Ends a blocking move.
  RobotEventTrajectoryJointOverspeed = 1109,   ///< The trajectory makes a joint too fast. Ends a blocking move.
  RobotEventOfflineTrajectoryPlanFailed = 1110,  ///< Offline trajectory planning failed. Ends a blocking move.
  RobotEventTrajectoryJointAccOutOfRange =
      1111,                             ///< The trajectory's joint acceleration is out of range. Ends a blocking move.
  RobotEventForceModeException = 1120,  ///< Force mode exception. Ends a blocking move.
  RobotEventForceModeIKFailed = 1121,   ///< Inverse kinematics failed in force mode. Ends a blocking move.
  RobotEventForceModeTrackJointverspeed =
      1122,                                    ///< Joint overspeed while tracking in force mode. Ends a blocking move.
  RobotEventControllerIKFailed = 1200,         ///< The controller's inverse kinematics failed. Ends a blocking move.
  RobotEventControllerStatusException = 1201,  ///< Controller status exception. Ends a blocking move.
  RobotEventControllerTrackingLost = 1202,     ///< The controller lost tracking. Ends a blocking move.
  RobotEventMonitorErrTrackingLost = 1203,     ///< Monitor: tracking lost. Ends a blocking move.
  RobotEventMonitorErrNoArrivalInTime = 1204,  ///< Monitor: the target was not reached in time. Ends a blocking move.
  RobotEventMonitorErrCurrentOverload = 1205,  ///< Monitor: current overload. Ends a blocking move.
  RobotEventMonitorErrJointOutOfRange = 1206,  ///< Monitor: a joint is out of its range. Ends a blocking move.
  RobotEventMonitorErrFifoDataTimeNotRead =
      1207,                             ///< Monitor: trajectory data were not read in time. Ends a blocking move.
  RobotEventMoveEnterStopState = 1300,  ///< The move entered the stop state: it was stopped. Ends a blocking move.

  // 2001 to 2999: hardware and safety faults.
  RobotEventHardwareErrorNotify = 2001,            ///< Hardware error. Ends a blocking move.
  RobotEventJointError = 2101,                     ///< Joint error. Ends a blocking move.
  RobotEventJointOverCurrent = 2102,               ///< Joint over-current. Ends a blocking move.
  RobotEventJointOverVoltage = 2103,               ///< Joint over-voltage. Ends a blocking move.
  RobotEventJointLowVoltage = 2104,                ///< Joint low voltage. Ends a blocking move.
  RobotEventJointOverTemperature = 2105,           ///< Joint over-temperature. Ends a blocking move.
  RobotEventJointHallError = 2106,                 ///< Joint Hall sensor error. Ends a blocking move.
  RobotEventJointEncoderError = 2107,              ///< Joint encoder error. Ends a blocking move.
  RobotEventJointAbsoluteEncoderError = 2108,      ///< Joint absolute encoder error. Ends a blocking move.
  RobotEventJointCurrentDetectError = 2109,        ///< Joint current detection error. Ends a blocking move.
  RobotEventJointEncoderPollustion = 2110,         ///< Joint encoder contaminated. Ends a blocking move.
  RobotEventJointEncoderZSignalError = 2111,       ///< Joint encoder Z signal error. Ends a blocking move.
  RobotEventJointEncoderCalibrateInvalid = 2112,   ///< Joint encoder calibration invalid. Ends a blocking move.
  RobotEventJoint_IMU_SensorInvalid = 2113,        ///< Joint IMU sensor invalid. Ends a blocking move.
  RobotEventJointTemperatureSensorError = 2114,    ///< Joint temperature sensor error. Ends a blocking move.
  RobotEventJointCanBusError = 2115,               ///< Joint CAN bus error. Ends a blocking move.
  RobotEventJointCurrentError = 2116,              ///< Joint current error. Ends a blocking move.
  RobotEventJointCurrentPositionError = 2117,      ///< Joint current position error. Ends a blocking move.
  RobotEventJointOverSpeed = 2118,                 ///< Joint overspeed. Ends a blocking move.
  RobotEventJointOverAccelerate = 2119,            ///< Joint over-acceleration. Ends a blocking move.
  RobotEventJointTraceAccuracy = 2120,             ///< Joint tracking accuracy error. Ends a blocking move.
  RobotEventJointTargetPositionOutOfRange = 2121,  ///< Joint target position out of range. Ends a blocking move.
  RobotEventJointTargetSpeedOutOfRange = 2122,     ///< Joint target speed out of range. Ends a blocking move.
  RobotEventJointCollision =
      2123,  ///< Joint collision. Unlike the other hardware faults it does not end a blocking move.
  RobotEventDataAbnormal = 2200,                   ///< Abnormal data. Ends a blocking move.
  RobotEventRobotTypeError = 2201,                 ///< Wrong robot type. Ends a blocking move.
  RobotEventAccelerationSensorError = 2202,        ///< Acceleration sensor error. Ends a blocking move.
  RobotEventEncoderLineError = 2203,               ///< Encoder line error. Ends a blocking move.
  RobotEventEnterDragAndTeachModeError = 2204,     ///< Entering drag-and-teach mode failed. Ends a blocking move.
  RobotEventExitDragAndTeachModeError = 2205,      ///< Leaving drag-and-teach mode failed. Ends a blocking move.
  RobotEventMACDataInterruptionError = 2206,       ///< MAC data interruption. Ends a blocking move.
  RobotEventDriveVersionError = 2207,              ///< Wrong drive version. Ends a blocking move.
  RobotEventInitAbnormal = 2300,                   ///< Abnormal initialisation. Ends a blocking move.
  RobotEventDriverEnableFailed = 2301,             ///< Enabling a drive failed. Ends a blocking move.
  RobotEventDriverEnableAutoBackFailed = 2302,     ///< Drive enable failed (auto-back step). Ends a blocking move.
  RobotEventDriverEnableCurrentLoopFailed = 2303,  ///< Enabling a drive's current loop failed. Ends a blocking move.
  RobotEventDriverSetTargetCurrentFailed = 2304,   ///< Setting a drive's target current failed. Ends a blocking move.
  RobotEventDriverReleaseBrakeFailed = 2305,       ///< Releasing a brake failed. Ends a blocking move.
  RobotEventDriverEnablePostionLoopFailed = 2306,  ///< Enabling a drive's position loop failed. Ends a blocking move.
  RobotEventSetMaxAccelerateFailed = 2307,         ///< Setting the maximum acceleration failed. Ends a blocking move.
  RobotEventSafetyError = 2400,                    ///< Safety error. Ends a blocking move.
  RobotEventExternEmergencyStop = 2401,            ///< External emergency stop. Ends a blocking move.
  RobotEventSystemEmergencyStop = 2402,            ///< System emergency stop. Ends a blocking move.
  RobotEventTeachpendantEmergencyStop = 2403,      ///< Teach pendant emergency stop. Ends a blocking move.
  RobotEventControlCabinetEmergencyStop = 2404,    ///< Control cabinet emergency stop. Ends a blocking move.
  RobotEventProtectionStopTimeout = 2405,          ///< Protective stop time-out. Ends a blocking move.
  RobotEventEeducedModeTimeout = 2406,             ///< Reduced mode time-out. Ends a blocking move.
  RobotEventSystemAbnormal = 2500,                 ///< Abnormal system. Ends a blocking move.
  RobotEvent_MCU_CommunicationAbnormal = 2501,     ///< Abnormal MCU communication. Ends a blocking move.
  RobotEvent485CommunicationAbnormal = 2502,       ///< Abnormal RS-485 communication. Ends a blocking move.
  RobotEventCurrentJointOutRange =
      2550,  ///< A joint is out of its range (the same value as RobotEventSoftEmergency). Ends a blocking move.
  RobotEventSoftEmergency =
      2550,  ///< Soft emergency stop (the same value as RobotEventCurrentJointOutRange). Ends a blocking move.
  RobotEventSoftEmergencyExit = 2551,                ///< The soft emergency stop was left. Ends a blocking move.
  RobotEventArmPowerOff = 2600,                      ///< The arm's power is off. Ends a blocking move.
  RobotEventHardwareErrorNotifyMaximumIndex = 2999,  ///< The upper bound of the hardware fault band; not an event.

  // 3000 to 3100: notifications.
  RobotEventNotifyEvent = 3000,                     ///< A notification.
  RobotEventNotifyCollisionLevelChange = 3001,      ///< The collision level changed.
  RobotEventNotifyEnterFlexibleControlMode = 3010,  ///< The arm entered flexible control mode.
  RobotEventNotifyExitFlexibleControlMode = 3011,   ///< The arm left flexible control mode.
  RobotEventNotifyEnterSpeedReducedMode = 3015,     ///< The arm entered reduced-speed mode.
  RobotEventNotifyExitSpeedReducedMode = 3016,      ///< The arm left reduced-speed mode.
  RobotEventNotifyStopCurrentMove = 3100,           ///< Notice: stop the current move.

  // 9000 to 9999: user events.
  RobotEvent_User = 9000,     ///< The first user event.
  RobotEvent_MaxUser = 9999,  ///< The last user event.

  robot_event_unknown = 10000  ///< An event the library does not know.
};

/** One event as the event callback receives it. */
struct RobotEventInfo {
  RobotEventType eventType;  ///< Kind of event.
  /** Event-specific: the start-up result for RobotEvent_robotStartupDoneResult, positive when the
      joint-6 full turn is enabled for RobotEvent_UpdateJoint6Rot360Flag. */
  int32_t eventCode;
  std::string eventContent;  ///< A text from the controller or from the library.
};

/**
 * The arm's diagnosis snapshot. Fields in wire order. Every field starts at zero: a
 * controller reply with an empty diagnosis list reports success without writing the record.
 */
struct RobotDiagnosis {
  uint8_t armCanbusStatus{};  ///< CAN bus status of the arm.
  float armPowerCurrent{};    ///< Current drawn by the arm.
  float armPowerVoltage{};    ///< Supply voltage of the arm.
  bool armPowerStatus{};      ///< True: the arm's power is on.
  /** Controller temperature. Below-zero readings are real: plain char is unsigned on some 64-bit Linux targets. */
  signed char contorllerTemp{};
  uint8_t contorllerHumidity{};  ///< Controller humidity.
  bool remoteHalt{};             ///< Remote halt active.
  bool softEmergency{};          ///< Soft emergency stop active.
  bool remoteEmergency{};        ///< Remote emergency stop active.
  bool robotCollision{};         ///< Collision detected.
  bool forceControlMode{};       ///< The arm is in force control.
  bool brakeStuats{};            ///< Brake status.

  float robotEndSpeed{};             ///< Speed of the arm's end.
  int32_t robotMaxAcc{};             ///< Maximum acceleration setting of the arm.
  bool orpeStatus{};                 ///< ORPE status (see OrpeOpen, OrpeClose).
  bool enableReadPose{};             ///< Pose reading enabled (see the start-up's readPose, EnableReadPose).
  bool robotMountingPoseChanged{};   ///< The mounting pose changed.
  bool encoderErrorStatus{};         ///< Encoder error.
  bool staticCollisionDetect{};      ///< Static collision detection enabled (see the start-up's staticCollisionDetect).
  uint8_t jointCollisionDetect{};    ///< Joint collision detection.
  bool encoderLinesError{};          ///< Encoder lines error.
  bool jointErrorStatus{};           ///< Joint error.
  bool singularityOverSpeedAlarm{};  ///< Overspeed alarm near a singularity (see ClearSingularityOverSpeedAlarm).
  bool robotCurrentAlarm{};          ///< Current alarm (see ClearRobotCurrentAlarm).
  uint8_t toolIoError{};             ///< Tool I/O error.
  bool robotMountingPoseWarning{};   ///< Mounting pose warning.
  uint16_t macTargetPosBufferSize{};        ///< Size of the controller's target position buffer.
  uint16_t macTargetPosDataSize{};          ///< Target positions in that buffer.
  uint8_t macDataInterruptWarning{};        ///< Target position data interrupted.
  uint8_t controlBoardAbnormalStateFlag{};  ///< Abnormal state of the control board, 0 when the controller does not
                                            ///< send it.
};

/** Versions of one joint. */
struct RobotJointVersion {
  char hw_version[8];   ///< Hardware version, zero-terminated.
  char sw_version[16];  ///< Software version, zero-terminated.
};

/** Product identifier of one joint. */
struct RobotJointProductId {
  char productID[16];  ///< Product identifier, zero-terminated.
};

/** Device information. Text fields are fixed-size arrays filled zero-terminated by the codec. */
struct RobotDevInfo {
  uint8_t type;                    ///< Device type.
  char revision[16];               ///< Revision.
  char manu_id[16];                ///< Manufacturer identifier.
  char joint_type[16];             ///< Joint type.
  RobotJointVersion joint_ver[8];  ///< Joint versions, joint 1 first (entries past the sixth unused by a six-axis arm).
  char desc[64];                   ///< Description.
  RobotJointProductId jointProductID[8];  ///< Joint product identifiers, joint 1 first.
  char slave_version[16];                 ///< Slave board version.
  char extio_version[16];                 ///< Extension I/O board version.
};

/** The safety configuration: limits of the reduced mode and the safeguard settings, in the controller's units. */
struct RobotSafetyConfig {
  uint16_t robotReducedConfigJointSpeed[6];  ///< Joint speed limits in reduced mode, joint 1 first.
  uint32_t robotReducedConfigTcpSpeed;       ///< Tool centre point speed limit in reduced mode.
  uint32_t robotReducedConfigTcpForce;       ///< Tool centre point force limit in reduced mode.
  uint32_t robotReducedConfigMomentum;       ///< Momentum limit in reduced mode.
  uint32_t robotReducedConfigPower;          ///< Power limit in reduced mode.
  uint8_t robotSafeguradResetConfig;         ///< Safeguard reset setting.
  uint8_t robotOperationalModeConfig;        ///< Operational mode setting.
};

/** The safety states of the ORPE (the safety I/O set by the ORPE pause, stop and error calls). */
struct OrpeSafetyStatus {
  uint8_t orpePause;             ///< ORPE pause state.
  uint8_t orpeStop;              ///< ORPE stop state.
  uint8_t orpeError[16];         ///< ORPE error bytes.
  uint8_t systemEmergencyStop;   ///< System emergency stop state.
  uint8_t reducedModeError;      ///< Reduced mode error state.
  uint8_t safetyguardResetSucc;  ///< Safeguard reset succeeded.
};

/**
 * The arm model's DH values as the login reply carries them. The library's kinematics takes the six lengths
 * (metres); the arrays are as the controller sends them.
 */
struct RobotDhPara {
  double A3;        ///< Link length a of joint 3, metres.
  double A4;        ///< Link length a of joint 4, metres.
  double D1;        ///< Offset d of joint 1, metres.
  double D2;        ///< Offset d of joint 2, metres.
  double D5;        ///< Offset d of joint 5, metres.
  double D6;        ///< Offset d of joint 6, metres.
  double alpha[6];  ///< Link twists alpha, radians, joint 1 first.
  double a[6];      ///< Link lengths a, metres, joint 1 first.
  double d[6];      ///< Link offsets d, metres, joint 1 first.
  double theta[6];  ///< Joint angle offsets theta, radians, joint 1 first.
};

/**
 * One joint drive's data and tuning, in the drive's own units; exchanged as an array of 6. Fields in wire order.
 */
struct JointCommonData {
  uint16_t JointCurVol;     ///< Voltage.
  uint16_t JointCurTemp;    ///< Temperature.
  uint16_t JointWorkMode;   ///< Work mode of the drive.
  uint16_t JointDriEnable;  ///< Drive enabled.
  uint16_t JointOpenPwm;    ///< PWM output open.
  int32_t JointTagCurrent;  ///< Target current.
  int32_t JointTagSpeed;    ///< Target speed.
  int32_t JointTagPos;      ///< Target position.
  uint16_t JointMaxCur;     ///< Maximum current.
  uint16_t JointMaxSpeed;   ///< Maximum speed.
  uint16_t JointMaxAcc;     ///< Maximum acceleration.

  int32_t JointMINPos;    ///< Lower position limit.
  int32_t JointMAXPos;    ///< Upper position limit.
  uint16_t JointSEVLock;  ///< SEV lock setting.
  uint16_t JointCurP;     ///< Current loop gain P.
  uint16_t JointCurI;     ///< Current loop gain I.
  uint16_t JointCurD;     ///< Current loop gain D.
  uint16_t JointSpeedP;   ///< Speed loop gain P.
  uint16_t JointSpeedI;   ///< Speed loop gain I.
  uint16_t JointSpeedD;   ///< Speed loop gain D.
  uint16_t JointSpeedDS;  ///< Speed loop parameter DS.
  uint16_t JointPosP;     ///< Position loop gain P.
  uint16_t JointPosI;     ///< Position loop gain I.
  uint16_t JointPosD;     ///< Position loop gain D.
  uint16_t JointPosDS;    ///< Position loop parameter DS.
};

/** The gravity components the controller reports. */
struct RobotGravityComponent {
  float x;  ///< X component.
  float y;  ///< Y component.
  float z;  ///< Z component.
};

/**
 * The offsets of the six joints. Field names match the set-joint-offset message, so the codec maps them
 * one to one.
 */
struct RobotJointOffset {
  double joint1;  ///< Offset of joint 1.
  double joint2;  ///< Offset of joint 2.
  double joint3;  ///< Offset of joint 3.
  double joint4;  ///< Offset of joint 4.
  double joint5;  ///< Offset of joint 5.
  double joint6;  ///< Offset of joint 6.
};

/** Motion state of the arm. */
enum RobotState : int {
  RobotStopped = 0,  ///< Stopped.
  RobotRunning = 1,  ///< Running.
  RobotPaused = 2,   ///< Paused.
  RobotResumed = 3   ///< Resumed after a pause.
};

/** The controller's work mode. */
enum RobotWorkMode : int {
  RobotModeSimulator = 0,  ///< Simulation: the controller moves no real arm.
  RobotModeReal = 1        ///< A real arm.
};

/** The arm's service state, as a blocking start-up reports it. */
enum ROBOT_SERVICE_STATE : int {
  ROBOT_SERVICE_READY = 0,                ///< Ready.
  ROBOT_SERVICE_STARTING = 1,             ///< Starting up.
  ROBOT_SERVICE_WORKING = 2,              ///< Started up and working.
  ROBOT_SERVICE_CLOSING = 3,              ///< Shutting down.
  ROBOT_SERVICE_CLOSED = 4,               ///< Shut down.
  ROBOT_SETVICE_FAULT_POWER = 5,          ///< Fault: power.
  ROBOT_SETVICE_FAULT_BRAKE = 6,          ///< Fault: brake.
  ROBOT_SETVICE_FAULT_NO_ROBOT = 7,       ///< Fault: no arm.
  ROBOT_SETVICE_FAULT_SAFEGUARD_STOP = 8  ///< Fault: safeguard stop.
};

/** What the arm does after a collision; packed with the collision class when it is set. */
enum CollisionMode : int {
  CollisionMode_Free = 0,  ///< Free mode.
  CollisionMode_Stuck = 1  ///< Stuck mode.
};

/** A motion-control command. */
enum RobotMoveControlCommand : int {
  RobotMoveStop = 0,     ///< Stop the move.
  RobotMovePause = 1,    ///< Pause the move.
  RobotMoveContinue = 2  ///< Continue a paused move.
};

/** A dynamics identification trajectory. */
enum Robot_Dyn_identify_traj : int {
  Dyn_identify_traj_none = 0,       ///< None.
  Dyn_identify_traj_robot = 1,      ///< Identify the arm.
  Dyn_identify_traj_tool = 2,       ///< Identify the tool.
  Dyn_identify_traj_tool_abort = 3  ///< Abort the tool identification.
};

/** A step of a board firmware update. */
enum update_board_firmware_cmd : int {
  update_master_board_firmware_trans_start = 1,  ///< Master board: start of the transfer.
  update_master_board_firmware_trans_data = 2,   ///< Master board: a block of data.
  update_master_board_firmware_trans_end = 3,    ///< Master board: end of the transfer.
  update_slave_board_firmware_trans_start = 4,   ///< Slave board: start of the transfer.
  update_slave_board_firmware_trans_data = 5,    ///< Slave board: a block of data.
  update_slave_board_firmware_trans_end = 6      ///< Slave board: end of the transfer.
};

/** The argument of the robot-control request. */
enum RobotControlCommand : int {
  RobotRelease = 0,                     ///< Release the brakes.
  RobotBrake = 1,                       ///< Apply the brakes.
  OverspeedWarning = 2,                 ///< Overspeed warning.
  OverspeedRecover = 3,                 ///< Recover from overspeed.
  DisableForceControl = 4,              ///< Leave force control.
  EnableForceControl = 5,               ///< Enter force control.
  OrpeOpen = 6,                         ///< Open the ORPE.
  OrpeClose = 7,                        ///< Close the ORPE.
  EnableReadPose = 8,                   ///< Enable pose reading.
  DisableReadPose = 9,                  ///< Disable pose reading.
  MountingPoseChanged = 10,             ///< The mounting pose has changed.
  MountingPoseUnChanged = 11,           ///< The mounting pose is unchanged.
  EnableStaticCollisionDetect = 12,     ///< Enable static collision detection.
  DisableStaticCollisionDetect = 13,    ///< Disable static collision detection.
  ClearSingularityOverSpeedAlarm = 14,  ///< Clear the singularity overspeed alarm.
  ClearRobotCurrentAlarm = 15           ///< Clear the current alarm.
};

/**
 * The arm model, as the login reply reports it. The values are the controller's model numbers and are not
 * consecutive: never iterate the models by incrementing a value.
 */
enum RobotType : int {
  ROBOT_M01 = 0,    ///< Arm model M01.
  ROBOT_M02 = 1,    ///< Arm model M02.
  ROBOT_M03 = 2,    ///< Arm model M03.
  ROBOT_M04 = 3,    ///< Arm model M04.
  ROBOT_M05 = 4,    ///< Arm model M05.
  ROBOT_M06 = 5,    ///< Arm model M06.
  ROBOT_M07 = 501,  ///< Arm model M07.
  ROBOT_M08 = 502,  ///< Arm model M08.
  ROBOT_M09 = 503,  ///< Arm model M09.
  ROBOT_M10 = 6,    ///< Arm model M10.
  ROBOT_M11 = 7,    ///< Arm model M11.
  ROBOT_M12 = 8,    ///< Arm model M12.
  ROBOT_M13 = 9,    ///< Arm model M13.
  ROBOT_M14 = 901,  ///< Arm model M14.
  ROBOT_M15 = 902,  ///< Arm model M15.
  ROBOT_M16 = 10,   ///< Arm model M16.
  ROBOT_M17 = 11,   ///< Arm model M17.
  ROBOT_M18 = 12,   ///< Arm model M18.
  ROBOT_M19 = 20    ///< Arm model M19.
};

/** Seam-tracking parameters exchanged with the controller. */
struct SeamTracking {
  bool trackEnable;             ///< True: seam tracking on.
  wayPoint_S currentRoadPoint;  ///< The current waypoint.
  wayPoint_S nextRoadPoint;     ///< The next waypoint.
  int timeInterval;             ///< Time interval, in the controller's unit.
  double currentPosError[3];    ///< Current position error, x, y, z.
  double maxVel;                ///< Speed limit.
  double maxAcc;                ///< Acceleration limit.
  bool paraChanged;             ///< True: the parameters changed.
};

/** Tool force/torque reading, the six components as the controller sends them. */
struct ForceSensorData {
  double data[6];  ///< The six components, in the controller's order.
};

/**
 * An opaque recognition parameter block for a vision or sensing function of the controller, addressed by
 * its type byte; `length` bytes of `data` are valid (at most 255 travel).
 */
struct RobotRecongnitionParam {
  uint8_t type;       ///< Which function the block is for.
  uint8_t length;     ///< Valid bytes in `data`.
  uint8_t data[256];  ///< The block.
};

/** The camera's pose for conveyor tracking, given like a tool: a position and an orientation. */
typedef ToolInEndDesc RobotCameraCalib;

}  // namespace ruko_robot_namespace

// Global records: applications name them without the namespace.

/** The tool's centre of mass and payload, as the start-up sends them. */
struct TcpParam {
  float positionX;  ///< Centre of mass, X, metres.
  float positionY;  ///< Centre of mass, Y, metres.
  float positionZ;  ///< Centre of mass, Z, metres.
  float payload;    ///< Payload, kilograms.
};

/** The tool parameters of the start-up; the library fills both halves with the same values. */
struct RobotTcpParam {
  TcpParam paramAutorun;  ///< For automatic operation.
  TcpParam paramManual;   ///< For manual operation.
};

/** The collision state: the collision class and per-joint collision currents. */
struct RobotCollisionCurrent {
  uint16_t JointCollisionCurrent[6][4];  ///< Four values per joint; the library neither sends nor reads them.
  uint8_t CollisionClass;                ///< The collision class; its low 5 bits are the grade.
};

/**
 * @name Callbacks
 * Callbacks from the library to the application; `arg` is the pointer the
 * application registered with the callback. The log callback type,
 * RobotLogPrintCallback, is declared with the log levels in robot_error.h.
 * @{
 */
/** Joint-status push: `count` (6) statuses, joint 1 first. Called on the receive thread. */
typedef void (*RealTimeJointStatusCallback)(const ruko_robot_namespace::JointStatus* statuses, int count, void* arg);
/** Joint-angle push turned into a waypoint by forward kinematics. Called on the receive thread. */
typedef void (*RealTimeRoadPointCallback)(const ruko_robot_namespace::wayPoint_S* wayPoint, void* arg);
/** End-speed push. Called on the receive thread. */
typedef void (*RealTimeEndSpeedCallback)(double speed, void* arg);
/** MoveP progress push: the step number reached. Called on the receive thread. */
typedef void (*RealTimeMovepStepNumNotifyCallback)(int stepNumber, void* arg);
/** A robot event, in arrival order. Called on the event thread, never on the receive thread. */
typedef void (*RobotEventCallback)(const ruko_robot_namespace::RobotEventInfo* event, void* arg);
/** @} */

#endif  // RUKO_SDK_ROBOT_STATUS_TYPES_H
