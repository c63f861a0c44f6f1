/*
 * Serves the simulator's text control protocol on a loopback TCP port. start() opens a wake pipe
 * and a listening socket and launches one thread running serve(), which polls the pipe, the
 * listener and up to kMaxClients connections. Each connection's bytes are buffered, split at '\n',
 * and every line goes through the static execute(), which splits it into words, applies it to the
 * Simulator through its setters and returns one reply line. stop() writes to the pipe to wake the
 * thread, joins it and closes the descriptors, and the destructor calls it.
 */
#include "control_channel.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "text_numbers.h"

namespace ruko {
namespace sim {

namespace {

// The help reply starts with "ok" like every successful reply, so clients read it with the same
// rule.
const char kHelp[] =
    "ok commands: di ADDR|NAME 0|1; ai ADDR|NAME VALUE; tool-di PIN|NAME 0|1; tool-ai INDEX|NAME VALUE; "
    "event TYPE CODE [TEXT]; "
    "estop; estop release; power-loss; jog JOINT +|- [STEP]; reset; state; help";

// operator>> skips any run of blanks, tabs or newlines, so an empty or all-blank line gives an
// empty vector, which execute() checks first.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string word;
  while (in >> word) out.push_back(word);
  return out;
}

bool toInt(const std::string& text, int* out) {
  return parseInt(text, out);
}

// NaN, infinities and magnitudes above 1e30 are refused, so the narrowing to float cannot
// overflow: 1e39 is a valid double but would become infinity as a float.
bool toFloat(const std::string& text, float* out) {
  double value = 0;
  if (!parseDouble(text, &value) || !std::isfinite(value) || std::fabs(value) > 1e30) return false;
  *out = static_cast<float>(value);
  return true;
}

// The match is exact and case-sensitive: "1", "on", "0" and "off" are accepted, while "ON" or "2"
// return false and leave *on unchanged.
bool toLevel(const std::string& text, bool* on) {
  if (text == "1" || text == "on") {
    *on = true;
  } else if (text == "0" || text == "off") {
    *on = false;
  } else {
    return false;
  }
  return true;
}

// The text after the first `skip` words, blanks inside it kept.
std::string restAfter(const std::string& line, size_t skip) {
  // Example: for "event 1 2  hello world " and skip 3, the loop stops on the blank after "2", the
  // next non-blank starts "hello", and the trailing blank is trimmed, giving "hello world"; a line
  // with skip words or fewer gives "".
  size_t at = 0;
  for (size_t i = 0; i < skip; ++i) {
    at = line.find_first_not_of(" \t", at);
    at = line.find_first_of(" \t", at);
    if (at == std::string::npos) return "";
  }
  at = line.find_first_not_of(" \t", at);
  if (at == std::string::npos) return "";
  std::string rest = line.substr(at);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
  return rest;
}

std::string stateLine(const Simulator& simulator) {
  const ArmState arm = simulator.state();
  std::ostringstream out;
  out << "ok powered=" << arm.powerOn << " brake_released=" << arm.brakeReleased
      << " service_state=" << arm.serviceState << " moving=" << arm.moving << " estop=" << arm.emergencyStop
      << " arm_attached=" << arm.armAttached << " joints=";
  // Joints are joined with commas and no blanks, so the whole reply stays a blank-separated list
  // of key=value pairs.
  for (size_t i = 0; i < arm.joints.size(); ++i) out << (i == 0 ? "" : ",") << arm.joints[i];
  return out.str();
}

// Runs of input names over addresses, as the library's I/O catalogue names them: a name is `prefix` followed by
// one digit counting from `first`, at addresses from `address` on.
struct NameRun {
  const char* prefix;
  int first;
  int count;
  int address;
};

// Example: {"F", 1, 6, 30} names F1 to F6 at addresses 30 to 35, and {"SI1", 0, 8, 8} names SI10
// to SI17 at addresses 8 to 15.
const NameRun kBoardDINames[] = {{"SI0", 0, 8, 0},  {"SI1", 0, 8, 8}, {"CI0", 0, 4, 16},    {"CI1", 0, 4, 20},
                                 {"LI0", 0, 6, 24}, {"F", 1, 6, 30},  {"U_DI_0", 0, 8, 36}, {"U_DI_1", 0, 8, 44}};
const NameRun kBoardAINames[] = {{"VI", 0, 4, 0}};
const NameRun kToolDINames[] = {{"T_DI/O_0", 0, 4, 0}};
const NameRun kToolAINames[] = {{"T_AI_0", 0, 2, 0}};

// The address of an input given by number or by name (letters in any case); false when it is neither.
template <size_t N>
bool inputAddress(const std::string& word, const NameRun (&runs)[N], int* address) {
  // A numeric word is taken as the address with no range check here; setInput() checks it against
  // the input count.
  if (toInt(word, address)) return true;
  std::string upper = word;
  // Upper-casing the word makes names match in any case, since every prefix in the tables is upper
  // case and digits, '_' and '/' are unchanged.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const NameRun& run : runs) {
    for (int k = 0; k < run.count; ++k) {
      // Every run is scanned in order and the first exact match wins, so "SI1" alone never
      // matches: each name needs its trailing digit.
      if (upper == run.prefix + std::to_string(run.first + k)) {
        *address = run.address + k;
        return true;
      }
    }
  }
  return false;
}

// A digital or analog input at an index below `count`, given by number or by one of `names`.
template <size_t N, typename Set>
std::string setInput(const std::vector<std::string>& w, const NameRun (&names)[N], size_t count, bool digital,
                     Set set) {
  int index = 0;
  // Exactly three words are required (command, input, value); extra words are an error, not
  // ignored.
  if (w.size() != 3) return "error usage: " + w[0] + (digital ? " ADDR|NAME 0|1" : " ADDR|NAME VALUE");
  if (!inputAddress(w[1], names, &index)) {
    // The names to try: the first and last of each run.
    std::string known;
    for (const NameRun& run : names) {
      // Example: kBoardAINames gives "VI0-VI3" and kToolDINames gives "T_DI/O_00-T_DI/O_03"; a run
      // of one name would show just that name.
      known += (known.empty() ? "" : ", ") + std::string(run.prefix) + std::to_string(run.first);
      if (run.count > 1) known += "-" + std::string(run.prefix) + std::to_string(run.first + run.count - 1);
    }
    return "error " + w[0] + ": no input " + w[1] + " (an address 0 to " + std::to_string(count - 1) + ", or " + known +
           ")";
  }
  // The count comes from the simulator's current I/O arrays, so a name from the tables is refused
  // when its address lies beyond them, as are negative numbers.
  if (index < 0 || static_cast<size_t>(index) >= count) {
    return "error " + w[0] + ": no input " + w[1] + " (0 to " + std::to_string(count - 1) + ")";
  }
  if (digital) {
    bool on = false;
    if (!toLevel(w[2], &on)) return "error " + w[0] + ": the level is 0 or 1";
    set(index, on ? 1.0f : 0.0f);
  } else {
    float value = 0.0f;
    if (!toFloat(w[2], &value)) return "error " + w[0] + ": not a number: " + w[2];
    set(index, value);
  }
  return "ok";
}

}  // namespace

std::string ControlChannel::execute(Simulator& simulator, const std::string& line) {
  // execute() is static and gets the simulator as an argument, so a command can be carried out
  // without a socket; serve() passes m_simulator.
  const std::vector<std::string> w = words(line);
  if (w.empty()) return "error empty command (try help)";
  const std::string& command = w[0];
  // The I/O state is copied once per command, only to read the sizes of the input arrays used as
  // range limits.
  const IoState io = simulator.io();
  if (command == "help") return kHelp;
  if (command == "state") return stateLine(simulator);
  if (command == "di") {
    // Digital levels pass through the float callback as 1.0 or 0.0 and are turned back into a bool
    // by v != 0.
    return setInput(w, kBoardDINames, io.boardDI.size(), true,
                    [&](int i, float v) { simulator.setBoardInput(i, v != 0.0f); });
  }
  if (command == "ai") {
    return setInput(w, kBoardAINames, io.boardAI.size(), false,
                    [&](int i, float v) { simulator.setBoardAnalogInput(i, v); });
  }
  if (command == "tool-di") {
    return setInput(w, kToolDINames, io.toolPinLevel.size(), true,
                    [&](int i, float v) { simulator.setToolInput(i, v != 0.0f); });
  }
  if (command == "tool-ai") {
    return setInput(w, kToolAINames, io.toolAI.size(), false,
                    [&](int i, float v) { simulator.setToolAnalogInput(i, v); });
  }
  if (command == "event") {
    int type = 0;
    int code = 0;
    // TYPE and CODE must parse as integers; the optional text is taken from the raw line by
    // restAfter(), so the blanks inside it are kept.
    if (w.size() < 3 || !toInt(w[1], &type) || !toInt(w[2], &code)) return "error usage: event TYPE CODE [TEXT]";
    const int reached = simulator.raiseEvent(type, code, restAfter(line, 3));
    return "ok sent to " + std::to_string(reached);
  }
  if (command == "estop") {
    // Only "estop" and "estop release" are accepted; the reply gives the count that
    // emergencyStop() returns.
    if (w.size() == 1) return "ok sent to " + std::to_string(simulator.emergencyStop(true));
    if (w.size() == 2 && w[1] == "release") return "ok sent to " + std::to_string(simulator.emergencyStop(false));
    return "error usage: estop [release]";
  }
  if (command == "power-loss") {
    if (w.size() != 1) return "error usage: power-loss";
    return "ok sent to " + std::to_string(simulator.powerLoss());
  }
  if (command == "jog") {
    int joint = 0;
    double step = kJogStep;
    // Three or four words are accepted: the joint number, a sign word that is exactly "+" or "-",
    // and an optional step that replaces kJogStep.
    if ((w.size() != 3 && w.size() != 4) || !toInt(w[1], &joint) || (w[2] != "+" && w[2] != "-") ||
        (w.size() == 4 && !parseDouble(w[3], &step))) {
      return "error usage: jog JOINT +|- [STEP]";
    }
    std::string why;
    // Users number joints from 1 and the simulator from 0, and the sign word sets the step's sign:
    // "jog 2 - 0.1" calls jog(1, -0.1); a refusal reason comes back in why.
    if (!simulator.jog(joint - 1, w[2] == "+" ? step : -step, &why)) return "error jog: " + why;
    return "ok";
  }
  if (command == "reset") {
    if (w.size() != 1) return "error usage: reset";
    return "ok sent to " + std::to_string(simulator.reset());
  }
  return "error unknown command " + command + " (try help)";
}

// Only a reference is kept, so the simulator must outlive the channel and its thread.
ControlChannel::ControlChannel(Simulator& simulator) : m_simulator(simulator) {}

// Stopping in the destructor joins the thread before the members it uses are destroyed.
ControlChannel::~ControlChannel() {
  stop();
}

bool ControlChannel::start(int port, std::string* error) {
  // The message is built while errno still holds the failing call's error, before stop() runs and
  // may change it; stop() then closes whatever was already opened.
  const auto fail = [&](const std::string& what) {
    if (error != nullptr) *error = "control channel: " + what + ": " + std::strerror(errno);
    stop();
    return false;
  };
  // The non-blocking write end lets stop() write its wake byte without blocking even if the pipe
  // is full.
  if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) return fail("pipe");
  m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listener < 0) return fail("socket");
  const int one = 1;
  // SO_REUSEADDR lets a restarted simulator bind the same port while old connections linger; its
  // result is not checked.
  setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never another interface: anyone on it could stop the arm
  if (bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    return fail("cannot listen on 127.0.0.1:" + std::to_string(port));
  }
  if (listen(m_listener, kMaxClients) != 0) return fail("listen");
  socklen_t length = sizeof(address);
  // getsockname() reads back the port actually bound, so with port 0 port() reports the one the
  // kernel chose.
  getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
  m_port = ntohs(address.sin_port);
  // The flag is cleared before the thread starts, so a channel that was stopped earlier can be
  // started again.
  m_stopping = false;
  m_thread = std::thread([this] { serve(); });
  return true;
}

void ControlChannel::stop() {
  // Without a running thread there is nothing to wake or join, and only the descriptors are
  // closed.
  if (m_thread.joinable()) {
    m_stopping = true;
    const char byte = 0;
    if (write(m_wake[1], &byte, 1) < 0) {
      // The pipe is full only when a wake-up is already pending.
    }
    // Joining before closing means serve() never polls or reads a descriptor that has already been
    // closed.
    m_thread.join();
  }
  // Each descriptor is set back to -1, so a second stop(), such as the destructor's after an
  // explicit one, closes nothing twice.
  for (int* fd : {&m_listener, &m_wake[0], &m_wake[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

void ControlChannel::serve() {
  struct Client {
    int fd;
    // This holds the bytes after the last newline, a partial line waiting for the rest.
    std::string pending;
  };
  std::vector<Client> clients;
  while (!m_stopping) {
    // The poll set is rebuilt each round because clients come and go: index 0 is the wake pipe, 1
    // the listener, and client i sits at i + 2.
    std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
    for (const Client& client : clients) fds.push_back({client.fd, POLLIN, 0});
    // The wait has no timeout; a signal interruption is retried, and any other poll error ends
    // serving.
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Any event on the wake pipe ends the loop at once, even if clients have data waiting.
    if (fds[0].revents != 0) break;
    std::vector<size_t> closed;
    for (size_t i = 0; i < clients.size(); ++i) {
      if (fds[i + 2].revents == 0) continue;
      Client& client = clients[i];
      char buffer[1024];
      const ssize_t n = recv(client.fd, buffer, sizeof(buffer), 0);
      // Zero means the peer closed and a negative value is an error; either way the client is
      // dropped after this pass.
      if (n <= 0) {
        closed.push_back(i);
        continue;
      }
      client.pending.append(buffer, static_cast<size_t>(n));
      std::string replies;
      size_t end = 0;
      while ((end = client.pending.find('\n')) != std::string::npos) {
        std::string line = client.pending.substr(0, end);
        client.pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Each complete line gets one reply, and all of a read's replies are gathered into a
        // single send.
        replies += execute(m_simulator, line) + "\n";
      }
      // What is left after the complete lines is an unfinished line; once it passes kMaxLine bytes
      // it is discarded and an error reply is added.
      if (client.pending.size() > kMaxLine) {
        client.pending.clear();
        replies += "error line too long\n";
      }
      // A client that does not read its replies loses its connection rather than stall the channel.
      if (!replies.empty() && send(client.fd, replies.data(), replies.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
                                  static_cast<ssize_t>(replies.size())) {
        closed.push_back(i);
      }
    }
    // Indices in closed are ascending and unique, since each client is added at most once per
    // pass, so erasing from the back keeps the remaining indices valid.
    for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
      close(clients[*it].fd);
      clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(*it));
    }
    // New connections are accepted after closed clients are removed, so a slot freed in this round
    // can be reused at once.
    if (fds[1].revents != 0) {
      const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        if (clients.size() >= static_cast<size_t>(kMaxClients)) {
          close(fd);
        } else {
          clients.push_back({fd, std::string()});
        }
      }
    }
  }
  // Only client sockets are closed here; the listener and the pipe are closed by stop() after the
  // join.
  for (const Client& client : clients) close(client.fd);
}

}  // namespace sim
}  // namespace ruko
