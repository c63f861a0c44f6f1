#ifndef RUKO_SIM_SIM_ROTATION_H
#define RUKO_SIM_SIM_ROTATION_H

// The end of a rotation move: a linear move whose profile has the teach mode ROT_Y carries, in its single
// waypoint's orientation, the angle (w, radians) and the axis on the base frame (x, y, z). The tool turns
// about that axis through its tool centre point (the profile's tool), which stays where it is.

#include <array>

#include "robotcommon.pb.h"

namespace ruko {
namespace sim {

// The arm's own frame helpers, on the nominal kinematics of arm model `model` (rotations row-major, base frame,
// metres; joint angles public, radians).
//
// Flange rotation and position at `joints`.
void flangeFrame(int model, const std::array<double, 6>& joints, double R[9], double position[3]);
// The joint angles that put the flange at (R, position), nearest to `near` (each joint within half a turn of
// it); false when the arm cannot reach that pose.
bool nearestFlangeIk(int model, const double R[9], const double position[3], const std::array<double, 6>& near,
                     std::array<double, 6>* joints);
// The rotation by `angle` about the unit `axis` (Rodrigues).
void axisTurn(const double axis[3], double angle, double turn[9]);
// out = A * B for 3x3 matrices; out = R * v.
void multiply3(const double* A, const double* B, double* out);
void apply3(const double* R, const double* v, double* out);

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
