// Two arms of different models in one process: each connection's own kinematics object computes its arm's
// poses, checked against the pose each controller reports for the same joint angles.
//   ruko_two_arms host1 port1 host2 port2
// Uses only the installed public headers. Exits with 0 when every check passes.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ruko_sdk/serviceinterface.h"

using namespace ruko_robot_namespace;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kTolerance = 1e-9;  // metres, and quaternion components

struct Arm {
  const char* label;
  ServiceInterface robot;
  ruko::ArmKinematics kinematics;
};

// Largest component difference of two poses; the quaternions' common sign ambiguity does not count.
double poseDeviation(const wayPoint_S& a, const wayPoint_S& b) {
  const Pos& p = a.cartPos.position;
  const Pos& r = b.cartPos.position;
  const Ori& q = a.orientation;
  const Ori& s = b.orientation;
  const double sign = q.w * s.w + q.x * s.x + q.y * s.y + q.z * s.z < 0 ? -1.0 : 1.0;
  const double d[7] = {p.x - r.x,        p.y - r.y,        p.z - r.z,       q.w - sign * s.w,
                       q.x - sign * s.x, q.y - sign * s.y, q.z - sign * s.z};
  double worst = 0;
  for (double v : d) worst = std::fmax(worst, std::fabs(v));
  return worst;
}

bool login(Arm& arm, const char* host, int port) {
  const int rc = arm.robot.robotServiceLogin(host, port, "user", "password");
  if (rc != ErrnoSucc) {
    std::printf("%s: login to %s:%d failed: %d\n", arm.label, host, port, rc);
    return false;
  }
  arm.kinematics = arm.robot.kinematics();
  if (!arm.kinematics.isValid()) {
    std::printf("%s: the connection reports no arm model\n", arm.label);
    return false;
  }
  const RobotDhPara dh = arm.kinematics.dhPara();
  std::printf("%s: %s (type %d), upper arm %.4f m, forearm %.4f m\n", arm.label, arm.kinematics.modelName().c_str(),
              arm.kinematics.robotType(), dh.A3, dh.A4);
  return true;
}

// The arm's own forward kinematics against its controller's pose, and back through its inverse kinematics.
bool check(Arm& arm, const double* joints) {
  wayPoint_S own{};
  int rc = arm.kinematics.forwardKinematics(joints, 6, own);
  if (rc != ErrnoSucc) {
    std::printf("%s: forward kinematics failed: %d\n", arm.label, rc);
    return false;
  }
  wayPoint_S request{};
  for (int j = 0; j < 6; ++j) request.jointpos[j] = joints[j];
  request.orientation.w = 1;
  wayPoint_S controller{};
  rc = arm.robot.robotServiceGetCorrectedWaypoint(request, controller);
  if (rc != ErrnoSucc) {
    std::printf("%s: the controller's pose could not be read: %d\n", arm.label, rc);
    return false;
  }
  const double deviation = poseDeviation(own, controller);
  std::printf("%s: flange (%.4f, %.4f, %.4f) m, controller deviation %.1e\n", arm.label, own.cartPos.position.x,
              own.cartPos.position.y, own.cartPos.position.z, deviation);
  if (!(deviation <= kTolerance)) return false;

  wayPoint_S solved{};
  rc = arm.kinematics.inverseKinematics(joints, own.cartPos.position, own.orientation, solved);
  double worst = 0;
  for (int j = 0; j < 6; ++j) worst = std::fmax(worst, std::fabs(solved.jointpos[j] - joints[j]));
  if (rc != ErrnoSucc || !(worst <= 1e-9)) {
    std::printf("%s: inverse kinematics did not return the joint angles: %d, %.1e rad\n", arm.label, rc, worst);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::printf("usage: %s host1 port1 host2 port2\n", argv[0]);
    return 2;
  }
  Arm arms[2] = {{"arm 1", {}, {}}, {"arm 2", {}, {}}};
  bool ok = login(arms[0], argv[1], std::atoi(argv[2])) && login(arms[1], argv[3], std::atoi(argv[4]));

  const double poses[3][6] = {{10 * kDeg, -20 * kDeg, 70 * kDeg, 30 * kDeg, 90 * kDeg, 15 * kDeg},
                              {-35 * kDeg, 15 * kDeg, 100 * kDeg, -20 * kDeg, 60 * kDeg, -80 * kDeg},
                              {80 * kDeg, -45 * kDeg, 30 * kDeg, 45 * kDeg, -70 * kDeg, 120 * kDeg}};
  for (Arm& arm : arms) {
    for (const auto& joints : poses) ok = ok && check(arm, joints);
  }

  // The static kinematics keep the first login's model: for the second arm they are only right when both
  // arms are of the same model.
  if (ok) {
    wayPoint_S processWide{};
    wayPoint_S own{};
    ServiceInterface::robotServiceRobotFk(poses[0], 6, processWide);
    arms[1].kinematics.forwardKinematics(poses[0], 6, own);
    std::printf("arm 2: the process-wide kinematics (%s) would be off by %.3f m\n",
                arms[0].kinematics.modelName().c_str(), poseDeviation(own, processWide));
  }

  for (Arm& arm : arms) arm.robot.robotServiceLogout();
  std::printf(ok ? "both arms checked\n" : "FAILED\n");
  return ok ? 0 : 1;
}
