#include <algorithm>
#include <cmath>

#include "robotcommon.pb.h"
#include "robotcommunication.pb.h"
#include "sim_handlers.h"
#include "sim_teach.h"

namespace ruko {
namespace sim {

namespace comm = ruko::robot::communication;
namespace common = ruko::robot::common;

// ---- Teach moves, offline track, CAN-bus pass-through, identification ------------------------------------------

namespace {

// A joint teach jogs at this speed (rad/s, before the time scale) and stops short of the joint range.
constexpr double kTeachJogSpeed = 0.2;
constexpr double kTeachJogLimit = 3.0;
// Waypoints the offline track holds at most; an append beyond it is refused.
constexpr size_t kOfflineTrackCapacity = 1000000;

}  // namespace

// A joint teach (JOINT1..JOINT6) jogs that joint at a fixed speed, positive when circularLoopTimes is 1, until
// the teach stop (24) or a motion stop; it halts without an event at kTeachJogLimit or the joint range, whichever
// comes first. A Cartesian teach (MOV_X..ROT_Z) jogs the tool along or about an axis of the teach frame the same
// way (sim_teach.h), ending where the next step would leave the joint range; one whose frame cannot be used is
// refused.
std::string teachStart(Ctx& c) {
  common::RobotTeachMove request;
  if (!c.parse(request) || !c.ok()) return commonReply(c);
  if (refusedUnlessReadyToMove(c)) return commonReply(c);
  const int mode = request.move_profile().teachmode();
  if (mode >= 1 && mode <= 6) {
    const size_t joint = static_cast<size_t>(mode - 1);
    std::array<double, 6> target = currentJoints(c.s, c.now);
    const double from = target[joint];
    const JointRange range = jointRangeOf(c.s);
    target[joint] = request.move_profile().circularlooptimes() == 1
                        ? std::max(from, std::min(kTeachJogLimit, range.max[joint]))
                        : std::min(from, std::max(-kTeachJogLimit, range.min[joint]));
    const auto time =
        std::chrono::milliseconds(static_cast<int64_t>(std::fabs(target[joint] - from) / kTeachJogSpeed * 1000.0));
    beginMove(c, {target}, c.host.duration(time), SimState::MoveKind::teach, kNoEvent);
  } else if (mode >= ruko::robot::movecondition::MOV_X && mode <= ruko::robot::movecondition::ROT_Z) {
    ruko::sim::TeachPath path;
    std::string why;
    if (!ruko::sim::cartesianTeachPath(c.s.arm.model, request, currentJoints(c.s, c.now), &path, &why)) {
      c.code = kRefused;
      return commonReply(c);
    }
    const JointRange range = jointRangeOf(c.s);
    const auto outside =
        std::find_if(path.joints.begin(), path.joints.end(),
                     [&range](const std::array<double, 6>& joints) { return !range.contains(joints); });
    if (outside != path.joints.end()) {
      const double kept = static_cast<double>(outside - path.joints.begin()) / static_cast<double>(path.joints.size());
      path.seconds *= kept;
      path.joints.erase(outside, path.joints.end());
    }
    if (!path.joints.empty()) {
      const auto time = std::chrono::milliseconds(static_cast<int64_t>(path.seconds * 1000.0));
      beginMove(c, std::move(path.joints), c.host.duration(time), SimState::MoveKind::teach, kNoEvent);
    }
  }
  return commonReply(c);
}

// Ends a move of the given kind where the arm is now; true when one was running.
std::string teachStop(Ctx& c) {
  if (c.ok()) haltMove(c.s, SimState::MoveKind::teach, c.now);
  return commonReply(c);
}

namespace {

// The joint angles of every waypoint of a RobotMove body; false (malformed) when one lacks its six angles.
bool requestJoints(Ctx& c, std::vector<std::array<double, 6>>* joints) {
  common::RobotMove request;
  if (!c.parse(request)) return false;
  for (const common::ProtoRoadPoint& point : request.roadpointvector()) {
    if (point.jointpos_size() != 6) {
      c.malformed = true;
      return false;
    }
    std::array<double, 6> angles{};
    for (int i = 0; i < 6; ++i) angles[static_cast<size_t>(i)] = point.jointpos(i);
    joints->push_back(angles);
  }
  return true;
}

}  // namespace

std::string offlineTrackAppend(Ctx& c) {
  std::vector<std::array<double, 6>> joints;
  if (!requestJoints(c, &joints) || !c.ok()) return commonReply(c);
  for (const std::array<double, 6>& point : joints) {
    if (refusedOutsideRange(c, point)) return commonReply(c);
  }
  if (c.s.offlineTrack.size() + joints.size() > kOfflineTrackCapacity) {
    c.code = kRefused;
    return commonReply(c);
  }
  c.s.offlineTrack.insert(c.s.offlineTrack.end(), joints.begin(), joints.end());
  return commonReply(c);
}

std::string offlineTrackClear(Ctx& c) {
  if (c.ok()) c.s.offlineTrack.clear();
  return commonReply(c);
}

// The uploaded track runs as a chain of joint moves, the configured move time per leg; an empty one cannot be
// planned and ends with event 1110.
std::string offlineTrackStart(Ctx& c) {
  if (!c.ok()) return commonReply(c);
  if (refusedUnlessReadyToMove(c)) return commonReply(c);
  if (c.s.offlineTrack.empty()) {
    c.after(std::chrono::milliseconds(0), event::OfflineTrajectoryPlanFailed, 0, "offline trajectory plan failed");
    return commonReply(c);
  }
  // The range may have narrowed (111) since the upload.
  for (const std::array<double, 6>& point : c.s.offlineTrack) {
    if (refusedOutsideRange(c, point)) return commonReply(c);
  }
  const auto legs = static_cast<int64_t>(c.s.offlineTrack.size());
  // At most 10 s in all, so that a huge track cannot keep the arm busy for hours of simulated time.
  const auto perLeg = std::max<int64_t>(1, std::min<int64_t>(c.host.simOptions().moveTime.count(), 10000 / legs));
  beginMove(c, c.s.offlineTrack, c.host.duration(std::chrono::milliseconds(perLeg * legs)),
            SimState::MoveKind::offlineTrack);
  return commonReply(c);
}

// A stop of the playing offline track ends it like a motion stop: event 1300.
std::string offlineTrackStop(Ctx& c) {
  if (c.ok() && haltMove(c.s, SimState::MoveKind::offlineTrack, c.now)) {
    c.after(std::chrono::milliseconds(0), event::MoveEnterStopState, 0, "offline track stopped");
  }
  return commonReply(c);
}

std::string canbusMode(Ctx& c) {
  if (c.ok()) c.s.canbusMode = c.request.type == cmd::EnterTcp2CanbusMode;
  return commonReply(c);
}

// Outside the pass-through mode a position packet is refused and the arm stays.
std::string canbusPosition(Ctx& c) {
  std::vector<std::array<double, 6>> joints;
  if (!requestJoints(c, &joints) || !c.ok()) return commonReply(c);
  if (!c.s.canbusMode) {
    c.code = kRefused;
    return commonReply(c);
  }
  if (refusedUnlessReadyToMove(c)) return commonReply(c);
  if (!joints.empty() && refusedOutsideRange(c, joints.back())) return commonReply(c);
  if (!joints.empty()) {
    stopArm(c.s, c.now);
    c.s.arm.joints = joints.back();
  }
  return commonReply(c);
}

// An identification trajectory runs for the configured move time and ends where it began; its results then hold
// the type in the thousands and the parameter's position below.
std::string identificationStart(Ctx& c) {
  comm::ProtoCommunicationOfflineExcitTraj request;
  if (!c.parse(request) || !c.ok()) return commonReply(c);
  if (refusedUnlessReadyToMove(c)) return commonReply(c);
  beginMove(c, {currentJoints(c.s, c.now)}, c.host.duration(c.host.simOptions().moveTime),
            SimState::MoveKind::identification);
  const int type = request.type();
  FollowUp& done = c.result.after.back();
  auto arrive = done.change;
  done.change = [arrive, type](SimState& state) {
    if (!arrive(state)) return false;
    for (size_t i = 0; i < state.dynIdentify.size(); ++i) state.dynIdentify[i] = type * 1000 + static_cast<int>(i);
    return true;
  };
  return commonReply(c);
}

}  // namespace sim
}  // namespace ruko
