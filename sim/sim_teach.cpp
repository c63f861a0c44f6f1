/*
 * Works out the joint path of a Cartesian teach jog. cartesianTeachPath first finds the three axes
 * of the teach frame on the base frame: fixed base axes, the tool's axes at the start pose, or a
 * user frame that userFrameAxes builds from three calibration waypoints through forward
 * kinematics. It then offsets or turns the start flange pose by a growing amount along or about
 * one of those axes, solving each pose by inverse kinematics seeded with the previous step's
 * joints. The jog ends at the first pose that has no solution or that would swing a joint too far,
 * and its time comes from how many steps were kept.
 */
#include "sim_teach.h"

#include <cmath>

#include "robotmovecondition.pb.h"
#include "sim_kinematics.h"
#include "sim_rotation.h"

namespace ruko {
namespace sim {

namespace {

namespace mc = ruko::robot::movecondition;

// Values of the request's coordinateSystemType.
constexpr int kBaseFrame = 0;
constexpr int kToolFrame = 1;
constexpr int kUserFrame = 2;
// Guards against normalising a near-zero vector, which would give an axis made of noise or of NaN.
constexpr double kDegenerate = 1e-6;  // m: user-frame points closer than this do not fix an axis

double norm(const double v[3]) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// Row-major rotation of a quaternion (w, x, y, z), normalised first; false when it is zero or not finite.
bool quaternionMatrix(double w, double x, double y, double z, double R[9]) {
  // The norm is checked before dividing, so a zero or NaN quaternion gives false rather than a
  // matrix of NaN.
  const double n = std::sqrt(w * w + x * x + y * y + z * z);
  if (!std::isfinite(n) || !(n > 0)) return false;
  w /= n;
  x /= n;
  y /= n;
  z /= n;
  const double m[9] = {1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * z * w,     2 * y * w + 2 * x * z,
                       2 * z * w + 2 * x * y,     1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * x * w,
                       2 * x * z - 2 * y * w,     2 * x * w + 2 * y * z,     1 - 2 * x * x - 2 * y * y};
  for (int i = 0; i < 9; ++i) R[i] = m[i];
  return true;
}

// Which axes the second and third calibration points fix, by method: (axis of point 2, axis of point 3's
// direction within the plane), 0 = x, 1 = y, 2 = z.
constexpr int kMethodAxes[9][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 0}, {2, 0}, {2, 1}};

// The user frame's axes on the base frame (axes[i] is axis i) from the request's calibration.
bool userFrameAxes(int model, const ruko::robot::common::RobotTeachMove& request, double axes[3][3], std::string* why) {
  if (request.calibrateroadpointvector_size() < 3) {
    *why = "a user-frame teach needs three calibration waypoints";
    return false;
  }
  // Only the first method counts; with none given, method 0 is used, so point 2 fixes x and point
  // 3 fixes y.
  const int method = request.calibratemathod_size() > 0 ? request.calibratemathod(0) : 0;
  if (method < 0 || method > 8) {
    *why = "unknown user-frame calibration method " + std::to_string(method);
    return false;
  }
  // The tool offset is rotated by each waypoint's flange rotation and added to the flange
  // position, so every calibration point is the touched tool point rather than the flange; with no
  // tool description the flange itself is used.
  double tool[3] = {0, 0, 0};
  if (request.toolinenddesc_size() > 0) {
    const auto& p = request.toolinenddesc(0).toolinendposition();
    tool[0] = p.x();
    tool[1] = p.y();
    tool[2] = p.z();
  }
  double points[3][3];
  for (int k = 0; k < 3; ++k) {
    const auto& waypoint = request.calibrateroadpointvector(k);
    if (waypoint.jointpos_size() != 6) {
      *why = "a user-frame calibration waypoint lacks its six joint angles";
      return false;
    }
    std::array<double, 6> joints{};
    for (int j = 0; j < 6; ++j) joints[static_cast<size_t>(j)] = waypoint.jointpos(j);
    double R[9], flange[3], offset[3];
    flangeFrame(model, joints, R, flange);
    apply3(R, tool, offset);
    for (int i = 0; i < 3; ++i) points[k][i] = flange[i] + offset[i];
  }
  const int first = kMethodAxes[method][0];
  const int second = kMethodAxes[method][1];
  // The three indices always sum to 3, so this gives the axis left over; for example method 4 is
  // (0, 2), so y is the third axis.
  const int third = 3 - first - second;
  double u[3], v[3];
  for (int i = 0; i < 3; ++i) {
    u[i] = points[1][i] - points[0][i];
    v[i] = points[2][i] - points[0][i];
  }
  const double lu = norm(u);
  if (!std::isfinite(lu) || !(lu > kDegenerate)) {
    *why = "the user frame's first two points coincide";
    return false;
  }
  for (double& x : u) x /= lu;
  // Gram-Schmidt: removing v's component along u leaves the in-plane direction perpendicular to
  // the first axis, which then fixes the second axis.
  const double along = v[0] * u[0] + v[1] * u[1] + v[2] * u[2];
  for (int i = 0; i < 3; ++i) v[i] -= along * u[i];
  const double lv = norm(v);
  if (!std::isfinite(lv) || !(lv > kDegenerate)) {
    *why = "the user frame's three points are on one line";
    return false;
  }
  for (double& x : v) x /= lv;
  for (int i = 0; i < 3; ++i) {
    axes[first][i] = u[i];
    axes[second][i] = v[i];
  }
  // Right-handed: x = y * z, y = z * x, z = x * y.
  cross(axes[(third + 1) % 3], axes[(third + 2) % 3], axes[third]);
  return true;
}

}  // namespace

bool cartesianTeachPath(int model, const ruko::robot::common::RobotTeachMove& request,
                        const std::array<double, 6>& start, TeachPath* path, std::string* why) {
  // Cleared first, so a false return leaves an empty path with zero seconds.
  path->joints.clear();
  path->seconds = 0;
  const auto& profile = request.move_profile();
  const int mode = profile.teachmode();
  // Linear modes are taken as MOV_X to MOV_Z and turns as ROT_X to ROT_Z, both in axis order; the
  // axis index below relies on this.
  if (mode < mc::MOV_X || mode > mc::ROT_Z) {
    *why = "not a Cartesian teach mode: " + std::to_string(mode);
    return false;
  }
  double startR[9], startFlange[3];
  flangeFrame(model, start, startR, startFlange);

  double axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const int frame = request.coordinatesystemtype();
  if (frame == kToolFrame) {
    const auto& o = profile.toolinendorientation();
    double toolR[9], R[9];
    if (!quaternionMatrix(o.w(), o.x(), o.y(), o.z(), toolR)) {
      *why = "the tool orientation is not a rotation";
      return false;
    }
    multiply3(startR, toolR, R);
    for (int i = 0; i < 3; ++i) {
      // Each column of the flange rotation times the tool rotation is one tool axis expressed on
      // the base frame.
      for (int k = 0; k < 3; ++k) axes[i][k] = R[3 * k + i];  // column i
    }
  } else if (frame == kUserFrame) {
    if (!userFrameAxes(model, request, axes, why)) return false;
  } else if (frame != kBaseFrame) {
    *why = "unknown teach frame type " + std::to_string(frame);
    return false;
  }

  const bool linear = mode <= mc::MOV_Z;
  const double* axis = axes[linear ? mode - mc::MOV_X : mode - mc::ROT_X];
  // Any value other than 1, including 0, jogs in the negative direction.
  const double sign = profile.circularlooptimes() == 1 ? 1.0 : -1.0;
  const double step = linear ? kTeachLinearStep : kTeachTurnStep;
  // Linear: 0.5 / 0.002 = 250 steps; turn: 3.0 / 0.0175 = 171.4, rounded to 171 steps.
  const int steps = static_cast<int>(std::lround((linear ? kTeachLinearTravel : kTeachTurnTravel) / step));
  const auto& t = profile.toolinendposition();
  const double tool[3] = {t.x(), t.y(), t.z()};

  std::array<double, 6> previous = start;
  for (int k = 1; k <= steps; ++k) {
    // Each amount is measured from the start pose, not from the previous step, so small errors do
    // not build up along the path.
    const double amount = sign * step * k;
    double R[9], flange[3];
    if (linear) {
      // A linear step keeps the start orientation and moves only the flange; because the
      // orientation is fixed, the tool centre point moves by the same amount.
      for (int i = 0; i < 9; ++i) R[i] = startR[i];
      for (int i = 0; i < 3; ++i) flange[i] = startFlange[i] + amount * axis[i];
    } else {
      turnAboutToolPoint(startR, startFlange, tool, axis, amount, R, flange);
    }
    std::array<double, 6> joints{};
    // Seeding with the previous joints keeps the solution on the same branch; a step with no
    // solution ends the path but keeps the steps already found.
    if (!flangeIkNear(model, R, flange, previous, &joints)) break;
    bool jump = false;
    // A jump means the solver moved to another branch or is near a singularity, so the path stops
    // before that step.
    for (size_t j = 0; j < 6; ++j) jump = jump || std::fabs(joints[j] - previous[j]) > kTeachStepJointLimit;
    if (jump) break;
    path->joints.push_back(joints);
    previous = joints;
  }
  // Time comes from the steps kept, not from the full travel: 250 linear steps × 0.002 m / 0.05
  // m/s = 10 s, and a path cut off after 100 steps takes 4 s.
  path->seconds = static_cast<double>(path->joints.size()) * step / (linear ? kTeachLinearSpeed : kTeachTurnSpeed);
  return true;
}

}  // namespace sim
}  // namespace ruko
