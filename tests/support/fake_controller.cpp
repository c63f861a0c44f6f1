/*
 * Implements the scripted fake. A script for each request type holds an ordered list of steps, and
 * the server core's hooks run received packets through those scripts under one mutex. When a
 * packet arrives, onReceived takes that script's next step, or repeats its last, counts the run,
 * and asks the core to write the step's bytes or close after the step's delay. onWritten records
 * each answer as a FakeSent, and every hook notifies m_changed so the waitFor methods wake. The
 * destructor stops the core first, then reports core errors, dangling delays, unrun steps and
 * malformed client bytes as test failures.
 */
#include "fake_controller.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

namespace ruko {
namespace test {

bool waitFor(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
  // Polls every millisecond, because the predicate reads state that no condition variable here
  // announces.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      // Checks once more after the deadline, so a predicate that became true during the last sleep
      // still counts as success.
      return predicate();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// ---- Script ----------------------------------------------------------------------------------------------------

FakeController::Script& FakeController::Script::reply(const std::string& body) {
  // Takes the owner's mutex because onReceived reads m_steps on the core's thread while the test
  // may still be adding steps.
  std::lock_guard<std::mutex> lock(m_owner->m_mutex);
  Step step;
  // The packet is framed with the script's own type, so the reply carries the type of the request
  // it answers.
  step.bytes = framePacket(m_type, body);
  // The pending delay is used by this step and then reset, so one delay() applies to exactly one
  // following step.
  step.delay = m_pendingDelay;
  m_steps.push_back(std::move(step));
  m_pendingDelay = std::chrono::milliseconds(0);
  m_hasPendingDelay = false;
  return *this;
}

FakeController::Script& FakeController::Script::replyRaw(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(m_owner->m_mutex);
  Step step;
  step.bytes = bytes;
  step.raw = true;
  step.delay = m_pendingDelay;
  m_steps.push_back(std::move(step));
  m_pendingDelay = std::chrono::milliseconds(0);
  m_hasPendingDelay = false;
  return *this;
}

// Adds an empty step. It still uses up a request and counts as run, but onReceived schedules
// nothing for it unless thenClose marks it.
FakeController::Script& FakeController::Script::noReply() {
  std::lock_guard<std::mutex> lock(m_owner->m_mutex);
  Step step;
  step.delay = m_pendingDelay;
  m_steps.push_back(std::move(step));
  m_pendingDelay = std::chrono::milliseconds(0);
  m_hasPendingDelay = false;
  return *this;
}

FakeController::Script& FakeController::Script::delay(std::chrono::milliseconds wait) {
  std::lock_guard<std::mutex> lock(m_owner->m_mutex);
  m_pendingDelay = wait;
  m_hasPendingDelay = true;
  return *this;
}

FakeController::Script& FakeController::Script::thenClose() {
  std::lock_guard<std::mutex> lock(m_owner->m_mutex);
  // With no step yet, an empty step is added to carry the close, and that step then answers the
  // first request.
  if (m_steps.empty()) {
    m_steps.emplace_back();
  }
  m_steps.back().close = true;
  return *this;
}

FakeController::Script& FakeController::Script::allowUnused() {
  std::lock_guard<std::mutex> lock(m_owner->m_mutex);
  m_allowUnused = true;
  return *this;
}

// ---- FakeController --------------------------------------------------------------------------------------------

namespace {

sim::ServerOptions fakeServerOptions() {
  sim::ServerOptions options;
  // Serves one client at a time, so the latest session is the only one the send methods need to
  // address.
  options.singleClient = true;
  return options;
}

}  // namespace

// Every hook captures this; they rely on m_server being declared last, so its thread stops before
// the members they touch are destroyed.
FakeController::FakeController()
    : m_server(fakeServerOptions(),
               sim::ServerHooks{
                   [this](sim::SessionId id) { onConnected(id); },
                   [this](sim::SessionId id, std::vector<FakePacket>& packets, const std::vector<std::string>& errors,
                          size_t bytes) { onReceived(id, packets, errors, bytes); },
                   [this](sim::SessionId id) { onDisconnected(id); },
                   [this](sim::SessionId, const sim::Action& action) { onWritten(action); }}) {
  std::string error;
  // A failed start fails the test without aborting construction.
  if (!m_server.start(&error)) {
    ADD_FAILURE() << "fake controller: cannot listen on 127.0.0.1: " << error;
  }
  m_port = m_server.port();
}

FakeController::~FakeController() {
  // Stops the core before the scripts are checked, so no hook can change a run count during the
  // checks.
  m_server.stop();
  for (const std::string& error : m_server.errors()) {
    ADD_FAILURE() << "fake controller: " << error;
  }
  for (const auto& entry : m_scripts) {
    const Script& script = *entry.second;
    if (script.m_hasPendingDelay) {
      ADD_FAILURE() << "fake controller: delay() for type " << script.m_type << " has no step after it";
    }
    if (script.m_allowUnused) {
      continue;
    }
    // Steps are reported one-based. For example, a script with three steps that received only two
    // requests reports step 3 of 3.
    for (size_t i = 0; i < script.m_steps.size(); ++i) {
      if (script.m_steps[i].runs == 0) {
        ADD_FAILURE() << "fake controller: step " << i + 1 << " of " << script.m_steps.size() << " for type "
                      << script.m_type << " never ran";
      }
    }
  }
  for (const std::string& error : m_protocolErrors) {
    ADD_FAILURE() << "fake controller: malformed bytes from the client: " << error;
  }
}

FakeController::Script& FakeController::on(int32_t type) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Creates the script on first use and returns the same one after that, so repeated on(type)
  // calls append to one step list.
  std::unique_ptr<Script>& script = m_scripts[type];
  if (!script) {
    script.reset(new Script(this, type));
  }
  return *script;
}

bool FakeController::push(int32_t type, const std::string& body) {
  return sendRaw(framePacket(type, body));
}

bool FakeController::pushBurst(int32_t type, const std::string& body, int count) {
  // Frames one packet and concatenates count copies so they go out in a single write. A count of
  // zero or less reserves nothing and sends an empty buffer.
  const std::string one = framePacket(type, body);
  std::string all;
  all.reserve(one.size() * static_cast<size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) {
    all += one;
  }
  return sendRaw(all);
}

bool FakeController::sendRaw(const std::string& bytes) {
  return m_server.send(m_server.latestSession(), bytes);
}

bool FakeController::sendRawSplit(const std::vector<std::string>& pieces, std::chrono::milliseconds pause) {
  // Stops at the first piece that fails and leaves the later pieces unsent. The pause comes only
  // between pieces.
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) {
      std::this_thread::sleep_for(pause);
    }
    if (!sendRaw(pieces[i])) {
      return false;
    }
  }
  return true;
}

bool FakeController::sendUrgent(char byte) {
  // MSG_OOB sends the byte as TCP urgent data rather than in the normal stream.
  return m_server.send(m_server.latestSession(), std::string(1, byte), MSG_OOB);
}

void FakeController::closeConnection() {
  m_server.shutdownSession(m_server.latestSession());
}

void FakeController::pauseReading(bool paused) {
  m_server.pauseReading(paused);
}

bool FakeController::waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
  // wait_for with a predicate checks it before waiting and after each wake, holding m_mutex, so
  // the predicates read members directly. At timeout it returns the predicate's last value.
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, timeout, predicate);
}

bool FakeController::waitForConnections(int count, std::chrono::milliseconds timeout) {
  return waitUntil([&] { return m_connections >= count; }, timeout);
}

bool FakeController::waitForClientGone(std::chrono::milliseconds timeout) {
  return waitUntil([&] { return !m_clientOpen; }, timeout);
}

bool FakeController::waitForReceived(size_t count, std::chrono::milliseconds timeout) {
  return waitUntil([&] { return m_received.size() >= count; }, timeout);
}

bool FakeController::waitForSent(size_t count, std::chrono::milliseconds timeout) {
  return waitUntil([&] { return m_sent.size() >= count; }, timeout);
}

int FakeController::connectionCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_connections;
}

std::vector<FakePacket> FakeController::received() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_received;
}

std::vector<FakePacket> FakeController::receivedOfType(int32_t type) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<FakePacket> out;
  for (const FakePacket& packet : m_received) {
    if (packet.type == type) {
      out.push_back(packet);
    }
  }
  return out;
}

std::vector<FakeSent> FakeController::sent() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_sent;
}

uint64_t FakeController::bytesReceived() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_bytesReceived;
}

void FakeController::onConnected(sim::SessionId) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Counts every connection ever accepted. Disconnects do not decrease it.
  ++m_connections;
  m_clientOpen = true;
  m_changed.notify_all();
}

void FakeController::onDisconnected(sim::SessionId) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_clientOpen = false;
  m_changed.notify_all();
}

void FakeController::onReceived(sim::SessionId session, std::vector<FakePacket>& packets,
                                const std::vector<std::string>& errors, size_t bytes) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Bytes are counted even when they framed no valid packet.
  m_bytesReceived += bytes;
  m_protocolErrors.insert(m_protocolErrors.end(), errors.begin(), errors.end());
  for (FakePacket& packet : packets) {
    const auto found = m_scripts.find(packet.type);
    // A packet whose type has no script, or an empty one, is only recorded.
    if (found != m_scripts.end() && !found->second->m_steps.empty()) {
      Script& script = *found->second;
      // Advances until the last step, then keeps reusing it. For example, with steps A and B,
      // requests 1, 2 and 3 get A, B and B.
      const size_t index = script.m_next < script.m_steps.size() ? script.m_next++ : script.m_steps.size() - 1;
      Script::Step& step = script.m_steps[index];
      ++step.runs;
      // noReply steps without a close schedule nothing, though their run was counted above.
      if (!step.bytes.empty() || step.close) {
        sim::Action action;
        action.bytes = step.bytes;
        action.close = step.close;
        // The tag carries the request type through to onWritten, which stores it in FakeSent.
        action.tag = packet.type;
        // The delay is measured from the packet's arrival time, not from when this hook runs.
        m_server.schedule(session, packet.at + step.delay, std::move(action));
      }
    }
    // The packet is moved only after its type and arrival time have been used above.
    m_received.push_back(std::move(packet));
  }
  m_changed.notify_all();
}

void FakeController::onWritten(const sim::Action& action) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_sent.push_back({action.tag, std::chrono::steady_clock::now()});
  m_changed.notify_all();
}

}  // namespace test
}  // namespace ruko
