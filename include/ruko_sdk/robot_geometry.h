#ifndef RUKO_SDK_ROBOT_GEOMETRY_H
#define RUKO_SDK_ROBOT_GEOMETRY_H

/**
 * @file
 * Geometric records of the public API. Units: metres and radians; quaternions are
 * (w, x, y, z), Hamilton convention; rotation matrices are 9 doubles, row-major,
 * mapping child-frame coordinates into the parent frame; roll-pitch-yaw means
 * R = Rz(rz) * Ry(ry) * Rx(rx). These records are part of the library's ABI:
 * field order and types must not change.
 */

/**
 * Public records and enumerations of the library: geometry, motion, status, events, input/output,
 * parameters and error codes.
 */
namespace ruko_robot_namespace {

/** A point or a vector, in metres. */
struct Pos {
  double x;  ///< X component, metres.
  double y;  ///< Y component, metres.
  double z;  ///< Z component, metres.
};

/** The same three doubles seen as a record or as an array. */
union cartesianPos_U {
  Pos position;              ///< As a record.
  double positionVector[3];  ///< As an array: x, y, z.
};

/** Unit quaternion, scalar first. */
struct Ori {
  double w;  ///< Scalar part.
  double x;  ///< X component of the vector part.
  double y;  ///< Y component of the vector part.
  double z;  ///< Z component of the vector part.
};

/** Roll-pitch-yaw angles in radians: R = Rz(rz) * Ry(ry) * Rx(rx), rotations about the fixed X, Y, Z axes. */
struct Rpy {
  double rx;  ///< Rotation about the fixed X axis (roll), radians.
  double ry;  ///< Rotation about the fixed Y axis (pitch), radians.
  double rz;  ///< Rotation about the fixed Z axis (yaw), radians.
};

/** The tool centre point frame expressed in the flange frame. */
struct ToolInEndDesc {
  Pos toolInEndPosition;     ///< Tool centre point in the flange frame, metres.
  Ori toolInEndOrientation;  ///< Tool orientation in the flange frame.
};

/**
 * Flange position and orientation in the base frame plus the joint angles
 * (joint 1 first) that produce them.
 */
struct wayPoint_S {
  cartesianPos_U cartPos;  ///< Flange position in the base frame, metres.
  Ori orientation;         ///< Flange orientation in the base frame.
  double jointpos[6];      ///< Joint angles, radians, joint 1 first.
};

/** A pose: a position and a quaternion. */
struct PositionAndQuaternion {
  Pos position;    ///< Position, metres.
  Ori quaternion;  ///< Orientation.
};

/** One set of joint angles. */
struct JointParam {
  double jointPos[6];  ///< Joint angles, radians, joint 1 first.
};

/** The components of a tool's inertia tensor (symmetric, so six values). */
struct ToolInertia {
  double xx;  ///< Component xx.
  double xy;  ///< Component xy.
  double xz;  ///< Component xz.
  double yy;  ///< Component yy.
  double yz;  ///< Component yz.
  double zz;  ///< Component zz.
};

/** Centre of mass in metres, payload in kilograms. */
struct ToolDynamicsParam {
  double positionX;         ///< Centre of mass, X, metres.
  double positionY;         ///< Centre of mass, Y, metres.
  double positionZ;         ///< Centre of mass, Z, metres.
  double payload;           ///< Payload, kilograms.
  ToolInertia toolInertia;  ///< Inertia tensor of the tool.
};

/** A relative offset. The position offset is single precision on purpose: it travels that way. */
struct MoveRelative {
  bool ena;                   ///< True: the offset applies.
  float relativePosition[3];  ///< Position offset x, y, z, metres.
  Ori relativeOri;            ///< Orientation offset.
};

/** The frame a pose or a user-frame description refers to. */
enum coordinate_refer : int {
  BaseCoordinate = 0,   ///< The robot base frame.
  EndCoordinate = 1,    ///< The flange frame.
  WorldCoordinate = 2,  ///< A user frame defined by three points.
};

/** How the three user-frame points are read; point 1 is always the origin. */
enum CoordCalibrateMathod : int {
  /** Point 2 on the positive X axis, point 3 on the positive Y axis. */
  Origin_AnyPointOnPositiveXAxis_AnyPointOnPositiveYAxis = 0,
  /** Point 2 on the positive Y axis, point 3 on the positive Z axis. */
  Origin_AnyPointOnPositiveYAxis_AnyPointOnPositiveZAxis = 1,
  /** Point 2 on the positive Z axis, point 3 on the positive X axis. */
  Origin_AnyPointOnPositiveZAxis_AnyPointOnPositiveXAxis = 2,
  /** Point 2 on the positive X axis, point 3 in the first quadrant of the XOY plane. */
  Origin_AnyPointOnPositiveXAxis_AnyPointOnFirstQuadrantOfXOYPlane = 3,
  /** Point 2 on the positive X axis, point 3 in the first quadrant of the XOZ plane. */
  Origin_AnyPointOnPositiveXAxis_AnyPointOnFirstQuadrantOfXOZPlane = 4,
  /** Point 2 on the positive Y axis, point 3 in the first quadrant of the YOZ plane. */
  Origin_AnyPointOnPositiveYAxis_AnyPointOnFirstQuadrantOfYOZPlane = 5,
  /** Point 2 on the positive Y axis, point 3 in the first quadrant of the YOX plane. */
  Origin_AnyPointOnPositiveYAxis_AnyPointOnFirstQuadrantOfYOXPlane = 6,
  /** Point 2 on the positive Z axis, point 3 in the first quadrant of the ZOX plane. */
  Origin_AnyPointOnPositiveZAxis_AnyPointOnFirstQuadrantOfZOXPlane = 7,
  /** Point 2 on the positive Z axis, point 3 in the first quadrant of the ZOY plane. */
  Origin_AnyPointOnPositiveZAxis_AnyPointOnFirstQuadrantOfZOYPlane = 8,
  /** The number of methods; not a method. */
  CoordTypeCount = 9,
};

/** How a tool orientation is taught. Methods 0 to 2 take three orientation-teaching poses, methods 3 to 5 take two. */
enum ToolKinematicsOriCalibrateMathod : int {
  /** No orientation: only the tool's position is calibrated. */
  ToolKinematicsOriCalibrateMathod_Invalid = -1,
  /** Three poses: from the first, the tool centre point moves along the tool's +X axis to the second and into
      its XY plane, on the +Y side, to the third. */
  ToolKinematicsOriCalibrateMathod_xOxy = 0,
  /** Three poses: as xOxy with the tool's +Y axis and its YZ plane (+Z side). */
  ToolKinematicsOriCalibrateMathod_yOyz = 1,
  /** Three poses: as xOxy with the tool's +Z axis and its ZX plane (+X side). */
  ToolKinematicsOriCalibrateMathod_zOzx = 2,
  /** Two poses: at the first the tool's +X axis points along the base's -Z axis, at the second its +Y axis. */
  ToolKinematicsOriCalibrateMathod_TxRBz_TxyPBzAndTyABnz = 3,
  /** Two poses: at the first the tool's +Y axis points along the base's -Z axis, at the second its +Z axis. */
  ToolKinematicsOriCalibrateMathod_TyRBz_TyzPBzAndTzABnz = 4,
  /** Two poses: at the first the tool's +Z axis points along the base's -Z axis, at the second its +X axis. */
  ToolKinematicsOriCalibrateMathod_TzRBz_TzxPBzAndTxABnz = 5,
  /** The number of methods; not a method. */
  ToolKinematicsOriCalibrateMathodCount = 6,
};

/**
 * A user frame given by three robot configurations and the tool that touched the
 * three points.
 */
struct CoordCalibrateByJointAngleAndTool {
  coordinate_refer coordType;    ///< The frame described: base, flange or the user frame of the three points.
  CoordCalibrateMathod methods;  ///< How the three points define the frame.
  JointParam wayPointArray[3];   ///< The joint angles at which the tool touched points 1, 2 and 3.
  ToolInEndDesc toolDesc;        ///< The tool that touched the points.
};

}  // namespace ruko_robot_namespace

#endif  // RUKO_SDK_ROBOT_GEOMETRY_H
