#ifndef RUKO_SIM_SIM_TEACH_H
#define RUKO_SIM_SIM_TEACH_H

// A Cartesian teach jog: MOV_X, MOV_Y, MOV_Z move the tool centre point (the profile's tool) along an axis of
// the teach frame with the orientation kept; ROT_X, ROT_Y, ROT_Z turn the tool about such an axis through its
// centre point, which stays where it is. The direction is positive when circularLoopTimes is 1.
//
// The teach frame is the base frame (coordinateSystemType 0), the tool frame as it is when the jog starts (1),
// or the user frame of the request's three calibration waypoints, touched with the request's tool and read by
// its method (2).
//
// The jog runs as a path of small steps, each solved from the one before, until the teach stop. It ends early,
// without an event, where the arm cannot follow any further: out of reach, or at a singularity where a step
// would swing a joint by more than kTeachStepJointLimit.

#include <array>
#include <string>
#include <vector>

#include "robotcommon.pb.h"

namespace ruko {
namespace sim {

constexpr double kTeachLinearSpeed = 0.05;  // m/s of the tool centre point, before the time scale
constexpr double kTeachLinearStep = 0.002;  // m between path points
constexpr double kTeachLinearTravel = 0.5;  // m at most
constexpr double kTeachTurnSpeed = 0.2;     // rad/s about the axis, before the time scale
constexpr double kTeachTurnStep = 0.0175;   // rad between path points (about 1 degree)
constexpr double kTeachTurnTravel = 3.0;    // rad at most
constexpr double kTeachStepJointLimit = 0.2;

struct TeachPath {
  std::vector<std::array<double, 6>> joints;  // after the start; empty when not even one step can be taken
  double seconds = 0;                         // at the teach speed, before the time scale
};

// The jog of a Cartesian teach request (teach modes 7 to 12) from joint angles `start` of arm model `model`.
// False, with the reason in *why, when the request does not describe a usable jog: another teach mode, an
// unknown frame type or calibration method, or a user frame whose points are missing or do not span a plane.
bool cartesianTeachPath(int model, const ruko::robot::common::RobotTeachMove& request,
                        const std::array<double, 6>& start, TeachPath* path, std::string* why);

}  // namespace sim
}  // namespace ruko

#endif  // RUKO_SIM_SIM_TEACH_H
