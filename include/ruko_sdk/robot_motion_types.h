#ifndef RUKO_SDK_ROBOT_MOTION_TYPES_H
#define RUKO_SDK_ROBOT_MOTION_TYPES_H

/**
 * @file
 * Motion records and enumerations of the public interface. Units: metres,
 * radians, seconds; linear limits in m/s and m/s^2, angular and joint limits
 * in rad/s and rad/s^2.
 *
 * The records are plain aggregates (`T x{}` yields all zeros) and their
 * layout is part of the binary interface.
 */

#include "ruko_sdk/robot_geometry.h"

/** The kind of a move. move_mode and teach_mode carry the same values on the wire. */
enum move_mode : int {
  NO_MOVEMODE = 0,  ///< No move kind.
  MODEJ = 1,        ///< Joint-space move.
  MODEL = 2,        ///< Straight line in Cartesian space.
  MODEP = 3         ///< Path through several waypoints (a track; its shape is a ruko_robot_namespace::move_track).
};

/**
 * Arrival-ahead mode of the global move profile: when a move counts as arrived before it reaches its
 * target. Its threshold is set with the mode.
 */
enum arrival_ahead_state : int {
  arrival_ahead_none = 0,            ///< Off (threshold 0).
  arrival_ahead_distance = 1,        ///< Arrival ahead by distance; the threshold in metres.
  arrival_ahead_time = 2,            ///< Arrival ahead by time; the threshold in seconds.
  arrival_ahead_blend_distance = 3,  ///< Blend by distance; the threshold in metres. A track keeps its own kind.
  arrival_ahead_blend_time = 4,      ///< Blend by time; the threshold in seconds.
  arrival_ahead_done = 5             ///< A controller state; no setter of the library selects it.
};

namespace ruko_robot_namespace {

/**
 * The shape of a track (a ::MODEP move). The wire form ends at JOINT_GNUBSPLINEINTP; the arc, circle and
 * rotation kinds above it are sent as ARC_CIR with a marker, never as themselves.
 */
enum move_track : int {
  NO_TRACK = 0,                  ///< No track: a joint or a linear move.
  TRACKING = 1,                  ///< Follow mode; also what arrival-ahead and teach moves are sent as.
  ARC_CIR = 2,                   ///< Arc or circle, the wire form of ARC, CIRCLE and the rotating kinds.
  CARTESIAN_MOVEP = 3,           ///< Path through the waypoints in Cartesian space, blended by the blend radius.
  CARTESIAN_CUBICSPLINE = 4,     ///< Cartesian cubic spline through the waypoints.
  CARTESIAN_UBSPLINEINTP = 5,    ///< Cartesian B-spline interpolation (UB form).
  CARTESIAN_GNUBSPLINEINTP = 6,  ///< Cartesian B-spline interpolation (GNUB form); moves under the joint limits.
  CARTESIAN_LOOKAHEAD = 7,       ///< Cartesian track with look-ahead; moves under the joint limits.
  JIONT_CUBICSPLINE = 8,         ///< Joint-space cubic spline through the waypoints.
  JOINT_UBSPLINEINTP = 9,  ///< Joint-space B-spline interpolation (UB form), played at the global track playback cycle.
  JOINT_GNUBSPLINEINTP = 10,  ///< Joint-space B-spline interpolation (GNUB form).
  ARC = 11,                   ///< Arc through the waypoints.
  CIRCLE = 12,                ///< Full circle through the waypoints, run the global circle loop count of times.
  ARC_ORI_ROTATED = 13,       ///< Arc through the waypoints with the orientation rotating along it.
  CIRCLE_ORI_ROTATED = 14,    ///< One full circle with the orientation rotating along it.
  ORI_POSITION_ROTATE_CIRCUMFERENCE = 101  ///< One circle with position and orientation rotating together.
};

/** The axis of a teach (jog) move: a joint, or a direction of the teach coordinate system. */
enum teach_mode : int {
  NO_TEACH = 0,  ///< Not a teach move.
  JOINT1 = 1,    ///< Joint 1.
  JOINT2 = 2,    ///< Joint 2.
  JOINT3 = 3,    ///< Joint 3.
  JOINT4 = 4,    ///< Joint 4.
  JOINT5 = 5,    ///< Joint 5.
  JOINT6 = 6,    ///< Joint 6.
  MOV_X = 7,     ///< Translation along X.
  MOV_Y = 8,     ///< Translation along Y.
  MOV_Z = 9,     ///< Translation along Z.
  ROT_X = 10,    ///< Rotation about X.
  ROT_Y = 11,    ///< Rotation about Y.
  ROT_Z = 12     ///< Rotation about Z.
};

/** One value per joint, joint 1 first: speed limits in rad/s or acceleration limits in rad/s^2. */
struct JointVelcAccParam {
  double jointPara[6];  ///< One value per joint, joint 1 first.
};

/** The profile of one move call, used instead of the global move profile. */
struct MoveProfile_t {
  double jointMaxAcc[6];                              ///< Joint acceleration limits, rad/s^2, joint 1 first.
  double jointMaxVelc[6];                             ///< Joint speed limits, rad/s, joint 1 first.
  double endMaxLineAcc;                               ///< Linear acceleration limit of the end, m/s^2.
  double endMaxLineVelc;                              ///< Linear speed limit of the end, m/s.
  MoveRelative relative;                              ///< Offset of the target, expressed in relativeOnCoord.
  CoordCalibrateByJointAngleAndTool relativeOnCoord;  ///< The frame the offset is expressed in.
  double blendRadius;                                 ///< Blend radius, metres.
  ToolInEndDesc toolInEndDesc;                        ///< The tool the move is planned for.
};

/** Weaving parameters, handed to the controller as they are. */
struct WeaveMove {
  bool weaveEnable;          ///< True: weaving on.
  int weaveType;             ///< Weave pattern, a controller value.
  double weaveStep;          ///< Weave step.
  double weaveAmplitude;     ///< Weave amplitude.
  double weaveHoldDistance;  ///< Hold distance.
  double weaveAngle;         ///< Weave angle.
};

/** Limits of the regulate-speed mode. */
struct RegulateSpeedModeParamConfig_t {
  double maxTcpVelocity;           ///< Tool centre point speed limit, m/s.
  double maxTcpAcceleration;       ///< Tool centre point acceleration limit, m/s^2.
  double maxJointVelocity[6];      ///< Joint speed limits, rad/s, joint 1 first.
  double maxJointAcceleration[6];  ///< Joint acceleration limits, rad/s^2, joint 1 first.
};

/** Admittance parameters of the force-control mode, six values each, handed to the controller as they are. */
struct AdmittancePatam_t {
  double inertia[6];    ///< Inertia.
  double damping[6];    ///< Damping.
  double stiffness[6];  ///< Stiffness.
};

/** The range one joint may take, radians. */
struct RangeOfMotion {
  double minValue;  ///< Lower bound, radians.
  double maxValue;  ///< Upper bound, radians.
};

/** The software range of the six joints. */
struct JointRangeOfMotion {
  bool enable;                   ///< True: the ranges apply.
  RangeOfMotion rangeValues[6];  ///< One range per joint, joint 1 first.
};

}  // namespace ruko_robot_namespace

#endif  // RUKO_SDK_ROBOT_MOTION_TYPES_H
