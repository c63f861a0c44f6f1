// The simulator driven with raw packets: its answers are checked against the protocol reference with the
// fake's own framing and the generated messages, never through the library's engine.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "frame.h"
#include "raw_client.h"
#include "robotcommon.pb.h"
#include "robotcommunication.pb.h"
#include "simulator.h"

namespace {

namespace comm = ruko::robot::communication;
namespace common = ruko::robot::common;
using ruko::sim::FakePacket;
using ruko::sim::framePacket;
using ruko::test::RawClient;
using std::chrono::milliseconds;

// Parses a reply body as message type M. A null packet, meaning no reply arrived, records a
// non-fatal failure and yields a default-constructed message, so the caller's later field checks
// fail on default values instead of dereferencing null. A body that does not parse is reported
// together with the packet's type.
template <typename M>
M decode(const FakePacket* packet) {
  M message;
  EXPECT_NE(packet, nullptr);
  if (packet != nullptr) {
    EXPECT_TRUE(message.ParseFromString(packet->body)) << "reply of type " << packet->type << " does not decode";
  }
  return message;
}

// Reads the error code from a common response. When the packet is null or does not parse, the
// default message gives 0, but decode has already recorded the failure by then.
int commonCode(const FakePacket* packet) {
  return decode<comm::ProtoRobotCommonResponse>(packet).errorcode();
}

// Builds a general-data body of type 1 with a single integer in property1. It is used by the set
// requests that take one integer value, such as the work mode and collision class.
std::string generalInt(int value) {
  comm::ProtoCommunicationGeneralData message;
  message.set_type(1);
  message.add_property1(value);
  return message.SerializeAsString();
}

// Same as generalInt, but the single value goes in property2. Sent where an integer is expected,
// as in the "missing value" case, the body has no property1 entry, and the request is refused with
// code 1.
std::string generalBool(bool value) {
  comm::ProtoCommunicationGeneralData message;
  message.set_type(1);
  message.add_property2(value);
  return message.SerializeAsString();
}

// Each test gets a fresh simulator from SetUp. A test that needs other options calls startWith
// again; reset builds the new simulator before destroying the old one, and clients must read the
// port only after that.
class SimulatorProtocol : public ::testing::Test {
 protected:
  void SetUp() override { startWith(ruko::sim::Options()); }

  void startWith(ruko::sim::Options options) {
    options.timeScale = 0.05;  // lifecycle steps of 5 ms, moves of 25 ms
    // At 200 Hz a push comes every 5 ms. The 50 ms wait after a disable therefore spans ten
    // periods, and waiting for three pushes after an enable needs about 15 ms.
    options.pushHz = 200;
    m_sim.reset(new ruko::sim::Simulator(options));
    std::string error;
    ASSERT_TRUE(m_sim->start(&error)) << error;
  }

  std::unique_ptr<ruko::sim::Simulator> m_sim;
};

// With default options no credentials are configured, so any user and password log in. The reply
// is a DH-parameter response naming model 3 with its link lengths.
TEST_F(SimulatorProtocol, LoginAnswersWithTheModelAndItsLengths) {
  RawClient client(m_sim->port());
  comm::ProtoRequestLogin request;
  request.set_username("any");
  request.set_passwd("thing");
  const auto reply = decode<common::ProtoResponseRobotDhParam>(client.request(0, request.SerializeAsString()));
  EXPECT_EQ(reply.errorinfo().errorcode(), 0);
  EXPECT_EQ(reply.robottype(), 3);
  // Model 3: upper arm 0.229, forearm 0.2015, base 0.1395, shoulder 0.11055, d5 0.08955, d6 0.09055.
  EXPECT_DOUBLE_EQ(reply.dhparam().a3(), 0.229);
  EXPECT_DOUBLE_EQ(reply.dhparam().a4(), 0.2015);
  EXPECT_DOUBLE_EQ(reply.dhparam().d1(), 0.1395);
  EXPECT_DOUBLE_EQ(reply.dhparam().d6(), 0.09055);
  EXPECT_EQ(m_sim->loggedInCount(), 1);

  // Request 124 with no body answers a device-name message whose name holds the version string;
  // request 37 answers one bool in property2.
  const auto version = decode<comm::ProtoCommunicationEthernetDeviceNameResponse>(client.request(124));
  EXPECT_EQ(version.name(), "4.10.1");
  const auto exists = decode<comm::ProtoCommunicationGeneralData>(client.request(37));
  ASSERT_EQ(exists.property2_size(), 1);
  EXPECT_TRUE(exists.property2(0));
  // None of the packets received so far had a framing error.
  EXPECT_TRUE(client.parser().errors().empty());
}

// Once a user and password are configured, a login is accepted only for that exact pair: a wrong
// password or a wrong user is each refused.
TEST_F(SimulatorProtocol, ConfiguredCredentialsRefuseOthers) {
  ruko::sim::Options options;
  options.user = "admin";
  options.password = "secret";
  startWith(options);
  struct Case {
    const char* user;
    const char* password;
    bool accepted;
  };
  // A fresh connection per case keeps an accepted login from carrying over to the refused cases.
  for (const Case& c : {Case{"admin", "secret", true}, Case{"admin", "wrong", false}, Case{"other", "secret", false}}) {
    RawClient client(m_sim->port());
    comm::ProtoRequestLogin request;
    request.set_username(c.user);
    request.set_passwd(c.password);
    const auto reply = decode<common::ProtoResponseRobotDhParam>(client.request(0, request.SerializeAsString()));
    EXPECT_EQ(reply.errorinfo().errorcode() == 0, c.accepted) << c.user << "/" << c.password;
    // A refused client is not logged in: its next request is refused too.
    EXPECT_EQ(commonCode(client.request(19)) == 0, c.accepted);
  }
}

// Each case sends its set type, expects code 0, then sends its get type and checks that the stored
// value comes back. Comparing serialized forms needs every field to match exactly, floats
// included.
TEST_F(SimulatorProtocol, GetReturnsWhatTheSetStored) {
  RawClient client(m_sim->port());
  client.login();

  comm::RobotTcpParam tcp;
  // Both the autorun and manual parameter sets get the same values, so the whole tcp message can
  // be compared byte for byte.
  for (comm::TcpParam* p : {tcp.mutable_paramautorun(), tcp.mutable_parammanual()}) {
    p->set_positionx(0.1f);
    p->set_positiony(0.2f);
    p->set_positionz(0.3f);
    p->set_payload(1.5f);
  }
  common::ProtoResponseRobotSafetyConfig safety;
  common::ProtoRobotSafetyConfig* config = safety.add_safetyconfig();
  for (int i = 0; i < 6; ++i) config->add_robotreducedconfigjointspeed(10 + i);
  config->set_robotreducedconfigtcpspeed(1);
  config->set_robotreducedconfigtcpforce(2);
  config->set_robotreducedconfigmomentum(3);
  config->set_robotreducedconfigpower(4);
  config->set_robotsafeguradresetconfig(5);
  config->set_robotoperationalmodeconfig(6);
  safety.mutable_errorinfo()->set_errorcode(0);
  safety.mutable_errorinfo()->set_errormsg("");
  comm::protoSafeCommunicationParam orpePause;
  orpePause.set_paramreserved(0);
  orpePause.add_param(1);

  struct Case {
    const char* what;
    int setType;
    std::string body;
    int getType;
    std::function<void(const FakePacket*)> check;
  };
  const std::vector<Case> cases{
      {"tcp param", 27, tcp.SerializeAsString(), 28,
       [&](const FakePacket* p) {
         const auto reply = decode<common::ProtoResponseRobotTcpParam>(p);
         ASSERT_EQ(reply.tcpparam_size(), 1);
         EXPECT_EQ(reply.tcpparam(0).SerializeAsString(), tcp.SerializeAsString());
       }},
      {"collision class", 40, generalInt(5 | (1 << 5)), 36,
       [](const FakePacket* p) {
         const auto reply = decode<common::ProtoResponseRobotCollisionCurrent>(p);
         ASSERT_EQ(reply.collisioncurrent_size(), 1);
         // The stored class is 5 | 32 = 37, which checks that a bit above the low ones survives
         // the round trip unchanged.
         EXPECT_EQ(reply.collisioncurrent(0).collisionclass(), 5u | (1u << 5));
       }},
      {"work mode", 33, generalInt(1), 34,
       [](const FakePacket* p) {
         const auto reply = decode<comm::ProtoCommunicationGeneralData>(p);
         ASSERT_EQ(reply.property1_size(), 1);
         EXPECT_EQ(reply.property1(0), 1);
       }},
      {"safety config", 62, safety.SerializeAsString(), 61,
       [&](const FakePacket* p) {
         const auto reply = decode<common::ProtoResponseRobotSafetyConfig>(p);
         ASSERT_EQ(reply.safetyconfig_size(), 1);
         EXPECT_EQ(reply.safetyconfig(0).SerializeAsString(), config->SerializeAsString());
       }},
      {"orpe pause", 64, orpePause.SerializeAsString(), 63,
       [](const FakePacket* p) {
         const auto reply = decode<common::ProtoResponseOrpeSafetyStatus>(p);
         ASSERT_EQ(reply.safetystatus_size(), 1);
         // Only the pause flag was set, yet the reply carries 16 error entries, so the test
         // expects that fixed count.
         EXPECT_EQ(reply.safetystatus(0).orpepause(), 1);
         EXPECT_EQ(reply.safetystatus(0).orpeerror_size(), 16);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(commonCode(client.request(c.setType, c.body)), 0);
    c.check(client.request(c.getType));
  }
}

// A fault on type 40 makes its set reply error code 2. The later get still returns 6, the starting
// class, rather than the refused 9.
TEST_F(SimulatorProtocol, RefusedSetChangesNothing) {
  RawClient client(m_sim->port());
  client.login();
  ruko::sim::Fault refuse;
  refuse.errorCode = 2;
  m_sim->setFault(40, refuse);
  EXPECT_EQ(commonCode(client.request(40, generalInt(9))), 2);
  const auto reply = decode<common::ProtoResponseRobotCollisionCurrent>(client.request(36));
  EXPECT_EQ(reply.collisioncurrent(0).collisionclass(), 6u);
}

// Before login every request is refused with 3. After login, an unknown type and a type the
// simulator only pushes each get 2; an undecodable body and a value of the wrong kind each get 1.
TEST_F(SimulatorProtocol, EveryBadRequestGetsANonZeroCommonReply) {
  RawClient client(m_sim->port());
  EXPECT_EQ(commonCode(client.request(28)), 3) << "before login";
  client.login();
  struct Case {
    const char* what;
    int type;
    std::string body;
    int code;
  };
  for (const Case& c : {Case{"unknown type", 500, "", 2}, Case{"push type as request", 3, "", 2},
                        Case{"garbage body", 27, "\xff\xff\xff", 1}, Case{"missing value", 40, generalBool(true), 1}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(commonCode(client.request(c.type, c.body)), c.code);
  }
}

// num always equals the element count, so any refusal comes from the values themselves, not from
// this header.
std::string doubleList(const std::vector<double>& values) {
  comm::ProtoCommunicationDoubleVector message;
  message.set_num(static_cast<int>(values.size()));
  for (double value : values) message.add_value(value);
  return message.SerializeAsString();
}

std::string intList(const std::vector<int>& values) {
  comm::ProtoCommunicationIntVector message;
  message.set_num(static_cast<int>(values.size()));
  for (int value : values) message.add_value(value);
  return message.SerializeAsString();
}

// The orientation is the identity quaternion (w = 1) and the timestamp is fixed at 1, so x is the
// only varying input. A NaN x tests the finiteness check, and the index values fill the queue.
std::string conveyorObject(double x) {
  common::ProtoConveyorTrackValuePoint message;
  message.mutable_position()->set_x(x);
  message.mutable_position()->set_y(0);
  message.mutable_position()->set_z(0);
  message.mutable_ori()->set_w(1);
  message.mutable_ori()->set_x(0);
  message.mutable_ori()->set_y(0);
  message.mutable_ori()->set_z(0);
  message.set_timestamp(1);
  return message.SerializeAsString();
}

TEST_F(SimulatorProtocol, ConveyorAndRecognitionRequestsItCannotTakeAreRefused) {
  RawClient client(m_sim->port());
  client.login();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    int type;
    std::string body;
    int code;
  };
  const std::vector<Case> cases{
      {"speed not finite", 98, doubleList({nan}), 1},
      {"two speeds", 98, doubleList({0.1, 0.2}), 1},
      {"no direction", 96, intList({}), 1},
      {"negative counts per metre", 99, intList({-5}), 2},
      {"object not finite", 105, conveyorObject(nan), 1},
      {"length and bytes disagree", 112, intList({1, 3, 0, 0}), 1},
      {"a byte that is none", 112, intList({1, 1, 256}), 1},
      {"a type that is no byte", 112, intList({-1, 0}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(commonCode(client.request(c.type, c.body)), c.code);
  }
  // Every refused request left the conveyor as it started: zero velocity, zero counts, and an
  // empty queue.
  const ruko::sim::ConveyorState state = m_sim->conveyor();
  EXPECT_EQ(state.velocity, 0.0);
  EXPECT_EQ(state.countsPerMetre, 0);
  EXPECT_TRUE(state.queue.empty());

  // The tracking queue is bounded.
  for (size_t i = 0; i < ruko::sim::kConveyorQueueCapacity; ++i) {
    ASSERT_EQ(commonCode(client.request(105, conveyorObject(static_cast<double>(i)))), 0);
  }
  EXPECT_EQ(commonCode(client.request(105, conveyorObject(-1.0))), 2);
  EXPECT_EQ(m_sim->conveyor().queue.size(), ruko::sim::kConveyorQueueCapacity);
}

TEST_F(SimulatorProtocol, CompletionEventsFollowTheirReply) {
  RawClient client(m_sim->port());
  client.login();
  struct Case {
    int type;
    std::string body;
    int eventType;
    int eventCode;
  };
  const std::vector<Case> cases{
      {80, "", 35, 0},                           // handshake succeeded
      {17, "", 21, 0},                           // shut-down done
      {16, RawClient::startupProfile(), 20, 2},  // start-up done, working
      {20, generalBool(true), 11, 1},            // power on
      {89, "", 44, 0},                           // stop done
      {91, "", 45, 0},                           // pause done
      {92, "", 46, 0},                           // continue done
  };
  // For each request, the packet count before it marks where the search for its event begins. The
  // reply's index is the point the event must come after.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const size_t from = client.packets().size();
    const FakePacket* reply = client.request(c.type, c.body);
    ASSERT_NE(reply, nullptr);
    const size_t replyAt = client.indexOf(reply);
    const FakePacket* event = nullptr;
    // Each pass asks for the next type-2 packet at or after at, skipping events of other types,
    // then moves at just past the one examined. A null result means no matching event arrived, and
    // the assert ends the case.
    for (size_t at = from;; at = client.indexOf(event) + 1) {
      event = client.next(2, at);
      ASSERT_NE(event, nullptr) << "no event " << c.eventType;
      if (decode<comm::ProtoCommunicationRobotEvent>(event).eventtype() == c.eventType) break;
    }
    EXPECT_GT(client.indexOf(event), replyAt);
    EXPECT_EQ(decode<comm::ProtoCommunicationRobotEvent>(event).eventcode(), c.eventCode);
  }
  // These final checks rely on the start-up case (service state 2) and the power-on case having
  // run. The stop, pause and continue cases that follow do not undo them.
  EXPECT_TRUE(m_sim->state().powerOn);
  EXPECT_EQ(m_sim->state().serviceState, 2);
}

TEST_F(SimulatorProtocol, DiagnosisReportsThePowerState) {
  RawClient client(m_sim->port());
  client.login();
  for (bool on : {false, true}) {
    // The power state is set directly on the arm, so the diagnosis reply must reflect the current
    // flag on each request, not a cached value.
    m_sim->updateState([on](ruko::sim::ArmState& s) { s.powerOn = on; });
    const auto reply = decode<comm::ProtoCommunicationRobotDiagnosisInfo>(client.request(15));
    ASSERT_EQ(reply.robotdiagnosis_size(), 1);
    EXPECT_EQ(reply.robotdiagnosis(0).armpowerstatus(), on);
    EXPECT_EQ(reply.errorinfo_size(), 1);
  }
}

TEST_F(SimulatorProtocol, PushesRunOnlyBetweenEnableAndDisable) {
  RawClient client(m_sim->port());
  client.login();
  struct Case {
    int enable;
    int disable;
    int push;
  };
  // Each triple is the enable type, the disable type and the push type they control.
  for (const Case& c : {Case{4, 5, 3}, Case{8, 9, 7}, Case{12, 13, 11}}) {
    SCOPED_TRACE(c.push);
    const size_t before = client.packets().size();
    // Nothing is pushed before the enable.
    client.readUntil([](const std::vector<FakePacket>&) { return false; }, milliseconds(30));
    // The always-false predicate makes readUntil collect packets for the whole 30 ms, and none of
    // them may be this push.
    for (size_t i = before; i < client.packets().size(); ++i) EXPECT_NE(client.packets()[i].type, c.push);

    const FakePacket* enabled = client.request(c.enable);
    ASSERT_NE(enabled, nullptr);
    const size_t enabledAt = client.indexOf(enabled);
    EXPECT_EQ(commonCode(enabled), 0);
    // Pushes are counted from the enable reply's index; the check after this confirms that none
    // came earlier.
    ASSERT_TRUE(client.readUntil([&](const std::vector<FakePacket>& packets) {
      size_t pushes = 0;
      for (size_t i = enabledAt; i < packets.size(); ++i) pushes += packets[i].type == c.push ? 1 : 0;
      return pushes >= 3;
    }));
    for (size_t i = before; i < enabledAt; ++i) EXPECT_NE(client.packets()[i].type, c.push) << "push before enable";

    const FakePacket* disabled = client.request(c.disable);
    ASSERT_NE(disabled, nullptr);
    const size_t disabledAt = client.indexOf(disabled);
    client.readUntil([](const std::vector<FakePacket>&) { return false; }, milliseconds(50));  // ten periods
    for (size_t i = disabledAt; i < client.packets().size(); ++i) {
      EXPECT_NE(client.packets()[i].type, c.push) << "push after disable";
    }
  }
}

TEST_F(SimulatorProtocol, MoveEndsAtItsLastWaypoint) {
  RawClient client(m_sim->port());
  client.login();
  // startUp returns the service state from the start-up event, and 2 is the working state a move
  // needs.
  ASSERT_EQ(client.startUp(), 2);
  const std::string move = ruko::test::moveBody(ruko::robot::movecondition::MODEJ, {{0.1, 0.2, 0.3, 0.4, 0.5, 0.6}});

  const FakePacket* reply = client.request(22, move);
  EXPECT_EQ(commonCode(reply), 0);
  // The first event after the move's reply is the arrival event, type 22. The joint-angle request
  // that follows then sees the final waypoint's sixth joint.
  const FakePacket* event = client.next(2, client.indexOf(reply) + 1);
  EXPECT_EQ(decode<comm::ProtoCommunicationRobotEvent>(event).eventtype(), 22);
  const auto angles = decode<common::ProtoJointAngleResponse>(client.request(10));
  EXPECT_DOUBLE_EQ(angles.jointangle().joint6(), 0.6);
  EXPECT_EQ(angles.errorinfo_size(), 1);
}

TEST_F(SimulatorProtocol, EventBeforeReplyOnlyAsAnInjectedFault) {
  RawClient client(m_sim->port());
  client.login();
  ruko::sim::Fault fault;
  fault.eventBeforeReply = true;
  // With this fault on type 80, the event is sent ahead of its reply, the reverse of the order
  // CompletionEventsFollowTheirReply requires.
  m_sim->setFault(80, fault);
  const size_t from = client.packets().size();
  const FakePacket* reply = client.request(80);
  ASSERT_NE(reply, nullptr);
  const FakePacket* event = client.next(2, from);
  ASSERT_NE(event, nullptr);
  EXPECT_LT(client.indexOf(event), client.indexOf(reply));
}

TEST_F(SimulatorProtocol, TwoClientsShareTheArm) {
  RawClient first(m_sim->port());
  RawClient second(m_sim->port());
  first.login();
  second.login();
  EXPECT_EQ(m_sim->sessionCount(), 2);
  EXPECT_EQ(m_sim->loggedInCount(), 2);

  // A mode set by one client is read back by the other, because both sessions act on the same arm
  // state.
  EXPECT_EQ(commonCode(first.request(33, generalInt(1))), 0);
  const auto mode = decode<comm::ProtoCommunicationGeneralData>(second.request(34));
  EXPECT_EQ(mode.property1(0), 1);

  // injectEvent returns how many sessions it reached, here both of them, and each receives the
  // same type, code and text.
  EXPECT_EQ(m_sim->injectEvent(26, 7, "controller error"), 2);
  for (RawClient* client : {&first, &second}) {
    const auto event = decode<comm::ProtoCommunicationRobotEvent>(client->next(2));
    EXPECT_EQ(event.eventtype(), 26);
    EXPECT_EQ(event.eventcode(), 7);
    EXPECT_EQ(event.eventcontent(), "controller error");
  }
}

}  // namespace
