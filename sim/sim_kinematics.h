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

}  // namespace sim
}  // namespace ruko

#endif  // RUKO_SIM_SIM_KINEMATICS_H
