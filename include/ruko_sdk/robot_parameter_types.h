#ifndef RUKO_SDK_ROBOT_PARAMETER_TYPES_H
#define RUKO_SDK_ROBOT_PARAMETER_TYPES_H

/**
 * @file
 * The controller's arm parameter blocks: base parameters (robot information,
 * dynamics, hand-guiding, kinematics) and the per-joint friction values. Each
 * array holds one value per joint, joint 1 first, unless its length says
 * otherwise. Except for the kinematics block, which the library's own
 * kinematics reads, the library carries the values between the controller and
 * the application unchanged.
 *
 * Every field has a default member initialiser, so a record declared without
 * an initialiser is already all zeros: a read that succeeds without filling a
 * block that did not fit leaves zeros behind, never indeterminate values. The
 * records stay aggregates and their layout is part of the binary interface.
 */

#include <cstdint>

namespace ruko_robot_namespace {

/** Robot information kept by the controller. The library gives these values no meaning; it only carries them. */
struct RobotInfo {
  uint16_t robot_type{};         ///< Robot type value (the controller sends 32 bits; the low 16 are kept).
  uint16_t auth_type{};          ///< Authorisation type value (low 16 bits kept).
  uint32_t robot_expire{};       ///< Expiry value.
  uint8_t reserve[12]{};         ///< Reserved bytes.
  uint32_t robot_duration{};     ///< Duration value of the robot.
  uint32_t joint_duration[6]{};  ///< Duration value of each joint, joint 1 first.
};

/** The controller's dynamics values, in its own layout (array lengths are fixed). */
struct RobotDynamicsParameters {
  double K[6]{};      ///< Block K, 6 values.
  double IA[4]{};     ///< Block IA, 4 values.
  double M[1]{};      ///< Block M, 1 value.
  double MXYZ[13]{};  ///< Block MXYZ, 13 values.
  double IXYZ[28]{};  ///< Block IXYZ, 28 values.
  double CB[6]{};     ///< Block CB, 6 values.
};

/** The controller's hand-guiding values, one per joint. */
struct RobotHandguidingParameters {
  double FP[6]{};                  ///< Block FP, one value per joint.
  double FD[6]{};                  ///< Block FD, one value per joint.
  double FK[6]{};                  ///< Block FK, one value per joint.
  double FM[6]{};                  ///< Block FM, one value per joint.
  double pos_limit[6]{};           ///< Position limit of each joint while hand-guided.
  double velocity_limit[6]{};      ///< Velocity limit of each joint while hand-guided.
  double acceleration_limit[6]{};  ///< Acceleration limit of each joint while hand-guided.
};

/**
 * Per-joint kinematic calibration deltas of the arm: corrections to the model's nominal DH values, which the
 * library's kinematics applies after a start-up. Controllers above version 4.5.0 send them in metres and
 * radians. Older controllers carry these as integers: da and dd in 1e-6 units, dalpha, dbeta and dtheta in
 * 1e-4 degree. Only values between -32768 and 32767 survive that form.
 */
struct RobotKinematicsParameters {
  double da[6]{};      ///< Delta of the DH length a, per joint.
  double dd[6]{};      ///< Delta of the DH offset d, per joint.
  double dalpha[6]{};  ///< Delta of the DH twist alpha, per joint.
  double dbeta[6]{};   ///< Delta of the twist beta, per joint.
  double dratio[6]{};  ///< Ratio value per joint; carried, not used by the library's kinematics.
  double dtheta[6]{};  ///< Delta of the DH joint offset theta, per joint.
};

/** The controller's friction model values, six per array (one per joint); the library carries them unchanged. */
struct RobotFrictionParameters {
  uint16_t FL[6]{};         ///< Friction value FL, one per joint.
  uint16_t FR[6]{};         ///< Friction value FR, one per joint.
  int16_t tmp_a[6]{};       ///< Friction value tmp_a, one per joint.
  uint16_t tmp_b[6]{};      ///< Friction value tmp_b, one per joint.
  int16_t posvel_a1[6]{};   ///< Friction value posvel_a1, one per joint.
  uint16_t posvel_b1[6]{};  ///< Friction value posvel_b1, one per joint.
  int16_t posvel_a2[6]{};   ///< Friction value posvel_a2, one per joint.
  uint16_t posvel_b2[6]{};  ///< Friction value posvel_b2, one per joint.
  uint16_t posvel_c2[6]{};  ///< Friction value posvel_c2, one per joint.
  int16_t negvel_a1[6]{};   ///< Friction value negvel_a1, one per joint.
  int16_t negvel_b1[6]{};   ///< Friction value negvel_b1, one per joint.
  uint16_t negvel_a2[6]{};  ///< Friction value negvel_a2, one per joint.
  uint16_t negvel_b2[6]{};  ///< Friction value negvel_b2, one per joint.
  int16_t negvel_c2[6]{};   ///< Friction value negvel_c2, one per joint.
};

/** The base parameter block, read and written as a whole. */
struct RobotBaseParameters {
  RobotInfo info{};                               ///< Robot information.
  RobotDynamicsParameters dynamicParam{};         ///< Dynamics values.
  RobotHandguidingParameters handguidingParam{};  ///< Hand-guiding values.
  RobotKinematicsParameters kinematicsParam{};    ///< Kinematic calibration deltas.
};

/** The joints parameter block, read and written as a whole. */
struct RobotJointsParameter {
  RobotFrictionParameters frictionParam{};  ///< Friction values.
};

}  // namespace ruko_robot_namespace

#endif  // RUKO_SDK_ROBOT_PARAMETER_TYPES_H
