#ifndef RUKO_SIM_SIM_HANDLERS_H
#define RUKO_SIM_SIM_HANDLERS_H

// The request handlers: one per request type. A handler computes the reply body from the request and the arm's
// state, changes the state as the request asks, and lists what follows the reply (events, later state changes).
//
// How to add a request type:
//   1. Name its number in protocol_numbers.h (cmd::), as docs/controller-protocol.md names it.
//   2. Write its handler, `std::string name(Ctx& c)`, in the file of its family (handlers_lifecycle.cpp,
//      handlers_motion.cpp, handlers_status.cpp, handlers_io.cpp, handlers_conveyor.cpp, handlers_tuning.cpp,
//      handlers_teach_offline.cpp) and declare it below. Parse with c.parse(message) (a body that does not parse
//      answers code 1 by itself); change nothing when !c.ok() (an injected result code); answer with commonReply(c) or
//      a reply message whose errorInfo carries c.code (setError); add later events with c.after(...).
//   3. Add its row to the table in request_table.cpp: number, handler, and its facts (needs a login, push switch,
//      number that depends on the version).
//   4. Describe it in docs/simulator.md and test it at the protocol level (tests/integration/sim_*_test.cpp).

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "frame.h"
#include "protocol_numbers.h"
#include "sim_state.h"

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google

namespace ruko {
namespace sim {

class HandlerHost {
 public:
  virtual ~HandlerHost() = default;
  // A simulated duration, scaled by the time scale.
  virtual std::chrono::nanoseconds duration(std::chrono::milliseconds base) const = 0;
  virtual const Options& simOptions() const = 0;
};

// Something that happens a while after the reply: a state change (it returns false when it has been
// overtaken, and then no event is sent) and an event to every logged-in session (eventType < 0: none).
struct FollowUp {
  std::chrono::nanoseconds delay{0};  // after the reply
  std::function<bool(SimState&)> change;
  int eventType = -1;
  int eventCode = 0;
  std::string text;
  // A push to every logged-in session instead of (or besides) an event: its type and body.
  int pushType = -1;
  std::string pushBody;
};

struct HandlerResult {
  std::string body;  // the reply body, of the request's type
  std::vector<FollowUp> after;
  bool loggedIn = false;  // a login that was accepted
};

constexpr int kNoEvent = -1;
// The two refusals every family uses: a body that does not parse, a request the arm cannot serve.
constexpr int kFormatError = result::RequestFormatError;
constexpr int kRefused = result::ProcessRequesFailed;

// One request in the hands of its handler (the state mutex held).
struct Ctx {
  HandlerHost& host;
  SimState& s;
  const FakePacket& request;
  int type;  // the request's meaning: its type, or the current number of a type the version renumbers
  int code;  // the result code the reply carries
  Clock::time_point now;
  HandlerResult result;
  bool malformed = false;
  std::string message;  // the reason commonReply gives with a refusal (the reply's error text); empty: none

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

  // An event `step` (scaled) after the reply, with a state change that may lapse (see FollowUp).
  void after(std::chrono::milliseconds step, int eventType, int eventCode, const std::string& text,
             std::function<bool(SimState&)> change = nullptr);
  // n lifecycle steps.
  std::chrono::milliseconds step(int n) const { return host.simOptions().lifecycleStep * n; }
};

using Handler = std::string (*)(Ctx&);

// ---- Shared by the handlers (handlers_common.cpp) ----------------------------------------------------------------

template <typename E>
void setError(E* error, int code) {
  error->set_errorcode(code);
  error->set_errormsg(code == 0 ? "" : "simulated failure");
}

// The message's bytes; a reply with code 2 when it is incomplete (never abort the process for it).
std::string serialise(const google::protobuf::MessageLite& message);
// The common result with the request's code.
std::string commonReply(Ctx& c);
// General data with one integer (property1) or one flag (property2).
std::string generalInt(Ctx& c, int value);
std::string generalBool(Ctx& c, bool value);
// A general-data request carrying one integer (property1) or one flag (property2); false: malformed.
bool requestInt(Ctx& c, int* value);
bool requestBool(Ctx& c, bool* value);
// A double list of exactly `count` values; false: malformed.
bool requestDoubles(Ctx& c, int count, std::vector<double>* values);
// Checks that the body is the message the type carries; the simulator keeps nothing of it.
template <typename M>
std::string accept(Ctx& c) {
  M request;
  c.parse(request);
  return commonReply(c);
}
std::string acceptEmpty(Ctx& c);

// ---- Motion shared by the motion, teach and offline families (handlers_motion.cpp) -------------------------------

// The arm stops where it is now; a pending arrival lapses.
void stopArm(SimState& s, Clock::time_point now);
// Ends a move of the given kind where the arm is now; true when one was running.
bool haltMove(SimState& s, SimState::MoveKind kind, Clock::time_point now);
// Moving the arm needs an attached arm (else code 4) that is started, powered, with its brakes released and no
// emergency stop held (else code 2); true when the request is refused.
bool refusedUnlessReadyToMove(Ctx& c);
// A target outside the arm's joint range (jointRangeOf) is refused (code 2); true when refused.
bool refusedOutsideRange(Ctx& c, const std::array<double, 6>& joints);
// The arm sets off from where it is through `path` (its last point the target) for `time`; at the end the arm
// stops there and `endEvent` (none: kNoEvent) goes out, unless a stop or pause has overtaken the move. The arm
// sets off `delay` after the request (the time its path took to plan), holding still until then.
void beginMove(Ctx& c, std::vector<std::array<double, 6>> path, std::chrono::nanoseconds time,
               SimState::MoveKind kind = SimState::MoveKind::general, int endEvent = event::atTrackTargetPos,
               std::chrono::nanoseconds delay = std::chrono::nanoseconds(0));

// ---- Pushes and joint reads (handlers_status.cpp) ----------------------------------------------------------------

// The reply to a joint-angle read (types 10, 114) and the joint-angle push (7): six angles in radians and
// the result code.
std::string jointAngleReply(const std::array<double, 6>& joints, int code);
// The body of a joint-status (3), joint-angle (7) or end-speed (11) push (the state mutex held).
std::string makePush(const SimState& state, int type, Clock::time_point now);

// ---- The handlers, by family -------------------------------------------------------------------------------------

// Lifecycle (handlers_lifecycle.cpp)
std::string login(Ctx& c);
std::string startup(Ctx& c);
std::string shutdown(Ctx& c);
std::string handShake(Ctx& c);
std::string power(Ctx& c);
std::string releaseBrake(Ctx& c);
std::string robotControl(Ctx& c);

// Motion (handlers_motion.cpp)
std::string move(Ctx& c);
std::string moveControl(Ctx& c);

// Teach, offline track, CAN-bus pass-through, identification (handlers_teach_offline.cpp)
std::string teachStart(Ctx& c);
std::string teachStop(Ctx& c);
std::string offlineTrackAppend(Ctx& c);
std::string offlineTrackClear(Ctx& c);
std::string offlineTrackStart(Ctx& c);
std::string offlineTrackStop(Ctx& c);
std::string canbusMode(Ctx& c);
std::string canbusPosition(Ctx& c);
std::string identificationStart(Ctx& c);

// Status and configuration (handlers_status.cpp)
std::string jointStatus(Ctx& c);
std::string jointAngle(Ctx& c);
std::string diagnosis(Ctx& c);
std::string robotState(Ctx& c);
std::string version(Ctx& c);
std::string ethernetName(Ctx& c);
std::string setTcpParam(Ctx& c);
std::string getTcpParam(Ctx& c);
std::string setToolDynamics(Ctx& c);
std::string getToolDynamics(Ctx& c);
std::string setWorkMode(Ctx& c);
std::string workMode(Ctx& c);
std::string gravity(Ctx& c);
std::string collisionCurrent(Ctx& c);
std::string realRobotExist(Ctx& c);
std::string devInfo(Ctx& c);
std::string setCollision(Ctx& c);
std::string getSafetyConfig(Ctx& c);
std::string setSafetyConfig(Ctx& c);
std::string orpeStatus(Ctx& c);
std::string safetyIo(Ctx& c);
std::string dynIdentify(Ctx& c);
std::string firmwareResult(Ctx& c);
std::string joint6Flag(Ctx& c);
std::string joint1Flag(Ctx& c);
std::string jointCommonData(Ctx& c);
std::string setJointCommonData(Ctx& c);
std::string setBaseParameter(Ctx& c);
std::string getBaseParameter(Ctx& c);
std::string setJointsParameter(Ctx& c);
std::string getJointsParameter(Ctx& c);
std::string setSeamTrack(Ctx& c);
std::string getSeamTrack(Ctx& c);
std::string correctedWaypoint(Ctx& c);

// Interface board and tool I/O (handlers_io.cpp)
std::string boardDI(Ctx& c);
std::string boardDO(Ctx& c);
std::string boardAI(Ctx& c);
std::string boardAO(Ctx& c);
std::string oneDigital(Ctx& c);
std::string oneAnalog(Ctx& c);
std::string setBoardDO(Ctx& c);
std::string setBoardAO(Ctx& c);
std::string toolPowerType(Ctx& c);
std::string setToolPowerType(Ctx& c);
std::string setToolPowerAndPins(Ctx& c);
std::string setToolPinDirection(Ctx& c);
std::string toolPowerVoltage(Ctx& c);
std::string toolDigitalAll(Ctx& c);
std::string toolAnalogAll(Ctx& c);
std::string setToolPinLevel(Ctx& c);
std::string toolAllIo(Ctx& c);

// Conveyor tracking and recognition (handlers_conveyor.cpp)
std::string conveyorEncoderReset(Ctx& c);
std::string conveyorRun(Ctx& c);
std::string conveyorDirection(Ctx& c);
std::string setConveyorCameraCalib(Ctx& c);
std::string setConveyorVelocity(Ctx& c);
std::string conveyorCountsPerMetre(Ctx& c);
std::string setConveyorStartWindowUpstream(Ctx& c);
std::string setConveyorStartWindowDownstream(Ctx& c);
std::string setConveyorTrackDownstream(Ctx& c);
std::string enableConveyorTrack(Ctx& c);
std::string conveyorEncoder(Ctx& c);
std::string appendConveyorObject(Ctx& c);
std::string setConveyorMaxVelc(Ctx& c);
std::string setConveyorMaxAcc(Ctx& c);
std::string setConveyorSystemDelay(Ctx& c);
std::string setConveyorTool(Ctx& c);
std::string setRecognition(Ctx& c);
std::string getRecognition(Ctx& c);

// Motion tuning, value lists and force control (handlers_tuning.cpp)
std::string setWeave(Ctx& c);
std::string setDoubleList(Ctx& c);
std::string getDoubleList(Ctx& c);
std::string regulateSpeedMode(Ctx& c);
std::string forceControlMode(Ctx& c);
std::string forceControlPlan(Ctx& c);
std::string setForceControlAttributes(Ctx& c);
std::string zeroForceSensor(Ctx& c);
std::string realtimeForceData(Ctx& c);
std::string forceSensorData(Ctx& c);
std::string calibToolAndSensor(Ctx& c);

// ---- The table of request types (request_table.cpp) --------------------------------------------------------------

// One request type and all its facts.
struct RequestRow {
  int type = 0;
  Handler handler = nullptr;  // null for the push switches, which the simulator itself answers
  bool needsLogin = true;     // false: answered before a login too (login, heartbeat)
  // A push switch: the push it enables (> 0) or disables (< 0, negated); 0 for every other request.
  int pushSwitch = 0;
  // Numbered by version: the type this request travels as below version 4.10.1 (a force-control request), or
  // kUnknownBelow when a controller of such a version does not know it; 0 when its number never changes.
  int numberBelow4010001 = 0;
  // For a type that two requests share below 4.10.1: true when the body can only be this (the older) request.
  bool (*claimsBody)(const std::string& body) = nullptr;
};
constexpr int kUnknownBelow = -1;

// The row of a request as it travels (raw type), before its meaning is resolved; null when unknown.
const RequestRow* findRow(int type);

// Answers one request (the state mutex held). errorCode != 0 makes the reply carry it and leaves the state
// as it was.
HandlerResult handleRequest(HandlerHost& host, SimState& state, const FakePacket& request, int errorCode);

}  // namespace sim
}  // namespace ruko

#endif
