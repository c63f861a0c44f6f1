// The unframing and everything after it, with no socket: the input is the byte stream a controller sends,
// read from memory through the same unframing the receive thread runs, and every packet goes to the real
// services' packet handling (response slots, push handlers, event intake and its event thread). Without a
// connection per input this runs thousands of times faster than the loopback target, which keeps what only a
// socket shows (short reads, urgent data, the lost-link report). Promises checked:
// - no crash, no sanitizer report;
// - every read makes progress: it consumes bytes or ends the stream (no input can make the loop spin);
// - the packets delivered are exactly those the independent reading of the framing rules finds;
// - the push callbacks see finite numbers only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "receive_checks.h"
#include "transport/packet_reader.h"
#include "transport/robotcontrolservices.h"

namespace {

class CheckingServices final : public RobotControlServices {
 public:
  CheckingServices() { registerCheckingCallbacks(*this); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CheckingServices services;  // outlives the run; its event thread serves every input
  static std::unique_ptr<char[]> buffer(new char[RobotCommunicationClient::RECV_BUFFER_SIZE]);

  const std::string stream(reinterpret_cast<const char*>(data), size);
  ruko::MemoryByteSource source(stream.data(), stream.size());
  std::vector<std::string> delivered;
  for (;;) {
    const size_t before = source.consumed();
    const int r = ruko::readPacket(source, buffer.get(), RobotCommunicationClient::MAX_RECV_LENGTH_FIELD);
    if (r == 0 || r == ruko::kPacketCloseConnection) break;
    if (source.consumed() == before) fail("a read neither consumed bytes nor ended the stream");
    if (r >= 12) {
      delivered.emplace_back(buffer.get(), static_cast<size_t>(r) - 8);
      services.responseProcess(1, buffer.get(), r - 8);
    }
  }
  if (delivered != expectedPackets(stream)) fail("delivered packets differ from the framing rules");
  return 0;
}
