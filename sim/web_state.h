#ifndef RUKO_SIM_WEB_STATE_H
#define RUKO_SIM_WEB_STATE_H

// What the web view sends to the page, as JSON: the arm model once, then observations. Private to sim/;
// independent of the HTTP server so that it is tested on its own.
//
// Nothing here reads the simulator's options beyond the model and version: the credentials never reach
// the page.

#include <array>
#include <string>
#include <vector>

#include "simulator.h"

namespace ruko {
namespace sim {

// The modified-DH table of a model's nominal lengths, joint 1 first: theta0[0..5], alpha[6..11], a[12..17],
// d[18..23] (the layout of the kinematics' chain).
std::array<double, 24> dhTableOf(int model);

struct TcpPose {
  std::array<double, 3> position{};  // metres, base frame
  std::array<double, 3> rpy{};       // radians, rotation = Rz(yaw) Ry(pitch) Rx(roll)
};

// The tool's TCP at these joints: the flange pose of the chain, then the offset in the flange frame.
TcpPose tcpPoseOf(const std::array<double, 24>& dh, const std::array<double, 6>& joints,
                  const std::array<double, 3>& offset);

// {"model":3,"name":"ruko_m04","version":"4.10.1","dh":[24 numbers],"streamHz":50,"controls":false}; with a
// control token (the view's controls on), "controls":true,"token":"...".
std::string modelJson(int model, const std::string& version, double streamHz, const std::string& controlToken = "");

// One observation: time, joints, the joint range, TCP pose, the arm's flags, I/O, the latest move's serial, the
// given events and, when withPath, the latest move's path.
std::string observationJson(const Observation& observation, const std::array<double, 24>& dh,
                            const std::vector<SimEvent>& events, bool withPath);

}  // namespace sim
}  // namespace ruko

#endif
