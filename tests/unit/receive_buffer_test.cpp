// The receive thread's buffered byte source against a scripted stream: however the stream's bytes are cut
// into receives, the unframing delivers exactly what it delivers from the whole stream in memory.

#include "transport/receive_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_controller.h"
#include "support/log_capture.h"
#include "transport/packet_reader.h"
#include "transport/socket_io.h"

namespace {

using ruko::test::framePacket;
using ruko::test::framePacketWithLength;

// What the unframing hands on for a packet: the command type, then the body.
std::string delivered(int32_t type, const std::string& body) {
  return framePacket(type, body).substr(8, 4 + body.size());
}

// A start marker and a length field.
std::string header(int32_t lengthField) {
  return framePacketWithLength(lengthField, 0, "").substr(0, 8);
}

// A stream as a socket hands it over: the bytes arrive in segments, a recv() returns at most the rest of the
// segment it is in, the first call into each segment is interrupted by a signal, and after the last one
// comes the end of the stream.
class SegmentedStream {
 public:
  SegmentedStream(std::string bytes, std::vector<size_t> cuts) : m_bytes(std::move(bytes)), m_cuts(std::move(cuts)) {
    m_cuts.push_back(m_bytes.size());
  }

  ssize_t recvOnce(char* data, int length) {
    ++calls;
    while (m_segment < m_cuts.size() && m_pos == m_cuts[m_segment]) ++m_segment;
    if (m_pos == m_bytes.size()) return 0;
    if (!m_interrupted) {
      m_interrupted = true;
      errno = EINTR;
      return -1;
    }
    const size_t n = std::min(static_cast<size_t>(length), m_cuts[m_segment] - m_pos);
    std::memcpy(data, m_bytes.data() + m_pos, n);
    m_pos += n;
    if (m_pos == m_cuts[m_segment]) m_interrupted = false;
    return static_cast<ssize_t>(n);
  }

  // The receive thread's receive: the real loop over the scripted recv().
  ruko::BufferedByteSource::Receive receive() {
    return [this](char* data, int atLeast, int atMost, int* received) {
      ++receives;
      return ruko::transferAtLeast([&](int offset, int remaining) { return recvOnce(data + offset, remaining); },
                                   atLeast, atMost, received);
    };
  }

  int calls = 0;
  int receives = 0;

 private:
  std::string m_bytes;
  std::vector<size_t> m_cuts;
  size_t m_segment = 0;
  size_t m_pos = 0;
  bool m_interrupted = false;
};

struct Unframed {
  std::vector<std::string> packets;  // type + body
  int last = 1;                      // the result that ended the stream
  bool operator==(const Unframed& o) const { return packets == o.packets && last == o.last; }
};

Unframed unframe(ruko::ByteSource& source, int capacity) {
  std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(capacity)]);
  Unframed out;
  for (int calls = 0; calls < 100000; ++calls) {
    const int r = ruko::readPacket(source, buffer.get(), capacity);
    if (r == 0 || r == ruko::kPacketCloseConnection) {
      out.last = r;
      return out;
    }
    if (r >= 12) out.packets.emplace_back(buffer.get(), static_cast<size_t>(r) - 8);
  }
  ADD_FAILURE() << "the unframing did not reach the end of the stream";
  return out;
}

Unframed unframeFromMemory(const std::string& stream, int capacity) {
  ruko::MemoryByteSource source(stream.data(), stream.size());
  return unframe(source, capacity);
}

// Packets, stray bytes and a half marker between them, a length too short for a type, a body with a start
// marker in it, and one body larger than the smallest receive buffer below.
std::string mixedStream() {
  return framePacket(22, "\x08\x01") + std::string("xy\xEE\xCC", 4) +
         framePacket(40, std::string("\xEE\xCC\xFF\xFF", 4)) + header(5) + "abcde" +
         framePacket(41, std::string(40, 'b')) + framePacket(1, "") + "z" + framePacket(42, "last");
}

TEST(BufferedByteSource, EveryCutOfTheStreamDeliversTheSamePackets) {
  ruko::test::LogCapture capture;
  const std::string stream = mixedStream();
  const int packetCapacity = 128;
  const Unframed expected = unframeFromMemory(stream, packetCapacity);
  ASSERT_EQ(expected.packets.size(), 5u);
  ASSERT_EQ(expected.last, 0);
  // 8: smaller than most packets (reads past the buffer go straight to their destination); 32: packets
  // straddle the buffer's end; 4096: the whole stream in one receive.
  for (const int bufferCapacity : {8, 32, 4096}) {
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
      SegmentedStream segments(stream, {cut});
      ruko::BufferedByteSource source(bufferCapacity, segments.receive());
      EXPECT_EQ(unframe(source, packetCapacity), expected) << "buffer " << bufferCapacity << ", cut at " << cut;
    }
    std::vector<size_t> everyByte;
    for (size_t cut = 1; cut < stream.size(); ++cut) everyByte.push_back(cut);
    SegmentedStream bytes(stream, everyByte);
    ruko::BufferedByteSource source(bufferCapacity, bytes.receive());
    EXPECT_EQ(unframe(source, packetCapacity), expected) << "buffer " << bufferCapacity << ", byte by byte";
  }
}

TEST(BufferedByteSource, EndingStreamsEndAsFromMemory) {
  ruko::test::LogCapture capture;
  const std::string body = "\x08\x01";
  const std::string cases[] = {
      framePacket(22, body).substr(0, 15),                                              // inside the body
      header(16).substr(0, 6),                                                          // inside the length field
      std::string("\xEE\xCC", 2),                                                       // inside a start marker
      framePacket(22, body) + framePacketWithLength(0, 2, "") + framePacket(22, body),  // a length field of 0
      framePacket(22, body) + framePacket(22, std::string(200, 'x')),  // a length beyond the packet buffer
  };
  for (const std::string& stream : cases) {
    const Unframed expected = unframeFromMemory(stream, 64);
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
      SegmentedStream segments(stream, {cut});
      ruko::BufferedByteSource source(16, segments.receive());
      EXPECT_EQ(unframe(source, 64), expected) << "cut at " << cut << " of " << stream.size();
    }
  }
}

TEST(BufferedByteSource, ABurstInTheSocketCostsOneReceive) {
  ruko::test::LogCapture capture;
  std::string stream;
  for (int i = 0; i < 100; ++i) stream += framePacket(41, std::string(300, static_cast<char>(i)));
  SegmentedStream segments(stream, {});
  ruko::BufferedByteSource source(65536, segments.receive());
  const Unframed run = unframe(source, 1024);
  ASSERT_EQ(run.packets.size(), 100u);
  EXPECT_EQ(run.packets[99], delivered(41, std::string(300, '\x63')));
  EXPECT_EQ(segments.receives, 2);  // the burst, then the end of the stream
}

// A look that the stream cannot complete yet keeps the bytes it saw; the next look, once the rest has come,
// finds the start marker whole.
TEST(BufferedByteSource, ALookCutShortByATimeOutKeepsItsBytes) {
  ruko::test::LogCapture capture;
  const std::string stream = framePacket(22, "\x08\x01");
  size_t pos = 0;
  bool late = true;
  ruko::BufferedByteSource source(64, [&](char* data, int atLeast, int atMost, int* received) {
    if (late) {  // two bytes, then the read time-out
      late = false;
      std::memcpy(data, stream.data(), 2);
      pos = 2;
      *received = 2;
      errno = EAGAIN;
      return atLeast <= 2 ? 2 : -1;
    }
    const int n = std::min(atMost, static_cast<int>(stream.size() - pos));
    std::memcpy(data, stream.data() + pos, static_cast<size_t>(n));
    pos += static_cast<size_t>(n);
    *received = n;
    return n >= atLeast ? n : 0;
  });
  char buffer[64];
  EXPECT_EQ(ruko::readPacket(source, buffer, sizeof(buffer)), -1);
  EXPECT_EQ(source.buffered(), 2);
  EXPECT_EQ(ruko::readPacket(source, buffer, sizeof(buffer)), 14);
  EXPECT_EQ(std::string(buffer, 6), delivered(22, "\x08\x01"));
  EXPECT_EQ(capture.count("sdk communication log: Recv Header error."), 1);
}

}  // namespace
