#ifndef RUKO_SIM_SIM_PATHS_H
#define RUKO_SIM_SIM_PATHS_H

// The Cartesian paths of the simulated arm, solved on its own chain (sim_kinematics.h):
//
//   line   the tool point on the straight line from where the arm is to the target, the orientation turning
//          evenly (slerp) from the start's to the target's;
//   arc    the tool point on the circle through the start, a via point and the end, from the start through the
//          via point to the end (or round the whole circle `loops` times, back to the start);
//   track  the tool point along the straight legs between the waypoints, each corner cut by a curve that stays
//          within the blend radius of its waypoint; the orientation turning evenly along each leg.
//
// Each is followed in small steps (kPathStep, kPathTurnStep), each solved from the one before, so the arm ends on
// the solution it reaches by moving along the path. A path is refused (false, a reason in *why) where a step
// cannot be solved (out of reach, or a singularity where a step would swing a joint by more than
// kPathStepJointLimit) or a joint would leave `range` on the way.

#include <array>
#include <string>
#include <vector>

#include "sim_state.h"

namespace ruko {
namespace sim {

constexpr double kPathStep = 0.002;          // m of the tool point between solved points
constexpr double kPathTurnStep = 0.0175;     // rad of the orientation between solved points (about 1 degree)
constexpr double kPathStepJointLimit = 0.2;  // rad a joint may move between two solved points

struct PathRequest {
  int model = 3;
  std::array<double, 3> tool{};                  // the tool point on the flange frame (m)
  std::array<double, 6> start{};                 // joints where the arm is
  std::vector<std::array<double, 6>> waypoints;  // joints of the path's points after the start; the last: the end
  double blendRadius = 0.0;                      // track: m
  int loops = 0;                                 // arc: 0 an arc; n > 0: n whole circles
};

struct SolvedPath {
  std::vector<std::array<double, 6>> joints;  // after the start, evenly spaced along the path; the last the end
  std::vector<size_t> reached;                // per waypoint: the index in `joints` where the arm passes it
  double length = 0.0;                        // m of the tool point
};

bool linePath(const PathRequest& request, const JointRange& range, SolvedPath* path, std::string* why);
bool arcPath(const PathRequest& request, const JointRange& range, SolvedPath* path, std::string* why);
bool trackPath(const PathRequest& request, const JointRange& range, SolvedPath* path, std::string* why);

}  // namespace sim
}  // namespace ruko

#endif  // RUKO_SIM_SIM_PATHS_H
