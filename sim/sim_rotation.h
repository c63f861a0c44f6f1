#ifndef RUKO_SIM_SIM_ROTATION_H
#define RUKO_SIM_SIM_ROTATION_H

// The end of a rotation move: a linear move whose profile has the teach mode ROT_Y carries, in its single
// waypoint's orientation, the angle (w, radians) and the axis on the base frame (x, y, z). The tool turns
// about that axis through its tool centre point (the profile's tool), which stays where it is.

#include <array>

#include "robotcommon.pb.h"

namespace ruko {
namespace sim {

// Rotations are row-major 3x3 on the base frame.
//
// The rotation by `angle` about the unit `axis` (Rodrigues).
void axisTurn(const double axis[3], double angle, double turn[9]);
// out = A * B for 3x3 matrices; out = R * v.
void multiply3(const double* A, const double* B, double* out);
void apply3(const double* R, const double* v, double* out);
// The flange (turnedR, turnedFlange) after the flange (R, flange) turned by `angle` about the unit `axis`
// through the tool point `tool` (on the flange frame), which stays where it is.
void turnAboutToolPoint(const double R[9], const double flange[3], const double tool[3], const double axis[3],
                        double angle, double turnedR[9], double turnedFlange[3]);

// True for a move that is such a rotation.
bool isRotationMove(const ruko::robot::common::RobotMove& request);

// The joint angles that end the rotation, on the simulator's own chain of arm model `model`: the arm follows
// the turn from `start`. False when the axis is zero or not finite, or the arm cannot follow the turn.
bool rotationTarget(int model, const ruko::robot::common::RobotMove& request, const std::array<double, 6>& start,
                    std::array<double, 6>* target);

}  // namespace sim
}  // namespace ruko

#endif  // RUKO_SIM_SIM_ROTATION_H
