#ifndef RUKO_MOTION_ROBOTMOVESERVICE_H
#define RUKO_MOTION_ROBOTMOVESERVICE_H

// The global move profile of one facade and the moves built on it: joint, linear, follow-mode and track
// moves, blocking or not, with stop, pause and continue.
//
// A blocking move arms the connection's MoveEndWaiter, sends its request, then waits on the waiter until an
// event that ends a move is posted (arrival, controller or hardware fault, stop, lost connection); that event
// decides the result. There is no time limit: a lost connection or a logout posts socketDisconnected, which
// ends the wait. One blocking move at a time per object; non-blocking moves may be issued in between.
//
// Threads: every method may be called from any application thread. The profile and the waypoint list are
// guarded by one mutex; a move copies what it needs under it, so setters running meanwhile never tear a
// move's profile.

#include <mutex>
#include <string>
#include <vector>

#include "codec/robotmoveprofile.h"
#include "ruko_sdk/robot_geometry.h"
#include "ruko_sdk/robot_motion_types.h"
#include "ruko_sdk/robot_status_types.h"
#include "transport/communicationmatetype.h"

class RobotControlServices;

// The global relative offset: in the base frame, or in the frame `coordinateSystem` describes.
struct MoveRelativeParam_t {
  bool isEnable;
  ruko_robot_namespace::CoordCalibrateByJointAngleAndTool coordinateSystem;
  float relativePosition[3];
  cartesian_Ori_U relativeOrientation;
};

struct MoveArrivalAhead_t {
  arrival_ahead_state arrivalAheadStat;
  double arrivalAheadThr;
};

// The recognition trajectory a move of class ROBOT_MOVE_CLASS_OFFLINE_TRACK_RECOGNITION starts.
struct offlineTrackRecognition {
  std::string trackName;
  int type;
  int subType;
};

class RobotMoveService {
 public:
  enum RobotMoveClass : int {
    ROBOT_MOVE_CLASS_GENARAL = 0,
    ROBOT_MOVE_CLASS_OFFLINE_TRACK = 1,
    ROBOT_MOVE_CLASS_OFFLINE_TRACK_RECOGNITION = 2,
  };

  // The list holds at most this many waypoints.
  static constexpr size_t kMaxWayPoints = 12000;

  // `base` is not owned and must outlive this object.
  explicit RobotMoveService(RobotControlServices* base);
  RobotMoveService(const RobotMoveService&) = delete;
  RobotMoveService& operator=(const RobotMoveService&) = delete;

  // ---- Global move profile ------------------------------------------------------------------------------
  // Defaults again (tool and jerk ratio kept), waypoint list emptied. Returns 0.
  int initMoveProfile();
  // The fresh internal profile every move starts from.
  static void initDefaultMoveProfile(RobotMoveProfile& moveProfile);

  int setMoveJointMaxAcc(const ruko_robot_namespace::JointVelcAccParam& acc);
  int setMoveJointMaxVelc(const ruko_robot_namespace::JointVelcAccParam& velc);
  void getMoveJointMaxAcc(ruko_robot_namespace::JointVelcAccParam& acc) const;
  void getMoveJointMaxVelc(ruko_robot_namespace::JointVelcAccParam& velc) const;
  int setMoveEndMaxLineAcc(double acc);
  int setMoveEndMaxLineVelc(double velc);
  int setMoveEndMaxAngleAcc(double acc);
  int setMoveEndMaxAngleVelc(double velc);
  void getMoveEndMaxLineAcc(double& acc) const;
  void getMoveEndMaxLineVelc(double& velc) const;
  void getMoveEndMaxAngleAcc(double& acc) const;
  void getMoveEndMaxAngleVelc(double& velc) const;
  int setJerkAccRatio(double ratio);
  void getJerkAccRatio(double& ratio) const;

  void clearWayPointVector();
  // Appends; drops the middle one of the last three when they lie on one line. Full list: 10022.
  int addWayPoint(const ruko_robot_namespace::wayPoint_S& wayPoint);
  void getWayPointVector(std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector) const;
  // How many waypoints the list holds (an addition may drop the one before it).
  size_t wayPointCount() const;
  // True when B is not on the line through A and C (a zero-length segment counts as not on a line).
  static bool checkMovePFeasibility(const ruko_robot_namespace::wayPoint_S& a,
                                    const ruko_robot_namespace::wayPoint_S& b,
                                    const ruko_robot_namespace::wayPoint_S& c);

  float getBlendRadius() const;
  int setBlendRadius(float radius);
  double getTrackPlaybackCycle() const;
  int setTrackPlaybackCycle(double second);
  int getCircularLoopTimes() const;
  void setCircularLoopTimes(int times);

  int setMoveProfileRelativeParam(const ruko_robot_namespace::MoveRelative& relative);
  int setMoveProfileRelativeParam(const ruko_robot_namespace::MoveRelative& relative,
                                  const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coord);

  int setNoArrivalAhead();
  int setArrivalAheadDistanceMode(double distance);
  int setArrivalAheadTimeMode(double second);
  int setArrivalAheadBlendDistanceMode(double distance);

  int setTeachCoordinateSystem(const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coord);
  void getTeachCoordinateSystem(ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coord) const;

  int setMoveProfileToolParamIsNone();
  // Refuses a tool centre farther than 0.5 m from the flange (any coordinate or the distance) with 10013.
  int setMoveProfileToolParam(const ruko_robot_namespace::ToolInEndDesc& tool);
  int getMoveProfileToolParam(ruko_robot_namespace::ToolInEndDesc& tool) const;
  void setEnableIterIk(bool enable);

  void setOfflineTrackRecognition(const offlineTrackRecognition& recognition);

  // ---- Profiles of a move -------------------------------------------------------------------------------
  void getCurrentMoveProfileRemoveOffset(move_mode moveMode, ruko_robot_namespace::move_track subMoveMode,
                                         ruko_robot_namespace::teach_mode teachMode,
                                         RobotMoveProfile& moveProfile) const;
  static bool checkIsJointTypeTrack(move_mode moveMode, ruko_robot_namespace::move_track subMoveMode);
  // The global offset, in base coordinates, into the profile. 10001 (offset off) when it cannot be
  // converted.
  int modifyOffsetProfileByWaypointAndGlobalOffset(ruko_robot_namespace::wayPoint_S offset_reference_waypoint,
                                                   RobotMoveProfile& moveProfile) const;
  // A profile from a per-call record. 10001 when its offset cannot be converted to the base frame.
  int MoveProfileConvert(move_mode moveMode, ruko_robot_namespace::wayPoint_S& offset_reference_waypoint,
                         ruko_robot_namespace::MoveProfile_t& sourceMoveProfile,
                         RobotMoveProfile& targetMoveProfile) const;
  int userCoordRelativeToBaseCoordRelative(ruko_robot_namespace::wayPoint_S& offset_reference_waypoint,
                                           const ruko_robot_namespace::MoveRelative& relativeOnUserCoord,
                                           const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& userCoord,
                                           ruko_robot_namespace::MoveRelative& relativeOnBase) const;

  // ---- Sending and waiting ------------------------------------------------------------------------------
  // A profile whose kinds the wire cannot carry is refused with 10002 and nothing is sent.
  int moveProfileAndWaypointsFormatCommunication(RobotCommandType commandType, const RobotMoveProfile& moveProfile,
                                                 const std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector);
  int moveBaseService(RobotMoveClass MoveType, const RobotMoveProfile& moveProfile,
                      const std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector, int& moveEndEventType,
                      bool IsBolck);
  int robotMoveService(const RobotMoveProfile& moveProfile,
                       const std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector, int& moveEndEventType,
                       bool isBolck);
  // The result of a blocking move ended by an event of this type, with its log line.
  static int moveOutcome(int eventType);
  // The event that ended this service's most recent blocking move; type RobotEventInvalid before any.
  ruko_robot_namespace::RobotEventInfo lastMoveEndEvent() const;

  // ---- Moves ----------------------------------------------------------------------------------------------
  int robotJointMove(ruko_robot_namespace::wayPoint_S& wayPoint, bool IsBolck);
  int robotJointMove(ruko_robot_namespace::MoveProfile_t& moveProfile, ruko_robot_namespace::wayPoint_S& wayPoint,
                     bool IsBolck);
  int robotLineMove(ruko_robot_namespace::wayPoint_S& wayPoint, bool IsBolck);
  int robotLineMove(ruko_robot_namespace::MoveProfile_t& moveProfile, ruko_robot_namespace::wayPoint_S& wayPoint,
                    bool IsBolck);
  int robotFollowModeJointMove(ruko_robot_namespace::wayPoint_S& wayPoint);
  // Through the global waypoint list: 0 or 1 waypoints 10022, 2 a linear move to the second.
  int robotTrackMove(ruko_robot_namespace::move_track subMoveMode, bool IsBolck);

  int robotMoveControl(ruko_robot_namespace::RobotMoveControlCommand cmd);
  int robotMoveFastStop();
  int robotMoveSlowStop(bool isBoardStopEvent);

  // Reduced mode on (126) and off (127); the controller's verdict.
  int enterRobotReduceMode();
  int exitRobotReduceMode();

  // ---- Teach moves, offline track, CAN-bus pass-through, identification (robotmoveservice_teach.cpp) ------
  // Jogs along one axis (joint or Cartesian, in the teach coordinate system) until robotTeachStop; `direction`
  // true is the positive one. A mode outside the wire enumeration: 10002, nothing sent.
  int robotTeachStart(ruko_robot_namespace::teach_mode teachMode, bool direction);
  int robotTeachMove(const RobotMoveProfile& moveProfile,
                     const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& coordinateSystem);
  int robotTeachStop();

  // At most kMaxOfflineTrackBlock waypoints per block, each with finite angles and pose; else 10002, nothing sent.
  static constexpr size_t kMaxOfflineTrackBlock = 5000;
  int offlineTrackWaypointAppend(const std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector);
  int offlineTrackWaypointClear();
  // Plays the uploaded track; blocking, it waits for the move-ending event like a move.
  int offlineTrackMoveStartupService(bool IsBolck);
  int offlineTrackMoveStop();

  int enterTcp2CanbusMode();
  int leaveTcp2CanbusMode();
  // Waypoints with finite angles and pose, else 10002 and nothing sent.
  int setRobotPosData2Canbus(const std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector);

  // A null file or a type outside Robot_Dyn_identify_traj: 10002, nothing sent.
  int startupOfflineExcitTraj(const char* trackFile, ruko_robot_namespace::Robot_Dyn_identify_traj type, int subtype,
                              bool isBolck);

  // Jerk ratio within [0.1, 20], exactly six finite accelerations; else 10002, nothing sent.
  int setReducePara(double jerkRatio, const double* acc, int size);

  // ErrnoSucc, or 10002 with its log line when a kind of the profile has no wire value.
  static int refuseWhatTheWireCannotCarry(const RobotMoveProfile& profile);

  // ---- Targeted, relative and rotational moves (robotmoveservice_targeted.cpp) ---------------------------
  // Each reads the current waypoint first; a read that fails ends the call with its code and nothing moves.
  // A target, offset, axis or angle that is not finite gives ErrCode_ParamError and nothing is sent.

  // The current joint angles turned into a waypoint: from the joint-angle request (type 10), or from the
  // controller's own reading (type 114).
  int getCurrnetRoadPoint(ruko_robot_namespace::wayPoint_S& wayPoint);
  int getRoadPointFromController(ruko_robot_namespace::wayPoint_S& wayPoint);

  // Moves the flange by the position offset of relativeOnUser (its orientation and toolInEndDesc play no
  // part) in the base, end or user frame, orientation kept; MODEJ or MODEL, any other mode
  // ErrCode_ParamError.
  int robotMoveToTargetPositionByRelative(
      move_mode moveMode, const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& userCoordSystem,
      const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
      const ruko_robot_namespace::MoveRelative& relativeOnUser, bool IsBolck);
  static int getTargetWaypointByRelative(const ruko_robot_namespace::wayPoint_S& sourceWayPointOnBaseCoord,
                                         const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& userCoordSystem,
                                         const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                                         const ruko_robot_namespace::MoveRelative& relativeOnUser,
                                         ruko_robot_namespace::wayPoint_S& targetWayPointOnBaseCoord);
  // The waypoint that puts the tool point at `position` (base or user frame) with the flange orientation
  // of the current waypoint kept exactly.
  int getJointAngleByTargetPositionKeepCurrentOri(
      const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& userCoordSystem,
      const ruko_robot_namespace::Pos& position, const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
      ruko_robot_namespace::wayPoint_S& targetWayPointOnBaseCoord);
  static int getTargetWaypointByPosition(const ruko_robot_namespace::wayPoint_S& sourceWayPointOnBaseCoord,
                                         const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& userCoordSystem,
                                         const ruko_robot_namespace::Pos& toolEndPosition,
                                         const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                                         ruko_robot_namespace::wayPoint_S& targetWayPointOnBaseCoord);
  // A linear move with the rotation teach mode: the target carries (angle, axis on the base frame) in its
  // orientation. The axis is given in the base, user or end frame (turned by the current flange
  // orientation); a zero axis gives ErrCode_ParamError.
  int robotLineRotateMove(const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& userCoord,
                          const double* rotateAxisOnUserCoord, double rotateAngle, bool IsBolck);
  int robotLineRotateMove(const ruko_robot_namespace::wayPoint_S& targetWayPointOnBaseCoord, bool IsBolck);
  // Local builders, no check of the numbers: the origin with orientation (angle, axis); the axis turned by
  // the normalised quaternion. Null pointers give ErrCode_ParamError.
  static int robotGetRotateTargetWaypiont(const ruko_robot_namespace::wayPoint_S& originateWayPointOnBaseCoord,
                                          const double* rotateAxisOnBaseCoord, double rotateAngle,
                                          ruko_robot_namespace::wayPoint_S& targetWayPointOnBaseCoord);
  static int robotGetRotateAxisUserToBase(const ruko_robot_namespace::Ori& oriOnUserCoord,
                                          const double* rotateAxisOnUserCoord, double* rotateAxisOnBaseCoord);

  // ---- Motion tuning (robotmoveservice_tuning.cpp) -------------------------------------------------------
  // Each setting travels as a flat value list whose order is the wire contract. Setters refuse values that
  // are not finite with ErrCode_ParamError and send nothing; otherwise the controller's verdict is returned.
  // Getters leave the output untouched unless they return 0, and some not even then (see below).

  // 111: enable (1.0/0.0), then (min, max) per joint; the bounds are sent whatever `enable` says.
  int setJointRangeOfMotion(const ruko_robot_namespace::JointRangeOfMotion& range);
  // 119 and 1000: a reply of fewer than 13 values gives ErrCode_ResolveResponseFailed; values past the 13th
  // are ignored. The position limit also becomes the joint range of inverse kinematics when none is in force.
  int getJointRangeOfMotion(ruko_robot_namespace::JointRangeOfMotion& range);
  int getJointPositionLimit(ruko_robot_namespace::JointRangeOfMotion& range);
  int setWeaveMoveParameters(const ruko_robot_namespace::WeaveMove& weave);
  int setRegulateSpeedModeConfig(const ruko_robot_namespace::RegulateSpeedModeParamConfig_t& config);
  // A reply of any length but 14 returns 0 and leaves `config` as it was.
  int getRegulateSpeedModeConfig(ruko_robot_namespace::RegulateSpeedModeParamConfig_t& config);
  int enableRegulateSpeedMode(bool enable);
  // The force-control-mode requests take their command type from the controller's version code (138..142
  // below 4010001, 144..148 from it on).
  int enableForceControlModeService(bool enable);
  // A reply of any length but 18 returns 0 and leaves `param` as it was.
  int getForceControlModeAdmittancePatam(ruko_robot_namespace::AdmittancePatam_t& param);
  int setForceControlModeAdmittancePatam(const ruko_robot_namespace::AdmittancePatam_t& param);
  // A reply of any length but 2 gives ErrCode_ResolveResponseFailed.
  int getForceControlModeExploreForceParam(double& forceLimit, double& distLimit);
  int setForceControlModeExploreForceParam(double forceLimit, double distLimit);
  // 128: six values into forceData (a null pointer is refused); a reply of any other length gives
  // ErrCode_ResolveResponseFailed.
  int getRealtimeForceDataService(double* forceData);
  // 2000: the tool's force sensor.
  int getForceSensorData(ruko_robot_namespace::ForceSensorData& data);

 private:
  // The caller holds m_profileMutex.
  void initMoveProfileLocked();
  template <class Check>
  int setChecked(double value, double& member, Check&& inRange);
  int singleWayPointMove(const RobotMoveProfile& profile, const ruko_robot_namespace::wayPoint_S& wayPoint,
                         bool IsBolck);
  int globalProfileMove(move_mode moveMode, ruko_robot_namespace::move_track subMoveMode,
                        ruko_robot_namespace::wayPoint_S& wayPoint, bool IsBolck);
  int perCallProfileMove(move_mode moveMode, ruko_robot_namespace::MoveProfile_t& moveProfile,
                         ruko_robot_namespace::wayPoint_S& wayPoint, bool IsBolck);
  int readRoadPoint(bool fromController, ruko_robot_namespace::wayPoint_S& wayPoint);
  int rotationMove(const ruko_robot_namespace::wayPoint_S& current, const ruko_robot_namespace::wayPoint_S& target,
                   bool IsBolck);
  int sendMoveOfClass(RobotMoveClass MoveType, const RobotMoveProfile& moveProfile,
                      const std::vector<ruko_robot_namespace::wayPoint_S>& wayPointVector,
                      const char* unknownClassLine);
  // Motion tuning: a value list sent in the check mode, and a double-list reply read into `values`.
  int sendDoubleList(RobotCommandType type, const char* what, const char* buildFailLine,
                     const std::vector<double>& values);
  int sendIntList(RobotCommandType type, const char* buildFailLine, const std::vector<int>& values);
  int readDoubleList(RobotCommandType type, const char* decodeFailLine, std::vector<double>& values);
  // As above; a list of another length than `count` gives ErrCode_ResolveResponseFailed with a line naming `what`.
  int readExactDoubleList(RobotCommandType type, const char* decodeFailLine, const char* what, size_t count,
                          std::vector<double>& values);
  int readJointRange(RobotCommandType type, const char* decodeFailLine, const char* what,
                     ruko_robot_namespace::JointRangeOfMotion& range);

  RobotControlServices* m_robotBaseService;

  mutable std::mutex m_lastMoveEndMutex;
  ruko_robot_namespace::RobotEventInfo m_lastMoveEndEvent{ruko_robot_namespace::RobotEventInvalid, 0, std::string()};

  mutable std::mutex m_profileMutex;
  double s_moveProfileEndMaxLineAcc = 0.0;
  double s_moveProfileEndMaxLineVelc = 0.0;
  double s_moveProfileEndMaxAngleAcc = 0.0;
  double s_moveProfileEndMaxAngleVelc = 0.0;
  ruko_robot_namespace::JointVelcAccParam s_moveProfileJointMaxAcc{};
  ruko_robot_namespace::JointVelcAccParam s_moveProfileJointMaxVelc{};
  double s_moveProfileJerkAccRatio = 0.0;
  std::vector<ruko_robot_namespace::wayPoint_S> s_moveWayPointVector;
  ruko_robot_namespace::CoordCalibrateByJointAngleAndTool s_teachMoveCoordinateSystem{};
  MoveRelativeParam_t s_moveProfileRelativeParam{};
  double s_moveProfileBlendRadius = 0.0;
  double s_moveProfileTrackPlaybackCycle = 0.0;
  int s_moveProfileCircularLoopTimes = 0;
  bool s_moveProfileEnableIterIk = false;
  ruko_robot_namespace::ToolInEndDesc s_moveProfileToolInEndDesc{};
  bool s_moveProfileToolTrack = false;
  MoveArrivalAhead_t s_moveArrivalAhead{};
  offlineTrackRecognition s_offlineTrackRecognition{};
};

#endif  // RUKO_MOTION_ROBOTMOVESERVICE_H
