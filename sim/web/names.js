// The names the page shows beside numbers: the board's and the tool's I/O as the library names them, and the
// event types of the controller protocol.
'use strict';

// Runs of names over addresses: [pattern, first digit, count, first address]; '#' is replaced by the digit.
function ioNames(runs, size, fallback) {
  const names = new Array(size).fill(null);
  for (const [pattern, first, count, addr] of runs) {
    for (let k = 0; k < count; ++k) if (addr + k < size) names[addr + k] = pattern.replace('#', String(first + k));
  }
  return names.map((name, addr) => name || fallback + addr);
}

const IO_NAMES = {
  boardDI: ioNames([['SI0#', 0, 8, 0], ['SI1#', 0, 8, 8], ['CI0#', 0, 4, 16], ['CI1#', 0, 4, 20], ['LI0#', 0, 6, 24],
                    ['F#', 1, 6, 30], ['U_DI_0#', 0, 8, 36], ['U_DI_1#', 0, 8, 44]], 52, 'DI'),
  boardDO: ioNames([['SO0#', 0, 8, 0], ['SO1#', 0, 8, 8], ['CO0#', 0, 4, 16], ['CO1#', 0, 4, 20], ['LO0#', 0, 4, 24],
                    ['U_DO_0#', 0, 8, 32], ['U_DO_1#', 0, 8, 40]], 48, 'DO'),
  boardAI: ['VI0', 'VI1', 'VI2', 'VI3'],
  boardAO: ['VO0', 'VO1', 'CO0', 'CO1'],
  toolPin: ['T_DI/O_00', 'T_DI/O_01', 'T_DI/O_02', 'T_DI/O_03'],
  toolAI: ['T_AI_00', 'T_AI_01'],
  userDIFrom: 30,  // controller DI below, user DI from here
  userDOFrom: 32,
};

const EVENT_NAMES = {
  0: 'armCanbusError', 1: 'remoteHalt', 2: 'remoteEmergencyStop', 3: 'jointError', 4: 'forceControl',
  5: 'exitForceControl', 6: 'softEmergency', 7: 'exitSoftEmergency', 8: 'collision', 9: 'collisionStatusChanged',
  10: 'tcpParametersSucc', 11: 'powerChanged', 12: 'ArmPowerOff', 13: 'mountingPoseChanged', 14: 'encoderError',
  15: 'encoderLinesError', 16: 'singularityOverspeed', 17: 'currentAlarm', 18: 'toolioError',
  19: 'robotStartupPhase', 20: 'robotStartupDoneResult', 21: 'robotShutdownDone', 22: 'atTrackTargetPos',
  25: 'robotControllerStateChaned', 26: 'robotControllerError', 27: 'socketDisconnected',
  28: 'robotControlException', 29: 'trackPlayInterrupte', 30: 'staticCollisionStatusChanged',
  31: 'MountingPoseWarning', 32: 'MacDataInterruptWarning', 33: 'ToolIoError', 34: 'InterfacBoardSafeIoEvent',
  35: 'RobotHandShakeSucc', 36: 'RobotHandShakeFailed', 37: 'RobotErrorInfoNotify', 38: 'InterfacBoardDIChanged',
  39: 'InterfacBoardDOChanged', 40: 'InterfacBoardAIChanged', 41: 'InterfacBoardAOChanged',
  42: 'UpdateJoint6Rot360Flag', 43: 'RobotMoveControlDone', 44: 'RobotMoveControlStopDone',
  45: 'RobotMoveControlPauseDone', 46: 'RobotMoveControlContinueDone', 47: 'RobotSwitchToOnlineMaster',
  48: 'RobotSwitchToOnlineSlave', 49: 'ConveyorTrackRobotStartup', 50: 'ConveyorTrackRobotCatchup',
  100: 'exceptEvent', 1000: 'Invalid', 1001: 'MoveJConfigError', 1002: 'MoveLConfigError', 1003: 'MovePConfigError',
  1004: 'InvailConfigError', 1005: 'WaitRobotStopped', 1006: 'JointOutRange', 1007: 'FirstWaypointSetError',
  1008: 'ConveyorTrackConfigError', 1009: 'ConveyorTrackTrajectoryTypeError', 1010: 'RelativeTransformIKFailed',
  1011: 'TeachModeCollision', 1012: 'extErnalToolConfigError', 1101: 'TrajectoryAbnormal',
  1102: 'OnlineTrajectoryPlanError', 1103: 'OnlineTrajectoryTypeIIError', 1104: 'IKFailed',
  1105: 'AbnormalLimitProtect', 1106: 'ConveyorTrackingFailed', 1107: 'ConveyorOutWorkingRange',
  1108: 'TrajectoryJointOutOfRange', 1109: 'TrajectoryJointOverspeed', 1110: 'OfflineTrajectoryPlanFailed',
  1111: 'TrajectoryJointAccOutOfRange', 1120: 'ForceModeException', 1121: 'ForceModeIKFailed',
  1122: 'ForceModeTrackJointverspeed', 1200: 'ControllerIKFailed', 1201: 'ControllerStatusException',
  1202: 'ControllerTrackingLost', 1203: 'MonitorErrTrackingLost', 1204: 'MonitorErrNoArrivalInTime',
  1205: 'MonitorErrCurrentOverload', 1206: 'MonitorErrJointOutOfRange', 1207: 'MonitorErrFifoDataTimeNotRead',
  1300: 'MoveEnterStopState', 2001: 'HardwareErrorNotify', 2101: 'JointError', 2102: 'JointOverCurrent',
  2103: 'JointOverVoltage', 2104: 'JointLowVoltage', 2105: 'JointOverTemperature', 2106: 'JointHallError',
  2107: 'JointEncoderError', 2108: 'JointAbsoluteEncoderError', 2109: 'JointCurrentDetectError',
  2110: 'JointEncoderPollustion', 2111: 'JointEncoderZSignalError', 2112: 'JointEncoderCalibrateInvalid',
  2113: 'Joint_IMU_SensorInvalid', 2114: 'JointTemperatureSensorError', 2115: 'JointCanBusError',
  2116: 'JointCurrentError', 2117: 'JointCurrentPositionError', 2118: 'JointOverSpeed', 2119: 'JointOverAccelerate',
  2120: 'JointTraceAccuracy', 2121: 'JointTargetPositionOutOfRange', 2122: 'JointTargetSpeedOutOfRange',
  2123: 'JointCollision', 2200: 'DataAbnormal', 2201: 'RobotTypeError', 2202: 'AccelerationSensorError',
  2203: 'EncoderLineError', 2204: 'EnterDragAndTeachModeError', 2205: 'ExitDragAndTeachModeError',
  2206: 'MACDataInterruptionError', 2207: 'DriveVersionError', 2300: 'InitAbnormal', 2301: 'DriverEnableFailed',
  2302: 'DriverEnableAutoBackFailed', 2303: 'DriverEnableCurrentLoopFailed', 2304: 'DriverSetTargetCurrentFailed',
  2305: 'DriverReleaseBrakeFailed', 2306: 'DriverEnablePostionLoopFailed', 2307: 'SetMaxAccelerateFailed',
  2400: 'SafetyError', 2401: 'ExternEmergencyStop', 2402: 'SystemEmergencyStop', 2403: 'TeachpendantEmergencyStop',
  2404: 'ControlCabinetEmergencyStop', 2405: 'ProtectionStopTimeout', 2406: 'EeducedModeTimeout',
  2500: 'SystemAbnormal', 2501: 'MCU_CommunicationAbnormal', 2502: '485CommunicationAbnormal',
  2550: 'SoftEmergency', 2551: 'SoftEmergencyExit', 2600: 'ArmPowerOff', 3000: 'NotifyEvent',
  3001: 'NotifyCollisionLevelChange', 3010: 'NotifyEnterFlexibleControlMode', 3011: 'NotifyExitFlexibleControlMode',
  3015: 'NotifyEnterSpeedReducedMode', 3016: 'NotifyExitSpeedReducedMode', 3100: 'NotifyStopCurrentMove',
};

function eventName(type) {
  if (EVENT_NAMES[type]) return EVENT_NAMES[type];
  if (type >= 9000 && type <= 9999) return 'User';
  return 'unknown';
}

// Events a user may raise from the page. Those that end a blocking move on the client (a controller error, the
// motion faults, the hardware and safety faults but the joint collision) stop the arm first.
const RAISABLE_EVENTS = [26, 1001, 1002, 1104, 1109, 1300, 2101, 2102, 2105, 2118, 2123, 2401, 2402, 8];
