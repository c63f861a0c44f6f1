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

}  // namespace

FlangePose flangePose(int model, const std::array<double, 6>& joints) {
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
  return FlangePose{{pose[3], pose[7], pose[11]}, quaternionOf(pose)};
}

}  // namespace sim
}  // namespace ruko
