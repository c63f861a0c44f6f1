#ifndef RUKO_KINEMATICS_ARM_MODEL_H
#define RUKO_KINEMATICS_ARM_MODEL_H

#include "kinematics/joint_range_of_motion.h"
#include "kinematics/kinematic_store.h"

namespace ruko {

// What inverse kinematics reads about one arm: its parameter set and the joint range it filters and expands
// its solutions with. Either the process-wide pair (a snapshot of the store and a copy of the range) or one
// arm's own. Both are referenced: the caller keeps them alive and unchanged for the call.
struct ArmModel {
  const KinematicParams& params;
  const JointRangeOfMotion& range;
};

}  // namespace ruko

#endif  // RUKO_KINEMATICS_ARM_MODEL_H
