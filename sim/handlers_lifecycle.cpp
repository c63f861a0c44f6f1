/*
 * Handlers for login and the arm's lifecycle: startup, shutdown, handshake, power, brake release
 * and control commands. Most state changes are not made in the handler. Instead they are queued
 * through c.after with a delay of c.step(n), each with an event, and the reply goes out at once
 * with the current code. Startup queues its three steps in order, and shutdown queues two.
 */
#include <algorithm>

#include "kinematics/robot_models.h"
#include "robotcommon.pb.h"
#include "robotcommunication.pb.h"
#include "sim_handlers.h"

namespace ruko {
namespace sim {

namespace comm = ruko::robot::communication;
namespace common = ruko::robot::common;

// ---- Login and lifecycle -----------------------------------------------------------------------------------------

std::string login(Ctx& c) {
  comm::ProtoRequestLogin request;
  // A body that does not parse gets an empty answer rather than a common result.
  if (!c.parse(request)) return "";
  const Options& options = c.host.simOptions();
  int code = c.code;
  // Credentials are checked only when a user or a password is configured; when both are empty, any
  // login is accepted.
  const bool checked = !options.user.empty() || !options.password.empty();
  if (code == 0 && checked && (request.username() != options.user || request.passwd() != options.password)) {
    code = kRefused;
  }
  const RobotLengthRow* row = findLengthRow(c.s.arm.model);
  // A model missing from the table falls back to the default lengths.
  const RobotLengthRow& lengths = row != nullptr ? *row : defaultLengthRow();
  common::ProtoResponseRobotDhParam reply;
  reply.set_robottype(c.s.arm.model);
  common::DhParam* dh = reply.mutable_dhparam();
  // The message's a3 and a4 take the table's a2 and a3.
  dh->set_a3(lengths.a2);
  dh->set_a4(lengths.a3);
  dh->set_d1(lengths.d1);
  dh->set_d2(lengths.d2);
  dh->set_d5(lengths.d5);
  dh->set_d6(lengths.d6);
  setError(reply.mutable_errorinfo(), code);
  // The session counts as logged in only when the code is 0.
  c.result.loggedIn = code == 0;
  return serialise(reply);
}

std::string startup(Ctx& c) {
  comm::ProtoCommunicationRobotStartupProfile request;
  if (!c.parse(request) || !c.ok()) return commonReply(c);
  // The arm cannot be powered while the emergency stop is held.
  if (c.s.arm.emergencyStop) {
    c.code = kRefused;
    c.message = "the emergency stop is held (release it, then start the arm up)";
    return commonReply(c);
  }
  // The TCP parameters are kept as serialised bytes.
  c.s.tcpParam = request.tcpparam().SerializeAsString();
  c.s.arm.collisionClass = request.collisionclass();
  if (!c.s.arm.armAttached) {
    // With no arm attached, only a done event carrying NoRobot is queued, and the service state
    // stays as it was.
    c.after(c.step(1), event::robotStartupDoneResult, service::NoRobot, "no robot");
    return commonReply(c);
  }
  c.s.arm.serviceState = service::Starting;
  // Power comes on at step 1, the brake releases at step 2, and the state becomes Working at step
  // 3.
  c.after(c.step(1), event::powerChanged, 1, "power on", [](SimState& s) {
    s.arm.powerOn = true;
    return true;
  });
  c.after(c.step(2), event::robotStartupPhase, 1, "release brake", [](SimState& s) {
    s.arm.brakeReleased = true;
    return true;
  });
  c.after(c.step(3), event::robotStartupDoneResult, service::Working, "startup done", [](SimState& s) {
    s.arm.serviceState = service::Working;
    return true;
  });
  return commonReply(c);
}

std::string shutdown(Ctx& c) {
  if (!c.ok()) return commonReply(c);
  c.s.arm.serviceState = service::Closing;
  c.after(c.step(1), event::powerChanged, 0, "power off", [](SimState& s) {
    s.arm.powerOn = false;
    s.arm.brakeReleased = false;
    s.arm.moving = false;
    // Bumping moveGeneration makes any pending move-arrival follow-up lapse, because that
    // follow-up checks the generation.
    ++s.moveGeneration;
    return true;
  });
  c.after(c.step(2), event::robotShutdownDone, 0, "shutdown done", [](SimState& s) {
    s.arm.serviceState = service::Closed;
    return true;
  });
  return commonReply(c);
}

std::string handShake(Ctx& c) {
  if (c.ok()) c.after(c.step(1), event::RobotHandShakeSucc, 0, "handshake succeeded");
  return commonReply(c);
}

std::string power(Ctx& c) {
  bool on = false;
  if (!requestBool(c, &on) || !c.ok()) return commonReply(c);
  c.after(c.step(1), event::powerChanged, on ? 1 : 0, on ? "power on" : "power off", [on](SimState& s) {
    s.arm.powerOn = on;
    // Powering off also engages the brake; powering on does not release it.
    if (!on) s.arm.brakeReleased = false;
    return true;
  });
  return commonReply(c);
}

std::string releaseBrake(Ctx& c) {
  if (!c.ok()) return commonReply(c);
  // The event code carries the service state as it was when the event was queued.
  c.after(c.step(1), event::robotControllerStateChaned, c.s.arm.serviceState, "brake released", [](SimState& s) {
    s.arm.brakeReleased = true;
    return true;
  });
  return commonReply(c);
}

// A RobotControlCommand (0 to 15).
std::string robotControl(Ctx& c) {
  int command = 0;
  // Only the range is checked and no state changes; a body without the integer is already flagged
  // by requestInt.
  if (requestInt(c, &command) && (command < 0 || command > 15)) c.code = kRefused;
  return commonReply(c);
}

}  // namespace sim
}  // namespace ruko
