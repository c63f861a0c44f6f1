// The unframing and everything after it, with no socket: the input is the byte stream a controller sends,
// read from memory through the same unframing the receive thread runs, and every packet goes to the real
// services' packet handling (response slots, push handlers, event intake and its event thread). Without a
// connection per input this runs thousands of times faster than the loopback target, which keeps what only a
// socket shows (short reads, urgent data, the lost-link report). Promises checked:
// - no crash, no sanitizer report;
// - every read makes progress: it consumes bytes or ends the stream (no input can make the loop spin);
// - the packets delivered are exactly those the independent reading of the framing rules finds;
// - the receive thread's buffered source, the stream cut into receives of sizes taken from the input itself,
//   delivers the same packets and ends the same way;
// - the push callbacks see finite numbers only.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "receive_checks.h"
#include "transport/packet_reader.h"
#include "transport/receive_buffer.h"
#include "transport/robotcontrolservices.h"

namespace {

class CheckingServices final : public RobotControlServices {
 public:
  CheckingServices() { registerCheckingCallbacks(*this); }
};

// The stream through a BufferedByteSource of 64 bytes, each receive given 1 to 61 bytes (its size read from
// the input) as a socket hands over what has arrived: the packets delivered and the result that ended it.
std::vector<std::string> unframeBuffered(const std::string& stream, char* buffer, int* last) {
  size_t pos = 0;
  size_t turn = 0;
  ruko::BufferedByteSource source(64, [&](char* data, int atLeast, int atMost, int* received) {
    int done = 0;
    while (done < atLeast && pos < stream.size()) {
      const size_t segment = static_cast<unsigned char>(stream[turn++ % stream.size()]) % 61 + 1;
      const size_t n = std::min({segment, stream.size() - pos, static_cast<size_t>(atMost - done)});
      std::memcpy(data + done, stream.data() + pos, n);
      pos += n;
      done += static_cast<int>(n);
    }
    *received = done;
    return done >= atLeast ? done : 0;
  });
  std::vector<std::string> delivered;
  for (;;) {
    const size_t before = pos - static_cast<size_t>(source.buffered());
    const int r = ruko::readPacket(source, buffer, RobotCommunicationClient::MAX_RECV_LENGTH_FIELD);
    if (r == 0 || r == ruko::kPacketCloseConnection) {
      *last = r;
      return delivered;
    }
    if (pos - static_cast<size_t>(source.buffered()) == before) fail("a buffered read consumed nothing");
    if (r >= 12) delivered.emplace_back(buffer, static_cast<size_t>(r) - 8);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CheckingServices services;  // outlives the run; its event thread serves every input
  static std::unique_ptr<char[]> buffer(new char[RobotCommunicationClient::RECV_BUFFER_SIZE]);

  const std::string stream(reinterpret_cast<const char*>(data), size);
  ruko::MemoryByteSource source(stream.data(), stream.size());
  std::vector<std::string> delivered;
  int last = 0;
  for (;;) {
    const size_t before = source.consumed();
    const int r = ruko::readPacket(source, buffer.get(), RobotCommunicationClient::MAX_RECV_LENGTH_FIELD);
    if (r == 0 || r == ruko::kPacketCloseConnection) {
      last = r;
      break;
    }
    if (source.consumed() == before) fail("a read neither consumed bytes nor ended the stream");
    if (r >= 12) {
      delivered.emplace_back(buffer.get(), static_cast<size_t>(r) - 8);
      services.responseProcess(1, buffer.get(), r - 8);
    }
  }
  if (delivered != expectedPackets(stream)) fail("delivered packets differ from the framing rules");
  if (!stream.empty()) {
    int bufferedLast = 1;
    if (unframeBuffered(stream, buffer.get(), &bufferedLast) != delivered || bufferedLast != last) {
      fail("the buffered source delivered other packets than the stream in memory");
    }
  }
  return 0;
}
