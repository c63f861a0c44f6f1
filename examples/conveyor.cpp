// Conveyor tracking: configure the conveyor and the tracking window, start the belt, hand two detected
// objects to the controller's tracking queue, then read the encoder twice and print how far the belt moved.
//
//   ruko_conveyor [host] [port]      (defaults 127.0.0.1 8899)

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ruko_sdk/serviceinterface.h"

namespace rrn = ruko_robot_namespace;

namespace {

int check(const char* what, int code) {
  std::printf("%-32s %s\n", what,
              code == 0 ? "ok" : ServiceInterface::getErrDescByCode(static_cast<rrn::RobotErrorCode>(code)).c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const char* host = argc > 1 ? argv[1] : "127.0.0.1";
  const int port = argc > 2 ? std::atoi(argv[2]) : 8899;
  constexpr double kBeltSpeed = 0.2;           // m/s
  constexpr uint32_t kCountsPerMetre = 50000;  // the encoder's resolution

  ServiceInterface robot;
  if (check("login", robot.robotServiceLogin(host, port, "user", "password")) != 0) {
    return 1;
  }
  int failures = 0;

  // The belt and its encoder.
  failures += check("direction", robot.robotServiceSetConveyorDir(1)) != 0;
  failures += check("belt speed", robot.robotServiceSetConveyorVelc(kBeltSpeed)) != 0;
  failures += check("counts per metre", robot.robotServiceSetEncoderValPerMeter(kCountsPerMetre)) != 0;
  failures += check("encoder reset", robot.robotServiceSetConveyorEncoderReset()) != 0;

  // Where the robot picks up: the camera's pose, the start window, the tracking range and the limits.
  rrn::RobotCameraCalib camera{{0.45, 0.0, 0.8}, {0.0, 1.0, 0.0, 0.0}};  // looking down on the belt
  failures += check("camera", robot.robotServiceSetRobotCameraCalib(camera)) != 0;
  rrn::ToolInEndDesc gripper{{0.0, 0.0, 0.12}, {1.0, 0.0, 0.0, 0.0}};
  failures += check("tracking tool", robot.robotServiceSetRobotTool(gripper)) != 0;
  failures += check("start window upstream", robot.robotServiceSetStartWindowUpstream(0.25)) != 0;
  failures += check("start window downstream", robot.robotServiceSetStartWindowDownstream(0.05)) != 0;
  failures += check("track downstream", robot.robotServiceSetConveyorTrackDownstream(0.6)) != 0;
  failures += check("tracking max speed", robot.robotServiceSetRobotConveyorTrackMaxVelc(0.5)) != 0;
  failures += check("tracking max acceleration", robot.robotServiceSetRobotConveyorTrackMaxAcc(2.0)) != 0;
  failures += check("system delay", robot.robotServiceSetRobotConveyorSystemDelay(0.02)) != 0;

  failures += check("conveyor startup", robot.robotServiceSetConveyorStartup()) != 0;
  failures += check("tracking on", robot.robotServiceEnableConveyorTrack()) != 0;

  // Two objects the camera saw, each with the encoder count at the moment of the picture as its timestamp.
  const rrn::Pos objects[2] = {{0.42, -0.05, 0.02}, {0.47, 0.06, 0.02}};
  const rrn::Ori upright{1.0, 0.0, 0.0, 0.0};
  for (const rrn::Pos& object : objects) {
    int seenAt = 0;
    failures += check("encoder at the picture", robot.robotServiceGetConveyorEncoderVal(seenAt)) != 0;
    failures += check("queue object", robot.robotServiceAppendObject2ConveyorTrackQueue(
                                          object, upright, static_cast<uint32_t>(seenAt))) != 0;
  }

  int first = 0;
  int second = 0;
  failures += check("encoder", robot.robotServiceGetConveyorEncoderVal(first)) != 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  failures += check("encoder again", robot.robotServiceGetConveyorEncoderVal(second)) != 0;
  const double travelled = static_cast<double>(second - first) / kCountsPerMetre;
  std::printf("  encoder %d -> %d: the belt moved %.4f m\n", first, second, travelled);
  if (!(travelled > 0.0)) {
    std::printf("  the belt did not move\n");
    ++failures;
  }

  failures += check("conveyor stop", robot.robotServiceSetConveyorStop()) != 0;
  check("logout", robot.robotServiceLogout());
  return failures == 0 ? 0 : 1;
}
