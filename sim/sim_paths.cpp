#include "sim_paths.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "sim_kinematics.h"
#include "sim_rotation.h"

namespace ruko {
namespace sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
// How far the solved end may lie from the target's joints and still be the target (rad).
constexpr double kSameEnd = 1e-4;

using Vec3 = std::array<double, 3>;
using Quat = std::array<double, 4>;  // w, x, y, z

// The tool point and the flange's orientation.
struct Pose {
  Vec3 point;
  Quat orientation;
};

Vec3 add(const Vec3& a, const Vec3& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vec3 sub(const Vec3& a, const Vec3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec3 scale(const Vec3& a, double s) {
  return {a[0] * s, a[1] * s, a[2] * s};
}
double dot(const Vec3& a, const Vec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double norm(const Vec3& a) {
  return std::sqrt(dot(a, a));
}
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec3 lerp(const Vec3& a, const Vec3& b, double s) {
  return add(a, scale(sub(b, a), s));
}

double quatDot(const Quat& a, const Quat& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

// The angle between two orientations (rad).
double turnAngle(const Quat& a, const Quat& b) {
  return 2.0 * std::acos(std::min(1.0, std::fabs(quatDot(a, b))));
}

Quat slerp(const Quat& a, Quat b, double s) {
  double d = quatDot(a, b);
  if (d < 0) {
    for (double& v : b) v = -v;
    d = -d;
  }
  Quat out{};
  if (d > 0.9995) {
    for (size_t i = 0; i < 4; ++i) out[i] = a[i] + s * (b[i] - a[i]);
  } else {
    const double theta = std::acos(d);
    const double wa = std::sin((1 - s) * theta) / std::sin(theta);
    const double wb = std::sin(s * theta) / std::sin(theta);
    for (size_t i = 0; i < 4; ++i) out[i] = wa * a[i] + wb * b[i];
  }
  const double n = std::sqrt(quatDot(out, out));
  for (double& v : out) v /= n;
  return out;
}

void matrixOf(const Quat& q, double R[9]) {
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  const double m[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),
                       2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
                       2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y)};
  std::copy(m, m + 9, R);
}

Pose toolPose(const PathRequest& request, const std::array<double, 6>& joints) {
  double R[9], flange[3], offset[3];
  flangeFrame(request.model, joints, R, flange);
  apply3(R, request.tool.data(), offset);
  return Pose{{flange[0] + offset[0], flange[1] + offset[1], flange[2] + offset[2]},
              flangePose(request.model, joints).quaternion};
}

// Samples of the path in order, the start left out, and the tool point's distance travelled.
struct Samples {
  std::vector<Pose> poses;
  std::vector<size_t> reached;  // per waypoint: the index of the sample where the path passes it
  double length = 0.0;
};

// A piece of the path: the pose at t in [0, 1], its length and turn (which decide how finely it is sampled).
void sample(Samples* samples, double length, double turn, const std::function<Pose(double)>& at) {
  const int steps =
      std::max(1, static_cast<int>(std::max(std::ceil(length / kPathStep), std::ceil(turn / kPathTurnStep))));
  for (int k = 1; k <= steps; ++k) samples->poses.push_back(at(static_cast<double>(k) / steps));
  samples->length += length;
}

// Follows the samples from the start, each solved from the one before; the last must be `end`.
bool follow(const PathRequest& request, const JointRange& range, const Samples& samples,
            const std::array<double, 6>& end, SolvedPath* path, std::string* why) {
  path->joints.clear();
  path->joints.reserve(samples.poses.size());
  std::array<double, 6> joints = request.start;
  for (const Pose& pose : samples.poses) {
    double R[9], offset[3];
    matrixOf(pose.orientation, R);
    apply3(R, request.tool.data(), offset);
    const double flange[3] = {pose.point[0] - offset[0], pose.point[1] - offset[1], pose.point[2] - offset[2]};
    std::array<double, 6> next{};
    if (!flangeIkNear(request.model, R, flange, joints, &next)) {
      *why = "the path leaves the arm's reach";
      return false;
    }
    for (size_t j = 0; j < 6; ++j) {
      if (std::fabs(next[j] - joints[j]) > kPathStepJointLimit) {
        *why = "the path passes a singularity";
        return false;
      }
    }
    if (!range.contains(next)) {
      *why = "the path leaves the joint range";
      return false;
    }
    joints = next;
    path->joints.push_back(next);
  }
  for (size_t j = 0; j < 6; ++j) {
    if (!(std::fabs(joints[j] - end[j]) <= kSameEnd)) {
      *why = "the path ends in another configuration of the arm than its target";
      return false;
    }
  }
  if (!path->joints.empty()) path->joints.back() = end;
  path->reached = samples.reached;
  path->length = samples.length;
  return true;
}

}  // namespace

bool linePath(const PathRequest& request, const JointRange& range, SolvedPath* path, std::string* why) {
  if (request.waypoints.empty()) {
    *why = "no target";
    return false;
  }
  const Pose from = toolPose(request, request.start);
  const Pose to = toolPose(request, request.waypoints.back());
  Samples samples;
  sample(&samples, norm(sub(to.point, from.point)), turnAngle(from.orientation, to.orientation), [&](double t) {
    return Pose{lerp(from.point, to.point, t), slerp(from.orientation, to.orientation, t)};
  });
  samples.reached.assign(request.waypoints.size(), samples.poses.size() - 1);
  return follow(request, range, samples, request.waypoints.back(), path, why);
}

bool arcPath(const PathRequest& request, const JointRange& range, SolvedPath* path, std::string* why) {
  if (request.waypoints.size() < 2) {
    *why = "an arc needs a via point and an end";
    return false;
  }
  const Pose start = toolPose(request, request.start);
  const Pose via = toolPose(request, request.waypoints[request.waypoints.size() - 2]);
  const Pose end = toolPose(request, request.waypoints.back());
  // The circle through the three points: its centre, radius, and a basis (u, v) of its plane with the start on u.
  const Vec3 a = sub(via.point, start.point);
  const Vec3 b = sub(end.point, start.point);
  const Vec3 normal = cross(a, b);
  const double n2 = dot(normal, normal);
  if (!(n2 > 1e-12)) {
    *why = "the arc's points lie on a line";
    return false;
  }
  const Vec3 centre =
      add(start.point,
          scale(add(scale(cross(normal, a), dot(b, b)), scale(cross(b, normal), dot(a, a))), 1.0 / (2.0 * n2)));
  const double radius = norm(sub(start.point, centre));
  const Vec3 u = scale(sub(start.point, centre), 1.0 / radius);
  const Vec3 v = cross(scale(normal, 1.0 / std::sqrt(n2)), u);
  const auto angleOf = [&](const Vec3& point) {
    const Vec3 d = sub(point, centre);
    double angle = std::atan2(dot(d, v), dot(d, u));
    if (angle < 0) angle += 2 * kPi;
    return angle;
  };
  const bool circle = request.loops > 0;
  const double sweep = circle ? 2 * kPi * request.loops : angleOf(end.point);
  const Quat endOrientation = circle ? start.orientation : end.orientation;
  Samples samples;
  sample(&samples, radius * sweep, turnAngle(start.orientation, endOrientation), [&](double t) {
    const double angle = sweep * t;
    const Vec3 point = add(centre, add(scale(u, radius * std::cos(angle)), scale(v, radius * std::sin(angle))));
    return Pose{point, slerp(start.orientation, endOrientation, t)};
  });
  samples.reached.assign(request.waypoints.size(), samples.poses.size() - 1);
  if (!circle) {
    samples.reached[request.waypoints.size() - 2] =
        static_cast<size_t>(angleOf(via.point) / sweep * static_cast<double>(samples.poses.size() - 1));
  }
  return follow(request, range, samples, circle ? request.start : request.waypoints.back(), path, why);
}

bool trackPath(const PathRequest& request, const JointRange& range, SolvedPath* path, std::string* why) {
  if (request.waypoints.empty()) {
    *why = "no target";
    return false;
  }
  // The corners: the start, then each waypoint that lies apart from the one before (a first waypoint where the
  // arm already is adds nothing), with the waypoint indices each stands for.
  std::vector<Pose> corners{toolPose(request, request.start)};
  std::vector<std::vector<size_t>> standsFor{{}};
  for (size_t i = 0; i < request.waypoints.size(); ++i) {
    const Pose pose = toolPose(request, request.waypoints[i]);
    if (norm(sub(pose.point, corners.back().point)) < 1e-6 &&
        turnAngle(pose.orientation, corners.back().orientation) < 1e-6) {
      standsFor.back().push_back(i);
      continue;
    }
    corners.push_back(pose);
    standsFor.push_back({i});
  }
  Samples samples;
  std::vector<size_t> reached(request.waypoints.size(), 0);
  for (size_t i : standsFor[0]) reached[i] = 0;
  const size_t legs = corners.size() - 1;
  if (legs == 0) {
    samples.poses.push_back(corners[0]);
    samples.reached = reached;
    return follow(request, range, samples, request.waypoints.back(), path, why);
  }
  std::vector<double> legLength(legs);
  for (size_t i = 0; i < legs; ++i) legLength[i] = norm(sub(corners[i + 1].point, corners[i].point));
  // How far before and after each inner corner its blend begins and ends.
  std::vector<double> cut(corners.size(), 0.0);
  for (size_t i = 1; i < legs; ++i) {
    const double radius = request.blendRadius > 0 && std::isfinite(request.blendRadius) ? request.blendRadius : 0.0;
    cut[i] = std::min({radius, legLength[i - 1] / 2, legLength[i] / 2});
  }
  // The pose on leg i at distance s from its first corner.
  const auto onLeg = [&](size_t i, double s) {
    const double t = legLength[i] > 0 ? s / legLength[i] : 1.0;
    return Pose{lerp(corners[i].point, corners[i + 1].point, t),
                slerp(corners[i].orientation, corners[i + 1].orientation, t)};
  };
  for (size_t i = 0; i < legs; ++i) {
    const double from = cut[i];
    const double to = legLength[i] - cut[i + 1];
    const Pose a = onLeg(i, from);
    const Pose b = onLeg(i, to);
    sample(&samples, to - from, turnAngle(a.orientation, b.orientation),
           [&](double t) { return onLeg(i, from + t * (to - from)); });
    if (i + 1 < legs && cut[i + 1] > 0) {
      // The corner cut by a quadratic curve from b to the same distance past the corner, the corner its control
      // point: its nearest approach to the corner is a quarter of the way there, within the blend radius.
      const Pose after = onLeg(i + 1, cut[i + 1]);
      const Vec3 corner = corners[i + 1].point;
      const size_t begins = samples.poses.size();
      sample(&samples, 2 * cut[i + 1], turnAngle(b.orientation, after.orientation), [&](double t) {
        const Vec3 point =
            add(add(scale(b.point, (1 - t) * (1 - t)), scale(corner, 2 * t * (1 - t))), scale(after.point, t * t));
        return Pose{point, slerp(b.orientation, after.orientation, t)};
      });
      for (size_t w : standsFor[i + 1]) reached[w] = begins + (samples.poses.size() - begins) / 2;
    } else {
      for (size_t w : standsFor[i + 1]) reached[w] = samples.poses.size() - 1;
    }
  }
  samples.reached = reached;
  return follow(request, range, samples, request.waypoints.back(), path, why);
}

}  // namespace sim
}  // namespace ruko
