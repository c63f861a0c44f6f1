// Conveyor tracking, recognition parameters and seam tracking through the facade, over TCP against the
// simulated controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fake_controller.h"
#include "ruko_sdk/serviceinterface.h"
#include "sim_session.h"
#include "simulator.h"
#include "transport/robotcontrolservices.h"
#include "util/timing.h"

using namespace std::chrono_literals;
using namespace ruko_robot_namespace;
using Clock = std::chrono::steady_clock;

namespace {

// The tests arm simulator faults with this code and compare results against
// `getErrCodeByServerResponse(kRefusedCode)`, the code the library is expected to return for a
// refusal.
constexpr int kRefusedCode = 2;  // the simulator's result code for a refused request
// `kNaN` and `kInf` spoil single inputs so that the library's finiteness checks reject the call
// before any request goes out.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Takes position x, y, z, then the quaternion with the scalar part first (w, x, y, z).
ToolInEndDesc pose(double x, double y, double z, double w, double qx, double qy, double qz) {
  return ToolInEndDesc{{x, y, z}, {w, qx, qy, qz}};
}

// Uses exact equality because the simulator should hold the very doubles that were sent. Its
// orientation array is stored w first, matching the order that `pose` takes.
void expectPose(const ruko::sim::SimPose& got, const ToolInEndDesc& want) {
  EXPECT_EQ(got.position[0], want.toolInEndPosition.x);
  EXPECT_EQ(got.position[1], want.toolInEndPosition.y);
  EXPECT_EQ(got.position[2], want.toolInEndPosition.z);
  EXPECT_EQ(got.orientation[0], want.toolInEndOrientation.w);
  EXPECT_EQ(got.orientation[1], want.toolInEndOrientation.x);
  EXPECT_EQ(got.orientation[2], want.toolInEndOrientation.y);
  EXPECT_EQ(got.orientation[3], want.toolInEndOrientation.z);
}

// Derives distinct values from one number. For example, base 0.3 gives a position of about {0.3,
// 0.4, 0.5} and joints 0.30, 0.31, … 0.35. The orientation is the same fixed quaternion for every
// base.
wayPoint_S waypoint(double base) {
  wayPoint_S point{};
  point.cartPos.position = {base, base + 0.1, base + 0.2};
  point.orientation = {0.5, 0.5, -0.5, 0.5};
  for (int i = 0; i < 6; ++i) point.jointpos[i] = base + 0.01 * i;
  return point;
}

// `SetUp` starts the simulator and logs in before every test, so each test begins with a fresh
// conveyor and recognition state.
class PeripheralOnSimulator : public ruko::test::SimSession {
 protected:
  void SetUp() override { startAndLogin(); }

  // Reads the encoder through the library; `sampled` brackets the moment the simulator took the count.
  struct Reading {
    int value = 0;
    // Taken just before the call and just after it, so the simulator's sampling instant lies
    // between `before` and `after`.
    Clock::time_point before;
    Clock::time_point after;
  };
  // Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only return from void
  // functions, and this one returns the reading.
  Reading readEncoder() {
    Reading reading;
    reading.before = Clock::now();
    EXPECT_EQ(robot->robotServiceGetConveyorEncoderVal(reading.value), ErrnoSucc);
    reading.after = Clock::now();
    return reading;
  }
};

// ---- Conveyor tracking -------------------------------------------------------------------------------------

TEST_F(PeripheralOnSimulator, EverySettingArrivesAsSent) {
  // The facade's construction logs its failed read of the MoveP joint range (nothing was connected yet).
  const int errorsBefore = log.count("", LL_ERROR);
  // The tool quaternion (w = qz = √½) is a 90° turn about z. The camera pose uses a different
  // position and orientation, so a swapped field would show.
  const ToolInEndDesc camera = pose(0.4, -0.2, 1.1, 0.0, 1.0, 0.0, 0.0);
  const ToolInEndDesc tool = pose(0.0, 0.0, 0.12, 0.7071067811865476, 0.0, 0.0, 0.7071067811865476);
  // `what` labels the case in the failure trace. `call` returns the library's result code. `check`
  // inspects the simulator state after the call.
  struct Case {
    const char* what;
    std::function<int()> call;
    std::function<void(const ruko::sim::ConveyorState&)> check;
  };
  // Order matters only at the end: startup must precede stop so that `running` is seen to flip to
  // true and then back to false. Each other check reads only its own field.
  const std::vector<Case> cases = {
      {"direction -1", [&] { return robot->robotServiceSetConveyorDir(-1); },
       [](const ruko::sim::ConveyorState& s) { EXPECT_EQ(s.direction, -1); }},
      {"velocity", [&] { return robot->robotServiceSetConveyorVelc(0.25); },
       [](const ruko::sim::ConveyorState& s) { EXPECT_EQ(s.velocity, 0.25); }},
      {"counts per metre", [&] { return robot->robotServiceSetEncoderValPerMeter(40000u); },
       [](const ruko::sim::ConveyorState& s) { EXPECT_EQ(s.countsPerMetre, 40000); }},
      {"start window upstream", [&] { return robot->robotServiceSetStartWindowUpstream(0.3); },
       [](const ruko::sim::ConveyorState& s) { EXPECT_EQ(s.startWindowUpstream, 0.3); }},
      {"start window downstream", [&] { return robot->robotServiceSetStartWindowDownstream(-0.15); },
       [](const ruko::sim::ConveyorState& s) { EXPECT_EQ(s.startWindowDownstream, -0.15); }},
      {"track downstream", [&] { return robot->robotServiceSetConveyorTrackDownstream(0.9); },
       [](const ruko::sim::ConveyorState& s) { EXPECT_EQ(s.trackDownstream, 0.9); }},
      {"max velocity", [&] { return robot->robotServiceSetRobotConveyorTrackMaxVelc(1.5); },
       [](const ruko::sim::ConveyorState& s) { EXPECT_EQ(s.maxVelc, 1.5); }},
      {"max acceleration", [&] { return robot->robotServiceSetRobotConveyorTrackMaxAcc(4.0); },
       [](const ruko::sim::ConveyorState& s) { EXPECT_EQ(s.maxAcc, 4.0); }},
      {"system delay", [&] { return robot->robotServiceSetRobotConveyorSystemDelay(0.035); },
       [](const ruko::sim::ConveyorState& s) { EXPECT_EQ(s.systemDelay, 0.035); }},
      {"camera", [&] { return robot->robotServiceSetRobotCameraCalib(camera); },
       [&](const ruko::sim::ConveyorState& s) { expectPose(s.cameraCalib, camera); }},
      {"tool", [&] { return robot->robotServiceSetRobotTool(tool); },
       [&](const ruko::sim::ConveyorState& s) { expectPose(s.tool, tool); }},
      {"tracking on", [&] { return robot->robotServiceEnableConveyorTrack(); },
       [](const ruko::sim::ConveyorState& s) { EXPECT_TRUE(s.trackingEnabled); }},
      {"startup", [&] { return robot->robotServiceSetConveyorStartup(); },
       [](const ruko::sim::ConveyorState& s) { EXPECT_TRUE(s.running); }},
      {"stop", [&] { return robot->robotServiceSetConveyorStop(); },
       [](const ruko::sim::ConveyorState& s) { EXPECT_FALSE(s.running); }},
  };
  // ASSERT stops at the first refused setting, so no check reads state left by a call that failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.call(), ErrnoSucc);
    c.check(sim->conveyor());
  }
  // The count taken before the cases already includes the construction-time error. Equality
  // therefore means no setting logged an error.
  EXPECT_EQ(log.count("", LL_ERROR), errorsBefore);
}

TEST_F(PeripheralOnSimulator, ObjectsQueueInOrderWithTheirTimestampBits) {
  const Pos first{0.5, 0.1, 0.02};
  const Ori upright{1.0, 0.0, 0.0, 0.0};
  ASSERT_EQ(robot->robotServiceAppendObject2ConveyorTrackQueue(first, upright, 1000u), ErrnoSucc);
  // A timestamp past INT32_MAX travels as int32 with its bits unchanged.
  ASSERT_EQ(robot->robotServiceAppendObject2ConveyorTrackQueue({0.6, -0.1, 0.02}, {0.0, 0.0, 0.0, 1.0}, 0xFFFFFFF0u),
            ErrnoSucc);
  // Reads the state once, so both entries come from the same snapshot.
  const ruko::sim::ConveyorState state = sim->conveyor();
  ASSERT_EQ(state.queue.size(), 2u);
  EXPECT_EQ(state.queue[0].pose.position[0], 0.5);
  EXPECT_EQ(state.queue[0].pose.orientation[0], 1.0);
  EXPECT_EQ(state.queue[0].timestamp, 1000);
  EXPECT_EQ(state.queue[1].pose.position[1], -0.1);
  EXPECT_EQ(state.queue[1].pose.orientation[3], 1.0);
  // 0xFFFFFFF0 read as int32 is -16. Casting back to uint32 compares the bit pattern rather than
  // the signed value.
  EXPECT_EQ(static_cast<uint32_t>(state.queue[1].timestamp), 0xFFFFFFF0u);
}

TEST_F(PeripheralOnSimulator, EncoderCountsAtTheSetSpeedWhileTheConveyorRuns) {
  constexpr double kVelocity = 0.5;  // m/s
  constexpr uint32_t kCountsPerMetre = 20000;
  // 0.5 m/s × 20000 counts/m = 10000 counts per second.
  constexpr double kRate = kVelocity * kCountsPerMetre;  // counts per second
  ASSERT_EQ(robot->robotServiceSetConveyorVelc(kVelocity), ErrnoSucc);
  ASSERT_EQ(robot->robotServiceSetEncoderValPerMeter(kCountsPerMetre), ErrnoSucc);
  // The conveyor has not been started yet, so the count must stay at 0 after the reset.
  ASSERT_EQ(robot->robotServiceSetConveyorEncoderReset(), ErrnoSucc);
  EXPECT_EQ(readEncoder().value, 0) << "a standing conveyor does not count";

  // Whatever the scheduling, the counts between two readings lie between what the belt travels in the
  // shortest and in the longest interval the two samples may have been apart.
  auto expectRate = [&](double direction) {
    const Reading first = readEncoder();
    const int target = first.value + static_cast<int>(direction * 500);
    // Multiplying by `direction` lets one test serve both ways. Forward, it waits until the
    // encoder reaches at least `target`. Reversed (-1), it waits until the encoder drops to
    // `target` or below.
    ASSERT_TRUE(ruko::test::waitFor([&] { return direction * (sim->conveyor().encoder - target) >= 0; }));
    const Reading second = readEncoder();
    // `shortest` runs from the end of the first read to the start of the second. `longest` runs
    // from the start of the first read to the end of the second.
    const double shortest = std::chrono::duration<double>(second.before - first.after).count();
    const double longest = std::chrono::duration<double>(second.after - first.before).count();
    const double travelled = direction * (second.value - first.value);
    // Slack: each reading is truncated to whole counts, and a loaded machine has been seen to put a sample a
    // fraction of a count outside its bracket; a millisecond of counts covers both without hiding a wrong rate.
    const double slack = 2.0 + kRate * 1e-3;
    EXPECT_GE(travelled, kRate * shortest - slack);
    EXPECT_LE(travelled, kRate * longest + slack);
  };

  ASSERT_EQ(robot->robotServiceSetConveyorStartup(), ErrnoSucc);
  expectRate(1.0);
  // Reverses the belt while it is still running, so the second check also covers a change of
  // direction mid-run.
  ASSERT_EQ(robot->robotServiceSetConveyorDir(-1), ErrnoSucc);
  expectRate(-1.0);

  ASSERT_EQ(robot->robotServiceSetConveyorStop(), ErrnoSucc);
  // After stop, two library readings and the simulator's own count must agree, which shows the
  // count no longer moves.
  const int stopped = readEncoder().value;
  const int standing = sim->conveyor().encoder;
  EXPECT_EQ(readEncoder().value, stopped);
  EXPECT_EQ(standing, stopped);

  ASSERT_EQ(robot->robotServiceSetConveyorEncoderReset(), ErrnoSucc);
  EXPECT_EQ(readEncoder().value, 0);
}

TEST_F(PeripheralOnSimulator, ValuesThatAreNotFiniteAreRefusedBeforeSending) {
  // `badPose` spoils the position (y is NaN). `badOri` spoils the orientation (w is infinite).
  // Between them, both halves of the pose check are exercised.
  const ToolInEndDesc badPose = pose(0.0, kNaN, 0.0, 1.0, 0.0, 0.0, 0.0);
  const ToolInEndDesc badOri = pose(0.0, 0.0, 0.0, kInf, 0.0, 0.0, 0.0);
  struct Case {
    // `line` is the text the single error log line must contain, naming the refused operation.
    const char* line;
    std::function<int()> call;
  };
  const std::vector<Case> cases = {
      {"setConveyorVelc", [&] { return robot->robotServiceSetConveyorVelc(kNaN); }},
      {"setStartWindowUpstream", [&] { return robot->robotServiceSetStartWindowUpstream(kInf); }},
      {"setStartWindowDownstream", [&] { return robot->robotServiceSetStartWindowDownstream(-kInf); }},
      {"setConveyorTrackDownstream", [&] { return robot->robotServiceSetConveyorTrackDownstream(kNaN); }},
      {"setRobotConveyorTrackMaxVelc", [&] { return robot->robotServiceSetRobotConveyorTrackMaxVelc(kInf); }},
      {"setRobotConveyorTrackMaxAcc", [&] { return robot->robotServiceSetRobotConveyorTrackMaxAcc(kNaN); }},
      {"setRobotConveyorSystemDelay", [&] { return robot->robotServiceSetRobotConveyorSystemDelay(kNaN); }},
      {"setRobotCameraCalib", [&] { return robot->robotServiceSetRobotCameraCalib(badPose); }},
      {"setRobotTool", [&] { return robot->robotServiceSetRobotTool(badOri); }},
      {"appendObject2ConveyorTrackQueue",
       [&] {
         // A non-finite position refuses the append.
         return robot->robotServiceAppendObject2ConveyorTrackQueue({kNaN, 0, 0}, {1, 0, 0, 0}, 1);
       }},
      {"appendObject2ConveyorTrackQueue",
       [&] {
         // A non-finite orientation component refuses the append as well.
         return robot->robotServiceAppendObject2ConveyorTrackQueue({0, 0, 0}, {1, 0, kInf, 0}, 1);
       }},
  };
  const size_t before = requestCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The log is cleared per case, so each case must produce exactly one line of its own.
    log.clear();
    EXPECT_EQ(c.call(), ErrCode_ParamError);
    // ASSERT guards the `[0]` indexing below.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LL_ERROR);
    EXPECT_NE(log.lines()[0].text.find(c.line), std::string::npos) << log.lines()[0].text;
  }
  // An unchanged request count shows that none of the refused calls reached the simulator.
  EXPECT_EQ(requestCount(), before);
  EXPECT_TRUE(sim->conveyor().queue.empty());
}

TEST_F(PeripheralOnSimulator, ARefusedRequestReportsTheControllersCode) {
  const int refused = RobotControlServices::getErrCodeByServerResponse(kRefusedCode);
  // Establishes 0.1 first, so the value left after the refusal can be told apart from the refused
  // 0.7.
  ASSERT_EQ(robot->robotServiceSetConveyorVelc(0.1), ErrnoSucc);
  // Arms a fault carrying `kRefusedCode`, so the next velocity setting is refused.
  sim->setFault(98, ruko::sim::Fault{0ms, false, kRefusedCode});
  EXPECT_EQ(robot->robotServiceSetConveyorVelc(0.7), refused);
  EXPECT_EQ(sim->conveyor().velocity, 0.1) << "a refused setting changes nothing";
  EXPECT_TRUE(log.contains("CommunicationType_setConveyorVelc", LL_ERROR));

  // A counts-per-metre value past INT32_MAX arrives negative, which the controller refuses.
  EXPECT_EQ(robot->robotServiceSetEncoderValPerMeter(0x80000000u), refused);
  // Counts per metre was never set in this session, so it stays at 0.
  EXPECT_EQ(sim->conveyor().countsPerMetre, 0);
}

TEST_F(PeripheralOnSimulator, ARefusedEncoderReadStillReportsTheCount) {
  ASSERT_EQ(robot->robotServiceSetConveyorVelc(1.0), ErrnoSucc);
  ASSERT_EQ(robot->robotServiceSetEncoderValPerMeter(10000u), ErrnoSucc);
  ASSERT_EQ(robot->robotServiceSetConveyorStartup(), ErrnoSucc);
  // Lets the belt run past 100 counts, then stops it so the count stands still before being
  // recorded.
  ASSERT_TRUE(ruko::test::waitFor([&] { return sim->conveyor().encoder > 100; }));
  ASSERT_EQ(robot->robotServiceSetConveyorStop(), ErrnoSucc);
  const int count = sim->conveyor().encoder;

  sim->setFault(104, ruko::sim::Fault{0ms, false, kRefusedCode});
  // The -1 sentinel proves that the call wrote `value` even though it returned an error.
  int value = -1;
  EXPECT_EQ(robot->robotServiceGetConveyorEncoderVal(value),
            RobotControlServices::getErrCodeByServerResponse(kRefusedCode));
  EXPECT_EQ(value, count);
}

// ---- Recognition parameters --------------------------------------------------------------------------------

RobotRecongnitionParam block(int type, int length) {
  RobotRecongnitionParam param;
  // The 0xA5 filler marks every byte past `length`, so any byte of it that travels shows up in the
  // read-back.
  std::memset(&param, 0xA5, sizeof(param));  // bytes past `length` must not travel
  param.type = static_cast<uint8_t>(type);
  param.length = static_cast<uint8_t>(length);
  // The data counts down from 255. For example, length 3 gives 255, 254, 253.
  for (int i = 0; i < length; ++i) param.data[i] = static_cast<uint8_t>(255 - i);
  return param;
}

TEST_F(PeripheralOnSimulator, RecognitionBlocksComeBackAsSetPerType) {
  // The lengths cover empty, single, small and the two largest values. `type` equals `length` for
  // each of them, so every block is stored under its own type.
  for (int length : {0, 1, 3, 254, 255}) {
    SCOPED_TRACE(length);
    const int type = length % 256;
    ASSERT_EQ(robot->robotServiceSetRobotRecognitionParam(block(type, length)), ErrnoSucc);
    RobotRecongnitionParam back;
    // The 0x5A filler exposes any byte the read fails to write.
    std::memset(&back, 0x5A, sizeof(back));
    ASSERT_EQ(robot->robotServiceGetRobotRecognitionParam(type, back), ErrnoSucc);
    EXPECT_EQ(back.type, type);
    EXPECT_EQ(back.length, length);
    for (int i = 0; i < 256; ++i) {
      // Bytes past `length` must come back 0, neither the 0xA5 sent nor the 0x5A filler.
      ASSERT_EQ(back.data[i], i < length ? 255 - i : 0) << "byte " << i;
    }
  }
  // Each type keeps its own block.
  RobotRecongnitionParam three;
  // Type 3 was set in the loop with length 3, and the later, longer blocks must not have
  // overwritten it.
  ASSERT_EQ(robot->robotServiceGetRobotRecognitionParam(3, three), ErrnoSucc);
  EXPECT_EQ(three.length, 3);
}

TEST_F(PeripheralOnSimulator, ABlockNeverSetReadsAllZero) {
  RobotRecongnitionParam back;
  std::memset(&back, 0x5A, sizeof(back));
  ASSERT_EQ(robot->robotServiceGetRobotRecognitionParam(9, back), ErrnoSucc);  // reply [9, 0]: two values
  const RobotRecongnitionParam zero{};
  // Every byte of the record must match a zero-initialised one, including the filler that was
  // there before the read.
  EXPECT_EQ(std::memcmp(&back, &zero, sizeof(back)), 0);
}

TEST_F(PeripheralOnSimulator, ARecognitionTypeThatIsNoByteIsRefused) {
  const size_t before = requestCount();
  // None of these values fits the one-byte type field.
  for (int type : {-1, 256, 100000}) {
    SCOPED_TRACE(type);
    log.clear();
    // `block(4, 4)` gives the record a known length, so the untouched check below can detect
    // writes.
    RobotRecongnitionParam param = block(4, 4);
    EXPECT_EQ(robot->robotServiceGetRobotRecognitionParam(type, param), ErrCode_ParamError);
    EXPECT_EQ(log.count("getRobotRecognitionParam", LL_ERROR), 1);
    EXPECT_EQ(param.length, 4) << "untouched";
  }
  // None of the out-of-range types produced a request.
  EXPECT_EQ(requestCount(), before);
}

TEST_F(PeripheralOnSimulator, ARefusedRecognitionReadStillFillsTheRecord) {
  // Type 12 with length 2 holds the data 255, 254, which the refused read must still deliver.
  ASSERT_EQ(robot->robotServiceSetRobotRecognitionParam(block(12, 2)), ErrnoSucc);
  sim->setFault(113, ruko::sim::Fault{0ms, false, kRefusedCode});
  RobotRecongnitionParam back{};
  EXPECT_EQ(robot->robotServiceGetRobotRecognitionParam(12, back),
            RobotControlServices::getErrCodeByServerResponse(kRefusedCode));
  EXPECT_EQ(back.type, 12);
  EXPECT_EQ(back.length, 2);
  // 255 − 1 = 254.
  EXPECT_EQ(back.data[1], 254);
}

// ---- Seam tracking -----------------------------------------------------------------------------------------

SeamTracking seamRecord() {
  // Each field gets a distinctive value, with two different waypoints, so a swapped or dropped
  // field fails the comparison.
  SeamTracking seam{};
  seam.trackEnable = true;
  seam.currentRoadPoint = waypoint(0.3);
  seam.nextRoadPoint = waypoint(-0.4);
  seam.timeInterval = 8;
  seam.currentPosError[0] = 0.001;
  seam.currentPosError[1] = -0.002;
  seam.currentPosError[2] = 0.0005;
  seam.maxVel = 0.05;
  seam.maxAcc = 0.5;
  seam.paraChanged = true;
  return seam;
}

void expectWaypoint(const wayPoint_S& got, const wayPoint_S& want) {
  // Compares bytes rather than values, so the doubles must arrive bit-identical.
  EXPECT_EQ(std::memcmp(&got.cartPos, &want.cartPos, sizeof(got.cartPos)), 0);
  EXPECT_EQ(std::memcmp(&got.orientation, &want.orientation, sizeof(got.orientation)), 0);
  EXPECT_EQ(std::memcmp(got.jointpos, want.jointpos, sizeof(got.jointpos)), 0);
}

TEST_F(PeripheralOnSimulator, SeamTrackingComesBackAsSet) {
  const SeamTracking sent = seamRecord();
  ASSERT_EQ(robot->robotServiceSetSeamTrackingParameters(sent), ErrnoSucc);
  SeamTracking back{};
  ASSERT_EQ(robot->robotServiceGetSeamTrackingParameters(back), ErrnoSucc);
  EXPECT_TRUE(back.trackEnable);
  EXPECT_TRUE(back.paraChanged);
  expectWaypoint(back.currentRoadPoint, sent.currentRoadPoint);
  expectWaypoint(back.nextRoadPoint, sent.nextRoadPoint);
  EXPECT_EQ(back.timeInterval, 8);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(back.currentPosError[i], sent.currentPosError[i]);
  EXPECT_EQ(back.maxVel, 0.05);
  EXPECT_EQ(back.maxAcc, 0.5);

  // A refused set leaves the stored record.
  sim->setFault(116, ruko::sim::Fault{0ms, false, kRefusedCode});
  // The copy differs only in `maxVel`, so a read-back of 0.05 shows the refused set stored
  // nothing.
  SeamTracking other = sent;
  other.maxVel = 0.2;
  EXPECT_EQ(robot->robotServiceSetSeamTrackingParameters(other),
            RobotControlServices::getErrCodeByServerResponse(kRefusedCode));
  // The read that follows succeeds; only the preceding set was refused.
  ASSERT_EQ(robot->robotServiceGetSeamTrackingParameters(back), ErrnoSucc);
  EXPECT_EQ(back.maxVel, 0.05);
}

TEST_F(PeripheralOnSimulator, ASeamRecordThatIsNotFiniteIsRefusedBeforeSending) {
  // Each entry spoils one field in a different part of the record: waypoint position, orientation
  // and joints, position error, and the velocity and acceleration limits.
  std::vector<std::function<void(SeamTracking&)>> spoil = {
      [](SeamTracking& s) { s.currentRoadPoint.cartPos.position.x = kNaN; },
      [](SeamTracking& s) { s.nextRoadPoint.orientation.z = kInf; },
      [](SeamTracking& s) { s.nextRoadPoint.jointpos[5] = kNaN; },
      [](SeamTracking& s) { s.currentPosError[2] = -kInf; },
      [](SeamTracking& s) { s.maxVel = kNaN; },
      [](SeamTracking& s) { s.maxAcc = kInf; },
  };
  const size_t before = requestCount();
  for (size_t i = 0; i < spoil.size(); ++i) {
    SCOPED_TRACE(i);
    log.clear();
    // A fresh record per case ensures that only the spoiled field is non-finite.
    SeamTracking seam = seamRecord();
    spoil[i](seam);
    EXPECT_EQ(robot->robotServiceSetSeamTrackingParameters(seam), ErrCode_ParamError);
    // Exactly one matching error line is expected per refused call.
    EXPECT_EQ(log.count("sdk log: setSeamTrackingParameters: a value is not finite.", LL_ERROR), 1);
  }
  // An unchanged request count shows that no spoiled record was sent.
  EXPECT_EQ(requestCount(), before);
}

}  // namespace
