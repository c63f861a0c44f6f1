// Conveyor tracking and recognition parameters on the wire: the bodies the library sends, and replies the
// simulator never gives (short, oversized, narrowed, undecodable), from the scripted fake controller.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controller_bodies.h"
#include "fake_controller.h"
#include "fake_session.h"
#include "log_capture.h"
#include "peripheral/robotconveyortrack.h"
#include "peripheral/robototherservice.h"
#include "robotcommon.pb.h"
#include "robotcommunication.pb.h"
#include "transport/robotcontrolservices.h"
#include "util/timing.h"

using namespace std::chrono_literals;
using namespace ruko_robot_namespace;
using ruko::test::FakeController;
using CMT = CommunicationMateType;

namespace {

// The reply body the last test scripts for every getter, so that each call's decoding fails and it
// returns ErrCode_ResolveResponseFailed.
const std::string kGarbage = "\xff\xff\xff";

// The `fake`, `engine` and `log` used here come from the FakeSession base, and both facades below
// are built on its engine, so every request they make reaches the same scripted fake controller.
class PeripheralWire : public ruko::test::FakeSession {
 protected:
  // The body of the only request of `type` so far.
  std::string sentBody(int type) {
    const auto sent = fake.receivedOfType(type);
    // Exactly one request of that type must have arrived; if not, the test is marked failed but
    // goes on with the last body, or an empty string when none came, so the caller's own check can
    // still report what differs.
    EXPECT_EQ(sent.size(), 1u) << "requests of type " << type;
    return sent.empty() ? std::string() : sent.back().body;
  }

  // Decodes that single request body as an int list with the shared test helper; a body that does
  // not decode marks the test failed without stopping it.
  std::vector<int> sentInts(int type) {
    std::vector<int> values;
    EXPECT_TRUE(ruko::test::readIntVector(sentBody(type), values));
    return values;
  }

  // Members are built after the FakeSession base, so engine.get() already points at the session's
  // engine when these two facades take it.
  RobotConveyorTrack conveyor{engine.get()};
  robotOtherService other{engine.get()};
};

// ---- Request bodies ----------------------------------------------------------------------------------------

TEST_F(PeripheralWire, IntegerSettingsTravelAsInt32Lists) {
  // One success reply for each of the three setters' request types, which the assertions below
  // read back as 96, 99 and 105.
  for (int type : {96, 99, 105}) fake.on(type).reply(ruko::test::commonResultBody(0));
  ASSERT_EQ(conveyor.setConveyorDir(-1), ErrnoSucc);
  EXPECT_EQ(sentInts(96), std::vector<int>{-1});
  // Unsigned counters keep their bits: the controller reads them as int32.
  ASSERT_EQ(conveyor.setEncoderValPerMeter(0xFFFFFFFFu), ErrnoSucc);
  // 0xFFFFFFFF travels as -1: the same 32 bits, read as a signed int32 by the fake's decoder.
  EXPECT_EQ(sentInts(99), std::vector<int>{-1});
  // The timestamp 0x80000000 likewise arrives as INT32_MIN, while position and orientation go as
  // doubles inside a ProtoConveyorTrackValuePoint rather than as an int list.
  ASSERT_EQ(conveyor.appendObject2ConveyorTrackQueue({0.1, 0.2, 0.3}, {1, 0, 0, 0}, 0x80000000u), ErrnoSucc);
  ruko::robot::common::ProtoConveyorTrackValuePoint point;
  ASSERT_TRUE(point.ParseFromString(sentBody(105)));
  EXPECT_EQ(point.timestamp(), INT32_MIN);
  EXPECT_EQ(point.position().z(), 0.3);
  EXPECT_EQ(point.ori().w(), 1.0);
}

TEST_F(PeripheralWire, ARecognitionBlockSendsOnlyItsLengthInBytes) {
  fake.on(112).reply(ruko::test::commonResultBody(0));
  RobotRecongnitionParam param;
  // Filling the whole struct with 0xEE makes any byte past `length` that leaks into the body show
  // up as 0xEE.
  std::memset(&param, 0xEE, sizeof(param));
  param.type = 7;
  param.length = 3;
  param.data[0] = 10;
  param.data[1] = 0;
  param.data[2] = 255;
  ASSERT_EQ(other.setRobotRecognitionParam(param), ErrnoSucc);
  // The body is type, length, then exactly `length` data bytes, each widened to one int.
  EXPECT_EQ(sentInts(112), (std::vector<int>{7, 3, 10, 0, 255}));

  // The largest block: type, 255 and 255 bytes; data[255] never travels.
  FakeController full;
  // A controller and client of their own, so the fixture fake still holds the single type-112
  // request that sentInts requires.
  RobotControlServices client;
  client.setServerPort(full.port());
  ASSERT_EQ(client.connectRobotServer(), 0);
  full.on(112).reply(ruko::test::commonResultBody(0));
  // With length 255 the body holds 1 + 1 + 255 = 257 ints: values[0] is the type, values[1] the
  // length, and values[2..256] are data[0..254].
  param.length = 255;
  ASSERT_EQ(robotOtherService(&client).setRobotRecognitionParam(param), ErrnoSucc);
  std::vector<int> values;
  ASSERT_EQ(full.receivedOfType(112).size(), 1u);
  ASSERT_TRUE(ruko::test::readIntVector(full.receivedOfType(112)[0].body, values));
  ASSERT_EQ(values.size(), 257u);
  EXPECT_EQ(values[1], 255);
  // values[256] is data[254], which still holds the 0xEE fill; data[255] is absent from the body.
  EXPECT_EQ(values[256], 0xEE);
}

// ---- Replies -------------------------------------------------------------------------------------------------

TEST_F(PeripheralWire, ARecognitionReplyFillsOnlyWhatItHoldsAndTheLengthAllows) {
  // Type 1, length 255, then 300 data values counting 0..255 and then 0..43; only the first 255
  // data values may be copied.
  std::vector<int> longReply{1, 255};
  for (int i = 0; i < 300; ++i) longReply.push_back(i % 256);
  struct Case {
    const char* what;
    std::vector<int> reply;
    int type;
    int length;
    std::vector<int> data;  // the filled prefix; every other byte 0
  };
  // Each reply reads as type, length, data. With fewer than three values the whole record stays
  // zero. Copying stops at the shorter of the list end and the length. Each value is cut to one
  // byte, for example 0x1FF becomes type 0xFF, 0x103 becomes length 3, and 0x1AB, -1 and 5 become
  // 0xAB, 0xFF and 5; the 6 falls past the length.
  const std::vector<Case> cases = {
      {"copying stops at the end of the list", {7, 10, 1, 2}, 7, 10, {1, 2}},
      {"two values leave the record zero", {7, 10}, 0, 0, {}},
      {"one value", {7}, 0, 0, {}},
      {"no value", {}, 0, 0, {}},
      {"copying stops at the length; values narrow to bytes",
       {0x1FF, 0x103, 0x1AB, -1, 5, 6},
       0xFF,
       3,
       {0xAB, 0xFF, 5}},
      {"at most 255 bytes", longReply, 1, 255, std::vector<int>(longReply.begin() + 2, longReply.begin() + 257)},
  };
  // Each case gets a fresh controller and client, so its reply is the only answer to type 113 and
  // receivedOfType(113).at(0) is this case's request.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeController local;
    RobotControlServices client;
    client.setServerPort(local.port());
    ASSERT_EQ(client.connectRobotServer(), 0);
    local.on(113).reply(ruko::test::intVectorBody(c.reply, 0));
    RobotRecongnitionParam param;
    // Filling with 0x5A shows that the getter clears the record: every byte past the filled prefix
    // must read 0, not 0x5A.
    std::memset(&param, 0x5A, sizeof(param));
    ASSERT_EQ(robotOtherService(&client).getRobotRecognitionParam(7, param), ErrnoSucc);
    EXPECT_EQ(param.type, c.type);
    EXPECT_EQ(param.length, c.length);
    for (size_t i = 0; i < 256; ++i) {
      ASSERT_EQ(param.data[i], i < c.data.size() ? c.data[i] : 0) << "byte " << i;
    }
    std::vector<int> asked;
    // The request body is just the asked-for type, 7, as a one-element list.
    ASSERT_TRUE(ruko::test::readIntVector(local.receivedOfType(113).at(0).body, asked));
    EXPECT_EQ(asked, std::vector<int>{7});
  }
}

TEST_F(PeripheralWire, EncoderTakesTheFirstValueWhateverTheCode) {
  // The first reply is an empty list with code 0; the second is 42, 43 with code 2.
  fake.on(104).reply(ruko::test::intVectorBody({}, 0)).reply(ruko::test::intVectorBody({42, 43}, 2));
  int value = 5;
  EXPECT_EQ(conveyor.getConveyorEncoderVal(value), ErrnoSucc);
  EXPECT_EQ(value, 5) << "an empty list leaves the value";
  // Code 2 comes back as its mapped error, yet the first value, 42, is still written; the 43 after
  // it is ignored.
  EXPECT_EQ(conveyor.getConveyorEncoderVal(value), RobotControlServices::getErrCodeByServerResponse(2));
  EXPECT_EQ(value, 42);
}

TEST_F(PeripheralWire, UndecodableRepliesGiveTheResolveFailure) {
  fake.on(104).reply(kGarbage);
  fake.on(113).reply(kGarbage);
  fake.on(117).reply(kGarbage);

  int value = 5;
  EXPECT_EQ(conveyor.getConveyorEncoderVal(value), ErrCode_ResolveResponseFailed);
  // A failed decode leaves the encoder output at its previous value.
  EXPECT_EQ(value, 5);
  EXPECT_EQ(log.count("sdk log: Resolve getConveyorEncoderVal response failed.", LL_ERROR), 1);

  RobotRecongnitionParam param;
  std::memset(&param, 0x5A, sizeof(param));
  EXPECT_EQ(other.getRobotRecognitionParam(1, param), ErrCode_ResolveResponseFailed);
  // The recognition record, unlike the encoder and seam outputs, is zeroed even when decoding
  // fails: none of the 0x5A fill survives.
  const RobotRecongnitionParam zero{};
  EXPECT_EQ(std::memcmp(&param, &zero, sizeof(param)), 0) << "zeroed before the request";
  EXPECT_EQ(log.count("sdk log: Resolve getRobotRecognitionParam response failed.", LL_ERROR), 1);

  SeamTracking seam{};
  seam.timeInterval = 9;
  EXPECT_EQ(other.getSeamTrackingParameters(seam), ErrCode_ResolveResponseFailed);
  // timeInterval keeps its 9, so a failed decode does not clear the seam output.
  EXPECT_EQ(seam.timeInterval, 9);
  EXPECT_EQ(log.count("sdk log: Resolve getSeamTrackingParameters response failed.", LL_ERROR), 1);
}

}  // namespace
