#ifndef RUKO_TEST_SUPPORT_RAW_CLIENT_H
#define RUKO_TEST_SUPPORT_RAW_CLIENT_H

// A bare TCP client for driving a controller server (the simulator) with raw packets: it frames with
// framePacket and reads with the fake's own parser, never with the library's engine.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "frame.h"
#include "move_bodies.h"
#include "robotcommunication.pb.h"

namespace ruko {
namespace test {

using sim::FakeFrameParser;
using sim::FakePacket;
using sim::framePacket;
using std::chrono::milliseconds;

// A bare TCP client that keeps every packet it reads, in order.
class RawClient {
 public:
  explicit RawClient(int port) : m_fd(connectLoopback(port, 20)) { EXPECT_GE(m_fd, 0) << "cannot connect"; }
  ~RawClient() { close(m_fd); }

  void send(int type, const std::string& body = "") {
    const std::string bytes = framePacket(type, body);
    ASSERT_EQ(::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }

  // Reads until `done` holds for the packets read so far, or the deadline passes.
  bool readUntil(const std::function<bool(const std::vector<FakePacket>&)>& done,
                 milliseconds timeout = milliseconds(3000)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    while (!done(m_packets)) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      const ssize_t n = recv(m_fd, buffer, sizeof(buffer), 0);
      if (n > 0) {
        for (FakePacket& packet : m_parser.feed(buffer, static_cast<size_t>(n))) m_packets.push_back(packet);
      } else if (n == 0) {
        return done(m_packets);
      }
    }
    return true;
  }

  // The first packet of `type` at or after position `from`, waiting for it; nullptr when none came.
  const FakePacket* next(int type, size_t from = 0, milliseconds timeout = milliseconds(3000)) {
    const auto find = [&](const std::vector<FakePacket>& packets) -> const FakePacket* {
      for (size_t i = from; i < packets.size(); ++i) {
        if (packets[i].type == type) return &packets[i];
      }
      return nullptr;
    };
    readUntil([&](const std::vector<FakePacket>& packets) { return find(packets) != nullptr; }, timeout);
    return find(m_packets);
  }

  // The reply to a request of `type` sent now.
  const FakePacket* request(int type, const std::string& body = "") {
    const size_t from = m_packets.size();
    send(type, body);
    return next(type, from);
  }

  size_t indexOf(const FakePacket* packet) const { return static_cast<size_t>(packet - m_packets.data()); }
  const std::vector<FakePacket>& packets() const { return m_packets; }
  const FakeFrameParser& parser() const { return m_parser; }

  void login(const std::string& user = "user", const std::string& password = "pw") {
    ruko::robot::communication::ProtoRequestLogin request;
    request.set_username(user);
    request.set_passwd(password);
    const FakePacket* reply = this->request(0, request.SerializeAsString());
    ASSERT_NE(reply, nullptr);
  }

  // Starts the arm up (16) as a user's program does before it moves, and waits for the start-up's end (event
  // 20); returns its code (2 working, 7 no arm), or -1 when no reply or event came.
  int startUp() {
    const size_t from = m_packets.size();
    const FakePacket* reply = request(16, startupProfile());
    if (reply == nullptr) return -1;
    for (size_t at = from;;) {
      const FakePacket* event = next(2, at);
      if (event == nullptr) return -1;
      ruko::robot::communication::ProtoCommunicationRobotEvent decoded;
      if (decoded.ParseFromString(event->body) && decoded.eventtype() == 20) return decoded.eventcode();
      at = indexOf(event) + 1;
    }
  }

  // A start-up profile (16) with a zero TCP and collision class 6.
  static std::string startupProfile() {
    ruko::robot::communication::ProtoCommunicationRobotStartupProfile startup;
    for (ruko::robot::communication::TcpParam* p :
         {startup.mutable_tcpparam()->mutable_paramautorun(), startup.mutable_tcpparam()->mutable_parammanual()}) {
      p->set_positionx(0);
      p->set_positiony(0);
      p->set_positionz(0);
      p->set_payload(0);
    }
    startup.set_readpose(true);
    startup.set_staticcollisiondetect(true);
    startup.set_collisionclass(6);
    startup.set_maxacc(100);
    return startup.SerializeAsString();
  }

 private:
  int m_fd = -1;
  FakeFrameParser m_parser;
  std::vector<FakePacket> m_packets;
};

}  // namespace test
}  // namespace ruko

#endif
