#include "sim_rotation.h"

#include <cmath>

#include "kinematics/kinematic_store.h"
#include "kinematics/our_alg.h"
#include "kinematics/robot_models.h"
#include "robotmovecondition.pb.h"

namespace ruko {
namespace sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kReachTolerance = 1e-6;  // m between the solution's flange and the rotated one

// The model's nominal lengths, as the simulator reports them at login; the process-wide kinematic store is
// the client's and is left alone.
KinematicParams paramsOf(int model) {
  const RobotLengthRow* row = findLengthRow(model);
  const RobotLengthRow& r = row != nullptr ? *row : defaultLengthRow();
  KinematicParams params;
  setDhParaLen(params, model, r.a2, r.a3, r.d1, r.d2, r.d5, r.d6, r.d4);
  return params;
}

// Public joint angles to the closed form's internal ones and back: q = -theta.
void negate(const double* in, double* out) {
  for (int i = 0; i < 6; ++i) out[i] = -in[i];
}

void multiply(const double* A, const double* B, double* out) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[3 * r + c] = A[3 * r] * B[c] + A[3 * r + 1] * B[3 + c] + A[3 * r + 2] * B[6 + c];
  }
}

void apply(const double* R, const double* v, double* out) {
  for (int r = 0; r < 3; ++r) out[r] = R[3 * r] * v[0] + R[3 * r + 1] * v[1] + R[3 * r + 2] * v[2];
}

}  // namespace

bool isRotationMove(const ruko::robot::common::RobotMove& request) {
  const auto& profile = request.move_profile();
  return profile.movemode() == ruko::robot::movecondition::MODEL &&
         profile.teachmode() == ruko::robot::movecondition::ROT_Y && request.roadpointvector_size() == 1;
}

void flangeFrame(int model, const std::array<double, 6>& joints, double R[9], double position[3]) {
  const KinematicParams params = paramsOf(model);
  double q[6];
  negate(joints.data(), q);
  computeFkClosedForm(params, q, position, R);
}

bool nearestFlangeIk(int model, const double R[9], const double position[3], const std::array<double, 6>& near,
                     std::array<double, 6>* joints) {
  const KinematicParams params = paramsOf(model);
  double q[6];
  negate(near.data(), q);
  // The closed form works on its rotation and position in place: it gets copies.
  double rotation[9];
  double target[3];
  for (int i = 0; i < 9; ++i) rotation[i] = R[i];
  for (int i = 0; i < 3; ++i) target[i] = position[i];
  const double* wanted = position;
  double solutions[6][8];
  const int count = computeIkClosedForm(params, q, rotation, target, solutions);
  double best = 0;
  bool found = false;
  for (int k = 0; k < count; ++k) {
    std::array<double, 6> candidate{};
    double distance = 0;
    for (int j = 0; j < 6; ++j) {
      const double v = -solutions[j][k];
      const double from = near[static_cast<size_t>(j)];
      candidate[static_cast<size_t>(j)] = from + std::remainder(v - from, 2 * kPi);
      distance += std::fabs(candidate[static_cast<size_t>(j)] - from);
    }
    double check[6];
    negate(candidate.data(), check);
    double reached[3];
    computeFkPositionClosedForm(params, check, reached);
    const double dx = reached[0] - wanted[0], dy = reached[1] - wanted[1], dz = reached[2] - wanted[2];
    if (!(std::sqrt(dx * dx + dy * dy + dz * dz) <= kReachTolerance)) continue;
    if (!found || distance < best) {
      best = distance;
      *joints = candidate;
      found = true;
    }
  }
  return found;
}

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

void multiply3(const double* A, const double* B, double* out) { multiply(A, B, out); }

void apply3(const double* R, const double* v, double* out) { apply(R, v, out); }

bool rotationTarget(int model, const ruko::robot::common::RobotMove& request, const std::array<double, 6>& start,
                    std::array<double, 6>* target) {
  const auto& carried = request.roadpointvector(0).orientation();
  const double angle = carried.w();
  double axis[3] = {carried.x(), carried.y(), carried.z()};
  const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  if (!std::isfinite(angle) || !std::isfinite(length) || !(length > 0)) return false;
  for (double& a : axis) a /= length;

  double flange[3];
  double R[9];
  flangeFrame(model, start, R, flange);
  double turn[9];
  axisTurn(axis, angle, turn);
  // The tool point stays where it is: the flange moves by the tool offset before less after the turn.
  const auto& toolPosition = request.move_profile().toolinendposition();
  const double tool[3] = {toolPosition.x(), toolPosition.y(), toolPosition.z()};
  double toolOffset[3];
  apply(R, tool, toolOffset);
  double rotated[9];
  multiply(turn, R, rotated);
  double newToolOffset[3];
  apply(rotated, tool, newToolOffset);
  double position[3];
  for (int i = 0; i < 3; ++i) position[i] = flange[i] + toolOffset[i] - newToolOffset[i];
  return nearestFlangeIk(model, rotated, position, start, target);
}

}  // namespace sim
}  // namespace ruko
