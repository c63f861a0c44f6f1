/*
 * Turns a rotation move into the joint angles that end it, on the simulator's own chain.
 * isRotationMove recognises such a move; rotationTarget reads the angle and axis from its single
 * waypoint, takes the flange frame at the start joints and splits the turn into steps of at most
 * kRotationStep. For each step, turnAboutToolPoint (built on axisTurn, multiply3 and apply3) gives
 * the flange pose that keeps the tool point fixed, and flangeIkNear solves that pose starting from
 * the joints of the step before.
 */
#include "sim_rotation.h"

#include <algorithm>
#include <cmath>

#include "robotmovecondition.pb.h"
#include "sim_kinematics.h"

namespace ruko {
namespace sim {

namespace {

// The turn is followed in steps no larger than this (rad), each solved from the one before.
constexpr double kRotationStep = 0.05;

}  // namespace

// The axis must be of unit length for the result to be a rotation; rotationTarget normalises it
// before any call.
void axisTurn(const double axis[3], double angle, double turn[9]) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double t = 1 - c;
  const double x = axis[0], y = axis[1], z = axis[2];
  const double m[9] = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y,  //
                       t * x * y + s * z, t * y * y + c,     t * y * z - s * x,  //
                       t * x * z - s * y, t * y * z + s * x, t * z * z + c};
  for (int i = 0; i < 9; ++i) turn[i] = m[i];
}

void multiply3(const double* A, const double* B, double* out) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[3 * r + c] = A[3 * r] * B[c] + A[3 * r + 1] * B[3 + c] + A[3 * r + 2] * B[6 + c];
  }
}

void apply3(const double* R, const double* v, double* out) {
  for (int r = 0; r < 3; ++r) out[r] = R[3 * r] * v[0] + R[3 * r + 1] * v[1] + R[3 * r + 2] * v[2];
}

void turnAboutToolPoint(const double R[9], const double flange[3], const double tool[3], const double axis[3],
                        double angle, double turnedR[9], double turnedFlange[3]) {
  double turn[9], before[3], after[3];
  axisTurn(axis, angle, turn);
  multiply3(turn, R, turnedR);
  apply3(R, tool, before);
  apply3(turnedR, tool, after);
  // The tool point on the base frame is flange + R·tool, and it must not move, so the new flange
  // is flange + R·tool − turnedR·tool. At angle 0, turnedR equals R and the flange is unchanged.
  for (int i = 0; i < 3; ++i) turnedFlange[i] = flange[i] + before[i] - after[i];
}

bool isRotationMove(const ruko::robot::common::RobotMove& request) {
  const auto& profile = request.move_profile();
  return profile.movemode() == ruko::robot::movecondition::MODEL &&
         profile.teachmode() == ruko::robot::movecondition::ROT_Y && request.roadpointvector_size() == 1;
}

bool rotationTarget(int model, const ruko::robot::common::RobotMove& request, const std::array<double, 6>& start,
                    std::array<double, 6>* target) {
  const auto& carried = request.roadpointvector(0).orientation();
  const double angle = carried.w();
  double axis[3] = {carried.x(), carried.y(), carried.z()};
  const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  // Refuses the move before the division below, so a zero axis never divides by zero and a NaN
  // never reaches the solver.
  if (!std::isfinite(angle) || !std::isfinite(length) || !(length > 0)) return false;
  for (double& a : axis) a /= length;

  double R[9], flange[3];
  flangeFrame(model, start, R, flange);
  const auto& toolPosition = request.move_profile().toolinendposition();
  const double tool[3] = {toolPosition.x(), toolPosition.y(), toolPosition.z()};
  // Followed from the start in small steps, so the arm ends on the solution it reaches by turning.
  const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(angle) / kRotationStep)));
  std::array<double, 6> joints = start;
  // Each step turns the start frame by the cumulative angle·k/steps instead of compounding small
  // turns, so rounding does not build up. For example, 0.12 rad gives ceil(2.4) = 3 steps of 0.04,
  // and an angle of 0 still gives one step.
  for (int k = 1; k <= steps; ++k) {
    double turnedR[9], turnedFlange[3];
    turnAboutToolPoint(R, flange, tool, axis, angle * k / steps, turnedR, turnedFlange);
    // Passing `joints` as both the seed and the output is fine: the solver copies the seed first
    // and writes the output only on success.
    if (!flangeIkNear(model, turnedR, turnedFlange, joints, &joints)) return false;
  }
  *target = joints;
  return true;
}

}  // namespace sim
}  // namespace ruko
