#ifndef RUKO_SDK_SERVICEINTERFACE_H
#define RUKO_SDK_SERVICEINTERFACE_H

/**
 * @file
 * The ServiceInterface facade: one object per robot connection, and the static operations that need no
 * controller. Includes every public header an application needs.
 */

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
 *
 * **Order of use.** Log in (robotServiceLogin), start the arm up (rootServiceRobotStartup, blocking), set the
 * move profile and move, then shut the arm down (robotServiceRobotShutdown) and log out
 * (robotServiceLogout). Destroying the object logs out.
 *
 * **Units.** Lengths in metres, angles in radians, joint angles joint 1 first; speeds in m/s or rad/s,
 * accelerations in m/s^2 or rad/s^2; poses are flange poses in the base frame unless a method says tool or
 * user frame; quaternions scalar first (w, x, y, z); roll-pitch-yaw is R = Rz·Ry·Rx. Track files are the
 * exception: millimetres and degrees, as their comments say.
 *
 * **Codes of a request.** A method that talks to the controller sends one request (or the few its comment
 * names) and waits for its answer. Besides the codes its comment names it may return:
 * - ErrCode_SocketDisconnect: not logged in, or the connection was lost while waiting;
 * - ErrCode_SendRequestFailed: the request could not be written;
 * - ErrCode_RequestTimeout: no answer within the response wait (5 s);
 * - ErrCode_CreateRequestFailed: the request could not be encoded (nothing sent), or, for some reads, the
 *   answer could not be decoded;
 * - ErrCode_ResponseInfoIsNULL: the answer had no body;
 * - ErrCode_ResolveResponseFailed: the answer could not be decoded;
 * - ErrCode_ResponseReturnError: the controller refused the request (robotServiceDescribeError() gives its
 *   message);
 * - ErrCode_RealRobotNoExist: the controller has no real arm attached.
 *
 * **Threads.** Static methods, kinematics() and the move-profile methods: any thread, also inside the
 * library's callbacks. Every other method: any thread, and from the event callback, but not from the
 * callbacks that run on the receive thread (joint status, waypoint, end speed, MoveP progress): that
 * thread reads the answers, so a request sent from it fails after the response wait and holds every push
 * up meanwhile. Requests of one kind are serialised per object; requests of different kinds run in
 * parallel. One blocking move at a time per object. The object must not be destroyed while another thread
 * is inside one of its methods.
 */
class RUKO_SDK_API ServiceInterface {
 public:
  /**
   * Creates the process's log instance if there is none yet, then the connection services. Any thread.
   * Nothing is connected until robotServiceLogin().
   */
  ServiceInterface();
  /**
   * Closes the connection and joins the library's threads for this object; the log instance stays. Any
   * thread, also from one of this object's callbacks (the thread it runs on is then detached and returns
   * without touching the object again), once no other call on the object runs or can start.
   */
  ~ServiceInterface();

  /** Not copyable: the object owns a connection. */
  ServiceInterface(const ServiceInterface&) = delete;
  /** Not copyable: the object owns a connection. */
  ServiceInterface& operator=(const ServiceInterface&) = delete;
  /** Not movable: the library's threads hold the object's address. */
  ServiceInterface(ServiceInterface&&) = delete;
  /** Not movable: the library's threads hold the object's address. */
  ServiceInterface& operator=(ServiceInterface&&) = delete;

  /** @name Log output */
  ///@{

  /**
   * Sends every library log line of the process (all facades) to `callback` with `arg`; a null callback
   * sends them to standard output again. The callback runs on the thread that logs the line, one line at a
   * time, with the library's log mutex held: it may run local computations (kinematics, conversions), and
   * must not register a log callback or call anything that talks to the controller. Returns 0. The same as
   * ruko::setLogCallback (logging.h), which also works before the first facade and can route or silence the
   * library's diagnostic lines.
   * @param callback receives (level, text, arg) for each line; null for standard output
   * @param arg passed back to `callback` unchanged
   * @return 0
   */
  int robotServiceRegisterLogPrintCallback(RobotLogPrintCallback callback, void* arg);

  ///@}

  /**
   * @name Login and connection
   * Any thread; logout also from any callback, the receive thread's included. Two logins at once on one
   * object: one connects, the other gets ErrCode_ConnectSocketFailed.
   */
  ///@{

  /**
   * Connects to the controller at host:port and logs in. A null host, user name or password gives
   * ErrCode_ParamError with nothing sent; an unreachable controller ErrCode_ConnectSocketFailed. A refused
   * login leaves the connection open: end it with robotServiceLogout(). The long form reports the arm model
   * and its DH values.
   *
   * After the login the library reads the controller's version, the arm's calibration (when a real arm is
   * attached and powered), the joint-rotation flags and the controller's joint range (an enabled one is
   * installed for inverse kinematics, process-wide). The first
   * successful login of the process also sets the model of the static kinematics.
   * @param host the controller's IPv4 address or host name
   * @param port the controller's TCP port
   * @param userName the user name
   * @param password the password
   * @return 0; ErrCode_ParamError for a null argument or a host name that cannot be resolved;
   *   ErrCode_ConnectSocketFailed; ErrCode_Failed when the controller refused the user name or password
   *   (robotServiceLoginRefused() then says true); the codes of a request; or, with the connection logged in,
   *   the code of the final read of the controller's joint range when that read fails
   */
  int robotServiceLogin(const char* host, int port, const char* userName, const char* password);
  /**
   * The login above, also reporting the arm. It also reads the joint limits the checked track preparation
   * (parseFileAsRoadpointCollection and its kin) uses; without them those checks keep their own limits.
   * @param host the controller's IPv4 address or host name
   * @param port the controller's TCP port
   * @param userName the user name
   * @param password the password
   * @param robotType receives the arm model the controller reports
   * @param robotDhPara receives the arm's lengths as the controller reports them (metres)
   * @return as the short form
   */
  int robotServiceLogin(const char* host, int port, const char* userName, const char* password,
                        ruko_robot_namespace::RobotType& robotType, ruko_robot_namespace::RobotDhPara& robotDhPara);
  /**
   * Closes the connection without telling the controller; waits in progress end (a blocking move with
   * ErrCode_SocketDisconnect). Forgets the reason of a failed login. A new login on the same object works.
   * @return 0
   */
  int robotServiceLogout();
  /**
   * The kinematics of this connection's arm: the model and lengths its last successful login reported, with
   * the calibration deltas read at that login or a later blocking start-up. The static kinematics below keep
   * the first login's model for the whole process; with arms of several models, compute each arm's poses with
   * its own connection's object. A copy: take it again after a new login or start-up. Before any successful
   * login, an object without an arm (isValid() false). Any thread.
   * @return a copy of the arm's kinematics
   */
  ruko::ArmKinematics kinematics() const;
  /**
   * Whether the connection is open (returns nothing). Any thread.
   * @param connected receives true while the connection is open
   */
  void robotServiceGetConnectStatus(bool& connected);
  /**
   * Blocking: waits for the controller's handshake verdict.
   * @param isBlock true: wait up to 30 s for the controller's handshake event; false: return once the
   *   controller has answered the request
   * @return 0; when blocking also ErrCode_ResponseReturnError for a failed handshake,
   *   ErrCode_MotionRelatedVariableError when no verdict came in time, ErrCode_SocketDisconnect when the
   *   connection was lost meanwhile
   */
  int robotServiceRobotHandShake(bool isBlock);
  /**
   * How fast a dead link is noticed, from the next login on. After heartbeatIdleMs with nothing received the
   * library sends the controller a heartbeat; after deadlineMs with nothing received the link counts as lost,
   * as if the controller had closed it (one socket-disconnected event, every wait ends with
   * ErrCode_SocketDisconnect). The socket's keep-alive and user time-out follow the same values. Defaults
   * 1,000 and 2,500 ms; a slow network wants a longer deadline. Needs 0 < heartbeatIdleMs < deadlineMs <=
   * 3,600,000, otherwise ErrCode_ParamError and nothing changes.
   * @param heartbeatIdleMs silence before a heartbeat is sent, milliseconds
   * @param deadlineMs silence after which the link is lost, milliseconds
   * @return 0 or ErrCode_ParamError
   */
  int robotServiceSetLinkLiveness(int heartbeatIdleMs, int deadlineMs);

  ///@}

  /**
   * @name Real-time pushes and callbacks
   * Joint-status, waypoint, end-speed and MoveP callbacks run on the connection's receive thread, the event
   * callback on the facade's event thread; never with a library lock held. Once a registration has returned,
   * the callback it replaced is neither running nor called again. A callback may log out, replace callbacks or
   * destroy the facade; the receive-thread callbacks must not wait for a controller reply (the registrations
   * of the three push callbacks below send one), since that thread is the one that would read it. A null
   * callback removes the registration. Every callback's thread, locks held and what it may call:
   * docs/architecture.md, "Callback contracts".
   */
  ///@{

  /**
   * Asks the controller to start or stop the joint-status push.
   * @param enable true to start, false to stop
   * @return the request's code
   */
  int robotServiceSetRealTimeJointStatusPush(bool enable);
  /**
   * Asks the controller to start or stop the joint-angle push that feeds the waypoint callback.
   * @param enable true to start, false to stop
   * @return the request's code
   */
  int robotServiceSetRealTimeRoadPointPush(bool enable);
  /**
   * Asks the controller to start or stop the end-speed push.
   * @param enable true to start, false to stop
   * @return the request's code
   */
  int robotServiceSetRealTimeEndSpeedPush(bool enable);

  /**
   * Also asks the controller to start (callback set) or stop (null) the matching push; the outcome of that
   * request is not reported. Returns 0.
   * @param callback receives the six joint statuses of each push; null removes the callback
   * @param arg passed back to `callback` unchanged
   * @return 0
   */
  int robotServiceRegisterRealTimeJointStatusCallback(RealTimeJointStatusCallback callback, void* arg);
  /**
   * The waypoint callback: each pushed set of joint angles with its flange pose. Also asks the controller to
   * start (callback set) or stop (null) the joint-angle push; the outcome of that request is not reported.
   * @param callback receives each waypoint; null removes the callback
   * @param arg passed back to `callback` unchanged
   * @return 0
   */
  int robotServiceRegisterRealTimeRoadPointCallback(RealTimeRoadPointCallback callback, void* arg);
  /**
   * The end-speed callback. Also asks the controller to start (callback set) or stop (null) the end-speed
   * push; the outcome of that request is not reported.
   * @param callback receives each pushed speed of the end (m/s); null removes the callback
   * @param arg passed back to `callback` unchanged
   * @return 0
   */
  int robotServiceRegisterRealTimeEndSpeedCallback(RealTimeEndSpeedCallback callback, void* arg);
  /**
   * Robot events, in arrival order. No request. Returns 0.
   * @param callback receives each event (a copy valid for the call); null removes the callback
   * @param arg passed back to `callback` unchanged
   * @return 0
   */
  int robotServiceRegisterRobotEventInfoCallback(RobotEventCallback callback, void* arg);
  /**
   * MoveP progress, as the index in the caller's track of the waypoint the controller has reached (the last
   * known index again when a step has none). No request. Returns 0.
   * @param callback receives each index; null removes the callback
   * @param arg passed back to `callback` unchanged
   * @return 0
   */
  int robotServiceRegisterMovepStepNumNotifyCallback(RealTimeMovepStepNumNotifyCallback callback, void* arg);

  ///@}

  /**
   * @name Controller control and status
   * One request each unless the comment says otherwise. A blocking start-up or shut-down holds its own
   * lock for the whole wait: a second one on the same object waits for the first.
   */
  ///@{

  /**
   * A control command to the controller (release or apply the brakes, overspeed warning and recovery, force
   * control, read pose, static collision detection, ...).
   * @param cmd the command
   * @return the request's code
   */
  int rootServiceRobotControl(ruko_robot_namespace::RobotControlCommand cmd);
  /**
   * Switches the arm's power on or off.
   * @param value true for on
   * @return the request's code
   */
  int robotServicePowerControl(bool value);
  /**
   * Releases the arm's brakes.
   * @return the request's code
   */
  int robotServiceReleaseBrake();
  /**
   * Starts the arm with the tool's centre of mass and payload (single precision; the inertia is not sent).
   * Blocking: waits for the start-up verdict, written to `result`. Values that are not finite or do not fit
   * single precision give ErrCode_ParamError with nothing sent.
   *
   * After a blocking start-up the library reads the arm's calibration (when a real arm is attached and
   * powered; up to a few tries a second apart) and installs it for the kinematics.
   * @param toolDynamicsParam the tool: centre of mass (metres, flange frame) and payload (kilograms)
   * @param collisionClass the collision grade to start with, sent unchecked (the examples use 6)
   * @param readPose the controller's read-pose setting, sent as given
   * @param staticCollisionDetect whether static collision detection is on
   * @param boardBaxAcc the interface board's maximum acceleration, sent unchanged (the examples use 1000)
   * @param result receives the state the controller's start-up event reports (blocking only)
   * @param IsBolck true: wait up to 60 s for the start-up verdict; false: return once the controller has
   *   accepted the request
   * @return 0 (when blocking, look at `result` too); ErrCode_ParamError; when blocking also
   *   ErrCode_RequestRelatedVariableError when no verdict came in time and ErrCode_SocketDisconnect when the
   *   connection was lost meanwhile
   */
  int rootServiceRobotStartup(const ruko_robot_namespace::ToolDynamicsParam& toolDynamicsParam, uint8_t collisionClass,
                              bool readPose, bool staticCollisionDetect, int boardBaxAcc,
                              ruko_robot_namespace::ROBOT_SERVICE_STATE& result, bool IsBolck);
  /**
   * Shuts the arm down.
   * @param IsBolck true: wait up to 30 s for the controller's shut-down event; false: return once the
   *   controller has accepted the request
   * @return 0; when blocking also ErrCode_Failed when no event came in time and ErrCode_SocketDisconnect
   *   when the connection was lost meanwhile
   */
  int robotServiceRobotShutdown(bool IsBolck);

  /**
   * The tool's centre of mass and payload, as for start-up.
   * @param toolDynamicsParam centre of mass (metres) and payload (kilograms); the inertia is not sent
   * @return 0; ErrCode_ParamError for values that are not finite or do not fit single precision (nothing
   *   sent)
   */
  int robotServiceSetToolDynamicsParam(const ruko_robot_namespace::ToolDynamicsParam& toolDynamicsParam);
  /**
   * No tool: every value zero.
   * @return the request's code
   */
  int robotServiceSetNoneToolDynamicsParam();
  /**
   * On success every field is reset, then centre of mass and payload are filled; on failure untouched.
   * @param toolDynamicsParam receives the tool's centre of mass (metres) and payload (kilograms)
   * @return the request's code
   */
  int robotServiceGetToolDynamicsParam(ruko_robot_namespace::ToolDynamicsParam& toolDynamicsParam);

  /**
   * The arm's work mode.
   * @param mode receives the mode
   * @return the request's code
   */
  int robotServiceGetRobotWorkMode(ruko_robot_namespace::RobotWorkMode& mode);
  /**
   * Sets the arm's work mode.
   * @param mode the mode
   * @return the request's code
   */
  int robotServiceSetRobotWorkMode(ruko_robot_namespace::RobotWorkMode mode);
  /**
   * Whether force-guided teaching is allowed while a project runs.
   * @param enable true to allow
   * @return the request's code
   */
  int robotServiceSetEnableForceTeachWhenProjectIsRunning(bool enable);
  /**
   * The controller's gravity components of the joints.
   * @param gravityComponent receives them
   * @return the request's code
   */
  int robotServiceGetRobotGravityComponent(ruko_robot_namespace::RobotGravityComponent& gravityComponent);

  /**
   * Collision grade 0..31 (else ErrCode_Failed, nothing sent) and mode; the controller's reading must show
   * the new setting within three read-backs, else ErrCode_Failed.
   * @param grade the collision grade, 0..31
   * @param mode the collision mode
   * @return 0 or ErrCode_Failed; the code of the setting's request when it fails
   */
  int robotServiceSetRobotCollisionClass(int grade, ruko_robot_namespace::CollisionMode mode);
  /**
   * The raw value: grade in bits 0..4, mode in bit 5. Read back as the form above (three read-backs,
   * 150 ms before each).
   * @param grade the raw value, sent unchecked
   * @return 0; ErrCode_Failed when the reading never shows the value; the code of the setting's request
   *   when it fails
   */
  int robotServiceSetRobotCollisionClass(int grade);
  /**
   * The current grade (bits 0..4 of the controller's value); 0 when the read fails.
   * @param grade receives the grade
   * @return the request's code
   */
  int robotServiceGetRobotCollisionCurrentService(int& grade);

  /**
   * The controller's device information (type, revision, joint and board versions, ...).
   * @param devInfo receives it
   * @return the request's code
   */
  int robotServiceGetRobotDevInfoService(ruko_robot_namespace::RobotDevInfo& devInfo);
  /**
   * Has no effect; returns 0.
   * @param maxAcc not used
   * @return 0
   */
  int robotServiceSetRobotMaxACC(int maxAcc);
  /**
   * Recovers the arm after a collision stop.
   * @return the request's code
   */
  int robotServiceCollisionRecover();
  /**
   * The joint-position recovery request, with its confirmation flag.
   * @param confirm sent as 1 (true) or 0 (false)
   * @return the request's code
   */
  int robotServiceJointPosRecover(bool confirm);
  /**
   * The arm's current state.
   * @param state receives it
   * @return the request's code
   */
  int robotServiceGetRobotCurrentState(ruko_robot_namespace::RobotState& state);
  /**
   * Always true and 0; the controller is not asked.
   * @param value receives true
   * @return 0
   */
  int robotServiceGetMacCommunicationStatus(bool& value);
  /**
   * Whether a real arm is attached to the controller (false for a simulated one).
   * @param value receives the answer
   * @return the request's code
   */
  int robotServiceGetIsRealRobotExist(bool& value);
  /**
   * Whether joint 6 may turn beyond one revolution.
   * @param value receives the flag
   * @return the request's code
   */
  int robotServiceGetJoint6Rotate360EnableFlag(bool& value);
  /**
   * Fills at most `size` records (six joints).
   * @param jointStatus array of at least `size` records, joint 1 first
   * @param size the array's length
   * @return the request's code; ErrCode_ParamError for a null array or a negative size (nothing sent)
   */
  int robotServiceGetRobotJointStatus(ruko_robot_namespace::JointStatus* jointStatus, int size);
  /**
   * The controller's diagnosis record (bus state, arm power, controller temperature, ...).
   * @param robotDiagnosis receives it
   * @return the request's code
   */
  int robotServiceGetRobotDiagnosisInfo(ruko_robot_namespace::RobotDiagnosis& robotDiagnosis);
  /**
   * The current joint angles (radians).
   * @param jointParam receives them
   * @return the request's code
   */
  int robotServiceGetJointAngleInfo(ruko_robot_namespace::JointParam& jointParam);
  /**
   * A waypoint corrected by the controller's calibration.
   * @param sourceWaypoint the waypoint to correct
   * @param targetWaypoint receives the corrected waypoint
   * @return the request's code
   */
  int robotServiceGetCorrectedWaypoint(const ruko_robot_namespace::wayPoint_S& sourceWaypoint,
                                       ruko_robot_namespace::wayPoint_S& targetWaypoint);

  ///@}

  /**
   * @name Safety
   * One request each unless the comment says otherwise; the byte arguments are passed to the controller as
   * they are.
   */
  ///@{

  /**
   * The set-at-origin-pose request (no body).
   * @return the request's code
   */
  int robotServiceSetRobotAtOriginPose();
  /**
   * Sets the ORPE pause value.
   * @param data the value
   * @return the request's code
   */
  int robotServiceSetRobotOrpePause(uint8_t data);
  /**
   * Sets the ORPE stop value (0 clears the safety stop flag, 1 sets it).
   * @param data the value
   * @return the request's code
   */
  int robotServiceSetRobotOrpeStop(uint8_t data);
  /**
   * Project start-up and stop: the safety stop flag cleared (0) and set (1).
   * @return the request's code
   */
  int robotServiceSetRobotProjectStartup();
  /**
   * Project stop: the safety stop flag set (1), as robotServiceSetRobotOrpeStop(1).
   * @return the request's code
   */
  int robotServiceSetRobotProjectStop();
  /**
   * Sends the `len` bytes; a null buffer with a non-zero length, or a negative length, gives
   * ErrCode_ParamError.
   * @param data the error bytes
   * @param len their count
   * @return the request's code or ErrCode_ParamError (nothing sent)
   */
  int robotServiceSetRobotOrpeError(uint8_t* data, int len);
  /**
   * Clears the system emergency stop.
   * @param data the value the controller expects
   * @return the request's code
   */
  int robotServiceClearSystemEmergencyStop(uint8_t data);
  /**
   * Clears a reduced-mode error.
   * @param data the value the controller expects
   * @return the request's code
   */
  int robotServiceClearReducedModeError(uint8_t data);
  /**
   * Reports a successful reset of the safeguard.
   * @param data the value the controller expects
   * @return the request's code
   */
  int robotServiceRobotSafetyguardResetSucc(uint8_t data);
  /**
   * The safety configuration.
   * @param safetyConfig receives it
   * @return the request's code
   */
  int robotServiceGetRobotSafetyConfig(ruko_robot_namespace::RobotSafetyConfig& safetyConfig);
  /**
   * Only interface boards of revision V3.1 and later, or V4 and later, take a safety configuration: for older
   * ones this returns 0 and sends nothing. A failed read of the device information returns that read's code.
   * The configuration is confirmed by reading it back (six tries); ErrCode_Failed when it never shows.
   * Another thread's setting between the set and the read-backs makes the read-back fail.
   * @param safetyConfig the configuration
   * @return 0, ErrCode_Failed, or the code of the failed request
   */
  int robotServiceSetRobotSafetyConfig(const ruko_robot_namespace::RobotSafetyConfig& safetyConfig);
  /**
   * The ORPE safety status.
   * @param safetyStatus receives it
   * @return the request's code
   */
  int robotServiceGetOrpeSafetyStatus(ruko_robot_namespace::OrpeSafetyStatus& safetyStatus);

  ///@}

  /**
   * @name Board I/O, tool I/O and tool power
   * Board inputs and outputs by type and name ("SI00", "U_DO_10", "VO0", ...) or by type and address; tool
   * pins by "T_DI/O_00" to "T_DI/O_03" or address 0..3, tool analog inputs "T_AI_00" and "T_AI_01". A name
   * or address outside that catalogue, or a type that does not fit the call, gives ErrCode_ParamError with
   * nothing sent. Digital values are 0 or 1, analog ones as the controller reports them.
   */
  ///@{

  /**
   * Every catalogue entry of the given types (each type's entries in name order), value -1; no request.
   * @param ioType the types wanted
   * @param configVector receives the entries (emptied first, and empty again after an unknown type)
   * @return 0, or ErrCode_ParamError for an unknown type
   */
  int robotServiceGetBoardIOConfig(const std::vector<ruko_robot_namespace::RobotIoType>& ioType,
                                   std::vector<ruko_robot_namespace::RobotIoDesc>& configVector);
  /**
   * The same entries with their values read from the controller; -1 where the controller's list has no
   * element at the entry's address. An unknown type ends the list there with ErrCode_ParamError.
   * @param ioType the types wanted
   * @param statusVector receives the entries with their values (emptied first)
   * @return 0, ErrCode_ParamError, or the code of the failed read (the controller's four lists are read
   *   first: DI, DO, AI, AO)
   */
  int robotServiceGetBoardIOStatus(std::vector<ruko_robot_namespace::RobotIoType> ioType,
                                   std::vector<ruko_robot_namespace::RobotIoDesc>& statusVector);
  /**
   * One input or output; `value` is written on success only (0 or 1 for digital ones).
   * @param type the board I/O type
   * @param name the entry's name
   * @param value receives the value
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceGetBoardIOStatus(ruko_robot_namespace::RobotIoType type, std::string name, double& value);
  /**
   * One input or output by address; as the form by name.
   * @param type the board I/O type
   * @param addr the entry's address
   * @param value receives the value
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceGetBoardIOStatus(ruko_robot_namespace::RobotIoType type, int addr, double& value);
  /**
   * Outputs only (controller or user DO and AO). A digital output is switched on for a value above 0.5;
   * NaN, and for analog outputs any value single precision cannot hold, give ErrCode_ParamError.
   * @param type the output's type
   * @param name the output's name
   * @param value the level (digital) or the value (analog)
   * @return the request's code or ErrCode_ParamError (nothing sent)
   */
  int robotServiceSetBoardIOStatus(ruko_robot_namespace::RobotIoType type, std::string name, double value);
  /**
   * One output by address; as the form by name.
   * @param type the output's type
   * @param addr the output's address
   * @param value the level (digital) or the value (analog)
   * @return the request's code or ErrCode_ParamError (nothing sent)
   */
  int robotServiceSetBoardIOStatus(ruko_robot_namespace::RobotIoType type, int addr, double value);

  /**
   * The three setters of the tool's supply and pin directions read the setting back (three tries, a pause of
   * 150 ms before each) and give ErrCode_Failed when it never shows; the setting is sent only once. Another
   * thread's tool setting in between is judged against this call's target.
   * @param type the supply voltage
   * @return 0, ErrCode_Failed, or the code of the setting's request
   */
  int robotServiceSetToolPowerVoltageType(ruko_robot_namespace::ToolPowerType type);
  /**
   * The tool's supply voltage setting.
   * @param type receives it
   * @return the request's code
   */
  int robotServiceGetToolPowerVoltageType(ruko_robot_namespace::ToolPowerType& type);
  /**
   * The supply voltage in volts, as a whole number.
   * @param value receives the voltage
   * @return the request's code
   */
  int robotServiceGetToolPowerVoltageStatus(double& value);
  /**
   * A tool pin's direction, read back as robotServiceSetToolPowerVoltageType.
   * @param addr the pin
   * @param type input or output
   * @return 0, ErrCode_Failed, ErrCode_ParamError, or the code of the setting's request
   */
  int robotServiceSetToolDigitalIOType(ruko_robot_namespace::ToolDigitalIOAddr addr,
                                       ruko_robot_namespace::ToolIOType type);
  /**
   * The supply and the four pin directions in one request, read back as robotServiceSetToolPowerVoltageType.
   * @param type the supply voltage
   * @param io0 direction of pin 0
   * @param io1 direction of pin 1
   * @param io2 direction of pin 2
   * @param io3 direction of pin 3
   * @return 0, ErrCode_Failed, or the code of the setting's request
   */
  int robotServiceSetToolPowerTypeAndDigitalIOType(ruko_robot_namespace::ToolPowerType type,
                                                   ruko_robot_namespace::ToolIOType io0,
                                                   ruko_robot_namespace::ToolIOType io1,
                                                   ruko_robot_namespace::ToolIOType io2,
                                                   ruko_robot_namespace::ToolIOType io3);
  /**
   * The pins as RobotToolDI (input) or RobotToolDO (output) with their levels.
   * @param statusVector receives the four pins (emptied first)
   * @return the request's code
   */
  int robotServiceGetAllToolDigitalIOStatus(std::vector<ruko_robot_namespace::RobotIoDesc>& statusVector);
  /**
   * The tool's analog inputs with their values.
   * @param statusVector receives them (emptied first)
   * @return the request's code
   */
  int robotServiceGetAllToolAIStatus(std::vector<ruko_robot_namespace::RobotIoDesc>& statusVector);
  /**
   * A pin's level or an analog input by name; `value` stays as it was when the controller did not report it.
   * @param name "T_DI/O_00".."T_DI/O_03", "T_AI_00" or "T_AI_01"
   * @param value receives the level or value
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceGetToolIoStatus(std::string name, double& value);
  /**
   * Sets a pin's level whatever its direction.
   * @param addr the pin
   * @param value the level
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetToolDOStatus(ruko_robot_namespace::ToolDigitalIOAddr addr, ruko_robot_namespace::IO_STATUS value);
  /**
   * Sets a pin's level by name ("T_DI/O_00".."T_DI/O_03"), whatever its direction.
   * @param name the pin's name
   * @param value the level
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetToolDOStatus(std::string name, ruko_robot_namespace::IO_STATUS value);

  /**
   * Online mode: board input "CI00" above 0.5. False when the read fails; returns the read's code.
   * @param value receives whether the arm is in online mode
   * @return the read's code
   */
  int robotServiceIsOnlineMode(bool& value);
  /**
   * Online master mode: board input "CI01" above 0.5; true when the read fails. Returns the read's code.
   * @param value receives whether the arm is the online master
   * @return the read's code
   */
  int robotServiceIsOnlineMasterMode(bool& value);

  ///@}

  /**
   * @name Firmware, names, versions, joint offset
   * One request each. A firmware transfer is a sequence of calls that one thread should drive.
   */
  ///@{

  /**
   * One step of an interface-board firmware update. A null buffer with a non-zero length gives
   * ErrCode_ParamError.
   * @param cmd the step
   * @param data the step's bytes (may be null when `length` is 0)
   * @param length their count
   * @return the request's code or ErrCode_ParamError (nothing sent)
   */
  int robotServiceUpdateRobotBoardFirmware(ruko_robot_namespace::update_board_firmware_cmd cmd, const void* data,
                                           uint16_t length);
  /**
   * Whether the last firmware update succeeded.
   * @param value receives the verdict
   * @return the request's code
   */
  int robotServiceGetBoardFirmwareUpdateResultService(bool& value);
  /**
   * The name of the controller's network device.
   * @param ethernetDeviceName receives it
   * @return the request's code
   */
  int robotServiceGetRobotEthernetDeviceName(std::string& ethernetDeviceName);
  /**
   * The controller's version text (the login reads it too).
   * @param versionInfo receives it
   * @return the request's code
   */
  int robotServiceGetServerVersionInfo(std::string& versionInfo);
  /**
   * The joints' zero offsets.
   * @param jointOffset the offsets, as the controller takes them
   * @return the request's code
   */
  int robotServiceSetRobotJointOffset(ruko_robot_namespace::RobotJointOffset& jointOffset);

  ///@}

  /**
   * @name Joint drive data
   * The tuning values of one joint's drive, one request each; `jointID` and `value` are sent unchecked.
   */
  ///@{

  /**
   * Copies at most `size` records.
   * @param jointCommonData array of at least `size` records
   * @param size the array's length
   * @return the request's code; ErrCode_ParamError for a null array or a negative size (nothing sent)
   */
  int robotServiceGetJointCommonData(ruko_robot_namespace::JointCommonData* jointCommonData, int size);
  /**
   * The current loop's proportional gain.
   * @param jointID the joint, as the controller numbers them
   * @param value the gain
   * @return the request's code
   */
  int robotServiceSetJointParam_CurrentIP(int jointID, uint16_t value);
  /**
   * The current loop's integral gain.
   * @param jointID the joint, as the controller numbers them
   * @param value the gain
   * @return the request's code
   */
  int robotServiceSetJointParam_CurrentII(int jointID, uint16_t value);
  /**
   * The current loop's derivative gain.
   * @param jointID the joint, as the controller numbers them
   * @param value the gain
   * @return the request's code
   */
  int robotServiceSetJointParam_CurrentID(int jointID, uint16_t value);
  /**
   * The speed loop's proportional gain.
   * @param jointID the joint, as the controller numbers them
   * @param value the gain
   * @return the request's code
   */
  int robotServiceSetJointParam_SpeedP(int jointID, uint16_t value);
  /**
   * The speed loop's integral gain.
   * @param jointID the joint, as the controller numbers them
   * @param value the gain
   * @return the request's code
   */
  int robotServiceSetJointParam_SpeedI(int jointID, uint16_t value);
  /**
   * The speed loop's derivative gain.
   * @param jointID the joint, as the controller numbers them
   * @param value the gain
   * @return the request's code
   */
  int robotServiceSetJointParam_SpeedD(int jointID, uint16_t value);
  /**
   * The speed loop's DS value (JointSpeedDS of JointCommonData).
   * @param jointID the joint, as the controller numbers them
   * @param value the value
   * @return the request's code
   */
  int robotServiceSetJointParam_SpeedDS(int jointID, uint16_t value);
  /**
   * The position loop's proportional gain.
   * @param jointID the joint, as the controller numbers them
   * @param value the gain
   * @return the request's code
   */
  int robotServiceSetJointParam_PosP(int jointID, uint16_t value);
  /**
   * The position loop's integral gain.
   * @param jointID the joint, as the controller numbers them
   * @param value the gain
   * @return the request's code
   */
  int robotServiceSetJointParam_PosI(int jointID, uint16_t value);
  /**
   * The position loop's derivative gain.
   * @param jointID the joint, as the controller numbers them
   * @param value the gain
   * @return the request's code
   */
  int robotServiceSetJointParam_PosD(int jointID, uint16_t value);
  /**
   * The position loop's DS value (JointPosDS of JointCommonData).
   * @param jointID the joint, as the controller numbers them
   * @param value the value
   * @return the request's code
   */
  int robotServiceSetJointParam_PosDS(int jointID, uint16_t value);
  /**
   * Makes the joint's drive save its data to its flash memory.
   * @param jointID the joint, as the controller numbers them
   * @return the request's code
   */
  int robotServiceJointSaveDataFlash(int jointID);

  ///@}

  /**
   * @name Arm parameters
   * The arm's base and joint parameter records, one request each. Their wire form follows the controller
   * version read at login.
   */
  ///@{

  /**
   * Writes the arm's base parameters (calibration included).
   * @param baseParameters the record
   * @return the request's code
   */
  int robotServiceSetRobotBaseParameters(const ruko_robot_namespace::RobotBaseParameters& baseParameters);
  /**
   * Reads the arm's base parameters.
   * @param baseParameters receives the record
   * @return the request's code
   */
  int robotServiceGetRobotBaseParameters(ruko_robot_namespace::RobotBaseParameters& baseParameters);
  /**
   * Writes the joints' parameters.
   * @param jointsParameter the record
   * @return the request's code
   */
  int robotServiceSetRobotJointsParameter(const ruko_robot_namespace::RobotJointsParameter& jointsParameter);
  /**
   * Reads the joints' parameters.
   * @param jointsParameter receives the record
   * @return the request's code
   */
  int robotServiceGetRobotJointsParameter(ruko_robot_namespace::RobotJointsParameter& jointsParameter);
  /**
   * Asks the controller to refresh the arm's parameters.
   * @return the request's code
   */
  int robotServiceRefreshRobotArmParamter();

  ///@}

  /** @name Identification */
  ///@{

  /**
   * The parameters identified by the last identification trajectory.
   * @param paramVector receives them
   * @return the request's code
   */
  int getDynIdentifyResultsService(std::vector<int>& paramVector);

  ///@}

  // ==== Conveyor tracking, recognition and seam tracking ==========================================

  /**
   * @name Conveyor tracking
   * Each method is one request; the settings live in the controller. A value, pose or tool that is not
   * finite gives ErrCode_ParamError with nothing sent.
   */
  ///@{

  /**
   * Resets the conveyor encoder's count.
   * @return the request's code
   */
  int robotServiceSetConveyorEncoderReset();
  /**
   * Starts conveyor tracking.
   * @return the request's code
   */
  int robotServiceSetConveyorStartup();
  /**
   * Stops conveyor tracking.
   * @return the request's code
   */
  int robotServiceSetConveyorStop();
  /**
   * The direction as the controller takes it (e.g. 1 or -1); sent unchecked.
   * @param dir the direction
   * @return the request's code
   */
  int robotServiceSetConveyorDir(int dir);
  /**
   * The camera's pose, given like a tool.
   * @param robotCameraCalib the camera's position (metres) and orientation
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetRobotCameraCalib(const ruko_robot_namespace::RobotCameraCalib& robotCameraCalib);
  /**
   * The conveyor's speed, m/s.
   * @param conveyorVelc the speed, m/s
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetConveyorVelc(double conveyorVelc);
  /**
   * Encoder counts per metre of belt; travels as an int (a count above 2^31 - 1 arrives negative).
   * @param encoderValPerMeter counts per metre
   * @return the request's code
   */
  int robotServiceSetEncoderValPerMeter(const uint32_t& encoderValPerMeter);
  /**
   * The upstream edge of the start window.
   * @param startWindowUpstream the edge, as the controller takes it
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetStartWindowUpstream(double startWindowUpstream);
  /**
   * The downstream edge of the start window.
   * @param startWindowDownstream the edge, as the controller takes it
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetStartWindowDownstream(double startWindowDownstream);
  /**
   * The downstream limit of tracking.
   * @param trackDownstream the limit, as the controller takes it
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetConveyorTrackDownstream(double trackDownstream);
  /**
   * Switches conveyor tracking on.
   * @return the request's code
   */
  int robotServiceEnableConveyorTrack();
  /**
   * The encoder's count. `value` takes the controller's reading even when the controller reports an error
   * (the result is then that error); it stays as it was when the reply holds no value. A reply that cannot
   * be decoded gives ErrCode_ResolveResponseFailed.
   * @param value receives the count
   * @return the request's code
   */
  int robotServiceGetConveyorEncoderVal(int& value);
  /**
   * Appends an object to the controller's tracking queue; the timestamp travels as an int32 (bits kept).
   * @param objectPos the object's position, metres
   * @param objectOri the object's orientation
   * @param timestamp the object's time stamp
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceAppendObject2ConveyorTrackQueue(const ruko_robot_namespace::Pos& objectPos,
                                                  const ruko_robot_namespace::Ori& objectOri, uint32_t timestamp);
  /**
   * The arm's speed limit while tracking.
   * @param maxVelc the limit, as the controller takes it
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetRobotConveyorTrackMaxVelc(double maxVelc);
  /**
   * The arm's acceleration limit while tracking.
   * @param maxAcc the limit, as the controller takes it
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetRobotConveyorTrackMaxAcc(double maxAcc);
  /**
   * The system's delay the tracking compensates.
   * @param systemDelay the delay, as the controller takes it
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetRobotConveyorSystemDelay(double systemDelay);
  /**
   * The tool used while tracking (not the tool of the move profile).
   * @param robotTool the tool: centre point (metres) and orientation in the flange frame
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetRobotTool(const ruko_robot_namespace::ToolInEndDesc& robotTool);

  ///@}

  /**
   * @name Recognition and seam tracking
   * One request each; the settings live in the controller.
   */
  ///@{

  /**
   * Sends the block's type, length and its first min(length, 255) bytes.
   * @param param the block
   * @return the request's code
   */
  int robotServiceSetRobotRecognitionParam(const ruko_robot_namespace::RobotRecongnitionParam& param);
  /**
   * The block of a type (0..255, else ErrCode_ParamError with nothing sent). `param` is zeroed first, then
   * filled from the reply [type, length, bytes...]: at most `length` bytes and only those the reply holds; a
   * reply of two values or fewer leaves it all zero. The result is the controller's code whatever was filled;
   * a reply that cannot be decoded gives ErrCode_ResolveResponseFailed.
   * @param type the block's type, 0..255
   * @param param receives the block
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceGetRobotRecognitionParam(int type, ruko_robot_namespace::RobotRecongnitionParam& param);
  /**
   * The seam-tracking parameters. Values that are not finite give ErrCode_ParamError with nothing sent.
   * @param seamTrack the parameters
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetSeamTrackingParameters(const ruko_robot_namespace::SeamTracking& seamTrack);
  /**
   * A reply that cannot be decoded gives ErrCode_ResolveResponseFailed.
   * @param seamTrack receives the seam-tracking parameters
   * @return the request's code
   */
  int robotServiceGetSeamTrackingParameters(ruko_robot_namespace::SeamTracking& seamTrack);

  ///@}

  // ==== Motion: global move profile, moves, move control ==========================================

  /**
   * @name Global move profile
   * The profile belongs to this object and survives logout and login; nothing in it is sent until a move.
   * Limits: speeds and accelerations strictly above 0 and at most the stated bound, else ErrCode_ParamError
   * with nothing stored. The profile and the move calls may be used from several threads; one blocking move
   * at a time per object. These methods need no connection and may be called from any thread, also while a
   * move runs: a move copies the profile when it starts, so a change affects the next move only.
   */
  ///@{

  /**
   * Defaults again (line 0.03, angular 100 deg, joints 25 deg, blend 0.02, cycle 0.1); tool and jerk kept.
   * Also empties the global waypoint list, switches the relative offset and arrival ahead off, sets the
   * circle loop count to 0 and the teach coordinate system to the base frame.
   * @return 0
   */
  int robotServiceInitGlobalMoveProfile();
  /**
   * Each joint 0 < a <= 167.55178272438084 rad/s^2 (all six or none stored).
   * @param moveMaxAcc the joint acceleration limits, rad/s^2, joint 1 first
   * @return 0 or ErrCode_ParamError
   */
  int robotServiceSetGlobalMoveJointMaxAcc(const ruko_robot_namespace::JointVelcAccParam& moveMaxAcc);
  /**
   * Each joint 0 < v <= 8.726820792896847 rad/s (all six or none stored).
   * @param moveMaxVelc the joint speed limits, rad/s, joint 1 first
   * @return 0 or ErrCode_ParamError
   */
  int robotServiceSetGlobalMoveJointMaxVelc(const ruko_robot_namespace::JointVelcAccParam& moveMaxVelc);
  /**
   * The joint acceleration limits of the profile.
   * @param moveMaxAcc receives them, rad/s^2
   */
  void robotServiceGetGlobalMoveJointMaxAcc(ruko_robot_namespace::JointVelcAccParam& moveMaxAcc);
  /**
   * The joint speed limits of the profile.
   * @param moveMaxVelc receives them, rad/s
   */
  void robotServiceGetGlobalMoveJointMaxVelc(ruko_robot_namespace::JointVelcAccParam& moveMaxVelc);
  /**
   * 0 < a <= 80.01 m/s^2.
   * @param moveMaxAcc the end's linear acceleration limit, m/s^2
   * @return 0 or ErrCode_ParamError
   */
  int robotServiceSetGlobalMoveEndMaxLineAcc(double moveMaxAcc);
  /**
   * 0 < v <= 5.01 m/s.
   * @param moveMaxVelc the end's linear speed limit, m/s
   * @return 0 or ErrCode_ParamError
   */
  int robotServiceSetGlobalMoveEndMaxLineVelc(double moveMaxVelc);
  /**
   * 0 < a <= 3.141767186514992 rad/s^2.
   * @param moveMaxAcc the end's angular acceleration limit, rad/s^2
   * @return 0 or ErrCode_ParamError
   */
  int robotServiceSetGlobalMoveEndMaxAngleAcc(double moveMaxAcc);
  /**
   * 0 < v <= 3.141767186514992 rad/s.
   * @param moveMaxVelc the end's angular speed limit, rad/s
   * @return 0 or ErrCode_ParamError
   */
  int robotServiceSetGlobalMoveEndMaxAngleVelc(double moveMaxVelc);
  /**
   * The end's linear acceleration limit.
   * @param moveMaxAcc receives it, m/s^2
   */
  void robotServiceGetGlobalMoveEndMaxLineAcc(double& moveMaxAcc);
  /**
   * The end's linear speed limit.
   * @param moveMaxVelc receives it, m/s
   */
  void robotServiceGetGlobalMoveEndMaxLineVelc(double& moveMaxVelc);
  /**
   * The end's angular acceleration limit.
   * @param moveMaxAcc receives it, rad/s^2
   */
  void robotServiceGetGlobalMoveEndMaxAngleAcc(double& moveMaxAcc);
  /**
   * The end's angular speed limit.
   * @param moveMaxVelc receives it, rad/s
   */
  void robotServiceGetGlobalMoveEndMaxAngleVelc(double& moveMaxVelc);
  /**
   * 0 <= ratio < 1.00001.
   * @param acc the ratio of jerk to acceleration (0 at construction)
   * @return 0 or ErrCode_ParamError
   */
  int robotServiceSetJerkAccRatio(double acc);
  /**
   * The ratio of jerk to acceleration.
   * @param acc receives it
   */
  void robotServiceGetJerkAccRatio(double& acc);

  /** Empties the waypoints of robotServiceTrackMove. */
  void robotServiceClearGlobalWayPointVector();
  /**
   * Appends; when the last three waypoints lie on one line the middle one is dropped. At most 12,000
   * waypoints: a further one gives ErrCode_MotionWaypointVetorSizeError.
   * @param wayPoint the waypoint (flange pose and joint angles)
   * @return 0 or ErrCode_MotionWaypointVetorSizeError
   */
  int robotServiceAddGlobalWayPoint(const ruko_robot_namespace::wayPoint_S& wayPoint);
  /**
   * Six joint angles, turned into a waypoint by forward kinematics; its failure is returned.
   * @param jointAngle six joint angles, radians
   * @return 0, ErrCode_ParamError (null or not finite), ErrCode_FkFailed or
   *   ErrCode_MotionWaypointVetorSizeError
   */
  int robotServiceAddGlobalWayPoint(const double* jointAngle);
  /**
   * A copy of the global waypoint list.
   * @param wayPointVector receives it
   */
  void robotServiceGetGlobalWayPointVector(std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector);

  /**
   * The blend radius (returns it).
   * @return the blend radius, metres
   */
  float robotServiceGetGlobalBlendRadius();
  /**
   * 0 < radius < 0.0501 m.
   * @param value the blend radius of path moves, metres
   * @return 0 or ErrCode_ParamError
   */
  int robotServiceSetGlobalBlendRadius(float value);
  /**
   * The playback cycle of joint B-spline tracks, in seconds (returns it).
   * @return the cycle, seconds
   */
  double robotServiceGetTrackPlaybackCycle();
  /**
   * The playback cycle of joint B-spline tracks; stored unchecked.
   * @param second the cycle, seconds
   * @return 0
   */
  int robotServiceSetTrackPlaybackCycle(double second);
  /**
   * Loop count of circle tracks (returns it).
   * @return the loop count
   */
  int robotServiceGetGlobalCircularLoopTimes();
  /**
   * Loop count of circle tracks; stored unchecked.
   * @param times the loop count
   */
  void robotServiceSetGlobalCircularLoopTimes(int times);

  /**
   * A relative offset applied to the target of every later move, in the base frame or in a user or end frame.
   * A move whose offset cannot be converted to the base frame is refused with ErrCode_Failed, nothing sent.
   * @param relativeMoveOnBase the offset in the base frame (`ena` false switches it off)
   * @return 0
   */
  int robotServiceSetMoveRelativeParam(const ruko_robot_namespace::MoveRelative& relativeMoveOnBase);
  /**
   * The offset above, expressed in a user or end frame; it is converted at each move against the move's
   * first waypoint and the profile's tool.
   * @param relativeMoveOnUserCoord the offset in `userCoord` (`ena` false switches it off)
   * @param userCoord the frame of the offset
   * @return 0
   */
  int robotServiceSetMoveRelativeParam(const ruko_robot_namespace::MoveRelative& relativeMoveOnUserCoord,
                                       const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& userCoord);

  /**
   * Arrival ahead: off, by distance (m), by time (s), or blending by distance. Return 0.
   * @return 0
   */
  int robotServiceSetNoArrivalAhead();
  /**
   * Arrival ahead by distance; stored unchecked and applied to later moves.
   * @param distance metres
   * @return 0
   */
  int robotServiceSetArrivalAheadDistanceMode(double distance);
  /**
   * Arrival ahead by time; stored unchecked and applied to later moves.
   * @param second seconds
   * @return 0
   */
  int robotServiceSetArrivalAheadTimeMode(double second);
  /**
   * Arrival ahead blending by distance; stored unchecked and applied to later moves.
   * @param distance metres
   * @return 0
   */
  int robotServiceSetArrivalAheadBlendDistanceMode(double distance);

  /**
   * The frame of the Cartesian teach moves (robotServiceTeachStart with MOV_X..ROT_Z).
   * @param coordSystem the frame
   * @return 0
   */
  int robotServiceSetTeachCoordinateSystem(const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coordSystem);

  /**
   * The tool of every later move: none.
   * @return 0
   */
  int robotServiceSetNoneToolKinematicsParam();
  /**
   * The tool of every later move. A tool centre with a coordinate or a distance above 0.5 m gives
   * ErrCode_ToolCalibrateError; values that are not finite ErrCode_ParamError; nothing stored then.
   * @param toolInEndDesc the tool: centre point (metres) and orientation in the flange frame
   * @return 0, ErrCode_ToolCalibrateError or ErrCode_ParamError
   */
  int robotServiceSetToolKinematicsParam(const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc);
  /**
   * The tool of the profile (the none tool when none was set).
   * @param toolInEndDesc receives it
   * @return 0
   */
  int robotServiceGetToolKinematicsParam(ruko_robot_namespace::ToolInEndDesc& toolInEndDesc);

  ///@}

  /**
   * @name Moves
   * Blocking (IsBolck true): returns when the controller reports the end of the move: 0 at the target, else
   * the code of the event that ended it (stop ErrCodeMoveEnterStopState, a lost connection or logout
   * ErrCode_SocketDisconnect, controller and hardware faults 20000 + the event). No time limit.
   * Non-blocking: returns once the controller has accepted the move. robotServiceGetLastMoveEndEvent() tells
   * what ended the last blocking move. A global relative offset that cannot be converted gives ErrCode_Failed
   * with nothing sent. Threads: any but the receive-thread callbacks; one blocking move at a time per object,
   * while stop, pause and continue may come from other threads.
   */
  ///@{

  /**
   * Joint move to the waypoint's joint angles under the global profile.
   * @param wayPoint the target (its joint angles; the pose goes with them)
   * @param IsBolck true to wait for the end of the move
   * @return 0, the code of the event that ended a blocking move, or a request's code
   */
  int robotServiceJointMove(ruko_robot_namespace::wayPoint_S& wayPoint, bool IsBolck);
  /**
   * Joint move to six joint angles; forward kinematics failing is returned and nothing is sent.
   * @param jointAngle six joint angles, radians
   * @param IsBolck true to wait for the end of the move
   * @return as the waypoint form; ErrCode_ParamError or ErrCode_FkFailed for angles without a pose
   */
  int robotServiceJointMove(double* jointAngle, bool IsBolck);
  /**
   * Joint move under the given limits instead of the global profile.
   * @param moveProfile the joint limits, blend radius, tool and relative offset of this move
   * @param jointAngle six joint angles, radians
   * @param IsBolck true to wait for the end of the move
   * @return as the waypoint form; ErrCode_ParamError or ErrCode_FkFailed for angles without a pose;
   *   ErrCode_Failed for an offset that cannot be converted
   */
  int robotServiceJointMove(ruko_robot_namespace::MoveProfile_t& moveProfile, double* jointAngle, bool IsBolck);
  /**
   * Joint move in tracking mode; never blocks.
   * @param jointAngle six joint angles, radians
   * @return the request's code; ErrCode_ParamError or ErrCode_FkFailed for angles without a pose
   */
  int robotServiceFollowModeJointMove(double* jointAngle);
  /**
   * Straight move to the pose of the waypoint's joint angles (its position and orientation are rewritten from
   * them); forward kinematics failing is returned and nothing is sent.
   * @param wayPoint the target's joint angles; receives their pose
   * @param IsBolck true to wait for the end of the move
   * @return as robotServiceJointMove
   */
  int robotServiceLineMove(ruko_robot_namespace::wayPoint_S& wayPoint, bool IsBolck);
  /**
   * Straight move to the pose of six joint angles.
   * @param jointAngle six joint angles, radians
   * @param IsBolck true to wait for the end of the move
   * @return as robotServiceJointMove
   */
  int robotServiceLineMove(double* jointAngle, bool IsBolck);
  /**
   * Straight move under the given line limits; the angular limits are 100 deg/s and 100 deg/s^2.
   * @param moveProfile the line limits, blend radius, tool and relative offset of this move
   * @param jointAngle six joint angles, radians
   * @param IsBolck true to wait for the end of the move
   * @return as robotServiceJointMove
   */
  int robotServiceLineMove(ruko_robot_namespace::MoveProfile_t& moveProfile, double* jointAngle, bool IsBolck);
  /**
   * Path move through the global waypoints: fewer than two give ErrCode_MotionWaypointVetorSizeError, two a
   * straight move to the second. A kind the controller cannot take gives ErrCode_ParamError, nothing sent.
   * @param subMoveMode the kind of path (arc, circle, B-spline, ...)
   * @param IsBolck true to wait for the end of the move
   * @return as robotServiceJointMove; ErrCode_MotionWaypointVetorSizeError; ErrCode_ParamError
   */
  int robotServiceTrackMove(ruko_robot_namespace::move_track subMoveMode, bool IsBolck);
  /**
   * The current joint angles and their flange pose.
   * @param wayPoint receives them
   * @return the request's code, or the forward kinematics' error
   */
  int robotServiceGetCurrentWaypointInfo(ruko_robot_namespace::wayPoint_S& wayPoint);

  ///@}

  /**
   * @name Move control
   * Each waits (up to 4 s) for the controller's done event when the controller says so. A blocking move
   * stopped from another thread returns when the controller reports the stop. Any thread but the
   * receive-thread callbacks, also while another thread waits in a blocking move.
   */
  ///@{

  /**
   * Slow stop, pause or continue; any other value returns 0 and sends nothing.
   * @param cmd RobotMoveStop, RobotMovePause or RobotMoveContinue
   * @return 0; the command's refusal code (ErrCode_moveControlSlowStopFailed, ErrCode_moveControlPauseFailed,
   *   ErrCode_moveControlContinueFailed) when the controller refuses; ErrCode_Failed when the done event
   *   does not come in time; a request's code
   */
  int rootServiceRobotMoveControl(ruko_robot_namespace::RobotMoveControlCommand cmd);
  /**
   * Fast stop.
   * @return 0; ErrCode_moveControlFastStopFailed when the controller refuses; ErrCode_Failed when the done
   *   event does not come in time; a request's code
   */
  int robotMoveFastStop();
  /**
   * Slow stop that also raises the interface board's stop event.
   * @return as a slow stop of rootServiceRobotMoveControl
   */
  int robotMoveStop();

  /**
   * Reduced mode on and off. Note the inverted sense: true when the request FAILED (any error code),
   * false when the controller accepted it.
   * @return true when the request failed
   */
  bool robotServiceEnterRobotReduceMode();
  /**
   * Leaves reduced mode. The same inverted sense: true when the request failed.
   * @return true when the request failed
   */
  bool robotServiceExitRobotReduceMode();

  ///@}

  /**
   * @name Targeted, relative and rotational moves
   * Each reads the arm's current joint angles first: a read that fails ends the call with its code and
   * nothing moves. The moves go under the global profile, blocking or not as the other moves. A target,
   * offset, axis or angle that is not finite gives ErrCode_ParamError and nothing is sent. A frame is
   * selected by coordType: BaseCoordinate, EndCoordinate (the flange frame turned by the frame's tool
   * orientation) or WorldCoordinate (the user frame of the three configurations; one that fails
   * robotServiceCheckUserCoordinate gives that code).
   */
  ///@{

  /**
   * Moves the flange by the position offset of `relativeMoveOnUserCoord` (ena and relativeOri are not
   * used) in the given frame, the flange orientation kept; straight or by joints. No inverse kinematics
   * solution: ErrCode_IkFailed, nothing sent.
   * @param coordSystem the frame of the offset
   * @param relativeMoveOnUserCoord the offset (relativePosition, metres)
   * @param IsBolck true to wait for the end of the move
   * @return as robotServiceJointMove; ErrCode_ParamError; ErrCode_IkFailed
   */
  int robotMoveLineToTargetPositionByRelative(
      const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coordSystem,
      const ruko_robot_namespace::MoveRelative& relativeMoveOnUserCoord, bool IsBolck);
  /**
   * The same offset reached by a joint move.
   * @param coordSystem the frame of the offset
   * @param relativeMoveOnUserCoord the offset (relativePosition, metres)
   * @param IsBolck true to wait for the end of the move
   * @return as robotMoveLineToTargetPositionByRelative
   */
  int robotMoveJointToTargetPositionByRelative(
      const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coordSystem,
      const ruko_robot_namespace::MoveRelative& relativeMoveOnUserCoord, bool IsBolck);
  /**
   * The six joint angles that put the tool point of `toolInEndDesc` at a position in the base or user frame
   * with the current flange orientation kept exactly. An end frame gives ErrCode_ParamError; a null
   * `jointAngle` ErrCode_ParamError.
   * @param coordSystem the frame of the position (base or user)
   * @param toolEndPositionOnUserCoord the tool point's target, metres
   * @param toolInEndDesc the tool
   * @param jointAngle receives six joint angles, radians (on success only)
   * @return 0, ErrCode_ParamError, a frame conversion's code, ErrCode_IkFailed, or the read's code
   */
  int getJointAngleByTargetPositionKeepCurrentOri(
      const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coordSystem,
      const ruko_robot_namespace::Pos& toolEndPositionOnUserCoord,
      const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc, double* jointAngle);
  /**
   * That target reached by a straight move, or by a joint move.
   * @param coordSystem the frame of the position (base or user)
   * @param toolEndPositionOnUserCoord the tool point's target, metres
   * @param toolInEndDesc the tool
   * @param IsBolck true to wait for the end of the move
   * @return as getJointAngleByTargetPositionKeepCurrentOri, then as robotServiceJointMove
   */
  int robotMoveLineToTargetPosition(const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coordSystem,
                                    const ruko_robot_namespace::Pos& toolEndPositionOnUserCoord,
                                    const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc, bool IsBolck);
  /**
   * That target reached by a joint move.
   * @param coordSystem the frame of the position (base or user)
   * @param toolEndPositionOnUserCoord the tool point's target, metres
   * @param toolInEndDesc the tool
   * @param IsBolck true to wait for the end of the move
   * @return as robotMoveLineToTargetPosition
   */
  int robotMoveJointToTargetPosition(const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coordSystem,
                                     const ruko_robot_namespace::Pos& toolEndPositionOnUserCoord,
                                     const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc, bool IsBolck);
  /**
   * The same computation from a waypoint the caller supplies; no controller needed. Any thread.
   * @param sourceWayPointOnBaseCoord the waypoint whose flange orientation is kept and whose joint angles
   *   are the reference of inverse kinematics
   * @param userCoordSystem the frame of the position (base or user; an end frame gives ErrCode_ParamError)
   * @param toolEndPosition the tool point's target, metres
   * @param toolInEndDesc the tool
   * @param targetWayPointOnBaseCoord receives the target waypoint (on success only)
   * @return 0, ErrCode_ParamError, a frame conversion's code or ErrCode_IkFailed
   */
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
   * @param userCoord the frame of the axis
   * @param rotateAxisOnUserCoord the axis, three doubles
   * @param rotateAngle the angle, radians
   * @param IsBolck true to wait for the end of the move
   * @return as robotServiceJointMove; ErrCode_ParamError; a frame conversion's code
   */
  int robotServiceRotateMove(const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& userCoord,
                             const double* rotateAxisOnUserCoord, double rotateAngle, bool IsBolck);
  /**
   * Sends a rotation target built by robotServiceGetRotateTargetWaypiont unchanged.
   * @param targetWayPointOnBaseCoord the rotation target
   * @param IsBolck true to wait for the end of the move
   * @return as robotServiceJointMove; ErrCode_ParamError for a target that is not finite
   */
  int robotServiceRotateMoveToWaypoint(const ruko_robot_namespace::wayPoint_S& targetWayPointOnBaseCoord, bool IsBolck);
  /**
   * The origin with orientation (w: angle, x, y, z: axis on the base frame). The numbers are not checked;
   * a null axis gives ErrCode_ParamError. Otherwise 0. Any thread.
   * @param originateWayPointOnBaseCoord the waypoint the rotation starts from
   * @param rotateAxisOnBaseCoord the axis in the base frame, three doubles
   * @param rotateAngle the angle, radians
   * @param targetWayPointOnBaseCoord receives the rotation target
   * @return 0 or ErrCode_ParamError
   */
  static int robotServiceGetRotateTargetWaypiont(const ruko_robot_namespace::wayPoint_S& originateWayPointOnBaseCoord,
                                                 const double* rotateAxisOnBaseCoord, double rotateAngle,
                                                 ruko_robot_namespace::wayPoint_S& targetWayPointOnBaseCoord);
  /**
   * The axis turned by the quaternion (normalised first; a zero quaternion gives values that are not
   * finite). Null arrays give ErrCode_ParamError. Otherwise 0. Any thread.
   * @param oriOnUserCoord the frame's orientation
   * @param rotateAxisOnUserCoord the axis in that frame, three doubles
   * @param rotateAxisOnBaseCoord receives the axis in the base frame, three doubles
   * @return 0 or ErrCode_ParamError
   */
  static int robotServiceGetRotateAxisUserToBase(const ruko_robot_namespace::Ori& oriOnUserCoord,
                                                 const double* rotateAxisOnUserCoord, double* rotateAxisOnBaseCoord);

  ///@}

  /**
   * @name Tool and user frame calibration
   * Local computations on the current arm model; no controller needed. Outputs are written on success.
   * Static: any thread.
   */
  ///@{

  /**
   * A tool from flange poses (joint angles ignored) that touched one fixed point: at least 4 position
   * waypoints, and either no orientation waypoints (offset only, orientation (1, 0, 0, 0)), 2 with a method
   * of 3 to 5, or 3 with a method of 0 to 2; otherwise ErrCode_ToolCalibrateParamError. Poses that give no
   * tool: ErrCode_ToolCalibrateError. A pose that is not finite: ErrCode_ParamError.
   * @param wayPointPosCalibVector the poses that touched the fixed point
   * @param wayPointOriCalibVector the poses that teach the orientation (may be empty)
   * @param poseCalibMethod how the orientation poses are read
   * @param toolInEndDesc receives the tool
   * @return 0, ErrCode_ToolCalibrateParamError, ErrCode_ToolCalibrateError or ErrCode_ParamError
   */
  static int robotServiceToolCalibration(const std::vector<ruko_robot_namespace::wayPoint_S>& wayPointPosCalibVector,
                                         const std::vector<ruko_robot_namespace::wayPoint_S>& wayPointOriCalibVector,
                                         ruko_robot_namespace::ToolKinematicsOriCalibrateMathod poseCalibMethod,
                                         ruko_robot_namespace::ToolInEndDesc& toolInEndDesc);
  /**
   * Offset only; `poseCalibMethod` is not used; every calibration failure is ErrCode_ToolCalibrateError.
   * @param wayPointPosCalibVector the poses that touched the fixed point
   * @param poseCalibMethod not used
   * @param toolInEndDesc receives the tool (orientation (1, 0, 0, 0))
   * @return 0 or ErrCode_ToolCalibrateError
   */
  static int robotServiceToolCalibration(const std::vector<ruko_robot_namespace::wayPoint_S>& wayPointPosCalibVector,
                                         char poseCalibMethod, ruko_robot_namespace::ToolInEndDesc& toolInEndDesc);
  /**
   * Teaches a user frame (coordType WorldCoordinate, else ErrCode_ParamError): bInWPos (3 doubles) the base
   * origin in user coordinates, bInWOri (9, row-major, rows = user axes in base coordinates), wInBPos (3)
   * the user origin in base coordinates. Collinear points, or a frame that is not finite or whose axes are
   * not orthonormal to within 0.001 (methods 0 to 2 keep the second taught direction as it is), give
   * ErrCode_CoordinateSystemCalibrateError; the outputs are then zeroed when the frame was computed. Frames
   * with exact zeros (an origin on a base plane, axes along base axes) are valid.
   * @param coordCalibrate the three joint configurations, the tool that touched the points and the method
   * @param bInWPos receives the base origin in user coordinates, three doubles
   * @param bInWOri receives the rotation, nine doubles
   * @param wInBPos receives the user origin in base coordinates, three doubles
   * @return 0, ErrCode_ParamError or ErrCode_CoordinateSystemCalibrateError
   */
  static int robotServiceUserCoordinateCalibration(
      const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coordCalibrate, double* bInWPos, double* bInWOri,
      double* wInBPos);
  /**
   * The code robotServiceUserCoordinateCalibration gives for the frame.
   * @param coordCalibrate the frame
   * @return 0 for a usable frame, otherwise that code
   */
  static int robotServiceCheckUserCoordinate(
      const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coordCalibrate);

  ///@}

  /**
   * @name Teach moves, offline track, CAN-bus pass-through, identification, reduced-mode parameters
   * Any thread but the receive-thread callbacks. A blocking offline-track or identification start is a
   * blocking move (see Moves).
   */
  ///@{

  /**
   * Jogs along one axis until robotServiceTeachStop(): JOINT1..JOINT6 under the joint limits, MOV_X..ROT_Z
   * under the end limits in the teach coordinate system; `direction` true is the positive sense. Returns
   * once the controller has accepted it. A mode outside teach_mode gives ErrCode_ParamError, nothing sent.
   * @param mode the joint or axis to jog
   * @param direction true for the positive sense
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceTeachStart(ruko_robot_namespace::teach_mode mode, bool direction);
  /**
   * Ends a jog.
   * @return the request's code
   */
  int robotServiceTeachStop();

  /**
   * Appends a block of at most 5,000 waypoints to the controller's offline track; more, or angles or a pose
   * that are not finite, give ErrCode_ParamError with nothing sent.
   * @param wayPointVector the block
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceOfflineTrackWaypointAppend(const std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector);
  /**
   * Appends a file of joint angles, one waypoint per line ("j1,j2,j3,j4,j5,j6", radians), in blocks of
   * 2,000. The whole file is checked first: a missing file, a line with fewer than six angles (an empty
   * line too), a value that is not finite or a line of more than 4095 bytes gives ErrCode_ParamError with
   * nothing sent; a file without lines gives ErrCode_Failed. A refused block stops the upload with its code
   * (earlier blocks stay uploaded).
   * @param fileName the file's path
   * @return 0, ErrCode_ParamError, ErrCode_Failed, ErrCode_FkFailed for a line without a pose, or the code
   *   of the refused block
   */
  int robotServiceOfflineTrackWaypointAppend(const char* fileName);
  /**
   * Empties the controller's offline track.
   * @return the request's code
   */
  int robotServiceOfflineTrackWaypointClear();
  /**
   * Plays the uploaded track; blocking, it returns as a move does (see Moves).
   * @param IsBolck true to wait for the end of the track
   * @return as robotServiceJointMove
   */
  int robotServiceOfflineTrackMoveStartup(bool IsBolck);
  /**
   * Stops playing the offline track; this ends a blocking robotServiceOfflineTrackMoveStartup.
   * @return the request's code
   */
  int robotServiceOfflineTrackMoveStop();

  /**
   * The controller forwards the positions sent in between to the joints; the library keeps no state of it.
   * @return the request's code
   */
  int robotServiceEnterTcp2CanbusMode();
  /**
   * Ends the CAN-bus pass-through.
   * @return the request's code
   */
  int robotServiceLeaveTcp2CanbusMode();
  /**
   * Angles or a pose that are not finite give ErrCode_ParamError, nothing sent.
   * @param wayPointVector the positions to forward
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetRobotPosData2Canbus(const std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector);
  /**
   * Six joint angles as one waypoint; forward kinematics failing is returned and nothing is sent.
   * @param jointAngle six joint angles, radians
   * @return the request's code, ErrCode_ParamError or ErrCode_FkFailed
   */
  int robotServiceSetRobotPosData2Canbus(double* jointAngle);

  /**
   * Runs an identification trajectory of the controller (read the result with getDynIdentifyResultsService);
   * blocking, it returns as a move does. A null file name or a type outside Robot_Dyn_identify_traj gives
   * ErrCode_ParamError, nothing sent.
   * @param trackFile the trajectory's file name, sent to the controller
   * @param type the trajectory's type
   * @param subtype its subtype, sent unchecked
   * @param isBolck true to wait for the end of the trajectory
   * @return as robotServiceJointMove; ErrCode_ParamError
   */
  int startupOfflineExcitTrajService(const char* trackFile, ruko_robot_namespace::Robot_Dyn_identify_traj type,
                                     int subtype, bool isBolck);

  /**
   * Reduced-mode parameters: jerk ratio within [0.1, 20] and `size` == 6 finite accelerations, else
   * ErrCode_ParamError with nothing sent.
   * @param jerkRatio the jerk ratio
   * @param acc six accelerations, joint 1 first
   * @param size the count of `acc`, 6
   * @return the request's code or ErrCode_ParamError
   */
  int robotSetReducePara(double jerkRatio, const double* acc, int size);

  ///@}

  // ==== End of motion ==============================================================================

  /**
   * @name Motion tuning
   * Settings the controller keeps and applies to later motion. Setters send their record as a value list and
   * return the controller's verdict; values that are not finite give ErrCode_ParamError with nothing sent (no
   * other range check is made here). Getters change their output only when they return 0.
   *
   * The force-control (admittance) mode takes its command numbers from the controller's version (read at
   * login): 138 to 142 below 4.10.1, 144 to 148 from 4.10.1 on. An older controller gives 141 and 142 both
   * meanings, so there the regulate-speed calls may reach the explore-force setting.
   */
  ///@{

  /**
   * The software joint range (radians); all six bounds are sent even when `enable` is false.
   * @param rangeOfMotion the range
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetJointRangeOfMotion(const ruko_robot_namespace::JointRangeOfMotion& rangeOfMotion);
  /**
   * The software joint range. A reply shorter than the 13 values of the record gives
   * ErrCode_ResolveResponseFailed. Also read by every login, which installs an enabled range for inverse
   * kinematics.
   * @param rangeOfMotion receives the range (radians)
   * @return the request's code
   */
  int robotServiceGetJointRangeOfMotion(ruko_robot_namespace::JointRangeOfMotion& rangeOfMotion);
  /**
   * The physical joint position limits (same form as the joint range). When inverse kinematics has no joint
   * range in force yet, these limits become its range (process-wide, like the login's).
   * @param rangeOfMotion receives the limits (radians)
   * @return the request's code
   */
  int robotServiceGetJointPositionLimit(ruko_robot_namespace::JointRangeOfMotion& rangeOfMotion);
  /**
   * The weaving parameters.
   * @param weaveMove the parameters
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetWeaveMoveParameters(const ruko_robot_namespace::WeaveMove& weaveMove);
  /**
   * The limits of the regulate-speed mode.
   * @param param the limits
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetRegulateSpeedModeParam(const ruko_robot_namespace::RegulateSpeedModeParamConfig_t& param);
  /**
   * A reply that does not hold exactly 14 values returns 0 and leaves `param` as it was.
   * @param param receives the limits of the regulate-speed mode
   * @return the request's code
   */
  int robotServiceGetRegulateSpeedModeParam(ruko_robot_namespace::RegulateSpeedModeParamConfig_t& param);
  /**
   * Switches the regulate-speed mode on or off.
   * @param enable true for on
   * @return the request's code
   */
  int robotServiceEnableRegulateSpeedMode(bool enable);

  /**
   * Switches the force-control (admittance) mode on or off.
   * @param enable true for on
   * @return the request's code
   */
  int robotServicEnableForceControlModeService(bool enable);
  /**
   * A reply that does not hold exactly 18 values returns 0 and leaves `param` as it was.
   * @param param receives the admittance parameters
   * @return the request's code
   */
  int robotServiceGetForceControlModeAdmittancePatam(ruko_robot_namespace::AdmittancePatam_t& param);
  /**
   * The admittance parameters of the force-control mode.
   * @param param the parameters
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetForceControlModeAdmittancePatam(const ruko_robot_namespace::AdmittancePatam_t& param);
  /**
   * A reply that does not hold exactly 2 values gives ErrCode_ResolveResponseFailed.
   * @param forceLimit receives the force limit of the explore-force setting
   * @param distLimit receives its distance limit
   * @return the request's code
   */
  int robotServiceGetForceControlModeExploreForceParam(double& forceLimit, double& distLimit);
  /**
   * The explore-force setting of the force-control mode.
   * @param forceLimit the force limit
   * @param distLimit the distance limit
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetForceControlModeExploreForceParam(double forceLimit, double distLimit);
  /**
   * Six real-time force values into `forceData` (a null pointer gives ErrCode_ParamError, nothing sent); a reply
   * that does not hold exactly 6 gives ErrCode_ResolveResponseFailed.
   * @param forceData receives six values
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceGetRealtimeForceData(double* forceData);

  ///@}

  /** @name Force sensor and force control */
  ///@{

  /**
   * The tool force sensor's reading (three forces, three torques).
   * @param data receives the reading
   * @return the request's code
   */
  int robotServerGetToolForceSensorData(ruko_robot_namespace::ForceSensorData& data);
  /**
   * Switches the force-controlled plan on or off. Blocks the calling thread for 1 s before the request is
   * sent (no library lock held meanwhile).
   * @param enableFlag true for on
   * @return the request's code
   */
  int robotServiceEnableForceControlPlan(bool enableFlag);
  /**
   * The plan's attribute sets, each six values (three forces, then three torques) read from `data`. A null
   * pointer or a value that is not finite gives ErrCode_ParamError with nothing sent. This one sets the
   * force deviation.
   * @param data six values
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetForceDeviation(double* data);
  /**
   * The plan's maximum force values; six values as robotServiceSetForceDeviation.
   * @param data six values
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetForceMaxValue(double* data);
  /**
   * The plan's stiffness; six values as robotServiceSetForceDeviation.
   * @param data six values
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetForceControlStiffness(double* data);
  /**
   * The plan's damping; six values as robotServiceSetForceDeviation.
   * @param data six values
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetForceControlDamp(double* data);
  /**
   * The plan's mass; six values as robotServiceSetForceDeviation.
   * @param data six values
   * @return the request's code or ErrCode_ParamError
   */
  int robotServiceSetForceControlMass(double* data);
  /**
   * Zeroes the force sensor at its present load.
   * @return the request's code
   */
  int robotServiceForceControlCalibrationZero();

  ///@}

  /**
   * @name Track files
   * A track is a file of tool poses, one per line, turned into flange waypoints by inverse kinematics, each
   * point solved from the joint angles of the one before (the first from referPointJointAngle, six radians).
   * Lines are read up to '\n' and may hold at most 4095 bytes; only ' ' counts as a blank (a tab belongs to
   * a number's field), and each number is converted as atof does (a field without one gives 0). Any thread;
   * calls on several threads may read files at once.
   */
  ///@{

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
   * @param filePath the file's path
   * @param referPointJointAngle six joint angles (radians), the reference of the first point
   * @param toolInEndDesc the tool whose centre point the file describes
   * @param wayPointVector receives the points
   * @return 0 or one of the codes above
   */
  int HandlePosesFromFile(const char* filePath, const double* referPointJointAngle,
                          ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                          std::vector<ServiceInterface::FlangeAndToolInfo>& wayPointVector);
  /**
   * The same, giving each point's flange waypoint only (also the points read before a failure).
   * @param filePath the file's path
   * @param referPointJointAngle six joint angles (radians), the reference of the first point
   * @param toolInEndDesc the tool whose centre point the file describes
   * @param wayPointVector receives the flange waypoints (emptied first)
   * @return as the form above
   */
  int HandlePosesFromFile(const char* filePath, const double* referPointJointAngle,
                          ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                          std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector);

  ///@}

  /**
   * @name Prepared tracks and running them
   * Two preparations exist. The checked one (parse...) reads both line formats, checks the joint range and
   * the steps between points before and after a 12 Hz joint low-pass, and needs at least three points
   * (ErrCode_Failed for a broken limit, ErrCode_MotionWaypointVetorSizeError for fewer points). The one that
   * runs (tarvekRoadPointHandle, moveTarvekTrack) reads HandlePosesFromFile's format with its jump filter,
   * smooths the joints at 20 Hz without limit checks and needs at least two points
   * (ErrCode_MotionWaypointVetorSizeError). Both split the track into segments at each reversal of the
   * tool's direction (a turn of more than 175 degrees); neighbouring segments share their boundary point.
   *
   * Running a track: a blocking joint move to its first point (file form only), then per segment of at least
   * five points one blocking path move (CARTESIAN_MOVEP) through the segment as the global waypoint list, under
   * the global profile with the blend radius set to 0.0003 m (left so afterwards); shorter segments are
   * skipped. The first error stops the run and is returned (a stop ErrCodeMoveEnterStopState, a lost
   * connection or logout ErrCode_SocketDisconnect); segments already run stay run. The global waypoint list
   * ends up holding the last segment run. While a segment runs, the MoveP progress callback receives the index
   * in the prepared track of each waypoint the arm reaches (waypoints the global list dropped as collinear are
   * not reported). The progress translation is shared by the whole process: run one track at a time.
   *
   * Threads: any but the receive-thread callbacks; a stop or logout from another thread ends a run.
   */
  ///@{

  /**
   * The checked preparation of a file (line format poseType); `wayPointVector` gets its flange waypoints.
   * @param filePath the file's path
   * @param poseType the line format
   * @param referPointJointAngle six joint angles (radians), the reference of the first point
   * @param toolInEndDesc the tool whose centre point the file describes
   * @param wayPointVector receives the flange waypoints (emptied first; filled on success only)
   * @return 0, ErrCode_Failed, ErrCode_MotionWaypointVetorSizeError, or a code of reading the file
   */
  int parseFileAsRoadpointCollection(const char* filePath, ruko_robot_namespace::POSITION_ORIENTATION_TYPE poseType,
                                     const double* referPointJointAngle,
                                     const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                                     std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector);
  /**
   * The checked preparation of a list of tool poses.
   * @param referPointJointAngle six joint angles (radians), the reference of the first pose
   * @param toolInEndDesc the tool whose centre point the poses describe
   * @param toolEndPoseVector the tool poses, base frame, metres
   * @param wayPointVector receives the flange waypoints (emptied first; filled on success only)
   * @return 0, ErrCode_Failed, ErrCode_MotionWaypointVetorSizeError, or the code of a pose without a
   *   flange pose or joint solution (ErrCode_UserToBaseConvertFailed, ErrCode_IkFailed, ...)
   */
  int parsePoseListeAsRoadpointCollection(
      const double* referPointJointAngle, const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
      const std::vector<ruko_robot_namespace::PositionAndQuaternion>& toolEndPoseVector,
      std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector);
  /**
   * The checked preparation of an "x y z rx ry rz" file, split and kept by this object; `firstWayPoint` gets
   * its first point. No operation runs this cache (moveCacheTrack runs tarvekRoadPointHandle's).
   * @param filePath the file's path
   * @param referPointJointAngle six joint angles (radians), the reference of the first point
   * @param toolInEndDesc the tool whose centre point the file describes
   * @param firstWayPoint receives the track's first flange waypoint
   * @return as parseFileAsRoadpointCollection
   */
  int parseRoadPointFileAndCacheResult(const char* filePath, const double* referPointJointAngle,
                                       ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                                       ruko_robot_namespace::wayPoint_S& firstWayPoint);
  /**
   * The running preparation: the track and its segment boundaries (0, each last point before a reversal, n - 1).
   * @param filePath the file's path
   * @param referPointJointAngle six joint angles (radians), the reference of the first point
   * @param toolInEndDesc the tool whose centre point the file describes
   * @param flangeAndToolInfoVector receives the smoothed track (emptied first)
   * @param split_start_index receives the segment boundaries, indices into the track (emptied first)
   * @return 0, HandlePosesFromFile's codes, or ErrCode_MotionWaypointVetorSizeError
   */
  int tarvekRoadPointHandle(const char* filePath, const double* referPointJointAngle,
                            ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                            std::vector<FlangeAndToolInfo>& flangeAndToolInfoVector,
                            std::vector<int>& split_start_index);
  /**
   * The same into the process-wide cache that moveTarvekTrack() runs (replacing what it held; emptied on
   * failure); `firstWayPoint` gets the first point, where the caller moves the arm before running the cache.
   * @param filePath the file's path
   * @param referPointJointAngle six joint angles (radians), the reference of the first point
   * @param toolInEndDesc the tool whose centre point the file describes
   * @param firstWayPoint receives the track's first flange waypoint (on success only)
   * @return as the form above
   */
  int tarvekRoadPointHandle(const char* filePath, const double* referPointJointAngle,
                            ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                            ruko_robot_namespace::wayPoint_S& firstWayPoint);
  /**
   * Prepares the file as tarvekRoadPointHandle does, moves to its first point and runs it.
   * @param filePath the file's path
   * @param referPointJointAngle six joint angles (radians), the reference of the first point
   * @param toolInEndDesc the tool whose centre point the file describes
   * @return 0, a preparation code, or the code of the first move that failed
   */
  int moveTarvekTrack(const char* filePath, double* referPointJointAngle,
                      ruko_robot_namespace::ToolInEndDesc& toolInEndDesc);
  /**
   * Runs the cached track from where the arm is (no move to its first point) and empties the cache; 0 when empty.
   * @return 0 or the code of the first move that failed
   */
  int moveTarvekTrack();
  /**
   * moveTarvekTrack().
   * @return as moveTarvekTrack()
   */
  int moveCacheTrack();

  ///@}

  // ==== End of track files =========================================================================

  /**
   * @name Error text
   * What a code means, in English.
   */
  ///@{

  /**
   * English description of a library error code; empty for codes without one (event codes 20000 and up).
   * Static: any thread. ruko::describeError (logging.h) covers every code.
   * @param code the code
   * @return the description, or an empty text
   */
  static std::string getErrDescByCode(ruko_robot_namespace::RobotErrorCode code);
  /**
   * ruko::describeError(code) with what this connection knows: for ErrCode_ResponseReturnError the message of
   * the controller's most recent refusal; for the code of a failed login, until logout, its reason when the
   * code alone does not say ("login refused: user name or password", "cannot resolve host NAME: why"). Any
   * thread.
   * @param code a code a method of this object returned
   * @return the description, never empty
   */
  std::string robotServiceDescribeError(int code);
  /**
   * Whether the controller refused the user name or password at this object's most recent login (until
   * logout). Any thread.
   * @return true after a refused login
   */
  bool robotServiceLoginRefused();
  /**
   * The event that ended this object's most recent blocking move (type, code and the controller's text, e.g.
   * a fault's reason). Returns 0, or ErrCode_Failed with the type RobotEventInvalid before any blocking move
   * ended. Any thread.
   * @param event receives the event
   * @return 0 or ErrCode_Failed
   */
  int robotServiceGetLastMoveEndEvent(ruko_robot_namespace::RobotEventInfo& event);

  ///@}

  /**
   * @name Record initialisers
   * Static: any thread, no controller.
   */
  ///@{

  /**
   * (0, 0, 0).
   * @param position the record to fill
   */
  static void initPosDataType(ruko_robot_namespace::Pos& position);
  /**
   * The identity quaternion (1, 0, 0, 0).
   * @param orientation the record to fill
   */
  static void initOriDataType(ruko_robot_namespace::Ori& orientation);
  /**
   * Disabled, zero offset, identity rotation.
   * @param moveRelative the record to fill
   */
  static void initMoveRelativeDataType(ruko_robot_namespace::MoveRelative& moveRelative);
  /**
   * All joint angles 0 with the flange pose of that configuration on the current arm model.
   * @param wayPoint the record to fill
   */
  static void initWayPointDataType(ruko_robot_namespace::wayPoint_S& wayPoint);
  /**
   * The none tool: the flange itself.
   * @param toolInEndDesc the record to fill
   */
  static void initToolInEndDescDataType(ruko_robot_namespace::ToolInEndDesc& toolInEndDesc);
  /**
   * The base frame, every taught configuration zero, the none tool.
   * @param coordCalibrate the record to fill
   */
  static void initCoordCalibrateByJointAngleAndToolDataType(
      ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coordCalibrate);
  /**
   * Every component 0.
   * @param toolInertia the record to fill
   */
  static void initToolInertiaDataType(ruko_robot_namespace::ToolInertia& toolInertia);
  /**
   * Every field 0, the inertia included.
   * @param toolDynamicsParam the record to fill
   */
  static void initToolDynamicsParamDataType(ruko_robot_namespace::ToolDynamicsParam& toolDynamicsParam);

  ///@}

  /**
   * @name Kinematics
   * On the process-wide arm model: the model and DH parameters of the first login of the process (the default
   * model before any). For the arm of one connection use kinematics(). Static: any thread, also inside the
   * callbacks; a login on another object may change the calibration between two calls.
   */
  ///@{

  /**
   * Flange pose of `size` joint angles (radians), which must be 6: otherwise ErrCode_ParamError and
   * `wayPoint` untouched. The angles are carried into `wayPoint`.
   * @param jointAngle the joint angles, radians
   * @param size their count, 6
   * @param wayPoint receives the angles and their flange pose (base frame)
   * @return 0; ErrCode_ParamError for a null pointer, angles that are not finite or a size other than 6;
   *   ErrCode_FkFailed when the pose is not finite
   */
  static int robotServiceRobotFk(const double* jointAngle, int size, ruko_robot_namespace::wayPoint_S& wayPoint);

  /**
   * The joint solution of a flange pose nearest to the six reference angles. `wayPoint` keeps the
   * requested pose. ErrCode_IkFailed, `wayPoint` untouched, when the pose cannot be reached.
   * Solutions lie within the joint range in force (process-wide; installed by a login).
   * @param startPointJointAngle six reference joint angles, radians
   * @param position the flange position, base frame, metres
   * @param ori the flange orientation, base frame
   * @param wayPoint receives the solution
   * @return 0, ErrCode_IkFailed, or ErrCode_ParamError for a null reference or values that are not finite
   */
  static int robotServiceRobotIk(const double* startPointJointAngle, const ruko_robot_namespace::Pos& position,
                                 const ruko_robot_namespace::Ori& ori, ruko_robot_namespace::wayPoint_S& wayPoint);

  /**
   * Every closed-form solution of a flange pose inside the joint range, each with the pose of its own
   * forward kinematics. Returns 0 also when there is none: the vector is then empty.
   * @param position the flange position, base frame, metres
   * @param ori the flange orientation, base frame
   * @param wayPointVector receives the solutions (emptied first, also on failure)
   * @return 0, or ErrCode_ParamError for values that are not finite
   */
  static int robotServiceRobotIk(const ruko_robot_namespace::Pos& position, const ruko_robot_namespace::Ori& ori,
                                 std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector);

  ///@}

  /**
   * @name Rotations
   * Static: any thread; pure functions of their arguments.
   */
  ///@{

  /**
   * Quaternion to roll-pitch-yaw (R = Rz·Ry·Rx, radians). The angles pass through single precision
   * (about 1e-7 relative), as the controller computes them. Returns 0.
   * @param ori the quaternion
   * @param rpy receives the angles, radians
   * @return 0
   */
  static int quaternionToRPY(const ruko_robot_namespace::Ori& ori, ruko_robot_namespace::Rpy& rpy);

  /**
   * Roll-pitch-yaw (radians, rounded to single precision first) to quaternion. Returns 0.
   * @param rpy the angles, radians
   * @param ori receives the quaternion
   * @return 0
   */
  static int RPYToQuaternion(const ruko_robot_namespace::Rpy& rpy, ruko_robot_namespace::Ori& ori);

  /**
   * Quaternion of a rotation matrix (9 doubles, row-major). ErrCode_Failed, `result` untouched, for a
   * matrix that gives none (all zero or not finite); ErrCode_ParamError for a null matrix.
   * @param eerot the matrix, nine doubles, row-major
   * @param result receives the quaternion
   * @return 0, ErrCode_Failed or ErrCode_ParamError
   */
  static int robotServiceOriMatrixToQuaternion(double* eerot, ruko_robot_namespace::Ori& result);

  ///@}

  /**
   * @name Frame conversions
   * A user frame is given by three joint configurations and the tool that touched the three points.
   * Outputs are written on success only. The configurations go through the process-wide forward kinematics,
   * whose errors are returned. Static: any thread.
   */
  ///@{

  /**
   * Pose of the tool centre point of a flange pose (base frame), expressed in `userCoordSystem`. For an
   * end frame: the tool seen from the flange when the frame's own tool is the none tool, otherwise the
   * identity pose.
   * @param flangeCenterPositionOnBase the flange position, base frame, metres
   * @param flangeCenterOrientationOnBase the flange orientation, base frame
   * @param userCoordSystem the frame of the result
   * @param toolInEndDesc the tool
   * @param toolEndPositionOnUserCoord receives the tool point's position in that frame, metres
   * @param toolEndOrientationOnUserCoord receives the tool's orientation in that frame
   * @return 0; ErrCode_BaseToUserConvertFailed for values that are not finite, taught points that are
   *   coincident or collinear, or a pose that cannot be converted
   */
  static int baseToUserCoordinate(const ruko_robot_namespace::Pos& flangeCenterPositionOnBase,
                                  const ruko_robot_namespace::Ori& flangeCenterOrientationOnBase,
                                  const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& userCoordSystem,
                                  const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                                  ruko_robot_namespace::Pos& toolEndPositionOnUserCoord,
                                  ruko_robot_namespace::Ori& toolEndOrientationOnUserCoord);

  /**
   * Pose of the tool centre point of a flange pose, both in the base frame.
   * @param flangeCenterPositionOnBase the flange position, metres
   * @param flangeCenterOrientationOnBase the flange orientation
   * @param toolInEndDesc the tool
   * @param toolEndPositionOnBase receives the tool point's position, metres
   * @param toolEndOrientationOnBase receives the tool's orientation
   * @return 0, or ErrCode_ParamError for a pose or tool that is not usable (not finite)
   */
  static int baseToBaseAdditionalTool(const ruko_robot_namespace::Pos& flangeCenterPositionOnBase,
                                      const ruko_robot_namespace::Ori& flangeCenterOrientationOnBase,
                                      const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                                      ruko_robot_namespace::Pos& toolEndPositionOnBase,
                                      ruko_robot_namespace::Ori& toolEndOrientationOnBase);

  /**
   * Flange pose in the base frame that puts the tool centre point at a pose given in the base or a user
   * frame. The orientation is normalised first; a zero quaternion gives ErrCode_UserToBaseConvertFailed.
   * End frames are refused with ErrCode_ParamError.
   * @param toolEndPositionOnUserCoord the tool point's position in `userCoord`, metres
   * @param toolEndOrientationOnUserCoord the tool's orientation in `userCoord`
   * @param userCoord the frame of the pose (base or user)
   * @param toolInEndDesc the tool
   * @param flangeCenterPositionOnBase receives the flange position, metres
   * @param flangeCenterOrientationOnBase receives the flange orientation
   * @return 0; ErrCode_ParamError; ErrCode_UserToBaseConvertFailed for values that are not finite, taught
   *   points that are coincident or collinear, or a pose that cannot be converted
   */
  static int userToBaseCoordinate(const ruko_robot_namespace::Pos& toolEndPositionOnUserCoord,
                                  const ruko_robot_namespace::Ori& toolEndOrientationOnUserCoord,
                                  const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& userCoord,
                                  const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                                  ruko_robot_namespace::Pos& flangeCenterPositionOnBase,
                                  ruko_robot_namespace::Ori& flangeCenterOrientationOnBase);

  /**
   * A point given in the base or a user frame, in base coordinates. End frames: ErrCode_ParamError.
   * @param userCoordPoint the point in `userCoordSystem`, metres
   * @param userCoordSystem the frame of the point
   * @param basePoint receives the point in the base frame, metres
   * @return 0, ErrCode_ParamError or ErrCode_UserToBaseConvertFailed
   */
  static int userCoordPointToBasePoint(const ruko_robot_namespace::Pos& userCoordPoint,
                                       const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& userCoordSystem,
                                       ruko_robot_namespace::Pos& basePoint);

  /**
   * toolOri = endOri ⊗ tcpOriInEnd. Returns 0; ErrCode_ParamError, `toolOri` untouched, when a factor or
   * the product is not finite.
   * @param tcpOriInEnd the tool's orientation in the flange frame
   * @param endOri the flange orientation
   * @param toolOri receives the tool's orientation
   * @return 0 or ErrCode_ParamError
   */
  static int endOrientation2ToolOrientation(ruko_robot_namespace::Ori& tcpOriInEnd,
                                            const ruko_robot_namespace::Ori& endOri,
                                            ruko_robot_namespace::Ori& toolOri);

  /**
   * endOri = toolOri ⊗ conj(tcpOriInEnd). Returns 0; ErrCode_ParamError, `endOri` untouched, when a factor
   * or the product is not finite.
   * @param tcpOriInEnd the tool's orientation in the flange frame
   * @param toolOri the tool's orientation
   * @param endOri receives the flange orientation
   * @return 0 or ErrCode_ParamError
   */
  static int toolOrientation2EndOrientation(ruko_robot_namespace::Ori& tcpOriInEnd,
                                            const ruko_robot_namespace::Ori& toolOri,
                                            ruko_robot_namespace::Ori& endOri);

  ///@}

  /**
   * @name Text and filter helpers (track-file lines, trajectory smoothing)
   * Only the character ' ' counts as a space: tabs and line ends belong to the text. Static: any thread;
   * the filter's buffers belong to the caller.
   */
  ///@{

  /**
   * A copy without leading and trailing spaces.
   * @param s the text
   * @return the trimmed copy
   */
  static std::string trim(std::string s);

  /**
   * Trims, then collapses every run of spaces into one space.
   * @param s the text
   * @return the cleaned copy
   */
  static std::string removeSurplusSpaces(const std::string& s);

  /**
   * One line "x y z rx ry rz" in millimetres and degrees, split at single spaces, into metres and
   * radians. False when it holds fewer than six numbers; numbers after the sixth are ignored.
   * @param text the line
   * @param position receives x, y, z in metres
   * @param rpy receives rx, ry, rz in radians
   * @return true when six numbers were read
   */
  static bool StringToPositionAndRpy(std::string& text, ruko_robot_namespace::Pos& position,
                                     ruko_robot_namespace::Rpy& rpy);

  /**
   * Five coefficients (b0, b1, b2, a1, a2) of a second-order low-pass: cut-off F0 (Hz), sampling rate
   * Fs (Hz), damping ratio Ly. A null `Coe` writes one error line and nothing else.
   * @param F0 the cut-off frequency, Hz
   * @param Fs the sampling rate, Hz
   * @param Ly the damping ratio
   * @param Coe receives the five coefficients
   */
  static void iir_low_filter_Init(double F0, double Fs, double Ly, double* Coe);

  /**
   * Filters `num` samples (at least 2) from dat_in into dat_o, which may be the same buffer; the first
   * two samples pass unchanged. A null buffer or fewer than two samples writes one error line and nothing
   * else.
   * @param dat_in the samples
   * @param dat_o receives the filtered samples
   * @param coe the five coefficients of iir_low_filter_Init
   * @param num the count of samples
   */
  static void iir_low_filter_run(double* dat_in, double* dat_o, double* coe, int num);

  ///@}

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

#endif
