/*
 * Derives the simulated controller's time-dependent readings and its defaults from SimState. A
 * move is stored as moveStart, an optional movePath or else moveTarget, moveBegan and moveLeft;
 * currentJoints and pathAhead split the elapsed fraction of moveLeft evenly across the legs. The
 * conveyor keeps counts anchored at conveyorSince, and conveyorCountsAt applies the current rate
 * to the whole time since that anchor. advanceConveyor must therefore fold in the elapsed counts
 * before velocity, direction or running change, or the new rate would apply to time already past.
 * The rest assembles joint limits from stored lists, parses a version code, simulates the force
 * sensor and serialises default settings.
 */
#include "sim_state.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "robotParameters.pb.h"
#include "robotcommon.pb.h"
#include "robotcommunication.pb.h"

namespace ruko {
namespace sim {

namespace comm = ruko::robot::communication;
namespace common = ruko::robot::common;
namespace param = ruko::robot::paramerter;

namespace {

// How far the move has got, 0 to 1.
double moveFraction(const SimState& state, Clock::time_point now) {
  // Divides by moveLeft, so callers check that it is positive first. A time before moveBegan
  // clamps to 0, and a time past the end clamps to 1.
  const double fraction = std::chrono::duration<double>(now - state.moveBegan).count() /
                          std::chrono::duration<double>(state.moveLeft).count();
  return fraction < 0.0 ? 0.0 : (fraction > 1.0 ? 1.0 : fraction);
}

size_t legCount(const SimState& state) {
  // Without a movePath, the move is a single leg from moveStart to moveTarget.
  return state.movePath.empty() ? 1 : state.movePath.size();
}

}  // namespace

std::array<double, 6> currentJoints(const SimState& state, Clock::time_point now) {
  // Outside a move, or for a move of zero length, the stored joints are the answer.
  if (!state.arm.moving || state.moveLeft.count() <= 0) {
    return state.arm.joints;
  }
  const size_t legs = legCount(state);
  // Every leg gets an equal share of the time, whatever its joint distance. For example, 4 legs at
  // fraction 0.6 give at = 2.4, so leg 2 at 0.4 of the way from movePath[1] to movePath[2]. At
  // fraction 1, at = 4 is clamped to leg 3 with within = 1, which lands exactly on movePath[3].
  const double at = moveFraction(state, now) * static_cast<double>(legs);
  const size_t leg = std::min(static_cast<size_t>(at), legs - 1);
  const double within = at - static_cast<double>(leg);
  const std::array<double, 6>& from = leg == 0 ? state.moveStart : state.movePath[leg - 1];
  const std::array<double, 6>& to = state.movePath.empty() ? state.moveTarget : state.movePath[leg];
  std::array<double, 6> joints{};
  for (size_t i = 0; i < joints.size(); ++i) {
    joints[i] = from[i] + within * (to[i] - from[i]);
  }
  return joints;
}

namespace {

constexpr double kInt32Span = 4294967296.0;
constexpr double kInt32Lowest = -2147483648.0;

// Into [-2^31, 2^31), as a 32-bit counter wraps.
double wrapInt32(double counts) {
  if (!std::isfinite(counts)) return 0.0;  // a belt faster than any double can count
  // Values already in range pass through unchanged. Otherwise the value is shifted so the lowest
  // count maps to 0, reduced modulo 2^32 and shifted back. For example, 2^31 wraps to −2^31, and
  // −2^31 − 1 gives fmod of −1, then +2^32, which is 2^31 − 1.
  if (counts >= kInt32Lowest && counts < -kInt32Lowest) return counts;
  double wrapped = std::fmod(counts - kInt32Lowest, kInt32Span);
  if (wrapped < 0) wrapped += kInt32Span;
  return wrapped + kInt32Lowest;
}

}  // namespace

double conveyorCountsAt(const SimState& state, Clock::time_point now) {
  const ConveyorState& conveyor = state.conveyor;
  // A stopped belt, or a time not later than the anchor, keeps the stored counts.
  if (!conveyor.running || now <= state.conveyorSince) return state.conveyorCounts;
  const double seconds = std::chrono::duration<double>(now - state.conveyorSince).count();
  // The direction's sign decides whether the counts rise or fall.
  const double rate = conveyor.velocity * conveyor.countsPerMetre * conveyor.direction;
  return wrapInt32(state.conveyorCounts + rate * seconds);
}

void advanceConveyor(SimState& state, Clock::time_point now) {
  state.conveyorCounts = conveyorCountsAt(state, now);
  // The anchor only moves forward, so an earlier `now` cannot rewind it.
  if (now > state.conveyorSince) state.conveyorSince = now;
}

int32_t conveyorEncoderValue(double counts) {
  // Truncation is toward zero, so −3.7 counts reads as −3.
  const double whole = std::trunc(wrapInt32(counts));
  // trunc of a value just below 2^31 stays below it; the cast is defined.
  return static_cast<int32_t>(whole);
}

std::vector<std::array<double, 6>> pathAhead(const SimState& state, Clock::time_point now) {
  // With no movePath, only the target lies ahead. Outside a move, the whole path is returned.
  if (state.movePath.empty()) return {state.moveTarget};
  if (!state.arm.moving || state.moveLeft.count() <= 0) return state.movePath;
  const size_t legs = legCount(state);
  const size_t leg = std::min(static_cast<size_t>(moveFraction(state, now) * static_cast<double>(legs)), legs - 1);
  // Starts at the end point of the current leg, the point being approached. For example, 4 legs at
  // fraction 0.6 give leg 2, so movePath[2] and movePath[3].
  return std::vector<std::array<double, 6>>(state.movePath.begin() + static_cast<std::ptrdiff_t>(leg),
                                            state.movePath.end());
}

bool JointRange::contains(const std::array<double, 6>& joints) const {
  // A hair of slack, so that a target at the limit as a client computed it in floating point is not refused.
  constexpr double kSlack = 1e-9;
  for (size_t i = 0; i < joints.size(); ++i) {
    // Written as a negated range test, so a NaN joint is refused.
    if (!(joints[i] >= min[i] - kSlack && joints[i] <= max[i] + kSlack)) return false;
  }
  return true;
}

// Starts at ±174° for every joint. List 149 (six minimums, then six maximums) replaces all six
// limits, but only when every pair is finite and ordered. List 119, when its first value is
// non-zero, then narrows each joint whose pair is usable, keeping the tighter bound.
// initialiseSettings writes 119 with the flag at 0, so it narrows nothing until it is enabled.
JointRange jointRangeOf(const SimState& state) {
  constexpr double kDefaultLimit = 3.036872898470133;  // 174 degrees
  JointRange range;
  range.min.fill(-kDefaultLimit);
  range.max.fill(kDefaultLimit);
  const auto usable = [](double lo, double hi) { return std::isfinite(lo) && std::isfinite(hi) && lo <= hi; };
  const auto moveP = state.doubleLists.find(149);
  if (moveP != state.doubleLists.end() && moveP->second.size() == 12) {
    bool valid = true;
    for (size_t i = 0; i < 6; ++i) valid = valid && usable(moveP->second[i], moveP->second[i + 6]);
    for (size_t i = 0; valid && i < 6; ++i) {
      range.min[i] = moveP->second[i];
      range.max[i] = moveP->second[i + 6];
    }
  }
  const auto motion = state.doubleLists.find(119);  // enable, then min and max of each joint
  if (motion != state.doubleLists.end() && motion->second.size() == 13 && motion->second[0] != 0.0) {
    for (size_t i = 0; i < 6; ++i) {
      const double lo = motion->second[1 + 2 * i];
      const double hi = motion->second[2 + 2 * i];
      if (!usable(lo, hi)) continue;
      range.min[i] = std::max(range.min[i], lo);
      range.max[i] = std::min(range.max[i], hi);
    }
  }
  return range;
}

// Splits on '.', dropping empty parts. Each of the first three parts skips leading non-digits and
// reads the digits that follow, and the code is a·1000000 + b·1000 + c. For example, "v4.5.12"
// gives 4005012. Fewer than three parts, or a part with no digit, gives 0, so "1.2" gives 0.
int versionCodeOf(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text + ".") {
    if (c == '.') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (parts.size() < 3) return 0;
  int code = 0;
  for (size_t i = 0; i < 3; ++i) {
    size_t at = 0;
    while (at < parts[i].size() && !std::isdigit(static_cast<unsigned char>(parts[i][at]))) ++at;
    if (at == parts[i].size()) return 0;
    int value = 0;
    while (at < parts[i].size() && std::isdigit(static_cast<unsigned char>(parts[i][at])) && value < 1000) {
      value = value * 10 + (parts[i][at++] - '0');
    }
    code = code * 1000 + value;
  }
  return code;
}

std::array<double, 6> forceSensorLoad(Clock::time_point now) {
  // A tool of 1.2 kg hanging from the flange, with a slow sway and a little vibration on every axis.
  const double t = std::chrono::duration<double>(now.time_since_epoch()).count();
  return {{0.30 * std::sin(1.3 * t), 0.20 * std::cos(0.9 * t), -11.77 + 0.15 * std::sin(2.1 * t),
           0.020 * std::sin(0.7 * t), 0.015 * std::cos(1.1 * t), 0.005 * std::sin(1.7 * t)}};
}

std::array<double, 6> forceSensorReading(const SimState& state, Clock::time_point now) {
  const std::array<double, 6> load = forceSensorLoad(now);
  std::array<double, 6> reading{};
  // Subtracting the stored zero lets a tare make the current load read as 0.
  for (size_t i = 0; i < reading.size(); ++i) reading[i] = load[i] - state.forceSensorZero[i];
  return reading;
}

namespace {

template <typename List, typename Value>
void fill(List* list, int count, Value value) {
  // Appends without clearing, so it yields exactly `count` entries only on a list that starts
  // empty, as every list here does.
  for (int i = 0; i < count; ++i) list->Add(value);
}

template <typename Kinematics, typename Value>
void fillKinematics(Kinematics* k, Value zero) {
  // The Value type must match the message's field type: 0.0 for the current base parameter, 0u for
  // the legacy one.
  fill(k->mutable_da(), 6, zero);
  fill(k->mutable_dd(), 6, zero);
  fill(k->mutable_dalpha(), 6, zero);
  fill(k->mutable_dbeta(), 6, zero);
  fill(k->mutable_dratio(), 6, zero);
  fill(k->mutable_dtheta(), 6, zero);
}

// The blocks both forms of the base parameters share.
template <typename Base>
void fillBaseBlocks(Base& base, int model) {
  // A template because the current and legacy base messages share these accessors but are
  // different types.
  param::ProtoRobotInfo* info = base.mutable_robotinfo();
  info->set_robot_type(static_cast<uint32_t>(model));
  info->set_auth_type(0);
  info->set_robot_expire(0);
  fill(info->mutable_reserve(), 12, 0u);
  info->set_robot_duration(0);
  fill(info->mutable_joint_duration(), 6, 0u);
  param::ProtoRobotDynamicsParameter* dynamics = base.mutable_dynamicsparameter();
  fill(dynamics->mutable_k(), 6, 0.0);
  fill(dynamics->mutable_ia(), 4, 0.0);
  fill(dynamics->mutable_m(), 1, 0.0);
  fill(dynamics->mutable_mxyz(), 13, 0.0);
  fill(dynamics->mutable_ixyz(), 28, 0.0);
  fill(dynamics->mutable_cb(), 6, 0.0);
  param::ProtoRobotHandguidingParameter* guiding = base.mutable_handguidingparameter();
  fill(guiding->mutable_fp(), 6, 0.0);
  fill(guiding->mutable_fd(), 6, 0.0);
  fill(guiding->mutable_fk(), 6, 0.0);
  fill(guiding->mutable_fm(), 6, 0.0);
  fill(guiding->mutable_pos_limit(), 6, 0.0);
  fill(guiding->mutable_velocity_limit(), 6, 0.0);
  fill(guiding->mutable_acceleration_limit(), 6, 0.0);
}

}  // namespace

// Reads state.arm.model and state.versionCode, so both must be set before this runs. Each block
// becomes a serialised string in the state, and list defaults go into doubleLists under their
// numeric keys.
void initialiseSettings(SimState& state) {
  comm::RobotTcpParam tcp;
  for (comm::TcpParam* p : {tcp.mutable_paramautorun(), tcp.mutable_parammanual()}) {
    p->set_positionx(0);
    p->set_positiony(0);
    p->set_positionz(0);
    p->set_payload(0);
  }
  state.tcpParam = tcp.SerializeAsString();

  common::ToolDynamicsParam tool;
  tool.set_positionx(0);
  tool.set_positiony(0);
  tool.set_positionz(0);
  tool.set_payload(0);
  common::ToolInertia* inertia = tool.mutable_toolinertia();
  inertia->set_xx(0);
  inertia->set_xy(0);
  inertia->set_xz(0);
  inertia->set_yy(0);
  inertia->set_yz(0);
  inertia->set_zz(0);
  state.toolDynamics = tool.SerializeAsString();

  common::ProtoRobotSafetyConfig safety;
  fill(safety.mutable_robotreducedconfigjointspeed(), 6, 30);
  safety.set_robotreducedconfigtcpspeed(250);
  safety.set_robotreducedconfigtcpforce(150);
  safety.set_robotreducedconfigmomentum(25);
  safety.set_robotreducedconfigpower(200);
  safety.set_robotsafeguradresetconfig(0);
  safety.set_robotoperationalmodeconfig(0);
  state.safetyConfig = safety.SerializeAsString();

  // A code above 4005000 selects the current message. For example, "4.5.0" (4005000) still takes
  // the legacy form, while "4.5.1" (4005001) takes the current one.
  if (state.versionCode > 4005000) {
    param::ProtoRobotBaseParameter base;
    fillBaseBlocks(base, state.arm.model);
    fillKinematics(base.mutable_kinematicsparameter(), 0.0);
    state.baseParameter = base.SerializeAsString();
  } else {
    param::ProtoRobotBaseParameter_legacy base;
    fillBaseBlocks(base, state.arm.model);
    fillKinematics(base.mutable_kinematicsparameter(), 0u);
    state.baseParameter = base.SerializeAsString();
  }

  param::ProtoRobotJointsParameter joints;
  param::ProtoRobotFrictionParameter* friction = joints.mutable_frictionparameter();
  for (auto* list : {friction->mutable_fl(), friction->mutable_fr(), friction->mutable_tmp_a(),
                     friction->mutable_tmp_b(), friction->mutable_posvel_a1(), friction->mutable_posvel_b1(),
                     friction->mutable_posvel_a2(), friction->mutable_posvel_b2(), friction->mutable_posvel_c2(),
                     friction->mutable_negvel_a1(), friction->mutable_negvel_b1(), friction->mutable_negvel_a2(),
                     friction->mutable_negvel_b2(), friction->mutable_negvel_c2()}) {
    fill(list, 6, 0u);
  }
  state.jointsParameter = joints.SerializeAsString();

  // Joint range: enable flag, then min and max of joints 1 to 6 (radians).
  std::vector<double> range{0.0};
  for (int i = 0; i < 6; ++i) {
    range.push_back(-3.0543261909900767);
    range.push_back(3.0543261909900767);
  }
  // Keys 119 and 1000 start as identical copies, with the enable flag at 0.
  state.doubleLists[119] = range;
  state.doubleLists[1000] = range;
  std::vector<double> regulate(6, 3.14);
  regulate.insert(regulate.end(), 6, 10.0);
  regulate.push_back(2.0);
  regulate.push_back(5.0);
  state.doubleLists[141] = regulate;
  state.doubleLists[145] = std::vector<double>(18, 1.0);
  state.doubleLists[147] = {10.0, 0.05};
  // 149, the MoveP joint range, comes from Options::movePJointRange.

  for (auto& joint : state.jointCommon) {
    // Zeroes every entry before the two that get defaults.
    joint.fill(0);
    joint[0] = 48;  // JointCurVol
    joint[1] = 30;  // JointCurTemp
  }
  state.dynIdentify = std::vector<int>(60, 0);
}

}  // namespace sim
}  // namespace ruko
