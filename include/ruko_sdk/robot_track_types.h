#ifndef RUKO_SDK_ROBOT_TRACK_TYPES_H
#define RUKO_SDK_ROBOT_TRACK_TYPES_H

/**
 * @file
 * Records of track files: the line formats of a pose file and one prepared track point. Plain aggregates;
 * their layout is part of the binary interface.
 */

#include "ruko_sdk/robot_geometry.h"

namespace ruko_robot_namespace {

/** How each line of a pose file is written. */
enum POSITION_ORIENTATION_TYPE : int {
  /** "x y z rx ry rz": millimetres and roll-pitch-yaw degrees, separated by spaces (only ' ' is a blank). */
  POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT = 1,
  /** "x,y,z,w,qx,qy,qz": metres and a unit quaternion, w first, separated by commas. */
  POSITION_M_AND_QUATERNION_COMMA_SPLIT = 10,
};

/**
 * One point of a prepared track: the flange waypoint that puts the tool on the pose read, and that pose
 * (tool point and orientation on the base frame, as read from the file or list).
 */
struct FlangeAndToolInfo {
  wayPoint_S flangeWayPoint;  ///< The flange waypoint, joint angles included, that puts the tool on the pose.
  Pos endPosition;            ///< The tool point read, base frame, metres.
  Ori endOrientation;         ///< The tool orientation read, base frame.
};

}  // namespace ruko_robot_namespace

#endif  // RUKO_SDK_ROBOT_TRACK_TYPES_H
