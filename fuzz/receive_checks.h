#ifndef RUKO_FUZZ_RECEIVE_CHECKS_H
#define RUKO_FUZZ_RECEIVE_CHECKS_H

// What the receive targets check, shared by the loopback one and the one without a socket.
//
// expectedPackets: the framing rules read independently of the client: the packets (command type and body) a
// byte stream must deliver, in order. A start marker, a length field, then length bytes; a length of 0
// or less, or past the receive buffer, ends the connection; a stray byte is slid over; a packet shorter than
// 12 bytes delivers nothing.

#include <sanitizer/common_interface_defs.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "transport/robotcontrolservices.h"

inline void fail(const char* what) {
  // On the sanitizers' report stream, which outlives -close_fd_mask.
  __sanitizer_report_error_summary(what);
  __builtin_trap();
}

inline int32_t getLe32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                              (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

inline std::vector<std::string> expectedPackets(const std::string& s) {
  static const char kSof[4] = {'\xEE', '\xCC', '\xFF', '\xFF'};
  std::vector<std::string> out;
  size_t pos = 0;
  for (;;) {
    if (pos >= s.size()) return out;                                        // end of stream
    if (s.size() - pos < 4 || std::memcmp(s.data() + pos, kSof, 4) != 0) {  // stray byte
      ++pos;
      continue;
    }
    pos += 4;
    if (s.size() - pos < 4) return out;
    const int32_t length = getLe32(s.data() + pos);
    pos += 4;
    if (length <= 0 || length > RobotCommunicationClient::MAX_RECV_LENGTH_FIELD) return out;
    if (s.size() - pos < static_cast<size_t>(length)) return out;
    if (length >= 12) out.emplace_back(s.data() + pos, static_cast<size_t>(length) - 8);
    pos += static_cast<size_t>(length);
  }
}

namespace receive_checks {

inline bool finiteArray(const double* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

inline void onJointStatus(const ruko_robot_namespace::JointStatus* statuses, int count, void*) {
  if (statuses == nullptr || count < 0) fail("joint status callback without statuses");
}

inline void onWaypoint(const ruko_robot_namespace::wayPoint_S* wp, void*) {
  if (wp == nullptr) fail("waypoint callback without a waypoint");
  const double v[7] = {wp->cartPos.position.x, wp->cartPos.position.y, wp->cartPos.position.z, wp->orientation.w,
                       wp->orientation.x,      wp->orientation.y,      wp->orientation.z};
  if (!finiteArray(v, 7) || !finiteArray(wp->jointpos, 6)) fail("waypoint callback with a non-finite value");
}

inline void onEndSpeed(double, void*) {}
inline void onMovepProgress(int, void*) {}
inline void onEvent(const ruko_robot_namespace::RobotEventInfo* event, void*) {
  if (event == nullptr) fail("event callback without an event");
}

}  // namespace receive_checks

// The push callbacks see finite numbers and real records only.
inline void registerCheckingCallbacks(RobotControlServices& services) {
  services.robotServiceRegisterRealTimeJointStatusCallbackService(receive_checks::onJointStatus, nullptr);
  services.robotServiceRegisterRealTimeRoadPointCallbackService(receive_checks::onWaypoint, nullptr);
  services.robotServiceRegisterRealTimeEndSpeedCallbackService(receive_checks::onEndSpeed, nullptr);
  services.robotServiceRegisterMovepProgressNotifyCallbackService(receive_checks::onMovepProgress, nullptr);
  services.robotServiceRegisterRobotEventInfoCallbackService(receive_checks::onEvent, nullptr);
}

#endif  // RUKO_FUZZ_RECEIVE_CHECKS_H
