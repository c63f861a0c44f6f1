#ifndef RUKO_SIM_PROTOCOL_NUMBERS_H
#define RUKO_SIM_PROTOCOL_NUMBERS_H

// The simulator's own names for the numbers of the controller protocol, written from docs/controller-protocol.md
// (its command catalogue, the events of section 5 and the result codes of 4.3). The simulator never includes the
// library's headers: where the two disagree on a number, one of them misreads the protocol reference, and the
// tests that run the library against the simulator show it.

namespace ruko {
namespace sim {

// Command types (the `CommunicationType_` prefix dropped). Pushes share the numbering.
namespace cmd {
constexpr int Login = 0;
constexpr int Event = 2;                // push
constexpr int RealTimeJointStatus = 3;  // push
constexpr int EnableRealTimeJointStatusPush = 4;
constexpr int DisableRealTimeJointStatusPush = 5;
constexpr int GetRobotJointStatus = 6;
constexpr int RealTimeRobotJointAngle = 7;  // push
constexpr int EnableRealTimeJointAnglePush = 8;
constexpr int DisableRealTimeJointAnglePush = 9;
constexpr int GetRobotJointAngle = 10;
constexpr int RealTimeRobotEndSpeed = 11;  // push
constexpr int EnableRealTimeEndSpeedPush = 12;
constexpr int DisableRealTimeEndSpeedPush = 13;
constexpr int GetRobotDiagnosis = 15;
constexpr int RobotStartup = 16;
constexpr int RobotShutdown = 17;
constexpr int RobotControl = 18;
constexpr int CollisionRecover = 19;
constexpr int SetRobotPowerStatus = 20;
constexpr int SetRobotReleaseBrake = 21;
constexpr int RobotMove = 22;
constexpr int RobotTeachMoveStart = 23;
constexpr int RobotTeachMoveStop = 24;
constexpr int GetRobotCurrentState = 26;
constexpr int SetRobotTcpParam = 27;
constexpr int GetRobotTcpParam = 28;
constexpr int SetToolDynamicsParam = 29;
constexpr int GetToolDynamicsParam = 30;
constexpr int SetRobotMode = 33;
constexpr int GetRobotMode = 34;
constexpr int GetRobotGravityComponent = 35;
constexpr int GetRobotCollisionCurrent = 36;
constexpr int GetIsRealRobotExist = 37;
constexpr int GetDeviceInfo = 38;
constexpr int SetRobotCollisionGrade = 40;
constexpr int GetInterfaceBoardAllDIData = 41;
constexpr int GetInterfaceBoardAllDOData = 42;
constexpr int GetInterfaceBoardAllAIData = 43;
constexpr int GetInterfaceBoardAllAOData = 44;
constexpr int GetInterfaceBoardOneDIStatus = 46;
constexpr int GetInterfaceBoardOneDOStatus = 47;
constexpr int GetInterfaceBoardOneAIStatus = 48;
constexpr int GetInterfaceBoardOneAOStatus = 49;
constexpr int SetInterfaceBoardOneDOStatus = 50;
constexpr int SetInterfaceBoardOneAOStatus = 51;
constexpr int GetToolPowerVoltageType = 52;
constexpr int SetToolPowerVoltageType = 53;
constexpr int SetToolPowerTypeAndDigitalIOType = 54;
constexpr int SetToolDigitalIOType = 55;
constexpr int GetToolPowerVoltage = 56;
constexpr int GetToolAllDigitalIOStatus = 57;
constexpr int GetToolAllAIStatus = 58;
constexpr int SetToolDigitalIOStatus = 59;
constexpr int SetRobotAtOriginPose = 60;
constexpr int GetRobotSafetyConfig = 61;
constexpr int SetRobotSafetyConfig = 62;
constexpr int GetOrpeSafetyStatus = 63;
constexpr int SafetyIoAbout_setRobotOrpePause = 64;
constexpr int SafetyIoAbout_setRobotOrpeStop = 65;
constexpr int SafetyIoAbout_setRobotOrpeError = 66;
constexpr int SafetyIoAbout_clearSystemEmergencyStop = 67;
constexpr int SafetyIoAbout_clearReducedModeError = 68;
constexpr int SafetyIoAbout_robotSafetyguardResetSucc = 69;
constexpr int OfflineTrackWaypointAppend = 71;
constexpr int OfflineTrackWaypointClear = 72;
constexpr int OfflineTrackMoveStartup = 73;
constexpr int OfflineTrackMoveStop = 74;
constexpr int EnterTcp2CanbusMode = 75;
constexpr int LeaveTcp2CanbusMode = 76;
constexpr int SetRobotPosData2Canbus = 77;
constexpr int StartupOfflineExcitTraj = 78;
constexpr int GetDynIdentifyResults = 79;
constexpr int RobotHandShake = 80;
constexpr int GetToolAllIoStatus = 81;
constexpr int UpdateRobotBoardFirmware = 82;
constexpr int FirmwareUpdateResult = 83;
constexpr int GetRobotEthernetDeviceName = 84;
constexpr int RobotSetJointOffset = 86;
constexpr int getEnableJoint6Rot360Flag = 87;
constexpr int RobotMoveControlType_SlowStop = 89;
constexpr int RobotMoveControlType_FastStop = 90;
constexpr int RobotMoveControlType_Pause = 91;
constexpr int RobotMoveControlType_Continue = 92;
constexpr int setConveyorEncoderReset = 93;
constexpr int setConveyorStartup = 94;
constexpr int setConveyorStop = 95;
constexpr int setConveyorDir = 96;
constexpr int setRobotCameraCalib = 97;
constexpr int setConveyorVelc = 98;
constexpr int setEncoderValPerMeter = 99;
constexpr int setStartWindowUpstream = 100;
constexpr int setStartWindowDownstream = 101;
constexpr int setConveyorTrackDownstream = 102;
constexpr int enableConveyorTrack = 103;
constexpr int getConveyorEncoderVal = 104;
constexpr int appendObject2ConveyorTrackQueue = 105;
constexpr int setRobotConveyorTrackMaxVelc = 106;
constexpr int setRobotConveyorTrackMaxAcc = 107;
constexpr int setRobotConveyorSystemDelay = 108;
constexpr int setRobotTool = 109;
constexpr int setWeaveMoveParameters = 110;
constexpr int setJointRangeOfMotion = 111;
constexpr int setRobotRecognitionParam = 112;
constexpr int getRobotRecognitionParam = 113;
constexpr int getJointAngleFromController = 114;
constexpr int communicationHeart = 115;
constexpr int setSeamTrackingParameters = 116;
constexpr int getSeamTrackingParameters = 117;
constexpr int getCorrectedWaypoint = 118;
constexpr int getJointRangeOfMotion = 119;
constexpr int SetEnableForceTeachWhenProjectIsRunning = 120;
constexpr int getJointCommonData = 121;
constexpr int setJointCommonData = 122;
constexpr int jointSaveDataFlash = 123;
constexpr int GetRobotVersionInfo = 124;
constexpr int getEnableJoint1Rot360Flag = 125;
constexpr int enterRobotReduceMode = 126;
constexpr int exitRobotReduceMode = 127;
constexpr int getForceSensorData = 128;
constexpr int CalibToolAndSensor = 129;
constexpr int EnableForceControlPlan = 130;
constexpr int SetForceControlAttributes = 131;
constexpr int ForceControlCalibrationZero = 132;
constexpr int MovepProgressNotify = 133;  // push
constexpr int SlowStopAndBoardEvent = 134;
constexpr int setRobotBaseParameter = 135;
constexpr int getRobotBaseParameter = 136;
constexpr int setRobotJointsParameter = 137;
// 138 to 143 under every version (section 7.2 of the reference).
constexpr int getRobotJointsParameter = 138;
constexpr int refreshRobotArmParamter = 139;
constexpr int robotJointPosRecover = 140;
constexpr int getRegulateSpeedModeConfig = 141;
constexpr int setRegulateSpeedModeConfig = 142;
constexpr int enableRegulateSpeedMode = 143;
// From version 4.10.1 on; below it the force-control ones travel as 138 to 142 and 144 to 150 are unknown.
constexpr int enableForceControlMode_V4010000 = 144;
constexpr int getForceControlModeAdmittancePatam_V4010000 = 145;
constexpr int setForceControlModeAdmittancePatam_V4010000 = 146;
constexpr int getForceControlModeExploreForceParam_V4010000 = 147;
constexpr int setForceControlModeExploreForceParam_V4010000 = 148;
constexpr int getMovePJointRangeLimitParam_V4010000 = 149;
constexpr int setReduceParameter = 151;
constexpr int getJointPositionLimit = 1000;
constexpr int GetRobotForceSensorData = 2000;
}  // namespace cmd

// The version code from which 144 to 149 carry their own numbers (section 7.2).
constexpr int kRenumberedFromVersion = 4010001;

// Event types (`RobotEventType`) the simulator sends or recognises.
namespace event {
constexpr int remoteEmergencyStop = 2;
constexpr int softEmergency = 6;
constexpr int collision = 8;
constexpr int powerChanged = 11;
constexpr int ArmPowerOff = 12;
constexpr int robotStartupPhase = 19;
constexpr int robotStartupDoneResult = 20;
constexpr int robotShutdownDone = 21;
constexpr int atTrackTargetPos = 22;
constexpr int robotControllerStateChaned = 25;
constexpr int robotControllerError = 26;
constexpr int RobotHandShakeSucc = 35;
constexpr int RobotMoveControlStopDone = 44;
constexpr int RobotMoveControlPauseDone = 45;
constexpr int RobotMoveControlContinueDone = 46;
constexpr int TeachModeCollision = 1011;
constexpr int OfflineTrajectoryPlanFailed = 1110;
constexpr int MoveEnterStopState = 1300;
constexpr int JointCollision = 2123;

// The events that end a blocking move on the client (section 5.2): a controller error, the motion faults and the
// hardware and safety faults except a joint collision. The arm stops where it is when it raises one.
inline bool endsMove(int type) {
  return type == robotControllerError || (type >= 1001 && type <= 1300) ||
         (type >= 2001 && type <= 2999 && type != JointCollision);
}
}  // namespace event

// Result codes of a reply (`RobotControlServerErrorCode`).
namespace result {
constexpr int Succ = 0;
constexpr int RequestFormatError = 1;
constexpr int ProcessRequesFailed = 2;
constexpr int ConnectBreak = 3;
constexpr int RealRobotNoExist = 4;
}  // namespace result

// Service states (`ROBOT_SERVICE_STATE`), the code of the start-up done event.
namespace service {
constexpr int Ready = 0;
constexpr int Starting = 1;
constexpr int Working = 2;
constexpr int Closing = 3;
constexpr int Closed = 4;
constexpr int NoRobot = 7;
}  // namespace service

}  // namespace sim
}  // namespace ruko

#endif  // RUKO_SIM_PROTOCOL_NUMBERS_H
