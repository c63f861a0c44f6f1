/*
 * Sends one command to ruko-sim's control channel on the loopback address and prints its one-line
 * reply. The words are joined with single spaces and terminated by a newline. The reply is read
 * until its first newline or until the timeout runs out. A reply starting with "error " goes to
 * standard error as ErrCode_ParamError; any other reply goes to the program's own stream and
 * returns 0. The Socket guard closes the descriptor on every return.
 */
#include "sim_control.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "output.h"
#include "ruko_sdk/robot_error.h"

namespace rrn = ruko_robot_namespace;

namespace rukocli {

namespace {

// Closes the socket on every way out.
struct Socket {
  // -1 means no socket; the destructor closes only a real descriptor.
  int fd = -1;
  ~Socket() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

// The command is framed by its one trailing newline, so a word holding a line break would end it
// early; such input is refused before any connection is made.
int simControl(int port, const std::vector<std::string>& words, double timeoutSeconds) {
  std::string line;
  for (const std::string& word : words) {
    if (word.find_first_of("\r\n") != std::string::npos) {
      std::fprintf(stderr, "ruko sim: a word may not hold a line break\n");
      return rrn::ErrCode_ParamError;
    }
    line += (line.empty() ? "" : " ") + word;
  }
  Socket s;
  s.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Both a failed socket() and a failed connect() land here, and strerror reports whichever call
  // set errno.
  if (s.fd < 0 || connect(s.fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    std::fprintf(stderr, "ruko sim: no control channel on 127.0.0.1:%d (%s); is ruko-sim running with it?\n", port,
                 std::strerror(errno));
    return rrn::ErrCode_ConnectSocketFailed;
  }
  line += "\n";
  // MSG_NOSIGNAL turns a peer that already closed into an error return instead of a SIGPIPE that
  // would kill the program. A partial send counts as failure too.
  if (send(s.fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
    std::fprintf(stderr, "ruko sim: the control channel closed (%s)\n", std::strerror(errno));
    return rrn::ErrCode_SocketDisconnect;
  }
  std::string reply;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  while (reply.find('\n') == std::string::npos) {
    // The wait is recomputed each pass: with a 2 s timeout and 1.5 s gone, poll waits at most 500
    // ms. Less than 1 ms left truncates to 0 and ends the loop.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd readable{s.fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[512];
    const ssize_t n = recv(s.fd, buffer, sizeof(buffer), 0);
    // Zero means the peer closed the connection, negative means a read error; either stops
    // reading, and a reply without a newline is then reported below.
    if (n <= 0) break;
    reply.append(buffer, static_cast<size_t>(n));
  }
  const size_t end = reply.find('\n');
  if (end == std::string::npos) {
    std::fprintf(stderr, "ruko sim: no reply from the control channel\n");
    return rrn::ErrCode_SocketDisconnect;
  }
  // Anything after the first newline is dropped.
  reply.resize(end);
  // compare also works on replies shorter than six characters: they simply do not match. The
  // message is printed without its "error " prefix.
  if (reply.compare(0, 6, "error ") == 0) {
    std::fprintf(stderr, "ruko sim: %s\n", reply.c_str() + 6);
    return rrn::ErrCode_ParamError;
  }
  std::fprintf(out(), "%s\n", reply.c_str());
  std::fflush(out());
  return 0;
}

}  // namespace rukocli
