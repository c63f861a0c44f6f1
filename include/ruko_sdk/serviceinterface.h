#ifndef RUKO_SDK_SERVICEINTERFACE_H
#define RUKO_SDK_SERVICEINTERFACE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ruko_sdk/arm_kinematics.h"
#include "ruko_sdk/logging.h"
#include "ruko_sdk/robot_error.h"
#include "ruko_sdk/robot_geometry.h"
#include "ruko_sdk/robot_io_types.h"
#include "ruko_sdk/robot_motion_types.h"
#include "ruko_sdk/robot_parameter_types.h"
#include "ruko_sdk/robot_status_types.h"
#include "ruko_sdk/robot_track_types.h"
#include "ruko_sdk/ruko_sdk_export.h"
#include "ruko_sdk/version.h"

/**
 * The library's facade. One object per robot connection; every method returns 0 or a RobotErrorCode
 * unless its comment says otherwise.
 *
 * The operations that need no controller (kinematics, frame and rotation conversions, record
 * initialisers, error texts, text and filter helpers) are static: they work on process-wide data and
 * may be called from any thread, with or without a facade object. Before the first facade is
 * constructed the library has no log instance and their failure lines are not written anywhere.
 *
 * The object itself is one opaque pointer: everything it owns lives inside the library, so the class
 * layout an application is compiled against never changes with the library's internals.
 */
class RUKO_SDK_API ServiceInterface {
 public:
  /** Creates the process's log instance if there is none yet, then the connection services. */
  ServiceInterface();
  /** Closes the connection and joins the library's threads for this object; the log instance stays. */
  ~ServiceInterface();

  ServiceInterface(const ServiceInterface&) = delete;
  ServiceInterface& operator=(const ServiceInterface&) = delete;
  ServiceInterface(ServiceInterface&&) = delete;
  ServiceInterface& operator=(ServiceInterface&&) = delete;

  // ---- Log output --------------------------------------------------------------------------------

  /**
   * Sends every library log line of the process (all facades) to `callback` with `arg`; a null callback
   * sends them to standard output again. The callback runs on the thread that logs the line, one line at a
   * time, with the library's log mutex held: it may run local computations (kinematics, conversions), and
   * must not register a log callback or call anything that talks to the controller. Returns 0. The same as
   * ruko::setLogCallback (logging.h), which also works before the first facade and can route or silence the
   * library's diagnostic lines.
   */
  int robotServiceRegisterLogPrintCallback(RobotLogPrintCallback callback, void* arg);

  // ---- Login and connection ----------------------------------------------------------------------

  /**
   * Connects to the controller at host:port and logs in. A null host, user name or password gives
   * ErrCode_ParamError with nothing sent; an unreachable controller ErrCode_ConnectSocketFailed. A refused
   * login leaves the connection open: end it with robotServiceLogout(). The long form reports the arm model
   * and its DH values.
   */
  int robotServiceLogin(const char* host, int port, const char* userName, const char* password);
  int robotServiceLogin(const char* host, int port, const char* userName, const char* password,
                        ruko_robot_namespace::RobotType& robotType, ruko_robot_namespace::RobotDhPara& robotDhPara);
  /** Closes the connection without telling the controller; waits in progress end. Returns 0. */
  int robotServiceLogout();
  /**
   * The kinematics of this connection's arm: the model and lengths its last successful login reported, with
   * the calibration deltas read at that login or a later blocking start-up. The static kinematics below keep
   * the first login's model for the whole process; with arms of several models, compute each arm's poses with
   * its own connection's object. A copy: take it again after a new login or start-up. Before any successful
   * login, an object without an arm (isValid() false). Any thread.
   */
  ruko::ArmKinematics kinematics() const;
  /** Whether the connection is open (returns nothing). */
  void robotServiceGetConnectStatus(bool& connected);
  /** Blocking: waits for the controller's handshake verdict. */
  int robotServiceRobotHandShake(bool isBlock);
  /**
   * How fast a dead link is noticed, from the next login on. After heartbeatIdleMs with nothing received the
   * library sends the controller a heartbeat; after deadlineMs with nothing received the link counts as lost,
   * as if the controller had closed it (one socket-disconnected event, every wait ends with
   * ErrCode_SocketDisconnect). The socket's keep-alive and user time-out follow the same values. Defaults
   * 1,000 and 2,500 ms; a slow network wants a longer deadline. Needs 0 < heartbeatIdleMs < deadlineMs <=
   * 3,600,000, otherwise ErrCode_ParamError and nothing changes.
   */
  int robotServiceSetLinkLiveness(int heartbeatIdleMs, int deadlineMs);

  // ---- Real-time pushes and callbacks ------------------------------------------------------------
  // Joint-status, waypoint, end-speed and MoveP callbacks run on the connection's receive thread, the event
  // callback on the facade's event thread; never with a library lock held. Once a registration has returned,
  // the callback it replaced is neither running nor called again. A callback may log out, replace callbacks or
  // destroy the facade; the receive-thread callbacks must not wait for a controller reply (the registrations
  // of the three push callbacks below send one), since that thread is the one that would read it.
  // Every callback's thread, locks held and what it may call: docs/architecture.md, "Callback contracts".

  /** Asks the controller to start or stop the joint-status push. */
  int robotServiceSetRealTimeJointStatusPush(bool enable);
  /** Asks the controller to start or stop the joint-angle push that feeds the waypoint callback. */
  int robotServiceSetRealTimeRoadPointPush(bool enable);
  int robotServiceSetRealTimeEndSpeedPush(bool enable);

  /**
   * Also asks the controller to start (callback set) or stop (null) the matching push; the outcome of that
   * request is not reported. Returns 0.
   */
  int robotServiceRegisterRealTimeJointStatusCallback(RealTimeJointStatusCallback callback, void* arg);
  int robotServiceRegisterRealTimeRoadPointCallback(RealTimeRoadPointCallback callback, void* arg);
  int robotServiceRegisterRealTimeEndSpeedCallback(RealTimeEndSpeedCallback callback, void* arg);
  /** Robot events, in arrival order. No request. Returns 0. */
  int robotServiceRegisterRobotEventInfoCallback(RobotEventCallback callback, void* arg);
  /**
   * MoveP progress, as the index in the caller's track of the waypoint the controller has reached (the last
   * known index again when a step has none). No request. Returns 0.
   */
  int robotServiceRegisterMovepStepNumNotifyCallback(RealTimeMovepStepNumNotifyCallback callback, void* arg);

  // ---- Controller control and status -------------------------------------------------------------

  int rootServiceRobotControl(ruko_robot_namespace::RobotControlCommand cmd);
  int robotServicePowerControl(bool value);
  int robotServiceReleaseBrake();
  /**
   * Starts the arm with the tool's centre of mass and payload (single precision; the inertia is not sent).
   * Blocking: waits for the start-up verdict, written to `result`. Values that are not finite or do not fit
   * single precision give ErrCode_ParamError with nothing sent.
   */
  int rootServiceRobotStartup(const ruko_robot_namespace::ToolDynamicsParam& toolDynamicsParam, uint8_t collisionClass,
                              bool readPose, bool staticCollisionDetect, int boardBaxAcc,
                              ruko_robot_namespace::ROBOT_SERVICE_STATE& result, bool IsBolck);
  int robotServiceRobotShutdown(bool IsBolck);

  /** The tool's centre of mass and payload, as for start-up. */
  int robotServiceSetToolDynamicsParam(const ruko_robot_namespace::ToolDynamicsParam& toolDynamicsParam);
  /** No tool: every value zero. */
  int robotServiceSetNoneToolDynamicsParam();
  /** On success every field is reset, then centre of mass and payload are filled; on failure untouched. */
  int robotServiceGetToolDynamicsParam(ruko_robot_namespace::ToolDynamicsParam& toolDynamicsParam);

  int robotServiceGetRobotWorkMode(ruko_robot_namespace::RobotWorkMode& mode);
  int robotServiceSetRobotWorkMode(ruko_robot_namespace::RobotWorkMode mode);
  int robotServiceSetEnableForceTeachWhenProjectIsRunning(bool enable);
  int robotServiceGetRobotGravityComponent(ruko_robot_namespace::RobotGravityComponent& gravityComponent);

  /**
   * Collision grade 0..31 (else ErrCode_Failed, nothing sent) and mode; the controller's reading must show
   * the new setting within three read-backs, else ErrCode_Failed.
   */
  int robotServiceSetRobotCollisionClass(int grade, ruko_robot_namespace::CollisionMode mode);
  /** The raw value: grade in bits 0..4, mode in bit 5. */
  int robotServiceSetRobotCollisionClass(int grade);
  /** The current grade (bits 0..4 of the controller's value); 0 when the read fails. */
  int robotServiceGetRobotCollisionCurrentService(int& grade);

  int robotServiceGetRobotDevInfoService(ruko_robot_namespace::RobotDevInfo& devInfo);
  /** Has no effect; returns 0. */
  int robotServiceSetRobotMaxACC(int maxAcc);
  int robotServiceCollisionRecover();
  int robotServiceJointPosRecover(bool confirm);
  int robotServiceGetRobotCurrentState(ruko_robot_namespace::RobotState& state);
  /** Always true and 0; the controller is not asked. */
  int robotServiceGetMacCommunicationStatus(bool& value);
  int robotServiceGetIsRealRobotExist(bool& value);
  int robotServiceGetJoint6Rotate360EnableFlag(bool& value);
  /** Fills at most `size` records (six joints). */
  int robotServiceGetRobotJointStatus(ruko_robot_namespace::JointStatus* jointStatus, int size);
  int robotServiceGetRobotDiagnosisInfo(ruko_robot_namespace::RobotDiagnosis& robotDiagnosis);
  int robotServiceGetJointAngleInfo(ruko_robot_namespace::JointParam& jointParam);
  int robotServiceGetCorrectedWaypoint(const ruko_robot_namespace::wayPoint_S& sourceWaypoint,
                                       ruko_robot_namespace::wayPoint_S& targetWaypoint);

  // ---- Safety ------------------------------------------------------------------------------------

  int robotServiceSetRobotAtOriginPose();
  int robotServiceSetRobotOrpePause(uint8_t data);
  int robotServiceSetRobotOrpeStop(uint8_t data);
  /** Project start-up and stop: the safety stop flag cleared (0) and set (1). */
  int robotServiceSetRobotProjectStartup();
  int robotServiceSetRobotProjectStop();
  /** Sends the `len` bytes; a null buffer or a negative length gives ErrCode_ParamError. */
  int robotServiceSetRobotOrpeError(uint8_t* data, int len);
  int robotServiceClearSystemEmergencyStop(uint8_t data);
  int robotServiceClearReducedModeError(uint8_t data);
  int robotServiceRobotSafetyguardResetSucc(uint8_t data);
  int robotServiceGetRobotSafetyConfig(ruko_robot_namespace::RobotSafetyConfig& safetyConfig);
  /**
   * Only interface boards of revision V3.1 and later, or V4 and later, take a safety configuration: for older
   * ones this returns 0 and sends nothing. A failed read of the device information returns that read's code.
   * The configuration is confirmed by reading it back (six tries); ErrCode_Failed when it never shows.
   */
  int robotServiceSetRobotSafetyConfig(const ruko_robot_namespace::RobotSafetyConfig& safetyConfig);
  int robotServiceGetOrpeSafetyStatus(ruko_robot_namespace::OrpeSafetyStatus& safetyStatus);

  // ---- Board I/O, tool I/O and tool power -------------------------------------------------------
  // Board inputs and outputs by type and name ("SI00", "U_DO_10", "VO0", ...) or by type and address; tool
  // pins by "T_DI/O_00" to "T_DI/O_03" or address 0..3, tool analog inputs "T_AI_00" and "T_AI_01". A name
  // or address outside that catalogue, or a type that does not fit the call, gives ErrCode_ParamError with
  // nothing sent.

  /** Every catalogue entry of the given types (each type's entries in name order), value -1; no request. */
  int robotServiceGetBoardIOConfig(const std::vector<ruko_robot_namespace::RobotIoType>& ioType,
                                   std::vector<ruko_robot_namespace::RobotIoDesc>& configVector);
  /**
   * The same entries with their values read from the controller; -1 where the controller's list has no
   * element at the entry's address. An unknown type ends the list there with ErrCode_ParamError.
   */
  int robotServiceGetBoardIOStatus(std::vector<ruko_robot_namespace::RobotIoType> ioType,
                                   std::vector<ruko_robot_namespace::RobotIoDesc>& statusVector);
  /** One input or output; `value` is written on success only (0 or 1 for digital ones). */
  int robotServiceGetBoardIOStatus(ruko_robot_namespace::RobotIoType type, std::string name, double& value);
  int robotServiceGetBoardIOStatus(ruko_robot_namespace::RobotIoType type, int addr, double& value);
  /**
   * Outputs only (controller or user DO and AO). A digital output is switched on for a value above 0.5;
   * NaN, and for analog outputs any value single precision cannot hold, give ErrCode_ParamError.
   */
  int robotServiceSetBoardIOStatus(ruko_robot_namespace::RobotIoType type, std::string name, double value);
  int robotServiceSetBoardIOStatus(ruko_robot_namespace::RobotIoType type, int addr, double value);

  /**
   * The three setters of the tool's supply and pin directions read the setting back (three tries, a pause of
   * 150 ms before each) and give ErrCode_Failed when it never shows; the setting is sent only once.
   */
  int robotServiceSetToolPowerVoltageType(ruko_robot_namespace::ToolPowerType type);
  int robotServiceGetToolPowerVoltageType(ruko_robot_namespace::ToolPowerType& type);
  /** The supply voltage in volts, as a whole number. */
  int robotServiceGetToolPowerVoltageStatus(double& value);
  int robotServiceSetToolDigitalIOType(ruko_robot_namespace::ToolDigitalIOAddr addr, ruko_robot_namespace::ToolIOType type);
  int robotServiceSetToolPowerTypeAndDigitalIOType(ruko_robot_namespace::ToolPowerType type,
                                                   ruko_robot_namespace::ToolIOType io0,
                                                   ruko_robot_namespace::ToolIOType io1,
                                                   ruko_robot_namespace::ToolIOType io2,
                                                   ruko_robot_namespace::ToolIOType io3);
  /** The pins as RobotToolDI (input) or RobotToolDO (output) with their levels. */
  int robotServiceGetAllToolDigitalIOStatus(std::vector<ruko_robot_namespace::RobotIoDesc>& statusVector);
  int robotServiceGetAllToolAIStatus(std::vector<ruko_robot_namespace::RobotIoDesc>& statusVector);
  /** A pin's level or an analog input by name; `value` stays as it was when the controller did not report it. */
  int robotServiceGetToolIoStatus(std::string name, double& value);
  /** Sets a pin's level whatever its direction. */
  int robotServiceSetToolDOStatus(ruko_robot_namespace::ToolDigitalIOAddr addr, ruko_robot_namespace::IO_STATUS value);
  int robotServiceSetToolDOStatus(std::string name, ruko_robot_namespace::IO_STATUS value);

  /** Online mode: board input "CI00" above 0.5. False when the read fails; returns the read's code. */
  int robotServiceIsOnlineMode(bool& value);
  /** Online master mode: board input "CI01" above 0.5; true when the read fails. Returns the read's code. */
  int robotServiceIsOnlineMasterMode(bool& value);

  // ---- Firmware, names, versions, joint offset ---------------------------------------------------

  /** A null buffer with a non-zero length gives ErrCode_ParamError. */
  int robotServiceUpdateRobotBoardFirmware(ruko_robot_namespace::update_board_firmware_cmd cmd, const void* data,
                                           uint16_t length);
  int robotServiceGetBoardFirmwareUpdateResultService(bool& value);
  int robotServiceGetRobotEthernetDeviceName(std::string& ethernetDeviceName);
  int robotServiceGetServerVersionInfo(std::string& versionInfo);
  int robotServiceSetRobotJointOffset(ruko_robot_namespace::RobotJointOffset& jointOffset);

  // ---- Joint drive data --------------------------------------------------------------------------

  /** Copies at most `size` records. */
  int robotServiceGetJointCommonData(ruko_robot_namespace::JointCommonData* jointCommonData, int size);
  int robotServiceSetJointParam_CurrentIP(int jointID, uint16_t value);
  int robotServiceSetJointParam_CurrentII(int jointID, uint16_t value);
  int robotServiceSetJointParam_CurrentID(int jointID, uint16_t value);
  int robotServiceSetJointParam_SpeedP(int jointID, uint16_t value);
  int robotServiceSetJointParam_SpeedI(int jointID, uint16_t value);
  int robotServiceSetJointParam_SpeedD(int jointID, uint16_t value);
  int robotServiceSetJointParam_SpeedDS(int jointID, uint16_t value);
  int robotServiceSetJointParam_PosP(int jointID, uint16_t value);
  int robotServiceSetJointParam_PosI(int jointID, uint16_t value);
  int robotServiceSetJointParam_PosD(int jointID, uint16_t value);
  int robotServiceSetJointParam_PosDS(int jointID, uint16_t value);
  int robotServiceJointSaveDataFlash(int jointID);

  // ---- Arm parameters ----------------------------------------------------------------------------

  int robotServiceSetRobotBaseParameters(const ruko_robot_namespace::RobotBaseParameters& baseParameters);
  int robotServiceGetRobotBaseParameters(ruko_robot_namespace::RobotBaseParameters& baseParameters);
  int robotServiceSetRobotJointsParameter(const ruko_robot_namespace::RobotJointsParameter& jointsParameter);
  int robotServiceGetRobotJointsParameter(ruko_robot_namespace::RobotJointsParameter& jointsParameter);
  int robotServiceRefreshRobotArmParamter();

  // ---- Identification ----------------------------------------------------------------------------

  /** The parameters identified by the last identification trajectory. */
  int getDynIdentifyResultsService(std::vector<int>& paramVector);

  // ==== Conveyor tracking, recognition and seam tracking ==========================================
  // Each method is one request; the settings live in the controller. A value, pose or tool that is not
  // finite gives ErrCode_ParamError with nothing sent.

  // ---- Conveyor tracking -------------------------------------------------------------------------

  int robotServiceSetConveyorEncoderReset();
  int robotServiceSetConveyorStartup();
  int robotServiceSetConveyorStop();
  /** The direction as the controller takes it (e.g. 1 or -1); sent unchecked. */
  int robotServiceSetConveyorDir(int dir);
  /** The camera's pose, given like a tool. */
  int robotServiceSetRobotCameraCalib(const ruko_robot_namespace::RobotCameraCalib& robotCameraCalib);
  /** The conveyor's speed, m/s. */
  int robotServiceSetConveyorVelc(double conveyorVelc);
  /** Encoder counts per metre of belt; travels as an int (a count above 2^31 - 1 arrives negative). */
  int robotServiceSetEncoderValPerMeter(const uint32_t& encoderValPerMeter);
  int robotServiceSetStartWindowUpstream(double startWindowUpstream);
  int robotServiceSetStartWindowDownstream(double startWindowDownstream);
  int robotServiceSetConveyorTrackDownstream(double trackDownstream);
  int robotServiceEnableConveyorTrack();
  /**
   * The encoder's count. `value` takes the controller's reading even when the controller reports an error
   * (the result is then that error); it stays as it was when the reply holds no value. A reply that cannot
   * be decoded gives ErrCode_ResolveResponseFailed.
   */
  int robotServiceGetConveyorEncoderVal(int& value);
  /** Appends an object to the controller's tracking queue; the timestamp travels as an int32 (bits kept). */
  int robotServiceAppendObject2ConveyorTrackQueue(const ruko_robot_namespace::Pos& objectPos,
                                                  const ruko_robot_namespace::Ori& objectOri, uint32_t timestamp);
  int robotServiceSetRobotConveyorTrackMaxVelc(double maxVelc);
  int robotServiceSetRobotConveyorTrackMaxAcc(double maxAcc);
  int robotServiceSetRobotConveyorSystemDelay(double systemDelay);
  /** The tool used while tracking (not the tool of the move profile). */
  int robotServiceSetRobotTool(const ruko_robot_namespace::ToolInEndDesc& robotTool);

  // ---- Recognition and seam tracking -------------------------------------------------------------

  /** Sends the block's type, length and its first min(length, 255) bytes. */
  int robotServiceSetRobotRecognitionParam(const ruko_robot_namespace::RobotRecongnitionParam& param);
  /**
   * The block of a type (0..255, else ErrCode_ParamError with nothing sent). `param` is zeroed first, then
   * filled from the reply [type, length, bytes...]: at most `length` bytes and only those the reply holds; a
   * reply of two values or fewer leaves it all zero. The result is the controller's code whatever was filled;
   * a reply that cannot be decoded gives ErrCode_ResolveResponseFailed.
   */
  int robotServiceGetRobotRecognitionParam(int type, ruko_robot_namespace::RobotRecongnitionParam& param);
  int robotServiceSetSeamTrackingParameters(const ruko_robot_namespace::SeamTracking& seamTrack);
  /** A reply that cannot be decoded gives ErrCode_ResolveResponseFailed. */
  int robotServiceGetSeamTrackingParameters(ruko_robot_namespace::SeamTracking& seamTrack);

  // ==== Motion: global move profile, moves, move control ==========================================
  // The profile belongs to this object and survives logout and login; nothing in it is sent until a move.
  // Limits: speeds and accelerations strictly above 0 and at most the stated bound, else ErrCode_ParamError
  // with nothing stored. The profile and the move calls may be used from several threads; one blocking move
  // at a time per object.

  // ---- Global move profile -----------------------------------------------------------------------

  /** Defaults again (line 0.03, angular 100 deg, joints 25 deg, blend 0.02, cycle 0.1); tool and jerk kept. */
  int robotServiceInitGlobalMoveProfile();
  /** Each joint 0 < a <= 167.55178272438084 rad/s^2 (all six or none stored). */
  int robotServiceSetGlobalMoveJointMaxAcc(const ruko_robot_namespace::JointVelcAccParam& moveMaxAcc);
  /** Each joint 0 < v <= 8.726820792896847 rad/s (all six or none stored). */
  int robotServiceSetGlobalMoveJointMaxVelc(const ruko_robot_namespace::JointVelcAccParam& moveMaxVelc);
  void robotServiceGetGlobalMoveJointMaxAcc(ruko_robot_namespace::JointVelcAccParam& moveMaxAcc);
  void robotServiceGetGlobalMoveJointMaxVelc(ruko_robot_namespace::JointVelcAccParam& moveMaxVelc);
  /** 0 < a <= 80.01 m/s^2. */
  int robotServiceSetGlobalMoveEndMaxLineAcc(double moveMaxAcc);
  /** 0 < v <= 5.01 m/s. */
  int robotServiceSetGlobalMoveEndMaxLineVelc(double moveMaxVelc);
  /** 0 < a <= 3.141767186514992 rad/s^2. */
  int robotServiceSetGlobalMoveEndMaxAngleAcc(double moveMaxAcc);
  /** 0 < v <= 3.141767186514992 rad/s. */
  int robotServiceSetGlobalMoveEndMaxAngleVelc(double moveMaxVelc);
  void robotServiceGetGlobalMoveEndMaxLineAcc(double& moveMaxAcc);
  void robotServiceGetGlobalMoveEndMaxLineVelc(double& moveMaxVelc);
  void robotServiceGetGlobalMoveEndMaxAngleAcc(double& moveMaxAcc);
  void robotServiceGetGlobalMoveEndMaxAngleVelc(double& moveMaxVelc);
  /** 0 <= ratio < 1.00001. */
  int robotServiceSetJerkAccRatio(double acc);
  void robotServiceGetJerkAccRatio(double& acc);

  /** The waypoints of robotServiceTrackMove. */
  void robotServiceClearGlobalWayPointVector();
  /**
   * Appends; when the last three waypoints lie on one line the middle one is dropped. At most 12,000
   * waypoints: a further one gives ErrCode_MotionWaypointVetorSizeError.
   */
  int robotServiceAddGlobalWayPoint(const ruko_robot_namespace::wayPoint_S& wayPoint);
  /** Six joint angles, turned into a waypoint by forward kinematics; its failure is returned. */
  int robotServiceAddGlobalWayPoint(const double* jointAngle);
  void robotServiceGetGlobalWayPointVector(std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector);

  /** The blend radius (returns it). */
  float robotServiceGetGlobalBlendRadius();
  /** 0 < radius < 0.0501 m. */
  int robotServiceSetGlobalBlendRadius(float value);
  /** The playback cycle of joint B-spline tracks, in seconds (returns it). */
  double robotServiceGetTrackPlaybackCycle();
  int robotServiceSetTrackPlaybackCycle(double second);
  /** Loop count of circle tracks (returns it). */
  int robotServiceGetGlobalCircularLoopTimes();
  void robotServiceSetGlobalCircularLoopTimes(int times);

  /**
   * A relative offset applied to the target of every later move, in the base frame or in a user or end frame.
   * A move whose offset cannot be converted to the base frame is refused with ErrCode_Failed, nothing sent.
   */
  int robotServiceSetMoveRelativeParam(const ruko_robot_namespace::MoveRelative& relativeMoveOnBase);
  int robotServiceSetMoveRelativeParam(const ruko_robot_namespace::MoveRelative& relativeMoveOnUserCoord,
                                       const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& userCoord);

  /** Arrival ahead: off, by distance (m), by time (s), or blending by distance. Return 0. */
  int robotServiceSetNoArrivalAhead();
  int robotServiceSetArrivalAheadDistanceMode(double distance);
  int robotServiceSetArrivalAheadTimeMode(double second);
  int robotServiceSetArrivalAheadBlendDistanceMode(double distance);

  int robotServiceSetTeachCoordinateSystem(const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coordSystem);

  /** The tool of every later move: none. */
  int robotServiceSetNoneToolKinematicsParam();
  /**
   * The tool of every later move. A tool centre with a coordinate or a distance above 0.5 m gives
   * ErrCode_ToolCalibrateError; values that are not finite ErrCode_ParamError; nothing stored then.
   */
  int robotServiceSetToolKinematicsParam(const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc);
  int robotServiceGetToolKinematicsParam(ruko_robot_namespace::ToolInEndDesc& toolInEndDesc);

  // ---- Moves -------------------------------------------------------------------------------------
  // Blocking (IsBolck true): returns when the controller reports the end of the move: 0 at the target, else
  // the code of the event that ended it (stop ErrCodeMoveEnterStopState, a lost connection or logout
  // ErrCode_SocketDisconnect, controller and hardware faults 20000 + the event). No time limit.
  // Non-blocking: returns once the controller has accepted the move.

  /** Joint move to the waypoint's joint angles under the global profile. */
  int robotServiceJointMove(ruko_robot_namespace::wayPoint_S& wayPoint, bool IsBolck);
  /** Joint move to six joint angles; forward kinematics failing is returned and nothing is sent. */
  int robotServiceJointMove(double* jointAngle, bool IsBolck);
  /** Joint move under the given limits instead of the global profile. */
  int robotServiceJointMove(ruko_robot_namespace::MoveProfile_t& moveProfile, double* jointAngle, bool IsBolck);
  /** Joint move in tracking mode; never blocks. */
  int robotServiceFollowModeJointMove(double* jointAngle);
  /**
   * Straight move to the pose of the waypoint's joint angles (its position and orientation are rewritten from
   * them); forward kinematics failing is returned and nothing is sent.
   */
  int robotServiceLineMove(ruko_robot_namespace::wayPoint_S& wayPoint, bool IsBolck);
  int robotServiceLineMove(double* jointAngle, bool IsBolck);
  /** Straight move under the given line limits; the angular limits are 100 deg/s and 100 deg/s^2. */
  int robotServiceLineMove(ruko_robot_namespace::MoveProfile_t& moveProfile, double* jointAngle, bool IsBolck);
  /**
   * Path move through the global waypoints: fewer than two give ErrCode_MotionWaypointVetorSizeError, two a
   * straight move to the second. A kind the controller cannot take gives ErrCode_ParamError, nothing sent.
   */
  int robotServiceTrackMove(ruko_robot_namespace::move_track subMoveMode, bool IsBolck);
  /** The current joint angles and their flange pose. */
  int robotServiceGetCurrentWaypointInfo(ruko_robot_namespace::wayPoint_S& wayPoint);

  // ---- Move control ------------------------------------------------------------------------------
  // Each waits (up to 4 s) for the controller's done event when the controller says so. A blocking move
  // stopped from another thread returns when the controller reports the stop.

  /** Slow stop, pause or continue; any other value returns 0 and sends nothing. */
  int rootServiceRobotMoveControl(ruko_robot_namespace::RobotMoveControlCommand cmd);
  int robotMoveFastStop();
  /** Slow stop that also raises the interface board's stop event. */
  int robotMoveStop();

  /**
   * Reduced mode on and off. Note the inverted sense: true when the request FAILED (any error code),
   * false when the controller accepted it.
   */
  bool robotServiceEnterRobotReduceMode();
  bool robotServiceExitRobotReduceMode();

  // ---- Targeted, relative and rotational moves ---------------------------------------------------
  // Each reads the arm's current joint angles first: a read that fails ends the call with its code and
  // nothing moves. The moves go under the global profile, blocking or not as the other moves. A target,
  // offset, axis or angle that is not finite gives ErrCode_ParamError and nothing is sent. A frame is
  // selected by coordType: BaseCoordinate, EndCoordinate (the flange frame turned by the frame's tool
  // orientation) or WorldCoordinate (the user frame of the three configurations; one that fails
  // robotServiceCheckUserCoordinate gives that code).

  /**
   * Moves the flange by the position offset of `relativeMoveOnUserCoord` (ena and relativeOri are not
   * used) in the given frame, the flange orientation kept; straight or by joints. No inverse kinematics
   * solution: ErrCode_IkFailed, nothing sent.
   */
  int robotMoveLineToTargetPositionByRelative(const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coordSystem,
                                              const ruko_robot_namespace::MoveRelative& relativeMoveOnUserCoord,
                                              bool IsBolck);
  int robotMoveJointToTargetPositionByRelative(const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coordSystem,
                                               const ruko_robot_namespace::MoveRelative& relativeMoveOnUserCoord,
                                               bool IsBolck);
  /**
   * The six joint angles that put the tool point of `toolInEndDesc` at a position in the base or user frame
   * with the current flange orientation kept exactly. An end frame gives ErrCode_ParamError; a null
   * `jointAngle` ErrCode_ParamError.
   */
  int getJointAngleByTargetPositionKeepCurrentOri(
      const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coordSystem,
      const ruko_robot_namespace::Pos& toolEndPositionOnUserCoord,
      const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc, double* jointAngle);
  /** That target reached by a straight move, or by a joint move. */
  int robotMoveLineToTargetPosition(const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coordSystem,
                                    const ruko_robot_namespace::Pos& toolEndPositionOnUserCoord,
                                    const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc, bool IsBolck);
  int robotMoveJointToTargetPosition(const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coordSystem,
                                     const ruko_robot_namespace::Pos& toolEndPositionOnUserCoord,
                                     const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc, bool IsBolck);
  /** The same computation from a waypoint the caller supplies; no controller needed. */
  static int getTargetWaypointByPosition(const ruko_robot_namespace::wayPoint_S& sourceWayPointOnBaseCoord,
                                         const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& userCoordSystem,
                                         const ruko_robot_namespace::Pos& toolEndPosition,
                                         const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                                         ruko_robot_namespace::wayPoint_S& targetWayPointOnBaseCoord);
  /**
   * Rotates the tool by `rotateAngle` (radians) about an axis (3 doubles) given in the base or user frame,
   * or in the flange frame (EndCoordinate: turned by the current flange orientation). Sent as a straight
   * move whose target carries (angle, axis on the base frame) in its orientation. A null or zero axis gives
   * ErrCode_ParamError.
   */
  int robotServiceRotateMove(const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& userCoord,
                             const double* rotateAxisOnUserCoord, double rotateAngle, bool IsBolck);
  /** Sends a rotation target built by robotServiceGetRotateTargetWaypiont unchanged. */
  int robotServiceRotateMoveToWaypoint(const ruko_robot_namespace::wayPoint_S& targetWayPointOnBaseCoord, bool IsBolck);
  /**
   * The origin with orientation (w: angle, x, y, z: axis on the base frame). The numbers are not checked;
   * a null axis gives ErrCode_ParamError. Otherwise 0.
   */
  static int robotServiceGetRotateTargetWaypiont(const ruko_robot_namespace::wayPoint_S& originateWayPointOnBaseCoord,
                                                 const double* rotateAxisOnBaseCoord, double rotateAngle,
                                                 ruko_robot_namespace::wayPoint_S& targetWayPointOnBaseCoord);
  /**
   * The axis turned by the quaternion (normalised first; a zero quaternion gives values that are not
   * finite). Null arrays give ErrCode_ParamError. Otherwise 0.
   */
  static int robotServiceGetRotateAxisUserToBase(const ruko_robot_namespace::Ori& oriOnUserCoord,
                                                 const double* rotateAxisOnUserCoord, double* rotateAxisOnBaseCoord);

  // ---- Tool and user frame calibration -----------------------------------------------------------
  // Local computations on the current arm model; no controller needed. Outputs are written on success.

  /**
   * A tool from flange poses (joint angles ignored) that touched one fixed point: at least 4 position
   * waypoints, and either no orientation waypoints (offset only, orientation (1, 0, 0, 0)), 2 with a method
   * of 3 to 5, or 3 with a method of 0 to 2; otherwise ErrCode_ToolCalibrateParamError. Poses that give no
   * tool: ErrCode_ToolCalibrateError. A pose that is not finite: ErrCode_ParamError.
   */
  static int robotServiceToolCalibration(const std::vector<ruko_robot_namespace::wayPoint_S>& wayPointPosCalibVector,
                                         const std::vector<ruko_robot_namespace::wayPoint_S>& wayPointOriCalibVector,
                                         ruko_robot_namespace::ToolKinematicsOriCalibrateMathod poseCalibMethod,
                                         ruko_robot_namespace::ToolInEndDesc& toolInEndDesc);
  /** Offset only; `poseCalibMethod` is not used; every calibration failure is ErrCode_ToolCalibrateError. */
  static int robotServiceToolCalibration(const std::vector<ruko_robot_namespace::wayPoint_S>& wayPointPosCalibVector,
                                         char poseCalibMethod, ruko_robot_namespace::ToolInEndDesc& toolInEndDesc);
  /**
   * Teaches a user frame (coordType WorldCoordinate, else ErrCode_ParamError): bInWPos (3 doubles) the base
   * origin in user coordinates, bInWOri (9, row-major, rows = user axes in base coordinates), wInBPos (3)
   * the user origin in base coordinates. Collinear points, or a frame that is not finite or whose axes are
   * not orthonormal to within 0.001 (methods 0 to 2 keep the second taught direction as it is), give
   * ErrCode_CoordinateSystemCalibrateError; the outputs are then zeroed when the frame was computed. Frames
   * with exact zeros (an origin on a base plane, axes along base axes) are valid.
   */
  static int robotServiceUserCoordinateCalibration(
      const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coordCalibrate, double* bInWPos,
      double* bInWOri, double* wInBPos);
  /** The code robotServiceUserCoordinateCalibration gives for the frame. */
  static int robotServiceCheckUserCoordinate(const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coordCalibrate);

  // ---- Teach moves, offline track, CAN-bus pass-through, identification, reduced-mode parameters --------

  /**
   * Jogs along one axis until robotServiceTeachStop(): JOINT1..JOINT6 under the joint limits, MOV_X..ROT_Z
   * under the end limits in the teach coordinate system; `direction` true is the positive sense. Returns
   * once the controller has accepted it. A mode outside teach_mode gives ErrCode_ParamError, nothing sent.
   */
  int robotServiceTeachStart(ruko_robot_namespace::teach_mode mode, bool direction);
  int robotServiceTeachStop();

  /**
   * Appends a block of at most 5,000 waypoints to the controller's offline track; more, or angles or a pose
   * that are not finite, give ErrCode_ParamError with nothing sent.
   */
  int robotServiceOfflineTrackWaypointAppend(const std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector);
  /**
   * Appends a file of joint angles, one waypoint per line ("j1,j2,j3,j4,j5,j6", radians), in blocks of
   * 2,000. The whole file is checked first: a missing file, a line with fewer than six angles (an empty
   * line too), a value that is not finite or a line of more than 4095 bytes gives ErrCode_ParamError with
   * nothing sent; a file without lines gives ErrCode_Failed. A refused block stops the upload with its code
   * (earlier blocks stay uploaded).
   */
  int robotServiceOfflineTrackWaypointAppend(const char* fileName);
  int robotServiceOfflineTrackWaypointClear();
  /** Plays the uploaded track; blocking, it returns as a move does (see Moves). */
  int robotServiceOfflineTrackMoveStartup(bool IsBolck);
  int robotServiceOfflineTrackMoveStop();

  /** The controller forwards the positions sent in between to the joints; the library keeps no state of it. */
  int robotServiceEnterTcp2CanbusMode();
  int robotServiceLeaveTcp2CanbusMode();
  /** Angles or a pose that are not finite give ErrCode_ParamError, nothing sent. */
  int robotServiceSetRobotPosData2Canbus(const std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector);
  /** Six joint angles as one waypoint; forward kinematics failing is returned and nothing is sent. */
  int robotServiceSetRobotPosData2Canbus(double* jointAngle);

  /**
   * Runs an identification trajectory of the controller (read the result with getDynIdentifyResultsService);
   * blocking, it returns as a move does. A null file name or a type outside Robot_Dyn_identify_traj gives
   * ErrCode_ParamError, nothing sent.
   */
  int startupOfflineExcitTrajService(const char* trackFile, ruko_robot_namespace::Robot_Dyn_identify_traj type,
                                     int subtype, bool isBolck);

  /**
   * Reduced-mode parameters: jerk ratio within [0.1, 20] and `size` == 6 finite accelerations, else
   * ErrCode_ParamError with nothing sent.
   */
  int robotSetReducePara(double jerkRatio, const double* acc, int size);

  // ==== End of motion ==============================================================================

  // ---- Motion tuning -----------------------------------------------------------------------------
  // Settings the controller keeps and applies to later motion. Setters send their record as a value list and
  // return the controller's verdict; values that are not finite give ErrCode_ParamError with nothing sent (no
  // other range check is made here). Getters change their output only when they return 0.

  /** The software joint range (radians); all six bounds are sent even when `enable` is false. */
  int robotServiceSetJointRangeOfMotion(const ruko_robot_namespace::JointRangeOfMotion& rangeOfMotion);
  /**
   * The software joint range. A reply shorter than the 13 values of the record gives
   * ErrCode_ResolveResponseFailed. Also read by every login, which installs an enabled range for inverse
   * kinematics.
   */
  int robotServiceGetJointRangeOfMotion(ruko_robot_namespace::JointRangeOfMotion& rangeOfMotion);
  /**
   * The physical joint position limits (same form as the joint range). When inverse kinematics has no joint
   * range in force yet, these limits become its range (process-wide, like the login's).
   */
  int robotServiceGetJointPositionLimit(ruko_robot_namespace::JointRangeOfMotion& rangeOfMotion);
  int robotServiceSetWeaveMoveParameters(const ruko_robot_namespace::WeaveMove& weaveMove);
  int robotServiceSetRegulateSpeedModeParam(const ruko_robot_namespace::RegulateSpeedModeParamConfig_t& param);
  /** A reply that does not hold exactly 14 values returns 0 and leaves `param` as it was. */
  int robotServiceGetRegulateSpeedModeParam(ruko_robot_namespace::RegulateSpeedModeParamConfig_t& param);
  int robotServiceEnableRegulateSpeedMode(bool enable);

  // The force-control (admittance) mode takes its command numbers from the controller's version (read at
  // login): 138 to 142 below 4.10.1, 144 to 148 from 4.10.1 on. An older controller gives 141 and 142 both
  // meanings, so there the regulate-speed calls above may reach the explore-force setting.

  int robotServicEnableForceControlModeService(bool enable);
  /** A reply that does not hold exactly 18 values returns 0 and leaves `param` as it was. */
  int robotServiceGetForceControlModeAdmittancePatam(ruko_robot_namespace::AdmittancePatam_t& param);
  int robotServiceSetForceControlModeAdmittancePatam(const ruko_robot_namespace::AdmittancePatam_t& param);
  /** A reply that does not hold exactly 2 values gives ErrCode_ResolveResponseFailed. */
  int robotServiceGetForceControlModeExploreForceParam(double& forceLimit, double& distLimit);
  int robotServiceSetForceControlModeExploreForceParam(double forceLimit, double distLimit);
  /**
   * Six real-time force values into `forceData` (a null pointer gives ErrCode_ParamError, nothing sent); a reply
   * that does not hold exactly 6 gives ErrCode_ResolveResponseFailed.
   */
  int robotServiceGetRealtimeForceData(double* forceData);

  // ---- Force sensor and force control ------------------------------------------------------------

  /** The tool force sensor's reading (three forces, three torques). */
  int robotServerGetToolForceSensorData(ruko_robot_namespace::ForceSensorData& data);
  /**
   * Switches the force-controlled plan on or off. Blocks the calling thread for 1 s before the request is
   * sent (no library lock held meanwhile).
   */
  int robotServiceEnableForceControlPlan(bool enableFlag);
  /**
   * The plan's attribute sets, each six values (three forces, then three torques) read from `data`. A null
   * pointer or a value that is not finite gives ErrCode_ParamError with nothing sent.
   */
  int robotServiceSetForceDeviation(double* data);
  int robotServiceSetForceMaxValue(double* data);
  int robotServiceSetForceControlStiffness(double* data);
  int robotServiceSetForceControlDamp(double* data);
  int robotServiceSetForceControlMass(double* data);
  /** Zeroes the force sensor at its present load. */
  int robotServiceForceControlCalibrationZero();

  // ==== Track files ================================================================================
  // A track is a file of tool poses, one per line, turned into flange waypoints by inverse kinematics, each
  // point solved from the joint angles of the one before (the first from referPointJointAngle, six radians).
  // Lines are read up to '\n' and may hold at most 4095 bytes; only ' ' counts as a blank (a tab belongs to
  // a number's field), and each number is converted as atof does (a field without one gives 0).

  /** One point of a prepared track: its flange waypoint and the tool pose read (base frame, metres). */
  using FlangeAndToolInfo = ruko_robot_namespace::FlangeAndToolInfo;

  /**
   * Reads a file of "x y z rx ry rz" lines (millimetres, roll-pitch-yaw degrees; at least six numbers, more
   * are ignored) of the tool toolInEndDesc. Jump filter: from the second point on, each angle that moved by
   * more than 0.2618 rad (and less than 2 pi - 0.2618, a wrap-around) and each coordinate that moved by more
   * than 5 mm since the previous accepted point keeps the previous value. Writes "toolEndPosition:x y z" for
   * each line to standard output.
   * Codes: ErrCode_ParamError with nothing read for a null argument, a file that cannot be opened or read, a
   * line of more than 4095 bytes or a number that is not finite; ErrCode_Failed for a line of fewer than six
   * numbers (an empty line too); ErrCode_UserToBaseConvertFailed / ErrCode_IkFailed for a point without a
   * flange pose / joint solution; or the reference's forward-kinematics error. The points before a failing
   * line stay in the output; on any failure, and for a file without lines, the global waypoint list of the
   * move profile is emptied.
   */
  int HandlePosesFromFile(const char* filePath, const double* referPointJointAngle,
                          ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                          std::vector<ServiceInterface::FlangeAndToolInfo>& wayPointVector);
  /** The same, giving each point's flange waypoint only (also the points read before a failure). */
  int HandlePosesFromFile(const char* filePath, const double* referPointJointAngle,
                          ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                          std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector);

  // ---- Prepared tracks and running them ----------------------------------------------------------
  // Two preparations exist. The checked one (parse...) reads both line formats, checks the joint range and
  // the steps between points before and after a 12 Hz joint low-pass, and needs at least three points
  // (ErrCode_Failed for a broken limit, ErrCode_MotionWaypointVetorSizeError for fewer points). The one that
  // runs (tarvekRoadPointHandle, moveTarvekTrack) reads HandlePosesFromFile's format with its jump filter,
  // smooths the joints at 20 Hz without limit checks and needs at least two points
  // (ErrCode_MotionWaypointVetorSizeError). Both split the track into segments at each reversal of the
  // tool's direction (a turn of more than 175 degrees); neighbouring segments share their boundary point.
  //
  // Running a track: a blocking joint move to its first point (file form only), then per segment of at least
  // five points one blocking path move (CARTESIAN_MOVEP) through the segment as the global waypoint list, under
  // the global profile with the blend radius set to 0.0003 m (left so afterwards); shorter segments are
  // skipped. The first error stops the run and is returned (a stop ErrCodeMoveEnterStopState, a lost
  // connection or logout ErrCode_SocketDisconnect); segments already run stay run. The global waypoint list
  // ends up holding the last segment run. While a segment runs, the MoveP progress callback receives the index
  // in the prepared track of each waypoint the arm reaches (waypoints the global list dropped as collinear are
  // not reported). The progress translation is shared by the whole process: run one track at a time.

  /** The checked preparation of a file (line format poseType); `wayPointVector` gets its flange waypoints. */
  int parseFileAsRoadpointCollection(const char* filePath, ruko_robot_namespace::POSITION_ORIENTATION_TYPE poseType,
                                     const double* referPointJointAngle,
                                     const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                                     std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector);
  /** The checked preparation of a list of tool poses. */
  int parsePoseListeAsRoadpointCollection(const double* referPointJointAngle,
                                          const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                                          const std::vector<ruko_robot_namespace::PositionAndQuaternion>& toolEndPoseVector,
                                          std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector);
  /**
   * The checked preparation of an "x y z rx ry rz" file, split and kept by this object; `firstWayPoint` gets
   * its first point. No operation runs this cache (moveCacheTrack runs tarvekRoadPointHandle's).
   */
  int parseRoadPointFileAndCacheResult(const char* filePath, const double* referPointJointAngle,
                                       ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                                       ruko_robot_namespace::wayPoint_S& firstWayPoint);
  /** The running preparation: the track and its segment boundaries (0, each last point before a reversal, n - 1). */
  int tarvekRoadPointHandle(const char* filePath, const double* referPointJointAngle,
                            ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                            std::vector<FlangeAndToolInfo>& flangeAndToolInfoVector, std::vector<int>& split_start_index);
  /**
   * The same into the process-wide cache that moveTarvekTrack() runs (replacing what it held; emptied on
   * failure); `firstWayPoint` gets the first point, where the caller moves the arm before running the cache.
   */
  int tarvekRoadPointHandle(const char* filePath, const double* referPointJointAngle,
                            ruko_robot_namespace::ToolInEndDesc& toolInEndDesc, ruko_robot_namespace::wayPoint_S& firstWayPoint);
  /** Prepares the file as tarvekRoadPointHandle does, moves to its first point and runs it. */
  int moveTarvekTrack(const char* filePath, double* referPointJointAngle, ruko_robot_namespace::ToolInEndDesc& toolInEndDesc);
  /** Runs the cached track from where the arm is (no move to its first point) and empties the cache; 0 when empty. */
  int moveTarvekTrack();
  /** moveTarvekTrack(). */
  int moveCacheTrack();

  // ==== End of track files =========================================================================

  // ---- Error text --------------------------------------------------------------------------------

  /** English description of a library error code; empty for codes without one (event codes 20000 and up). */
  static std::string getErrDescByCode(ruko_robot_namespace::RobotErrorCode code);
  /**
   * ruko::describeError(code) with what this connection knows: for ErrCode_ResponseReturnError the message of
   * the controller's most recent refusal; for the code of a failed login, until logout, its reason when the
   * code alone does not say ("login refused: user name or password", "cannot resolve host NAME: why"). Any
   * thread.
   */
  std::string robotServiceDescribeError(int code);
  /** Whether the controller refused the user name or password at this object's most recent login (until logout). */
  bool robotServiceLoginRefused();
  /**
   * The event that ended this object's most recent blocking move (type, code and the controller's text, e.g.
   * a fault's reason). Returns 0, or ErrCode_Failed with the type RobotEventInvalid before any blocking move
   * ended. Any thread.
   */
  int robotServiceGetLastMoveEndEvent(ruko_robot_namespace::RobotEventInfo& event);

  // ---- Record initialisers -----------------------------------------------------------------------

  /** (0, 0, 0). */
  static void initPosDataType(ruko_robot_namespace::Pos& position);
  /** The identity quaternion (1, 0, 0, 0). */
  static void initOriDataType(ruko_robot_namespace::Ori& orientation);
  /** Disabled, zero offset, identity rotation. */
  static void initMoveRelativeDataType(ruko_robot_namespace::MoveRelative& moveRelative);
  /** All joint angles 0 with the flange pose of that configuration on the current arm model. */
  static void initWayPointDataType(ruko_robot_namespace::wayPoint_S& wayPoint);
  /** The none tool: the flange itself. */
  static void initToolInEndDescDataType(ruko_robot_namespace::ToolInEndDesc& toolInEndDesc);
  /** The base frame, every taught configuration zero, the none tool. */
  static void initCoordCalibrateByJointAngleAndToolDataType(
      ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coordCalibrate);
  static void initToolInertiaDataType(ruko_robot_namespace::ToolInertia& toolInertia);
  /** Every field 0, the inertia included. */
  static void initToolDynamicsParamDataType(ruko_robot_namespace::ToolDynamicsParam& toolDynamicsParam);

  // ---- Kinematics --------------------------------------------------------------------------------
  // On the process-wide arm model: the model and DH parameters of the first login of the process (the default
  // model before any). For the arm of one connection use kinematics().

  /**
   * Flange pose of `size` joint angles (radians), which must be 6: otherwise ErrCode_ParamError and
   * `wayPoint` untouched. The angles are carried into `wayPoint`.
   */
  static int robotServiceRobotFk(const double* jointAngle, int size, ruko_robot_namespace::wayPoint_S& wayPoint);

  /**
   * The joint solution of a flange pose nearest to the six reference angles. `wayPoint` keeps the
   * requested pose. ErrCode_IkFailed, `wayPoint` untouched, when the pose cannot be reached.
   */
  static int robotServiceRobotIk(const double* startPointJointAngle, const ruko_robot_namespace::Pos& position,
                                 const ruko_robot_namespace::Ori& ori, ruko_robot_namespace::wayPoint_S& wayPoint);

  /**
   * Every closed-form solution of a flange pose inside the joint range, each with the pose of its own
   * forward kinematics. Returns 0 also when there is none: the vector is then empty.
   */
  static int robotServiceRobotIk(const ruko_robot_namespace::Pos& position, const ruko_robot_namespace::Ori& ori,
                                 std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector);

  // ---- Rotations ---------------------------------------------------------------------------------

  /**
   * Quaternion to roll-pitch-yaw (R = Rz·Ry·Rx, radians). The angles pass through single precision
   * (about 1e-7 relative), as the controller computes them. Returns 0.
   */
  static int quaternionToRPY(const ruko_robot_namespace::Ori& ori, ruko_robot_namespace::Rpy& rpy);

  /** Roll-pitch-yaw (radians, rounded to single precision first) to quaternion. Returns 0. */
  static int RPYToQuaternion(const ruko_robot_namespace::Rpy& rpy, ruko_robot_namespace::Ori& ori);

  /**
   * Quaternion of a rotation matrix (9 doubles, row-major). ErrCode_Failed, `result` untouched, for a
   * matrix that gives none (all zero or not finite); ErrCode_ParamError for a null matrix.
   */
  static int robotServiceOriMatrixToQuaternion(double* eerot, ruko_robot_namespace::Ori& result);

  // ---- Frame conversions -------------------------------------------------------------------------
  // A user frame is given by three joint configurations and the tool that touched the three points.
  // Outputs are written on success only.

  /**
   * Pose of the tool centre point of a flange pose (base frame), expressed in `userCoordSystem`. For an
   * end frame: the tool seen from the flange when the frame's own tool is the none tool, otherwise the
   * identity pose.
   */
  static int baseToUserCoordinate(const ruko_robot_namespace::Pos& flangeCenterPositionOnBase,
                                  const ruko_robot_namespace::Ori& flangeCenterOrientationOnBase,
                                  const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& userCoordSystem,
                                  const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                                  ruko_robot_namespace::Pos& toolEndPositionOnUserCoord,
                                  ruko_robot_namespace::Ori& toolEndOrientationOnUserCoord);

  /** Pose of the tool centre point of a flange pose, both in the base frame. */
  static int baseToBaseAdditionalTool(const ruko_robot_namespace::Pos& flangeCenterPositionOnBase,
                                      const ruko_robot_namespace::Ori& flangeCenterOrientationOnBase,
                                      const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                                      ruko_robot_namespace::Pos& toolEndPositionOnBase,
                                      ruko_robot_namespace::Ori& toolEndOrientationOnBase);

  /**
   * Flange pose in the base frame that puts the tool centre point at a pose given in the base or a user
   * frame. The orientation is normalised first; a zero quaternion gives ErrCode_UserToBaseConvertFailed.
   * End frames are refused with ErrCode_ParamError.
   */
  static int userToBaseCoordinate(const ruko_robot_namespace::Pos& toolEndPositionOnUserCoord,
                                  const ruko_robot_namespace::Ori& toolEndOrientationOnUserCoord,
                                  const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& userCoord,
                                  const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                                  ruko_robot_namespace::Pos& flangeCenterPositionOnBase,
                                  ruko_robot_namespace::Ori& flangeCenterOrientationOnBase);

  /** A point given in the base or a user frame, in base coordinates. End frames: ErrCode_ParamError. */
  static int userCoordPointToBasePoint(const ruko_robot_namespace::Pos& userCoordPoint,
                                       const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& userCoordSystem,
                                       ruko_robot_namespace::Pos& basePoint);

  /** toolOri = endOri ⊗ tcpOriInEnd. Returns 0. */
  static int endOrientation2ToolOrientation(ruko_robot_namespace::Ori& tcpOriInEnd,
                                            const ruko_robot_namespace::Ori& endOri,
                                            ruko_robot_namespace::Ori& toolOri);

  /** endOri = toolOri ⊗ conj(tcpOriInEnd). Returns 0. */
  static int toolOrientation2EndOrientation(ruko_robot_namespace::Ori& tcpOriInEnd,
                                            const ruko_robot_namespace::Ori& toolOri,
                                            ruko_robot_namespace::Ori& endOri);

  // ---- Text and filter helpers (track-file lines, trajectory smoothing) -------------------------
  // Only the character ' ' counts as a space: tabs and line ends belong to the text.

  /** A copy without leading and trailing spaces. */
  static std::string trim(std::string s);

  /** Trims, then collapses every run of spaces into one space. */
  static std::string removeSurplusSpaces(const std::string& s);

  /**
   * One line "x y z rx ry rz" in millimetres and degrees, split at single spaces, into metres and
   * radians. False when it holds fewer than six numbers; numbers after the sixth are ignored.
   */
  static bool StringToPositionAndRpy(std::string& text, ruko_robot_namespace::Pos& position,
                                     ruko_robot_namespace::Rpy& rpy);

  /**
   * Five coefficients (b0, b1, b2, a1, a2) of a second-order low-pass: cut-off F0 (Hz), sampling rate
   * Fs (Hz), damping ratio Ly.
   */
  static void iir_low_filter_Init(double F0, double Fs, double Ly, double* Coe);

  /**
   * Filters `num` samples (at least 2) from dat_in into dat_o, which may be the same buffer; the first
   * two samples pass unchanged.
   */
  static void iir_low_filter_run(double* dat_in, double* dat_o, double* coe, int num);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

#endif
