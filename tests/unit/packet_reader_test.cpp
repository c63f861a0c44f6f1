/*
 * Tests for readPacket, which scans a byte source for a start marker, reads a little-endian length
 * and type, and copies the packet into the caller's buffer. Each call returns one result: 0 when
 * the stream is over, kPacketCloseConnection when the length is larger than the buffer, -1 when
 * the source has no bytes yet, or the length field's value when a packet was read. The helpers
 * build frames byte by byte and drive the reader until it stops. The logs it writes on each path
 * are counted against a captured log.
 */
#include "transport/packet_reader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "transport/robotcommunicationclient.h"

namespace {

// Emits the four bytes least significant first, so 22 becomes 0x16 00 00 00; a negative value goes
// through its unsigned bit pattern.
std::string le32(int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFFu));
  return out;
}

const std::string kStart("\xEE\xCC\xFF\xFF", 4);
const std::string kTail("\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 8);

// A framed packet; `length` overrides the length field.
std::string packet(int type, const std::string& body, int32_t length = INT32_MIN) {
  // The default length counts the 4-byte type, the body and the 8-byte tail. For the two-byte body
  // used below, that gives 4 + 2 + 8 = 14.
  if (length == INT32_MIN) length = static_cast<int32_t>(body.size()) + 12;
  return kStart + le32(length) + le32(type) + body + kTail;
}

// What one run of the reader over a stream gives: the delivered packets (type + body) and the result that
// ended it.
struct ReadRun {
  std::vector<std::string> packets;
  int last = 1;
  int calls = 0;
};

// Calls the reader until it returns 0 or kPacketCloseConnection. The 1000-call cap ends the loop
// if the reader never does. A result of at least 12 keeps its first r - 8 bytes, which are the
// type and body without the tail. Smaller positive results are counted as calls but deliver
// nothing.
ReadRun readAll(const std::string& stream, int capacity = 64) {
  std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(capacity)]);
  ruko::MemoryByteSource source(stream.data(), stream.size());
  ReadRun run;
  for (;;) {
    const int r = ruko::readPacket(source, buffer.get(), capacity);
    ++run.calls;
    if (r == 0 || r == ruko::kPacketCloseConnection || run.calls > 1000) {
      run.last = r;
      return run;
    }
    if (r >= 12) run.packets.emplace_back(buffer.get(), static_cast<size_t>(r) - 8);
  }
}

TEST(PacketReader, DeliversWhatTheFramingRulesFind) {
  struct Case {
    const char* what;
    std::string stream;
    std::vector<std::string> packets;
    int last;
  };
  const std::string body = "\x08\x01";
  const std::string delivered = le32(22) + body;
  // The buffer holds 64 bytes. A 100-byte body makes the length 112, which does not fit, while a
  // 52-byte body gives exactly 64 and is read.
  const Case cases[] = {
      {"one packet", packet(22, body), {delivered}, 0},
      {"two packets back to back", packet(22, body) + packet(22, body), {delivered, delivered}, 0},
      {"stray bytes and a half marker before it", std::string("\x01\xEE\xCC", 3) + packet(22, body), {delivered}, 0},
      {"an empty body", packet(1, ""), {le32(1)}, 0},
      {"a length field of 0 ends the stream", packet(2, "", 0) + packet(22, body), {}, 0},
      {"a negative length field ends the stream", packet(2, "", -1) + packet(22, body), {}, 0},
      {"a length of 1 to 11 delivers nothing", kStart + le32(5) + "abcde" + packet(22, body), {delivered}, 0},
      {"a stream that ends inside the body", packet(22, body).substr(0, 15), {}, 0},
      {"a stream that ends inside the length field", kStart + "\x10\x00", {}, 0},
      {"a length past the buffer ends the connection",
       packet(22, std::string(100, 'x')) + packet(22, body),
       {},
       ruko::kPacketCloseConnection},
      {"a length exactly the buffer is read", packet(22, std::string(52, 'x')), {le32(22) + std::string(52, 'x')}, 0},
  };
  for (const Case& c : cases) {
    ruko::test::LogCapture capture;
    const ReadRun run = readAll(c.stream);
    EXPECT_EQ(run.packets, c.packets) << c.what;
    EXPECT_EQ(run.last, c.last) << c.what;
    EXPECT_LT(run.calls, 1000) << c.what;
  }
}

// Each of the three stray bytes takes one call, then the packet takes one and the end of stream
// one, so 5 calls in all. The header error is logged for each slide and again at the end.
TEST(PacketReader, EachStrayByteCostsOneReadAndItsTwoLines) {
  ruko::test::LogCapture capture;
  const ReadRun run = readAll(std::string("xyz") + packet(22, "\x08\x01"));
  ASSERT_EQ(run.packets.size(), 1u);
  EXPECT_EQ(run.calls, 3 + 1 + 1);                                           // three slides, the packet, the end
  EXPECT_EQ(capture.count("sdk communication log: Recv Header error."), 4);  // three slides and the end
}

TEST(PacketReader, OversizeLengthIsLoggedOnce) {
  ruko::test::LogCapture capture;
  const ReadRun run = readAll(packet(22, std::string(100, 'x')));
  EXPECT_EQ(run.last, ruko::kPacketCloseConnection);
  EXPECT_EQ(capture.count("sdk communication log: Packet length 112 exceeds receive buffer."), 1);
}

// A source whose bytes are not there yet: the reader says "try again" and keeps them.
class LateSource final : public ruko::ByteSource {
 public:
  // Peek and read both report -1. The test expects the reader to return -1 without ever calling
  // read, so no byte would be consumed.
  int peek(char*, int) override { return -1; }
  int read(char*, int) override {
    ++reads;
    return -1;
  }
  int reads = 0;
};

TEST(PacketReader, BytesStillToComeAreKept) {
  ruko::test::LogCapture capture;
  LateSource source;
  char buffer[64];
  EXPECT_EQ(ruko::readPacket(source, buffer, sizeof(buffer)), -1);
  EXPECT_EQ(source.reads, 0);
}

}  // namespace
