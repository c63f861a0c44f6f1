/*
 * Reads one framed packet from a ByteSource: a four-byte start marker, a four-byte little-endian
 * length, then that many payload bytes into the caller's buffer. readHead peeks before it
 * consumes, so a prefix that does not match costs only one byte, and repeated calls slide over
 * stray bytes one at a time. MemoryByteSource serves the same interface from a byte array in
 * memory.
 */
#include "transport/packet_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "transport/robotcommunicationclient.h"
#include "util/log.h"

namespace ruko {

namespace {

int32_t getInt32LittleEndian(const char* in) {
  const auto* b = reinterpret_cast<const unsigned char*>(in);
  // Built byte by byte, so the result does not depend on host byte order; for example, bytes 10 00
  // 00 00 give 16.
  const uint32_t u = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                     (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return static_cast<int32_t>(u);
}

// 4 when a start marker was consumed; 1 when one stray byte was slid over; otherwise the source's 0 or -1.
int readHead(ByteSource& source) {
  char head[4];
  const int peeked = source.peek(head, 4);
  if (peeked <= 0) {
    return peeked;
  }
  if (peeked == 4 && std::memcmp(head, RobotCommunicationClient::ROBOT_COMMAND_SOF, 4) == 0) {
    const int r = source.read(head, 4);
    // A short read of the marker after a full peek is reported as -1, not as a partial byte count.
    return r == 4 ? 4 : (r <= 0 ? r : -1);
  }
  const int r = source.read(head, 1);
  return r == 1 ? 1 : r;
}

}  // namespace

int readPacket(ByteSource& source, char* buffer, int capacity) {
  const int head = readHead(source);
  if (head != 4) {
    if (!source.stopping()) {
      ruko::logPrint(LL_ERROR, "sdk communication log: Recv Header error.");
      ruko::logPrint(LL_ERROR, "sdk communication log:  Recv text block error.");
    }
    return head;
  }
  char lengthField[4];
  const int r = source.read(lengthField, 4);
  if (r != 4) {
    return r <= 0 ? r : -1;
  }
  const int32_t length = getInt32LittleEndian(lengthField);
  // A length with its top bit set reads as negative and lands here too, along with zero.
  if (length <= 0) {
    // Nothing to read: taken for the end of the stream.
    return 0;
  }
  if (length > capacity) {
    ruko::logPrint(LL_ERROR, "sdk communication log: Packet length %d exceeds receive buffer.", length);
    return kPacketCloseConnection;
  }
  // The payload is read in one call, and its result, the length or the source's 0 or -1, is
  // returned unchanged.
  return source.read(buffer, length);
}

int MemoryByteSource::peek(char* data, int length) {
  const size_t available = m_size - m_pos;
  if (available == 0 || length <= 0) {
    return 0;
  }
  const size_t n = std::min(available, static_cast<size_t>(length));
  std::memcpy(data, m_data + m_pos, n);
  return static_cast<int>(n);
}

int MemoryByteSource::read(char* data, int length) {
  if (length <= 0) {
    return 0;
  }
  const size_t available = m_size - m_pos;
  if (available < static_cast<size_t>(length)) {
    m_pos = m_size;  // a stream that ends inside a read loses what the read had taken
    return 0;
  }
  std::memcpy(data, m_data + m_pos, static_cast<size_t>(length));
  m_pos += static_cast<size_t>(length);
  return length;
}

}  // namespace ruko
