#ifndef RUKO_SIM_SIM_STATE_H
#define RUKO_SIM_SIM_STATE_H

// The simulated arm's whole state as the request handlers (sim_handlers.h) read and change it, and the
// helpers that derive values from it. Private to sim/.

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "server.h"
#include "simulator.h"

namespace ruko {
namespace sim {

// Everything the arm knows. Guarded by the simulator's state mutex.
struct SimState {
  ArmState arm;
  int versionCode = 0;  // major * 1,000,000 + minor * 1,000 + patch of the version text

  // Settings held as serialised messages, each in the form its set request carries.
  std::string tcpParam;         // RobotTcpParam
  std::string toolDynamics;     // ToolDynamicsParam
  std::string safetyConfig;     // ProtoRobotSafetyConfig
  std::string baseParameter;    // ProtoRobotBaseParameter, or its legacy form up to version 4.5.0
  std::string jointsParameter;  // ProtoRobotJointsParameter
  std::string seamTrack;        // ProtoSeamTrack_t; empty until set

  // Safety I/O (types 64 to 69), read back by 63.
  int orpePause = 0;
  int orpeStop = 0;
  std::vector<uint32_t> orpeError = std::vector<uint32_t>(16, 0);
  int systemEmergencyStop = 0;
  int reducedModeError = 0;
  int safetyguardResetSucc = 0;

  std::map<int, std::vector<double>> doubleLists;  // by the get type that reports them
  std::map<int, std::vector<int>> recognition;     // block type -> bytes
  std::array<std::array<int32_t, 25>, 6> jointCommon{};
  std::array<double, 6> forceSensorZero{};  // the load the force sensor was zeroed at (132)
  std::vector<int> dynIdentify;

  IoState io;
  // The conveyor; `conveyor.encoder` is not kept up to date: the count is conveyorCounts as of conveyorSince.
  ConveyorState conveyor;
  double conveyorCounts = 0.0;  // fractional counts, kept within the int32 range
  Clock::time_point conveyorSince;
  // A tool change waiting behind IoState::toolChangeLag: what it will show and how many reads still miss it.
  bool toolChangePending = false;
  int pendingPowerType = 0;
  std::array<uint32_t, 4> pendingPinOutput{};
  int pendingReadsLeft = 0;

  // The move in progress (type 22, 23, 73, 78): joints go from start through the path to the target over the
  // move's time, each leg of the path taking an equal share of it.
  std::array<double, 6> moveStart{};
  std::array<double, 6> moveTarget{};
  std::vector<std::array<double, 6>> movePath;  // the points after moveStart; empty: straight to moveTarget
  enum class MoveKind { general, teach, offlineTrack, identification };
  MoveKind moveKind = MoveKind::general;
  Clock::time_point moveBegan;
  std::chrono::nanoseconds moveLeft{0};  // while paused: the time the move still needs
  uint64_t moveGeneration = 0;           // bumped by stop and pause: a pending completion then lapses

  // The offline track uploaded by type 71 (joint angles), played by 73, emptied by 72.
  std::vector<std::array<double, 6>> offlineTrack;
  // Between types 75 and 76: position packets (77) set the joints.
  bool canbusMode = false;
  // For observers: the latest move request's start and waypoints (joints), and how many moves started.
  std::vector<std::array<double, 6>> observedPath;
  uint64_t moveSerial = 0;
  bool collided = false;  // a collision event went out since the latest move began
};

// Joint angles now, moving or not (the state mutex held).
std::array<double, 6> currentJoints(const SimState& state, Clock::time_point now);

// The conveyor's count at `now` (never before conveyorSince), wrapped into the int32 range (the state mutex
// held). advanceConveyor folds the counts up to `now` in, before a change of speed, direction or running.
double conveyorCountsAt(const SimState& state, Clock::time_point now);
void advanceConveyor(SimState& state, Clock::time_point now);
// The count as 104 reports it: whole counts toward zero.
int32_t conveyorEncoderValue(double counts);
// The path still ahead of a moving arm at `now`: the leg in progress and the ones after it.
std::vector<std::array<double, 6>> pathAhead(const SimState& state, Clock::time_point now);

// The joint range the arm holds every joint in: the MoveP range it reports (149), narrowed by the joint range
// of motion (119) while that is enabled. A report that cannot be used (another length, a value that is not
// finite, a minimum above its maximum) counts as +-174 degrees, as a client reads it.
struct JointRange {
  std::array<double, 6> min{};
  std::array<double, 6> max{};
  bool contains(const std::array<double, 6>& joints) const;
};
JointRange jointRangeOf(const SimState& state);

// A version text as the library reads it: first digit run of each of the first three parts; 0 when the
// text has fewer than three parts or a part without digits.
int versionCodeOf(const std::string& text);

// The load on the tool's force sensor now: three forces (N), three torques (Nm).
std::array<double, 6> forceSensorLoad(Clock::time_point now);
// What the sensor reports: the load less the load it was zeroed at.
std::array<double, 6> forceSensorReading(const SimState& state, Clock::time_point now);

// The settings an arm has before anything is set, in the forms the version calls for.
void initialiseSettings(SimState& state);

}  // namespace sim
}  // namespace ruko

#endif
