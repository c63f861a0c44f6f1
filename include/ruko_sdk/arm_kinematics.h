#ifndef RUKO_SDK_ARM_KINEMATICS_H
#define RUKO_SDK_ARM_KINEMATICS_H

/**
 * @file
 * ruko::ArmKinematics: the kinematics of one arm model, for processes that work with several arms; usable
 * with no controller and from any thread.
 */

#include <memory>
#include <string>

#include "ruko_sdk/robot_error.h"
#include "ruko_sdk/robot_geometry.h"
#include "ruko_sdk/robot_motion_types.h"
#include "ruko_sdk/robot_parameter_types.h"
#include "ruko_sdk/robot_status_types.h"
#include "ruko_sdk/ruko_sdk_export.h"

namespace ruko {

/** Every closed-form solution of one flange pose: solutions[0 .. count), at most 8. */
struct IkSolutions {
  int count = 0;  ///< The number of solutions, 0 to 8.
  /** The solutions, each with its joint angles (radians) and the flange pose of their forward kinematics. */
  ruko_robot_namespace::wayPoint_S solutions[8]{};
};

/** How a batch of inverse kinematics chooses the reference angles of each pose. */
enum class IkBatchReference {
  /** Every pose from the caller's reference angles. The rows are independent and may be split over threads. */
  Fixed = 0,
  /**
   * The first pose from the caller's reference, every later pose from the solution of the pose before it (after
   * a failed pose, from the last solution found, or the caller's reference while there is none): a path is
   * followed without jumps between configurations. Each pose waits for the one before, so the batch runs on
   * the calling thread whatever the thread count.
   */
  Chained = 1,
};

/**
 * The kinematics of one arm, for processes that work with several arms of different models.
 *
 * The static kinematics of ServiceInterface (robotServiceRobotFk, robotServiceRobotIk, the frame conversions)
 * work on one process-wide arm model: the one the first login of the process reported. An object of this
 * class holds the model and parameters of one arm of its own: build it from a model value or name, optionally
 * with the lengths its controller reports and its calibration deltas, or take the one of a logged-in
 * connection from ServiceInterface::kinematics(). For the same parameters its results equal those of the
 * static services bit for bit: the same routines run on it.
 *
 * Threads: the parameters are an immutable snapshot, so every const method may run on any number of threads
 * at once, on one object or on copies, with no lock. Copies are cheap and share the snapshot. Only assigning
 * to an object while another thread uses that same object is a data race, as for any value.
 *
 * Costs: forward and inverse kinematics allocate nothing and take no lock; results go to caller-owned
 * records. Outputs are written on success only.
 *
 * Errors: methods return 0 or a RobotErrorCode. An object without an arm (isValid() false) answers
 * ErrCode_ParamError to every computation. A failure writes one LL_ERROR line to the library's log (an
 * unreachable pose two: the solver's and the service's, as for the static services); nowhere before the first
 * ServiceInterface has created the log instance.
 */
class RUKO_SDK_API ArmKinematics {
 public:
  /** No arm: isValid() is false. */
  ArmKinematics();
  /**
   * A model by its value (RobotType, e.g. ROBOT_M05 = 4) with its nominal lengths. An unknown value gives an
   * object without an arm and one error line.
   * @param robotType the model's RobotType value
   */
  explicit ArmKinematics(int robotType);
  /**
   * A model by its name ("ruko_m05"); otherwise as above.
   * @param modelName the model's name
   */
  explicit ArmKinematics(const std::string& modelName);
  /**
   * A model with the lengths its controller reports at login: A3, A4, D1, D2, D5 and D6 of `dhPara` (the
   * other fields are not used), each difference to the model's nominal length rounded to single precision,
   * as the process-wide kinematics store them. A length that is not finite gives an object without an arm.
   * An unknown model value gives an object without an arm too; each case writes one error line.
   * @param robotType the model's RobotType value
   * @param dhPara the lengths the controller reports, metres
   */
  ArmKinematics(int robotType, const ruko_robot_namespace::RobotDhPara& dhPara);

  /**
   * A copy that shares the parameter snapshot; cheap.
   * @param other the object copied
   */
  ArmKinematics(const ArmKinematics& other);
  /**
   * Takes the other object's snapshot (shared). Not while another thread uses this object.
   * @param other the object copied
   * @return this object
   */
  ArmKinematics& operator=(const ArmKinematics& other);
  /**
   * Takes over the other object's snapshot; `other` is left without an arm.
   * @param other the object moved from
   */
  ArmKinematics(ArmKinematics&& other) noexcept;
  /**
   * Takes over the other object's snapshot; `other` is left without an arm. Not while another thread uses
   * this object.
   * @param other the object moved from
   * @return this object
   */
  ArmKinematics& operator=(ArmKinematics&& other) noexcept;
  /** Releases this object's share of the snapshot. */
  ~ArmKinematics();

  /**
   * A copy with the arm's calibration deltas (the kinematics block of its base parameters) installed: forward
   * kinematics then follow the calibrated chain and inverse kinematics compensate for it. `versionCode` is the
   * controller's version as major * 1,000,000 + minor * 1,000 + patch; up to 4005000 the deltas are read as
   * micrometres and 1e-4 degrees, above as metres and radians. A delta that is not finite, or an object
   * without an arm, gives an object without an arm and one error line; this object is unchanged either way.
   * @param param the calibration deltas (RobotBaseParameters::kinematicsParam as the controller reports it)
   * @param versionCode the controller's version code, which chooses the deltas' units
   * @return the calibrated copy, or an object without an arm
   */
  ArmKinematics withCalibration(const ruko_robot_namespace::RobotKinematicsParameters& param, int versionCode) const;

  /**
   * Whether the object holds an arm.
   * @return true with an arm
   */
  bool isValid() const;
  /**
   * The model value, or -1 without an arm.
   * @return the RobotType value, or -1
   */
  int robotType() const;
  /**
   * The model name ("ruko_m05"), or an empty text without an arm.
   * @return the name, or an empty text
   */
  std::string modelName() const;
  /**
   * Whether the closed-form kinematics apply to the model. Forward kinematics and the Jacobian of a model
   * outside that set answer ErrCode_FkFailed, inverse kinematics ErrCode_IkFailed.
   * @return true when the closed-form kinematics apply (false without an arm)
   */
  bool isAnalytic() const;
  /**
   * Whether calibration deltas are installed.
   * @return true for a calibrated copy (false without an arm)
   */
  bool isCalibrated() const;
  /**
   * The lengths in use (metres): A3 (upper arm), A4 (forearm), D1, D2, D5, D6; the other fields are 0.
   * @return the lengths
   */
  ruko_robot_namespace::RobotDhPara dhPara() const;

  // ---- Kinematics ----------------------------------------------------------------------------------------

  /**
   * Flange pose (base frame) of `size` joint angles (radians), which must be 6 and finite: otherwise
   * ErrCode_ParamError. The angles are carried into `wayPoint`.
   * @param jointAngle the joint angles, radians
   * @param size their count, 6
   * @param wayPoint receives the angles and their flange pose
   * @return 0; ErrCode_ParamError (also without an arm or for a null pointer); ErrCode_FkFailed for a model
   *   without closed-form kinematics or a pose that is not finite
   */
  int forwardKinematics(const double* jointAngle, int size, ruko_robot_namespace::wayPoint_S& wayPoint) const;

  /**
   * The joint solution of a flange pose nearest to the six reference angles (sum of joint distances),
   * compensated for installed calibration deltas. No joint range: every solution lies in (-pi, pi].
   * `wayPoint` keeps the requested pose. ErrCode_IkFailed when the pose cannot be reached.
   * @param referenceJointAngle six reference joint angles, radians
   * @param position the flange position, base frame, metres
   * @param ori the flange orientation, base frame
   * @param wayPoint receives the solution
   * @return 0, ErrCode_IkFailed, or ErrCode_ParamError (no arm, a null reference, values that are not finite)
   */
  int inverseKinematics(const double* referenceJointAngle, const ruko_robot_namespace::Pos& position,
                        const ruko_robot_namespace::Ori& ori, ruko_robot_namespace::wayPoint_S& wayPoint) const;
  /**
   * As above within `range` when range.enable is set: solutions strictly inside the bounds, each also tried
   * whole turns (up to two each way) away. Bounds that are not finite, or a minimum not below its maximum,
   * give ErrCode_ParamError.
   * @param referenceJointAngle six reference joint angles, radians
   * @param position the flange position, base frame, metres
   * @param ori the flange orientation, base frame
   * @param range the joint range (radians) the solution must lie in when `range.enable` is set
   * @param wayPoint receives the solution
   * @return as the form above
   */
  int inverseKinematics(const double* referenceJointAngle, const ruko_robot_namespace::Pos& position,
                        const ruko_robot_namespace::Ori& ori, const ruko_robot_namespace::JointRangeOfMotion& range,
                        ruko_robot_namespace::wayPoint_S& wayPoint) const;

  /**
   * Every closed-form solution of a flange pose (nominal lengths, no calibration compensation) that reaches
   * the position within 0.1 mm, each with the pose of its own forward kinematics. 0 also when there is none
   * (count 0).
   * @param position the flange position, base frame, metres
   * @param ori the flange orientation, base frame
   * @param solutions receives the solutions
   * @return 0; ErrCode_ParamError without an arm or for values that are not finite; ErrCode_IkFailed for a
   *   model without closed-form kinematics
   */
  int inverseKinematicsAll(const ruko_robot_namespace::Pos& position, const ruko_robot_namespace::Ori& ori,
                           IkSolutions& solutions) const;
  /**
   * As above, keeping only solutions strictly inside `range` when range.enable is set.
   * @param position the flange position, base frame, metres
   * @param ori the flange orientation, base frame
   * @param range the joint range, radians
   * @param solutions receives the solutions
   * @return as the form above; ErrCode_ParamError also for an unusable range
   */
  int inverseKinematicsAll(const ruko_robot_namespace::Pos& position, const ruko_robot_namespace::Ori& ori,
                           const ruko_robot_namespace::JointRangeOfMotion& range, IkSolutions& solutions) const;

  /**
   * Geometric Jacobian of the nominal arm at six joint angles: 36 doubles, row-major 6x6, rows (vx, vy, vz,
   * wx, wy, wz) in the base frame, column j = joint j.
   * @param jointAngle six joint angles, radians
   * @param jacobian receives 36 doubles
   * @return 0; ErrCode_ParamError without an arm, for a null pointer or angles that are not finite;
   *   ErrCode_FkFailed for a model without closed-form kinematics
   */
  int jacobian(const double* jointAngle, double* jacobian) const;

  // ---- Batches ------------------------------------------------------------------------------------------
  // The computations above over `count` rows at once, for planners and samplers that call them millions of
  // times. Arrays are contiguous and row-major and owned by the caller: joint angles 6 doubles a row; poses 7
  // (x, y, z, qw, qx, qy, qz; the flange in the base frame, as forward kinematics gives them, so a batch of
  // forward kinematics feeds one of inverse kinematics directly). Every row's result equals bit for bit what the
  // one-pose method gives for it.
  //
  // Rows fail alone: `codes` (count ints, may be null) receives each row's code, as the one-pose method would
  // return it, and a failed row's outputs are NaN (solution counts 0). The return value is 0 when every row
  // succeeded, otherwise the code of the first failed row, with one LL_ERROR line for the whole batch (the
  // rows themselves write none). Arguments that make the whole call unusable (an object without an arm, a
  // missing array, a negative count, a thread count below 1, an unusable range, non-finite reference angles)
  // give ErrCode_ParamError and one error line, and nothing is written.
  //
  // `threads`: the rows are split into that many contiguous chunks (at most 64, never more than the rows), one
  // on the calling thread and each other on a thread started for the call; the call returns when all are
  // done. Nothing is allocated per row; no lock is taken. Starting a thread costs about 0.1 ms, so more than one
  // pays only for batches that take milliseconds on one thread (thousands of inverse kinematics rows, tens of
  // thousands of forward kinematics rows); docs/performance.md has the figures.

  /**
   * Forward kinematics of `count` rows of six joint angles into `count` poses.
   * @param jointAngles `count` rows of six joint angles, radians
   * @param count the number of rows
   * @param poses receives `count` rows of seven values (x, y, z, qw, qx, qy, qz)
   * @param codes receives each row's code; may be null
   * @param threads the number of chunks the rows are split into, at least 1 (at most 64 and never more than
   *   the rows are used)
   * @return 0, the code of the first failed row, or ErrCode_ParamError for an unusable call
   */
  int forwardKinematicsBatch(const double* jointAngles, int count, double* poses, int* codes, int threads = 1) const;
  /**
   * The nearest solution of each of `count` poses, as inverseKinematics, into `count` rows of joint angles.
   * `referenceJointAngle` (six angles) and `mode` give each pose's reference; `range` (may be null: none)
   * as in inverseKinematics.
   * @param poses `count` rows of seven values (x, y, z, qw, qx, qy, qz), flange in the base frame
   * @param count the number of rows
   * @param referenceJointAngle six reference joint angles, radians
   * @param mode whether every pose starts from the reference or from the solution before it
   * @param jointAngles receives `count` rows of six joint angles, radians
   * @param codes receives each row's code; may be null
   * @param range the joint range, or null for none
   * @param threads as in forwardKinematicsBatch (Chained runs on the calling thread whatever the count)
   * @return 0, the code of the first failed row, or ErrCode_ParamError for an unusable call
   */
  int inverseKinematicsBatch(const double* poses, int count, const double* referenceJointAngle, IkBatchReference mode,
                             double* jointAngles, int* codes,
                             const ruko_robot_namespace::JointRangeOfMotion* range = nullptr, int threads = 1) const;
  /**
   * Every solution of each of `count` poses, as inverseKinematicsAll: pose i's solutions are rows
   * [0, solutionCounts[i]) of the block of 8 x 6 doubles at solutions + 48 * i (the rest of the block NaN).
   * @param poses `count` rows of seven values (x, y, z, qw, qx, qy, qz), flange in the base frame
   * @param count the number of rows
   * @param solutions receives `count` blocks of 48 doubles
   * @param solutionCounts receives each pose's number of solutions, `count` ints
   * @param codes receives each row's code; may be null
   * @param range the joint range, or null for none
   * @param threads the number of chunks the rows are split into, at least 1 (at most 64 and never more than
   *   the rows are used)
   * @return 0, the code of the first failed row, or ErrCode_ParamError for an unusable call
   */
  int inverseKinematicsAllBatch(const double* poses, int count, double* solutions, int* solutionCounts, int* codes,
                                const ruko_robot_namespace::JointRangeOfMotion* range = nullptr, int threads = 1) const;
  /**
   * The Jacobian of `count` rows of six joint angles: 36 doubles a row, each as jacobian() gives it.
   * @param jointAngles `count` rows of six joint angles, radians
   * @param count the number of rows
   * @param jacobians receives `count` rows of 36 doubles
   * @param codes receives each row's code; may be null
   * @param threads the number of chunks the rows are split into, at least 1 (at most 64 and never more than
   *   the rows are used)
   * @return 0, the code of the first failed row, or ErrCode_ParamError for an unusable call
   */
  int jacobianBatch(const double* jointAngles, int count, double* jacobians, int* codes, int threads = 1) const;

  // ---- Frames -------------------------------------------------------------------------------------------
  // As the ServiceInterface methods of the same names, with this arm's forward kinematics for the three
  // joint configurations that teach a user frame.

  /**
   * Pose of the tool centre point of a flange pose, both in the base frame.
   * @param flangeCenterPositionOnBase the flange position, metres
   * @param flangeCenterOrientationOnBase the flange orientation
   * @param toolInEndDesc the tool
   * @param toolEndPositionOnBase receives the tool point's position, metres
   * @param toolEndOrientationOnBase receives the tool's orientation
   * @return 0, or ErrCode_ParamError without an arm or for a pose or tool that is not finite
   */
  int baseToBaseAdditionalTool(const ruko_robot_namespace::Pos& flangeCenterPositionOnBase,
                               const ruko_robot_namespace::Ori& flangeCenterOrientationOnBase,
                               const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                               ruko_robot_namespace::Pos& toolEndPositionOnBase,
                               ruko_robot_namespace::Ori& toolEndOrientationOnBase) const;
  /**
   * Pose of the tool centre point of a flange pose (base frame), expressed in `userCoordSystem`.
   * @param flangeCenterPositionOnBase the flange position, base frame, metres
   * @param flangeCenterOrientationOnBase the flange orientation, base frame
   * @param userCoordSystem the frame of the result
   * @param toolInEndDesc the tool
   * @param toolEndPositionOnUserCoord receives the tool point's position in that frame, metres
   * @param toolEndOrientationOnUserCoord receives the tool's orientation in that frame
   * @return 0; ErrCode_ParamError without an arm; otherwise as ServiceInterface::baseToUserCoordinate
   */
  int baseToUserCoordinate(const ruko_robot_namespace::Pos& flangeCenterPositionOnBase,
                           const ruko_robot_namespace::Ori& flangeCenterOrientationOnBase,
                           const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& userCoordSystem,
                           const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                           ruko_robot_namespace::Pos& toolEndPositionOnUserCoord,
                           ruko_robot_namespace::Ori& toolEndOrientationOnUserCoord) const;
  /**
   * Flange pose (base frame) that puts the tool centre point at a pose given in the base or a user frame.
   * @param toolEndPositionOnUserCoord the tool point's position in `userCoord`, metres
   * @param toolEndOrientationOnUserCoord the tool's orientation in `userCoord`
   * @param userCoord the frame of the pose (base or user; an end frame gives ErrCode_ParamError)
   * @param toolInEndDesc the tool
   * @param flangeCenterPositionOnBase receives the flange position, metres
   * @param flangeCenterOrientationOnBase receives the flange orientation
   * @return 0; ErrCode_ParamError without an arm; otherwise as ServiceInterface::userToBaseCoordinate
   */
  int userToBaseCoordinate(const ruko_robot_namespace::Pos& toolEndPositionOnUserCoord,
                           const ruko_robot_namespace::Ori& toolEndOrientationOnUserCoord,
                           const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& userCoord,
                           const ruko_robot_namespace::ToolInEndDesc& toolInEndDesc,
                           ruko_robot_namespace::Pos& flangeCenterPositionOnBase,
                           ruko_robot_namespace::Ori& flangeCenterOrientationOnBase) const;
  /**
   * A point given in the base or a user frame, in base coordinates.
   * @param userCoordPoint the point in `userCoordSystem`, metres
   * @param userCoordSystem the frame of the point (base or user; an end frame gives ErrCode_ParamError)
   * @param basePoint receives the point in the base frame, metres
   * @return 0; ErrCode_ParamError without an arm; otherwise as ServiceInterface::userCoordPointToBasePoint
   */
  int userCoordPointToBasePoint(const ruko_robot_namespace::Pos& userCoordPoint,
                                const ruko_robot_namespace::CoordCalibrateByJointAngleAndTool& userCoordSystem,
                                ruko_robot_namespace::Pos& basePoint) const;

  // ---- Robot description ----------------------------------------------------------------------------

  /** What urdf() writes besides the arm's own chain. */
  struct UrdfOptions {
    /** The robot's name attribute; empty: the model name. */
    std::string robotName;
    /** Whether to add the frame `tcp` at `tool` (offset and orientation in the flange frame). */
    bool withTool = false;
    /** The tool of the `tcp` frame: centre point (metres) and orientation in the flange frame; none by default. */
    ruko_robot_namespace::ToolInEndDesc tool{{0, 0, 0}, {1, 0, 0, 0}};
    /**
     * The joint limits (radians) when `enable` is set, e.g. the range a connection's login installed
     * (ServiceInterface::robotServiceGetJointRangeOfMotion); otherwise every joint gets (-2 pi, 2 pi), the range
     * inverse kinematics works in before any is installed.
     */
    ruko_robot_namespace::JointRangeOfMotion jointRange{};
    /**
     * Velocity limits (rad/s), joint 1 first. The default is the highest joint speed a move profile accepts
     * (500 deg/s): a ceiling, not the arm's rating.
     */
    double velocity[6] = {8.726646259971648, 8.726646259971648, 8.726646259971648,
                          8.726646259971648, 8.726646259971648, 8.726646259971648};
    /** Effort limits (N m). Neither the protocol nor the parameters give them: the default is a placeholder. */
    double effort[6] = {1000, 1000, 1000, 1000, 1000, 1000};
  };

  /**
   * The arm as a URDF robot description: links base_link, link1 ... link6, flange and tool0 (the frame of the
   * flange poses of forwardKinematics), tcp when options.withTool is set; revolute joints joint1 ... joint6 that
   * take the controller's joint angles. Each joint's origin holds its modified Denavit-Hartenberg transform with
   * the joint's zero offset (and, when calibration deltas are installed, every delta), so the pose of tool0 in
   * base_link equals forwardKinematics() to rounding. Cylinders as visual and collision geometry; no inertia.
   * Written on success only. ErrCode_ParamError without an arm or for options that are not finite (a zero tool
   * quaternion, limits that are not positive, an enabled range whose minimum is not below its maximum);
   * ErrCode_FkFailed for a model without closed-form kinematics.
   * @param description receives the URDF text
   * @param options what to write besides the arm's chain
   * @return 0, ErrCode_ParamError or ErrCode_FkFailed
   */
  int urdf(std::string& description, const UrdfOptions& options) const;
  /**
   * As above with the default options.
   * @param description receives the URDF text
   * @return 0, ErrCode_ParamError or ErrCode_FkFailed
   */
  int urdf(std::string& description) const;

 private:
  struct Model;  // the parameter snapshot; defined inside the library

  explicit ArmKinematics(std::shared_ptr<const Model> model);
  // The model, or one error line when there is none.
  const Model* usable(const char* operation) const;

  std::shared_ptr<const Model> m_model;
};

}  // namespace ruko

#endif  // RUKO_SDK_ARM_KINEMATICS_H
