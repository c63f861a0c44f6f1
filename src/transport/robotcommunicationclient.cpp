#include "transport/robotcommunicationclient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "codec/protoencodedecode.h"
#include "transport/callback_slot.h"
#include "transport/event_intake.h"
#include "transport/link_watch.h"
#include "transport/packet_reader.h"
#include "transport/receive_buffer.h"
#include "transport/socket_io.h"
#include "util/log.h"
#include "util/timing.h"

using ruko_robot_namespace::ErrCode_Failed;
using ruko_robot_namespace::ErrnoSucc;

const unsigned char RobotCommunicationClient::ROBOT_COMMAND_SOF[4] = {0xEE, 0xCC, 0xFF, 0xFF};
const unsigned char RobotCommunicationClient::ROBOT_COMMAND_CRC[4] = {0x00, 0x00, 0x00, 0x00};
const unsigned char RobotCommunicationClient::ROBOT_COMMAND_END[4] = {0xFF, 0xFF, 0xFF, 0xFF};

namespace {

// What one receive of the receive thread may take in: many pushes, or the greater part of a large body.
constexpr int kReceiveBufferBytes = 65536;

// The client whose receive thread this is, if any: that thread must never block on the connection lock,
// since its holder may be joining it.
thread_local const RobotCommunicationClient* t_receivingFor = nullptr;

void putInt32LittleEndian(char* out, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  out[0] = static_cast<char>(u & 0xFFu);
  out[1] = static_cast<char>((u >> 8) & 0xFFu);
  out[2] = static_cast<char>((u >> 16) & 0xFFu);
  out[3] = static_cast<char>((u >> 24) & 0xFFu);
}

timeval toTimeval(std::chrono::milliseconds duration) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(duration.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((duration.count() % 1000) * 1000);
  return tv;
}

void setSocketTimeouts(int fd, const ruko::TimingTable& timing) {
  const timeval receive = toTimeval(timing.socketReceiveTimeout);
  const timeval send = toTimeval(timing.socketSendTimeout);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof(receive));
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send, sizeof(send));
}

// The kernel's share of the liveness: keep-alive probes after `idle` of silence, one a second, and a user
// time-out of `deadline` for data that stays unacknowledged (cable pulled, host gone). The protocol heartbeat
// covers what the kernel cannot see: a peer whose process hangs while its kernel still acknowledges.
void setSocketLiveness(int fd, std::chrono::milliseconds idle, std::chrono::milliseconds deadline) {
  const auto seconds = [](std::chrono::milliseconds d) {
    return static_cast<int>(std::max<long long>(1, (d.count() + 999) / 1000));
  };
  const int on = 1;
  const int keepIdle = seconds(idle);
  const int keepInterval = 1;
  const int keepCount = seconds(deadline - idle);
  const auto userTimeout = static_cast<unsigned int>(deadline.count());
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on));
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &keepIdle, sizeof(keepIdle));
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &keepInterval, sizeof(keepInterval));
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &keepCount, sizeof(keepCount));
  setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof(userTimeout));
}

}  // namespace

RobotCommunicationClient::RobotCommunicationClient()
    : m_serverIP("127.0.0.1"),
      m_serverport(8899),
      m_socketFd(-1),
      m_recvBuffer(new char[RECV_BUFFER_SIZE]),
      m_sendBuffer(new char[SEND_BUFFER_SIZE]),
      m_connectStatus(false),
      m_stopReceiving(false) {}

RobotCommunicationClient::~RobotCommunicationClient() {
  disconnectRobotServer();
  if (m_threadId.joinable()) {
    // Only when the client is destroyed on its own receive thread (inside a callback): joining would
    // deadlock, and letting std::thread's destructor run would end the process. The thread checks
    // ownerDestroyedOnThisThread() when the callback returns and leaves without touching this object, so
    // the socket can be closed here.
    if (m_threadId.get_id() == std::this_thread::get_id()) {
      ruko::CallbackScope::ownerDestroying(this);
    }
    disconnectCommunicationServer();
    m_threadId.detach();
    ruko::logPrint(LL_WARN,
                   "sdk log: Connection released from inside a callback; the receive thread ends after it returns.");
  }
}

bool RobotCommunicationClient::ownerDestroyedOnThisThread() {
  return ruko::CallbackScope::threadOwnerGone();
}

void RobotCommunicationClient::setServerIP(const std::string& serverIP) {
  std::lock_guard<std::mutex> lock(m_connectionMutex);
  m_serverIP = serverIP;
}

void RobotCommunicationClient::setServerPort(int port) {
  std::lock_guard<std::mutex> lock(m_connectionMutex);
  m_serverport = port;
}

void RobotCommunicationClient::setLinkLiveness(std::chrono::milliseconds idle, std::chrono::milliseconds deadline) {
  m_chosenHeartbeatIdleMs.store(idle.count());
  m_chosenLinkDeadlineMs.store(deadline.count());
}

int RobotCommunicationClient::connectRobotServer() {
  std::unique_lock<std::mutex> lock(m_connectionMutex, std::defer_lock);
  if (!lockConnection(lock) || m_connectStatus.load()) {
    return ErrCode_Failed;
  }
  // After a close by the server the ended receive thread is still recorded and the socket still open.
  stopReceiveThreadLocked();
  if (m_threadId.joinable()) {
    return ErrCode_Failed;
  }
  disconnectCommunicationServer();

  const int fd = connectCommunicationServer();
  if (fd < 0) {
    return ErrCode_Failed;
  }
  {
    std::lock_guard<std::mutex> sendLock(m_sendRequestMutex);
    m_socketFd.store(fd);
  }
  m_stopReceiving.store(false);
  m_connectStatus.store(true, std::memory_order_release);
  try {
    m_threadId = std::thread(&RobotCommunicationClient::eventLoopThread, this);
  } catch (const std::system_error& error) {
    ruko::logPrint(LL_ERROR, "sdk communication log: Receive data thread could not start: %s", error.what());
    m_connectStatus.store(false);
    disconnectCommunicationServer();
    return ErrCode_Failed;
  }
  std::this_thread::sleep_for(ruko::timing().afterConnectPause);
  return ErrnoSucc;
}

int RobotCommunicationClient::disconnectRobotServer() {
  std::unique_lock<std::mutex> lock(m_connectionMutex, std::defer_lock);
  if (!lockConnection(lock)) {
    // Another thread holds the connection lock, possibly while it joins this very thread: waiting for it
    // would never end. Stopping is enough; that thread (or the next connect, disconnect or the destructor)
    // joins this one and closes the socket.
    const bool wasConnected = m_connectStatus.exchange(false, std::memory_order_acq_rel);
    m_stopReceiving.store(true);
    if (wasConnected) {
      localDisconnectProcess();
    }
    return ErrnoSucc;
  }
  const bool wasConnected = m_connectStatus.exchange(false, std::memory_order_acq_rel);
  stopReceiveThreadLocked();
  if (!m_threadId.joinable()) {
    disconnectCommunicationServer();
  }
  // Otherwise called on the receive thread itself: the socket is shut down, and closing its number is left
  // to whoever joins the thread, so that the thread never reads a reused descriptor.
  if (wasConnected) {
    localDisconnectProcess();
  }
  return ErrnoSucc;
}

bool RobotCommunicationClient::lockConnection(std::unique_lock<std::mutex>& lock) {
  if (t_receivingFor == this) {
    return lock.try_lock();
  }
  lock.lock();
  return true;
}

void RobotCommunicationClient::stopReceiveThreadLocked() {
  if (!m_threadId.joinable()) {
    return;
  }
  m_stopReceiving.store(true);
  // shutdown() first: a read in progress on the receive thread returns at once, so join() cannot hang. The
  // descriptor cannot be closed under us: only the holder of m_connectionMutex closes it.
  const int fd = m_socketFd.load();
  if (fd != -1) {
    shutdown(fd, SHUT_RDWR);
  }
  if (m_threadId.get_id() == std::this_thread::get_id()) {
    ruko::logPrint(LL_ERROR, "pthread_join:Receive data thread exit failed.");
    return;
  }
  try {
    m_threadId.join();
    ruko::logPrint(LL_INFO, "pthread_join:Receive data thread exited successfully.");
  } catch (const std::system_error&) {
    ruko::logPrint(LL_ERROR, "pthread_join:Receive data thread exit failed.");
  }
}

int RobotCommunicationClient::connectCommunicationServer() {
  m_lastConnectError.store(0);
  in_addr address{};
  if (inet_pton(AF_INET, m_serverIP.c_str(), &address) != 1) {
    ruko::logPrint(LL_ERROR, "sdk communication log: Server address is not a dotted IPv4 address: %s",
                   m_serverIP.c_str());
    return -1;
  }
  if (m_serverport <= 0 || m_serverport > 65535) {
    ruko::logPrint(LL_ERROR, "sdk communication log: Server port out of range: %d", m_serverport);
    return -1;
  }
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    m_lastConnectError.store(errno);
    return -1;
  }
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_addr = address;
  server.sin_port = htons(static_cast<uint16_t>(m_serverport));

  // The send time-out also bounds the connect.
  const ruko::TimingTable timing = ruko::timing();
  const long long chosenIdle = m_chosenHeartbeatIdleMs.load();
  const long long chosenDeadline = m_chosenLinkDeadlineMs.load();
  const bool chosen = chosenIdle > 0 && chosenDeadline > chosenIdle;
  m_heartbeatIdle = chosen ? std::chrono::milliseconds(chosenIdle) : timing.linkHeartbeatIdle;
  m_linkDeadline = chosen ? std::chrono::milliseconds(chosenDeadline) : timing.linkDeadline;
  setSocketLiveness(fd, m_heartbeatIdle, m_linkDeadline);
  setSocketTimeouts(fd, timing);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof(server)) != 0) {
    m_lastConnectError.store(errno);
    close(fd);
    return -1;
  }
  setSocketTimeouts(fd, timing);
  return fd;
}

void RobotCommunicationClient::disconnectCommunicationServer() {
  // Under the send mutex: no sender can be between reading the number and writing to it.
  std::lock_guard<std::mutex> sendLock(m_sendRequestMutex);
  const int fd = m_socketFd.exchange(-1);
  if (fd != -1) {
    close(fd);
  }
}

bool RobotCommunicationClient::encodeAndSendCommunicationPackage(const CommunicationRequest& request) {
  std::lock_guard<std::mutex> lock(m_sendRequestMutex);
  return sendPacketLocked(m_socketFd.load(), request);
}

bool RobotCommunicationClient::encodeAndSendCommunicationPackage(int socketFd, const CommunicationRequest& request) {
  std::lock_guard<std::mutex> lock(m_sendRequestMutex);
  return sendPacketLocked(socketFd < 0 ? m_socketFd.load() : socketFd, request);
}

bool RobotCommunicationClient::sendPacketLocked(int socketFd, const CommunicationRequest& request, int flags) {
  if (request.m_textLength < 0 || (request.m_textPtr == nullptr && request.m_textLength != 0)) {
    ruko::logPrint(LL_ERROR, "sdk communication log: Invalid request body. length:%d", request.m_textLength);
    return false;
  }
  const long long length = static_cast<long long>(request.m_textLength) + 12;
  if (length > MAX_SEND_LENGTH_FIELD) {
    ruko::logPrint(LL_ERROR, "sdk communication log: The message size is larger than the specified size. length:%lld",
                   length);
    return false;
  }

  char* out = m_sendBuffer.get();
  std::memcpy(out, ROBOT_COMMAND_SOF, 4);
  putInt32LittleEndian(out + 4, static_cast<int32_t>(length));
  putInt32LittleEndian(out + 8, static_cast<int32_t>(request.m_commandType));
  if (request.m_textLength > 0) {
    std::memcpy(out + 12, request.m_textPtr, static_cast<size_t>(request.m_textLength));
  }
  std::memcpy(out + 12 + request.m_textLength, ROBOT_COMMAND_CRC, 4);
  std::memcpy(out + 16 + request.m_textLength, ROBOT_COMMAND_END, 4);

  const int total = static_cast<int>(length) + 8;
  int written = 0;
  const int result = ruko::sendAll(socketFd, out, total, &written, flags);
  if (result != total) {
    ruko::logPrint(LL_ERROR, "sdk communication log: Socket send messages error. errorcode=%d", result);
    if (written > 0) {
      // Part of a packet went out: the peer would read everything after it out of frame. Shutting down
      // makes the receive thread report one disconnect instead.
      shutdown(socketFd, SHUT_RDWR);
    }
    return false;
  }
  return true;
}

void RobotCommunicationClient::handleUrgentData(int socketFd) {
  char urgent = 0;
  int received = 0;
  if (ruko::receiveAtLeast(socketFd, &urgent, 1, 1, &received, MSG_OOB) == 1) {
    ruko::logPrint(LL_WARN, "sdk communication log: Urgent data discarded: 0x%02x.",
                   static_cast<unsigned char>(urgent));
  }
}

int RobotCommunicationClient::receiveStamped(int socketFd, char* data, int atLeast, int atMost, int* received) {
  const int r = ruko::receiveAtLeast(socketFd, data, atLeast, atMost, received);
  if (*received > 0) {
    m_linkWatch.received(std::chrono::steady_clock::now());
  }
  return r;
}

void RobotCommunicationClient::recvCommunicationPackageLoop() {
  const int socketFd = m_socketFd.load();
  // One receive takes in whatever the socket holds; every whole packet in it is then unframed from memory.
  ruko::BufferedByteSource source(
      kReceiveBufferBytes,
      [this, socketFd](char* data, int atLeast, int atMost, int* received) {
        return receiveStamped(socketFd, data, atLeast, atMost, received);
      },
      [this] { return m_stopReceiving.load(); });
  // Read once per connection: the table is copied under a mutex, too dear for every packet.
  const int turnMs = static_cast<int>(ruko::timing().receiveTurn.count());
  m_linkWatch = ruko::LinkWatch(m_heartbeatIdle, m_linkDeadline, std::chrono::steady_clock::now());
  // True when the last unframing found the buffered bytes short of a whole start marker and the socket gave
  // no more within its read time-out: they wait for the next bytes in the poll.
  bool waitForMore = false;
  while (!m_stopReceiving.load() && m_connectStatus.load(std::memory_order_acquire)) {
    // Bytes already buffered are unframed before the socket is asked again: a burst of packets costs one
    // receive, and a reply is handed on with no further system call. The poll (urgent data, silence) comes
    // when the buffer is used up, or when its bytes wait for more.
    if (source.buffered() == 0 || waitForMore) {
      // Both conditions are armed afresh on every turn; poll() has no limit on the descriptor's number.
      pollfd p{socketFd, POLLIN | POLLPRI, 0};
      const int ready = poll(&p, 1, turnMs);
      if (ready < 0) {
        ruko::logPrint(LL_ERROR, "sdk communication log:  select error, ret=%d.", ready);
        continue;
      }
      if (ready == 0) {
        // Only a turn with nothing to read is silence: bytes waiting in the socket after a long callback are
        // read first and count as received.
        const auto now = std::chrono::steady_clock::now();
        const ruko::LinkWatch::Step step = m_linkWatch.step(now);
        if (step == ruko::LinkWatch::Step::SendHeartbeat) {
          sendHeartbeat(socketFd);
          m_linkWatch.heartbeatSent(now);
        } else if (step == ruko::LinkWatch::Step::Lost) {
          if (m_stopReceiving.load()) {
            break;  // our own disconnect is under way: it reports the end of the link itself
          }
          ruko::logPrint(LL_ERROR, "sdk communication log: Nothing received from the server for %lld ms, link lost.",
                         static_cast<long long>(m_linkDeadline.count()));
          reportLostLink(socketFd);
          break;
        }
        continue;
      }
      if ((p.revents & POLLPRI) != 0 && ((p.revents & POLLIN) == 0 || sockatmark(socketFd) == 1)) {
        // Urgent data on a live link is no loss of the link: read it away so the condition clears. Not
        // before the stream stands at its mark, though: until then the unread byte is what tells the start
        // search that its look was cut short by the mark. Bytes before the mark make the socket readable, so
        // they are consumed below and the condition cannot hold the loop in a spin.
        handleUrgentData(socketFd);
      }
      if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
        continue;
      }
    }
    const int r = ruko::readPacket(source, m_recvBuffer.get(), MAX_RECV_LENGTH_FIELD);
    waitForMore = r == -1;
    if (r == 0 || r == ruko::kPacketCloseConnection) {
      if (m_stopReceiving.load()) {
        break;  // our own shutdown(): a disconnect, not a loss of the link
      }
      if (r == 0) {
        ruko::logPrint(LL_ERROR, "sdk communication log: recv return 0, Server disconnenct.");
      }
      reportLostLink(socketFd);
      break;
    }
    // Fewer than 12 bytes leave no room for a type and the trailing check field and end marker.
    if (r >= 12) {
      responseProcess(socketFd, m_recvBuffer.get(), r - 8);
      if (ownerDestroyedOnThisThread()) {
        return;  // a callback destroyed the client
      }
    }
  }
}

void RobotCommunicationClient::sendHeartbeat(int socketFd) {
  // A request being written holds the lock; it asks for an answer too, so this turn needs no heartbeat.
  std::unique_lock<std::mutex> lock(m_sendRequestMutex, std::try_to_lock);
  if (!lock.owns_lock()) {
    return;
  }
  CommunicationRequest heartbeat;
  heartbeat.setProperty(-1, CommunicationMateType::CommunicationType_communicationHeart, nullptr, 0);
  // MSG_DONTWAIT: a full send buffer must not hold up the receive thread, which watches the deadline. The
  // controller's answer lands in the heartbeat's response slot like that of any unanswered request.
  sendPacketLocked(socketFd, heartbeat, MSG_DONTWAIT);
}

void RobotCommunicationClient::reportLostLink(int socketFd) {
  m_connectStatus.store(false, std::memory_order_release);
  // Senders now fail at once; the descriptor itself is closed by the next connect or disconnect.
  shutdown(socketFd, SHUT_RDWR);
  const int length = makeDisconnectEventCommunicationPackage();
  if (length > 0) {
    responseProcess(-1, m_recvBuffer.get(), length);
    if (ownerDestroyedOnThisThread()) {
      return;  // a callback destroyed the client
    }
  }
  linkLostProcess();
}

void RobotCommunicationClient::eventLoopThread() {
  t_receivingFor = this;
  // Open for the thread's whole life: a callback that destroys this client marks it (see the destructor).
  const ruko::CallbackScope scope(this);
  ruko::logPrint(LL_INFO, "sdk log: Receive data thread startup ...");
  recvCommunicationPackageLoop();
  ruko::logPrint(LL_INFO, "sdk log: Receive data thread exit.");
}

int RobotCommunicationClient::makeDisconnectEventCommunicationPackage() {
  char* buffer = m_recvBuffer.get();
  putInt32LittleEndian(buffer, static_cast<int32_t>(CommunicationMateType::CommunicationType_Event));
  const ruko_robot_namespace::RobotEventInfo event = ruko::RobotEventIntake::disconnectEvent();
  int size = RECV_BUFFER_SIZE - 4;
  if (!ProtoEncodeDecode::getResponse_Event(buffer + 4, &size, event)) {
    return 0;
  }
  return size + 4;
}
