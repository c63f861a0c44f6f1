#ifndef RUKO_SIM_SIM_KINEMATICS_H
#define RUKO_SIM_SIM_KINEMATICS_H

// The simulated arm's own geometry: the pose the controller reports for a set of joint angles. Written from
// the arm family's description (a chain of modified Denavit-Hartenberg links: joint offsets and twists shared
// by every model, lengths from the model's row), never from the client's kinematics, so that a client's
// forward kinematics can be checked against it.

#include <array>

namespace ruko {
namespace sim {

struct FlangePose {
  std::array<double, 3> position;    // metres, base frame
  std::array<double, 4> quaternion;  // w, x, y, z with w >= 0
};

// Flange pose of an analytic model at public joint angles (radians, joint 1 first), nominal lengths.
FlangePose flangePose(int model, const std::array<double, 6>& joints);

// The same pose as a rotation (row-major, base frame) and a position (metres).
void flangeFrame(int model, const std::array<double, 6>& joints, double R[9], double position[3]);

// Joint angles that put the flange at (R, position), found by damped Newton steps on this chain from `near`:
// the solution the arm reaches by a small motion from `near`, so callers that follow a path ask in small steps.
// False when the steps do not settle (the pose is out of reach, or the arm sits at a singularity).
bool flangeIkNear(int model, const double R[9], const double position[3], const std::array<double, 6>& near,
                  std::array<double, 6>* joints);

}  // namespace sim
}  // namespace ruko

#endif  // RUKO_SIM_SIM_KINEMATICS_H
