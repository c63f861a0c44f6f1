/*
 * Runs the simulator's network side on one background thread: start() binds the listener and a
 * non-blocking wake pipe, then run() loops, polling the pipe, the listener and every session
 * socket. Each turn it accepts, reads into each session's parser, fires the hooks, and then writes
 * whatever scheduled actions are due. Other threads change the shared state (sessions, the
 * time-ordered action multimap, live stream ids, the pause flag) only under m_mutex, and then
 * write a byte to the pipe so that poll returns and works out its timeout again. Writes to one
 * session from any thread are serialised by that session's writeMutex, which also orders a close
 * against them.
 */
#include "server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ruko {
namespace sim {

Server::Server(ServerOptions options, ServerHooks hooks) : m_options(std::move(options)), m_hooks(std::move(hooks)) {}

Server::~Server() {
  stop();
}

bool Server::start(std::string* error) {
  // Builds the message from the current errno, so it must run before any other system call can
  // overwrite errno. It also closes the listening socket, so a failed start leaves no open
  // listener, and stop() returns at once because no thread was started.
  const auto fail = [&](const std::string& what) {
    if (error != nullptr) {
      *error = what + ": " + std::strerror(errno);
    }
    if (m_listenFd != -1) {
      close(m_listenFd);
      m_listenFd = -1;
    }
    return false;
  };
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(m_options.port));
  if (inet_pton(AF_INET, m_options.host.c_str(), &address.sin_addr) != 1) {
    // inet_pton reports a malformed string by returning 0 without setting errno, so EINVAL is set
    // here to give the message a meaningful suffix.
    errno = EINVAL;
    return fail("not a dotted IPv4 address: " + m_options.host);
  }
  m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listenFd < 0) {
    return fail("socket");
  }
  const int one = 1;
  // Lets a restarted server bind a port that still has connections in TIME_WAIT; a failure of this
  // option is ignored.
  setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  if (bind(m_listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    return fail("cannot bind " + m_options.host + ":" + std::to_string(m_options.port));
  }
  if (listen(m_listenFd, 16) != 0) {
    return fail("listen");
  }
  // With port 0 the kernel picks the port during bind; getsockname reads it back, so port()
  // reports the port actually bound rather than the 0 that was asked for.
  socklen_t length = sizeof(address);
  getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
  m_port = ntohs(address.sin_port);
  // Both ends are non-blocking: wake() must never stall on a full pipe, and run() drains the read
  // end until a read would block.
  if (pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    return fail("pipe");
  }
  // The thread starts only after every descriptor exists, because run() reads m_listenFd and
  // m_wakePipe without taking the lock.
  m_thread = std::thread(&Server::run, this);
  return true;
}

void Server::stop() {
  // Returns at once when start() never succeeded or stop() already ran, which makes the
  // destructor's call harmless.
  if (!m_thread.joinable()) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  // run() checks m_stop only at the top of its loop, so this byte is what breaks a poll that would
  // otherwise wait with no timeout (-1).
  wake();
  m_thread.join();
  // The sessions are taken out under m_mutex and closed after it is released. The disconnected
  // hook is not called for sessions closed here.
  std::map<SessionId, std::shared_ptr<Session>> sessions;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    sessions.swap(m_sessions);
    m_actions.clear();
    m_streams.clear();
    m_latest = 0;
  }
  for (auto& entry : sessions) {
    // Waits for any send() still writing on another thread before the descriptor is closed.
    std::lock_guard<std::mutex> writeLock(entry.second->writeMutex);
    if (entry.second->fd != -1) {
      close(entry.second->fd);
      entry.second->fd = -1;
    }
  }
  close(m_listenFd);
  close(m_wakePipe[0]);
  close(m_wakePipe[1]);
  m_listenFd = m_wakePipe[0] = m_wakePipe[1] = -1;
}

void Server::schedule(SessionId session, Clock::time_point at, Action action) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // cancelStream() only removes actions already queued, so this check is what drops a stream's
    // first action when the cancel came first. One-off actions (stream 0) are always queued.
    if (action.stream != 0 && m_streams.count(action.stream) == 0) {
      return;  // cancelled before it began
    }
    // The multimap keeps actions sorted by due time and, for equal times, in insertion order,
    // which gives same-instant actions their scheduling order.
    m_actions.emplace(at, Scheduled{session, std::move(action)});
  }
  // The new action may be due sooner than the timeout run() is waiting on, so poll is woken to
  // compute the timeout again.
  wake();
}

uint64_t Server::newStreamId() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Ids start at 1 and only increase, so 0 keeps its meaning of a one-off action.
  const uint64_t id = m_nextStream++;
  m_streams.insert(id);
  return id;
}

void Server::cancelStream(uint64_t stream) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_streams.erase(stream);
  // Removes the pending repeat. runDueActions() checks m_streams again before it queues the next
  // turn, so an action being written right now is not queued again either.
  for (auto it = m_actions.begin(); it != m_actions.end();) {
    it = it->second.action.stream == stream ? m_actions.erase(it) : std::next(it);
  }
}

// Returns a shared_ptr so the caller can keep using the session after the lock is released, even
// if closeSession() removes it from the map meanwhile.
std::shared_ptr<Server::Session> Server::find(SessionId id) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const auto found = m_sessions.find(id);
  return found == m_sessions.end() ? nullptr : found->second;
}

// Loops because send may write fewer bytes than asked. EINTR retries; any other error, or a send
// of zero bytes, returns false. With the SO_SNDTIMEO set in acceptClient, a client that stops
// reading makes send fail after that timeout instead of blocking forever, and MSG_NOSIGNAL turns a
// closed peer into an error instead of SIGPIPE.
bool Server::writeAll(int fd, const char* data, size_t size, int flags) {
  size_t done = 0;
  while (done < size) {
    const ssize_t r = ::send(fd, data + done, size - done, flags | MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) {
      continue;
    }
    if (r <= 0) {
      return false;
    }
    done += static_cast<size_t>(r);
  }
  return true;
}

bool Server::send(SessionId id, const std::string& bytes, int flags) {
  const std::shared_ptr<Session> session = find(id);
  if (!session) {
    return false;
  }
  std::lock_guard<std::mutex> writeLock(session->writeMutex);
  // fd becomes -1 once the session is closed; checking it under writeMutex keeps a send from using
  // a descriptor that has been closed and perhaps reused.
  return session->fd != -1 && writeAll(session->fd, bytes.data(), bytes.size(), flags);
}

void Server::shutdownSession(SessionId id) {
  // Only the server's thread closes the descriptor (it may be polling it); shutdown() sends the end of the
  // stream now and makes that thread read it and close.
  const std::shared_ptr<Session> session = find(id);
  if (!session) {
    return;
  }
  std::lock_guard<std::mutex> writeLock(session->writeMutex);
  if (session->fd != -1) {
    shutdown(session->fd, SHUT_RDWR);
  }
}

void Server::pauseReading(bool paused) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Takes effect on the loop's next turn, when run() decides whether to put the session sockets
    // in the poll set.
    m_readingPaused = paused;
  }
  wake();
}

std::vector<SessionId> Server::sessions() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<SessionId> ids;
  for (const auto& entry : m_sessions) {
    ids.push_back(entry.first);
  }
  return ids;
}

SessionId Server::latestSession() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // closeSession() resets this to 0 when the latest session goes away.
  return m_latest;
}

std::vector<std::string> Server::errors() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_errors;
}

void Server::wake() {
  // The byte's value is never read; run() only looks for readability and then drains the pipe.
  const char byte = 1;
  // A full pipe already holds a wake-up.
  (void)!write(m_wakePipe[1], &byte, 1);
}

// Each turn copies what it needs under m_mutex and then polls without the lock, so other threads
// can schedule or send in the meantime. Slot 0 of fds is the wake pipe, slot 1 is the listener,
// and slot i+2 is polled[i]; that is how readiness is mapped back to sessions.
void Server::run() {
  std::vector<pollfd> fds;
  // Holds shared_ptrs, so a session closed earlier in the same turn (for example by a hook) stays
  // valid to inspect.
  std::vector<std::shared_ptr<Session>> polled;
  for (;;) {
    int timeoutMs = -1;
    bool paused = false;
    polled.clear();
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_stop) {
        return;
      }
      paused = m_readingPaused;
      if (!m_actions.empty()) {
        // Rounded up to whole milliseconds so poll never wakes just before the earliest action is
        // due. For example, 2.3 ms away gives a 3 ms timeout, and an overdue action gives 0.
        const auto wait = m_actions.begin()->first - Clock::now();
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
        timeoutMs = ms < 0 ? 0 : static_cast<int>(ms);
      }
      // While paused, no session is polled, so incoming data waits in the socket buffers; the
      // listener is still polled and new clients are still accepted.
      if (!paused) {
        for (const auto& entry : m_sessions) {
          polled.push_back(entry.second);
        }
      }
    }
    fds.assign({{m_wakePipe[0], POLLIN, 0}, {m_listenFd, POLLIN, 0}});
    for (const auto& session : polled) {
      // Only this thread changes a session's descriptor, so reading it here needs no lock.
      fds.push_back({session->fd, POLLIN, 0});
    }
    const int ready = poll(fds.data(), fds.size(), timeoutMs);
    // EINTR just starts another turn. Any other poll failure is recorded for errors() and ends the
    // thread; the sessions stay open until stop().
    if (ready < 0 && errno != EINTR) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_errors.push_back(std::string("poll failed: ") + std::strerror(errno));
      return;
    }
    if (ready > 0) {
      if ((fds[0].revents & POLLIN) != 0) {
        char drain[64];
        // Several wake() calls may have written several bytes, so the pipe is read until empty and
        // one turn handles all of them.
        while (read(m_wakePipe[0], drain, sizeof(drain)) > 0) {
        }
      }
      if ((fds[1].revents & POLLIN) != 0) {
        acceptClient();
      }
      for (size_t i = 0; i < polled.size(); ++i) {
        // Any reported event, including POLLHUP or POLLERR, leads to a read, and a read that
        // returns 0 or an error closes the session.
        if (fds[i + 2].revents != 0) {
          readSession(polled[i]);
        }
      }
    }
    // Runs on every turn, including turns that timed out with nothing ready; the check for what is
    // due happens inside.
    runDueActions();
  }
}

void Server::acceptClient() {
  // A failed accept is skipped; the listener stays in the poll set and is tried again on a later
  // turn.
  const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) {
    return;
  }
  // Small writes leave as separate segments, so a split marker really arrives split.
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  // Only whole seconds are used; the microsecond part is 0.
  const timeval sendTimeout{static_cast<time_t>(m_options.sendTimeout.count()), 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof(sendTimeout));
  // The old sessions are closed before the new one is registered, so their disconnected hooks fire
  // before its connected hook.
  if (m_options.singleClient) {
    std::vector<std::shared_ptr<Session>> old;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      for (const auto& entry : m_sessions) {
        old.push_back(entry.second);
      }
    }
    for (const auto& session : old) {
      closeSession(session);
    }
  }
  auto session = std::make_shared<Session>(m_options.maxLengthField);
  session->fd = fd;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Ids count up from 1 and are never reused, so 0 (kNoSession) never names a client.
    session->id = m_nextSession++;
    m_sessions.emplace(session->id, session);
    m_latest = session->id;
  }
  if (m_hooks.connected) {
    m_hooks.connected(session->id);
  }
}

// The first call closes the descriptor under writeMutex and sets fd to -1; later calls stop at the
// check. It then, under m_mutex, forgets the session, clears m_latest if it pointed here, and
// drops every action queued for it. The hook runs last, with no lock held.
void Server::closeSession(const std::shared_ptr<Session>& session) {
  {
    std::lock_guard<std::mutex> writeLock(session->writeMutex);
    if (session->fd == -1) {
      return;
    }
    close(session->fd);
    session->fd = -1;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessions.erase(session->id);
    if (m_latest == session->id) {
      m_latest = 0;
    }
    for (auto it = m_actions.begin(); it != m_actions.end();) {
      it = it->second.session == session->id ? m_actions.erase(it) : std::next(it);
    }
  }
  if (m_hooks.disconnected) {
    m_hooks.disconnected(session->id);
  }
}

void Server::readSession(const std::shared_ptr<Session>& session) {
  // A 64 KiB buffer, allocated once per thread and reused for every read; only the server's thread
  // calls this.
  static thread_local std::vector<char> buffer(1 << 16);
  if (session->fd == -1) {
    return;  // closed earlier in this turn
  }
  // One recv per readiness. Data beyond 64 KiB stays in the socket and makes poll report the
  // socket ready again on the next turn.
  const ssize_t n = recv(session->fd, buffer.data(), buffer.size(), 0);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
    return;
  }
  // 0 is the peer's end of stream, which is also what shutdownSession() produces; a negative
  // result is any other error. Both close the session.
  if (n <= 0) {
    closeSession(session);
    return;
  }
  // The parser's error list only grows, so the errors this read added are the tail past the size
  // taken before feeding. For example, 2 errors before and 3 after hands the hook one message.
  const size_t errorsBefore = session->parser.errors().size();
  std::vector<FakePacket> packets = session->parser.feed(buffer.data(), static_cast<size_t>(n));
  const std::vector<std::string> newErrors(session->parser.errors().begin() + static_cast<std::ptrdiff_t>(errorsBefore),
                                           session->parser.errors().end());
  if (m_hooks.received) {
    m_hooks.received(session->id, packets, newErrors, static_cast<size_t>(n));
  }
}

// Pops one due action at a time and holds m_mutex only to pop it and look up its session. make(),
// the write and the hooks therefore run unlocked and may schedule or cancel; an action a hook
// schedules for now is picked up by this same loop.
void Server::runDueActions() {
  for (;;) {
    Scheduled due;
    std::shared_ptr<Session> session;
    Clock::time_point at;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_actions.empty() || m_actions.begin()->first > Clock::now()) {
        return;
      }
      at = m_actions.begin()->first;
      // Moved out before the erase, because erase destroys the element.
      due = std::move(m_actions.begin()->second);
      m_actions.erase(m_actions.begin());
      if (due.session == kNoSession) {
        session = nullptr;
      } else {
        const auto found = m_sessions.find(due.session);
        if (found == m_sessions.end()) {
          continue;  // meant for a session that has gone
        }
        session = found->second;
      }
    }
    Action& action = due.action;
    if (!session) {
      if (action.make) {
        action.make();  // a timer: runs for its effect, writes nothing
      }
      continue;
    }
    // make() runs now, so the bytes reflect the state at the due time. Empty bytes mean nothing is
    // written and written stays false.
    const std::string bytes = action.make ? action.make() : action.bytes;
    bool written = false;
    {
      std::lock_guard<std::mutex> writeLock(session->writeMutex);
      written = session->fd != -1 && !bytes.empty() && writeAll(session->fd, bytes.data(), bytes.size(), 0);
    }
    if (written && m_hooks.written) {
      m_hooks.written(session->id, action);
    }
    // A write that fails closes the session. An action with close set but no bytes closes it
    // without writing anything.
    if (action.close || (!bytes.empty() && !written)) {
      closeSession(session);  // asked for, or the client stopped reading
      continue;
    }
    if (action.stream != 0 && action.period.count() > 0) {
      // The next turn keeps to the rate even when this one ran late, but never bunches up.
      Clock::time_point next = at + action.period;
      const Clock::time_point now = Clock::now();
      // For example, a 100 ms stream due at 1000 ms that runs at 1250 ms is queued for 1250 ms
      // rather than 1100 ms, so missed turns are not replayed in a burst.
      if (next < now) {
        next = now;
      }
      std::lock_guard<std::mutex> lock(m_mutex);
      // Checked again because cancelStream() may have run while this action was being made and
      // written without the lock.
      if (m_streams.count(action.stream) != 0) {
        m_actions.emplace(next, Scheduled{due.session, std::move(action)});
      }
    }
  }
}

}  // namespace sim
}  // namespace ruko
