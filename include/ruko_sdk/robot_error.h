#ifndef RUKO_SDK_ROBOT_ERROR_H
#define RUKO_SDK_ROBOT_ERROR_H

/**
 * @file
 * The library's result codes, the controller's verdict codes and the log levels. A description of each
 * library code is available at run time from ServiceInterface::getErrDescByCode.
 */

namespace ruko_robot_namespace {

/** Result codes of the library: 0 is success; 20000 and up report the controller event that ended a move. */
enum RobotErrorCode : int {
  ErrnoSucc = 0,               ///< "Success."
  ErrCode_Base = 10000,        ///< "Error number base value." The start of the library's codes; no call returns it.
  ErrCode_Failed = 10001,      ///< "Failed." A step failed that has no code of its own (the log line says which).
  ErrCode_ParamError = 10002,  ///< "Parameter error." An argument is out of range or inconsistent.
  ErrCode_ConnectSocketFailed = 10003,  ///< "Socket connect failed." The login could not connect to the controller.
  ErrCode_SocketDisconnect =
      10004,  ///< "Socket disconnect." Not connected, or the connection was lost (also ends a blocking move).
  ErrCode_CreateRequestFailed = 10005,  ///< "Create request failed." The request body could not be encoded, or an
                                        ///< answer not decoded; nothing was sent in the first case.
  ErrCode_RequestRelatedVariableError = 10006,  ///< "Internal variable error." A wait inside the library failed, or a
                                                ///< blocking start-up got no done event in time.
  ErrCode_RequestTimeout = 10007,               ///< "Request timeout." The controller did not answer a request in time.
  ErrCode_SendRequestFailed = 10008,      ///< "Send request error." The request could not be written to the connection.
  ErrCode_ResponseInfoIsNULL = 10009,     ///< "Response is NULL." The controller's answer had no body.
  ErrCode_ResolveResponseFailed = 10010,  ///< "Resolve response failed." The controller's answer could not be decoded.
  ErrCode_FkFailed = 10011,               ///< "forward kin failed." Forward kinematics failed.
  ErrCode_IkFailed = 10012,  ///< "inverse kin failed." Inverse kinematics found no solution (out of reach, or outside
                             ///< the joint range).
  ErrCode_ToolCalibrateError = 10013,       ///< "Tool calibration error."
  ErrCode_ToolCalibrateParamError = 10014,  ///< "Tool calibration parameter error."
  ErrCode_CoordinateSystemCalibrateError =
      10015,  ///< "Coordinate system calibration error." The three points do not make a user frame.
  ErrCode_BaseToUserConvertFailed = 10016,  ///< "Base coordinate to user coordinate error."
  ErrCode_UserToBaseConvertFailed = 10017,  ///< "User coordinate to base coordinate error."
  ErrCode_MotionRelatedVariableError =
      10018,  ///< "Motion-related variable error." A wait of a move or of the handshake failed or timed out.
  ErrCode_MotionRequestFailed = 10019,        ///< "Motion-related request error."
  ErrCode_CreateMotionRequestFailed = 10020,  ///< "Motion-related create request error."
  ErrCode_MotionInterruptedByEvent = 10021,   ///< "The movement was interrupted by the event."
  ErrCode_MotionWaypointVetorSizeError =
      10022,  ///< "Waypoint vector length issue." Too few waypoints for a track, or the waypoint list is full.
  ErrCode_ResponseReturnError =
      10023,  ///< "There is an error message in the response." The controller refused the request.
  ErrCode_RealRobotNoExist =
      10024,  ///< "Real robotic arm does not exist." The controller reports that no real arm is attached.
  ErrCode_moveControlSlowStopFailed = 11025,  ///< "call slowStop return error." The controller refused a slow stop.
  ErrCode_moveControlFastStopFailed = 11026,  ///< "call fastStop return error." The controller refused a fast stop.
  ErrCode_moveControlPauseFailed = 11027,     ///< "call pause return error." The controller refused a pause.
  ErrCode_moveControlContinueFailed = 11028,  ///< "call continue return error." The controller refused to continue.

  // 20000 + the value of the robot event of the same stem.
  ErrCode_collision =
      20008,  ///< 20000 + RobotEvent_collision. The collision event does not end a move: no call returns this code.
  ErrCode_robotControllerError =
      20026,                         ///< A blocking move ended on RobotEvent_robotControllerError (controller fault).
  ErrCodeMoveJConfigError = 21001,   ///< A blocking move ended on RobotEventMoveJConfigError.
  ErrCodeMoveLConfigError = 21002,   ///< A blocking move ended on RobotEventMoveLConfigError.
  ErrCodeMovePConfigError = 21003,   ///< A blocking move ended on RobotEventMovePConfigError.
  ErrCodeInvailConfigError = 21004,  ///< A blocking move ended on RobotEventInvailConfigError.
  ErrCodeWaitRobotStopped = 21005,   ///< A blocking move ended on RobotEventWaitRobotStopped.
  ErrCodeJointOutRange = 21006,      ///< A blocking move ended on RobotEventJointOutRange.
  ErrCodeFirstWaypointSetError = 21007,     ///< A blocking move ended on RobotEventFirstWaypointSetError.
  ErrCodeConveyorTrackConfigError = 21008,  ///< A blocking move ended on RobotEventConveyorTrackConfigError.
  ErrCodeConveyorTrackTrajectoryTypeError =
      21009,                                   ///< A blocking move ended on RobotEventConveyorTrackTrajectoryTypeError.
  ErrCodeRelativeTransformIKFailed = 21010,    ///< A blocking move ended on RobotEventRelativeTransformIKFailed.
  ErrCodeTeachModeCollision = 21011,           ///< A blocking move ended on RobotEventTeachModeCollision.
  ErrCodeextErnalToolConfigError = 21012,      ///< A blocking move ended on RobotEventextErnalToolConfigError.
  ErrCodeTrajectoryAbnormal = 21101,           ///< A blocking move ended on RobotEventTrajectoryAbnormal.
  ErrCodeOnlineTrajectoryPlanError = 21102,    ///< A blocking move ended on RobotEventOnlineTrajectoryPlanError.
  ErrCodeOnlineTrajectoryTypeIIError = 21103,  ///< A blocking move ended on RobotEventOnlineTrajectoryTypeIIError.
  ErrCodeIKFailed = 21104,                     ///< A blocking move ended on RobotEventIKFailed.
  ErrCodeAbnormalLimitProtect = 21105,         ///< A blocking move ended on RobotEventAbnormalLimitProtect.
  ErrCodeConveyorTrackingFailed = 21106,       ///< A blocking move ended on RobotEventConveyorTrackingFailed.
  ErrCodeConveyorOutWorkingRange = 21107,      ///< A blocking move ended on RobotEventConveyorOutWorkingRange.
  ErrCodeTrajectoryJointOutOfRange = 21108,    ///< A blocking move ended on RobotEventTrajectoryJointOutOfRange.
  ErrCodeTrajectoryJointOverspeed = 21109,     ///< A blocking move ended on RobotEventTrajectoryJointOverspeed.
  ErrCodeOfflineTrajectoryPlanFailed = 21110,  ///< A blocking move ended on RobotEventOfflineTrajectoryPlanFailed.
  ErrCodeTrajectoryJointAccOutOfRange = 21111,  ///< A blocking move ended on RobotEventTrajectoryJointAccOutOfRange.
  ErrCodeForceModeException = 21120,            ///< A blocking move ended on RobotEventForceModeException.
  ErrCodeForceModeIKFailed = 21121,             ///< A blocking move ended on RobotEventForceModeIKFailed.
  ErrCodeForceModeTrackJointverspeed = 21122,   ///< A blocking move ended on RobotEventForceModeTrackJointverspeed.
  ErrCodeControllerIKFailed = 21200,            ///< A blocking move ended on RobotEventControllerIKFailed.
  ErrCodeControllerStatusException = 21201,     ///< A blocking move ended on RobotEventControllerStatusException.
  ErrCodeControllerTrackingLost = 21202,        ///< A blocking move ended on RobotEventControllerTrackingLost.
  ErrCodeMonitorErrTrackingLost = 21203,        ///< A blocking move ended on RobotEventMonitorErrTrackingLost.
  ErrCodeMonitorErrNoArrivalInTime = 21204,     ///< A blocking move ended on RobotEventMonitorErrNoArrivalInTime.
  ErrCodeMonitorErrCurrentOverload = 21205,     ///< A blocking move ended on RobotEventMonitorErrCurrentOverload.
  ErrCodeMonitorErrJointOutOfRange = 21206,     ///< A blocking move ended on RobotEventMonitorErrJointOutOfRange.
  ErrCodeFifoDataTimeNotRead = 21207,           ///< A blocking move ended on RobotEventMonitorErrFifoDataTimeNotRead.
  ErrCodeMoveEnterStopState = 21300,  ///< A blocking move ended on RobotEventMoveEnterStopState: the move was stopped.
  ErrCodeMoveInterruptedByEvent =
      21301,  ///< A blocking move woke up without an event that ends moves (no event of its own).
  ErrCodeHardwareErrorNotify = 22001,            ///< A blocking move ended on RobotEventHardwareErrorNotify.
  ErrCodeJointError = 22101,                     ///< A blocking move ended on RobotEventJointError.
  ErrCodeJointOverCurrent = 22102,               ///< A blocking move ended on RobotEventJointOverCurrent.
  ErrCodeJointOverVoltage = 22103,               ///< A blocking move ended on RobotEventJointOverVoltage.
  ErrCodeJointLowVoltage = 22104,                ///< A blocking move ended on RobotEventJointLowVoltage.
  ErrCodeJointOverTemperature = 22105,           ///< A blocking move ended on RobotEventJointOverTemperature.
  ErrCodeJointHallError = 22106,                 ///< A blocking move ended on RobotEventJointHallError.
  ErrCodeJointEncoderError = 22107,              ///< A blocking move ended on RobotEventJointEncoderError.
  ErrCodeJointAbsoluteEncoderError = 22108,      ///< A blocking move ended on RobotEventJointAbsoluteEncoderError.
  ErrCodeJointCurrentDetectError = 22109,        ///< A blocking move ended on RobotEventJointCurrentDetectError.
  ErrCodeJointEncoderPollustion = 22110,         ///< A blocking move ended on RobotEventJointEncoderPollustion.
  ErrCodeJointEncoderZSignalError = 22111,       ///< A blocking move ended on RobotEventJointEncoderZSignalError.
  ErrCodeJointEncoderCalibrateInvalid = 22112,   ///< A blocking move ended on RobotEventJointEncoderCalibrateInvalid.
  ErrCodeJoint_IMU_SensorInvalid = 22113,        ///< A blocking move ended on RobotEventJoint_IMU_SensorInvalid.
  ErrCodeJointTemperatureSensorError = 22114,    ///< A blocking move ended on RobotEventJointTemperatureSensorError.
  ErrCodeJointCanBusError = 22115,               ///< A blocking move ended on RobotEventJointCanBusError.
  ErrCodeJointCurrentError = 22116,              ///< A blocking move ended on RobotEventJointCurrentError.
  ErrCodeJointCurrentPositionError = 22117,      ///< A blocking move ended on RobotEventJointCurrentPositionError.
  ErrCodeJointOverSpeed = 22118,                 ///< A blocking move ended on RobotEventJointOverSpeed.
  ErrCodeJointOverAccelerate = 22119,            ///< A blocking move ended on RobotEventJointOverAccelerate.
  ErrCodeJointTraceAccuracy = 22120,             ///< A blocking move ended on RobotEventJointTraceAccuracy.
  ErrCodeJointTargetPositionOutOfRange = 22121,  ///< A blocking move ended on RobotEventJointTargetPositionOutOfRange.
  ErrCodeJointTargetSpeedOutOfRange = 22122,     ///< A blocking move ended on RobotEventJointTargetSpeedOutOfRange.
  ErrCodeJointCollision = 22123,                 ///< A blocking move ended on RobotEventJointCollision.
  ErrCodeDataAbnormal = 22200,                   ///< A blocking move ended on RobotEventDataAbnormal.
  ErrCodeRobotTypeError = 22201,                 ///< A blocking move ended on RobotEventRobotTypeError.
  ErrCodeAccelerationSensorError = 22202,        ///< A blocking move ended on RobotEventAccelerationSensorError.
  ErrCodeEncoderLineError = 22203,               ///< A blocking move ended on RobotEventEncoderLineError.
  ErrCodeEnterDragAndTeachModeError = 22204,     ///< A blocking move ended on RobotEventEnterDragAndTeachModeError.
  ErrCodeExitDragAndTeachModeError = 22205,      ///< A blocking move ended on RobotEventExitDragAndTeachModeError.
  ErrCodeMACDataInterruptionError = 22206,       ///< A blocking move ended on RobotEventMACDataInterruptionError.
  ErrCodeDriveVersionError = 22207,              ///< A blocking move ended on RobotEventDriveVersionError.
  ErrCodeInitAbnormal = 22300,                   ///< A blocking move ended on RobotEventInitAbnormal.
  ErrCodeDriverEnableFailed = 22301,             ///< A blocking move ended on RobotEventDriverEnableFailed.
  ErrCodeDriverEnableAutoBackFailed = 22302,     ///< A blocking move ended on RobotEventDriverEnableAutoBackFailed.
  ErrCodeDriverEnableCurrentLoopFailed = 22303,  ///< A blocking move ended on RobotEventDriverEnableCurrentLoopFailed.
  ErrCodeDriverSetTargetCurrentFailed = 22304,   ///< A blocking move ended on RobotEventDriverSetTargetCurrentFailed.
  ErrCodeDriverReleaseBrakeFailed = 22305,       ///< A blocking move ended on RobotEventDriverReleaseBrakeFailed.
  ErrCodeDriverEnablePostionLoopFailed = 22306,  ///< A blocking move ended on RobotEventDriverEnablePostionLoopFailed.
  ErrCodeSetMaxAccelerateFailed = 22307,         ///< A blocking move ended on RobotEventSetMaxAccelerateFailed.
  ErrCodeSafetyError = 22400,                    ///< A blocking move ended on RobotEventSafetyError.
  ErrCodeExternEmergencyStop = 22401,            ///< A blocking move ended on RobotEventExternEmergencyStop.
  ErrCodeSystemEmergencyStop = 22402,            ///< A blocking move ended on RobotEventSystemEmergencyStop.
  ErrCodeTeachpendantEmergencyStop = 22403,      ///< A blocking move ended on RobotEventTeachpendantEmergencyStop.
  ErrCodeControlCabinetEmergencyStop = 22404,    ///< A blocking move ended on RobotEventControlCabinetEmergencyStop.
  ErrCodeProtectionStopTimeout = 22405,          ///< A blocking move ended on RobotEventProtectionStopTimeout.
  ErrCodeEeducedModeTimeout = 22406,             ///< A blocking move ended on RobotEventEeducedModeTimeout.
  ErrCodeSystemAbnormal = 22500,                 ///< A blocking move ended on RobotEventSystemAbnormal.
  ErrCode_MCU_CommunicationAbnormal = 22501,     ///< A blocking move ended on RobotEvent_MCU_CommunicationAbnormal.
  ErrCode485CommunicationAbnormal = 22502,       ///< A blocking move ended on RobotEvent485CommunicationAbnormal.
  ErrCodeSoftEmergency = 22550,  ///< 20000 + RobotEventSoftEmergency (2550, also RobotEventCurrentJointOutRange): a
                                 ///< blocking move ended on it.
  ErrCodeArmPowerOff = 22600,    ///< A blocking move ended on RobotEventArmPowerOff.
};

/** Verdict codes inside the controller's result bodies; the library maps them to RobotErrorCode. */
enum RobotControlServerErrorCode : int {
  RobotResponseCode_SUCC = 0,                 ///< Success; maps to ErrnoSucc.
  RobotResponseCode_RequestFormatError = 1,   ///< The request was malformed; maps to ErrCode_ResponseReturnError.
  RobotResponseCode_ProcessRequesFailed = 2,  ///< The request failed; maps to ErrCode_ResponseReturnError.
  RobotResponseCode_ConnectBreak = 3,         ///< Connection broken; maps to ErrCode_ResponseReturnError.
  RobotResponseCode_RealRobotNoExist = 4,     ///< No real arm attached; maps to ErrCode_RealRobotNoExist.
};

/** Levels handed to the log callback. They label lines; the library filters none of them. */
enum LOG_LEVEL : int {
  LL_INFO = 0,   ///< Progress.
  LL_DEBUG = 1,  ///< Detail; rare.
  LL_WARN = 2,   ///< Doubtful input or a retry.
  LL_ERROR = 3,  ///< A failed step: one line with the code the call returns.
  LL_FATAL = 4,  ///< Retry notices of login and start-up, failures around the joint-6 rotation flag.
};

}  // namespace ruko_robot_namespace

/**
 * The application's log sink: `level` of the line, its `text` (zero-terminated, at most 2,047 characters)
 * and the `arg` registered with the callback. Called on whichever thread logs (application, receive or event thread),
 * with the log lock held: it must return promptly. A line the callback itself logs through the library
 * goes to standard output instead of back into the callback.
 */
typedef void (*RobotLogPrintCallback)(ruko_robot_namespace::LOG_LEVEL level, const char* text, void* arg);

#endif
