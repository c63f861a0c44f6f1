/*
 * Turns each decoded controller request into a reply body plus delayed follow-ups, all against one
 * SimState. handleRequest() maps the packet type to its current meaning with meaningOf(), looks
 * that up in a static handler table, and runs the handler with a Ctx holding the host, the state,
 * the request, the result code to report and the request's time. A handler parses the body and
 * changes the state only when the injected code is 0. It queues FollowUps, whose delayed change
 * and event or push are carried out later. Moves are timed interpolations tagged with
 * moveGeneration, so a later stop, pause or new move voids an earlier arrival.
 */
#include "sim_handlers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "kinematics/robot_models.h"
#include "robotParameters.pb.h"
#include "robotcommon.pb.h"
#include "robotcommunication.pb.h"
#include "sensor.pb.h"
#include "sim_rotation.h"
#include "sim_teach.h"
#include "sim_kinematics.h"

namespace ruko {
namespace sim {

namespace comm = ruko::robot::communication;
namespace common = ruko::robot::common;
namespace param = ruko::robot::paramerter;

namespace {

// Result codes of the controller.
constexpr int kFormatError = 1;
constexpr int kRefused = 2;

// Event types and service states the simulator sends.
constexpr int kEventPowerChanged = 11;
constexpr int kEventStartupPhase = 19;
constexpr int kEventStartupDone = 20;
constexpr int kEventShutdownDone = 21;
constexpr int kEventAtTarget = 22;
constexpr int kPushMovepProgress = 133;
constexpr int kEventControllerStateChanged = 25;
constexpr int kEventHandShakeSucc = 35;
constexpr int kEventStopDone = 44;
constexpr int kEventPauseDone = 45;
constexpr int kEventContinueDone = 46;
constexpr int kEventMoveEnterStopState = 1300;
constexpr int kEventOfflineTrajectoryPlanFailed = 1110;
// Used as a move's end event when its arrival should only change the state, as for teach jogs.
constexpr int kNoEvent = -1;
// A joint teach jogs at this speed (rad/s, before the time scale) and stops short of the joint range.
constexpr double kTeachJogSpeed = 0.2;
constexpr double kTeachJogLimit = 3.0;
// Waypoints the offline track holds at most; an append beyond it is refused.
constexpr size_t kOfflineTrackCapacity = 1000000;
constexpr int kStateStarting = 1;
constexpr int kStateWorking = 2;
constexpr int kStateClosing = 3;
constexpr int kStateClosed = 4;
constexpr int kStateNoRobot = 7;

// The per-request working set, built fresh by handleRequest for each packet. Handlers read the
// request and state through it, raise code to refuse, set malformed when a body does not fit, and
// append FollowUps to result.after.
struct Ctx {
  HandlerHost& host;
  SimState& s;
  const FakePacket& request;
  int type;  // the request's meaning: its type, or the current number of a type the version renumbers
  int code;  // the result code the reply carries
  // Taken from the request's own timestamp (request.at), so interpolated joints are read at the
  // request's time rather than when the handler happens to run.
  Clock::time_point now;
  HandlerResult result;
  // Once set, handleRequest throws away the body and all follow-ups and answers with kFormatError.
  bool malformed = false;

  bool ok() const { return code == 0; }

  template <typename M>
  bool parse(M& message) {
    if (message.ParsePartialFromArray(request.body.data(), static_cast<int>(request.body.size())) &&
        message.IsInitialized()) {
      return true;
    }
    malformed = true;
    return false;
  }

  // The delay goes through host.duration, like every delay in this file. change is optional; the
  // event always goes with the FollowUp.
  void after(std::chrono::milliseconds step, int eventType, int eventCode, const std::string& text,
             std::function<bool(SimState&)> change = nullptr) {
    FollowUp followUp;
    followUp.delay = host.duration(step);
    followUp.change = std::move(change);
    followUp.eventType = eventType;
    followUp.eventCode = eventCode;
    followUp.text = text;
    result.after.push_back(std::move(followUp));
  }
  // Multiples of the configured lifecycleStep, so startup's phases at step(1), step(2) and step(3)
  // come in that order.
  std::chrono::milliseconds step(int n) const { return host.simOptions().lifecycleStep * n; }
};

using Handler = std::string (*)(Ctx&);

// Every non-zero code gets the same fixed message; code 0 gets an empty one.
template <typename E>
void setError(E* error, int code) {
  error->set_errorcode(code);
  error->set_errormsg(code == 0 ? "" : "simulated failure");
}

std::string serialise(const google::protobuf::MessageLite& message) {
  // An incomplete message would make the library reject the reply anyway; never abort the process for it.
  if (!message.IsInitialized()) {
    return commonResultBody(kRefused, "simulator: incomplete reply");
  }
  return message.SerializeAsString();
}

std::string common(Ctx& c) { return commonResultBody(c.code); }

// General data of type 1 with the value in property1; generalBool uses property2 instead.
std::string generalInt(Ctx& c, int value) {
  comm::ProtoCommunicationGeneralData reply;
  reply.set_type(1);
  reply.add_property1(value);
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

std::string generalBool(Ctx& c, bool value) {
  comm::ProtoCommunicationGeneralData reply;
  reply.set_type(1);
  reply.add_property2(value);
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

// A general-data request carrying one integer (property1) or one flag (property2).
bool requestInt(Ctx& c, int* value) {
  comm::ProtoCommunicationGeneralData request;
  if (!c.parse(request)) return false;
  // A body that parses but lacks the value is also malformed, so the request is answered with a
  // format error.
  if (request.property1_size() < 1) {
    c.malformed = true;
    return false;
  }
  *value = request.property1(0);
  return true;
}

bool requestBool(Ctx& c, bool* value) {
  comm::ProtoCommunicationGeneralData request;
  if (!c.parse(request)) return false;
  if (request.property2_size() < 1) {
    c.malformed = true;
    return false;
  }
  *value = request.property2(0);
  return true;
}

// A placeholder waypoint: position at the origin, identity orientation (w=1), and the given joint
// angles.
void fillRoadPoint(common::ProtoRoadPoint* point, const std::array<double, 6>& joints) {
  common::Pos* position = point->mutable_cartpos()->add_position();
  position->set_x(0);
  position->set_y(0);
  position->set_z(0);
  common::Ori* orientation = point->mutable_orientation();
  orientation->set_w(1);
  orientation->set_x(0);
  orientation->set_y(0);
  orientation->set_z(0);
  for (double joint : joints) point->add_jointpos(joint);
}

// ---- Pushes and joint reads ------------------------------------------------------------------------------------

std::string jointStatusBody(const SimState& s, Clock::time_point now, int code) {
  // Reports the interpolated joints at now as both the measured and the target position, with
  // fixed voltage and temperature and zero currents and speeds.
  const std::array<double, 6> joints = currentJoints(s, now);
  common::ProtoRobotAllJointStatusResponse reply;
  reply.set_jointcount(6);
  for (double joint : joints) {
    common::ProtoJointStatus* status = reply.add_jointstatus();
    status->set_jointcurrenti(0);
    status->set_jointspeedmoto(0);
    status->set_jointposj(static_cast<float>(joint));
    status->set_jointcurvol(48.0f);
    status->set_jointcurtemp(30.0f);
    status->set_jointtagcurrenti(0);
    status->set_jointtagspeedmoto(0);
    status->set_jointtagposj(static_cast<float>(joint));
    status->set_jointerrornum(0);
  }
  setError(reply.add_errorinfo(), code);
  return serialise(reply);
}

std::string jointAngleBody(const SimState& s, Clock::time_point now, int code) {
  return jointAngleReply(currentJoints(s, now), code);
}

}  // namespace

// Defined outside the anonymous namespace, so it can build this reply from any six angles, not
// only the simulated arm's.
std::string jointAngleReply(const std::array<double, 6>& joints, int code) {
  common::ProtoJointAngleResponse reply;
  common::ProtoJointAngle* angle = reply.mutable_jointangle();
  angle->set_joint1(joints[0]);
  angle->set_joint2(joints[1]);
  angle->set_joint3(joints[2]);
  angle->set_joint4(joints[3]);
  angle->set_joint5(joints[4]);
  angle->set_joint6(joints[5]);
  setError(reply.add_errorinfo(), code);
  return serialise(reply);
}

namespace {

// Used for every push type other than 3 and 7.
std::string endSpeedBody(const SimState& s) {
  comm::ProtoCommunicationGeneralData reply;
  reply.set_type(1);
  reply.add_property1(s.arm.moving ? 100 : 0);  // end speed × 1000
  setError(reply.add_errorinfo(), 0);
  return serialise(reply);
}

// ---- Login and lifecycle -----------------------------------------------------------------------------------------

std::string login(Ctx& c) {
  // Credentials are checked only when a user or password is configured. A mismatch turns an
  // otherwise successful login into kRefused, while an injected non-zero code is kept as it is.
  // loggedIn tells the host whether the login took.
  comm::ProtoRequestLogin request;
  // This empty body is never sent, because malformed makes handleRequest answer with a format
  // error instead.
  if (!c.parse(request)) return "";
  const Options& options = c.host.simOptions();
  int code = c.code;
  const bool checked = !options.user.empty() || !options.password.empty();
  if (code == 0 && checked && (request.username() != options.user || request.passwd() != options.password)) {
    code = kRefused;
  }
  const RobotLengthRow* row = findLengthRow(c.s.arm.model);
  const RobotLengthRow& lengths = row != nullptr ? *row : defaultLengthRow();
  common::ProtoResponseRobotDhParam reply;
  reply.set_robottype(c.s.arm.model);
  common::DhParam* dh = reply.mutable_dhparam();
  // The reply's a3 and a4 fields are filled from the row's a2 and a3; the row and the message
  // number these lengths differently.
  dh->set_a3(lengths.a2);
  dh->set_a4(lengths.a3);
  dh->set_d1(lengths.d1);
  dh->set_d2(lengths.d2);
  dh->set_d5(lengths.d5);
  dh->set_d6(lengths.d6);
  setError(reply.mutable_errorinfo(), code);
  c.result.loggedIn = code == 0;
  return serialise(reply);
}

// Stores the TCP parameters and collision class. Without an attached arm, it schedules only
// StartupDone carrying kStateNoRobot. Otherwise it enters kStateStarting and schedules power on,
// brake release and StartupDone, each with its state change, one lifecycle step apart: a 100 ms
// step puts them at 100, 200 and 300 ms before scaling.
std::string startup(Ctx& c) {
  comm::ProtoCommunicationRobotStartupProfile request;
  // An injected error code is answered before any state changes.
  if (!c.parse(request) || !c.ok()) return common(c);
  c.s.tcpParam = request.tcpparam().SerializeAsString();
  c.s.arm.collisionClass = request.collisionclass();
  if (!c.s.arm.armAttached) {
    c.after(c.step(1), kEventStartupDone, kStateNoRobot, "no robot");
    return common(c);
  }
  c.s.arm.serviceState = kStateStarting;
  c.after(c.step(1), kEventPowerChanged, 1, "power on", [](SimState& s) {
    s.arm.powerOn = true;
    return true;
  });
  c.after(c.step(2), kEventStartupPhase, 1, "release brake", [](SimState& s) {
    s.arm.brakeReleased = true;
    return true;
  });
  c.after(c.step(3), kEventStartupDone, kStateWorking, "startup done", [](SimState& s) {
    s.arm.serviceState = kStateWorking;
    return true;
  });
  return common(c);
}

// The service state changes at once; the power-off and the final closed state follow one and two
// steps later.
std::string shutdown(Ctx& c) {
  if (!c.ok()) return common(c);
  c.s.arm.serviceState = kStateClosing;
  c.after(c.step(1), kEventPowerChanged, 0, "power off", [](SimState& s) {
    s.arm.powerOn = false;
    s.arm.brakeReleased = false;
    s.arm.moving = false;
    // Ends any move: the pending arrival sees a different generation, so it neither snaps the
    // joints nor sends its event.
    ++s.moveGeneration;
    return true;
  });
  c.after(c.step(2), kEventShutdownDone, 0, "shutdown done", [](SimState& s) {
    s.arm.serviceState = kStateClosed;
    return true;
  });
  return common(c);
}

std::string handShake(Ctx& c) {
  // The handshake event is only scheduled on success; a failed handshake gets just the reply.
  if (c.ok()) c.after(c.step(1), kEventHandShakeSucc, 0, "handshake succeeded");
  return common(c);
}

// The power changes only when the follow-up runs. Turning it off also engages the brake; turning
// it on leaves the brake as it was.
std::string power(Ctx& c) {
  bool on = false;
  if (!requestBool(c, &on) || !c.ok()) return common(c);
  c.after(c.step(1), kEventPowerChanged, on ? 1 : 0, on ? "power on" : "power off", [on](SimState& s) {
    s.arm.powerOn = on;
    if (!on) s.arm.brakeReleased = false;
    return true;
  });
  return common(c);
}

std::string releaseBrake(Ctx& c) {
  if (!c.ok()) return common(c);
  // The event carries the service state as it was when the request arrived.
  c.after(c.step(1), kEventControllerStateChanged, c.s.arm.serviceState, "brake released", [](SimState& s) {
    s.arm.brakeReleased = true;
    return true;
  });
  return common(c);
}

// ---- Moves and motion control ----------------------------------------------------------------------------------

// The arm stops where it is now; a pending arrival lapses.
void stopArm(SimState& s, Clock::time_point now) {
  // The joints are frozen at their interpolated position before the move fields are cleared,
  // because currentJoints reads those fields.
  s.arm.joints = currentJoints(s, now);
  s.arm.moving = false;
  s.arm.robotState = 0;
  s.moveLeft = std::chrono::nanoseconds(0);
  s.movePath.clear();
  ++s.moveGeneration;
}

// Moving the arm needs its power: without it the request is refused (code 2).
bool refusedWithoutPower(Ctx& c) {
  // Returns true after lowering code, so the caller must answer with common(c) at once.
  if (c.s.arm.powerOn) return false;
  c.code = kRefused;
  return true;
}

// The arm sets off from where it is through `path` (its last point the target) for `time`; at the end the arm
// stops there and `endEvent` (none: kNoEvent) goes out, unless a stop or pause has overtaken the move.
void beginMove(Ctx& c, std::vector<std::array<double, 6>> path, std::chrono::nanoseconds time,
               SimState::MoveKind kind = SimState::MoveKind::general, int endEvent = kEventAtTarget) {
  // Taken before the move fields are overwritten, so a move started during another one begins
  // where the arm actually is.
  SimState& s = c.s;
  s.arm.joints = currentJoints(s, c.now);
  s.moveStart = s.arm.joints;
  s.moveTarget = path.back();
  // A one-point path is stored empty, so a non-empty movePath always means a multi-point path, and
  // a straight move is described by moveTarget alone.
  if (path.size() == 1) path.clear();
  s.movePath = std::move(path);
  s.moveKind = kind;
  s.moveBegan = c.now;
  s.moveLeft = time;
  s.arm.moving = true;
  s.arm.robotState = 1;
  // The arrival keeps this generation. Any later stop, pause or new move increments the counter,
  // and the arrival's change then returns false.
  const uint64_t generation = ++s.moveGeneration;
  FollowUp done;
  done.delay = time;
  // On arrival the joints snap exactly to moveTarget, so no interpolation error is left at the
  // end.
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
  done.text = endEvent == kEventAtTarget ? "at track target position" : "";
  c.result.after.push_back(std::move(done));
}

// Time for a distance under a trapezoid profile: accelerate, cruise, brake; a triangle when too short.
double trapezoidSeconds(double distance, double velocity, double acceleration) {
  if (!(distance > 0.0)) return 0.0;
  const double v = velocity > 0.0 ? velocity : 1.0;
  const double a = acceleration > 0.0 ? acceleration : 1.0;
  if (distance >= v * v / a) return distance / v + v / a;
  return 2.0 * std::sqrt(distance / a);
}

// Element i when the list has it; the fallback for a shorter list.
double firstOr(const google::protobuf::RepeatedField<double>& values, int i, double fallback) {
  return i < values.size() ? values.Get(i) : fallback;
}

// How long a move takes: joint moves from each joint's distance and limits (the slowest joint decides),
// linear and track moves from the path through their waypoints and the linear limits; never shorter than
// the configured move time.
std::chrono::milliseconds moveDuration(const common::RobotMove& request, const std::array<double, 6>& start,
                                       const std::array<double, 6>& target, std::chrono::milliseconds floor) {
  const common::RobotMoveProfile& profile = request.move_profile();
  double seconds = 0.0;
  // Joint moves take the slowest joint's time, with a default limit of 1.0 for any joint the lists
  // leave out.
  if (profile.movemode() == ruko::robot::movecondition::MODEJ) {
    for (int i = 0; i < 6; ++i) {
      const double distance = std::fabs(target[static_cast<size_t>(i)] - start[static_cast<size_t>(i)]);
      seconds = std::max(seconds, trapezoidSeconds(distance, firstOr(profile.maxvelc().jointpara(), i, 1.0),
                                                   firstOr(profile.maxacc().jointpara(), i, 1.0)));
    }
  } else {
    // Only the first position of each waypoint's cartpos counts. A pair where either waypoint
    // lacks one adds nothing, so a track with joint angles only has length 0 and lasts just the
    // floor.
    double length = 0.0;
    for (int k = 1; k < request.roadpointvector_size(); ++k) {
      const auto& a = request.roadpointvector(k - 1).cartpos();
      const auto& b = request.roadpointvector(k).cartpos();
      if (a.position_size() == 0 || b.position_size() == 0) continue;
      const double dx = b.position(0).x() - a.position(0).x();
      const double dy = b.position(0).y() - a.position(0).y();
      const double dz = b.position(0).z() - a.position(0).z();
      length += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // Without Cartesian limits the move uses 0.25 for velocity and 0.5 for acceleration.
    seconds = trapezoidSeconds(length, firstOr(profile.maxvelc().cartpara(), 0, 0.25),
                               firstOr(profile.maxacc().cartpara(), 0, 0.5));
  }
  // Bounded, so that a hostile limit (0, NaN, tiny) cannot make a move last for ever.
  if (!(seconds >= 0.0)) seconds = 0.0;
  // Capped at 60 s. The test above turns NaN into 0 as well, because a NaN fails every comparison.
  seconds = std::min(seconds, 60.0);
  // Truncated to whole milliseconds and raised to the floor. For example, 1.2345 s gives 1234 ms,
  // which a 2000 ms moveTime raises to 2000 ms.
  return std::max(floor, std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000.0)));
}

// What an observer draws of the move: where it began and every waypoint that carries six joint angles.
void recordPath(SimState& s, const std::array<double, 6>& start, const common::RobotMove& request) {
  // The path always starts at the arm's position when the move began; waypoints without six joint
  // angles are left out.
  s.observedPath.assign(1, start);
  for (const common::ProtoRoadPoint& point : request.roadpointvector()) {
    if (point.jointpos_size() != 6) continue;
    std::array<double, 6> joints{};
    for (int i = 0; i < 6; ++i) joints[static_cast<size_t>(i)] = point.jointpos(i);
    s.observedPath.push_back(joints);
  }
  // A new serial marks a new move for observers, and the collision flag starts clear for it.
  ++s.moveSerial;
  s.collided = false;
}

// Refused when the request has no waypoints or the arm has no power. The target comes from the
// rotation when the move is a rotation move, otherwise from the last waypoint's six angles; with
// neither, the target stays where the arm is and the move lasts only the floor.
std::string move(Ctx& c) {
  common::RobotMove request;
  if (!c.parse(request) || !c.ok()) return common(c);
  if (request.roadpointvector_size() == 0 || !c.s.arm.powerOn) {
    c.code = kRefused;
    return common(c);
  }
  const std::array<double, 6> start = currentJoints(c.s, c.now);
  std::array<double, 6> target = start;
  const common::ProtoRoadPoint& last = request.roadpointvector(request.roadpointvector_size() - 1);
  if (ruko::sim::isRotationMove(request)) {
    // The waypoint carries the rotation, not a pose: the end follows from the arm's pose now.
    if (!ruko::sim::rotationTarget(c.s.arm.model, request, start, &target)) {
      c.code = kRefused;
      return common(c);
    }
  } else if (last.jointpos_size() == 6) {
    for (int i = 0; i < 6; ++i) target[static_cast<size_t>(i)] = last.jointpos(i);
  }
  const std::chrono::nanoseconds time =
      c.host.duration(moveDuration(request, start, target, c.host.simOptions().moveTime));
  // beginMove always gets the single target, so the arm interpolates straight from start to target
  // in joint space, whatever waypoints lie between.
  beginMove(c, {target}, time);
  recordPath(c.s, start, request);
  // A track reports its progress as the arm reaches each waypoint after the first (where it starts): the
  // waypoint's 0-based index among those targets. The pushes go before the arrival event, the last one with it.
  if (request.move_profile().movemode() == ruko::robot::movecondition::MODEP) {
    const uint64_t generation = c.s.moveGeneration;
    const int targets = request.roadpointvector_size() - 1;
    std::vector<FollowUp> pushes;
    for (int k = 0; k < targets; ++k) {
      FollowUp progress;
      // Evenly spaced over the move. For example, 4 waypoints and a 6 s move give 3 targets with
      // pushes at 2, 4 and 6 s, carrying 0, 1 and 2. A single waypoint gives no pushes.
      progress.delay = time * (k + 1) / targets;
      progress.change = [generation](SimState& state) { return state.moveGeneration == generation; };
      progress.pushType = kPushMovepProgress;
      comm::ProtoCommunicationGeneralData body;
      body.set_type(0);
      body.add_property1(k);
      setError(body.add_errorinfo(), 0);
      progress.pushBody = serialise(body);
      pushes.push_back(std::move(progress));
    }
    // Put in front of the arrival FollowUp that beginMove appended; the last push has the same
    // delay as the arrival.
    c.result.after.insert(c.result.after.begin(), pushes.begin(), pushes.end());
  }
  return common(c);
}

// ---- Teach moves, offline track, CAN-bus pass-through, identification ------------------------------------------

// A joint teach (JOINT1..JOINT6) jogs that joint at a fixed speed, positive when circularLoopTimes is 1, until
// the teach stop (24) or a motion stop; it halts short of the joint range without an event. A Cartesian teach
// (MOV_X..ROT_Z) jogs the tool along or about an axis of the teach frame the same way (sim_teach.h); one whose
// frame cannot be used is refused.
std::string teachStart(Ctx& c) {
  common::RobotTeachMove request;
  if (!c.parse(request) || !c.ok()) return common(c);
  if (refusedWithoutPower(c)) return common(c);
  const int mode = request.move_profile().teachmode();
  // Joint modes 1 to 6 pick joint mode-1; circularlooptimes 1 jogs positive, and any other value
  // jogs negative.
  if (mode >= 1 && mode <= 6) {
    const size_t joint = static_cast<size_t>(mode - 1);
    std::array<double, 6> target = currentJoints(c.s, c.now);
    const double from = target[joint];
    target[joint] = request.move_profile().circularlooptimes() == 1 ? std::max(from, kTeachJogLimit)
                                                                      : std::min(from, -kTeachJogLimit);
    // The time is distance over speed. A joint already at or past the limit gives 0 ms, so the
    // arrival falls due at once.
    const auto time = std::chrono::milliseconds(static_cast<int64_t>(std::fabs(target[joint] - from) / kTeachJogSpeed * 1000.0));
    beginMove(c, {target}, c.host.duration(time), SimState::MoveKind::teach, kNoEvent);
  } else if (mode >= ruko::robot::movecondition::MOV_X && mode <= ruko::robot::movecondition::ROT_Z) {
    ruko::sim::TeachPath path;
    std::string why;
    if (!ruko::sim::cartesianTeachPath(c.s.arm.model, request, currentJoints(c.s, c.now), &path, &why)) {
      c.code = kRefused;
      return common(c);
    }
    // An empty path starts no move, yet the reply still reports success.
    if (!path.joints.empty()) {
      const auto time = std::chrono::milliseconds(static_cast<int64_t>(path.seconds * 1000.0));
      beginMove(c, std::move(path.joints), c.host.duration(time), SimState::MoveKind::teach, kNoEvent);
    }
  }
  // A teach mode outside both ranges is answered with the plain result and moves nothing.
  return common(c);
}

// Ends a move of the given kind where the arm is now; true when one was running.
bool haltMove(SimState& s, SimState::MoveKind kind, Clock::time_point now) {
  // A move of another kind (a track, an offline track) is left running.
  if (!s.arm.moving || s.moveKind != kind) return false;
  stopArm(s, now);
  return true;
}

std::string teachStop(Ctx& c) {
  // Ends only a teach move, and sends no event.
  if (c.ok()) haltMove(c.s, SimState::MoveKind::teach, c.now);
  return common(c);
}

// The joint angles of every waypoint of a RobotMove body; false (malformed) when one lacks its six angles.
bool requestJoints(Ctx& c, std::vector<std::array<double, 6>>* joints) {
  // The angles are appended in waypoint order; the handler reads them only when the whole body is
  // well-formed.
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

std::string offlineTrackAppend(Ctx& c) {
  std::vector<std::array<double, 6>> joints;
  if (!requestJoints(c, &joints) || !c.ok()) return common(c);
  // For example, with 999,990 points held, an append of 20 is refused whole and the track stays at
  // 999,990.
  if (c.s.offlineTrack.size() + joints.size() > kOfflineTrackCapacity) {
    c.code = kRefused;
    return common(c);
  }
  c.s.offlineTrack.insert(c.s.offlineTrack.end(), joints.begin(), joints.end());
  return common(c);
}

std::string offlineTrackClear(Ctx& c) {
  if (c.ok()) c.s.offlineTrack.clear();
  return common(c);
}

// The uploaded track runs as a chain of joint moves, the configured move time per leg; an empty one cannot be
// planned and ends with event 1110.
std::string offlineTrackStart(Ctx& c) {
  if (!c.ok()) return common(c);
  if (refusedWithoutPower(c)) return common(c);
  if (c.s.offlineTrack.empty()) {
    // An empty track still gets a success reply; the plan failure comes only as the event.
    c.after(std::chrono::milliseconds(0), kEventOfflineTrajectoryPlanFailed, 0, "offline trajectory plan failed");
    return common(c);
  }
  const auto legs = static_cast<int64_t>(c.s.offlineTrack.size());
  // At most 10 s in all, so that a huge track cannot keep the arm busy for hours of simulated time.
  const auto perLeg = std::max<int64_t>(1, std::min<int64_t>(c.host.simOptions().moveTime.count(), 10000 / legs));
  // The whole track is the path, so the arm interpolates through every uploaded point and ends
  // with the usual at-target event.
  beginMove(c, c.s.offlineTrack, c.host.duration(std::chrono::milliseconds(perLeg * legs)),
            SimState::MoveKind::offlineTrack);
  return common(c);
}

// A stop of the playing offline track ends it like a motion stop: event 1300.
std::string offlineTrackStop(Ctx& c) {
  // The stop event goes out only when an offline track was actually moving.
  if (c.ok() && haltMove(c.s, SimState::MoveKind::offlineTrack, c.now)) {
    c.after(std::chrono::milliseconds(0), kEventMoveEnterStopState, 0, "offline track stopped");
  }
  return common(c);
}

std::string canbusMode(Ctx& c) {
  // Both 75 and 76 are routed here: 75 switches the mode on and 76 switches it off.
  if (c.ok()) c.s.canbusMode = c.request.type == 75;
  return common(c);
}

// Outside the pass-through mode a position packet is refused and the arm stays.
std::string canbusPosition(Ctx& c) {
  std::vector<std::array<double, 6>> joints;
  if (!requestJoints(c, &joints) || !c.ok()) return common(c);
  // Refused outside the pass-through mode or without power; the arm does not move then.
  if (!c.s.canbusMode || !c.s.arm.powerOn) {
    c.code = kRefused;
    return common(c);
  }
  if (!joints.empty()) {
    // The arm jumps: any running move is stopped, and the joints are set to the last position at
    // once, with no follow-up.
    stopArm(c.s, c.now);
    c.s.arm.joints = joints.back();
  }
  return common(c);
}

// An identification trajectory runs for the configured move time and ends where it began; its results then hold
// the type in the thousands and the parameter's position below.
std::string identificationStart(Ctx& c) {
  comm::ProtoCommunicationOfflineExcitTraj request;
  if (!c.parse(request) || !c.ok()) return common(c);
  if (refusedWithoutPower(c)) return common(c);
  // A move to where the arm already is, lasting the configured move time, so the arm is busy and
  // then arrives where it began.
  beginMove(c, {currentJoints(c.s, c.now)}, c.host.duration(c.host.simOptions().moveTime),
            SimState::MoveKind::identification);
  const int type = request.type();
  // back() is the arrival FollowUp that beginMove just pushed. Its change is wrapped so the
  // results are written only when the arrival itself still holds.
  FollowUp& done = c.result.after.back();
  auto arrive = done.change;
  done.change = [arrive, type](SimState& state) {
    if (!arrive(state)) return false;
    // For example, type 3 fills the results with 3000, 3001, 3002 and so on, one per entry.
    for (size_t i = 0; i < state.dynIdentify.size(); ++i) state.dynIdentify[i] = type * 1000 + static_cast<int>(i);
    return true;
  };
  return common(c);
}

// 89, 90 and 134 stop; 91 pauses; any other type routed here (92) continues a paused move.
std::string moveControl(Ctx& c) {
  common::ProtoRobotMoveFuncResult reply;
  reply.set_ret(1);  // call_robot_motion_func_succ_wait_done
  setError(reply.mutable_errorinfo(), c.code);
  // With an injected error nothing changes, and the reply carries the code.
  if (!c.ok()) return serialise(reply);
  SimState& s = c.s;
  const int type = c.request.type;
  // A paused move (robotState 2) counts as moving, so stopping it still reports
  // MoveEnterStopState.
  const bool wasMoving = s.arm.moving || s.arm.robotState == 2;
  if (type == 89 || type == 90 || type == 134) {
    stopArm(s, c.now);
    c.after(std::chrono::milliseconds(0), kEventStopDone, 0, "stop done");
    if (wasMoving) c.after(std::chrono::milliseconds(0), kEventMoveEnterStopState, 0, "move stopped");
  } else if (type == 91) {
    if (s.arm.moving) {
      // Where the arm is first: the interpolation reads the time left, which changes next.
      std::vector<std::array<double, 6>> ahead = pathAhead(s, c.now);
      s.arm.joints = currentJoints(s, c.now);
      s.movePath = std::move(ahead);
      // For example, a 5 s move paused 2 s after it began keeps 3 s for its continuation.
      s.moveLeft -= std::chrono::duration_cast<std::chrono::nanoseconds>(c.now - s.moveBegan);
      if (s.moveLeft.count() < 0) s.moveLeft = std::chrono::nanoseconds(0);
      s.moveStart = s.arm.joints;
      s.arm.moving = false;
      s.arm.robotState = 2;
      // Voids the pending arrival; the continue starts a fresh one.
      ++s.moveGeneration;
    }
    c.after(std::chrono::milliseconds(0), kEventPauseDone, 0, "pause done");
  } else {
    c.after(std::chrono::milliseconds(0), kEventContinueDone, 0, "continue done");
    // Only a paused move resumes. It restarts from the current joints along the remaining path (or
    // straight to the target) for the time left, and a teach move keeps its lack of an end event.
    if (s.arm.robotState == 2) {
      const std::chrono::nanoseconds left = s.moveLeft;
      const bool teach = s.moveKind == SimState::MoveKind::teach;
      beginMove(c, s.movePath.empty() ? std::vector<std::array<double, 6>>{s.moveTarget} : s.movePath, left,
                s.moveKind, teach ? kNoEvent : kEventAtTarget);
      // Set after beginMove, which had set robotState to 1, so a resumed move reads back as state
      // 3.
      s.arm.robotState = 3;
    }
  }
  // The done event follows the reply by a short step, as on a real controller.
  for (FollowUp& followUp : c.result.after) {
    // Only event-only follow-ups move to 20 ms; the arrival, and anything that changes the state,
    // keep their own delays.
    if (followUp.eventType != kEventAtTarget && !followUp.change) {
      followUp.delay = c.host.duration(std::chrono::milliseconds(20));
    }
  }
  return serialise(reply);
}

// ---- Status and configuration ------------------------------------------------------------------------------------

std::string diagnosis(Ctx& c) {
  // Fixed values, except for the power readings, the brake status and the end speed, which follow
  // the arm.
  const ArmState& arm = c.s.arm;
  comm::ProtoCommunicationRobotDiagnosisInfo reply;
  reply.set_num(1);
  comm::RobotDiagnosis* d = reply.add_robotdiagnosis();
  d->set_armcanbusstatus(0);
  d->set_armpowercurrent(arm.powerOn ? 1.2f : 0.0f);
  d->set_armpowervoltage(arm.powerOn ? 48.0f : 0.0f);
  d->set_armpowerstatus(arm.powerOn);
  d->set_contorllertemp(35);
  d->set_contorllerhumidity(40);
  d->set_remotehalt(false);
  d->set_softemergency(false);
  d->set_remoteemergency(false);
  d->set_robotcollision(false);
  d->set_forcecontrolmode(false);
  // Reports true while the brake is not released.
  d->set_brakestuats(!arm.brakeReleased);
  d->set_robotendspeed(arm.moving ? 0.1f : 0.0f);
  d->set_robotmaxacc(0);
  d->set_orpestatus(false);
  d->set_enablereadpose(false);
  d->set_robotmountingposechanged(false);
  d->set_encodererrorstatus(false);
  d->set_staticcollisiondetect(false);
  d->set_jointcollisiondetect(0);
  d->set_encoderlineserror(false);
  d->set_jointerrorstatus(false);
  d->set_singularityoverspeedalarm(false);
  d->set_robotcurrentalarm(false);
  d->set_toolioerror(0);
  d->set_robotmountingposewarning(false);
  d->set_mactargetposbuffersize(0);
  d->set_mactargetposdatasize(0);
  d->set_macdatainterruptwarning(0);
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

std::string version(Ctx& c) {
  comm::ProtoCommunicationEthernetDeviceNameResponse reply;
  reply.set_name(c.s.arm.version);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string ethernetName(Ctx& c) {
  comm::ProtoCommunicationEthernetDeviceNameResponse reply;
  reply.set_name("eth0");
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string setTcpParam(Ctx& c) {
  comm::RobotTcpParam request;
  if (c.parse(request) && c.ok()) c.s.tcpParam = request.SerializeAsString();
  return common(c);
}

std::string getTcpParam(Ctx& c) {
  common::ProtoResponseRobotTcpParam reply;
  // The stored bytes are parsed back into the reply; the parse result is not checked.
  reply.add_tcpparam()->ParseFromString(c.s.tcpParam);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string setToolDynamics(Ctx& c) {
  common::ToolParam request;
  if (!c.parse(request)) return common(c);
  if (request.tooldynamicsparam_size() < 1) {
    c.malformed = true;
    return common(c);
  }
  if (c.ok()) c.s.toolDynamics = request.tooldynamicsparam(0).SerializeAsString();
  return common(c);
}

std::string getToolDynamics(Ctx& c) {
  common::ToolParam reply;
  reply.add_tooldynamicsparam()->ParseFromString(c.s.toolDynamics);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string gravity(Ctx& c) {
  common::ToolDynamicsParam tool;
  tool.ParseFromString(c.s.toolDynamics);
  common::ProtoResponseRobotGravityComponent reply;
  comm::RobotGravityComponent* g = reply.add_gravitycomponent();
  g->set_x(0);
  g->set_y(0);
  // Only z carries a load: -9.81 times the tool's payload, so a payload of 2 gives -19.62.
  g->set_z(static_cast<float>(-9.81 * tool.payload()));
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string setCollision(Ctx& c) {
  int grade = 0;
  if (requestInt(c, &grade) && c.ok()) c.s.arm.collisionClass = grade;
  return common(c);
}

std::string collisionCurrent(Ctx& c) {
  common::ProtoResponseRobotCollisionCurrent reply;
  comm::RobotCollisionCurrent* current = reply.add_collisioncurrent();
  for (int i = 0; i < 6; ++i) current->add_jointcollisioncurrent(0);
  current->set_collisionclass(static_cast<uint32_t>(c.s.arm.collisionClass));
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string setWorkMode(Ctx& c) {
  int mode = 0;
  if (requestInt(c, &mode) && c.ok()) c.s.arm.workMode = mode;
  return common(c);
}

std::string devInfo(Ctx& c) {
  const RobotModelInfo* model = findRobotModel(c.s.arm.model);
  common::ProtoResponseRobotDevInfo reply;
  comm::OurRobotDevInfo* info = reply.add_devinfo();
  info->set_type(static_cast<uint32_t>(c.s.arm.model));
  info->set_revision("V4.1");  // a board that supports the safety configuration
  info->set_manuid("ruko-sim");
  info->set_jointtype("sim");
  for (int i = 0; i < 6; ++i) {
    comm::JointVersion* joint = info->add_jointver();
    joint->set_hwversion("1.0");
    joint->set_swversion("1.0");
    info->add_jointproductid("sim-joint-" + std::to_string(i + 1));
  }
  info->set_desc(model != nullptr ? model->name : "");
  info->set_slavedevversion("1.0");
  info->set_extendioboardversion("1.0");
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string setSafetyConfig(Ctx& c) {
  common::ProtoResponseRobotSafetyConfig request;
  if (!c.parse(request)) return common(c);
  // A safety configuration needs six reduced joint speeds; anything else is malformed.
  if (request.safetyconfig_size() < 1 || request.safetyconfig(0).robotreducedconfigjointspeed_size() != 6) {
    c.malformed = true;
    return common(c);
  }
  if (c.ok()) c.s.safetyConfig = request.safetyconfig(0).SerializeAsString();
  return common(c);
}

std::string getSafetyConfig(Ctx& c) {
  common::ProtoResponseRobotSafetyConfig reply;
  reply.add_safetyconfig()->ParseFromString(c.s.safetyConfig);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string orpeStatus(Ctx& c) {
  common::ProtoResponseOrpeSafetyStatus reply;
  common::ProtoOrpeSafetyStatus* status = reply.add_safetystatus();
  status->set_orpepause(c.s.orpePause);
  status->set_orpestop(c.s.orpeStop);
  for (uint32_t error : c.s.orpeError) status->add_orpeerror(error);
  status->set_systememergencystop(c.s.systemEmergencyStop);
  status->set_reducedmodeerror(c.s.reducedModeError);
  status->set_safetyguardresetsucc(c.s.safetyguardResetSucc);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string safetyIo(Ctx& c) {
  comm::protoSafeCommunicationParam request;
  if (!c.parse(request)) return common(c);
  if (request.param_size() < 1) {
    c.malformed = true;
    return common(c);
  }
  if (!c.ok()) return common(c);
  const int value = static_cast<int>(request.param(0));
  // Types 64 to 68 each set one value from the first parameter; every other type routed here,
  // which is 69, sets the guard-reset result.
  switch (c.request.type) {
    case 64: c.s.orpePause = value; break;
    case 65: c.s.orpeStop = value; break;
    // Copies up to 16 parameters; the orpeError entries past those given keep their values.
    case 66:
      for (int i = 0; i < request.param_size() && i < 16; ++i) {
        c.s.orpeError[static_cast<size_t>(i)] = request.param(i);
      }
      break;
    case 67: c.s.systemEmergencyStop = value; break;
    case 68: c.s.reducedModeError = value; break;
    default: c.s.safetyguardResetSucc = value; break;
  }
  return common(c);
}

std::string jointStatus(Ctx& c) { return jointStatusBody(c.s, c.now, c.code); }
std::string jointAngle(Ctx& c) { return jointAngleBody(c.s, c.now, c.code); }
std::string robotState(Ctx& c) { return generalInt(c, c.s.arm.robotState); }
std::string workMode(Ctx& c) { return generalInt(c, c.s.arm.workMode); }
std::string realRobotExist(Ctx& c) { return generalBool(c, c.s.arm.armAttached); }
std::string joint6Flag(Ctx& c) { return generalBool(c, c.s.arm.joint6Rot360); }
std::string joint1Flag(Ctx& c) { return generalBool(c, c.s.arm.joint1Rot360); }
std::string firmwareResult(Ctx& c) { return generalBool(c, true); }

std::string jointCommonData(Ctx& c) {
  comm::ProtoJointCommonDataResponse reply;
  for (const auto& joint : c.s.jointCommon) {
    comm::ProtoJointCommonData* data = reply.add_jointcommondata();
    const google::protobuf::Reflection* reflection = data->GetReflection();
    // Fields 1 to 25 are set through reflection from the joint's row in order, so row entry k goes
    // to field k+1.
    for (int field = 1; field <= 25; ++field) {
      reflection->SetInt32(data, data->GetDescriptor()->FindFieldByNumber(field),
                           joint[static_cast<size_t>(field - 1)]);
    }
  }
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

// Integer list {index, joint, value}: index 0 to 10 names the tuning values JointCurP to JointPosDS (fields
// 15 to 25), joint 0 to 5.
std::string setJointCommonData(Ctx& c) {
  comm::ProtoCommunicationIntVector request;
  if (!c.parse(request)) return common(c);
  if (request.value_size() != 3) {
    c.malformed = true;
    return common(c);
  }
  const int index = request.value(0);
  const int joint = request.value(1);
  // The range check does not depend on the injected code, so an out-of-range index or joint is
  // refused even when a different code was injected.
  if (index < 0 || index > 10 || joint < 0 || joint > 5) {
    c.code = kRefused;
    return common(c);
  }
  // Index 0 for joint 2 writes jointCommon[2][14], which jointCommonData reports as field 15.
  if (c.ok()) c.s.jointCommon[static_cast<size_t>(joint)][static_cast<size_t>(14 + index)] = request.value(2);
  return common(c);
}

std::string dynIdentify(Ctx& c) {
  comm::ProtoCommunicationDynIdentifyResults reply;
  reply.set_temp(0);
  for (int value : c.s.dynIdentify) reply.add_param(value);
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

std::string setBaseParameter(Ctx& c) {
  bool parsed = false;
  std::string stored;
  // Versions above 4005000 use the current message and older ones the legacy message. The stored
  // bytes are in whichever layout was in effect when they were set.
  if (c.s.versionCode > 4005000) {
    param::ProtoRobotBaseParameter request;
    parsed = c.parse(request);
    stored = request.SerializeAsString();
  } else {
    param::ProtoRobotBaseParameter_legacy request;
    parsed = c.parse(request);
    stored = request.SerializeAsString();
  }
  if (parsed && c.ok()) c.s.baseParameter = stored;
  return common(c);
}

std::string getBaseParameter(Ctx& c) {
  if (c.s.versionCode > 4005000) {
    param::ProtoRobotBaseParameterResponse reply;
    reply.mutable_baseparameter()->ParseFromString(c.s.baseParameter);
    setError(reply.mutable_errorinfo(), c.code);
    return serialise(reply);
  }
  param::ProtoRobotBaseParameterResponse_legacy reply;
  reply.mutable_baseparameter()->ParseFromString(c.s.baseParameter);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string setJointsParameter(Ctx& c) {
  param::ProtoRobotJointsParameter request;
  if (c.parse(request) && c.ok()) c.s.jointsParameter = request.SerializeAsString();
  return common(c);
}

std::string getJointsParameter(Ctx& c) {
  param::ProtoRobotJointsParameterResponse reply;
  reply.mutable_jointsparameter()->ParseFromString(c.s.jointsParameter);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

// ---- Value lists ---------------------------------------------------------------------------------------------------

// Set type -> (get type that reports it, list length).
const std::map<int, std::pair<int, int>>& doubleListSetters() {
  // For example, a set of type 111 must carry 13 values, and a read of type 119 reports them.
  static const std::map<int, std::pair<int, int>> table{
      {111, {119, 13}}, {142, {141, 14}}, {146, {145, 18}}, {148, {147, 2}}};
  return table;
}

std::string setDoubleList(Ctx& c) {
  comm::ProtoCommunicationDoubleVector request;
  if (!c.parse(request)) return common(c);
  // Looked up by meaning; the handler table routes only the four set types listed here to this
  // function.
  const auto& entry = doubleListSetters().at(c.type);
  if (request.value_size() != entry.second) {
    c.malformed = true;
    return common(c);
  }
  if (c.ok()) c.s.doubleLists[entry.first].assign(request.value().begin(), request.value().end());
  return common(c);
}

std::string getDoubleList(Ctx& c) {
  comm::ProtoCommunicationDoubleVectorResponse reply;
  // operator[] creates an empty list on first use, so a list that was never set answers with num 0
  // and no values.
  const std::vector<double>& values = c.s.doubleLists[c.type];
  reply.set_num(static_cast<int>(values.size()));
  for (double value : values) reply.add_value(value);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

// ---- Conveyor tracking ---------------------------------------------------------------------------------------------

// A value-list request that must carry exactly one value.
template <typename List, typename T>
bool oneValue(Ctx& c, T* value) {
  List request;
  if (!c.parse(request)) return false;
  if (request.value_size() != 1) {
    c.malformed = true;
    return false;
  }
  *value = request.value(0);
  return true;
}

// A pose of a conveyor request; false (the request malformed) when a value is not finite.
bool readPose(Ctx& c, const common::Pos& position, const common::Ori& ori, SimPose* pose) {
  // The order is position x, y, z, then the quaternion w, x, y, z. An infinite or NaN value
  // rejects the whole pose.
  const double values[7] = {position.x(), position.y(), position.z(), ori.w(), ori.x(), ori.y(), ori.z()};
  for (double value : values) {
    if (!std::isfinite(value)) {
      c.malformed = true;
      return false;
    }
  }
  pose->position = {values[0], values[1], values[2]};
  pose->orientation = {values[3], values[4], values[5], values[6]};
  return true;
}

std::string conveyorEncoderReset(Ctx& c) {
  if (c.ok()) {
    // As in every conveyor change here, advanceConveyor brings the belt up to now before the
    // setting changes.
    advanceConveyor(c.s, c.now);
    c.s.conveyorCounts = 0.0;
  }
  return common(c);
}

// 94 starts the belt, 95 stops it; the counts so far are kept either way.
std::string conveyorRun(Ctx& c) {
  if (c.ok()) {
    advanceConveyor(c.s, c.now);
    // 94 sets the belt running, and 95 stops it.
    c.s.conveyor.running = c.request.type == 94;
  }
  return common(c);
}

std::string conveyorDirection(Ctx& c) {
  int direction = 0;
  if (oneValue<comm::ProtoCommunicationIntVector>(c, &direction) && c.ok()) {
    advanceConveyor(c.s, c.now);
    c.s.conveyor.direction = direction;
  }
  return common(c);
}

std::string conveyorCountsPerMetre(Ctx& c) {
  int counts = 0;
  if (!oneValue<comm::ProtoCommunicationIntVector>(c, &counts)) return common(c);
  // A negative value is refused; zero is accepted.
  if (c.ok() && counts < 0) c.code = kRefused;
  if (c.ok()) {
    advanceConveyor(c.s, c.now);
    c.s.conveyor.countsPerMetre = counts;
  }
  return common(c);
}

// The one-value settings (98, 100 to 102, 106 to 108).
template <double ConveyorState::*Field>
std::string setConveyorValue(Ctx& c) {
  double value = 0.0;
  if (!oneValue<comm::ProtoCommunicationDoubleVector>(c, &value)) return common(c);
  if (!std::isfinite(value)) {
    c.malformed = true;
    return common(c);
  }
  if (c.ok()) {
    advanceConveyor(c.s, c.now);  // a new belt speed counts from now on
    c.s.conveyor.*Field = value;
  }
  return common(c);
}

// The camera (97) and the tracking tool (109).
template <SimPose ConveyorState::*Field>
std::string setConveyorPose(Ctx& c) {
  common::ToolKinematicsParam request;
  SimPose pose;
  // Parse, then pose check, then code; the pose is stored only when all three pass.
  if (c.parse(request) && readPose(c, request.toolposition(), request.toolori(), &pose) && c.ok()) {
    c.s.conveyor.*Field = pose;
  }
  return common(c);
}

std::string enableConveyorTrack(Ctx& c) {
  if (c.ok()) c.s.conveyor.trackingEnabled = true;
  return common(c);
}

std::string conveyorEncoder(Ctx& c) {
  comm::ProtoCommunicationIntVectorResponse reply;
  reply.set_num(1);
  // conveyorCountsAt reads the counts at the request's time, and conveyorEncoderValue turns them
  // into the reported integer.
  reply.add_value(conveyorEncoderValue(conveyorCountsAt(c.s, c.now)));
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string appendConveyorObject(Ctx& c) {
  common::ProtoConveyorTrackValuePoint request;
  ConveyorObject object;
  if (!c.parse(request) || !readPose(c, request.position(), request.ori(), &object.pose)) return common(c);
  // A full queue refuses new objects instead of dropping old ones.
  if (c.ok() && c.s.conveyor.queue.size() >= kConveyorQueueCapacity) c.code = kRefused;
  if (c.ok()) {
    object.timestamp = request.timestamp();
    c.s.conveyor.queue.push_back(object);
  }
  return common(c);
}

bool isByte(int value) { return value >= 0 && value <= 255; }

// A block: type, length, then exactly `length` bytes (at most 255), every one of them a byte.
std::string setRecognition(Ctx& c) {
  comm::ProtoCommunicationIntVector request;
  if (!c.parse(request)) return common(c);
  // For example, [5, 3, 10, 20, 30] stores {10, 20, 30} under type 5, while [5, 3, 10] is
  // malformed because its length field says 3. The type and the length must be bytes too, which
  // bounds the length at 255.
  bool wellFormed = request.value_size() >= 2 && request.value(1) == request.value_size() - 2;
  for (int i = 0; wellFormed && i < request.value_size(); ++i) wellFormed = isByte(request.value(i));
  if (!wellFormed) {
    c.malformed = true;
    return common(c);
  }
  // Replaces any earlier block of the same type.
  if (c.ok()) c.s.recognition[request.value(0)].assign(request.value().begin() + 2, request.value().end());
  return common(c);
}

// A type never set answers with length 0 and no bytes.
std::string getRecognition(Ctx& c) {
  comm::ProtoCommunicationIntVector request;
  if (!c.parse(request)) return common(c);
  if (request.value_size() < 1) {
    c.malformed = true;
    return common(c);
  }
  const auto found = c.s.recognition.find(request.value(0));
  comm::ProtoCommunicationIntVectorResponse reply;
  // The reply lists the type, the length and the bytes, and num counts every value in it, so a
  // stored block of 3 bytes gives num 5.
  reply.add_value(request.value(0));
  if (found == c.s.recognition.end()) {
    reply.add_value(0);
  } else {
    reply.add_value(static_cast<int>(found->second.size()));
    for (int value : found->second) reply.add_value(value);
  }
  reply.set_num(reply.value_size());
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

// ---- Seam tracking, waypoints, force sensor --------------------------------------------------------------------

std::string setSeamTrack(Ctx& c) {
  common::ProtoSeamTrack_t request;
  if (c.parse(request) && c.ok()) c.s.seamTrack = request.SerializeAsString();
  return common(c);
}

std::string getSeamTrack(Ctx& c) {
  common::ProtoSeamTrackResponse_t reply;
  common::ProtoSeamTrack_t* track = reply.mutable_seamtrack();
  // Before any seam track is set, the reply shows tracking off, with both waypoints at the arm's
  // current joints.
  if (c.s.seamTrack.empty()) {
    const std::array<double, 6> joints = currentJoints(c.s, c.now);
    track->set_trackenable(0);
    fillRoadPoint(track->mutable_currentroadpoint(), joints);
    fillRoadPoint(track->mutable_nextroadpoint(), joints);
    track->set_timeinterval(0);
    track->set_maxvel(0);
    track->set_maxacc(0);
    track->set_parachanged(0);
  } else {
    track->ParseFromString(c.s.seamTrack);
  }
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

// The waypoint's joint angles with the flange pose this arm has there (its own geometry); a waypoint without
// six joint angles comes back as it was.
std::string correctedWaypoint(Ctx& c) {
  common::ProtoRoadPoint request;
  if (!c.parse(request)) return common(c);
  common::ProtoRoadPointResponse reply;
  common::ProtoRoadPoint* waypoint = reply.mutable_waypoint();
  *waypoint = request;
  if (request.jointpos_size() == 6) {
    std::array<double, 6> joints{};
    for (int j = 0; j < 6; ++j) joints[static_cast<size_t>(j)] = request.jointpos(j);
    const FlangePose pose = flangePose(c.s.arm.model, joints);
    common::cartesianPos_U* cartPos = waypoint->mutable_cartpos();
    // Any positions the request carried are removed, so the reply holds exactly one: the computed
    // flange position.
    cartPos->Clear();
    common::Pos* position = cartPos->add_position();
    position->set_x(pose.position[0]);
    position->set_y(pose.position[1]);
    position->set_z(pose.position[2]);
    common::Ori* orientation = waypoint->mutable_orientation();
    orientation->set_w(pose.quaternion[0]);
    orientation->set_x(pose.quaternion[1]);
    orientation->set_y(pose.quaternion[2]);
    orientation->set_z(pose.quaternion[3]);
  }
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

std::string forceSensorData(Ctx& c) {
  const std::array<double, 6> reading = forceSensorReading(c.s, c.now);
  common::ProtoForceSensorDataResponse reply;
  common::ProtoForceSensorData* data = reply.mutable_forcesensordata();
  data->set_data1(reading[0]);
  data->set_data2(reading[1]);
  data->set_data3(reading[2]);
  data->set_data4(reading[3]);
  data->set_data5(reading[4]);
  data->set_data6(reading[5]);
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

// The same reading as a list of six doubles (128).
std::string realtimeForceData(Ctx& c) {
  const std::array<double, 6> reading = forceSensorReading(c.s, c.now);
  comm::ProtoCommunicationDoubleVectorResponse reply;
  reply.set_num(static_cast<int>(reading.size()));
  for (double value : reading) reply.add_value(value);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

std::string zeroForceSensor(Ctx& c) {
  // The load at this moment becomes the zero reference for later readings.
  if (c.ok()) c.s.forceSensorZero = forceSensorLoad(c.now);
  return common(c);
}

// ---- Motion tuning and force control ----------------------------------------------------------------------------

// A double list of exactly `count` values, or nothing (malformed).
bool requestDoubles(Ctx& c, int count, std::vector<double>* values) {
  comm::ProtoCommunicationDoubleVector request;
  if (!c.parse(request)) return false;
  if (request.value_size() != count) {
    c.malformed = true;
    return false;
  }
  values->assign(request.value().begin(), request.value().end());
  return true;
}

// An int list [1 or 0] that switches one of the arm's modes.
std::string switchMode(Ctx& c, bool ArmState::*mode) {
  comm::ProtoCommunicationIntVector request;
  if (!c.parse(request)) return common(c);
  if (request.value_size() != 1) {
    c.malformed = true;
    return common(c);
  }
  if (c.ok()) c.s.arm.*mode = request.value(0) != 0;
  return common(c);
}

std::string regulateSpeedMode(Ctx& c) { return switchMode(c, &ArmState::regulateSpeedMode); }
std::string forceControlMode(Ctx& c) { return switchMode(c, &ArmState::forceControlMode); }
std::string forceControlPlan(Ctx& c) { return switchMode(c, &ArmState::forceControlPlan); }

std::string setWeave(Ctx& c) {
  std::vector<double> values;
  if (!requestDoubles(c, 6, &values)) return common(c);
  if (c.ok()) std::copy(values.begin(), values.end(), c.s.arm.weave.begin());
  return common(c);
}

// The attribute (1 deviation, 2 limits, 3 stiffness, 4 damping, 5 mass), then its six values.
std::string setForceControlAttributes(Ctx& c) {
  std::vector<double> values;
  if (!requestDoubles(c, 7, &values)) return common(c);
  const double attribute = values[0];
  // The attribute must be a whole number from 1 to 5; NaN fails the first test. For example, 2.0
  // writes row 1 (the limits).
  if (!(attribute >= 1.0 && attribute <= 5.0) || attribute != std::floor(attribute)) c.code = kRefused;
  if (c.ok()) {
    // The six values after the attribute replace that attribute's row.
    std::copy(values.begin() + 1, values.end(), c.s.arm.forceControlAttributes[static_cast<size_t>(attribute) - 1].begin());
  }
  return common(c);
}

// Below 4.10.1 the controller reads 138 to 142 as the force-control-mode requests that later moved to 144 to
// 148, and knows nothing of 144 to 150. A body that can only be the older request of the same number (the
// joints-parameter read without a body, the joint position recovery without doubles, the regulate-speed
// configuration of 14 values) keeps that meaning.
int meaningOf(const SimState& s, const FakePacket& request) {
  constexpr int kRenumberedFrom = 4010001;
  const int type = request.type;
  // From 4.10.1 on, every type keeps its own meaning.
  if (s.versionCode >= kRenumberedFrom) return type;
  // -1 matches no handler, so these types are answered as unknown commands.
  if (type >= 144 && type <= 150) return -1;
  if (type < 138 || type > 142) return type;
  comm::ProtoCommunicationDoubleVector doubles;
  const bool parsed = doubles.ParsePartialFromArray(request.body.data(), static_cast<int>(request.body.size()));
  switch (type) {
    // For example, 138 with a body becomes 144, while 138 with no body stays the joints-parameter
    // read.
    case 138: return request.body.empty() ? 138 : 144;
    // 140 carrying at least one double becomes 146; otherwise it stays 140.
    case 140: return parsed && doubles.value_size() > 0 ? 146 : 140;
    // 142 with exactly 14 doubles stays the regulate-speed configuration; any other body becomes
    // 148.
    case 142: return parsed && doubles.value_size() == 14 ? 142 : 148;
    // 139 becomes 145, and 141 becomes 147.
    default: return type + 6;
  }
}

std::string calibToolAndSensor(Ctx& c) {
  // Answers with all-zero calibration results once the body parses.
  peripheral::ProtoFtSensorCalibParam request;
  if (!c.parse(request)) return common(c);
  peripheral::ProtoResponseFtSensorCalibResult reply;
  peripheral::ProtoFtSensorCalibResult* result = reply.add_ftsensorcalibresult();
  for (int i = 0; i < 3; ++i) {
    result->mutable_wrench()->add_force(0);
    result->mutable_wrench()->add_torque(0);
    result->add_centroid(0);
    result->add_angle(0);
  }
  result->set_mass(0);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

// ---- Interface board and tool I/O -------------------------------------------------------------------------------

template <typename Values>
std::string digitalAll(Ctx& c, const Values& values) {
  // Each value is reported at its index as address, with type 0.
  comm::ProtoCommunicationRobotDiagnosisIOData reply;
  reply.set_type(0);
  for (size_t i = 0; i < values.size(); ++i) {
    comm::ProtoRobotDiagnosisIODesc* io = reply.add_iodesc();
    io->set_addr(static_cast<uint32_t>(i));
    io->set_type(0);
    io->set_value(values[i]);
  }
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

std::string analogAll(Ctx& c, const std::vector<float>& values) {
  comm::ProtoCommunicationRobotAnalogIOData reply;
  reply.set_type(0);
  for (size_t i = 0; i < values.size(); ++i) {
    comm::ProtoRobotAnalogIODesc* io = reply.add_iodesc();
    io->set_addr(static_cast<uint32_t>(i));
    io->set_type(0);
    io->set_value(values[i]);
  }
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

std::string boardDI(Ctx& c) { return digitalAll(c, c.s.io.boardDI); }
std::string boardDO(Ctx& c) { return digitalAll(c, c.s.io.boardDO); }
std::string boardAI(Ctx& c) { return analogAll(c, c.s.io.boardAI); }
std::string boardAO(Ctx& c) { return analogAll(c, c.s.io.boardAO); }

// A digital request's first entry, or nothing (malformed).
const comm::ProtoRobotDiagnosisIODesc* firstDigital(Ctx& c, comm::ProtoCommunicationRobotDiagnosisIOData& request) {
  if (!c.parse(request)) return nullptr;
  if (request.iodesc_size() < 1) {
    c.malformed = true;
    return nullptr;
  }
  return &request.iodesc(0);
}

const comm::ProtoRobotAnalogIODesc* firstAnalog(Ctx& c, comm::ProtoCommunicationRobotAnalogIOData& request) {
  if (!c.parse(request)) return nullptr;
  if (request.iodesc_size() < 1) {
    c.malformed = true;
    return nullptr;
  }
  return &request.iodesc(0);
}

std::string oneDigital(Ctx& c) {
  comm::ProtoCommunicationRobotDiagnosisIOData request;
  const comm::ProtoRobotDiagnosisIODesc* entry = firstDigital(c, request);
  if (entry == nullptr) return common(c);
  // 46 reads the board's digital inputs, and 47 its digital outputs.
  const std::vector<uint32_t>& values = c.request.type == 46 ? c.s.io.boardDI : c.s.io.boardDO;
  // An address past the end is refused, but the reply is still sent, with value 0 at that address.
  if (entry->addr() >= values.size()) c.code = kRefused;
  comm::ProtoCommunicationRobotDiagnosisIOData reply;
  reply.set_type(0);
  comm::ProtoRobotDiagnosisIODesc* io = reply.add_iodesc();
  io->set_addr(entry->addr());
  io->set_type(0);
  io->set_value(entry->addr() < values.size() ? values[entry->addr()] : 0);
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

std::string oneAnalog(Ctx& c) {
  comm::ProtoCommunicationRobotAnalogIOData request;
  const comm::ProtoRobotAnalogIODesc* entry = firstAnalog(c, request);
  if (entry == nullptr) return common(c);
  const std::vector<float>& values = c.request.type == 48 ? c.s.io.boardAI : c.s.io.boardAO;
  if (entry->addr() >= values.size()) c.code = kRefused;
  comm::ProtoCommunicationRobotAnalogIOData reply;
  reply.set_type(0);
  comm::ProtoRobotAnalogIODesc* io = reply.add_iodesc();
  io->set_addr(entry->addr());
  io->set_type(0);
  io->set_value(entry->addr() < values.size() ? values[entry->addr()] : 0.0f);
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

std::string setBoardDO(Ctx& c) {
  comm::ProtoCommunicationRobotDiagnosisIOData request;
  const comm::ProtoRobotDiagnosisIODesc* entry = firstDigital(c, request);
  if (entry == nullptr) return common(c);
  if (entry->addr() >= c.s.io.boardDO.size()) c.code = kRefused;
  // Any non-zero value is stored as 1.
  if (c.ok()) c.s.io.boardDO[entry->addr()] = entry->value() != 0 ? 1 : 0;
  return common(c);
}

std::string setBoardAO(Ctx& c) {
  comm::ProtoCommunicationRobotAnalogIOData request;
  const comm::ProtoRobotAnalogIODesc* entry = firstAnalog(c, request);
  if (entry == nullptr) return common(c);
  if (entry->addr() >= c.s.io.boardAO.size()) c.code = kRefused;
  if (c.ok()) c.s.io.boardAO[entry->addr()] = entry->value();
  return common(c);
}

// A change of the tool's supply or pin directions, shown as IoState asks: now, after some reads, or never.
void changeTool(SimState& s, int powerType, const std::array<uint32_t, 4>& pinOutput) {
  // A sticky setting ignores every change. A lag of 0 or less applies the change at once;
  // otherwise the change waits for toolChangeLag reads.
  if (s.io.toolChangeSticky) return;
  if (s.io.toolChangeLag <= 0) {
    s.toolChangePending = false;
    s.io.toolPowerType = powerType;
    s.io.toolPinOutput = pinOutput;
    return;
  }
  s.toolChangePending = true;
  s.pendingPowerType = powerType;
  s.pendingPinOutput = pinOutput;
  s.pendingReadsLeft = s.io.toolChangeLag;
}

// The configuration a change would start from: the pending one, if any, so that changes do not undo each other.
void toolTarget(const SimState& s, int* powerType, std::array<uint32_t, 4>* pinOutput) {
  *powerType = s.toolChangePending ? s.pendingPowerType : s.io.toolPowerType;
  *pinOutput = s.toolChangePending ? s.pendingPinOutput : s.io.toolPinOutput;
}

// Every read of the tool's configuration passes here before it is answered.
void readTool(SimState& s) {
  // For example, with a lag of 2 the first two reads still see the old configuration, and the
  // third read applies and reports the new one.
  if (!s.toolChangePending) return;
  if (s.pendingReadsLeft > 0) {
    --s.pendingReadsLeft;
    return;
  }
  s.toolChangePending = false;
  s.io.toolPowerType = s.pendingPowerType;
  s.io.toolPinOutput = s.pendingPinOutput;
}

std::string oneDigitalReply(Ctx& c, uint32_t value) {
  comm::ProtoCommunicationRobotDiagnosisIOData reply;
  reply.set_type(0);
  comm::ProtoRobotDiagnosisIODesc* io = reply.add_iodesc();
  io->set_addr(0);
  io->set_type(0);
  io->set_value(value);
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

std::string toolPowerType(Ctx& c) {
  readTool(c.s);
  return oneDigitalReply(c, static_cast<uint32_t>(c.s.io.toolPowerType));
}

std::string toolPowerVoltage(Ctx& c) {
  static const uint32_t kVolts[] = {0, 12, 24};
  readTool(c.s);
  const int type = c.s.io.toolPowerType;
  // Power types 0, 1 and 2 report 0, 12 and 24 V; any other value reports 0.
  return oneDigitalReply(c, type >= 0 && type <= 2 ? kVolts[type] : 0);
}

std::string setToolPowerType(Ctx& c) {
  comm::ProtoCommunicationRobotDiagnosisIOData request;
  const comm::ProtoRobotDiagnosisIODesc* entry = firstDigital(c, request);
  if (entry == nullptr) return common(c);
  // The value is unsigned, so only values above 2 can be out of range.
  if (entry->value() > 2) c.code = kRefused;
  if (c.ok()) {
    int powerType = 0;
    std::array<uint32_t, 4> pins{};
    toolTarget(c.s, &powerType, &pins);
    changeTool(c.s, static_cast<int>(entry->value()), pins);
  }
  return common(c);
}

std::string setToolPowerAndPins(Ctx& c) {
  comm::ProtoCommunicationRobotDiagnosisIOData request;
  if (!c.parse(request)) return common(c);
  if (request.iodesc_size() != 5) {
    c.malformed = true;
    return common(c);
  }
  // The first entry is the supply; the next four set pin directions.
  if (request.iodesc(0).value() > 2) c.code = kRefused;
  if (!c.ok()) return common(c);
  int powerType = 0;
  std::array<uint32_t, 4> pins{};
  toolTarget(c.s, &powerType, &pins);
  for (int i = 1; i < 5; ++i) {
    const comm::ProtoRobotDiagnosisIODesc& pin = request.iodesc(i);
    // A pin entry with an address of 4 or more is skipped, and its pin keeps the direction it had.
    if (pin.addr() < 4) pins[pin.addr()] = pin.value() != 0 ? 1 : 0;
  }
  changeTool(c.s, static_cast<int>(request.iodesc(0).value()), pins);
  return common(c);
}

std::string setToolPinDirection(Ctx& c) {
  comm::ProtoCommunicationRobotDiagnosisIOData request;
  const comm::ProtoRobotDiagnosisIODesc* entry = firstDigital(c, request);
  if (entry == nullptr) return common(c);
  if (entry->addr() >= 4) c.code = kRefused;
  if (c.ok()) {
    int powerType = 0;
    std::array<uint32_t, 4> pins{};
    toolTarget(c.s, &powerType, &pins);
    pins[entry->addr()] = entry->value() != 0 ? 1 : 0;
    changeTool(c.s, powerType, pins);
  }
  return common(c);
}

std::string setToolPinLevel(Ctx& c) {
  comm::ProtoCommunicationRobotDiagnosisIOData request;
  const comm::ProtoRobotDiagnosisIODesc* entry = firstDigital(c, request);
  if (entry == nullptr) return common(c);
  if (entry->addr() >= 4) c.code = kRefused;
  if (c.ok()) c.s.io.toolPinLevel[entry->addr()] = entry->value() != 0 ? 1 : 0;
  return common(c);
}

std::string toolDigitalAll(Ctx& c) {
  readTool(c.s);
  comm::ProtoCommunicationRobotDiagnosisIOData reply;
  reply.set_type(0);
  // Reports only as many pins as toolPinsListed asks for, at most 4; the pin's direction goes in
  // type and its level in value.
  const size_t listed = std::min<size_t>(c.s.io.toolPinsListed, 4);
  for (uint32_t pin = 0; pin < listed; ++pin) {
    comm::ProtoRobotDiagnosisIODesc* io = reply.add_iodesc();
    io->set_addr(pin);
    io->set_type(c.s.io.toolPinOutput[pin]);
    io->set_value(c.s.io.toolPinLevel[pin]);
  }
  setError(reply.add_errorinfo(), c.code);
  return serialise(reply);
}

std::string toolAnalogAll(Ctx& c) { return analogAll(c, c.s.io.toolAI); }

std::string toolAllIo(Ctx& c) {
  static const double kVolts[] = {0.0, 12.0, 24.0};
  readTool(c.s);
  comm::ProtoCommunicationToolAllIOStatusInfoResponse reply;
  comm::toolAllIOStatus* status = reply.mutable_tooliostatus();
  status->set_powertype(static_cast<uint32_t>(c.s.io.toolPowerType));
  // Volts as in toolPowerVoltage, here as a double.
  status->set_systemvoltage(c.s.io.toolPowerType >= 0 && c.s.io.toolPowerType <= 2 ? kVolts[c.s.io.toolPowerType] : 0.0);
  status->set_systemtemperature(30.0);
  status->set_errorstatus(0);
  for (size_t pin = 0; pin < 4; ++pin) {
    comm::ToolDigitalStatus* digital = status->add_digitaliostatus();
    digital->set_iotype(c.s.io.toolPinOutput[pin]);
    digital->set_iodata(c.s.io.toolPinLevel[pin]);
  }
  // Always two analog inputs, with 0 for any the state does not have.
  for (size_t i = 0; i < 2; ++i) status->add_aidata(i < c.s.io.toolAI.size() ? c.s.io.toolAI[i] : 0.0f);
  setError(reply.mutable_errorinfo(), c.code);
  return serialise(reply);
}

// ---- Requests answered with the common result only -------------------------------------------------------------

// Checks that the body is the message the type carries; the simulator keeps nothing of it.
template <typename M>
std::string accept(Ctx& c) {
  // A failed parse marks the request malformed, which turns the reply into a format error.
  M request;
  c.parse(request);
  return common(c);
}

std::string acceptEmpty(Ctx& c) { return common(c); }

std::string robotControl(Ctx& c) {
  int command = 0;
  // A command outside 0 to 15 is refused; a body without a value is malformed.
  if (requestInt(c, &command) && (command < 0 || command > 15)) c.code = kRefused;
  return common(c);
}

// Keyed by meaning (see meaningOf). Several types share one handler, which then tells them apart
// by c.request.type, the raw number; for 138 to 150 below 4.10.1 the raw number can differ from
// the meaning.
const std::map<int, Handler>& handlers() {
  using DoubleList = comm::ProtoCommunicationDoubleVector;
  using IntList = comm::ProtoCommunicationIntVector;
  static const std::map<int, Handler> table{
      {0, login},
      {6, jointStatus},
      {10, jointAngle},
      {15, diagnosis},
      {16, startup},
      {17, shutdown},
      {18, robotControl},
      {19, acceptEmpty},
      {20, power},
      {21, releaseBrake},
      {22, move},
      {23, teachStart},
      {24, teachStop},
      {26, robotState},
      {27, setTcpParam},
      {28, getTcpParam},
      {29, setToolDynamics},
      {30, getToolDynamics},
      {33, setWorkMode},
      {34, workMode},
      {35, gravity},
      {36, collisionCurrent},
      {37, realRobotExist},
      {38, devInfo},
      {40, setCollision},
      {41, boardDI},
      {42, boardDO},
      {43, boardAI},
      {44, boardAO},
      {46, oneDigital},
      {47, oneDigital},
      {48, oneAnalog},
      {49, oneAnalog},
      {50, setBoardDO},
      {51, setBoardAO},
      {52, toolPowerType},
      {53, setToolPowerType},
      {54, setToolPowerAndPins},
      {55, setToolPinDirection},
      {56, toolPowerVoltage},
      {57, toolDigitalAll},
      {58, toolAnalogAll},
      {59, setToolPinLevel},
      {60, acceptEmpty},
      {61, getSafetyConfig},
      {62, setSafetyConfig},
      {63, orpeStatus},
      {64, safetyIo},
      {65, safetyIo},
      {66, safetyIo},
      {67, safetyIo},
      {68, safetyIo},
      {69, safetyIo},
      {71, offlineTrackAppend},
      {72, offlineTrackClear},
      {73, offlineTrackStart},
      {74, offlineTrackStop},
      {75, canbusMode},
      {76, canbusMode},
      {77, canbusPosition},
      {78, identificationStart},
      {79, dynIdentify},
      {80, handShake},
      {81, toolAllIo},
      {82, accept<comm::ProtoCommunicationRobotBoardFirmware>},
      {83, firmwareResult},
      {84, ethernetName},
      {86, accept<common::RobotJointOffset>},
      {87, joint6Flag},
      {89, moveControl},
      {90, moveControl},
      {91, moveControl},
      {92, moveControl},
      {134, moveControl},
      {93, conveyorEncoderReset},
      {94, conveyorRun},
      {95, conveyorRun},
      {96, conveyorDirection},
      {97, setConveyorPose<&ConveyorState::cameraCalib>},
      {98, setConveyorValue<&ConveyorState::velocity>},
      {99, conveyorCountsPerMetre},
      {100, setConveyorValue<&ConveyorState::startWindowUpstream>},
      {101, setConveyorValue<&ConveyorState::startWindowDownstream>},
      {102, setConveyorValue<&ConveyorState::trackDownstream>},
      {103, enableConveyorTrack},
      {104, conveyorEncoder},
      {105, appendConveyorObject},
      {106, setConveyorValue<&ConveyorState::maxVelc>},
      {107, setConveyorValue<&ConveyorState::maxAcc>},
      {108, setConveyorValue<&ConveyorState::systemDelay>},
      {109, setConveyorPose<&ConveyorState::tool>},
      {110, setWeave},
      {111, setDoubleList},
      {112, setRecognition},
      {113, getRecognition},
      {114, jointAngle},
      {115, acceptEmpty},
      {116, setSeamTrack},
      {117, getSeamTrack},
      {118, correctedWaypoint},
      {119, getDoubleList},
      {120, accept<IntList>},
      {121, jointCommonData},
      {122, setJointCommonData},
      {123, accept<IntList>},
      {124, version},
      {125, joint1Flag},
      {126, acceptEmpty},
      {127, acceptEmpty},
      {128, realtimeForceData},
      {129, calibToolAndSensor},
      {130, forceControlPlan},
      {131, setForceControlAttributes},
      {132, zeroForceSensor},
      {135, setBaseParameter},
      {136, getBaseParameter},
      {137, setJointsParameter},
      {138, getJointsParameter},
      {139, acceptEmpty},
      {140, accept<IntList>},
      {141, getDoubleList},
      {142, setDoubleList},
      {143, regulateSpeedMode},
      {144, forceControlMode},
      {145, getDoubleList},
      {146, setDoubleList},
      {147, getDoubleList},
      {148, setDoubleList},
      {149, getDoubleList},
      {151, accept<DoubleList>},
      {1000, getDoubleList},
      {2000, forceSensorData},
  };
  return table;
}

}  // namespace

HandlerResult handleRequest(HandlerHost& host, SimState& state, const FakePacket& request, int errorCode) {
  // Types the version renumbers are first turned into their current meaning, so the table needs
  // only the current numbers.
  const int type = meaningOf(state, request);
  const auto found = handlers().find(type);
  // An unknown meaning is answered with kRefused and no follow-ups, and the state is left as it
  // was.
  if (found == handlers().end()) {
    HandlerResult unknown;
    unknown.body = commonResultBody(kRefused, "unknown command type");
    return unknown;
  }
  // The request's own timestamp becomes now for every interpolation in the handler.
  Ctx c{host, state, request, type, errorCode, request.at, HandlerResult(), false};
  c.result.body = found->second(c);
  // A malformed request replaces the body and drops every follow-up the handler queued.
  if (c.malformed) {
    HandlerResult refused;
    refused.body = commonResultBody(kFormatError, "malformed request");
    return refused;
  }
  return std::move(c.result);
}

// 3 pushes the joint status and 7 the joint angles; every other push type gets the end speed.
std::string makePush(const SimState& state, int type, Clock::time_point now) {
  switch (type) {
    case 3: return jointStatusBody(state, now, 0);
    case 7: return jointAngleBody(state, now, 0);
    default: return endSpeedBody(state);
  }
}

}  // namespace sim
}  // namespace ruko
