// Motion limits and force control: log in (which installs the controller's joint range for inverse
// kinematics when the controller has one enabled), print that range, set weaving and the regulate-speed mode and
// read the latter back, then switch force control on and read the tool's force sensor.
//
//   ruko_force_and_limits [host] [port]      (defaults 127.0.0.1 8899)

#include <cstdio>
#include <cstdlib>

#include "ruko_sdk/serviceinterface.h"

namespace rrn = ruko_robot_namespace;

namespace {

int check(const char* what, int code) {
  std::printf("%-32s %s\n", what,
              code == 0 ? "ok" : ServiceInterface::getErrDescByCode(static_cast<rrn::RobotErrorCode>(code)).c_str());
  return code;
}

constexpr double kDegrees = 57.29577951308232;

}  // namespace

int main(int argc, char** argv) {
  const char* host = argc > 1 ? argv[1] : "127.0.0.1";
  const int port = argc > 2 ? std::atoi(argv[2]) : 8899;

  ServiceInterface robot;
  if (check("login", robot.robotServiceLogin(host, port, "user", "password")) != 0) {
    return 1;
  }
  int failures = 0;

  // The software joint range the login read (and installed, when enabled).
  rrn::JointRangeOfMotion range{};
  failures += check("joint range", robot.robotServiceGetJointRangeOfMotion(range)) != 0;
  std::printf("  %s\n", range.enable ? "enabled: inverse kinematics keeps to it" : "not enabled");
  for (int joint = 0; joint < 6; ++joint) {
    std::printf("  joint %d  %8.2f .. %7.2f deg\n", joint + 1, range.rangeValues[joint].minValue * kDegrees,
                range.rangeValues[joint].maxValue * kDegrees);
  }

  // Weaving: a zig-zag of 3 mm amplitude every 5 mm along the path.
  const rrn::WeaveMove weave{true, 0, 0.005, 0.003, 0.0, 0.0};
  failures += check("weave on", robot.robotServiceSetWeaveMoveParameters(weave)) != 0;

  // Regulated speed: the controller's limits, read back.
  rrn::RegulateSpeedModeParamConfig_t limits{};
  for (int joint = 0; joint < 6; ++joint) {
    limits.maxJointVelocity[joint] = 1.5;
    limits.maxJointAcceleration[joint] = 6.0;
  }
  limits.maxTcpVelocity = 0.5;
  limits.maxTcpAcceleration = 2.0;
  failures += check("regulate-speed limits", robot.robotServiceSetRegulateSpeedModeParam(limits)) != 0;
  rrn::RegulateSpeedModeParamConfig_t back{};
  failures += check("read them back", robot.robotServiceGetRegulateSpeedModeParam(back)) != 0;
  std::printf("  TCP %.2f m/s, %.2f m/s^2; joint 1 %.2f rad/s\n", back.maxTcpVelocity, back.maxTcpAcceleration,
              back.maxJointVelocity[0]);
  if (back.maxTcpVelocity != limits.maxTcpVelocity || back.maxJointAcceleration[5] != limits.maxJointAcceleration[5]) {
    std::printf("  the controller reports other limits\n");
    ++failures;
  }
  failures += check("regulate-speed mode on", robot.robotServiceEnableRegulateSpeedMode(true)) != 0;
  failures += check("regulate-speed mode off", robot.robotServiceEnableRegulateSpeedMode(false)) != 0;

  // Force control: zero the sensor, switch the mode and the plan on (the plan waits 1 s first), read the sensor.
  failures += check("zero the force sensor", robot.robotServiceForceControlCalibrationZero()) != 0;
  failures += check("force-control mode on", robot.robotServicEnableForceControlModeService(true)) != 0;
  failures += check("force-controlled plan on", robot.robotServiceEnableForceControlPlan(true)) != 0;
  rrn::ForceSensorData sensor{};
  failures += check("tool force sensor", robot.robotServerGetToolForceSensorData(sensor)) != 0;
  std::printf("  force  %7.3f %7.3f %7.3f N\n  torque %7.3f %7.3f %7.3f Nm\n", sensor.data[0], sensor.data[1],
              sensor.data[2], sensor.data[3], sensor.data[4], sensor.data[5]);
  failures += check("force-controlled plan off", robot.robotServiceEnableForceControlPlan(false)) != 0;
  failures += check("force-control mode off", robot.robotServicEnableForceControlModeService(false)) != 0;

  robot.robotServiceLogout();
  std::printf("%s\n", failures == 0 ? "done" : "FAILED");
  return failures == 0 ? 0 : 1;
}
