#ifndef RUKO_SIM_SIMULATOR_H
#define RUKO_SIM_SIMULATOR_H

// The simulated robot controller: a server that honours the controller protocol (docs/controller-protocol.md)
// over real TCP, for tests in-process and, as the program ruko-sim, for everything else.
//
//   ruko::sim::Options options;               // 127.0.0.1, port 0 (a free port), model 3, version "4.10.1"
//   options.timeScale = 0.05;                 // lifecycle and move durations 20 times shorter
//   options.ready = true;                     // powered and started; without it moves wait for a start-up
//   ruko::sim::Simulator sim(options);
//   if (!sim.start(&error)) { ... }           // listens; false when it cannot
//   client.login("127.0.0.1", sim.port(), ...);
//   sim.state().powerOn;                      // a snapshot of the simulated arm
//   sim.updateState([](ruko::sim::ArmState& s) { s.powerOn = false; });
//   sim.setFault(28, {std::chrono::milliseconds(200)});   // answer type 28 200 ms late
//   sim.injectEvent(26, 1, "controller error");           // an event to every logged-in client now
//   sim.waitForRequests(124, 1);              // until a type-124 request has arrived
//   sim.stop();                               // also done by the destructor
//
// What it answers: every request gets exactly one reply of its own type, with the reply message of the
// catalogue and the result code in it; events that complete a request (handshake, start-up, shut-down,
// power, brake, motion control, moves) are sent after that reply, never before it, unless a Fault asks for
// exactly that. Settings are kept and reported back by the matching get. Types 138 to 142 take their meaning
// from the version: below 4.10.1 they are the force-control-mode requests (numbered 144 to 148 from 4.10.1 on,
// and unknown before), except where the body can only be the older request of the same number (an empty 138,
// a 140 without doubles, a 142 of 14 values). An unknown type, a request before
// login (other than login and heartbeat) or a body that does not parse gets the common result with a
// non-zero code (2, 3 and 1 respectively).
//
// State: one simulated arm shared by every connection; one session (login, push switches) per connection.
// Events are sent to every logged-in session.
//
// Threads: the server runs one thread (accept, read, answer, pushes, timed events); every method here may
// be called from any thread. The destructor stops and joins it.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ruko {
namespace sim {

// A deliberate misbehaviour for one request type.
struct Fault {
  std::chrono::milliseconds delay{0};  // the reply leaves this long after the request
  bool noReply = false;                // no reply at all (the completion events still follow)
  int errorCode = 0;                   // the reply carries this result code; a refused set changes nothing
  bool eventBeforeReply = false;       // the completion events leave before the reply
  // Moves (22, 73, 78): the move ends with this event instead of at its target (e.g. 1001, 1300, 2101, 26);
  // the arm stays where it was then. 0: a normal end.
  int moveEndEvent = 0;
};

// An event sent to a session a while after its login (ruko-sim --event).
struct TimedEvent {
  int type = 0;
  int code = 0;
  std::string text;
  std::chrono::milliseconds afterLogin{0};
};

struct Options {
  std::string host = "127.0.0.1";
  int port = 0;   // 0: a free port, see Simulator::port()
  int model = 3;  // an analytic arm model value (src/kinematics/robot_models.h)
  std::string version = "4.10.1";
  std::string user;  // with a password: only these credentials log in; both empty: any do
  std::string password;
  double pushHz = 50.0;    // rate of the joint-status, joint-angle and end-speed pushes
  double timeScale = 1.0;  // factor on every simulated duration (lifecycle steps, moves)
  std::array<double, 6> joints{{0.0, 0.0, 0.0, 0.0, 0.0, 0.0}};  // radians
  // The MoveP joint range reported for type 149: six minima, then six maxima (radians). Default +-174 degrees.
  // Sent as it stands, so a test may give another length or non-finite values to see a client refuse them.
  std::vector<double> movePJointRange = {-3.036872898470133, -3.036872898470133, -3.036872898470133, -3.036872898470133,
                                         -3.036872898470133, -3.036872898470133, 3.036872898470133,  3.036872898470133,
                                         3.036872898470133,  3.036872898470133,  3.036872898470133,  3.036872898470133};
  bool armAttached = true;
  // The arm as after a start-up: powered, brakes released, working (ruko-sim --ready). False: as a fresh arm is,
  // powered off with its brakes engaged and not started; moves are refused until a start-up.
  bool ready = false;
  std::chrono::milliseconds lifecycleStep{100};  // between the reply and each completion event (scaled)
  std::chrono::milliseconds moveTime{500};       // duration of a move (scaled)
  // The joint range of motion (119) is reported enabled, so that a login installs it for inverse kinematics.
  bool jointRangeEnabled = false;
  std::map<int, Fault> faults;  // by request type
  std::vector<TimedEvent> loginEvents;
};

// The simulated arm as a snapshot. Settings kept as messages (TCP, tool, safety, base parameters, …) are
// not in it; read them through the protocol.
struct ArmState {
  int model = 3;
  std::string version;
  bool armAttached = true;
  bool powerOn = false;
  bool brakeReleased = false;
  int serviceState = 0;        // ROBOT_SERVICE_STATE: 0 ready … 2 working … 4 closed
  bool emergencyStop = false;  // held by the control channel's emergency stop until its release
  int robotState = 0;          // RobotState: 0 stopped, 1 running, 2 paused, 3 resumed
  int workMode = 0;            // RobotWorkMode: 0 simulator, 1 real
  int collisionClass = 6;      // the full value last set by type 40
  bool joint6Rot360 = false;
  bool joint1Rot360 = false;
  bool moving = false;
  std::array<double, 6> joints{{0.0, 0.0, 0.0, 0.0, 0.0, 0.0}};

  // Motion tuning and force control as last set (the protocol reads none of these back).
  std::array<double, 6> weave{};   // 110: enable, type, step, amplitude, hold distance, angle
  bool regulateSpeedMode = false;  // 143
  bool forceControlMode = false;   // 138 below version 4.10.1, 144 from it on
  bool forceControlPlan = false;   // 130
  std::array<std::array<double, 6>, 5> forceControlAttributes{};  // 131: deviation, limits, stiffness, damping, mass
};

// The interface board's and the tool's inputs and outputs, shared by every connection like the arm. Each
// list query (41 to 44, 57, 58) answers the whole list, element n carrying address n; shrinking a vector
// (or toolPinsListed) shortens that answer, and a single query or a set beyond the end is refused.
struct IoState {
  std::vector<uint32_t> boardDI = std::vector<uint32_t>(52, 0);  // controller DI 0..29, user DI 30..51
  std::vector<uint32_t> boardDO = std::vector<uint32_t>(48, 0);  // controller DO 0..27, user DO 32..47
  std::vector<float> boardAI = std::vector<float>(4, 0.0f);
  std::vector<float> boardAO = std::vector<float>(4, 0.0f);
  int toolPowerType = 0;                    // ToolPowerType: 0 V, 12 V, 24 V
  std::array<uint32_t, 4> toolPinOutput{};  // 0 input, 1 output
  std::array<uint32_t, 4> toolPinLevel{};
  std::vector<float> toolAI = std::vector<float>(2, 0.0f);
  size_t toolPinsListed = 4;  // pins in the answer to 57 (the first n)

  // How a change of the tool's supply or pin directions (53, 54, 55) shows: after toolChangeLag reads of
  // the tool's configuration (52, 56, 57, 81) that still report the old one; never when toolChangeSticky
  // (the request is still answered as accepted). Refusing it outright is a Fault with an errorCode.
  int toolChangeLag = 0;
  bool toolChangeSticky = false;
};

// A pose as the conveyor requests carry it: position (metres) and quaternion (w, x, y, z).
struct SimPose {
  std::array<double, 3> position{};
  std::array<double, 4> orientation{{1.0, 0.0, 0.0, 0.0}};
};

// An object appended to the conveyor's tracking queue (105), with its timestamp as it arrived (int32).
struct ConveyorObject {
  SimPose pose;
  int32_t timestamp = 0;
};

// The conveyor (types 93 to 109), shared by every connection like the arm. While it runs the encoder counts
// velocity x counts per metre x direction per second of real time (the time scale does not apply: it shortens
// waits, not a belt), starting from 0 and reset by 93; it reads as an int32 that wraps around.
struct ConveyorState {
  bool running = false;                // between startup (94) and stop (95)
  bool trackingEnabled = false;        // once 103 has arrived
  int direction = 1;                   // 96, as sent
  double velocity = 0.0;               // 98, m/s
  int countsPerMetre = 0;              // 99; a negative count is refused
  int32_t encoder = 0;                 // what 104 answers now
  double startWindowUpstream = 0.0;    // 100
  double startWindowDownstream = 0.0;  // 101
  double trackDownstream = 0.0;        // 102
  double maxVelc = 0.0;                // 106
  double maxAcc = 0.0;                 // 107
  double systemDelay = 0.0;            // 108
  SimPose cameraCalib;                 // 97
  SimPose tool;                        // 109
  std::vector<ConveyorObject> queue;   // in arrival order; 105 is refused once it holds kConveyorQueueCapacity
};

constexpr size_t kConveyorQueueCapacity = 1024;

// An event as it went to the logged-in sessions (type, code, text), numbered in the order sent.
struct SimEvent {
  uint64_t serial = 0;  // 1, 2, ...
  int type = 0;
  int code = 0;
  std::string text;
  double at = 0.0;  // seconds since the simulator was created
};

// The arm as an observer (the web view) sees it at one instant. Carries nothing of the credentials.
struct Observation {
  double at = 0.0;  // seconds since the simulator was created
  ArmState arm;     // joints where the move's interpolation has them now
  IoState io;
  std::array<double, 3> tcpOffset{{0.0, 0.0, 0.0}};  // the tool's TCP in the flange frame (metres)
  uint64_t moveSerial = 0;                           // counts the moves (22) that started; path belongs to the latest
  // The latest move: the joints where it began, then each of its waypoints' joints.
  std::vector<std::array<double, 6>> path;
  bool collision = false;  // a collision event (8, 1011, 2123) went out since the latest move began
  // The joint range the arm holds every joint in (radians): the MoveP range it reports, narrowed by the joint
  // range of motion while that is enabled.
  std::array<double, 6> jointMin{};
  std::array<double, 6> jointMax{};
};

class Simulator {
 public:
  explicit Simulator(Options options = Options());
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Listens and starts serving. False (with a reason in *error) when the options are refused or it cannot
  // listen.
  bool start(std::string* error = nullptr);
  void stop();
  int port() const;
  double pushHz() const;

  ArmState state() const;
  void updateState(const std::function<void(ArmState&)>& change);

  // The board and tool as they stand (a tool change still pending behind a lag is not in it yet).
  IoState io() const;
  void updateIo(const std::function<void(IoState&)>& change);
  // Shorthands for tests.
  void setBoardInput(int addr, bool on);  // a DI, controller or user
  void setBoardAnalogInput(int addr, float value);
  void setToolAnalogInput(int index, float value);
  void setToolInput(int pin, bool on);  // the level of a tool pin (0 to 3)
  void setToolChangeLag(int reads);
  void setToolChangeSticky(bool sticky);

  // The conveyor as it stands, the encoder counted up to now.
  ConveyorState conveyor() const;
  // The whole observable state under one lock, so that the joints, flags and I/O belong to one instant.
  Observation observe() const;
  // The most recent events (up to kEventHistory) with a serial above afterSerial, oldest first.
  static constexpr size_t kEventHistory = 64;
  std::vector<SimEvent> recentEvents(uint64_t afterSerial = 0) const;

  void setFault(int type, const Fault& fault);
  void clearFaults();

  // Sends an event to every logged-in session now; returns how many it reached.
  int injectEvent(int type, int code, const std::string& text);

  // What happens to the arm from outside (the control channel, control_channel.h). Each returns how many
  // sessions its events reached.
  //
  // An event as the arm raises it: one that ends a move on the client (a controller error, a motion fault
  // 1001 to 1300, a hardware or safety fault 2001 to 2999 but a joint collision) stops the arm where it is first.
  int raiseEvent(int type, int code, const std::string& text);
  // The emergency stop pressed: the arm stops where it is, event 2 (code 1) goes out, and 1300 when a move was
  // running; moves are refused until its release (event 2, code 0).
  int emergencyStop(bool pressed);
  // The arm's power lost: it stops where it is, powered off with its brakes engaged and not started (a
  // start-up brings it back); events 12 and 11 (code 0) go out, and 1300 when a move was running.
  int powerLoss();
  // A joint jog from outside (the web view's jog buttons, the control channel's `jog`): joint `joint` (0 to 5)
  // moves by `step` radians (at most kJogMaxStep either way) at kJogSpeed (scaled by the time scale) from where
  // it is, stopping short at the joint range. A jog still under way is replaced, so jogs repeated faster than
  // they last move the arm on smoothly and it stops within one step once they cease. It is the latest move for
  // observers (its start and target). Refused (false, the reason in *why) unless the arm is ready to move, while
  // a program moves the arm or has paused it, and when the joint is at its limit in that direction.
  static constexpr double kJogSpeed = 0.2;    // rad/s
  static constexpr double kJogMaxStep = 0.2;  // rad
  bool jog(int joint, double step, std::string* why = nullptr);
  // Back to the start state the options describe: the arm (stopped where it is first, 1300 when a move was
  // running or paused), its settings, I/O and conveyor, and the faults of the options. Sessions stay connected
  // and logged in; the event history stays. Returns how many sessions the stop event reached (0: no move ran).
  int reset();

  int sessionCount() const;
  int loggedInCount() const;
  // Pushes of one type (3, 7, 11) made for the sessions so far, over all sessions; a soak compares it with
  // what its callbacks received.
  uint64_t pushesMade(int type) const;
  // Request types in arrival order, over all sessions: the most recent 16,384.
  std::vector<int> requests() const;
  bool waitForRequests(int type, size_t count,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const;

  // Model lookup by name ("ruko_m04") or value ("3"); only analytic models. False when there is none.
  static bool findModel(const std::string& nameOrValue, int* value);
  // Every analytic model as "name (value)", for --help.
  static std::string modelList();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace sim
}  // namespace ruko

#endif
