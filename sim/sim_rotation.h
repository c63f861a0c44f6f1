#ifndef RUKO_SIM_SIM_ROTATION_H
#define RUKO_SIM_SIM_ROTATION_H

// The end of a rotation move: a linear move whose profile has the teach mode ROT_Y carries, in its single
// waypoint's orientation, the angle (w, radians) and the axis on the base frame (x, y, z). The tool turns
// about that axis through its tool centre point (the profile's tool), which stays where it is.

#include <array>

#include "robotcommon.pb.h"

namespace ruko {
namespace sim {

// True for a move that is such a rotation.
bool isRotationMove(const ruko::robot::common::RobotMove& request);

// The joint angles that end the rotation, nearest to `start` (each joint within half a turn of its start),
// on the nominal kinematics of arm model `model`. False when the axis is zero or not finite, or the arm
// cannot reach the rotated pose.
bool rotationTarget(int model, const ruko::robot::common::RobotMove& request, const std::array<double, 6>& start,
                    std::array<double, 6>* target);

}  // namespace sim
}  // namespace ruko

#endif  // RUKO_SIM_SIM_ROTATION_H
