#ifndef RUKO_GEOMETRY_ARM_KINEMATICS_MODEL_H
#define RUKO_GEOMETRY_ARM_KINEMATICS_MODEL_H

// The parameter snapshot behind ruko::ArmKinematics, shared by the files that implement its methods.
//
// Hazard: this header sees both the public records and the kinematics' global twins; public records are always
// spelled with their namespace, never through a using-directive.

#include "kinematics/joint_range_of_motion.h"
#include "kinematics/kinematic_store.h"
#include "ruko_sdk/arm_kinematics.h"

namespace ruko {

// Hidden explicitly: a class nested in an exported class would otherwise be exported with it.
struct __attribute__((visibility("hidden"))) ArmKinematics::Model {
  int robotType = -1;
  const char* name = "";
  KinematicParams params;
};

// The public range as inverse kinematics reads it; false (one error line naming `operation`) when it is enabled
// with bounds that cannot be used.
bool armRangeFromPublic(const ruko_robot_namespace::JointRangeOfMotion& range, JointRangeOfMotion& out,
                        const char* operation);

}  // namespace ruko

#endif  // RUKO_GEOMETRY_ARM_KINEMATICS_MODEL_H
