/*
 * Turns the simulator's model and its observations into JSON text for the web view. JsonWriter
 * appends to one string and tracks whether a comma is due, so every member is written by
 * `at(name)` followed by a value call. dhTableOf builds the model's nominal DH table from its link
 * lengths, and tcpPoseOf runs forward kinematics on such a table. modelJson describes the model
 * and is sent once. observationJson serialises one Observation, the TCP pose computed from that
 * table and a batch of events.
 */
#include "web_state.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "kinematics/dh_chain.h"
#include "kinematics/kinematic_store.h"
#include "kinematics/robot_models.h"

namespace ruko {
namespace sim {

namespace {

// A compact JSON writer: objects and arrays put their own commas, so a member is one call.
class JsonWriter {
 public:
  std::string& out() { return m_out; }

  // Resets the first-member flag so the first member inside the new container gets no leading
  // comma.
  void open(char bracket) {
    m_out += bracket;
    m_first = true;
  }
  void close(char bracket) {
    m_out += bracket;
    // After a container closes, the next sibling member needs a comma, so the flag is cleared.
    m_first = false;
  }
  // The separator and, inside an object, "name":.
  JsonWriter& at(const char* name = nullptr) {
    // Every member but the first in its container gets a comma; value calls never touch the flag,
    // so `at` alone places separators.
    if (!m_first) m_out += ',';
    m_first = false;
    if (name != nullptr) {
      m_out += '"';
      m_out += name;
      m_out += "\":";
    }
    return *this;
  }

  void number(double value) {
    if (!std::isfinite(value)) {
      m_out += "null";  // JSON has no NaN or infinity
      return;
    }
    // The shortest text that reads back as the same double: exact for the page, and several times
    // cheaper than printf at 60 observations a second of some 150 numbers each.
    char buffer[32];
    // to_chars without a precision gives the shortest round-trip text, and 32 bytes hold any such
    // text for a double.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    m_out.append(buffer, result.ptr);
  }

  void text(const std::string& value) {
    m_out += '"';
    for (unsigned char c : value) {
      switch (c) {
        case '"':
          m_out += "\\\"";
          break;
        case '\\':
          m_out += "\\\\";
          break;
        case '\n':
          m_out += "\\n";
          break;
        case '\r':
          m_out += "\\r";
          break;
        case '\t':
          m_out += "\\t";
          break;
        default:
          if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof(buffer), "\\u%04x", c);
            m_out += buffer;
          } else {
            m_out += static_cast<char>(c);  // UTF-8 passes through; the page decodes it
          }
      }
    }
    m_out += '"';
  }

  void boolean(bool value) { m_out += value ? "true" : "false"; }

  template <typename List>
  void numbers(const List& values) {
    open('[');
    // Each element is converted to double, so uint32 and float lists print as plain JSON numbers.
    for (const auto& value : values) at().number(static_cast<double>(value));
    close(']');
  }

 private:
  std::string m_out;
  bool m_first = true;
};

}  // namespace

std::array<double, 24> dhTableOf(int model) {
  // An unknown model falls back to the default length row, so the page still gets a table to draw.
  const RobotLengthRow* found = findLengthRow(model);
  const RobotLengthRow& row = found != nullptr ? *found : defaultLengthRow();
  KinematicParams params;
  params.a2 = row.a2;
  params.a3 = row.a3;
  params.d1 = row.d1;
  params.d2 = row.d2;
  params.d5 = row.d5;
  params.d6 = row.d6;
  std::array<double, 24> dh{};
  // Fills all 24 entries of the table from the six lengths copied above.
  nominalDhTable(params, dh.data());
  return dh;
}

TcpPose tcpPoseOf(const std::array<double, 24>& dh, const std::array<double, 6>& joints,
                  const std::array<double, 3>& offset) {
  double t[3];
  double R[9];
  dhChainFk(dh.data(), nullptr, joints.data(), t, R, nullptr);
  TcpPose pose;
  for (int r = 0; r < 3; ++r) {
    // The TCP is the flange position plus the offset rotated by R (read as rows), so a zero offset
    // yields the flange itself.
    pose.position[static_cast<size_t>(r)] =
        t[r] + R[3 * r] * offset[0] + R[3 * r + 1] * offset[1] + R[3 * r + 2] * offset[2];
  }
  // Roll, pitch and yaw are taken from R in Z-Y-X order; the clamp keeps asin from returning NaN
  // when rounding pushes -R[6] just past ±1.
  pose.rpy[0] = std::atan2(R[7], R[8]);
  pose.rpy[1] = std::asin(std::max(-1.0, std::min(1.0, -R[6])));
  pose.rpy[2] = std::atan2(R[3], R[0]);
  return pose;
}

std::string modelJson(int model, const std::string& version, double streamHz, const std::string& controlToken) {
  JsonWriter json;
  json.open('{');
  json.at("model").number(model);
  const auto name = RUKO_ROBOT_NAME.find(model);
  json.at("name").text(name != RUKO_ROBOT_NAME.end() ? name->second : std::to_string(model));
  json.at("version").text(version);
  json.at("dh").numbers(dhTableOf(model));
  json.at("streamHz").number(streamHz);
  // Controls are offered only when a token exists, and the token is written only then.
  json.at("controls").boolean(!controlToken.empty());
  if (!controlToken.empty()) json.at("token").text(controlToken);
  json.close('}');
  return json.out();
}

std::string observationJson(const Observation& o, const std::array<double, 24>& dh, const std::vector<SimEvent>& events,
                            bool withPath) {
  const ArmState& arm = o.arm;
  const TcpPose tcp = tcpPoseOf(dh, arm.joints, o.tcpOffset);
  JsonWriter json;
  // Reserving room up front avoids repeated regrowth of the string while the members are appended.
  json.out().reserve(2048);
  json.open('{');
  json.at("t").number(o.at);
  json.at("joints").numbers(arm.joints);
  json.at("range").open('{');
  json.at("min").numbers(o.jointMin);
  json.at("max").numbers(o.jointMax);
  json.close('}');
  json.at("tcp").open('{');
  json.at("position").numbers(tcp.position);
  json.at("rpy").numbers(tcp.rpy);
  json.at("offset").numbers(o.tcpOffset);
  json.close('}');

  json.at("arm").open('{');
  json.at("attached").boolean(arm.armAttached);
  json.at("powered").boolean(arm.powerOn);
  json.at("brakeReleased").boolean(arm.brakeReleased);
  // Started means service state 2; every other service state reports false.
  json.at("started").boolean(arm.serviceState == 2);  // ROBOT_SERVICE_WORKING
  json.at("moving").boolean(arm.moving);
  json.at("paused").boolean(arm.robotState == 2);
  // A paused arm (robotState 2) is neither moving nor stopped.
  json.at("stopped").boolean(!arm.moving && arm.robotState == 0);
  json.at("collision").boolean(o.collision);
  json.at("emergencyStop").boolean(arm.emergencyStop);
  json.at("serviceState").number(arm.serviceState);
  json.at("robotState").number(arm.robotState);
  json.at("collisionClass").number(arm.collisionClass);
  json.close('}');

  const IoState& io = o.io;
  json.at("io").open('{');
  json.at("boardDI").numbers(io.boardDI);
  json.at("boardDO").numbers(io.boardDO);
  json.at("boardAI").numbers(io.boardAI);
  json.at("boardAO").numbers(io.boardAO);
  json.at("toolPower").number(io.toolPowerType);
  json.at("toolPinOutput").numbers(io.toolPinOutput);
  json.at("toolPinLevel").numbers(io.toolPinLevel);
  json.at("toolAI").numbers(io.toolAI);
  json.close('}');

  // The serial goes out as a double, which stays exact up to 2^53.
  json.at("moveSerial").number(static_cast<double>(o.moveSerial));
  // The path is written only when the caller asks for it; without it the page gets only moveSerial
  // for the latest move.
  if (withPath) {
    json.at("path").open('[');
    for (const auto& joints : o.path) json.at().numbers(joints);
    json.close(']');
  }
  json.at("events").open('[');
  for (const SimEvent& event : events) {
    json.at().open('{');
    json.at("serial").number(static_cast<double>(event.serial));
    json.at("type").number(event.type);
    json.at("code").number(event.code);
    json.at("text").text(event.text);
    json.at("at").number(event.at);
    json.close('}');
  }
  json.close(']');
  json.close('}');
  return json.out();
}

}  // namespace sim
}  // namespace ruko
