/*
 * Runs the simulated arm behind a Server. Impl receives packets through the server's hooks,
 * answers each one through handleRequest under stateMutex, and schedules the reply and its
 * follow-ups (state changes, pushes and events) on the server's timeline. Session, request
 * history, fault and event records live under sessionMutex and the arm state lives under
 * stateMutex; code takes one lock at a time, releasing the first before it takes the second. The
 * public Simulator methods let a test or operator read and change the arm, inject faults and
 * events, jog a joint and reset. start checks the options and initialises the state before the
 * server begins accepting packets.
 */
#include "simulator.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sstream>

#include "kinematics/robot_models.h"
#include "robotcommunication.pb.h"
#include "sim_handlers.h"
#include "sim_state.h"

namespace ruko {
namespace sim {

namespace {

// Scales in nanoseconds and truncates toward zero; for example, 500 ms × 0.1 gives 50 ms, and a
// factor of 0 makes every delay immediate.
std::chrono::nanoseconds scaled(std::chrono::milliseconds base, double factor) {
  return std::chrono::nanoseconds(static_cast<int64_t>(std::chrono::nanoseconds(base).count() * factor));
}

}  // namespace

// Implements HandlerHost so request handlers can get scaled durations and the options without
// seeing the server.
struct Simulator::Impl : HandlerHost {
  struct SessionInfo {
    bool loggedIn = false;
    std::map<int, uint64_t> streams;  // push type -> stream id
  };

  Options options;

  mutable std::mutex stateMutex;
  SimState state;
  // Read by Simulator::pushesMade; counted under stateMutex because pushBody builds each push
  // while holding that lock.
  std::map<int, uint64_t> pushesMade;  // by push type; under stateMutex

  mutable std::mutex sessionMutex;  // never held together with stateMutex
  mutable std::condition_variable changed;
  std::map<SessionId, SessionInfo> sessions;
  // The most recent request types, for tests; bounded so that a long run does not grow without end.
  static constexpr size_t kRequestHistory = 16384;
  std::deque<int> requests;
  // Unlike the bounded history, this map counts every request, so waitForRequests still works
  // after the history has dropped old entries.
  std::map<int, size_t> requestCounts;  // every request ever, by type
  std::map<int, Fault> faults;
  std::deque<SimEvent> events;  // the latest Simulator::kEventHistory, for observers
  uint64_t eventSerial = 0;
  // Origin of the time stamps on events and observations.
  const Clock::time_point created = Clock::now();

  Server server;  // last: its thread stops before the members its hooks touch go

  // The server is built with hooks that capture this; it is declared last, so those hooks are set
  // up after all other members.
  explicit Impl(Options opts)
      : options(std::move(opts)),
        server(serverOptions(options),
               ServerHooks{[this](SessionId id) { onConnected(id); },
                           [this](SessionId id, std::vector<FakePacket>& packets, const std::vector<std::string>&,
                                  size_t) { onReceived(id, packets); },
                           [this](SessionId id) { onDisconnected(id); }, nullptr}) {
    // A working copy: setFault and clearFaults change it, and reset restores it from the options.
    faults = options.faults;
  }

  static ServerOptions serverOptions(const Options& options) {
    ServerOptions out;
    out.host = options.host;
    out.port = options.port;
    return out;
  }

  // ---- HandlerHost ----
  std::chrono::nanoseconds duration(std::chrono::milliseconds base) const override {
    return scaled(base, options.timeScale);
  }
  const Options& simOptions() const override { return options; }

  void onConnected(SessionId id) {
    std::lock_guard<std::mutex> lock(sessionMutex);
    // operator[] adds an entry that is not yet logged in.
    sessions[id];
    changed.notify_all();
  }

  void onDisconnected(SessionId id) {
    std::map<int, uint64_t> streams;
    {
      std::lock_guard<std::mutex> lock(sessionMutex);
      // The streams are copied under the lock and cancelled after it is released, so cancelStream
      // never runs while sessionMutex is held.
      streams = sessions[id].streams;
      sessions.erase(id);
      changed.notify_all();
    }
    for (const auto& entry : streams) {
      server.cancelStream(entry.second);
    }
  }

  void onReceived(SessionId id, std::vector<FakePacket>& packets) {
    for (const FakePacket& packet : packets) {
      dispatch(id, packet);
    }
  }

  // A snapshot of the ids, so that sends happen without sessionMutex held.
  std::vector<SessionId> loggedInSessions() const {
    std::lock_guard<std::mutex> lock(sessionMutex);
    std::vector<SessionId> ids;
    for (const auto& entry : sessions) {
      if (entry.second.loggedIn) ids.push_back(entry.first);
    }
    return ids;
  }

  double secondsSinceCreated(Clock::time_point at) const { return std::chrono::duration<double>(at - created).count(); }

  // Records the event, marks a collision on the arm, then sends the event to each logged-in
  // session; returns how many sends succeeded, which is 0 when nobody is logged in.
  int broadcast(int type, int code, const std::string& text) {
    {
      std::lock_guard<std::mutex> lock(sessionMutex);
      events.push_back(SimEvent{++eventSerial, type, code, text, secondsSinceCreated(Clock::now())});
      if (events.size() > kEventHistory) events.pop_front();
    }
    // stateMutex is taken only after sessionMutex has been released, as the lock rule requires.
    if (type == event::collision || type == event::TeachModeCollision || type == event::JointCollision) {
      std::lock_guard<std::mutex> lock(stateMutex);
      state.collided = true;
    }
    const std::string bytes = framePacket(cmd::Event, eventBody(type, code, text));
    int reached = 0;
    for (SessionId id : loggedInSessions()) {
      reached += server.send(id, bytes) ? 1 : 0;
    }
    return reached;
  }

  // Runs on the server's thread at the follow-up's time; a negative push or event type means that
  // part is absent.
  void fire(const FollowUp& followUp) {
    if (followUp.change) {
      std::lock_guard<std::mutex> lock(stateMutex);
      if (!followUp.change(state)) {
        return;  // overtaken (a stopped or paused move)
      }
    }
    if (followUp.pushType >= 0) {
      const std::string bytes = framePacket(followUp.pushType, followUp.pushBody);
      for (SessionId id : loggedInSessions()) server.send(id, bytes);
    }
    if (followUp.eventType >= 0) {
      broadcast(followUp.eventType, followUp.eventCode, followUp.text);
    }
  }

  // Built at send time, so each periodic push reflects the state at that moment.
  std::string pushBody(int type) {
    std::lock_guard<std::mutex> lock(stateMutex);
    ++pushesMade[type];
    return framePacket(type, makePush(state, type, Clock::now()));
  }

  // Records the request and reads its fault and login under sessionMutex, works out the result
  // under stateMutex, then schedules the reply, follow-ups, login events and any push stream.
  void dispatch(SessionId id, const FakePacket& packet) {
    const int type = packet.type;
    Fault fault;
    bool loggedIn = false;
    {
      std::lock_guard<std::mutex> lock(sessionMutex);
      requests.push_back(type);
      if (requests.size() > kRequestHistory) requests.pop_front();
      ++requestCounts[type];
      changed.notify_all();
      const auto found = faults.find(type);
      if (found != faults.end()) fault = found->second;
      loggedIn = sessions[id].loggedIn;
    }

    HandlerResult result;
    const RequestRow* row = findRow(type);
    const int pushSwitch = row != nullptr ? row->pushSwitch : 0;
    // A type with no row is treated as needing a login; once logged in, it goes to handleRequest
    // like any other type.
    if ((row == nullptr || row->needsLogin) && !loggedIn) {
      result.body = commonResultBody(result::ConnectBreak, "not logged in");
    } else if (pushSwitch != 0) {
      result.body = commonResultBody(fault.errorCode);
    } else {
      std::lock_guard<std::mutex> lock(stateMutex);
      result = handleRequest(*this, state, packet, fault.errorCode);
    }

    if (fault.moveEndEvent != 0) endMovesWith(result, fault.moveEndEvent);

    // Times are measured from when the packet arrived, not from when it was handled.
    const Clock::time_point now = packet.at;
    Clock::time_point replyAt = now + fault.delay;
    Clock::time_point eventsFrom = replyAt;
    // With eventBeforeReply, follow-ups count from arrival and the reply waits until 1 ms after
    // the last one; for example, follow-ups at 20 ms and 300 ms with no delay give events at 20
    // and 300 ms and the reply at 301 ms.
    if (fault.eventBeforeReply && !result.after.empty()) {
      eventsFrom = now;
      std::chrono::nanoseconds last{0};
      for (const FollowUp& followUp : result.after) last = std::max(last, followUp.delay);
      replyAt = std::max(replyAt, now + last + std::chrono::milliseconds(1));
    }
    // noReply drops only the reply; the follow-ups are still scheduled.
    if (!fault.noReply) {
      Action reply;
      reply.bytes = framePacket(type, result.body);
      reply.tag = type;
      server.schedule(id, replyAt, std::move(reply));
    }
    for (const FollowUp& followUp : result.after) later(eventsFrom + followUp.delay, followUp);

    if (type == cmd::Login && result.loggedIn) {
      {
        std::lock_guard<std::mutex> lock(sessionMutex);
        sessions[id].loggedIn = true;
        changed.notify_all();
      }
      // Login events are timed from the reply, so they reach the client after its login answer.
      for (const TimedEvent& event : options.loginEvents) {
        Action push;
        push.bytes = framePacket(cmd::Event, eventBody(event.type, event.code, event.text));
        server.schedule(id, replyAt + event.afterLogin, std::move(push));
      }
    }
    // Uses the login state read at the start of dispatch, and is skipped when an error is
    // injected, so a failed enable starts no stream.
    if (pushSwitch != 0 && loggedIn && fault.errorCode == 0) {
      switchPush(id, pushSwitch, replyAt);
    }
  }

  // The arm as the options describe it at start (the state mutex held, or before the server runs).
  void initialise(SimState& state) const {
    state.arm.model = options.model;
    state.arm.version = options.version;
    state.arm.armAttached = options.armAttached;
    state.arm.powerOn = options.ready;
    state.arm.brakeReleased = options.ready;
    state.arm.serviceState = options.ready ? service::Working : service::Ready;
    state.arm.joints = options.joints;
    state.versionCode = versionCodeOf(options.version);
    initialiseSettings(state);
    if (options.jointRangeEnabled) state.doubleLists[cmd::getJointRangeOfMotion][0] = 1.0;
    // The MoveP range from the options replaces whatever initialiseSettings stored for that
    // report.
    state.doubleLists[cmd::getMovePJointRangeLimitParam_V4010000] = options.movePJointRange;
  }

  // A state change and event (FollowUp) at `at`, on the server's thread.
  void later(Clock::time_point at, FollowUp followUp) {
    Action timer;
    // The timer's make returns no bytes; all of its work happens in fire.
    timer.make = [this, followUp] {
      fire(followUp);
      return std::string();
    };
    server.schedule(kNoSession, at, std::move(timer));
  }

  // Lets jog tell its own move apart from a program's: a moving arm whose moveGeneration equals
  // this value is running a jog, which a new jog may replace.
  uint64_t jogGeneration = 0;  // the moveGeneration of the latest jog (under stateMutex)

  // Stops the arm where it is (a pending arrival lapses) and applies `change` under the same lock; true when a
  // move was running or paused.
  bool haltArm(const std::function<void(ArmState&)>& change);

  // The arrival of a move becomes the given event; the arm stops where the move had got to.
  static void endMovesWith(HandlerResult& result, int eventType) {
    // Only arrivals, whose event is atTrackTargetPos, are changed into the injected end event.
    for (FollowUp& followUp : result.after) {
      if (followUp.eventType != event::atTrackTargetPos) continue;
      followUp.eventType = eventType;
      followUp.text = "move ended by injected fault";
      auto arrive = followUp.change;
      followUp.change = [arrive](SimState& s) {
        // The position is read before arrive runs, because arrive puts the joints at the target;
        // restoring it afterwards leaves the arm where the move had got to, and a lapsed arrival
        // changes nothing.
        const std::array<double, 6> reached = currentJoints(s, Clock::now());
        if (arrive && !arrive(s)) return false;
        s.arm.joints = reached;
        return true;
      };
    }
  }

  // pushSwitch: the push type to enable, or its negation to disable.
  void switchPush(SessionId id, int pushSwitch, Clock::time_point replyAt) {
    const bool enable = pushSwitch > 0;
    const int pushType = enable ? pushSwitch : -pushSwitch;
    uint64_t old = 0;
    uint64_t stream = 0;
    {
      std::lock_guard<std::mutex> lock(sessionMutex);
      auto& streams = sessions[id].streams;
      const auto found = streams.find(pushType);
      if (found != streams.end()) {
        old = found->second;
        streams.erase(found);
      }
      if (enable) {
        stream = server.newStreamId();
        streams[pushType] = stream;
      }
    }
    if (old != 0) server.cancelStream(old);
    if (!enable) return;
    // For example, 50 Hz gives a period of 1e9 / 50 = 20,000,000 ns, or 20 ms.
    const double hz = options.pushHz > 0 ? options.pushHz : 50.0;
    const auto period = std::chrono::nanoseconds(static_cast<int64_t>(1e9 / hz));
    Action push;
    push.make = [this, pushType] { return pushBody(pushType); };
    push.period = period;
    push.stream = stream;
    push.tag = pushType;
    // The first push follows the enable's reply.
    server.schedule(id, replyAt + period, std::move(push));
  }
};

Simulator::Simulator(Options options) : m_impl(new Impl(std::move(options))) {}

// Stopping the server first ends its thread before Impl's other members are destroyed.
Simulator::~Simulator() {
  stop();
}

bool Simulator::start(std::string* error) {
  const Options& options = m_impl->options;
  const RobotModelInfo* model = findRobotModel(options.model);
  if (model == nullptr || !model->analytic) {
    if (error != nullptr) *error = "no analytic arm model has the value " + std::to_string(options.model);
    return false;
  }
  // Written as negated comparisons so that a NaN time scale or push rate is also rejected.
  if (!(options.timeScale >= 0.0) || !(options.pushHz > 0.0)) {
    if (error != nullptr) *error = "time scale must be >= 0 and push rate > 0";
    return false;
  }
  {
    // The state is initialised before the server starts, so no handler can see it uninitialised.
    std::lock_guard<std::mutex> lock(m_impl->stateMutex);
    m_impl->initialise(m_impl->state);
  }
  return m_impl->server.start(error);
}

void Simulator::stop() {
  m_impl->server.stop();
}

int Simulator::port() const {
  return m_impl->server.port();
}

double Simulator::pushHz() const {
  return m_impl->options.pushHz;
}

ArmState Simulator::state() const {
  std::lock_guard<std::mutex> lock(m_impl->stateMutex);
  ArmState out = m_impl->state.arm;
  // The stored joints are the move's start; the position now is interpolated along the move.
  out.joints = currentJoints(m_impl->state, Clock::now());
  return out;
}

// change runs with stateMutex held, so it must not call Simulator methods that take that lock, or
// it deadlocks.
void Simulator::updateState(const std::function<void(ArmState&)>& change) {
  std::lock_guard<std::mutex> lock(m_impl->stateMutex);
  change(m_impl->state.arm);
}

IoState Simulator::io() const {
  std::lock_guard<std::mutex> lock(m_impl->stateMutex);
  return m_impl->state.io;
}

void Simulator::updateIo(const std::function<void(IoState&)>& change) {
  std::lock_guard<std::mutex> lock(m_impl->stateMutex);
  change(m_impl->state.io);
}

namespace {

// An index outside the list is ignored without any error.
template <typename T>
void setAt(std::vector<T>& list, int index, T value) {
  if (index >= 0 && static_cast<size_t>(index) < list.size()) list[static_cast<size_t>(index)] = value;
}

}  // namespace

void Simulator::setBoardInput(int addr, bool on) {
  // The explicit uint32_t is needed because `on ? 1 : 0` is an int.
  updateIo([&](IoState& io) { setAt<uint32_t>(io.boardDI, addr, on ? 1 : 0); });
}

void Simulator::setBoardAnalogInput(int addr, float value) {
  updateIo([&](IoState& io) { setAt(io.boardAI, addr, value); });
}

void Simulator::setToolAnalogInput(int index, float value) {
  updateIo([&](IoState& io) { setAt(io.toolAI, index, value); });
}

void Simulator::setToolInput(int pin, bool on) {
  updateIo([&](IoState& io) {
    if (pin >= 0 && static_cast<size_t>(pin) < io.toolPinLevel.size())
      io.toolPinLevel[static_cast<size_t>(pin)] = on ? 1 : 0;
  });
}

void Simulator::setToolChangeLag(int reads) {
  updateIo([&](IoState& io) { io.toolChangeLag = reads; });
}

void Simulator::setToolChangeSticky(bool sticky) {
  updateIo([&](IoState& io) { io.toolChangeSticky = sticky; });
}

ConveyorState Simulator::conveyor() const {
  std::lock_guard<std::mutex> lock(m_impl->stateMutex);
  ConveyorState out = m_impl->state.conveyor;
  // The stored encoder is not kept up to date, so the count is worked out for now.
  out.encoder = conveyorEncoderValue(conveyorCountsAt(m_impl->state, Clock::now()));
  return out;
}

Observation Simulator::observe() const {
  Observation out;
  const Clock::time_point now = Clock::now();
  // Taken before the lock is acquired; the joints, however, are read at that same `now`.
  out.at = m_impl->secondsSinceCreated(now);
  std::lock_guard<std::mutex> lock(m_impl->stateMutex);
  const SimState& state = m_impl->state;
  out.arm = state.arm;
  out.arm.joints = currentJoints(state, now);
  out.io = state.io;
  ruko::robot::communication::RobotTcpParam tcp;
  // The offset is set only when the stored TCP setting parses and carries paramAutoRun; otherwise
  // it keeps its default.
  if (tcp.ParsePartialFromString(state.tcpParam) && tcp.has_paramautorun()) {
    out.tcpOffset = {{tcp.paramautorun().positionx(), tcp.paramautorun().positiony(), tcp.paramautorun().positionz()}};
  }
  out.moveSerial = state.moveSerial;
  out.path = state.observedPath;
  out.collision = state.collided;
  const JointRange range = jointRangeOf(state);
  out.jointMin = range.min;
  out.jointMax = range.max;
  return out;
}

std::vector<SimEvent> Simulator::recentEvents(uint64_t afterSerial) const {
  std::lock_guard<std::mutex> lock(m_impl->sessionMutex);
  std::vector<SimEvent> out;
  // Serials start at 1, so an afterSerial of 0 returns every retained event.
  for (const SimEvent& event : m_impl->events) {
    if (event.serial > afterSerial) out.push_back(event);
  }
  return out;
}

void Simulator::setFault(int type, const Fault& fault) {
  std::lock_guard<std::mutex> lock(m_impl->sessionMutex);
  m_impl->faults[type] = fault;
}

void Simulator::clearFaults() {
  std::lock_guard<std::mutex> lock(m_impl->sessionMutex);
  m_impl->faults.clear();
}

int Simulator::injectEvent(int type, int code, const std::string& text) {
  return m_impl->broadcast(type, code, text);
}

bool Simulator::Impl::haltArm(const std::function<void(ArmState&)>& change) {
  std::lock_guard<std::mutex> lock(stateMutex);
  // A paused move (robotState 2) counts as moving.
  const bool wasMoving = state.arm.moving || state.arm.robotState == 2;
  stopArm(state, Clock::now());
  if (change) change(state.arm);
  return wasMoving;
}

int Simulator::raiseEvent(int type, int code, const std::string& text) {
  // The arm is halted before the event goes out, so clients that receive it find the arm already
  // stopped.
  if (event::endsMove(type)) m_impl->haltArm(nullptr);
  return m_impl->broadcast(type, code, text);
}

// Releasing the stop halts nothing; the stop-state event follows only a press that interrupted a
// move. Returns the reach of the first event.
int Simulator::emergencyStop(bool pressed) {
  bool wasMoving = false;
  if (pressed) {
    wasMoving = m_impl->haltArm([](ArmState& arm) { arm.emergencyStop = true; });
  } else {
    updateState([](ArmState& arm) { arm.emergencyStop = false; });
  }
  int reached = m_impl->broadcast(event::remoteEmergencyStop, pressed ? 1 : 0,
                                  pressed ? "emergency stop" : "emergency stop released");
  if (wasMoving) m_impl->broadcast(event::MoveEnterStopState, 0, "move stopped by the emergency stop");
  return reached;
}

// The arm is halted and unpowered in one locked step, then three events go out: power lost, power
// changed and, when a move was cut, the stop state.
int Simulator::powerLoss() {
  const bool wasMoving = m_impl->haltArm([](ArmState& arm) {
    arm.powerOn = false;
    arm.brakeReleased = false;
    arm.serviceState = service::Ready;
  });
  int reached = m_impl->broadcast(event::ArmPowerOff, 0, "arm power lost");
  m_impl->broadcast(event::powerChanged, 0, "power off");
  if (wasMoving) m_impl->broadcast(event::MoveEnterStopState, 0, "move stopped by the power loss");
  return reached;
}

bool Simulator::jog(int joint, double step, std::string* why) {
  const auto refuse = [why](const std::string& reason) {
    if (why != nullptr) *why = reason;
    return false;
  };
  // Joints are numbered from 0 here; the messages count them from 1.
  if (joint < 0 || joint > 5) return refuse("no joint " + std::to_string(joint + 1) + " (1 to 6)");
  // Written as a negated test so that a NaN step is rejected as well.
  if (!(std::fabs(step) > 0.0 && std::fabs(step) <= kJogMaxStep))
    return refuse("a jog step is above 0 and at most 0.2 rad");
  Impl& d = *m_impl;
  FollowUp arrive;
  Clock::time_point now;
  {
    std::lock_guard<std::mutex> lock(d.stateMutex);
    SimState& s = d.state;
    const ArmState& arm = s.arm;
    now = Clock::now();
    if (!arm.armAttached) return refuse("no arm attached");
    if (arm.emergencyStop) return refuse("the emergency stop is pressed");
    if (!(arm.powerOn && arm.brakeReleased && arm.serviceState == service::Working)) {
      return refuse("the arm is not started (start it up first)");
    }
    if (arm.robotState == 2) return refuse("a program has paused the arm");
    // A running jog may be replaced by a new one, but a program's move may not.
    if (arm.moving && s.moveGeneration != d.jogGeneration) return refuse("the arm is moving under a program");
    const std::array<double, 6> from = currentJoints(s, now);
    const size_t j = static_cast<size_t>(joint);
    const JointRange range = jointRangeOf(s);
    std::array<double, 6> target = from;
    // The target is clamped to the joint range; for example, from 1.0 with a step of 0.2 and a
    // maximum of 1.1, the target is 1.1 and the travel is 0.1.
    target[j] = std::max(range.min[j], std::min(range.max[j], from[j] + step));
    const double travel = std::fabs(target[j] - from[j]);
    if (travel < 1e-9) return refuse("joint " + std::to_string(joint + 1) + " is at its limit");
    // The travel time is truncated to whole milliseconds before the time scale is applied.
    const auto time = d.duration(std::chrono::milliseconds(static_cast<int64_t>(travel / kJogSpeed * 1000.0)));
    // The move restarts from where the arm is now, including partway through a jog it replaces.
    s.arm.joints = from;
    s.moveStart = from;
    s.moveTarget = target;
    s.movePath.clear();
    s.moveKind = SimState::MoveKind::general;
    s.moveBegan = now;
    s.moveLeft = time;
    s.arm.moving = true;
    s.arm.robotState = 1;
    s.observedPath = {from, target};
    ++s.moveSerial;
    s.collided = false;
    // Bumping the generation makes any earlier pending arrival lapse.
    const uint64_t generation = ++s.moveGeneration;
    d.jogGeneration = generation;
    arrive.delay = time;
    arrive.change = [generation](SimState& state) {
      if (state.moveGeneration != generation) return false;
      state.arm.joints = state.moveTarget;
      state.arm.moving = false;
      state.arm.robotState = 0;
      state.moveLeft = std::chrono::nanoseconds(0);
      return true;
    };
  }
  // Scheduled after the lock is released; fire takes stateMutex again when the arrival is due.
  d.later(now + arrive.delay, std::move(arrive));
  return true;
}

int Simulator::reset() {
  Impl& d = *m_impl;
  bool wasMoving = false;
  {
    std::lock_guard<std::mutex> lock(d.stateMutex);
    wasMoving = d.state.arm.moving || d.state.arm.robotState == 2;
    // A fresh state discards everything that was set, but sessions, logins and request history
    // remain.
    SimState fresh;
    d.initialise(fresh);
    fresh.moveGeneration = d.state.moveGeneration + 1;  // a pending arrival lapses
    fresh.moveSerial = d.state.moveSerial + 1;          // observers drop the old path
    // Conveyor counts start again from this moment.
    fresh.conveyorSince = Clock::now();
    d.state = std::move(fresh);
  }
  {
    std::lock_guard<std::mutex> lock(d.sessionMutex);
    d.faults = d.options.faults;
  }
  return wasMoving ? d.broadcast(event::MoveEnterStopState, 0, "move stopped by the reset") : 0;
}

int Simulator::sessionCount() const {
  std::lock_guard<std::mutex> lock(m_impl->sessionMutex);
  return static_cast<int>(m_impl->sessions.size());
}

uint64_t Simulator::pushesMade(int type) const {
  std::lock_guard<std::mutex> lock(m_impl->stateMutex);
  const auto found = m_impl->pushesMade.find(type);
  return found == m_impl->pushesMade.end() ? 0 : found->second;
}

int Simulator::loggedInCount() const {
  return static_cast<int>(m_impl->loggedInSessions().size());
}

std::vector<int> Simulator::requests() const {
  std::lock_guard<std::mutex> lock(m_impl->sessionMutex);
  return std::vector<int>(m_impl->requests.begin(), m_impl->requests.end());
}

// Counts every request ever received, and wakes on each notification from dispatch; returns false
// if the count is not reached before the timeout.
bool Simulator::waitForRequests(int type, size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(m_impl->sessionMutex);
  return m_impl->changed.wait_for(lock, timeout, [&] {
    const auto found = m_impl->requestCounts.find(type);
    return found != m_impl->requestCounts.end() && found->second >= count;
  });
}

// Only analytic models match, by name or by decimal value; the first match in table order wins,
// and *value is left as it was when nothing matches.
bool Simulator::findModel(const std::string& nameOrValue, int* value) {
  for (const auto& entry : RUKO_ROBOT_NAME) {
    const RobotModelInfo* model = findRobotModel(entry.first);
    if (model == nullptr || !model->analytic) continue;
    if (entry.second == nameOrValue || std::to_string(entry.first) == nameOrValue) {
      *value = entry.first;
      return true;
    }
  }
  return false;
}

// Lists the analytic models as "name (value)", separated by commas; the result is empty when there
// are none.
std::string Simulator::modelList() {
  std::ostringstream out;
  const char* separator = "";
  for (const auto& entry : RUKO_ROBOT_NAME) {
    const RobotModelInfo* model = findRobotModel(entry.first);
    if (model == nullptr || !model->analytic) continue;
    out << separator << entry.second << " (" << entry.first << ")";
    separator = ", ";
  }
  return out.str();
}

}  // namespace sim
}  // namespace ruko
