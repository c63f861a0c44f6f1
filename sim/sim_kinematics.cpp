#include "sim_kinematics.h"

#include <algorithm>
#include <cmath>

#include "kinematics/robot_models.h"

namespace ruko {
namespace sim {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Homogeneous 4x4 transform, row-major.
using Mat4 = std::array<double, 16>;

Mat4 multiply(const Mat4& a, const Mat4& b) {
  Mat4 out{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[4 * r + k] * b[4 * k + c];
      out[4 * r + c] = sum;
    }
  }
  return out;
}

Mat4 rotX(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1};
}

Mat4 rotZ(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Mat4 translate(double x, double y, double z) {
  return {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1};
}

// Quaternion of a rotation (Shepperd: from the largest of the trace and the diagonal), sign chosen w >= 0.
std::array<double, 4> quaternionOf(const Mat4& m) {
  const double r00 = m[0], r01 = m[1], r02 = m[2];
  const double r10 = m[4], r11 = m[5], r12 = m[6];
  const double r20 = m[8], r21 = m[9], r22 = m[10];
  const double trace = r00 + r11 + r22;
  std::array<double, 4> q{};
  if (trace >= std::max({r00, r11, r22})) {
    const double s = 2 * std::sqrt(1 + trace);
    q = {s / 4, (r21 - r12) / s, (r02 - r20) / s, (r10 - r01) / s};
  } else if (r00 >= r11 && r00 >= r22) {
    const double s = 2 * std::sqrt(1 + r00 - r11 - r22);
    q = {(r21 - r12) / s, s / 4, (r01 + r10) / s, (r02 + r20) / s};
  } else if (r11 >= r22) {
    const double s = 2 * std::sqrt(1 + r11 - r00 - r22);
    q = {(r02 - r20) / s, (r01 + r10) / s, s / 4, (r12 + r21) / s};
  } else {
    const double s = 2 * std::sqrt(1 + r22 - r00 - r11);
    q = {(r10 - r01) / s, (r02 + r20) / s, (r12 + r21) / s, s / 4};
  }
  if (q[0] < 0) {
    for (double& v : q) v = -v;
  }
  return q;
}

// The flange's transform on the base frame at public joint angles, nominal lengths.
Mat4 chain(int model, const std::array<double, 6>& joints) {
  const RobotLengthRow* row = findLengthRow(model);
  const RobotLengthRow& l = row != nullptr ? *row : defaultLengthRow();
  // Per joint: offset of the joint angle, twist, link length, link offset (the joint-2 offset is the shoulder
  // offset d2 of the row).
  const double offset[6] = {kPi, -kPi / 2, 0, -kPi / 2, 0, 0};
  const double twist[6] = {0, -kPi / 2, kPi, kPi, -kPi / 2, kPi / 2};
  const double length[6] = {0, 0, l.a2, l.a3, 0, 0};
  const double linkOffset[6] = {l.d1, l.d2, 0, 0, l.d5, l.d6};
  Mat4 pose = translate(0, 0, 0);
  for (int i = 0; i < 6; ++i) {
    const Mat4 link =
        multiply(multiply(rotX(twist[i]), translate(length[i], 0, 0)),
                 multiply(rotZ(offset[i] + joints[static_cast<size_t>(i)]), translate(0, 0, linkOffset[i])));
    pose = multiply(pose, link);
  }
  return pose;
}

// What turns rotation `from` into `to` (both row-major 3x3 parts of transforms), as a rotation vector on the
// base frame: exact for small turns, which is all the solver below asks of it.
std::array<double, 3> turnBetween(const Mat4& from, const Mat4& to) {
  std::array<double, 3> w{};
  for (int c = 0; c < 3; ++c) {
    const double a[3] = {from[c], from[4 + c], from[8 + c]};
    const double b[3] = {to[c], to[4 + c], to[8 + c]};
    w[0] += 0.5 * (a[1] * b[2] - a[2] * b[1]);
    w[1] += 0.5 * (a[2] * b[0] - a[0] * b[2]);
    w[2] += 0.5 * (a[0] * b[1] - a[1] * b[0]);
  }
  return w;
}

// Solves the 6x6 system A x = b in place (Gaussian elimination, partial pivoting); false when it is singular.
bool solve6(double A[6][6], double b[6], double x[6]) {
  for (int col = 0; col < 6; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 6; ++r) {
      if (std::fabs(A[r][col]) > std::fabs(A[pivot][col])) pivot = r;
    }
    if (!(std::fabs(A[pivot][col]) > 1e-300)) return false;
    if (pivot != col) {
      for (int c = 0; c < 6; ++c) std::swap(A[col][c], A[pivot][c]);
      std::swap(b[col], b[pivot]);
    }
    for (int r = col + 1; r < 6; ++r) {
      const double f = A[r][col] / A[col][col];
      for (int c = col; c < 6; ++c) A[r][c] -= f * A[col][c];
      b[r] -= f * b[col];
    }
  }
  for (int r = 5; r >= 0; --r) {
    double sum = b[r];
    for (int c = r + 1; c < 6; ++c) sum -= A[r][c] * x[c];
    x[r] = sum / A[r][r];
  }
  return true;
}

}  // namespace

FlangePose flangePose(int model, const std::array<double, 6>& joints) {
  const Mat4 pose = chain(model, joints);
  return FlangePose{{pose[3], pose[7], pose[11]}, quaternionOf(pose)};
}

void flangeFrame(int model, const std::array<double, 6>& joints, double R[9], double position[3]) {
  const Mat4 pose = chain(model, joints);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) R[3 * r + c] = pose[4 * r + c];
    position[r] = pose[4 * r + 3];
  }
}

bool flangeIkNear(int model, const double R[9], const double position[3], const std::array<double, 6>& near,
                  std::array<double, 6>* joints) {
  constexpr int kIterations = 60;
  constexpr double kStep = 1e-7;        // rad, for the finite-difference Jacobian
  constexpr double kDamping = 1e-10;    // keeps a step finite next to a singularity
  constexpr double kLongestStep = 0.3;  // rad per iteration, so a step cannot jump to another branch
  constexpr double kReached = 1e-11;    // m and rad
  Mat4 target{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) target[4 * r + c] = R[3 * r + c];
    target[4 * r + 3] = position[r];
  }
  target[15] = 1;
  std::array<double, 6> q = near;
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    const Mat4 now = chain(model, q);
    const std::array<double, 3> turn = turnBetween(now, target);
    double error[6] = {target[3] - now[3], target[7] - now[7], target[11] - now[11], turn[0], turn[1], turn[2]};
    double largest = 0;
    for (double e : error) largest = std::max(largest, std::fabs(e));
    if (!std::isfinite(largest)) return false;
    if (largest < kReached) {
      *joints = q;
      return true;
    }
    double J[6][6];
    for (size_t j = 0; j < 6; ++j) {
      std::array<double, 6> moved = q;
      moved[j] += kStep;
      const Mat4 m = chain(model, moved);
      const std::array<double, 3> w = turnBetween(now, m);
      const double column[6] = {m[3] - now[3], m[7] - now[7], m[11] - now[11], w[0], w[1], w[2]};
      for (int r = 0; r < 6; ++r) J[r][j] = column[r] / kStep;
    }
    // Damped least squares: (J^T J + damping) dq = J^T error.
    double A[6][6], b[6], dq[6];
    for (int r = 0; r < 6; ++r) {
      b[r] = 0;
      for (int k = 0; k < 6; ++k) b[r] += J[k][r] * error[k];
      for (int c = 0; c < 6; ++c) {
        A[r][c] = r == c ? kDamping : 0;
        for (int k = 0; k < 6; ++k) A[r][c] += J[k][r] * J[k][c];
      }
    }
    if (!solve6(A, b, dq)) return false;
    double longest = 0;
    for (double d : dq) longest = std::max(longest, std::fabs(d));
    const double scale = longest > kLongestStep ? kLongestStep / longest : 1.0;
    for (size_t j = 0; j < 6; ++j) q[j] += scale * dq[j];
  }
  return false;
}

}  // namespace sim
}  // namespace ruko
