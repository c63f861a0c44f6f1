#include <algorithm>
#include <cmath>
#include <cstdio>

#include "robotcommon.pb.h"
#include "robotcommunication.pb.h"
#include "sim_handlers.h"
#include "sim_kinematics.h"
#include "sim_paths.h"
#include "sim_rotation.h"

namespace ruko {
namespace sim {

namespace comm = ruko::robot::communication;
namespace common = ruko::robot::common;

// ---- Moves and motion control ----------------------------------------------------------------------------------

// The arm stops where it is now; a pending arrival lapses.
void stopArm(SimState& s, Clock::time_point now) {
  s.arm.joints = currentJoints(s, now);
  s.arm.moving = false;
  s.arm.robotState = 0;
  s.moveLeft = std::chrono::nanoseconds(0);
  s.movePath.clear();
  ++s.moveGeneration;
}

bool refusedUnlessReadyToMove(Ctx& c) {
  const ArmState& arm = c.s.arm;
  if (!arm.armAttached) {
    c.code = result::RealRobotNoExist;
    return true;
  }
  if (arm.serviceState == service::Working && arm.powerOn && arm.brakeReleased && !arm.emergencyStop) return false;
  c.code = kRefused;
  c.message = arm.emergencyStop                      ? "the emergency stop is held"
              : !arm.powerOn                         ? "the arm is powered off (start it up first)"
              : arm.serviceState != service::Working ? "the arm is not started up (start it up first)"
                                                     : "the brakes are engaged (start the arm up first)";
  return true;
}

bool refusedOutsideRange(Ctx& c, const std::array<double, 6>& joints) {
  const JointRange range = jointRangeOf(c.s);
  if (range.contains(joints)) return false;
  c.code = kRefused;
  for (size_t i = 0; i < joints.size(); ++i) {
    if (!(joints[i] >= range.min[i] && joints[i] <= range.max[i])) {
      char text[160];
      std::snprintf(text, sizeof text, "joint %zu target %.6g rad is outside the joint range [%.6g, %.6g] rad", i + 1,
                    joints[i], range.min[i], range.max[i]);
      c.message = text;
      break;
    }
  }
  return true;
}

// The arm sets off from where it is through `path` (its last point the target) for `time`; at the end the arm
// stops there and `endEvent` (none: kNoEvent) goes out, unless a stop or pause has overtaken the move.
void beginMove(Ctx& c, std::vector<std::array<double, 6>> path, std::chrono::nanoseconds time, SimState::MoveKind kind,
               int endEvent, std::chrono::nanoseconds delay) {
  SimState& s = c.s;
  s.arm.joints = currentJoints(s, c.now);
  s.moveStart = s.arm.joints;
  s.moveTarget = path.back();
  if (path.size() == 1) path.clear();
  s.movePath = std::move(path);
  s.moveKind = kind;
  s.moveBegan = c.now + delay;
  s.moveLeft = time;
  s.arm.moving = true;
  s.arm.robotState = 1;
  const uint64_t generation = ++s.moveGeneration;
  FollowUp done;
  done.delay = delay + time;
  done.change = [generation](SimState& state) {
    if (state.moveGeneration != generation) return false;
    state.arm.joints = state.moveTarget;
    state.arm.moving = false;
    state.arm.robotState = 0;
    state.moveLeft = std::chrono::nanoseconds(0);
    state.movePath.clear();
    return true;
  };
  done.eventType = endEvent;
  done.text = endEvent == event::atTrackTargetPos ? "at track target position" : "";
  c.result.after.push_back(std::move(done));
}

namespace {

// Time for a distance under a trapezoid profile: accelerate, cruise, brake; a triangle when too short.
double trapezoidSeconds(double distance, double velocity, double acceleration) {
  if (!(distance > 0.0)) return 0.0;
  const double v = velocity > 0.0 ? velocity : 1.0;
  const double a = acceleration > 0.0 ? acceleration : 1.0;
  if (distance >= v * v / a) return distance / v + v / a;
  return 2.0 * std::sqrt(distance / a);
}

double firstOr(const google::protobuf::RepeatedField<double>& values, int i, double fallback) {
  return i < values.size() ? values.Get(i) : fallback;
}

// The linear limit of a Cartesian move: the limits are a union of the six joint values and the two Cartesian
// ones, and a client sends the union as its joint values (cartPara left empty), so the linear limit is the first
// of them; cartPara's first, where a client fills it.
double linearLimit(const common::joint_cart_U& limits, double fallback) {
  if (limits.cartpara_size() > 0) return limits.cartpara(0);
  return firstOr(limits.jointpara(), 0, fallback);
}

// How long a move takes: joint moves from each joint's distance and limits (the slowest joint decides),
// linear and track moves from the path the flange travels, from where it is through every waypoint, and the
// linear limits; never shorter than the configured move time.
std::chrono::milliseconds moveDuration(int model, const common::RobotMove& request, const std::array<double, 6>& start,
                                       const std::array<double, 6>& target, std::chrono::milliseconds floor) {
  const common::RobotMoveProfile& profile = request.move_profile();
  double seconds = 0.0;
  if (profile.movemode() == ruko::robot::movecondition::MODEJ) {
    for (int i = 0; i < 6; ++i) {
      const double distance = std::fabs(target[static_cast<size_t>(i)] - start[static_cast<size_t>(i)]);
      seconds = std::max(seconds, trapezoidSeconds(distance, firstOr(profile.maxvelc().jointpara(), i, 1.0),
                                                   firstOr(profile.maxacc().jointpara(), i, 1.0)));
    }
  } else {
    // A single-target move carries only its target: the way there starts at the flange (a track's first
    // waypoint is usually where the arm stands, which adds nothing).
    std::array<double, 3> from = ruko::sim::flangePose(model, start).position;
    double length = 0.0;
    for (const common::ProtoRoadPoint& point : request.roadpointvector()) {
      if (point.cartpos().position_size() == 0) continue;
      const std::array<double, 3> to = {point.cartpos().position(0).x(), point.cartpos().position(0).y(),
                                        point.cartpos().position(0).z()};
      const double dx = to[0] - from[0], dy = to[1] - from[1], dz = to[2] - from[2];
      length += std::sqrt(dx * dx + dy * dy + dz * dz);
      from = to;
    }
    seconds = trapezoidSeconds(length, linearLimit(profile.maxvelc(), 0.25), linearLimit(profile.maxacc(), 0.5));
  }
  // Bounded, so that a hostile limit (0, NaN, tiny) cannot make a move last for ever.
  if (!(seconds >= 0.0)) seconds = 0.0;
  seconds = std::min(seconds, 60.0);
  return std::max(floor, std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000.0)));
}

// What an observer draws of the move: where it began and every waypoint that carries six joint angles.
void recordPath(SimState& s, const std::array<double, 6>& start, const common::RobotMove& request) {
  s.observedPath.assign(1, start);
  for (const common::ProtoRoadPoint& point : request.roadpointvector()) {
    if (point.jointpos_size() != 6) continue;
    std::array<double, 6> joints{};
    for (int i = 0; i < 6; ++i) joints[static_cast<size_t>(i)] = point.jointpos(i);
    s.observedPath.push_back(joints);
  }
  ++s.moveSerial;
  s.collided = false;
}

namespace mc = ruko::robot::movecondition;

// The joints the arm passes on its way to `target`, by the move's kind: a joint move (and a joint-space track)
// interpolates the joints, a linear move follows the straight tool line, an arc or circle its circle, a track
// its waypoints with the corners blended (sim_paths.h). False, with a reason, when the arm cannot follow the
// path. `reached` gets, per waypoint, the fraction of the move at which the arm passes it.
bool planPath(Ctx& c, const common::RobotMove& request, const std::array<double, 6>& start,
              const std::array<double, 6>& target, std::vector<std::array<double, 6>>* joints,
              std::vector<double>* reached, std::string* why) {
  const common::RobotMoveProfile& profile = request.move_profile();
  PathRequest path;
  path.model = c.s.arm.model;
  path.tool = {profile.toolinendposition().x(), profile.toolinendposition().y(), profile.toolinendposition().z()};
  path.start = start;
  for (const common::ProtoRoadPoint& point : request.roadpointvector()) {
    if (point.jointpos_size() != 6) {
      path.waypoints.clear();
      break;
    }
    std::array<double, 6> angles{};
    for (int i = 0; i < 6; ++i) angles[static_cast<size_t>(i)] = point.jointpos(i);
    path.waypoints.push_back(angles);
  }
  const size_t count = static_cast<size_t>(request.roadpointvector_size());
  const auto evenly = [&] {
    reached->clear();
    for (size_t k = 0; k < count; ++k)
      reached->push_back(static_cast<double>(k) / static_cast<double>(count > 1 ? count - 1 : 1));
  };
  const bool jointTrack = profile.submovemode() == mc::JIONT_CUBICSPLINE ||
                          profile.submovemode() == mc::JOINT_UBSPLINEINTP ||
                          profile.submovemode() == mc::JOINT_GNUBSPLINEINTP;
  // Joint moves, rotations (already followed in joint space) and waypoints without their joints: the joints
  // straight to the target.
  if (profile.movemode() == mc::MODEJ || isRotationMove(request) || path.waypoints.empty()) {
    *joints = {target};
    evenly();
    return true;
  }
  if (profile.movemode() == mc::MODEP && jointTrack) {
    *joints = path.waypoints;
    evenly();
    return true;
  }
  SolvedPath solved;
  bool ok = false;
  if (profile.movemode() == mc::MODEL) {
    path.waypoints = {target};
    ok = linePath(path, jointRangeOf(c.s), &solved, why);
    solved.reached.assign(count, solved.joints.empty() ? 0 : solved.joints.size() - 1);
  } else if (profile.submovemode() == mc::ARC_CIR) {
    path.loops = profile.circularlooptimes();
    ok = arcPath(path, jointRangeOf(c.s), &solved, why);
  } else {
    path.blendRadius = profile.blendradius();
    ok = trackPath(path, jointRangeOf(c.s), &solved, why);
  }
  if (!ok) return false;
  *joints = std::move(solved.joints);
  reached->clear();
  for (size_t index : solved.reached) {
    reached->push_back(static_cast<double>(index + 1) / static_cast<double>(std::max<size_t>(1, joints->size())));
  }
  return true;
}

}  // namespace

std::string move(Ctx& c) {
  common::RobotMove request;
  if (!c.parse(request) || !c.ok()) return commonReply(c);
  if (request.roadpointvector_size() == 0) {
    c.code = kRefused;
    return commonReply(c);
  }
  if (refusedUnlessReadyToMove(c)) return commonReply(c);
  for (const common::ProtoRoadPoint& point : request.roadpointvector()) {
    if (point.jointpos_size() != 6) continue;
    std::array<double, 6> joints{};
    for (int i = 0; i < 6; ++i) joints[static_cast<size_t>(i)] = point.jointpos(i);
    if (refusedOutsideRange(c, joints)) return commonReply(c);
  }
  const std::array<double, 6> start = currentJoints(c.s, c.now);
  std::array<double, 6> target = start;
  const common::ProtoRoadPoint& last = request.roadpointvector(request.roadpointvector_size() - 1);
  if (ruko::sim::isRotationMove(request)) {
    // The waypoint carries the rotation, not a pose: the end follows from the arm's pose now.
    if (!ruko::sim::rotationTarget(c.s.arm.model, request, start, &target)) {
      c.code = kRefused;
      return commonReply(c);
    }
  } else if (last.jointpos_size() == 6) {
    for (int i = 0; i < 6; ++i) target[static_cast<size_t>(i)] = last.jointpos(i);
  }
  if (refusedOutsideRange(c, target)) return commonReply(c);
  std::vector<std::array<double, 6>> path;
  std::vector<double> reached;
  std::string why;
  const Clock::time_point planFrom = Clock::now();
  if (!planPath(c, request, start, target, &path, &reached, &why)) {
    c.code = kRefused;
    c.message = why;
    return commonReply(c);
  }
  // A long path takes a while to plan (much longer under a sanitizer): the arm sets off once it is planned.
  const auto planning = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - planFrom);
  if (path.empty()) path = {target};
  const std::chrono::nanoseconds time =
      c.host.duration(moveDuration(c.s.arm.model, request, start, target, c.host.simOptions().moveTime));
  beginMove(c, std::move(path), time, SimState::MoveKind::general, event::atTrackTargetPos, planning);
  recordPath(c.s, start, request);
  // A track reports its progress as the arm reaches each waypoint after the first (where it starts): the
  // waypoint's 0-based index among those targets. The pushes go before the arrival event, the last one with it.
  if (request.move_profile().movemode() == ruko::robot::movecondition::MODEP) {
    const uint64_t generation = c.s.moveGeneration;
    const int targets = request.roadpointvector_size() - 1;
    std::vector<FollowUp> pushes;
    for (int k = 0; k < targets; ++k) {
      FollowUp progress;
      // As the arm passes the waypoint; never after the arrival, and in order.
      const size_t at = static_cast<size_t>(k + 1);
      const double fraction = k + 1 == targets || at >= reached.size() ? 1.0 : std::min(1.0, reached[at]);
      progress.delay = planning + std::chrono::duration_cast<std::chrono::nanoseconds>(time * fraction);
      if (!pushes.empty()) progress.delay = std::max(progress.delay, pushes.back().delay);
      progress.change = [generation](SimState& state) { return state.moveGeneration == generation; };
      progress.pushType = cmd::MovepProgressNotify;
      comm::ProtoCommunicationGeneralData body;
      body.set_type(0);
      body.add_property1(k);
      setError(body.add_errorinfo(), 0);
      progress.pushBody = serialise(body);
      pushes.push_back(std::move(progress));
    }
    c.result.after.insert(c.result.after.begin(), pushes.begin(), pushes.end());
  }
  return commonReply(c);
}
bool haltMove(SimState& s, SimState::MoveKind kind, Clock::time_point now) {
  if (!s.arm.moving || s.moveKind != kind) return false;
  stopArm(s, now);
  return true;
}

std::string moveControl(Ctx& c) {
  common::ProtoRobotMoveFuncResult reply;
  reply.set_ret(1);  // call_robot_motion_func_succ_wait_done
  setError(reply.mutable_errorinfo(), c.code);
  if (!c.ok()) return serialise(reply);
  SimState& s = c.s;
  const int type = c.request.type;
  const bool wasMoving = s.arm.moving || s.arm.robotState == 2;
  if (type == cmd::RobotMoveControlType_SlowStop || type == cmd::RobotMoveControlType_FastStop ||
      type == cmd::SlowStopAndBoardEvent) {
    stopArm(s, c.now);
    c.after(std::chrono::milliseconds(0), event::RobotMoveControlStopDone, 0, "stop done");
    if (wasMoving) c.after(std::chrono::milliseconds(0), event::MoveEnterStopState, 0, "move stopped");
  } else if (type == cmd::RobotMoveControlType_Pause) {
    if (s.arm.moving) {
      // Where the arm is first: the interpolation reads the time left, which changes next.
      std::vector<std::array<double, 6>> ahead = pathAhead(s, c.now);
      s.arm.joints = currentJoints(s, c.now);
      s.movePath = std::move(ahead);
      // Paused before it set off (still planning), the move has used none of its time.
      s.moveLeft -= std::max(std::chrono::nanoseconds(0),
                             std::chrono::duration_cast<std::chrono::nanoseconds>(c.now - s.moveBegan));
      if (s.moveLeft.count() < 0) s.moveLeft = std::chrono::nanoseconds(0);
      s.moveStart = s.arm.joints;
      s.arm.moving = false;
      s.arm.robotState = 2;
      ++s.moveGeneration;
    }
    c.after(std::chrono::milliseconds(0), event::RobotMoveControlPauseDone, 0, "pause done");
  } else {
    c.after(std::chrono::milliseconds(0), event::RobotMoveControlContinueDone, 0, "continue done");
    if (s.arm.robotState == 2) {
      const std::chrono::nanoseconds left = s.moveLeft;
      const bool teach = s.moveKind == SimState::MoveKind::teach;
      beginMove(c, s.movePath.empty() ? std::vector<std::array<double, 6>>{s.moveTarget} : s.movePath, left, s.moveKind,
                teach ? kNoEvent : event::atTrackTargetPos);
      s.arm.robotState = 3;
    }
  }
  // The done event follows the reply by a short step, as on a real controller.
  for (FollowUp& followUp : c.result.after) {
    if (followUp.eventType != event::atTrackTargetPos && !followUp.change) {
      followUp.delay = c.host.duration(std::chrono::milliseconds(20));
    }
  }
  return serialise(reply);
}

}  // namespace sim
}  // namespace ruko
