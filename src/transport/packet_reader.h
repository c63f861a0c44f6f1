#ifndef RUKO_TRANSPORT_PACKET_READER_H
#define RUKO_TRANSPORT_PACKET_READER_H

// Unframing, apart from where the bytes come from: the receive thread reads from its socket, tests and the
// fuzzers from memory, through the same code.
//
// Packet: start marker EE CC FF FF, length (body + 12), command type, body, check field 00 00 00 00, end
// marker FF FF FF FF; integers are 32-bit little-endian.

#include <string>

namespace ruko {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to `length` bytes without consuming them. Returns `length` when all are there; fewer when no
  // more can come into view (the reader then slides over what it saw); 0 at the end of the stream; -1 when
  // the bytes may still come (try again later, keeping them).
  virtual int peek(char* data, int length) = 0;
  // Consumes exactly `length` bytes and returns `length`; otherwise 0 at the end of the stream or -1 on an
  // error (what was consumed before is lost).
  virtual int read(char* data, int length) = 0;
  // True while our own side is ending the connection: a failed read is then no error worth a log line.
  virtual bool stopping() const { return false; }
};

// readPacket's result when the connection must end although the peer has not closed it.
constexpr int kPacketCloseConnection = -2;

/**
 * Reads at most one packet into `buffer` (which holds `capacity` bytes; a length field above it ends the
 * connection). Returns:
 * - the length field (>= 12) with the command type, body, check field and end marker in `buffer`: a packet;
 * - 1 to 11: a stray byte slid over, or a packet too short to hold a type (nothing to deliver);
 * - -1: nothing complete yet, try again;
 * - 0: the end of the stream (also a length field of 0 or less); kPacketCloseConnection: end the connection.
 */
int readPacket(ByteSource& source, char* buffer, int capacity);

// A byte source over memory; the end of the buffer is the end of the stream.
class MemoryByteSource final : public ByteSource {
 public:
  MemoryByteSource(const char* data, size_t size) : m_data(data), m_size(size) {}
  int peek(char* data, int length) override;
  int read(char* data, int length) override;
  size_t consumed() const { return m_pos; }

 private:
  const char* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

}  // namespace ruko

#endif  // RUKO_TRANSPORT_PACKET_READER_H
