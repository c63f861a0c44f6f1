#ifndef RUKO_GEOMETRY_ARMKINEMATICS_MODEL_H
#define RUKO_GEOMETRY_ARMKINEMATICS_MODEL_H

// The parameter snapshot behind a ruko::ArmKinematics, for the files that implement its methods.

#include "kinematics/kinematic_store.h"
#include "ruko_sdk/arm_kinematics.h"

namespace ruko {

// Hidden explicitly: a class nested in an exported class would otherwise be exported with it.
struct __attribute__((visibility("hidden"))) ArmKinematics::Model {
  int robotType = -1;
  const char* name = "";
  KinematicParams params;
};

}  // namespace ruko

#endif  // RUKO_GEOMETRY_ARMKINEMATICS_MODEL_H
