#ifndef RUKO_TRANSPORT_ROBOTCOMMUNICATIONCLIENT_H
#define RUKO_TRANSPORT_ROBOTCOMMUNICATIONCLIENT_H

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "transport/communicationrequest.h"
#include "transport/link_watch.h"

// The one TCP connection to the controller: framing, the send path and the receive thread. Bodies are
// opaque here; every unframed packet goes to responseProcess() on the receive thread.
//
// Packet: start marker EE CC FF FF, length (body + 12), command type, body, check field 00 00 00 00, end
// marker FF FF FF FF; integers are 32-bit little-endian.
//
// A subclass must call disconnectRobotServer() in its own destructor: the receive thread calls the
// subclass's overrides until it has been joined.
class RobotCommunicationClient {
 public:
  static const unsigned char ROBOT_COMMAND_SOF[4];
  static const unsigned char ROBOT_COMMAND_CRC[4];
  static const unsigned char ROBOT_COMMAND_END[4];

  static constexpr int RECV_BUFFER_SIZE = 2097152;
  static constexpr int SEND_BUFFER_SIZE = 2096896;
  // Largest length field we send; the packet (length + 8 bytes) then still fits the send buffer.
  static constexpr int MAX_SEND_LENGTH_FIELD = 2096887;
  static constexpr int MAX_SEND_BODY_LENGTH = MAX_SEND_LENGTH_FIELD - 12;
  // Largest length field we accept: the bytes after it must fit the receive buffer.
  static constexpr int MAX_RECV_LENGTH_FIELD = RECV_BUFFER_SIZE;

  RobotCommunicationClient();
  virtual ~RobotCommunicationClient();
  RobotCommunicationClient(const RobotCommunicationClient&) = delete;
  RobotCommunicationClient& operator=(const RobotCommunicationClient&) = delete;

  void setServerIP(const std::string& serverIP);
  void setServerPort(int port);

  // 0, or ErrCode_Failed when already connected or the connect is impossible.
  int connectRobotServer();
  // The system's error number of the last connect attempt that failed in the system call (0: none did).
  int lastConnectError() const { return m_lastConnectError.load(); }
  // Ends the receive thread and closes the socket; always 0. The thread has ended when this returns,
  // unless it is called on the receive thread itself (then the next connect, disconnect or the destructor
  // joins it).
  int disconnectRobotServer();
  bool getCurrentConnectStatus() const { return m_connectStatus.load(std::memory_order_acquire); }

  // Link liveness for the next connection: a heartbeat after `idle` with nothing received, the link lost
  // after `deadline` with nothing received (see LinkWatch); the socket's keep-alive and user time-out follow
  // the same two values. Until called, the timing table's values. The caller checks 0 < idle < deadline.
  void setLinkLiveness(std::chrono::milliseconds idle, std::chrono::milliseconds deadline);

  // True when every byte of the framed request was written.
  bool encodeAndSendCommunicationPackage(const CommunicationRequest& request);
  // The same on a given socket; a negative socket means the client's own.
  bool encodeAndSendCommunicationPackage(int socketFd, const CommunicationRequest& request);

 protected:
  // On the receive thread, for every packet: data is the command type (4 bytes, little-endian) followed by
  // the body, length = 4 + body length.
  virtual void responseProcess(int socketFd, const char* data, int length) = 0;
  virtual void disconnectProcess() = 0;
  virtual int heartbeatService() = 0;
  // Called once when our own side ends a live connection (disconnectRobotServer), not when the server
  // closes it (that arrives as a disconnect packet through responseProcess).
  virtual void localDisconnectProcess() {}
  // On the receive thread, once, when it finds the link gone (the server closed it, or it stayed silent
  // past the deadline), after the disconnect packet went through responseProcess().
  virtual void linkLostProcess() {}
  // True on a receive thread whose client was destroyed from inside one of its own callbacks (its
  // CallbackScope, see transport/callback_slot.h): that thread must return without touching the client again.
  static bool ownerDestroyedOnThisThread();

 private:
  bool sendPacketLocked(int socketFd, const CommunicationRequest& request, int flags = 0);
  int connectCommunicationServer();
  void disconnectCommunicationServer();
  // Takes the connection lock; on this client's own receive thread only if it is free at once.
  bool lockConnection(std::unique_lock<std::mutex>& lock);
  void stopReceiveThreadLocked();

  // One receive (socket_io.h) that also tells the link watch that bytes arrived.
  int receiveStamped(int socketFd, char* data, int atLeast, int atMost, int* received);
  void recvCommunicationPackageLoop();
  // The receive thread's heartbeat: never waits for the send lock or for room in the socket buffer.
  void sendHeartbeat(int socketFd);
  // The road of every lost link: the status goes false, senders fail at once, one disconnect packet goes
  // through responseProcess(), then linkLostProcess().
  void reportLostLink(int socketFd);
  void handleUrgentData(int socketFd);
  void eventLoopThread();
  int makeDisconnectEventCommunicationPackage();

  std::thread m_threadId;  // the receive thread; not joinable when none is recorded
  std::string m_serverIP;
  int m_serverport;
  std::atomic<int> m_socketFd;
  std::unique_ptr<char[]> m_recvBuffer;
  std::unique_ptr<char[]> m_sendBuffer;
  std::atomic<bool> m_connectStatus;
  std::atomic<bool> m_stopReceiving;
  // The application's liveness choice in milliseconds; 0: the timing table's.
  std::atomic<long long> m_chosenHeartbeatIdleMs{0};
  std::atomic<long long> m_chosenLinkDeadlineMs{0};
  std::atomic<int> m_lastConnectError{0};
  // The values of the current connection, fixed at its connect (read by its receive thread).
  std::chrono::milliseconds m_heartbeatIdle{0};
  std::chrono::milliseconds m_linkDeadline{0};
  // Receive thread only: the current connection's heartbeat and deadline.
  ruko::LinkWatch m_linkWatch{std::chrono::milliseconds(0), std::chrono::milliseconds(0), {}};
  std::mutex m_sendRequestMutex;
  // Serialises connect and disconnect; held across the join of the receive thread.
  std::mutex m_connectionMutex;
};

#endif  // RUKO_TRANSPORT_ROBOTCOMMUNICATIONCLIENT_H
